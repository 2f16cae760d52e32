#include "reportoutput.h"

#include "framework/U_Preview7.h"
#include "framework/C_Print_Form7.h"
#include "platform/uiseam/uiseam.h"
#include "session/U_Global_Library.h"
#include "platform/db/connection.h"
#include "platform/engine/document.h"
#include "platform/engine/layoutsession.h"
#include "platform/engine/output.h"

#include <QPrinter>
#include <QPointer>
#include <QScopeGuard>
#include <QToolButton>

namespace voran::reports {

namespace {

QPointer<framework::TCF_Preview7> &previewReference()
{
    static QPointer<framework::TCF_Preview7> preview;
    return preview;
}

void previewReport(framework::TCF_Print_Form7 &window, engine::Report &report, const PreviewOptions &options)
{
    QPointer<framework::TCF_Preview7> preview = new framework::TCF_Preview7(&window);
    previewReference() = preview;
    // Released once control is back in the event loop, whichever way Execute ends.
    const auto release = qScopeGuard([&preview] {
        if (preview)
            preview->deleteLater();
    });
    preview->setOutlineVisible(options.outline);
    preview->setThumbnailsVisible(options.thumbnails);
    preview->setWorkbookExporter(options.exportWorkbook);
    preview->setDocumentAuthor(options.author);
    preview->setExportBaseName(options.exportName);
    uiseam::uiSeam().previewOpening(preview);
    preview->Execute(&report);
}

} // namespace

std::shared_ptr<const engine::Document> printReport(engine::Report &report, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // The job name the preview's print gives it too.
    printer.setDocName(QStringLiteral("Report"));
    uiseam::PrintDialogRequest request;
    request.pageRangeEnabled = true;
    if (!uiseam::execPrintDialog(printer, parent, request))
        return nullptr;
    std::shared_ptr<const engine::Document> document = engine::layout(report);
    // The session's user signs an archival PDF; a window on a connection of its own (tests)
    // may run without the library's session.
    const QString author =
        session::Global_Library ? session::Global_Library->DBXConnection.param(QStringLiteral("User_Name")) : QString();
    engine::print(*document, printer, 0, 0, author, parent ? parent->window()->windowTitle() : QString());
    uiseam::uiSeam().reportPrinted(parent, document);
    return document;
}

QWidget *currentPreview() { return previewReference(); }

void previewOrPrint(framework::TCF_Print_Form7 &window, QObject *sender, engine::Report &report,
                    const PreviewOptions &preview)
{
    if (sender == window.B_Visualiza()) {
        previewReport(window, report, preview);
    } else if (sender == window.B_Imprime()) {
        printReport(report, &window);
    }
}

} // namespace voran::reports
