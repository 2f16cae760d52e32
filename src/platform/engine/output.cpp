#include "output.h"

#include "document.h"
#include "outputfiles.h"
#include "painter.h"
#include "reporterror.h"
#include "units.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>

#if defined(Q_OS_WIN)
#    include <windows.h>
#endif

namespace voran::engine {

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
        pageSize =
            QPageSize(landscape ? size.transposed() : size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

QString xmlEscaped(const QString &text) { return text.toHtmlEscaped(); }

// The XMP packet of an archival PDF. The writer's own packet has no author, so the
// whole packet is ours; its entries repeat those of the document information
// dictionary (title, creator tool, producer), as PDF/A asks.
QByteArray archivalXmp(const PdfOptions &options, const QString &creator)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString date = now.toString(Qt::ISODate);
    QString xmp = QStringLiteral("<?xpacket begin='\ufeff' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
                                 "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
                                 "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
                                 "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>\n"
                                 "<dc:format>application/pdf</dc:format>\n");
    if (!options.title.isEmpty())
        xmp += QStringLiteral("<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>\n")
                   .arg(xmlEscaped(options.title));
    if (!options.author.isEmpty())
        xmp += QStringLiteral("<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n")
                   .arg(xmlEscaped(options.author));
    xmp += QStringLiteral("</rdf:Description>\n"
                          "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n"
                          "<xmp:CreatorTool>%1</xmp:CreatorTool>\n"
                          "<xmp:CreateDate>%2</xmp:CreateDate>\n"
                          "<xmp:ModifyDate>%2</xmp:ModifyDate>\n"
                          "<xmp:MetadataDate>%2</xmp:MetadataDate>\n"
                          "</rdf:Description>\n"
                          "<rdf:Description rdf:about='' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>\n"
                          "<pdf:Producer>Qt %3</pdf:Producer>\n"
                          "</rdf:Description>\n"
                          "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"\n"
                          " pdfaid:part=\"1\" pdfaid:conformance=\"B\"/>\n"
                          "</rdf:RDF>\n"
                          "</x:xmpmeta>\n"
                          "<?xpacket end='w'?>")
               .arg(xmlEscaped(creator), date, QLatin1String(qVersion()));
    return xmp.toUtf8();
}

void writePdf(const Document &document, QIODevice &device, const PdfOptions &options, const QString &path)
{
    const QString creator = QStringLiteral("voran-reports");
    QPdfWriter writer(&device);
    writer.setCreator(creator);
    if (!options.title.isEmpty())
        writer.setTitle(options.title);
    if (options.archival) {
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        writer.setDocumentXmpMetadata(archivalXmp(options, creator));
    }
    writer.setPageLayout(pageLayout(document));
    const int first = std::max(1, options.fromPage > 0 ? options.fromPage : 1);
    const int last = std::min(document.pageCount(), options.toPage > 0 ? options.toPage : document.pageCount());
    QPainter painter;
    if (!painter.begin(&writer))
        throw LayoutError(QStringLiteral("cannot write PDF file '%1'").arg(path));
    const Painter pagePainter(document);
    const double k = units::pxPerMm(writer.resolution());
    for (int n = first; n <= last; ++n) {
        if (n > first)
            writer.newPage();
        pagePainter.paint(painter, n - 1, k);
    }
    if (!painter.end())
        throw LayoutError(QStringLiteral("cannot write PDF file '%1'").arg(path));
}

} // namespace

void writeFileAtomically(const QString &path, const std::function<void(QIODevice &device)> &write)
{
    if (path.isEmpty())
        throw LayoutError(QStringLiteral("no file name given"));
    const QString target = outputTarget(path);
    // The temporary lives next to the target (a rename across file systems would not be
    // atomic) and is discarded by the destructor unless committed.
    QSaveFile file(target);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw LayoutError(QStringLiteral("cannot write '%1': %2").arg(path, file.errorString()));
    // QSaveFile follows a link itself: one slipped in since the check is refused.
    if (outputTarget(target) != target)
        throw LayoutError(
            QStringLiteral("cannot write '%1': it changed while it was opened; nothing was replaced").arg(path));
    try {
        write(file);
    } catch (const std::exception &e) {
        const QString reason = QString::fromUtf8(e.what());
        if (reason.contains(path))
            throw;
        throw LayoutError(QStringLiteral("cannot write '%1': %2").arg(path, reason));
    }
    if (!file.commit())
        throw LayoutError(QStringLiteral("cannot write '%1': %2").arg(path, file.errorString()));
}

