/*
 * Keeps a statement's lines and parameter values, and passes both to the backend of its connection
 * when the statement runs. Nothing reaches the backend until open(), fetchInto(), execSql() or
 * bindNames() is called, so text and parameters can be set in either order before that. The
 * parameters outlive a run and a change of text, until clearParams().
 */
#include "query.h"

#include "backend.h"
#include "connection.h"
#include "error.h"

namespace voran::db {

struct Query::Private
{
    // Not owned: the connection must outlive the query.
    Connection *connection = nullptr;
    QStringList lines;
    ParamList params; // upper-case names

    int find(const QString &upper) const
    {
        for (size_t i = 0; i < params.size(); ++i)
            if (params[i].first == upper)
                return int(i);
        return -1;
    }
    Backend &backend() const
    {
        // Looked up on each use, not kept, so a query may be built before its connection opens.
        Backend *b = connection->backend();
        if (!b)
            throw Error(QStringLiteral("Connection is not open"));
        return *b;
    }
};

Query::Query(Connection &connection)
    : d(std::make_unique<Private>())
{
    d->connection = &connection;
}

Query::~Query() = default;

Connection &Query::connection() const { return *d->connection; }

void Query::setSql(const QStringList &lines) { d->lines = lines; }
void Query::setSql(const QString &text) { d->lines = text.split(QLatin1Char('\n')); }
const QStringList &Query::sql() const { return d->lines; }
QString Query::sqlText() const { return d->lines.join(QLatin1Char('\n')); }

void Query::setParam(const QString &name, const Value &value)
{
    // ":id", "ID" and "id" all land on the entry "ID", so setting one again replaces its value.
    QString upper = name.toUpper();
    if (upper.startsWith(QLatin1Char(':')))
        upper.remove(0, 1);
    const int i = d->find(upper);
    if (i >= 0)
        d->params[size_t(i)].second = value;
    else
        d->params.emplace_back(std::move(upper), value);
}

Value Query::param(const QString &name) const
{
    const int i = d->find(name.toUpper());
    return i < 0 ? Value() : d->params[size_t(i)].second;
}

void Query::clearParams() { d->params.clear(); }

QStringList Query::bindNames() const { return d->backend().params(sqlText()); }

DataSet Query::open()
{
    DataSet ds(this);
    fetchInto(ds);
    return ds;
}

void Query::fetchInto(DataSet &target)
{
    // The trace runs before the statement, so it is called even when execute() then throws.
    if (const auto &trace = d->connection->statementTrace())
        trace(*this);
    ResultSet rs = d->backend().execute(sqlText(), d->params, true);
    target.reset(std::move(rs.fields), std::move(rs.cells));
}

qint64 Query::execSql() { return d->backend().execute(sqlText(), d->params, false).rowsAffected; }

} // namespace voran::db
