#pragma once

#include "dataset.h"
#include "value.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace voran::db {

using ParamList = std::vector<std::pair<QString, Value>>; // upper-case names

struct ResultSet
{
    std::vector<FieldDef> fields;
    std::vector<Value> cells; // row-major
    qint64 rowsAffected = 0;
};

// What a database engine must do for Connection and Query.
class Backend
{
public:
    virtual ~Backend() = default;
    virtual ResultSet execute(const QString &oracleSql, const ParamList &params, bool wantRows) = 0;
    // The statement's distinct bind names, upper case, in order of first use: the names
    // execute looks up in params. Nothing is run.
    virtual QStringList params(const QString &oracleSql) = 0;
};

} // namespace voran::db
