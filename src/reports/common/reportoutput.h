#pragma once

#include <functional>
#include <memory>

#include <QString>

class QObject;
class QWidget;

namespace voran::framework {
class TCF_Print_Form7;
}

namespace voran::engine {
class Document;
class Report;
} // namespace voran::engine

// The last steps of a report window's Visualiza/Imprime click, the same for R08 and R10.
namespace voran::reports {

// What the preview window offers for a report (R08: everything; R10: no outline).
struct PreviewOptions
{
    bool outline = true; // a node per page and per group
    bool thumbnails = true;
    // The preview's "Exporta" offers the workbook of the run when set (the report
    // window's exporter, called after the run with the chosen file name).
    std::function<void(const QString &path)> exportWorkbook;
    QString author;     // the user, written into the PDFs
    QString exportName; // what Exporta suggests: TCF_Preview7::exportBaseName
};

// Sender B_Visualiza: the report goes to the screen: a preview window (TCF_Preview7)
// owned by `window` runs it modally and is released when it returns, also when it
// fails (the failure goes on to the caller); the user-interface seam sees it open.
// Sender B_Imprime: the report goes to the printer through printReport. Any other
// sender prints nothing.
void previewOrPrint(framework::TCF_Print_Form7 &window, QObject *sender, engine::Report &report,
                    const PreviewOptions &preview = {});

// The preview window of the running preview, null when none (the suite's global
// reference to it).
QWidget *currentPreview();

// The engine's print operation: the print dialog first (through the user-interface seam,
// page range offered), then the report is laid out, the chosen pages are printed and the
// seam is handed the document. Returns the laid-out document; null when the dialog was
// cancelled (nothing is laid out then, so no handler runs).
std::shared_ptr<const engine::Document> printReport(engine::Report &report, QWidget *parent);

} // namespace voran::reports
