#include "workbook.h"

#include "platform/db/dataset.h"
#include "platform/db/value.h"
#include "platform/engine/output.h"
#include "platform/engine/outputfiles.h"
#include "platform/engine/reporterror.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <QXmlStreamReader>

#include <xlsxwriter.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#    include <locale.h>
#endif

namespace voran::reports::xlsx {

namespace {

// libxlsxwriter prints every number (cells, date-time serials, widths) with printf,
// which follows the C library's LC_NUMERIC: under pt_BR it would write <v>5,6</v>.
// The C notation is set for this thread only while the workbook is built, so neither
// the host's locale nor another thread notices.
class CNumericNotation
{
public:
    CNumericNotation()
    {
#ifdef _WIN32
        m_mode = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
        const char *current = std::setlocale(LC_NUMERIC, nullptr);
        m_previous = current ? current : "C";
        std::setlocale(LC_NUMERIC, "C");
#else
        if (locale_t base = duplocale(LC_GLOBAL_LOCALE)) {
            m_c = newlocale(LC_NUMERIC_MASK, "C", base);
            if (!m_c)
                freelocale(base);
        }
        if (m_c)
            m_previous = uselocale(m_c);
#endif
    }
    ~CNumericNotation()
    {
#ifdef _WIN32
        std::setlocale(LC_NUMERIC, m_previous.c_str());
        _configthreadlocale(m_mode);
#else
        if (m_c) {
            uselocale(m_previous);
            freelocale(m_c);
        }
#endif
    }
    CNumericNotation(const CNumericNotation &) = delete;
    CNumericNotation &operator=(const CNumericNotation &) = delete;

private:
#ifdef _WIN32
    int m_mode = 0;
    std::string m_previous;
#else
    locale_t m_c = locale_t(0);
    locale_t m_previous = locale_t(0);
#endif
};

[[noreturn]] void fail(const QString &path, const QString &reason)
{
    throw std::runtime_error(QStringLiteral("cannot write '%1': %2").arg(path, reason).toStdString());
}

lxw_datetime toLxw(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    lxw_datetime out{};
    out.year = d.year();
    out.month = d.month();
    out.day = d.day();
    out.hour = t.hour();
    out.min = t.minute();
    out.sec = t.second() + t.msec() / 1000.0;
    return out;
}

bool isNumber(const QVariant &v, double *out)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort: *out = v.toDouble(); return true;
    default: break;
    }
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok)
            *out = d;
        return ok;
    }
    return false;
}

// What a cell shows, roughly, to size its column.
int shownLength(const QVariant &v, CellKind kind)
{
    if (v.isNull())
        return 0;
    switch (kind) {
    case CellKind::Date: return 10;
    case CellKind::DateTime: return 16;
    case CellKind::DateTimeSeconds: return 19;
    case CellKind::Decimal2: return QString::number(v.toDouble(), 'f', 2).size();
    case CellKind::Integer: return QString::number(v.toDouble(), 'f', 0).size();
    case CellKind::Text: break;
    }
    int longest = 0;
    for (const QString &line : v.toString().split(QLatin1Char('\n')))
        longest = std::max(longest, int(line.size()));
    return longest;
}

struct Formats
{
    lxw_format *header = nullptr;
    lxw_format *integer = nullptr;
    lxw_format *decimal2 = nullptr;
    lxw_format *date = nullptr;
    lxw_format *dateTime = nullptr;
    lxw_format *dateTimeSeconds = nullptr;
    lxw_format *bold = nullptr;
};

