#include "qtsqlbackend.h"

#include "bindnames.h"

#include "connection.h"
#include "error.h"
#include "platform/oradialect/dialectsession.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <vector>

namespace voran::db {

namespace {

QDateTime storedDateTime(const QString &text)
{
    // Dates kept as text: the suite's 'YYYY-MM-DD HH:MM:SS', or Qt's ISO form; read as
    // the wall clock they say, never through the machine's zone.
    if (text.size() == 19 && text.at(4) == QLatin1Char('-') && text.at(10) == QLatin1Char(' '))
        return Value::fromText(text).toDateTime();
    if (text.size() >= 19 && text.at(4) == QLatin1Char('-') && text.at(10) == QLatin1Char('T')) {
        const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        const QTime time = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
        return day.isValid() && time.isValid() ? QDateTime(day, time, Qt::UTC) : QDateTime();
    }
    return QDateTime();
}

// A column's kind from what the driver tells of it. Oracle NUMBER columns arrive as
// Double fields with their precision (length) and scale (precision): the suite
// connection's map rules apply, as in the embedded engine. Unknown: Null.
Value::Kind declaredKind(const QSqlField &f)
{
    switch (f.metaType().id()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate: return Value::Kind::DateTime;
    case QMetaType::QByteArray: return Value::Kind::Blob;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::LongLong:
    case QMetaType::Long: return Value::Kind::Int64;
    case QMetaType::Double:
        if (f.precision() > 0)
            return Value::Kind::Float64;
        if (f.precision() == 0 && f.length() > 0 && f.length() <= 38) {
            if (f.length() <= 2)
                return Value::Kind::Int8;
            if (f.length() <= 4)
                return Value::Kind::Int16;
            if (f.length() <= 8)
                return Value::Kind::Int32;
            return Value::Kind::Int64;
        }
        return Value::Kind::Null; // a computed number: its values decide
    default: return Value::Kind::Null;
    }
}

Value toKind(const QVariant &v, Value::Kind kind, bool datesAsText)
{
    if (v.isNull())
        return Value();
    switch (kind) {
    case Value::Kind::Int8: return Value::fromInt8(qint8(v.toLongLong()));
    case Value::Kind::Int16: return Value::fromInt16(qint16(v.toLongLong()));
    case Value::Kind::Int32: return Value::fromInt32(qint32(v.toLongLong()));
    case Value::Kind::Int64:
        // High precision delivers NUMBER as text; an integer column holds whole numbers.
        return v.typeId() == QMetaType::QString ? Value::fromInt64(qint64(v.toString().toDouble()))
                                                : Value::fromInt64(v.toLongLong());
    case Value::Kind::Float64: return Value::fromDouble(v.toDouble());
    case Value::Kind::DateTime:
        if (v.typeId() == QMetaType::QDate)
            return Value::fromDate(v.toDate());
        if (datesAsText && v.typeId() == QMetaType::QString)
            return Value::fromDateTime(storedDateTime(v.toString()));
        return Value::fromDateTime(v.toDateTime());
    case Value::Kind::Blob: return Value::fromBlob(v.toByteArray());
    default: return Value::fromText(v.toString());
    }
}

// Kind of a column the driver could not type, from its values (as the embedded engine
// types computed columns): integers 64-bit, any real a double, text that is all dates
// (drivers that keep dates as text) a date-time, else text.
Value::Kind kindFromValues(const std::vector<QVariant> &cells, size_t column, size_t columns, bool datesAsText)
{
    bool anyInt = false, anyReal = false, anyText = false, allDates = true, anyBlob = false;
    for (size_t i = column; i < cells.size(); i += columns) {
        const QVariant &v = cells[i];
        if (v.isNull())
            continue;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool: anyInt = true; break;
        case QMetaType::Double:
        case QMetaType::Float: anyReal = true; break;
        case QMetaType::QByteArray: anyBlob = true; break;
        case QMetaType::QDateTime:
        case QMetaType::QDate: anyText = true; break;
        default: {
            anyText = true;
            if (!datesAsText || !storedDateTime(v.toString()).isValid())
                allDates = false;
        }
        }
    }
    if (anyBlob)
        return Value::Kind::Blob;
    if (anyText)
        return (allDates && !anyInt && !anyReal) ? Value::Kind::DateTime : Value::Kind::WideText;
    if (anyReal)
        return Value::Kind::Float64;
    if (anyInt)
        return Value::Kind::Int64;
    return Value::Kind::WideText; // only nulls: Oracle would say VARCHAR2
}

QVariant toVariant(const Value &v, bool datesAsText)
{
    switch (v.kind()) {
    case Value::Kind::Null:
    case Value::Kind::Empty: return QVariant();
    case Value::Kind::Float32:
    case Value::Kind::Float64:
    case Value::Kind::Currency: return v.toDouble();
    case Value::Kind::DateTime:
        if (datesAsText)
            return v.toDateTime().isValid() ? QVariant(v.toDateTime().toString(oradialect::kStoredDateTimeFormat))
                                            : QVariant();
        return v.toDateTime();
    case Value::Kind::AnsiText:
    case Value::Kind::WideText: {
        // Oracle has no empty string: it is NULL (drivers of other engines would keep '').
        const QString text = v.toString();
        return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
    }
    case Value::Kind::Blob: return v.toBlob();
    case Value::Kind::Bool: return v.toBool() ? qint64(1) : qint64(0);
    case Value::Kind::UInt64: return v.toDouble() > 9.2e18 ? QVariant(v.toDouble()) : QVariant(v.toInt64());
    default: return v.toInt64();
    }
}

} // namespace

