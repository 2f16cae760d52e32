#pragma once

#include "renderoptions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace voran::framework {
class TCF_Print_Form7;
}
namespace voran::report {
class Document;
}

// Running a report window without a screen, exactly as a user would: voran-render and
// voran-bench-report use it for R08 and R10 alike.
namespace voran::reports {

// What the runner needs of one report. The common controls of a report window (objects
// DBLookupComboBoxLinha, cxDateEditDataAbate, edtDestinos, edtLote, edtCamara and the
// toolbar's B_Imprime) are set by the runner; `applyOptions` sets the report's own.
struct HeadlessReport
{
    QString name;                     // "r08": the first argument of the tools
    QString title;                    // the window's caption, for --help
    QList<ReportOption> options;      // the report's own options
    QWidget *(*newWindow)(QWidget *owner) = nullptr; // the library's window factory
    // Sets the report's own controls; returns an error text, "" when done.
    std::function<QString(QWidget *window, const RenderOptions &options)> applyOptions;
    // Writes the workbook of the window's last run (--xlsx); throws std::exception.
    std::function<void(QWidget *window, const QString &path)> exportWorkbook;
};

void registerHeadlessReport(HeadlessReport report);
const HeadlessReport *findHeadlessReport(const QString &name);
QStringList headlessReportNames();

// Each report layer defines its registration in its own folder; the tools call those
// of the layers they link (R10's only when its target exists).
namespace r08 {
void registerHeadlessReport();
}
namespace r10 {
void registerHeadlessReport();
}

struct HeadlessResult
{
    int exitCode = 0;  // 0: printed; 1: nothing printed (message/error says why)
    QStringList messages; // message boxes and error boxes the window showed, in order
    std::shared_ptr<const report::Document> document;
    double clickMs = 0; // from the Imprime click until the last page was printed
};

// With the library started (installWindowFactories, initialise): opens the session with
// DBSyncXE from the options, creates and shows the window and sets its controls (the
// busiest line and date for --busiest). Bad options and database failures throw
// std::exception with a clear text.
std::unique_ptr<framework::TCF_Print_Form7> openHeadlessWindow(const HeadlessReport &report, const RenderOptions &options);

// Presses the window's Imprime with the print dialog answered by a PDF file (--pdf,
// else a temporary one; with --pdfa the printed document is then written as PDF/A-1b),
// and writes the page dump (--dump). Every file is written whole or not at all.
HeadlessResult printHeadless(framework::TCF_Print_Form7 &window, const RenderOptions &options);

// printHeadless, then the workbook of the same run (--xlsx) through `report`'s exporter.
HeadlessResult printHeadless(const HeadlessReport &report, framework::TCF_Print_Form7 &window, const RenderOptions &options);

// Presses the window's Visualiza and returns the milliseconds until the preview shows
// page 1 (the preview is made the active window, as on a screen, then closed); a
// negative value when no page was shown (the messages say why).
double previewFirstPageMs(framework::TCF_Print_Form7 &window, QStringList *messages = nullptr);

// openHeadlessWindow, then printHeadless: what voran-render does.
HeadlessResult runHeadlessReport(const HeadlessReport &report, const RenderOptions &options);

} // namespace voran::reports
