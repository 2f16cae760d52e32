#include "connection.h"

#include "embeddedbackend.h"
#include "error.h"
#include "qtsqlbackend.h"

#include <vector>

namespace voran::db {

namespace {
const QLatin1String kEmbeddedPrefix("sqlite:");
}

std::optional<QString> embeddedPath(const QString &server)
{
    if (!server.startsWith(kEmbeddedPrefix))
        return std::nullopt;
    return server.mid(kEmbeddedPrefix.size());
}

QString embeddedServer(const QString &path) { return kEmbeddedPrefix + path; }

namespace {
bool isStandardParam(const QString &name)
{
    return name.compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("User_Name"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}
} // namespace

struct Connection::Private
{
    std::vector<std::pair<QString, QString>> params; // insertion order, names as first given
    std::function<void(Connection &)> beforeConnect;
    std::function<void(Connection &)> afterConnect;
    std::function<void(const Query &)> statementTrace;
    std::unique_ptr<Backend> backend;

    int find(const QString &name) const
    {
        for (size_t i = 0; i < params.size(); ++i)
            if (params[i].first.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
};

Connection::Connection()
    : d(std::make_unique<Private>())
{
}

Connection::~Connection() = default;

void Connection::setParam(const QString &name, const QString &value)
{
    const int i = d->find(name);
    if (value.isEmpty() && !isStandardParam(name)) {
        if (i >= 0)
            d->params.erase(d->params.begin() + i);
        return;
    }
    if (i >= 0)
        d->params[size_t(i)].second = value;
    else
        d->params.emplace_back(name, value);
}

QString Connection::param(const QString &name) const
{
    const int i = d->find(name);
    return i < 0 ? QString() : d->params[size_t(i)].second;
}

bool Connection::hasParam(const QString &name) const { return d->find(name) >= 0; }

QStringList Connection::paramNames() const
{
    QStringList names;
    for (const auto &p : d->params)
        names << p.first;
    return names;
}

void Connection::copyParamsFrom(const Connection &other) { d->params = other.d->params; }

void Connection::setBeforeConnect(std::function<void(Connection &)> hook) { d->beforeConnect = std::move(hook); }
void Connection::setAfterConnect(std::function<void(Connection &)> hook) { d->afterConnect = std::move(hook); }

void Connection::open()
{
    if (d->backend)
        return;
    if (d->beforeConnect)
        d->beforeConnect(*this);
    const QString server = param(QStringLiteral("Database"));
    if (const auto path = embeddedPath(server))
        d->backend = std::make_unique<EmbeddedBackend>(*path, *this);
    else
        d->backend = std::make_unique<QtSqlBackend>(*this);
    if (d->afterConnect) {
        try {
            d->afterConnect(*this);
        } catch (...) {
            d->backend.reset();
            throw;
        }
    }
}

void Connection::reopen(const std::function<void(Connection &)> &changeParams)
{
    Connection fresh;
    fresh.d->params = d->params;
    fresh.d->beforeConnect = d->beforeConnect;
    fresh.d->afterConnect = d->afterConnect;
    if (changeParams)
        changeParams(fresh);
    fresh.open();
    // Backends keep nothing of the connection that opened them, so the session moves.
    d->backend = std::move(fresh.d->backend);
    d->params = std::move(fresh.d->params);
}

void Connection::close() { d->backend.reset(); }

bool Connection::isOpen() const { return bool(d->backend); }

Backend *Connection::backend() const { return d->backend.get(); }

void Connection::setStatementTrace(std::function<void(const Query &)> trace) { d->statementTrace = std::move(trace); }

const std::function<void(const Query &)> &Connection::statementTrace() const { return d->statementTrace; }

} // namespace voran::db
