/*
 * Opens the report windows. Each export passes its factory and its guarded pointer to launch,
 * which asks for the session, starts what is missing and creates the window; ExecutaForm then
 * reads the clocks and shows it. The guarded pointers turn null by themselves when their window is
 * destroyed.
 */
#include "launcher.h"

#include "session/U_Global_Library.h"
#include "session/U_VORAN7.h"
#include "lifecycle.h"

#include "platform/uiseam/uiseam.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace voran::app {

namespace {

QPointer<QWidget> g_r08;
QPointer<QWidget> g_r10;

// TDateTime semantics: the readings as they stand, whatever the time zone or DST.
qint64 wallClockMs(const QDateTime &t) { return t.date().toJulianDay() * 86400000LL + t.time().msecsSinceStartOfDay(); }

// Ends the modal loop when the window is hidden (closed) or destroyed.
class ModalWatcher : public QObject
{
public:
    explicit ModalWatcher(QEventLoop &loop)
        : m_loop(loop)
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop.quit();
        return false;
    }

private:
    QEventLoop &m_loop;
};

void runModal(QWidget *form)
{
    // A dialog brings its own modal loop; the code below builds one for plain widgets.
    if (auto *dialog = qobject_cast<QDialog *>(form)) {
        dialog->exec();
        return;
    }
    QPointer<QWidget> guard(form);
    QEventLoop loop;
    ModalWatcher watcher(loop);
    form->installEventFilter(&watcher);
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    // Showing can already hide or destroy the form, and a quit sent before exec is lost, so the
    // loop would then never end.
    if (guard && guard->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guard)
        guard->removeEventFilter(&watcher);
}

void launch(WindowFactory factory, QPointer<QWidget> &reference, const char *className, bool modal)
{
    // Without a session (before DBSyncXE, after LibExit) no window is made, and the
    // library is not started again behind the host's back.
    session::mainConnection();
    startUp();
    QWidget *form = createWindow(factory, className);
    // Set before the window is shown, so the accessors can return it while a modal run is still
    // going.
    reference = form;
    ExecutaForm(form, modal);
}

} // namespace

bool clocksAgree(const QDateTime &server, const QDateTime &local)
{
    // The date counts too: 23:00 against 01:30 the next day gives -9,000,000 ms, within the
    // 10,800,000 allowed.
    const qint64 diff = wallClockMs(server) - wallClockMs(local);
    return diff <= kClockToleranceMs && diff >= -kClockToleranceMs;
}

void ExecutaForm(QWidget *form, bool modal)
{
    QPointer<QWidget> guard(form);
    QDateTime server;
    QDateTime local;
    try {
        server = session::GetDataHoraServidor();
        local = QDateTime::currentDateTime();
    } catch (...) {
        delete guard.data();
        throw;
    }
    // A modeless window skips the clock comparison and stays alive after the return; its owner,
    // the application window, or LibExit ends it.
    if (!modal) {
        form->show();
        return;
    }
    if (clocksAgree(server, local))
        runModal(form);
    else
        uiseam::showWarning(QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    // The guard is null if the form was destroyed during the modal run, and deleting null does
    // nothing.
    delete guard.data();
}

void Ex_F_RMapeamentoCamaraResfriamentoV6(bool modal)
{
    launch(windowFactories().rMapeamentoCamaraResfriamentoV6, g_r08, "TF_RMapeamentoCamaraResfriamentoV6", modal);
}

void Ex_F_RMapaRegistroPHV6(bool modal)
{
    launch(windowFactories().rMapaRegistroPHV6, g_r10, "TF_RMapaRegistroPHV6", modal);
}

QWidget *F_RMapeamentoCamaraResfriamentoV6() { return g_r08; }
QWidget *F_RMapaRegistroPHV6() { return g_r10; }

} // namespace voran::app
