#pragma once

#include <QString>

namespace voran::db {
class Connection;
}

namespace voran::session {

class ConnectionText;

// Opens a session with "Database", "User_Name", "Password" and "DEFAULT COMPANY" from
// the text; the connection's after-connect hook runs the session set-up. An open
// connection is replaced only once the new session is set up: when the new text fails,
// the working session stays. An embedded server ("sqlite:<path>") must name an existing
// file. Used by DBSyncXE and by the tools that open a session the library's way.
void connectSession(db::Connection &connection, const ConnectionText &text);

} // namespace voran::session
