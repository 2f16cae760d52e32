#pragma once

#include <QAbstractScrollArea>
#include <QImage>

#include <memory>

namespace voran::engine {

class Document;
class LayoutSession;
class Report;

// Shows a report's pages one at a time at a zoom. Generation runs page by page on the
// UI thread: page 1 is shown as soon as it is laid out and the rest follow between
// events, so a long report never looks frozen; the status text tells the progress.
class ReportViewer : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class ZoomMode { PageWidth, WholePage, Percentage };

    explicit ReportViewer(QWidget *parent = nullptr);
    ~ReportViewer() override;

    void setReport(Report *report); // not owned
    Report *report() const { return m_report; }

    // Starts a new generation: lays out page 1 now (errors propagate) and queues the
    // rest. An error in a later page stops generation and emits generationFailed().
    void generate();
    // Lays out every remaining page now (errors propagate).
    void finishGeneration();
    bool isGenerating() const;
    bool isComplete() const;
    std::shared_ptr<const Document> document() const { return m_document; }
    int pageCount() const; // pages laid out so far

    int absolutePageNo() const { return m_page + 1; } // 1-based; 0 before generation
    void gotoPage(int pageNo);                        // 1-based; clamped to the report
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();

    void setZoomMode(ZoomMode mode);
    void setZoomPercentage(int percent);
    ZoomMode zoomMode() const { return m_zoomMode; }
    double zoomFactor() const; // 1.0 = 100 %

    QString statusText() const { return m_status; }

    // Text search across pages; the found text is marked on the page. Case-insensitive.
    bool findNext(const QString &text);
    bool findPrevious(const QString &text);
    QRectF foundRect() const { return m_found; } // mm on the current page; empty when none

    // Page background and the empty space around it.
    static constexpr int kPageMargin = 30;

signals:
    void pageChanged(int pageNo);
    void statusChanged(const QString &text);
    void pagesAdded(int pageCount);
    void generationFinished();
    void generationFailed(const QString &message);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void step();
    void setStatus(const QString &text);
    void setPageIndex(int index);
    void updateScrollBars();
    double pxPerMm() const;
    QSize pageSizePx() const;
    bool find(const QString &text, int direction);

    Report *m_report = nullptr;
    std::unique_ptr<LayoutSession> m_session;
    std::shared_ptr<const Document> m_document;
    bool m_stepQueued = false;
    int m_page = -1;
    ZoomMode m_zoomMode = ZoomMode::PageWidth;
    int m_percent = 100;
    QString m_status;
    QImage m_cache;
    int m_cachePage = -1;
    double m_cacheScale = 0;
    QRectF m_found;
    int m_foundPage = -1;
    int m_foundItem = -1;
};

} // namespace voran::engine
