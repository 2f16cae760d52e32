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

// The XMP packet of every PDF we write. The writer's information dictionary has no
// author field, so the author (the user who printed) is told here, next to the title;
// the entries repeat those of the dictionary (title, creator tool, producer), as PDF/A
// asks, and an archival file declares its conformance.
QByteArray documentXmp(const PdfOptions &options, const QString &creator)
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
                          "</rdf:Description>\n")
               .arg(xmlEscaped(creator), date, QLatin1String(qVersion()));
    if (options.archival)
        xmp += QStringLiteral("<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"\n"
                              " pdfaid:part=\"1\" pdfaid:conformance=\"B\"/>\n");
    xmp += QStringLiteral("</rdf:RDF>\n"
                          "</x:xmpmeta>\n"
                          "<?xpacket end='w'?>");
    return xmp.toUtf8();
}

// A text as a PDF string that holds any character: UTF-16BE with its byte order mark, in hex.
QByteArray pdfTextString(const QString &text)
{
    QByteArray out = "<FEFF";
    for (const QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + '>';
}

// Qt's writer gives the document information dictionary, where PDF readers look for the
// author, no author entry. An incremental update, as the PDF format allows, appends a
// dictionary repeating Qt's with /Author, its cross-reference section and a trailer that
// points to it; the bytes Qt wrote stay as they are. A file of another shape is left alone.
QByteArray withAuthor(const QByteArray &pdf, const QString &author)
{
    if (author.isEmpty())
        return pdf;
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startAt < trailerAt)
        return pdf;
    const QString trailer = QString::fromLatin1(pdf.mid(trailerAt, startAt - trailerAt));
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("/Size (\\d+)")).match(trailer);
    const QRegularExpressionMatch info = QRegularExpression(QStringLiteral("/Info (\\d+) 0 R")).match(trailer);
    const QRegularExpressionMatch root = QRegularExpression(QStringLiteral("/Root (\\d+) 0 R")).match(trailer);
    const QRegularExpressionMatch id = QRegularExpression(QStringLiteral("/ID \\[[^\\]]*\\]")).match(trailer);
    const QRegularExpressionMatch previous =
        QRegularExpression(QStringLiteral("^startxref\\s+(\\d+)")).match(QString::fromLatin1(pdf.mid(startAt, 40)));
    if (!size.hasMatch() || !info.hasMatch() || !root.hasMatch() || !previous.hasMatch())
        return pdf;
    const QByteArray infoStart = '\n' + info.captured(1).toLatin1() + " 0 obj";
    const qsizetype objectAt = pdf.lastIndexOf(infoStart, trailerAt);
    const qsizetype open = objectAt < 0 ? -1 : pdf.indexOf("<<", objectAt);
    const qsizetype end = objectAt < 0 ? -1 : pdf.indexOf("endobj", objectAt);
    const qsizetype close = end < 0 ? -1 : pdf.lastIndexOf(">>", end);
    if (open < 0 || close < open || end > trailerAt)
        return pdf;
    const QByteArray entries = pdf.mid(open + 2, close - open - 2);
    const QByteArray number = size.captured(1).toLatin1();

    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    const qsizetype newObjectAt = out.size();
    out += number + " 0 obj\n<<" + entries + "\n/Author " + pdfTextString(author) + "\n>>\nendobj\n";
    const qsizetype xrefAt = out.size();
    out += "xref\n" + number + " 1\n" + QByteArray::number(newObjectAt).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<<\n/Size " + QByteArray::number(number.toLongLong() + 1) + "\n/Info " + number + " 0 R\n/Root "
        + root.captured(1).toLatin1() + " 0 R\n/Prev " + previous.captured(1).toLatin1() + '\n';
    if (id.hasMatch())
        out += id.captured(0).toLatin1() + '\n';
    out += ">>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

void writePdf(const Document &document, QIODevice &device, const PdfOptions &options, const QString &path)
{
    const QString creator = QStringLiteral("voran-reports");
    QBuffer written; // the author is added to the finished file
    written.open(QIODevice::WriteOnly);
    QPdfWriter writer(&written);
    writer.setCreator(creator);
    if (!options.title.isEmpty())
        writer.setTitle(options.title);
    if (options.archival)
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    writer.setDocumentXmpMetadata(documentXmp(options, creator));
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
    const QByteArray pdf = withAuthor(written.data(), options.author);
    if (device.write(pdf) != pdf.size())
        throw LayoutError(QStringLiteral("cannot write PDF file '%1': %2").arg(path, device.errorString()));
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

void print(const Document &document, QPrinter &printer, int fromPage, int toPage, const QString &author,
           const QString &title)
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
        // The job name stays the printer's; the file carries the report's title.
        options.title = title.isEmpty() ? printer.docName() : title;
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
