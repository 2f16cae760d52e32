#pragma once

#include <QString>
#include <QStringList>

namespace voran::db {

// The bind names of an Oracle statement as it spells them (":Id" gives "Id"), each
// spelling once, skipping string literals, quoted names and comments. Oracle matches
// bind names without regard to case; Qt's drivers match them exactly, so a value is
// bound under each spelling the statement uses.
QStringList bindNames(const QString &sql);

} // namespace voran::db
