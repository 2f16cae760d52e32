#pragma once

#include "dataset.h"
#include "value.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace voran::db {

class Connection;

// One statement on a connection, written in Oracle SQL as a list of lines, with
// named parameters (:NAME) matched without regard to case. Values are always bound.
class Query
{
public:
    explicit Query(Connection &connection);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    Connection &connection() const;

    void setSql(const QStringList &lines);
    void setSql(const QString &text);
    const QStringList &sql() const;
    QString sqlText() const; // lines joined by "\n"

    void setParam(const QString &name, const Value &value);
    Value param(const QString &name) const; // Null when never set
    void clearParams();
    // The statement's distinct bind names, upper case, in order of first use, as the
    // connection's engine reads them (it must be open; nothing is run).
    QStringList bindNames() const;

    // Executes and fetches every row.
    DataSet open();
    void fetchInto(DataSet &target);
    // Executes a statement without rows; returns the rows affected.
    qint64 execSql();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace voran::db