lxw_error writeCell(lxw_worksheet *ws, lxw_row_t r, lxw_col_t c, const QVariant &v, CellKind kind, const Formats &f,
                    lxw_format *textFormat)
{
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
        return LXW_NO_ERROR;
    double number = 0;
    switch (kind) {
    case CellKind::Integer:
    case CellKind::Decimal2:
        if (isNumber(v, &number))
            return worksheet_write_number(ws, r, c, number, kind == CellKind::Integer ? f.integer : f.decimal2);
        break;
    case CellKind::Date:
    case CellKind::DateTime:
    case CellKind::DateTimeSeconds: {
        QDateTime dt;
        if (v.typeId() == QMetaType::QDateTime)
            dt = v.toDateTime();
        else if (v.typeId() == QMetaType::QDate)
            dt = QDateTime(v.toDate(), QTime(0, 0), Qt::UTC); // startOfDay() is local: 01:00 on a DST day
        // The fields, not isValid(): a wall-clock time the machine's zone skips is still a date.
        if (dt.date().isValid() && dt.time().isValid()) {
            lxw_datetime value = toLxw(dt);
            lxw_format *format = kind == CellKind::Date ? f.date
                : kind == CellKind::DateTime            ? f.dateTime
                                                        : f.dateTimeSeconds;
            return worksheet_write_datetime(ws, r, c, &value, format);
        }
        break;
    }
    case CellKind::Text: break;
    }
    const QByteArray text = v.toString().toUtf8();
    return worksheet_write_string(ws, r, c, text.constData(), textFormat);
}

quint32 le32(const QByteArray &b, qsizetype at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
        | quint32(quint8(b[at + 3])) << 24;
}
quint16 le16(const QByteArray &b, qsizetype at) { return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8); }

// The library writes each part of the workbook to a scratch file first and does not
// notice when that write fails (a full disk): the part is then cut short and the
// workbook still "succeeds". So the finished file is read back: every member must
// inflate to its recorded size and CRC, and every XML part must parse to its end.
// Returns what is wrong, "" when the workbook is whole.
QString damageIn(const QByteArray &zip)
{
    const qsizetype eocd = zip.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (eocd < 0 || eocd + 22 > zip.size())
        return QStringLiteral("the workbook has no zip directory");
    const int entries = le16(zip, eocd + 10);
    qsizetype at = le32(zip, eocd + 16);
    if (entries == 0)
        return QStringLiteral("the workbook is empty");
    for (int i = 0; i < entries; ++i) {
        if (at + 46 > zip.size() || le32(zip, at) != 0x02014b50)
            return QStringLiteral("the workbook's zip directory is damaged");
        const int method = le16(zip, at + 10);
        const quint32 crc = le32(zip, at + 16);
        const quint32 packed = le32(zip, at + 20);
        const quint32 size = le32(zip, at + 24);
        const int nameLength = le16(zip, at + 28);
        const int extra = le16(zip, at + 30), comment = le16(zip, at + 32);
        const qsizetype local = le32(zip, at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        at += 46 + nameLength + extra + comment;
        if (local + 30 > zip.size() || le32(zip, local) != 0x04034b50)
            return QStringLiteral("part %1 is damaged").arg(name);
        const qsizetype data = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
        if (data + qsizetype(packed) > zip.size())
            return QStringLiteral("part %1 is cut short").arg(name);
        QByteArray content;
        if (method == 0) {
            content = zip.mid(data, packed);
        } else if (method == 8) {
            content.resize(qsizetype(size));
            z_stream z{};
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
                return QStringLiteral("part %1 cannot be read").arg(name);
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zip.constData() + data));
            z.avail_in = packed;
            z.next_out = reinterpret_cast<Bytef *>(content.data());
            z.avail_out = size;
            const int status = inflate(&z, Z_FINISH);
            inflateEnd(&z);
            if (status != Z_STREAM_END || z.total_out != size)
                return QStringLiteral("part %1 is damaged").arg(name);
        } else {
            return QStringLiteral("part %1 is stored in an unknown way").arg(name);
        }
        if (quint32(content.size()) != size
            || crc32(0L, reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size())) != crc)
            return QStringLiteral("part %1 is damaged").arg(name);
        if (name.endsWith(QLatin1String(".xml")) || name.endsWith(QLatin1String(".rels"))) {
            QXmlStreamReader xml(content);
            while (!xml.atEnd())
                xml.readNext();
            if (xml.hasError())
                return QStringLiteral("part %1 is cut short (%2)").arg(name, xml.errorString());
        }
    }
    return QString();
}

