#pragma once

#include <QString>
#include <QStringList>

class QPrinter;

namespace voran::report {

class Document;

// Writes every page to a PDF file: vector text with the fonts embedded as subsets.
// Throws LayoutError when the file cannot be written.
void exportPdf(const Document &document, const QString &path, const QString &title = QString());

// Prints pages fromPage..toPage (1-based, inclusive) on a printer set up by the
// caller (the print dialog). 0, 0 takes the printer's own page range when it has one,
// else every page. Throws LayoutError when the printer cannot start.
void print(const Document &document, QPrinter &printer, int fromPage = 0, int toPage = 0);

// Writes every page as a PNG of `dpi` into `directory` (created if missing), named
// "<baseName>-001.png" and on, painted as the viewer paints a page. Returns the files
// written. Throws LayoutError when a file cannot be written.
QStringList exportPng(const Document &document, const QString &directory, double dpi = 150,
                      const QString &baseName = QStringLiteral("page"));

} // namespace voran::report
