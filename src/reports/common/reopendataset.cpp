#include "reopendataset.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"

namespace voran::reports {

void reopenDataSet(db::DataSet &dataSet)
{
    if (!dataSet.provider())
        throw db::Error(QStringLiteral("data set without a providing query"));
    dataSet.close();
    dataSet.open();
}

} // namespace voran::reports
