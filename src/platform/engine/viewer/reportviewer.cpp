/*
 * Shows a report one page at a time while later pages are still being laid out. generate() lays
 * out page 1 at once, then step() continues from the event loop until the session ends;
 * finishGeneration() does the rest in one go when the last page, a page not yet there or a search
 * needs it. Navigation ends in setPageIndex(), and pxPerMm() gives the scale that painting, scroll
 * ranges and the search highlight share. paintEvent() keeps the rendered page as an image until
 * the page or scale changes or m_cachePage is reset.
 */
#include "reportviewer.h"

#include "platform/engine/document.h"
#include "platform/engine/layoutsession.h"
#include "platform/engine/painter.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace voran::engine {

ReportViewer::ReportViewer(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ppViewer1"));
    viewport()->setBackgroundRole(QPalette::Dark); // the system's button-shadow colour
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    setFocusPolicy(Qt::StrongFocus);
}

ReportViewer::~ReportViewer() = default;

// Drops the old session, pages and image; nothing is laid out until generate() is called.
void ReportViewer::setReport(Report *report)
{
    m_report = report;
    m_session.reset();
    m_document.reset();
    m_page = -1;
    m_cache = QImage();
    m_cachePage = -1;
    viewport()->update();
}

// The session is kept after its last page, so atEnd() tells a finished run from a running one.
bool ReportViewer::isGenerating() const { return m_session && !m_session->atEnd(); }
bool ReportViewer::isComplete() const { return m_document && m_document->isComplete(); }
int ReportViewer::pageCount() const { return m_document ? m_document->pageCount() : 0; }

void ReportViewer::generate()
{
    if (!m_report)
        return;
    m_session.reset();
    m_document.reset();
    // Makes setPageIndex(0) below count as a change, so that pageChanged(1) goes out even if page
    // 1 was showing before.
    m_page = -1;
    m_cachePage = -1;
    m_found = {};
    m_foundPage = m_foundItem = -1;
    // Held locally until page 1 succeeds: if it throws, m_session and m_document stay null.
    auto session = std::make_unique<LayoutSession>(*m_report);
    setStatus(tr("Gerando página %1…").arg(1));
    session->nextPage(); // a failure on page 1 goes to the caller
    m_session = std::move(session);
    m_document = m_session->document();
    emit pagesAdded(pageCount());
    setPageIndex(0);
    if (m_session->atEnd()) {
        setStatus(tr("Página %1 de %2").arg(1).arg(pageCount()));
        emit generationFinished();
    } else if (!m_stepQueued) {
        // A timer from an earlier run may still be pending; the flag prevents a second one, and
        // the pending step serves the new session.
        m_stepQueued = true;
        QTimer::singleShot(0, this, &ReportViewer::step);
    }
}

void ReportViewer::step()
{
    m_stepQueued = false;
    // The run may have been finished or dropped after this timer was queued.
    if (!isGenerating())
        return;
    try {
        // A few pages per turn of the event loop keeps input responsive.
        QElapsedTimer clock;
        clock.start();
        // Lays out at least one page per turn. The clock is read between pages, so a slow page can
        // exceed the 30 ms.
        do {
            m_session->nextPage();
        } while (!m_session->atEnd() && clock.elapsed() < 30);
    } catch (const std::exception &e) {
        // An event loop callback has no caller to take the exception, so it becomes a signal.
        // Without the session isGenerating() is false, while m_document keeps its pages.
        m_session.reset();
        setStatus(QString());
        emit generationFailed(QString::fromUtf8(e.what()));
        return;
    }
    emit pagesAdded(pageCount());
    if (m_session->atEnd()) {
        m_cachePage = -1; // page counts ("Página N de M") are now filled in
        viewport()->update();
        setStatus(tr("Página %1 de %2").arg(absolutePageNo()).arg(pageCount()));
        emit generationFinished();
        return;
    }
    setStatus(tr("Gerando página %1…").arg(pageCount() + 1));
    m_stepQueued = true;
    QTimer::singleShot(0, this, &ReportViewer::step);
}