// A text in a page header or footer: "&" starts the header codes, so it is doubled.
QString headerText(const QString &text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Excel takes at most 255 bytes for a header or footer: a longer text is cut, with an
// ellipsis, never inside a doubled "&".
QByteArray fitHeader(const QString &fixed, QString text)
{
    constexpr qsizetype kMax = 255;
    QByteArray out = (fixed + text).toUtf8();
    while (out.size() > kMax && !text.isEmpty()) {
        text.chop(text.endsWith(QStringLiteral("&&")) ? 2 : 1);
        out = (fixed + text + QStringLiteral("…")).toUtf8();
    }
    return out;
}

// Printing as the report prints: landscape A4, one page wide, the header row on every
// page; the run in the page header and its filters in the footer.
lxw_error setUpPrinting(lxw_worksheet *ws, const RunHeader &run)
{
    worksheet_set_landscape(ws);
    worksheet_set_paper(ws, 9); // A4
    worksheet_fit_to_pages(ws, 1, 0);
    lxw_error error = worksheet_repeat_rows(ws, 0, 0);
    QStringList lineAndDay;
    if (!run.line.isEmpty())
        lineAndDay << QStringLiteral("Linha: %1").arg(run.line);
    if (run.day.isValid())
        lineAndDay << QStringLiteral("Data do Abate: %1").arg(run.day.toString(QStringLiteral("dd/MM/yyyy")));
    const QByteArray header =
        fitHeader(QStringLiteral("&RPágina &P de &N&L"),
                  headerText(run.title) + QStringLiteral("&C") + headerText(lineAndDay.join(QStringLiteral(" - "))));
    if (error == LXW_NO_ERROR)
        error = worksheet_set_header(ws, header.constData());
    if (!run.filters.isEmpty() && error == LXW_NO_ERROR)
        error = worksheet_set_footer(
            ws, fitHeader(QStringLiteral("&L"), headerText(run.filters.join(QStringLiteral("; ")))).constData());
    return error;
}

} // namespace

QVariant cell(const db::Value &value)
{
    using Kind = db::Value::Kind;
    if (value.isNullOrEmpty())
        return QVariant();
    if (value.kind() == Kind::DateTime)
        return value.toDateTime();
    if (value.isInteger())
        return QVariant(value.toInt64());
    if (value.isNumeric())
        return QVariant(value.toDouble());
    return value.toString();
}

QVariant cell(const db::DataSet &data, int row, const QString &field)
{
    const int index = data.fieldIndex(field);
    if (index < 0 || row < 0 || row >= data.recordCount())
        return QVariant();
    return cell(data.valueAt(row, index));
}

RunHeader runHeader(const QString &title, const QString &line, const QDate &day, const QString &destinos,
                    const QString &lotes, const QString &camaras)
{
    RunHeader run;
    run.title = title;
    run.line = line;
    run.day = day;
    run.filters = {QStringLiteral("Habilitação: %1").arg(destinos), QStringLiteral("Lote: %1").arg(lotes),
                   QStringLiteral("Câmara: %1").arg(camaras)};
    return run;
}

