#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace voran::engine {

class Document;

// The display list as JSON, for tests and tools: page size, completeness, outline,
// and pages -> items with kind, element name, text, x, y, w, h (mm, two decimals),
// font, colours and pen width.
class PageDump
{
public:
    static QJsonObject toJsonObject(const Document &document);
    static QByteArray toJson(const Document &document, bool indented = true);
};

} // namespace voran::engine