// Blocks until the last page is done. Unlike step(), it rethrows a failure: gotoPage() and
// lastPage() pass it on, and find() turns it into the signal. A step still queued then finds
// nothing to do.
void ReportViewer::finishGeneration()
{
    if (!isGenerating())
        return;
    try {
        while (!m_session->atEnd())
            m_session->nextPage();
    } catch (...) {
        m_session.reset();
        setStatus(QString());
        throw;
    }
    emit pagesAdded(pageCount());
    m_cachePage = -1;
    viewport()->update();
    setStatus(tr("Página %1 de %2").arg(absolutePageNo()).arg(pageCount()));
    emit generationFinished();
}

void ReportViewer::setStatus(const QString &text)
{
    if (text == m_status)
        return;
    m_status = text;
    emit statusChanged(text);
}

void ReportViewer::setPageIndex(int index)
{
    if (pageCount() == 0)
        return;
    // Out-of-range requests land on the nearest page: with 5 pages, index 7 becomes 4 and -1
    // becomes 0.
    index = qBound(0, index, pageCount() - 1);
    const bool changed = index != m_page;
    m_page = index;
    updateScrollBars();
    if (changed)
        verticalScrollBar()->setValue(0); // a new page shows from its top
    viewport()->update();
    // Until the document is complete, the status keeps its progress text.
    if (isComplete())
        setStatus(tr("Página %1 de %2").arg(index + 1).arg(pageCount()));
    if (changed)
        emit pageChanged(index + 1);
}

void ReportViewer::gotoPage(int pageNo)
{
    if (!m_document)
        return;
    // The total is unknown until the end, so asking for page 9 when 4 exist lays out all the rest,
    // and the number is clamped afterwards.
    if (pageNo > pageCount() && isGenerating())
        finishGeneration();
    setPageIndex(pageNo - 1);
}

void ReportViewer::firstPage() { gotoPage(1); }
void ReportViewer::priorPage() { gotoPage(absolutePageNo() - 1); }
void ReportViewer::nextPage() { gotoPage(absolutePageNo() + 1); }

void ReportViewer::lastPage()
{
    if (isGenerating())
        finishGeneration();
    gotoPage(pageCount());
}

void ReportViewer::setZoomMode(ZoomMode mode)
{
    m_zoomMode = mode;
    updateScrollBars();
    viewport()->update();
}

void ReportViewer::setZoomPercentage(int percent)
{
    // Keeps the scale above zero.
    m_percent = qMax(1, percent);
    setZoomMode(ZoomMode::Percentage);
}

double ReportViewer::zoomFactor() const { return pxPerMm() / Painter::pxPerMm(*this); }

double ReportViewer::pxPerMm() const
{
    const double normal = Painter::pxPerMm(*this);
    if (!m_document || m_zoomMode == ZoomMode::Percentage)
        return normal * m_percent / 100.0;
    const QSizeF mm = m_document->pageSize();
    const double byWidth = (viewport()->width() - 2.0 * kPageMargin) / mm.width();
    // The lower limit keeps the scale positive when the view is smaller than the margins. With 840
    // px by 594 px left inside the margins, a page of 210 by 297 mm gets 4 px per mm by width and
    // 2 by height; fitting the whole page takes the 2.
    if (m_zoomMode == ZoomMode::PageWidth)
        return qMax(0.05, byWidth);
    const double byHeight = (viewport()->height() - 2.0 * kPageMargin) / mm.height();
    return qMax(0.05, qMin(byWidth, byHeight));
}

QSize ReportViewer::pageSizePx() const
{
    if (!m_document)
        return {};
    const double s = pxPerMm();
    const QSizeF mm = m_document->pageSize();
    return QSize(int(std::lround(mm.width() * s)), int(std::lround(mm.height() * s)));
}

void ReportViewer::updateScrollBars()
{
    const QSize page = pageSizePx();
    // Without a document the content size is empty and both ranges become 0.
    const QSize content = page.isEmpty() ? QSize() : page + QSize(2 * kPageMargin, 2 * kPageMargin);
    const QSize view = viewport()->size();
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
    horizontalScrollBar()->setRange(0, qMax(0, content.width() - view.width()));
    verticalScrollBar()->setRange(0, qMax(0, content.height() - view.height()));
}

void ReportViewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // In the fitting modes the scale depends on the viewport, so a resize can change the page size
    // as well as the ranges.
    updateScrollBars();
}

// Nothing is shifted on screen: paintEvent() works out the page's origin from the scroll bars each
// time.
void ReportViewer::scrollContentsBy(int, int) { viewport()->update(); }

