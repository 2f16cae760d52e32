#include "session.h"

#include "U_Global_Library.h"
#include "connectiontext.h"
#include "lifecycle.h"

#include "platform/db/connection.h"

namespace voran::library {

void connectSession(db::Connection &connection, const ConnectionText &text)
{
    // A second DBSyncXE reconnects with the new text.
    if (connection.isOpen())
        connection.close();
    connection.setParam(QStringLiteral("Database"), text.value(QStringLiteral("SERVER NAME")));
    connection.setParam(QStringLiteral("User_Name"), text.value(QStringLiteral("USER NAME")));
    connection.setParam(QStringLiteral("Password"), text.value(QStringLiteral("PASSWORD")));
    connection.setParam(QStringLiteral("DEFAULT COMPANY"), text.value(QStringLiteral("DEFAULT COMPANY")));
    connection.open();
}

void DBSyncXE(const char *connectionText)
{
    startUp();
    connectSession(Global_Library->DBXConnection, ConnectionText::parse(decodeSystemText(connectionText)));
}

void DBSyncXE(const QString &connectionText)
{
    startUp();
    connectSession(Global_Library->DBXConnection, ConnectionText::parse(connectionText));
}

void SetEmpresa(double codigoEmpresa)
{
    TGlobal_Library::runSetEmpresa(mainConnection(), codigoEmpresa);
}

} // namespace voran::library