void writeWorkbook(const QList<Sheet> &sheets, const QString &path, const RunHeader &run)
{
    if (path.isEmpty())
        throw std::runtime_error("no file name given for the workbook");
    // Refused targets (a device, another user's link) fail before any work.
    try {
        engine::outputTarget(path);
    } catch (const engine::LayoutError &e) {
        throw std::runtime_error(e.what());
    }
    // The library writes to a file name of its own and zips at the end; it goes to a
    // scratch folder beside the target (not the shared temporary folder, where a
    // stopped run would leave the whole report) and is then copied whole to the target.
    const engine::ScratchFolder scratch(QFileInfo(path).absolutePath());
    if (!scratch.isValid())
        fail(path, QStringLiteral("no temporary folder beside it (%1)").arg(scratch.errorString()));
    const QByteArray scratchFile = QFile::encodeName(scratch.filePath(QStringLiteral("book.xlsx")));
    const QByteArray scratchDir = QFile::encodeName(scratch.path());

    const CNumericNotation cNotation;
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = const_cast<char *>(scratchDir.constData());
    options.use_zip64 = LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(scratchFile.constData(), &options);
    if (!book)
        fail(path, QStringLiteral("the workbook could not be started"));

    Formats f;
    f.header = workbook_add_format(book);
    format_set_bold(f.header);
    f.bold = workbook_add_format(book);
    format_set_bold(f.bold);
    f.integer = workbook_add_format(book);
    format_set_num_format(f.integer, "0");
    f.decimal2 = workbook_add_format(book);
    format_set_num_format(f.decimal2, "0.00");
    f.date = workbook_add_format(book);
    format_set_num_format(f.date, "dd/mm/yyyy");
    f.dateTime = workbook_add_format(book);
    format_set_num_format(f.dateTime, "dd/mm/yyyy hh:mm");
    f.dateTimeSeconds = workbook_add_format(book);
    format_set_num_format(f.dateTimeSeconds, "dd/mm/yyyy hh:mm:ss");

    lxw_error error = LXW_NO_ERROR;
    auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR && error == LXW_NO_ERROR)
            error = e;
    };
    for (const Sheet &sheet : sheets) {
        const QByteArray name = sheet.name.toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(book, name.constData());
        if (!ws) {
            workbook_close(book);
            fail(path, QStringLiteral("sheet \"%1\" could not be added").arg(sheet.name));
        }
        const int columns = int(sheet.columns.size());
        QList<int> widths(columns, 0);
        for (int c = 0; c < columns; ++c) {
            const QByteArray caption = sheet.columns[c].caption.toUtf8();
            check(worksheet_write_string(ws, 0, lxw_col_t(c), caption.constData(), f.header));
            widths[c] = int(sheet.columns[c].caption.size()) + 3; // room for the filter button
        }
        lxw_row_t r = 1;
        for (const QVariantList &row : sheet.rows) {
            for (int c = 0; c < columns && c < row.size(); ++c) {
                check(writeCell(ws, r, lxw_col_t(c), row[c], sheet.columns[c].kind, f, nullptr));
                widths[c] = std::max(widths[c], shownLength(row[c], sheet.columns[c].kind));
            }
            ++r;
        }
        if (columns > 0) {
            worksheet_freeze_panes(ws, 1, 0);
            check(worksheet_autofilter(ws, 0, 0, lxw_row_t(sheet.rows.size()), lxw_col_t(columns - 1)));
        }
        if (!sheet.footer.isEmpty()) {
            ++r; // an empty row keeps the total out of the filtered range
            for (const QVariantList &row : sheet.footer) {
                for (int c = 0; c < columns && c < row.size(); ++c) {
                    const bool isText = sheet.columns[c].kind == CellKind::Text || row[c].typeId() == QMetaType::QString;
                    check(writeCell(ws, r, lxw_col_t(c), row[c], sheet.columns[c].kind, f, isText ? f.bold : nullptr));
                    widths[c] = std::max(widths[c], shownLength(row[c], sheet.columns[c].kind));
                }
                ++r;
            }
        }
        for (int c = 0; c < columns; ++c)
            check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::min(widths[c] + 1, 80), nullptr));
        check(setUpPrinting(ws, run));
    }

    errno = 0;
    const lxw_error closed = workbook_close(book);
    // The library's zip errors say only "ZIP_ERRNO"; the system's reason (a full disk)
    // is what the user needs.
    const int closeErrno = errno;
    if (error != LXW_NO_ERROR)
        fail(path, QString::fromUtf8(lxw_strerror(error)));
    if (closed != LXW_NO_ERROR)
        fail(path,
             QString::fromUtf8(lxw_strerror(closed))
                 + (closeErrno ? QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(closeErrno)))
                               : QString()));

    QFile built(scratch.filePath(QStringLiteral("book.xlsx")));
    if (!built.open(QIODevice::ReadOnly))
        fail(path, built.errorString());
    const QByteArray content = built.readAll();
    if (built.error() != QFileDevice::NoError)
        fail(path, built.errorString());
    if (const QString damage = damageIn(content); !damage.isEmpty())
        fail(path, damage + QStringLiteral(" (is the disk full?)"));
    try {
        engine::writeFileAtomically(path, content);
    } catch (const engine::LayoutError &e) {
        throw std::runtime_error(e.what());
    }
}

} // namespace voran::reports::xlsx
