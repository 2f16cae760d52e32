#pragma once

#include "platform/db/value.h"

#include <QDateTime>
#include <QImage>

namespace voran::db {
class Connection;
}

// The routines every report window shares. Each runs one statement object of its own
// on Global_Library->DBXConnection (or the connection given).
namespace voran::session {

// The working company's logo (VORAN_FIS.EMPRESA.LOGOTIPO) read as a BMP picture; a null
// image when there is no row, no logo, bytes that are not a BMP, or any failure.
QImage GetLogotipoEmpresa();
QImage GetLogotipoEmpresa(db::Connection &connection);

// The server's SYSDATE. Database errors pass to the caller.
QDateTime GetDataHoraServidor();
QDateTime GetDataHoraServidor(db::Connection &connection);

// Removes every row of the filter list Chave from VORAN.CLAUSULA_IN.
void DeleteClausulaIn(int Chave);
void DeleteClausulaIn(db::Connection &connection, int Chave);

// Adds one value to the filter list Chave; its kind picks the column (NUMERO, DATA or
// CARACTER). Any other kind fails with "Tipo de dado inválido!" and writes nothing.
void InsertClausulaIn(int Chave, const db::Value &Valor);
void InsertClausulaIn(db::Connection &connection, int Chave, const db::Value &Valor);

// The value column for a kind; nullptr for the kinds InsertClausulaIn refuses.
const char *clausulaInColumn(db::Value::Kind kind);

} // namespace voran::session
