/*
 * Copies each traced query's SQL lines and binds into a list until stop() removes the trace and
 * hands the list over.
 */
#include "statementlog.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"

#include <utility>

namespace voran::tooling {

StatementLog::StatementLog(db::Connection &connection)
    : m_connection(connection)
{
    m_connection.setStatementTrace([this](const db::Query &query) {
        LoggedStatement s;
        s.sql = query.sql();
        for (const QString &name : query.bindNames())
            s.params.emplace_back(name, query.param(name));
        m_statements.push_back(std::move(s));
    });
}

StatementLog::~StatementLog() { stop(); }

std::vector<LoggedStatement> StatementLog::stop()
{
    // Only the first stop clears the trace, so the destructor leaves alone one installed since.
    if (m_running) {
        m_connection.setStatementTrace({});
        m_running = false;
    }
    return std::exchange(m_statements, {}); // a second stop gives nothing
}

} // namespace voran::tooling
