#pragma once

#include "backend.h"

#include <functional>
#include <memory>

struct sqlite3;

namespace voran::oradialect {
class FunctionCatalog;
class Session;
} // namespace voran::oradialect

namespace voran::db {

class Connection;

// The embedded engine: an SQLite file that runs Oracle SQL through the dialect layer.
class EmbeddedBackend : public Backend
{
public:
    struct OpenContext
    {
        sqlite3 *handle;
        oradialect::Session &session;
        oradialect::FunctionCatalog &catalog;
        const Connection &connection;
    };
    // Higher layers (the suite database) hook into every open: add functions,
    // authenticate the user. An extension refuses the open by throwing db::Error.
    using Extension = std::function<void(OpenContext &)>;
    static void addExtension(const QString &name, Extension extension);

    // path: file name after "sqlite:"; created empty when missing.
    EmbeddedBackend(const QString &path, const Connection &connection);
    ~EmbeddedBackend() override;

    ResultSet execute(const QString &oracleSql, const ParamList &params, bool wantRows) override;
    QStringList params(const QString &oracleSql) override; // the translation's

    // The SQLite text an Oracle statement runs as, and the engine's plan for it (one line
    // per step, indented by depth, as EXPLAIN QUERY PLAN gives it). Nothing is run.
    QString translation(const QString &oracleSql) const;
    QStringList queryPlan(const QString &oracleSql);

    sqlite3 *handle() const;
    oradialect::Session &session() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace voran::db
