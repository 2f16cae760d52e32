#include "embeddedbackend.h"

#include "connection.h"
#include "error.h"
#include "platform/oradialect/corefunctions.h"
#include "platform/oradialect/functioncatalog.h"
#include "platform/oradialect/dialectsession.h"
#include "platform/oradialect/translator.h"

#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

#include <vector>

namespace voran::db {

namespace {

std::vector<std::pair<QString, EmbeddedBackend::Extension>> &extensions()
{
    static std::vector<std::pair<QString, EmbeddedBackend::Extension>> list;
    return list;
}

// Kind of a column from its declared type, following the suite connection's map
// rules: a number with decimals is a double; an integer of up to 8 digits the
// smallest signed integer that holds it; other integers 64-bit; dates date-times.
Value::Kind kindFromDeclaredType(const char *decl)
{
    if (!decl)
        return Value::Kind::Null;
    const QString t = QString::fromLatin1(decl).trimmed().toUpper();
    if (t.startsWith(QLatin1String("DATE")) || t.startsWith(QLatin1String("TIMESTAMP")))
        return Value::Kind::DateTime;
    if (t.startsWith(QLatin1String("VARCHAR")) || t.startsWith(QLatin1String("CHAR"))
        || t.startsWith(QLatin1String("NVARCHAR")) || t.startsWith(QLatin1String("TEXT"))
        || t.startsWith(QLatin1String("CLOB")))
        return Value::Kind::WideText;
    if (t.startsWith(QLatin1String("BLOB")))
        return Value::Kind::Blob;
    if (t.startsWith(QLatin1String("NUMBER")) || t.startsWith(QLatin1String("INTEGER"))) {
        static const QRegularExpression re(QStringLiteral("\\(\\s*(\\d+)\\s*(?:,\\s*(-?\\d+)\\s*)?\\)"));
        const auto m = re.match(t);
        if (!m.hasMatch())
            return t.startsWith(QLatin1String("INTEGER")) ? Value::Kind::Int64 : Value::Kind::Null;
        const int precision = m.captured(1).toInt();
        const int scale = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
        if (scale > 0)
            return Value::Kind::Float64;
        if (precision <= 2)
            return Value::Kind::Int8;
        if (precision <= 4)
            return Value::Kind::Int16;
        if (precision <= 8)
            return Value::Kind::Int32;
        return Value::Kind::Int64;
    }
    if (t.startsWith(QLatin1String("FLOAT")) || t.startsWith(QLatin1String("REAL"))
        || t.startsWith(QLatin1String("DOUBLE")))
        return Value::Kind::Float64;
    return Value::Kind::Null;
}

bool looksLikeStoredDate(const QString &s)
{
    // Dates are stored as 'YYYY-MM-DD HH:MM:SS'; computed columns carry no declared
    // type, so the stored form is how a date is recognised there.
    if (s.size() != 19)
        return false;
    for (int i = 0; i < 19; ++i) {
        const QChar c = s.at(i);
        const bool digit = c.isDigit();
        switch (i) {
        case 4:
        case 7:
            if (c != QLatin1Char('-'))
                return false;
            break;
        case 10:
            if (c != QLatin1Char(' '))
                return false;
            break;
        case 13:
        case 16:
            if (c != QLatin1Char(':'))
                return false;
            break;
        default:
            if (!digit)
                return false;
        }
    }
    return true;
}

Value convert(const Value &raw, Value::Kind kind)
{
    if (raw.isNull())
        return raw;
    switch (kind) {
    case Value::Kind::Int8: return Value::fromInt8(qint8(raw.toInt64()));
    case Value::Kind::Int16: return Value::fromInt16(qint16(raw.toInt64()));
    case Value::Kind::Int32: return Value::fromInt32(qint32(raw.toInt64()));
    case Value::Kind::Int64: return Value::fromInt64(raw.toInt64());
    case Value::Kind::Float64: return Value::fromDouble(raw.toDouble());
    case Value::Kind::DateTime: return Value::fromDateTime(raw.toDateTime());
    case Value::Kind::WideText: return raw.isText() ? raw : Value::fromText(raw.toString());
    case Value::Kind::Blob: return Value::fromBlob(raw.toBlob());
    default: return raw;
    }
}

} // namespace

struct EmbeddedBackend::Private
{
    sqlite3 *db = nullptr;
    oradialect::Session session;
    oradialect::FunctionCatalog catalog;
    std::unique_ptr<oradialect::Translator> translator;
    QHash<QByteArray, sqlite3_stmt *> statements; // prepared once per translated text

    ~Private()
    {
        for (sqlite3_stmt *s : std::as_const(statements))
            sqlite3_finalize(s);
        statements.clear();
        if (db)
            sqlite3_close_v2(db); // extensions may still hold statements; the session outlives this
        db = nullptr;
    }

