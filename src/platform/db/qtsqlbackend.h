#pragma once

#include "backend.h"

#include <memory>

namespace voran::db {

class Connection;

// Oracle at the plant, through a Qt SQL driver (VORAN_SQL_DRIVER, default QOCI).
// Statements go to the server unchanged: they are already Oracle SQL.
class QtSqlBackend : public Backend
{
public:
    explicit QtSqlBackend(const Connection &connection);
    ~QtSqlBackend() override;

    ResultSet execute(const QString &oracleSql, const ParamList &params, bool wantRows) override;
    QStringList params(const QString &oracleSql) override;

    static QString driverName(); // from the environment

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace voran::db
