#pragma once

#include <QString>

namespace voran::reports::r10 {

// The text of one of R10's statements, kept as a resource (sql/<name>.sql).
// An unknown name is a programming error and throws std::logic_error.
QString sqlText(const QString &name);

} // namespace voran::reports::r10
