/*
 * Unpacks a workbook with one unzip run per archive member and streams each member's XML into the
 * structs. Shared strings and styles are read first because cells refer to both by index; the
 * sheet names follow, then the cells of each sheet. The member reads share one error string, and a
 * failed read gives empty bytes, so parsing goes on with whatever was found. Callers should
 * therefore look at the workbook's error before its sheets.
 */
#include "xlsxreader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace xlsxtest {

namespace {

// Sets *error only on failure and leaves it alone on success, so an earlier member's failure
// survives later good reads.
QByteArray member(const QString &path, const QString &name, QString *error)
{
    // The member's bytes as they are: not through the text of runProgram.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, name});
    if (!unzip.waitForFinished(30000) || unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0) {
        // A program that never started is already NotRunning; only one still busy after the 30
        // seconds has to be killed.
        if (unzip.state() != QProcess::NotRunning) {
            unzip.kill();
            if (!unzip.waitForFinished(10000))
                qFatal("unzip could not be stopped");
        }
        *error =
            QStringLiteral("unzip -p %1 %2 failed: %3").arg(path, name, QString::fromUtf8(unzip.readAllStandardError()));
        return {};
    }
    return unzip.readAllStandardOutput();
}

// Zero-based column of a cell reference, read as base 26 with A = 1 to Z = 26 up to the first
// non-letter. "K7" gives 11 - 1 = 10, "AB3" gives 1 * 26 + 2 - 1 = 27.
int columnIndex(const QString &ref)
{
    int col = 0;
    for (const QChar ch : ref) {
        if (!ch.isLetter())
            break;
        col = col * 26 + (ch.toUpper().unicode() - 'A' + 1);
    }
    return col - 1;
}

// Names formats that styles.xml refers to by id alone. An id not listed here comes back as
// "builtin 9" or the like, so a failed comparison still shows which one it was.
QString builtinFormat(int id)
{
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 14: return QStringLiteral("m/d/yy");
    case 22: return QStringLiteral("m/d/yy h:mm");
    default: return QStringLiteral("builtin %1").arg(id);
    }
}

} // namespace

// The pointer goes into this workbook's own vector, so it lasts only as long as the workbook and
// its sheets stay unchanged. Null when no sheet has the name.
const Sheet *Workbook::sheet(const QString &name) const
{
    for (const Sheet &s : sheets)
        if (s.name == name)
            return &s;
    return nullptr;
}

