#include "qtsqlbackend.h"

#include "connection.h"
#include "error.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace voran::db {

namespace {

Value fromVariant(const QVariant &v, const QSqlField &field)
{
    if (v.isNull())
        return Value();
    switch (v.typeId()) {
    case QMetaType::QDateTime: return Value::fromDateTime(v.toDateTime());
    case QMetaType::QDate: return Value::fromDate(v.toDate());
    case QMetaType::QByteArray: return Value::fromBlob(v.toByteArray());
    case QMetaType::Double: return Value::fromDouble(v.toDouble());
    case QMetaType::Int: case QMetaType::Short: case QMetaType::Char:
        return Value::fromInt32(v.toInt());
    case QMetaType::LongLong: case QMetaType::Long: return Value::fromInt64(v.toLongLong());
    case QMetaType::QString:
        // A NUMBER arrives as text when numericalPrecisionPolicy keeps precision.
        if (field.metaType().id() == QMetaType::Double)
            return Value::fromDouble(v.toString().toDouble());
        return Value::fromText(v.toString());
    default:
        return Value::fromText(v.toString());
    }
}

QVariant toVariant(const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Null: case Value::Kind::Empty: return QVariant();
    case Value::Kind::Float32: case Value::Kind::Float64: case Value::Kind::Currency: return v.toDouble();
    case Value::Kind::DateTime: return v.toDateTime();
    case Value::Kind::AnsiText: case Value::Kind::WideText: return v.toString();
    case Value::Kind::Blob: return v.toBlob();
    default: return v.toInt64();
    }
}

Value::Kind kindOf(const QSqlField &f)
{
    switch (f.metaType().id()) {
    case QMetaType::QDateTime: case QMetaType::QDate: return Value::Kind::DateTime;
    case QMetaType::Double: return f.precision() > 0 ? Value::Kind::Float64 : Value::Kind::Float64;
    case QMetaType::Int: return Value::Kind::Int32;
    case QMetaType::LongLong: return Value::Kind::Int64;
    case QMetaType::QByteArray: return Value::Kind::Blob;
    default: return Value::Kind::WideText;
    }
}

} // namespace

struct QtSqlBackend::Private
{
    QString name;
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
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        throw Error(QStringLiteral("Database driver %1 is not available (installed drivers: %2). "
                                   "Install the Qt SQL plugin for it (for Oracle, QOCI built against the Oracle client) "
                                   "or set VORAN_SQL_DRIVER to another Qt SQL driver.")
                        .arg(driver, QSqlDatabase::drivers().join(QStringLiteral(", "))));
    }
    d->name = QStringLiteral("voran-%1").arg(counter.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, d->name);
    db.setDatabaseName(connection.param(QStringLiteral("Database")));
    db.setUserName(connection.param(QStringLiteral("User_Name")));
    db.setPassword(connection.param(QStringLiteral("Password")));
    if (!db.open()) {
        const QString msg = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->name);
        throw Error(msg);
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

ResultSet QtSqlBackend::execute(const QString &oracleSql, const ParamList &params, bool wantRows)
{
    QSqlQuery q(QSqlDatabase::database(d->name, false));
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(oracleSql))
        throw Error(q.lastError().text());
    for (const auto &[name, value] : params)
        q.bindValue(QLatin1Char(':') + name, toVariant(value));
    if (!q.exec())
        throw Error(q.lastError().text());
    ResultSet rs;
    rs.rowsAffected = q.numRowsAffected();
    if (!wantRows || !q.isSelect())
        return rs;
    const QSqlRecord rec = q.record();
    for (int c = 0; c < rec.count(); ++c)
        rs.fields.push_back(FieldDef{rec.fieldName(c), kindOf(rec.field(c))});
    while (q.next()) {
        for (int c = 0; c < rec.count(); ++c)
            rs.cells.push_back(fromVariant(q.value(c), rec.field(c)));
    }
    return rs;
}

} // namespace voran::db
