/*
 * Keeps a vertical list of small page pictures in step with a report viewer, driven by its
 * signals. New pages append pictures, the end of generation redraws the list, and a page change
 * moves the current row. Row i stands for page i + 1, so pictures must be added in page order.
 */
#include "thumbnailstrip.h"

#include "reportviewer.h"

#include "platform/engine/document.h"
#include "platform/engine/painter.h"

#include <QPainter>

namespace voran::engine {

namespace {
constexpr double kThumbPxPerMm = 0.45;
}

ThumbnailStrip::ThumbnailStrip(ReportViewer *viewer, QWidget *parent)
    : QListWidget(parent)
    , m_viewer(viewer)
{
    setObjectName(QStringLiteral("thumbnails"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setMovement(QListView::Static);
    setIconSize(QSize(140, 140));
    setSpacing(6);
    connect(viewer, &ReportViewer::pagesAdded, this, &ThumbnailStrip::addNewPages);
    // Page counts are filled in at the end: redraw the pictures then.
    connect(viewer, &ReportViewer::generationFinished, this, [this] {
        clear();
        addNewPages();
    });
    connect(viewer, &ReportViewer::pageChanged, this, [this](int pageNo) {
        // The viewer can show a page whose picture is not in the list yet; the selection then
        // stays.
        if (pageNo - 1 < count())
            setCurrentRow(pageNo - 1);
    });
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { m_viewer->gotoPage(row(item) + 1); });
}

void ThumbnailStrip::addNewPages()
{
    const auto document = m_viewer->document();
    if (!document)
        return;
    if (count() > document->pageCount())
        clear();
    const QSizeF mm = document->pageSize();
    // An A4 page of 210 x 297 mm becomes 94 x 133 pixels, within the icon size.
    const QSize px(int(mm.width() * kThumbPxPerMm), int(mm.height() * kThumbPxPerMm));
    Painter painter(*document);
    // Starting at count() draws just the pages not listed yet.
    for (int i = count(); i < document->pageCount(); ++i) {
        QImage image(px, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        painter.paint(p, i, kThumbPxPerMm);
        p.setPen(Qt::gray);
        p.drawRect(image.rect().adjusted(0, 0, -1, -1));
        p.end();
        auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(image)), QString::number(i + 1), this);
        item->setTextAlignment(Qt::AlignHCenter);
    }
}

} // namespace voran::engine
