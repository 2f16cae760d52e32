#pragma once

#include "layoutsession.h"

#include <memory>

namespace voran::engine {

class Document;
class Page;
class Report;

// Lays a report out into a Document, one page per call. Bands, groups, columns and
// child reports are resumable flows: when a page fills up, every level keeps its
// place (row, pending band, continuing sub-reports) and carries on on the next page.
class LayoutEngine
{
public:
    LayoutEngine(Report &report, LayoutOptions options);
    ~LayoutEngine();

    bool atEnd() const;
    const Page &nextPage();
    std::shared_ptr<const Document> document() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace voran::engine
