/*
 * Stores the message as UTF-8, which message() decodes back to QString.
 */
#include "error.h"

namespace voran::db {

Error::Error(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

} // namespace voran::db
