#pragma once

#include "platform/db/value.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace voran::db {
class Connection;
} // namespace voran::db

namespace voran::tooling {

// A statement as a report window ran it: its lines and the values of its binds.
struct LoggedStatement
{
    QStringList sql;
    std::vector<std::pair<QString, db::Value>> params;
};

// While a log runs, every statement that fetches rows on its connection is noted (through
// the connection's statement trace), so the bench can run the very same statements again
// without the report (the data floor of a run). One log per connection at a time,
// user-interface thread only; the log stops when it is destroyed.
class StatementLog
{
public:
    explicit StatementLog(db::Connection &connection);
    ~StatementLog();
    StatementLog(const StatementLog &) = delete;
    StatementLog &operator=(const StatementLog &) = delete;

    // Stops noting and returns what was noted.
    std::vector<LoggedStatement> stop();

private:
    db::Connection &m_connection;
    std::vector<LoggedStatement> m_statements;
    bool m_running = true;
};

} // namespace voran::tooling
