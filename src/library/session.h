#pragma once

#include <QString>

namespace voran::db {
class Connection;
}

namespace voran::library {

class ConnectionText;

// Sets "Database", "User_Name", "Password" and "DEFAULT COMPANY" from the text and opens
// the connection (closing it first when open); the connection's after-connect hook runs
// the session set-up. Used by DBSyncXE and by the tools that open a session the
// library's way.
void connectSession(db::Connection &connection, const ConnectionText &text);

// The export logic; failures are thrown.
void DBSyncXE(const char *connectionText); // 8-bit text in the system's encoding
void DBSyncXE(const QString &connectionText);
void SetEmpresa(double codigoEmpresa);

} // namespace voran::library