void writeFileAtomically(const QString &path, const QByteArray &content)
{
    writeFileAtomically(path, [&content](QIODevice &device) {
        // A write the disk cuts short returns what it wrote and no error; the next one
        // fails with the system's reason (a full disk), which is what the user needs.
        qint64 done = 0;
        while (done < content.size()) {
            const qint64 n = device.write(content.constData() + done, content.size() - done);
            if (n <= 0)
                throw LayoutError(QStringLiteral("cannot write '%1': %2")
                                      .arg(static_cast<QFileDevice &>(device).fileName(), device.errorString()));
            done += n;
        }
    });
}

void saveImage(const QImage &image, const QString &path)
{
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    const QByteArray format = suffix.isEmpty() ? QByteArrayLiteral("png") : suffix;
    // Encoded in memory first: an image writer that meets a full disk only says
    // "Unknown error".
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        throw LayoutError(QStringLiteral("cannot write '%1': %2").arg(path, writer.errorString()));
    writeFileAtomically(path, encoded);
}

void exportPdf(const Document &document, const QString &path, const PdfOptions &options)
{
    writeFileAtomically(path, [&](QIODevice &device) { writePdf(document, device, options, path); });
}

void exportPdf(const Document &document, const QString &path, const QString &title)
{
    PdfOptions options;
    options.title = title;
    exportPdf(document, path, options);
}

namespace {

// Replaces `to` by `from` in one step, as the last step of a whole set.
bool replaceFile(const QString &from, const QString &to)
{
#if defined(Q_OS_WIN)
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()), MOVEFILE_REPLACE_EXISTING)
        != 0;
#else
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

} // namespace

QStringList exportPng(const Document &document, const QString &directory, double dpi, const QString &baseName)
{
    if (!(dpi >= 10 && dpi <= 2400))
        throw LayoutError(QStringLiteral("PNG resolution %1 dpi is outside 10 to 2400").arg(dpi));
    const QString folder = outputFolder(QDir::cleanPath(directory));
    const bool existed = QFileInfo(folder).isDir();
    const QString parent = existed ? folder : QFileInfo(folder).absolutePath();
    if (!QDir().mkpath(parent))
        throw LayoutError(QStringLiteral("cannot create directory '%1'").arg(parent));
    // The new set is made whole in a folder of its own first: until then the old set
    // stays as it was, and a stopped run leaves no mix of the two.
    ScratchFolder staging(parent);
    if (!staging.isValid())
        throw LayoutError(QStringLiteral("cannot write into '%1': %2").arg(parent, staging.errorString()));
    const Painter pagePainter(document);
    const int digits = std::max(3, int(QString::number(document.pageCount()).size()));
    QStringList names;
    for (int i = 0; i < document.pageCount(); ++i) {
        const QString name = QStringLiteral("%1-%2.png").arg(baseName).arg(i + 1, digits, 10, QLatin1Char('0'));
        try {
            saveImage(pagePainter.pageImage(i, units::pxPerMm(dpi)), staging.filePath(name));
        } catch (const LayoutError &e) {
            // Named as the user gave it, not by the temporary folder.
            QString reason = e.message();
            reason.replace(staging.filePath(name), QDir(directory).filePath(name));
            throw LayoutError(reason);
        }
        names << name;
    }
    QStringList written;
    for (const QString &name : std::as_const(names))
        written << QDir(folder).filePath(name);
    if (!existed) {
        if (!QDir().rename(staging.path(), folder))
            throw LayoutError(QStringLiteral("cannot create directory '%1'").arg(directory));
        staging.release();
        return written;
    }
    for (const QString &path : std::as_const(written))
        if (outputTarget(path) != path)
            throw LayoutError(QStringLiteral("cannot write '%1': it is a symbolic link; nothing was replaced").arg(path));
    for (qsizetype i = 0; i < names.size(); ++i)
        if (!replaceFile(staging.filePath(names[i]), written[i]))
            throw LayoutError(QStringLiteral("cannot write '%1'").arg(written[i]));
    // Pages of an earlier, longer run of this set go only now.
    const QRegularExpression oldPage(QStringLiteral("^%1-\\d+\\.png$").arg(QRegularExpression::escape(baseName)));
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::Hidden)) {
        if (oldPage.match(entry.fileName()).hasMatch() && !names.contains(entry.fileName()) && !entry.isSymLink())
            QFile::remove(entry.filePath());
    }
    return written;
}

void print(const Document &document, QPrinter &printer, int fromPage, int toPage, const QString &author)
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
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        // The printer would write straight into the file: a failure half-way would leave
        // a broken PDF where the previous one was.
        PdfOptions options;
        options.title = printer.docName();
        options.author = author;
        options.archival = printer.pdfVersion() == QPagedPaintDevice::PdfVersion_A1b;
        options.fromPage = first;
        options.toPage = last;
        exportPdf(document, printer.outputFileName(), options);
        return;
    }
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

} // namespace voran::engine
