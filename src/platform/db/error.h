#pragma once

#include <QString>

#include <stdexcept>

namespace voran::db {

// Every failure of the data-access layer: connection, translation, execution, conversion.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace voran::db
