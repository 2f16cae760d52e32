/*
 * Sets up the engine's state and passes the public calls on to it. Construction fills the document
 * with the page format and element names before a page is laid out. Callers then take pages with
 * nextPage until atEnd, which also turns true after a failure; document returns the same shared
 * object throughout.
 */
#include "layoutprivate_p.h"

#include "reporterror.h"

namespace voran::engine {

LayoutEngine::Private::Private(Report &r, LayoutOptions o)
    : report(r)
    , options(std::move(o))
    , settings(options.settings ? *options.settings : FormatSettings::library())
    , document(std::make_shared<Document>())
{
    doc = document->d_func();
    reg = report.d_func()->registry.get();
    if (!reg)
        throw LayoutError(QStringLiteral("%1: report '%2' is a child report; lay out its main report")
                              .arg(report.sourceName(), report.name()));
    // The time is fixed once here, so a print date reads the same on every page.
    printTime = options.printDateTime.isValid() ? options.printDateTime : QDateTime::currentDateTime();
    const PageSetup &ps = report.pageSetup();
    doc->pageSize = ps.size;
    doc->landscape = ps.landscape;
    doc->paper = ps.paper;
    for (const Element *e : reg->elementList)
        doc->elementNames.push_back(e->name());
    main.report = &report;
}

LayoutEngine::LayoutEngine(Report &report, LayoutOptions options)
    : d(std::make_unique<Private>(report, std::move(options)))
{
}

LayoutEngine::~LayoutEngine() = default;

bool LayoutEngine::atEnd() const { return d->finished || d->failed; }

const Page &LayoutEngine::nextPage() { return d->nextPage(); }

std::shared_ptr<const Document> LayoutEngine::document() const { return d->document; }

} // namespace voran::engine
