#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QByteArray;
class QImage;
class QIODevice;
class QPrinter;

namespace voran::engine {

class Document;

// How a PDF is written.
struct PdfOptions
{
    QString title;         // the document's title (Info and XMP)
    QString author;        // the user who printed it; empty: none
    bool archival = false; // PDF/A-1b: fonts embedded, XMP identification, no transparency
    int fromPage = 0;      // 1-based, inclusive; 0, 0: every page
    int toPage = 0;
};

// Every file the reports write goes through here: the content is written to a
// temporary file in the target's folder and renamed over the target only once it is
// complete. A failure (an exception from `write`, a write error such as a full disk, a
// folder that cannot be written) leaves an existing target untouched, removes the
// temporary and throws LayoutError naming the path and the reason. The target must
// pass outputTarget's rules (outputfiles.h): a device, a folder or another user's
// symbolic link is refused and nothing is replaced.
void writeFileAtomically(const QString &path, const std::function<void(QIODevice &device)> &write);
void writeFileAtomically(const QString &path, const QByteArray &content);

// An image (a rendered page) in the format the file name's suffix names (PNG by default).
void saveImage(const QImage &image, const QString &path);

// Writes the pages to a PDF file: vector text with the fonts embedded as subsets.
// Throws LayoutError when the file cannot be written (the previous file stays).
void exportPdf(const Document &document, const QString &path, const PdfOptions &options);
void exportPdf(const Document &document, const QString &path, const QString &title = QString());

// Prints pages fromPage..toPage (1-based, inclusive) on a printer set up by the
// caller (the print dialog). 0, 0 takes the printer's own page range when it has one,
// else every page. A printer set to a PDF file (the dialog's "print to file") writes
// that file as exportPdf does, whole or not at all (PDF/A-1b when the printer's PDF
// version says so), titled `title` (empty: the printer's document name) and signed by
// `author`. Throws LayoutError when the printer cannot start or the file cannot be written.
void print(const Document &document, QPrinter &printer, int fromPage = 0, int toPage = 0,
           const QString &author = QString(), const QString &title = QString());

// Writes every page as a PNG of `dpi` into `directory` (created if missing), named
// "<baseName>-001.png" and on, painted as the viewer paints a page. The set is written
// whole: the pages are made in a temporary folder beside them and moved in only when
// all are done; then the pages of an earlier run of the same name that the new set
// does not have are removed (other files stay). A folder that did not exist is the
// temporary one renamed. Returns the files written. Throws LayoutError when a file
// cannot be written or `directory` breaks outputFolder's rules; the old set then stays.
QStringList exportPng(const Document &document, const QString &directory, double dpi = 150,
                      const QString &baseName = QStringLiteral("page"));

} // namespace voran::engine
