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

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#'); }

} // namespace

QStringList bindNames(const QString &sql)
{
    QStringList names;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // '' inside a literal closes and reopens it, which this loop handles as two literals
            const qsizetype end = sql.indexOf(c, i + 1);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1).toUpper();
            if (!names.contains(name))
                names << name;
            i = j;
        } else {
            ++i;
        }
    }
    return names;
}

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
    for (const QString &name : bindNames(query.sqlText()))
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
