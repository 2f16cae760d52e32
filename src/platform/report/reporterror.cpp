#include "reporterror.h"

namespace voran::report {

TemplateError::TemplateError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

LayoutError::LayoutError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

} // namespace voran::report