struct QtSqlBackend::Private
{
    QString name;
    bool datesAsText = false; // the driver has no date type (QSQLITE): dates travel as text
};

QString QtSqlBackend::driverName()
{
    const QString fromEnv = qEnvironmentVariable("VORAN_SQL_DRIVER");
    return fromEnv.isEmpty() ? QStringLiteral("QOCI") : fromEnv;
}

QtSqlBackend::QtSqlBackend(const Connection &connection)
    : d(std::make_unique<Private>())
{
    static QAtomicInt counter;
    const QString driver = driverName();
    const QString database = connection.param(QStringLiteral("Database"));
    // Said before the driver: with no server at all a missing driver is beside the point.
    if (database.trimmed().isEmpty())
        throw Error(QStringLiteral("No database server given: the connection's Database parameter (SERVER NAME) is "
                                   "empty."));
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        throw Error(
            QStringLiteral("Database driver %1 is not available (installed drivers: %2). "
                           "Install the Qt SQL plugin for it (for Oracle, QOCI built against the Oracle client) "
                           "or set VORAN_SQL_DRIVER to another Qt SQL driver.")
                .arg(driver, QSqlDatabase::drivers().join(QStringLiteral(", "))));
    }
    d->name = QStringLiteral("voran-%1").arg(counter.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, d->name);
    d->datesAsText = db.driver() && db.driver()->dbmsType() == QSqlDriver::SQLite;
    // QSQLITE creates a missing file (0 bytes) and then fails far from the cause; a
    // mistyped path is named instead, as the embedded backend does.
    if (d->datesAsText && database != QLatin1String(":memory:") && !database.startsWith(QLatin1String("file:"))
        && !QFileInfo(database).isFile()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->name);
        throw Error(QStringLiteral("Arquivo de banco de dados não encontrado: %1").arg(database));
    }
    db.setDatabaseName(database);
    db.setUserName(connection.param(QStringLiteral("User_Name")));
    db.setPassword(connection.param(QStringLiteral("Password")));
    if (!db.open()) {
        const QString msg = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->name);
        throw Error(msg);
    }
    if (db.driver()->dbmsType() == QSqlDriver::Oracle) {
        // Date binds travel as wall-clock times marked UTC (Oracle's DATE has no zone);
        // the driver sends them with their offset, so the session compares DATE columns
        // with them in UTC too: no value passes through the machine's or the session's zone.
        QString failure;
        {
            QSqlQuery zone(db);
            if (!zone.exec(QStringLiteral("ALTER SESSION SET TIME_ZONE = '+00:00'")))
                failure = zone.lastError().text();
        }
        if (!failure.isEmpty()) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(d->name);
            throw Error(failure);
        }
    }
}

QtSqlBackend::~QtSqlBackend()
{
    {
        QSqlDatabase db = QSqlDatabase::database(d->name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(d->name);
}

QStringList QtSqlBackend::params(const QString &oracleSql)
{
    QStringList names;
    for (const QString &spelled : bindNames(oracleSql)) {
        const QString name = spelled.toUpper();
        if (!names.contains(name))
            names << name;
    }
    return names;
}

ResultSet QtSqlBackend::execute(const QString &oracleSql, const ParamList &params, bool wantRows)
{
    QSqlQuery q(QSqlDatabase::database(d->name, false));
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(oracleSql))
        throw Error(q.lastError().text());
    for (const QString &spelled : bindNames(oracleSql)) {
        const QString upper = spelled.toUpper();
        auto it = std::find_if(params.begin(), params.end(),
                               [&](const auto &p) { return p.first.compare(upper, Qt::CaseInsensitive) == 0; });
        if (it == params.end())
            throw Error(QStringLiteral("ORA-01008: not all variables bound (:%1)").arg(upper));
        q.bindValue(QLatin1Char(':') + spelled, toVariant(it->second, d->datesAsText));
    }
    if (!q.exec())
        throw Error(q.lastError().text());
    ResultSet rs;
    rs.rowsAffected = q.numRowsAffected();
    if (!wantRows || !q.isSelect())
        return rs;
    const QSqlRecord rec = q.record();
    const size_t columns = size_t(rec.count());
    std::vector<QVariant> raw;
    while (q.next())
        for (int c = 0; c < rec.count(); ++c)
            raw.push_back(q.value(c));
    rs.fields.reserve(columns);
    rs.cells.reserve(raw.size());
    std::vector<Value::Kind> kinds(columns);
    for (size_t c = 0; c < columns; ++c) {
        const QSqlField field = rec.field(int(c));
        Value::Kind kind = declaredKind(field);
        if (kind == Value::Kind::Null && field.metaType().id() == QMetaType::Double) {
            // A computed NUMBER (its values may arrive as text): whole numbers 64-bit, else double.
            kind = Value::Kind::Int64;
            for (size_t i = c; i < raw.size(); i += columns) {
                const double v = raw[i].toDouble();
                if (!raw[i].isNull()
                    && (raw[i].typeId() == QMetaType::Double || v != std::floor(v) || std::fabs(v) >= 9.0e15))
                    kind = Value::Kind::Float64;
            }
        } else if (kind == Value::Kind::Null) {
            kind = kindFromValues(raw, c, columns, d->datesAsText);
        }
        kinds[c] = kind;
        rs.fields.push_back(FieldDef{rec.fieldName(int(c)), kind});
    }
    for (size_t i = 0; i < raw.size(); ++i)
        rs.cells.push_back(toKind(raw[i], kinds[i % columns], d->datesAsText));
    return rs;
}

} // namespace voran::db