    [[noreturn]] void fail(const char *what) const { throw Error(QString::fromUtf8(what ? what : sqlite3_errmsg(db))); }

    sqlite3_stmt *prepare(const QByteArray &sql)
    {
        if (sqlite3_stmt *cached = statements.value(sql))
            return cached;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
            != SQLITE_OK) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(stmt);
            throw Error(msg);
        }
        statements.insert(sql, stmt);
        return stmt;
    }

    void bind(sqlite3_stmt *stmt, const QString &name, const Value &v)
    {
        const QByteArray key = ':' + name.toUtf8();
        const int i = sqlite3_bind_parameter_index(stmt, key.constData());
        if (i == 0)
            return; // a parameter the statement does not use
        int rc = SQLITE_OK;
        switch (v.kind()) {
        case Value::Kind::Null:
        case Value::Kind::Empty: rc = sqlite3_bind_null(stmt, i); break;
        case Value::Kind::Float32:
        case Value::Kind::Float64:
        case Value::Kind::Currency: rc = sqlite3_bind_double(stmt, i, v.toDouble()); break;
        case Value::Kind::DateTime: {
            const QByteArray t = v.toDateTime().toString(oradialect::kStoredDateTimeFormat).toUtf8();
            rc = t.isEmpty() ? sqlite3_bind_null(stmt, i)
                             : sqlite3_bind_text(stmt, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case Value::Kind::AnsiText:
        case Value::Kind::WideText: {
            const QByteArray t = v.toString().toUtf8();
            // Oracle has no empty string: it is NULL.
            rc = t.isEmpty() ? sqlite3_bind_null(stmt, i)
                             : sqlite3_bind_text(stmt, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case Value::Kind::Blob: {
            const QByteArray b = v.toBlob();
            rc = sqlite3_bind_blob(stmt, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: rc = sqlite3_bind_int64(stmt, i, v.toInt64());
        }
        if (rc != SQLITE_OK)
            fail(nullptr);
    }
};

void EmbeddedBackend::addExtension(const QString &name, Extension extension)
{
    auto &list = extensions();
    for (auto &entry : list) {
        if (entry.first == name) {
            entry.second = std::move(extension);
            return;
        }
    }
    list.emplace_back(name, std::move(extension));
}

EmbeddedBackend::EmbeddedBackend(const QString &path, const Connection &connection)
    : d(std::make_unique<Private>())
{
    if (path.isEmpty())
        throw Error(QStringLiteral("Embedded database path is empty (expected sqlite:<path>)"));
    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr)
        != SQLITE_OK) {
        const QString msg = d->db ? QString::fromUtf8(sqlite3_errmsg(d->db)) : QStringLiteral("out of memory");
        throw Error(QStringLiteral("Cannot open embedded database '%1': %2").arg(path, msg));
    }
    sqlite3_busy_timeout(d->db, 5000);
    sqlite3_extended_result_codes(d->db, 1);
    // 16 MB of page cache (SQLite's default is 2 MB): a large plant-day's indexes stay in
    // memory across a report's statements instead of being read from the file again.
    sqlite3_exec(d->db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);

    d->session.user = connection.param(QStringLiteral("User_Name")).toUpper();
    oradialect::addCoreFunctions(d->catalog, &d->session);
    OpenContext context{d->db, d->session, d->catalog, connection};
    for (auto &[name, extension] : extensions())
        extension(context);
    d->catalog.install(d->db);
    d->translator = std::make_unique<oradialect::Translator>(d->catalog);
}

EmbeddedBackend::~EmbeddedBackend() = default;

sqlite3 *EmbeddedBackend::handle() const { return d->db; }
oradialect::Session &EmbeddedBackend::session() const { return d->session; }

namespace {

std::shared_ptr<const oradialect::Translation> translate(const oradialect::Translator &translator,
                                                         const QString &oracleSql)
{
    try {
        return translator.translate(oracleSql);
    } catch (const oradialect::TranslationError &e) {
        throw Error(QString::fromUtf8(e.what()));
    }
}

} // namespace

QString EmbeddedBackend::translation(const QString &oracleSql) const
{
    return QString::fromUtf8(translate(*d->translator, oracleSql)->sql);
}

QStringList EmbeddedBackend::params(const QString &oracleSql) { return translate(*d->translator, oracleSql)->params; }

QStringList EmbeddedBackend::queryPlan(const QString &oracleSql)
{
    const QByteArray sql = "EXPLAIN QUERY PLAN " + translate(*d->translator, oracleSql)->sql;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(d->db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(d->db));
        sqlite3_finalize(stmt);
        throw Error(msg);
    }
    // Rows are (id, parent, 0, detail); a step's depth is its parent's plus one.
    QHash<int, int> depth;
    QStringList lines;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const int id = sqlite3_column_int(stmt, 0);
        const int level = depth.value(sqlite3_column_int(stmt, 1), -1) + 1;
        depth.insert(id, level);
        lines << QString(level * 2, QLatin1Char(' '))
                + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
    }
    const QString msg = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(d->db));
    sqlite3_finalize(stmt);
    if (!msg.isEmpty())
        throw Error(msg);
    return lines;
}

