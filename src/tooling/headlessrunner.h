#pragma once

#include "headlessreport.h"

#include <QStringList>

#include <memory>

namespace voran::framework {
class TCF_Print_Form7;
}
namespace voran::engine {
class Document;
}

// Running a report window the tools know without a screen, exactly as a user would:
// voran-render and voran-bench-report use it for R08 and R10 alike.
namespace voran::tooling {

struct HeadlessResult
{
    int exitCode = 0;     // 0: printed; 1: nothing printed (message/error says why)
    QStringList messages; // message boxes and error boxes the window showed, in order
    std::shared_ptr<const engine::Document> document;
    double clickMs = 0; // from the Imprime click until the last page was printed
};

// With the library started (app::startLibrary): opens the session with
// DBSyncXE from the options, creates and shows the window and sets its controls (the
// busiest line and date for --busiest). Bad options and database failures throw
// std::exception with a clear text.
std::unique_ptr<framework::TCF_Print_Form7> openHeadlessWindow(const HeadlessReport &report,
                                                               const RenderOptions &options);

// Presses the window's Imprime with the print dialog answered by a PDF file (--pdf,
// else a temporary one; with --pdfa the printed document is then written as PDF/A-1b),
// and writes the page dump (--dump). Every file is written whole or not at all.
HeadlessResult printHeadless(framework::TCF_Print_Form7 &window, const RenderOptions &options);

// printHeadless, then the workbook of the same run (--xlsx) through `report`'s exporter.
HeadlessResult printHeadless(const HeadlessReport &report, framework::TCF_Print_Form7 &window,
                             const RenderOptions &options);

// Presses the window's Visualiza and returns the milliseconds until the preview shows
// page 1 (the preview is made the active window, as on a screen, then closed); a
// negative value when no page was shown (the messages say why).
double previewFirstPageMs(framework::TCF_Print_Form7 &window, QStringList *messages = nullptr);

// openHeadlessWindow, then printHeadless: what voran-render does.
HeadlessResult runHeadlessReport(const HeadlessReport &report, const RenderOptions &options);

} // namespace voran::tooling
