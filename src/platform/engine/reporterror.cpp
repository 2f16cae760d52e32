/*
 * Stores both errors' messages as UTF-8, the encoding their message() methods decode.
 */
#include "reporterror.h"

namespace voran::engine {

TemplateError::TemplateError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

LayoutError::LayoutError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

} // namespace voran::engine
