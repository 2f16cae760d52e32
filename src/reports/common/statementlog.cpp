#include "statementlog.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"

#include <optional>

namespace voran::reports {

namespace {

std::optional<std::vector<LoggedStatement>> &currentLog()
{
    static std::optional<std::vector<LoggedStatement>> log;
    return log;
}

} // namespace

void StatementLog::start() { currentLog().emplace(); }

std::vector<LoggedStatement> StatementLog::stop()
{
    std::vector<LoggedStatement> out = std::move(currentLog()).value_or(std::vector<LoggedStatement>{});
    currentLog().reset();
    return out;
}

bool StatementLog::isRunning() { return currentLog().has_value(); }

void StatementLog::record(const db::Query &query)
{
    if (!currentLog())
        return;
    LoggedStatement s;
    s.sql = query.sql();
    for (const QString &name : query.bindNames())
        s.params.emplace_back(name, query.param(name));
    currentLog()->push_back(std::move(s));
}

qint64 StatementLog::replay(db::Connection &connection, const std::vector<LoggedStatement> &statements)
{
    qint64 rows = 0;
    for (const LoggedStatement &s : statements) {
        db::Query query(connection);
        query.setSql(s.sql);
        for (const auto &[name, value] : s.params)
            query.setParam(name, value);
        db::DataSet data = query.open();
        rows += data.recordCount();
    }
    return rows;
}

void reopenDataSet(db::DataSet &dataSet)
{
    db::Query *provider = dataSet.provider();
    if (!provider)
        throw db::Error(QStringLiteral("data set without a providing query"));
    dataSet.close();
    StatementLog::record(*provider);
    dataSet.open();
}

} // namespace voran::reports
