#include "sqlresource.h"

#include "platform/db/query.h"

#include <QFile>

#include <stdexcept>

namespace voran::reports {

QStringList sqlLines(const QString &resourcePath)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("statement resource missing: " + resourcePath.toStdString());
    QString text = QString::fromUtf8(file.readAll());
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

db::DataSet openSqlResource(db::Connection &connection, const QString &resourcePath,
                            const std::function<void(db::Query &)> &bind)
{
    db::Query q(connection);
    q.setSql(sqlLines(resourcePath));
    if (bind)
        bind(q);
    return q.open();
}

} // namespace voran::reports
