/*
 * Opens a suite file through the data layer and reads single columns back, so tests check stored
 * data over the same kind of connection and Oracle SQL.
 */
#include "suitequery.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"

namespace voran::test {

void openAsVoran(db::Connection &connection, const QString &path, int company)
{
    connection.setParam(QStringLiteral("Database"), QStringLiteral("sqlite:") + path);
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("VORAN"));
    connection.setParam(QStringLiteral("Password"), QStringLiteral("voran"));
    // Company 0 is passed on too; only a negative number leaves the parameter unset.
    if (company >= 0)
        connection.setParam(QStringLiteral("DEFAULT COMPANY"), QString::number(company));
    connection.open();
}

QStringList columnTexts(db::Connection &connection, const QString &oracleSql, const Binds &binds)
{
    db::Query q(connection);
    q.setSql(oracleSql);
    for (const auto &[name, value] : binds)
        q.setParam(name, value);
    // Other columns are ignored, and a query without rows gives an empty list.
    db::DataSet rows = q.open();
    QStringList out;
    for (int r = 0; r < rows.recordCount(); ++r)
        out << rows.valueAt(r, 0).toString();
    return out;
}

} // namespace voran::test
