#pragma once

namespace voran::db {
class DataSet;
}

namespace voran::reports {

// Closes and opens a data set through its providing query (the client data set's
// Close/Open of the data-set chain): the query runs again with its binds as set now.
void reopenDataSet(db::DataSet &dataSet);

} // namespace voran::reports
