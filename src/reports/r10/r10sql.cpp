#include "r10sql.h"

#include <QFile>
#include <QHash>

#include <stdexcept>

namespace voran::reports::r10 {

QString sqlText(const QString &name)
{
    // Statements are read on every band of every run; keep each one after its first read.
    static QHash<QString, QString> cache;
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    QFile file(QStringLiteral(":/voran/r10/sql/%1.sql").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::logic_error("R10 statement resource missing: " + name.toStdString());
    QString text = QString::fromUtf8(file.readAll());
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    cache.insert(name, text);
    return text;
}

} // namespace voran::reports::r10
