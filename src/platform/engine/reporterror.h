#pragma once

#include <QString>

#include <stdexcept>

namespace voran::engine {

// A template that cannot be used: malformed JSON, an unknown kind or property, a
// name that is missing or used twice, or a name asked for at bind time that the
// template does not have. The message names the file and the element.
class TemplateError : public std::runtime_error
{
public:
    explicit TemplateError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

// A failure while laying out a report that is not the handlers' own: a pipeline
// left unbound, a field missing from its data set, an earlier failed run.
class LayoutError : public std::runtime_error
{
public:
    explicit LayoutError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace voran::engine