void ReportViewer::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    if (!m_document || m_page < 0 || m_page >= pageCount())
        return;
    const double scale = pxPerMm();
    const QSize pagePx = pageSizePx();
    const qreal dpr = devicePixelRatioF();
    // Scrolling and highlighting reuse the image. Code that alters the content of a page already
    // shown must set m_cachePage to -1, as the end of generation does.
    if (m_cachePage != m_page || !qFuzzyCompare(m_cacheScale, scale) || m_cache.isNull()) {
        // The page in the window colour, painted as --png paints it.
        m_cache = Painter(*m_document).pageImage(m_page, scale, dpr, palette().color(QPalette::Base));
        m_cachePage = m_page;
        m_cacheScale = scale;
    }
    // Centre the page when it is narrower than the view.
    const int extraX = qMax(0, (viewport()->width() - pagePx.width() - 2 * kPageMargin) / 2);
    const QPoint origin(kPageMargin + extraX - horizontalScrollBar()->value(),
                        kPageMargin - verticalScrollBar()->value());
    p.drawImage(origin, m_cache);
    p.setPen(palette().color(QPalette::Shadow));
    p.drawRect(QRect(origin, pagePx).adjusted(-1, -1, 0, 0));
    // m_found is in page millimetres, so the mark follows zoom and scrolling, and it is drawn over
    // the cached image without altering it.
    if (m_foundPage == m_page && !m_found.isEmpty()) {
        const QRectF r(origin.x() + m_found.x() * scale, origin.y() + m_found.y() * scale, m_found.width() * scale,
                       m_found.height() * scale);
        p.fillRect(r.adjusted(-1, -1, 1, 1), QColor(255, 200, 0, 110));
    }
}

bool ReportViewer::findNext(const QString &text) { return find(text, +1); }
bool ReportViewer::findPrevious(const QString &text) { return find(text, -1); }

bool ReportViewer::find(const QString &text, int direction)
{
    if (!m_document || text.isEmpty())
        return false;
    // The search wraps around the whole document, so the remaining pages must exist first.
    if (isGenerating()) {
        try {
            finishGeneration();
        } catch (const std::exception &e) {
            emit generationFailed(QString::fromUtf8(e.what()));
            return false;
        }
    }
    const int pages = pageCount();
    int page = m_foundPage >= 0 ? m_foundPage : m_page;
    // Goes on from the item next to the last hit, or else starts on the page shown. INT_MAX means
    // the last item and is cut to the item count once the page is known.
    int item = m_foundPage >= 0 ? m_foundItem + direction : (direction > 0 ? 0 : INT_MAX);
    // One visit more than there are pages, so the starting page comes up twice and its items on
    // the other side of the starting point are searched too. With 3 pages, a forward search from
    // index 1 visits 1, 2, 0, 1.
    for (int visited = 0; visited <= pages; ++visited) {
        const auto &items = m_document->page(page).items();
        if (direction < 0)
            item = qMin(item, int(items.size()) - 1);
        for (; item >= 0 && item < int(items.size()); item += direction) {
            const Item &it = items[size_t(item)];
            if (it.kind == Item::Text && it.text.contains(text, Qt::CaseInsensitive)) {
                m_foundPage = page;
                m_foundItem = item;
                m_found = QRectF(it.x, it.y, it.w, it.h);
                setPageIndex(page);
                const double s = pxPerMm();
                // Comes after setPageIndex(), which scrolls to the top on a page change; the hit
                // lands about a third of the way down the view, as far as the scroll range allows.
                verticalScrollBar()->setValue(int(kPageMargin + it.y * s - viewport()->height() / 3));
                viewport()->update();
                setStatus(tr("Encontrado na página %1").arg(page + 1));
                return true;
            }
        }
        // Adding pages keeps the remainder from going negative: backwards from index 0 of 3, (0 -
        // 1 + 3) % 3 gives 2.
        page = (page + direction + pages) % pages;
        item = direction > 0 ? 0 : INT_MAX;
    }
    // Forgetting the last hit removes the mark and makes the next search start from the page
    // shown.
    m_found = {};
    m_foundPage = m_foundItem = -1;
    viewport()->update();
    setStatus(tr("Texto não encontrado: %1").arg(text));
    return false;
}

} // namespace voran::engine
