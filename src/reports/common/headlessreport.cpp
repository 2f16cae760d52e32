#include "headlessreport.h"

#include "busiest.h"
#include "reportoutput.h"

#include "framework/c_print_form7.h"
#include "framework/dateedit.h"
#include "framework/dblookupcombobox.h"
#include "framework/uiseam.h"
#include "library/U_Global_Library.h"
#include "library/lifecycle.h"
#include "library/session.h"
#include "platform/report/document.h"
#include "platform/report/pagedump.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <map>
#include <stdexcept>

namespace voran::reports {

namespace {

std::map<QString, HeadlessReport> &registry()
{
    static std::map<QString, HeadlessReport> r;
    return r;
}

[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

template<typename T>
T *control(QWidget *window, const char *name)
{
    T *w = window->findChild<T *>(QLatin1String(name));
    if (!w)
        fail(QStringLiteral("the window has no control %1").arg(QLatin1String(name)));
    return w;
}

// Deletes the window and forgets the observer whatever happens.
struct RunScope
{
    QWidget *window = nullptr;
    ~RunScope()
    {
        setOutputObserver({});
        delete window;
    }
};

} // namespace

void registerHeadlessReport(HeadlessReport report)
{
    const QString name = report.name;
    registry()[name] = std::move(report);
}

const HeadlessReport *findHeadlessReport(const QString &name)
{
    const auto it = registry().find(name);
    return it == registry().end() ? nullptr : &it->second;
}

QStringList headlessReportNames()
{
    QStringList names;
    for (const auto &[name, report] : registry())
        names << name;
    return names;
}

HeadlessResult runHeadlessReport(const HeadlessReport &report, const RenderOptions &options)
{
    library::DBSyncXE(options.connectionText());

    RenderOptions effective = options;
    if (effective.busiest) {
        const std::optional<LineAndDate> busiest = busiestLineAndDate(library::mainConnection());
        if (!busiest)
            fail(QStringLiteral("the database holds no slaughter of a line the user may see"));
        effective.line = busiest->line;
        effective.date = busiest->date;
    }

    framework::RecordingSeam seam;
    QTemporaryDir scratch;
    framework::PrintAnswer answer;
    answer.accept = true;
    answer.pdfFile = effective.pdf.isEmpty() ? scratch.filePath(QStringLiteral("report.pdf")) : effective.pdf;
    seam.setPrintAnswer(answer);

    HeadlessResult result;
    RunScope scope;
    setOutputObserver({[&result](const std::shared_ptr<const report::Document> &document) { result.document = document; },
                       {}});
    scope.window = report.newWindow(library::applicationWindow());
    auto *window = qobject_cast<framework::TCF_Print_Form7 *>(scope.window);
    if (!window)
        fail(QStringLiteral("%1: the window is not a report parameter window").arg(report.name));
    window->show(); // runs the window's show-time defaults

    auto *lookup = control<framework::DBLookupComboBox>(window, "DBLookupComboBoxLinha");
    lookup->setKeyValue(*effective.line);
    if (lookup->currentIndex() < 0)
        fail(QStringLiteral("line %1 is not in the window's list of production lines").arg(*effective.line));
    emit lookup->closeUp(); // as when the line is chosen in the drop-down list
    control<framework::DateEdit>(window, "cxDateEditDataAbate")->setDate(*effective.date);
    control<QPlainTextEdit>(window, "edtDestinos")->setPlainText(effective.destinos.join(QLatin1Char('\n')));
    control<QPlainTextEdit>(window, "edtLote")->setPlainText(effective.lotes.join(QLatin1Char('\n')));
    control<QPlainTextEdit>(window, "edtCamara")->setPlainText(effective.camaras.join(QLatin1Char('\n')));
    if (report.applyOptions) {
        const QString error = report.applyOptions(window, effective);
        if (!error.isEmpty())
            fail(error);
    }

    QElapsedTimer clock;
    clock.start();
    window->B_Imprime()->click();
    result.clickMs = double(clock.nsecsElapsed()) / 1e6;

    for (const framework::RecordingSeam::Message &m : seam.messages())
        result.messages << m.text;
    if (!result.document) {
        result.exitCode = 1;
        if (result.messages.isEmpty())
            result.messages << QStringLiteral("nothing was printed");
        return result;
    }
    if (!effective.dump.isEmpty()) {
        QFile out(effective.dump);
        if (!out.open(QIODevice::WriteOnly) || out.write(report::PageDump::toJson(*result.document)) < 0 || !out.flush())
            fail(QStringLiteral("cannot write %1: %2").arg(effective.dump, out.errorString()));
    }
    return result;
}

} // namespace voran::reports
