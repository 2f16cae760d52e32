#include "output.h"

#include "document.h"
#include "painter.h"
#include "reporterror.h"
#include "units.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace voran::report {

namespace {

QPageLayout pageLayout(const Document &document)
{
    const QSizeF size = document.pageSize();
    const bool landscape = size.width() > size.height();
    QPageSize pageSize;
    const QString paper = document.paperName();
    if (paper == QLatin1String("A4"))
        pageSize = QPageSize(QPageSize::A4);
    else if (paper == QLatin1String("A3"))
        pageSize = QPageSize(QPageSize::A3);
    else if (paper == QLatin1String("A5"))
        pageSize = QPageSize(QPageSize::A5);
    else if (paper == QLatin1String("Letter"))
        pageSize = QPageSize(QPageSize::Letter);
    else if (paper == QLatin1String("Legal"))
        pageSize = QPageSize(QPageSize::Legal);
    else
        pageSize = QPageSize(landscape ? size.transposed() : size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

} // namespace

void exportPdf(const Document &document, const QString &path, const QString &title)
{
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("voran-reports"));
    if (!title.isEmpty())
        writer.setTitle(title);
    writer.setPageLayout(pageLayout(document));
    QPainter painter;
    if (!painter.begin(&writer))
        throw LayoutError(QStringLiteral("cannot write PDF file '%1'").arg(path));
    const Painter pagePainter(document);
    const double k = units::pxPerMm(writer.resolution());
    for (int i = 0; i < document.pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        pagePainter.paint(painter, i, k);
    }
    if (!painter.end() || !QFileInfo(path).exists())
        throw LayoutError(QStringLiteral("cannot write PDF file '%1'").arg(path));
}

QStringList exportPng(const Document &document, const QString &directory, double dpi, const QString &baseName)
{
    if (!(dpi >= 10 && dpi <= 2400))
        throw LayoutError(QStringLiteral("PNG resolution %1 dpi is outside 10 to 2400").arg(dpi));
    if (!QDir().mkpath(directory))
        throw LayoutError(QStringLiteral("cannot create directory '%1'").arg(directory));
    const Painter pagePainter(document);
    const int digits = std::max(3, int(QString::number(document.pageCount()).size()));
    QStringList written;
    for (int i = 0; i < document.pageCount(); ++i) {
        const QString path = QDir(directory).filePath(
            QStringLiteral("%1-%2.png").arg(baseName).arg(i + 1, digits, 10, QLatin1Char('0')));
        const QImage image = pagePainter.pageImage(i, units::pxPerMm(dpi));
        if (!image.save(path, "PNG"))
            throw LayoutError(QStringLiteral("cannot write PNG file '%1'").arg(path));
        written << path;
    }
    return written;
}

void print(const Document &document, QPrinter &printer, int fromPage, int toPage)
{
    if (fromPage <= 0 && toPage <= 0 && printer.printRange() == QPrinter::PageRange) {
        fromPage = printer.fromPage();
        toPage = printer.toPage();
    }
    const int first = std::max(1, fromPage > 0 ? fromPage : 1);
    const int last = std::min(document.pageCount(), toPage > 0 ? toPage : document.pageCount());
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(document));
    if (first > last)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        throw LayoutError(QStringLiteral("cannot start printing on '%1'").arg(printer.printerName()));
    const Painter pagePainter(document);
    const double k = units::pxPerMm(printer.resolution());
    for (int n = first; n <= last; ++n) {
        if (n > first)
            printer.newPage();
        pagePainter.paint(painter, n - 1, k);
    }
    painter.end();
}

} // namespace voran::report
