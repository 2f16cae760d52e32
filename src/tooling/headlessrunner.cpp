/*
 * Drives a report window from code: it opens the session, fills in the controls by object name,
 * clicks the print or preview button and collects what came out. The session must come first,
 * because both the search for the busiest line and the window work on it. During a click a
 * RecordingSeam supplies the answer to the print dialog and keeps the messages and the printed
 * document, which are read once the click returns. Set-up problems are thrown as exceptions, while
 * a print that yields no document is reported through the exit code.
 */
#include "headlessrunner.h"

#include "busiest.h"

#include "app/lifecycle.h"
#include "app/sessionexports.h"

#include "framework/U_Preview7.h"
#include "framework/C_Print_Form7.h"
#include "framework/dateedit.h"
#include "framework/dblookupcombobox.h"
#include "platform/uiseam/uiseam.h"
#include "session/U_Global_Library.h"
#include "platform/engine/document.h"
#include "platform/engine/output.h"
#include "platform/engine/outputfiles.h"
#include "platform/engine/pagedump.h"
#include "platform/engine/viewer/reportviewer.h"

#include <QApplication>

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QDir>
#include <QTimer>
#include <QToolButton>

#include <map>
#include <optional>
#include <stdexcept>

namespace voran::tooling {

namespace {

[[noreturn]] void fail(const QString &text) { throw std::runtime_error(text.toStdString()); }

// Looks the control up by object name and type together, so renaming it in the window or changing
// its class ends the run here with the name in the text, not in a null pointer later.
template<typename T> T *control(QWidget *window, const char *name)
{
    T *w = window->findChild<T *>(QLatin1String(name));
    if (!w)
        fail(QStringLiteral("the window has no control %1").arg(QLatin1String(name)));
    return w;
}

} // namespace

std::unique_ptr<framework::TCF_Print_Form7> openHeadlessWindow(const HeadlessReport &report, const RenderOptions &options)
{
    app::DBSyncXE(options.connectionText());

    std::optional<double> line = options.line;
    std::optional<QDate> date = options.date;
    // Line and date are replaced as a pair: if just one of them is set, it is dropped too, since a
    // line and a day chosen apart may have no records together.
    if (options.busiest || !line || !date) {
        const std::optional<LineAndDate> busiest = busiestLineAndDate(session::mainConnection());
        if (!busiest)
            fail(QStringLiteral("the database holds no slaughter of a line the user may see"));
        line = busiest->line;
        date = busiest->date;
    }

    QWidget *made = report.newWindow(app::applicationWindow());
    // When the cast gives null, the unique_ptr owns nothing, so the widget is still held by `made`
    // and has to be deleted by hand before fail throws.
    std::unique_ptr<framework::TCF_Print_Form7> window(qobject_cast<framework::TCF_Print_Form7 *>(made));
    if (!window) {
        delete made;
        fail(QStringLiteral("%1: the window is not a report parameter window").arg(report.name));
    }
    window->show(); // runs the window's show-time defaults

    auto *lookup = control<framework::DBLookupComboBox>(window.get(), "DBLookupComboBoxLinha");
    lookup->setKeyValue(*line);
    // An index below 0 means the key matched no list entry; without this test the report would run
    // with no line chosen.
    if (lookup->currentIndex() < 0)
        fail(QStringLiteral("line %1 is not in the window's list of production lines").arg(*line));
    emit lookup->closeUp(); // as when the line is chosen in the drop-down list
    control<framework::DateEdit>(window.get(), "cxDateEditDataAbate")->setDate(*date);
    // Each item becomes one line, so A and B give "A\nB"; an empty list clears the field.
    control<QPlainTextEdit>(window.get(), "edtDestinos")->setPlainText(options.destinos.join(QLatin1Char('\n')));
    control<QPlainTextEdit>(window.get(), "edtLote")->setPlainText(options.lotes.join(QLatin1Char('\n')));
    control<QPlainTextEdit>(window.get(), "edtCamara")->setPlainText(options.camaras.join(QLatin1Char('\n')));
    if (report.applyOptions) {
        const QString error = report.applyOptions(window.get(), options);
        if (!error.isEmpty())
            fail(error);
    }
    return window;
}

HeadlessResult printHeadless(framework::TCF_Print_Form7 &window, const RenderOptions &options)
{
    uiseam::RecordingSeam seam;
    // Without --pdf the print still needs a file; a stopped tool removes it (SIGTERM)
    // or a later run does (stale ones).
    std::optional<engine::ScratchFolder> scratch;
    // The folder is held outside this block because it must last through the click, which writes
    // the PDF into it.
    if (options.pdf.isEmpty()) {
        scratch.emplace(QDir::tempPath());
        if (!scratch->isValid())
            fail(QStringLiteral("no temporary folder in %1: %2").arg(QDir::tempPath(), scratch->errorString()));
    }
    uiseam::PrintAnswer answer;
    answer.accept = true;
    answer.pdfFile = scratch ? scratch->filePath(QStringLiteral("report.pdf")) : options.pdf;
    answer.archivalPdf = options.pdfa;
    seam.setPrintAnswer(answer);

    HeadlessResult result;
    QElapsedTimer clock;
    clock.start();
    // click() runs the connected slots before it returns, so the time and the seam's results can
    // be read straight after it.
    window.B_Imprime()->click();
    // Nanoseconds to milliseconds: 2500000 becomes 2.5.
    result.clickMs = double(clock.nsecsElapsed()) / 1e6;
    result.document = seam.lastPrinted();

    for (const uiseam::RecordingSeam::Message &m : seam.messages())
        result.messages << m.text;
    // Messages alone do not make a run fail: with a document the exit code stays 0 and they are
    // passed on beside it.
    if (!result.document) {
        result.exitCode = 1;
        if (result.messages.isEmpty())
            result.messages << QStringLiteral("nothing was printed");
        return result;
    }
    if (!options.dump.isEmpty()) {
        engine::writeFileAtomically(options.dump, engine::PageDump::toJson(*result.document));
    }
    return result;
}

HeadlessResult printHeadless(const HeadlessReport &report, framework::TCF_Print_Form7 &window,
                             const RenderOptions &options)
{
    HeadlessResult result = printHeadless(window, options);
    // The export comes after the print because it writes the data of the window's last run; a
    // failed print has none to write. A PDF or dump already written stays in place if the export
    // throws.
    if (result.exitCode == 0 && !options.xlsx.isEmpty()) {
        if (!report.exportWorkbook)
            fail(QStringLiteral("%1 has no workbook export").arg(report.name));
        report.exportWorkbook(&window, options.xlsx);
    }
    return result;
}

double previewFirstPageMs(framework::TCF_Print_Form7 &window, QStringList *messages)
{
    uiseam::RecordingSeam seam;
    QElapsedTimer clock;
    // Negative stands for "no page yet"; it also lets only the first pagesAdded signal with a page
    // set the time.
    double firstPage = -1;
    seam.setPreviewHandler([&](QWidget *created) {
        auto *preview = qobject_cast<framework::TCF_Preview7 *>(created);
        if (!preview)
            return;
        QObject::connect(preview->viewer(), &engine::ReportViewer::pagesAdded, preview, [&, preview](int pages) {
            if (pages >= 1 && firstPage < 0) {
                firstPage = double(clock.nsecsElapsed()) / 1e6;
                // The zero timer puts the closing off until control is back in the event loop, so
                // the preview is not closed from inside its viewer's own signal.
                QTimer::singleShot(0, preview, [preview] { preview->B_SairClick(); });
            }
        });
        // No screen gives the preview the focus by itself: make it active as
        // a window manager would; its page box then lays out page 1.
        QTimer::singleShot(0, preview, [preview] {
            // activateWindow only asks the platform for activation, which may not answer without a
            // screen; setActiveWindow then changes Qt's own record directly.
            preview->activateWindow();
            QApplication::setActiveWindow(preview);
        });
        // Whatever happens, the preview does not stay open.
        QTimer::singleShot(60000, preview, [preview] { preview->B_SairClick(); });
    });
    clock.start();
    window.B_Visualiza()->click();
    // Carries out pending deleteLater calls now instead of waiting for an event loop, so that a
    // preview closed this way does not linger into the next measurement.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (messages)
        for (const uiseam::RecordingSeam::Message &m : seam.messages())
            *messages << m.text;
    return firstPage;
}

HeadlessResult runHeadlessReport(const HeadlessReport &report, const RenderOptions &options)
{
    std::unique_ptr<framework::TCF_Print_Form7> window = openHeadlessWindow(report, options);
    // The window is destroyed on return; the result shares ownership of the document, which
    // therefore outlives it.
    return printHeadless(report, *window, options);
}

} // namespace voran::tooling