ResultSet EmbeddedBackend::execute(const QString &oracleSql, const ParamList &params, bool wantRows)
{
    const std::shared_ptr<const oradialect::Translation> t = translate(*d->translator, oracleSql);
    sqlite3_stmt *stmt = d->prepare(t->sql);
    struct Reset
    {
        sqlite3_stmt *s;
        ~Reset()
        {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    } reset{stmt};

    for (const QString &name : t->params) {
        bool found = false;
        for (const auto &[pname, value] : params) {
            if (pname == name) {
                d->bind(stmt, name, value);
                found = true;
                break;
            }
        }
        if (!found)
            throw Error(QStringLiteral("ORA-01008: not all variables bound (:%1)").arg(name));
    }

    ResultSet rs;
    const int columns = sqlite3_column_count(stmt);
    const bool rows = wantRows && columns > 0 && t->kind == oradialect::Translation::Kind::Query;
    std::vector<Value::Kind> declared(size_t(columns), Value::Kind::Null);
    if (rows) {
        rs.fields.resize(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            FieldDef &f = rs.fields[size_t(c)];
            f.name = (c < t->columnNames.size()) ? t->columnNames.at(c) : QString::fromUtf8(sqlite3_column_name(stmt, c));
            declared[size_t(c)] = kindFromDeclaredType(sqlite3_column_decltype(stmt, c));
        }
    }

    const oradialect::StatementClock clock(d->session);
    // Storage classes seen per column decide the kind of computed columns.
    std::vector<int> seen(size_t(columns), 0);
    enum { SeenInt = 1, SeenReal = 2, SeenText = 4, SeenBlob = 8, SeenNonDateText = 16 };
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            d->fail(nullptr);
        if (!rows)
            continue;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                rs.cells.push_back(Value::fromInt64(sqlite3_column_int64(stmt, c)));
                seen[size_t(c)] |= SeenInt;
                break;
            case SQLITE_FLOAT:
                rs.cells.push_back(Value::fromDouble(sqlite3_column_double(stmt, c)));
                seen[size_t(c)] |= SeenReal;
                break;
            case SQLITE_TEXT: {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                QString s = QString::fromUtf8(text, sqlite3_column_bytes(stmt, c));
                seen[size_t(c)] |= SeenText;
                if (declared[size_t(c)] == Value::Kind::Null && !looksLikeStoredDate(s))
                    seen[size_t(c)] |= SeenNonDateText;
                rs.cells.push_back(Value::fromText(s));
                break;
            }
            case SQLITE_BLOB: {
                const auto *blob = static_cast<const char *>(sqlite3_column_blob(stmt, c));
                rs.cells.push_back(Value::fromBlob(QByteArray(blob, sqlite3_column_bytes(stmt, c))));
                seen[size_t(c)] |= SeenBlob;
                break;
            }
            default: rs.cells.push_back(Value());
            }
        }
    }
    rs.rowsAffected = (t->kind == oradialect::Translation::Kind::Dml) ? sqlite3_changes64(d->db) : 0;
    if (!rows)
        return rs;

    for (int c = 0; c < columns; ++c) {
        Value::Kind kind = declared[size_t(c)];
        const int s = seen[size_t(c)];
        if (kind == Value::Kind::Null) {
            if (s & SeenBlob)
                kind = Value::Kind::Blob;
            else if (s & SeenText)
                kind = (s & (SeenNonDateText | SeenInt | SeenReal)) ? Value::Kind::WideText : Value::Kind::DateTime;
            else if (s & SeenReal)
                kind = Value::Kind::Float64;
            else if (s & SeenInt)
                kind = Value::Kind::Int64;
            else
                kind = Value::Kind::WideText; // only nulls: Oracle would say VARCHAR2
        }
        rs.fields[size_t(c)].kind = kind;
        // Integer kinds from declared types already hold integers; convert the rest.
        for (size_t i = size_t(c); i < rs.cells.size(); i += size_t(columns)) {
            Value &v = rs.cells[i];
            if (!v.isNull() && v.kind() != kind)
                v = convert(v, kind);
        }
    }
    return rs;
}

} // namespace voran::db
