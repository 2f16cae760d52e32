/*
 * Builds a document one page per call: nextPage collects header, body and footer in a temporary
 * PageBuild, and finishPage turns that into a stored Page. Texts that need the page total wait in
 * a list shared by all pages until finalize, run after the last page, fills them in. The first
 * call also runs start, and an exception at any point stops the layout for good.
 */
#include "layoutprivate_p.h"

#include "reporterror.h"

#include <algorithm>

namespace voran::engine {

void LayoutEngine::Private::start()
{
    started = true;
    const Report::Private &rd = *report.d_func();
    if (rd.beforePrint)
        rd.beforePrint();
    // Counted after the beforePrint handler, so rows it adds or removes are taken into account.
    // With no rows the document is a single page without header, body or footer.
    if (rowCount(&report) == 0)
        blankOnly = true;
}

void LayoutEngine::Private::finishPage(PageBuild &pb)
{
    auto p = std::make_unique<Page>();
    p->m_number = pageNumber;
    const size_t graphics = pb.graphics.size();
    p->m_items.reserve(graphics + pb.texts.size());
    std::move(pb.graphics.begin(), pb.graphics.end(), std::back_inserter(p->m_items));
    std::move(pb.texts.begin(), pb.texts.end(), std::back_inserter(p->m_items));
    // Notes and deferred texts index the text list, but texts are stored after the graphics: with
    // 3 graphics, text 2 becomes item 5.
    for (FitNote &note : pb.fits) {
        note.item += graphics;
        p->m_fits.push_back(std::move(note));
    }
    for (DeferredText &dt : pb.deferred)
        deferred.push_back({pageNumber - 1, graphics + dt.item, std::move(dt)});
    OutlineEntry node;
    node.title = QStringLiteral("Página %1").arg(pageNumber);
    node.page = pageNumber - 1;
    node.level = 0;
    doc->outline.push_back(node);
    for (OutlineEntry &e : pb.outline)
        doc->outline.push_back(std::move(e));
    doc->pages.push_back(std::move(p));
}

void LayoutEngine::Private::finalize()
{
    // Valid only once the last page is stored, since the total is the number of stored pages.
    const QString total = QString::number(doc->pages.size());
    for (PendingDeferred &pd : deferred) {
        Item &item = doc->pages[size_t(pd.page)]->m_items[pd.item];
        QString text = pd.text.pattern;
        text.replace(QLatin1String("{pages}"), total);
        // The final text is laid out as the element would have laid it out: an
        // auto-sized one is not cut to its design width.
        double boxX = pd.text.boxX, boxW = pd.text.boxW;
        auto lines = TextLayout::layout(measurer, pd.text.font, text, boxW, pd.text.align, TextLayout::Wrap::None,
                                        !pd.text.autoSize);
        // Changes boxX and boxW to suit the new text, so it must run before item.x is computed.
        if (pd.text.autoSize)
            followText(lines, pd.text.align, boxX, boxW);
        item.text = lines.front().text;
        item.x = float(boxX + lines.front().x);
        item.w = float(lines.front().width);
        item.flags &= quint8(~deferredFlag);
    }
    deferred.clear();
    doc->complete = true;
    finished = true;
}

const Page &LayoutEngine::Private::nextPage()
{
    if (failed)
        throw LayoutError(QStringLiteral("%1: the layout of report '%2' stopped at an earlier error")
                              .arg(report.sourceName(), report.name()));
    if (finished)
        throw LayoutError(QStringLiteral("%1: report '%2' has no more pages").arg(report.sourceName(), report.name()));
    try {
        if (!started)
            start();
        PageBuild pb;
        // Points at a local object, so every way out, including the catch block, resets it to
        // null.
        page = &pb;
        ++pageNumber;
        if (blankOnly) {
            finishPage(pb);
            finalize();
            page = nullptr;
            return *doc->pages.back();
        }
        const Report::Private &rd = *report.d_func();
        const PageSetup &ps = rd.page;
        const double left = ps.margins.left(), width = ps.printableWidth();
        const double bottomEdge = ps.size.height() - ps.margins.bottom();
        double top = ps.margins.top();
        if (rd.pageHeader) {
            Area ha{left, width, top, bottomEdge, true, bottomEdge - top};
            BandRun hr;
            hr.band = rd.pageHeader;
            // Clamped to an existing row: with 5 rows, 5 becomes 4 and -1 becomes 0.
            hr.row = std::max(0, std::min(currentRow(main), rowCount(&report) - 1));
            top = runBand(main, hr, ha).bottom;
        }
        // Reserved before the body runs; a hidden footer takes no room.
        const double footerH = rd.pageFooter && rd.pageFooter->isVisible() ? rd.pageFooter->height() : 0;
        const double contentBottom = bottomEdge - footerH;
        Area ca{0, ps.size.width(), top, contentBottom, true, contentBottom - top};
        const FlowResult r = runFlow(main, ca);
        if (rd.pageFooter) {
            Area fa{left, width, contentBottom, bottomEdge, true, footerH};
            BandRun fr;
            fr.band = rd.pageFooter;
            // The body has run by now, so the footer sees the row printed last on this page.
            fr.row = std::max(0, std::min(main.row, rowCount(&report) - 1));
            runBand(main, fr, fa);
        }
        // Two unproductive pages in a row are tolerated; a third throws before it is stored, which
        // prevents endless empty pages.
        barrenPages = r.progressed || r.done ? 0 : barrenPages + 1;
        if (barrenPages > 2)
            throw LayoutError(QStringLiteral("%1: report '%2' makes no progress: a band does not fit on a page")
                                  .arg(report.sourceName(), report.name()));
        finishPage(pb);
        page = nullptr;
        if (r.done)
            finalize();
        return *doc->pages.back();
    } catch (...) {
        failed = true;
        page = nullptr;
        throw;
    }
}

} // namespace voran::engine
