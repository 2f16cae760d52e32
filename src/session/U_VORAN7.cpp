/*
 * Gives report windows the company logo, the server's clock and upkeep of the filter lists in
 * VORAN.CLAUSULA_IN. Each routine has a form that takes a connection and does the work, and a
 * short form that passes mainConnection() to it. Rows of a filter list share a key, and the kind
 * of each value decides which column holds it.
 */
#include "U_VORAN7.h"

#include "U_Global_Library.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"

#include <stdexcept>

namespace voran::session {

// mainConnection() is evaluated before the other overload enters its try block, so its errors
// reach the caller instead of becoming a null image.
QImage GetLogotipoEmpresa() { return GetLogotipoEmpresa(mainConnection()); }

QImage GetLogotipoEmpresa(db::Connection &connection)
{
    try {
        db::Query query(connection);
        // The company number comes from the server session itself, so the result depends on the
        // company last set on this same connection.
        query.setSql(QStringList{
            QStringLiteral("SELECT LOGOTIPO"),
            QStringLiteral("  FROM VORAN_FIS.EMPRESA"),
            QStringLiteral(" WHERE CODIGO_EMPRESA = VORAN.PKG_VORAN.GET_EMPRESA"),
        });
        db::DataSet rows = query.open();
        if (rows.isEmpty())
            return QImage();
        const db::Value &logo = rows.value(QStringLiteral("LOGOTIPO"));
        if (logo.isNullOrEmpty())
            return QImage();
        const QByteArray bytes = logo.toBlob();
        // Only a BMP picture counts as a logo; other formats Qt could read do not.
        if (!bytes.startsWith("BM"))
            return QImage();
        QImage image;
        if (!image.loadFromData(bytes, "BMP"))
            return QImage();
        return image;
    } catch (...) {
        // A missing or broken logo only means a report without it.
        return QImage();
    }
}

QDateTime GetDataHoraServidor() { return GetDataHoraServidor(mainConnection()); }

QDateTime GetDataHoraServidor(db::Connection &connection)
{
    db::Query query(connection);
    // The quotes keep the alias in mixed case, since Oracle would fold a bare one to capitals; it
    // matches the name read below.
    query.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    db::DataSet rows = query.open();
    if (rows.isEmpty())
        throw db::Error(QStringLiteral("SYSDATE não retornou linha."));
    return rows.value(QStringLiteral("Data")).toDateTime();
}

void DeleteClausulaIn(int Chave) { DeleteClausulaIn(mainConnection(), Chave); }

void DeleteClausulaIn(db::Connection &connection, int Chave)
{
    db::Query query(connection);
    query.setSql(QStringLiteral("DELETE FROM VORAN.CLAUSULA_IN WHERE CHAVE = :Chave"));
    query.setParam(QStringLiteral("Chave"), db::Value::fromInt32(Chave));
    query.execSql();
}

const char *clausulaInColumn(db::Value::Kind kind)
{
    using K = db::Value::Kind;
    // The kinds are listed without a default so that a compiler can warn when a new one is added.
    // Int64 and the wider unsigned kinds are refused although they are numbers.
    switch (kind) {
    case K::Int16:
    case K::Int32:
    case K::Float32:
    case K::Float64:
    case K::Currency:
    case K::UInt8: return "NUMERO";
    case K::DateTime: return "DATA";
    case K::AnsiText:
    case K::WideText: return "CARACTER";
    case K::Null:
    case K::Empty:
    case K::Bool:
    case K::Int8:
    case K::UInt16:
    case K::UInt32:
    case K::Int64:
    case K::UInt64:
    case K::Blob: return nullptr;
    }
    return nullptr;
}

void InsertClausulaIn(int Chave, const db::Value &Valor) { InsertClausulaIn(mainConnection(), Chave, Valor); }

void InsertClausulaIn(db::Connection &connection, int Chave, const db::Value &Valor)
{
    const db::Value dados = Valor;
    const char *column = clausulaInColumn(dados.kind());
    // Checked before the query is built, so a refused value sends nothing. The exception is a
    // plain std::runtime_error, which a handler for db::Error does not catch.
    if (!column)
        throw std::runtime_error("Tipo de dado inválido!");
    db::Query query(connection);
    // A column name cannot be a bind variable, so it goes in as text, always one of the fixed
    // names from clausulaInColumn. An Int32 value 7 under key 3 fills CHAVE with 3 and NUMERO with
    // 7.
    query.setSql(
        QStringLiteral("INSERT INTO VORAN.CLAUSULA_IN (CHAVE, %1) VALUES (:CHAVE, :DADOS)").arg(QLatin1String(column)));
    query.setParam(QStringLiteral("CHAVE"), db::Value::fromInt32(Chave));
    query.setParam(QStringLiteral("DADOS"), dados);
    query.execSql();
}

} // namespace voran::session
