#pragma once

#include <QString>
#include <QStringList>

namespace voran::reports {

// The lines of a statement kept as a Qt resource (":/r08/sql/Q_Relatorio.sql"), ready
// for db::Query::setSql. A missing resource is a build fault: it throws.
QStringList sqlLines(const QString &resourcePath);

} // namespace voran::reports
