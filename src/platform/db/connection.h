#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace voran::db {

class Backend;
class Query;

// The file an embedded server name ("sqlite:<path>") names; nullopt for any other server.
std::optional<QString> embeddedPath(const QString &server);
// The server name of the embedded database in a file.
QString embeddedServer(const QString &path);

// A database connection. Backend by server name: "sqlite:<path>" opens the embedded
// engine with Oracle semantics; anything else is an Oracle connect identifier opened
// through Qt SQL with the driver named by VORAN_SQL_DRIVER (default QOCI).
// Every statement is committed on its own.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Parameters by name, without regard to case: "Database", "User_Name", "Password"
    // and extra ones ("DEFAULT COMPANY"). Setting an extra one to "" removes it.
    void setParam(const QString &name, const QString &value);
    QString param(const QString &name) const; // "" when absent
    bool hasParam(const QString &name) const;
    QStringList paramNames() const;
    void copyParamsFrom(const Connection &other);

    // Runs before the backend opens (may change parameters).
    void setBeforeConnect(std::function<void(Connection &)> hook);
    // Runs after the backend opened and before open() returns; if it throws, the
    // connection is closed again and open() rethrows.
    void setAfterConnect(std::function<void(Connection &)> hook);

    void open();
    void close();
    // Opens a new session with this connection's parameters and hooks, as changed by
    // changeParams, and only when it is open and set up puts it in place of the current
    // one. On failure this connection is left exactly as it was (open or closed).
    void reopen(const std::function<void(Connection &)> &changeParams);
    bool isOpen() const;

    Backend *backend() const; // null while closed

    // Called with each statement that fetches rows on this connection, before it runs
    // (a tool's statement log); empty: none.
    void setStatementTrace(std::function<void(const Query &)> trace);
    const std::function<void(const Query &)> &statementTrace() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace voran::db
