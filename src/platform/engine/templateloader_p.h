#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace voran::engine {

class Report;

// Reads a report template (and the child templates it embeds or names) from JSON,
// checking every property: an unknown property, kind or name, a missing required
// value or a name used twice fails with a message naming the file and the element.
class TemplateLoader
{
public:
    static std::unique_ptr<Report> loadFile(const QString &path);
    static std::unique_ptr<Report> loadJson(const QByteArray &json, const QString &sourceName, const QString &baseDir);

    // Template objects are built only here.
    template<typename T> static std::unique_ptr<T> create() { return std::unique_ptr<T>(new T); }
};

} // namespace voran::engine
