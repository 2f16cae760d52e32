#pragma once

#include "platform/db/value.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace voran::db {
class Connection;
class DataSet;
class Query;
} // namespace voran::db

namespace voran::reports {

// A statement as a report window ran it: its lines and the values of its binds.
struct LoggedStatement
{
    QStringList sql;
    std::vector<std::pair<QString, db::Value>> params;
};

// While a log is running, every data set a report opens through reopenDataSet is noted,
// so the bench can run the very same statements again without the report (the data
// floor of a run). One log per process, user-interface thread only.
class StatementLog
{
public:
    static void start();
    static std::vector<LoggedStatement> stop();
    static bool isRunning();
    static void record(const db::Query &query);

    // Runs each statement on connection and fetches its rows; returns the rows fetched.
    static qint64 replay(db::Connection &connection, const std::vector<LoggedStatement> &statements);
};

// Closes and opens a data set through its providing query (the client data set's
// Close/Open of the data-set chain), noting the statement when a log runs.
void reopenDataSet(db::DataSet &dataSet);

} // namespace voran::reports