// The dots go before the comma becomes one, or the decimal point would be removed too: "1.234,5"
// turns into "1234,5", then 1234.5. Text that is no number gives 0.
double printedNumber(const QString &text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

Workbook readWorkbook(const QString &path)
{
    Workbook book;
    QString error;

    // Shared strings.
    QStringList strings;
    {
        QXmlStreamReader x(member(path, QStringLiteral("xl/sharedStrings.xml"), &error));
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) {
                // Appended, not assigned: a string with mixed formatting is stored as several t
                // runs inside one si.
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                strings << current;
                inSi = false;
            }
        }
    }
    // Styles: number formats and bold fonts of the cell formats.
    QMap<int, QString> numFmts;
    // The position in this list is the fontId, so a font is added even when it is not bold.
    QVector<bool> boldFonts;
    QVector<QPair<int, int>> xfs; // numFmtId, fontId
    {
        QXmlStreamReader x(member(path, QStringLiteral("xl/styles.xml"), &error));
        // Both flags matter: cellStyleXfs holds xf elements and dxfs holds font elements too, and
        // counting those would shift the indexes the cells use.
        bool inFonts = false, inCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("numFmt"))
                    numFmts[x.attributes().value("numFmtId").toInt()] = x.attributes().value("formatCode").toString();
                else if (x.name() == QLatin1String("fonts"))
                    inFonts = true;
                else if (x.name() == QLatin1String("font") && inFonts)
                    boldFonts << false;
                else if (x.name() == QLatin1String("b") && inFonts && !boldFonts.isEmpty())
                    boldFonts.last() = true;
                else if (x.name() == QLatin1String("cellXfs"))
                    inCellXfs = true;
                else if (x.name() == QLatin1String("xf") && inCellXfs)
                    xfs << qMakePair(x.attributes().value("numFmtId").toInt(), x.attributes().value("fontId").toInt());
            } else if (x.isEndElement()) {
                if (x.name() == QLatin1String("fonts"))
                    inFonts = false;
                else if (x.name() == QLatin1String("cellXfs"))
                    inCellXfs = false;
            }
        }
    }
    // Sheet names in order; the writer stores them as sheet1.xml, sheet2.xml, ...
    QStringList names;
    {
        const QByteArray workbookXml = member(path, QStringLiteral("xl/workbook.xml"), &error);
        book.xml = QString::fromUtf8(workbookXml);
        QXmlStreamReader x(workbookXml);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("sheet"))
                names << x.attributes().value("name").toString();
        }
    }
    for (int i = 0; i < names.size(); ++i) {
        Sheet sheet;
        sheet.name = names[i];
        const QByteArray xml = member(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), &error);
        sheet.xml = QString::fromUtf8(xml);
        QXmlStreamReader x(xml);
        int row = -1;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == QLatin1String("col")) {
                const int min = x.attributes().value("min").toInt(), max = x.attributes().value("max").toInt();
                // One col element covers a one-based range: min 2, max 3 sets widths[1] and
                // widths[2].
                for (int c = min; c <= max; ++c) {
                    if (sheet.widths.size() < c)
                        sheet.widths.resize(c);
                    sheet.widths[c - 1] = x.attributes().value("width").toDouble();
                }
            } else if (x.name() == QLatin1String("row")) {
                row = x.attributes().value("r").toInt() - 1;
                // Rows the file skips become empty vectors, so the index stays the row number
                // minus one.
                if (sheet.rows.size() <= row)
                    sheet.rows.resize(row + 1);
            } else if (x.name() == QLatin1String("c") && row >= 0) {
                Cell cell;
                const int col = columnIndex(x.attributes().value("r").toString());
                // A cell without t is a number. Filling the type in also marks the cell as
                // present, since isEmpty() looks only at the type.
                cell.type = x.attributes().hasAttribute("t") ? x.attributes().value("t").toString() : QStringLiteral("n");
                const int style = x.attributes().value("s").toInt();
                if (style >= 0 && style < xfs.size()) {
                    const int fmt = xfs[style].first;
                    cell.format = numFmts.contains(fmt) ? numFmts[fmt] : builtinFormat(fmt);
                    const int font = xfs[style].second;
                    cell.bold = font >= 0 && font < boldFonts.size() && boldFonts[font];
                } else {
                    cell.format = QStringLiteral("General");
                }
                // Reads on to the cell's own end tag; the atEnd test ends the loop when the XML
                // breaks off inside a cell.
                while (!(x.isEndElement() && x.name() == QLatin1String("c")) && !x.atEnd()) {
                    x.readNext();
                    if (x.isStartElement() && x.name() == QLatin1String("v"))
                        cell.value = x.readElementText();
                    else if (x.isStartElement() && x.name() == QLatin1String("t"))
                        cell.value = x.readElementText();
                }
                // For type "s" the value read so far is an index into the shared strings; one past
                // the end gives an empty text.
                if (cell.type == QLatin1String("s"))
                    cell.value = strings.value(cell.value.toInt());
                QVector<Cell> &cells = sheet.rows[row];
                // Columns skipped before this one are filled with default cells, which report
                // themselves as empty.
                if (cells.size() <= col)
                    cells.resize(col + 1);
                cells[col] = cell;
            }
        }
        book.sheets << sheet;
    }
    // With several failed members, this is the message of the last one.
    book.error = error;
    return book;
}

} // namespace xlsxtest
