/*
 * Runs the session exports: DBSyncXE calls startUp first because that creates Global_Library,
 * whose connection it then opens from the parsed text.
 */
#include "sessionexports.h"

#include "lifecycle.h"

#include "session/U_Global_Library.h"
#include "session/connectiontext.h"
#include "session/connectsession.h"

namespace voran::app {

void DBSyncXE(const char *connectionText)
{
    startUp();
    session::connectSession(session::Global_Library->DBXConnection,
                            session::ConnectionText::parse(session::decodeSystemText(connectionText)));
}

void DBSyncXE(const QString &connectionText)
{
    startUp();
    session::connectSession(session::Global_Library->DBXConnection, session::ConnectionText::parse(connectionText));
}

void SetEmpresa(double codigoEmpresa)
{
    // Works on the existing session's connection and does not start the library itself.
    session::TGlobal_Library::runSetEmpresa(session::mainConnection(), codigoEmpresa);
}

} // namespace voran::app
