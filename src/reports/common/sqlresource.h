#pragma once

#include "platform/db/dataset.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace voran::db {
class Connection;
class Query;
} // namespace voran::db

namespace voran::reports {

// The lines of a statement kept as a Qt resource (":/r08/sql/Q_Relatorio.sql"), ready
// for db::Query::setSql. A missing resource is a build fault: it throws.
QStringList sqlLines(const QString &resourcePath);

// Opens a statement resource on the connection, its parameters set by bind.
db::DataSet openSqlResource(db::Connection &connection, const QString &resourcePath,
                            const std::function<void(db::Query &)> &bind = {});

} // namespace voran::reports
