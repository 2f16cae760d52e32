// The library's life and its exports, driven in-process through the same export logic
// and error fence the C functions use, with the recording seam.
#include "printers.h"
#include "suitefixture.h"

#include "session/U_Global_Library.h"
#include "app/exportguard.h"
#include "app/launcher.h"
#include "app/lifecycle.h"
#include "app/sessionexports.h"
#include "session/connectsession.h"
#include "app/windowfactories.h"
#include "search/windowfactories.h"

#include "platform/uiseam/uiseam.h"
#include "platform/db/dataset.h"
#include "platform/db/formatsettings.h"
#include "platform/db/query.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace voran::app;
using namespace voran::session;
using voran::uiseam::MessageKind;
using voran::uiseam::RecordingSeam;

namespace {

// Creation and destruction notes in the order they happen; SetUp empties the list, so a test sees
// its own events alone.
QStringList g_events;
// Shows counted over all probe windows. It lives outside them because a refused window is already
// destroyed when the test asks.
int g_probeShows = 0;

// A report window that notes whether it was ever shown.
class ProbeWindow : public QWidget
{
public:
    explicit ProbeWindow(QWidget *owner)
        : QWidget(owner)
    {
        setObjectName(QStringLiteral("Probe"));
    }
    int shows = 0;

protected:
    void showEvent(QShowEvent *) override
    {
        ++shows;
        ++g_probeShows;
    }
};

// Turns null when its window is destroyed, so comparing it with nullptr tells whether the last
// probe is still alive.
QPointer<ProbeWindow> g_lastProbe;

QWidget *newProbe(QWidget *owner)
{
    g_lastProbe = new ProbeWindow(owner);
    return g_lastProbe;
}

// Wraps the real factory. The note is written before the window is built, so its text tells
// whether Global_Library already existed at that moment.
QWidget *newLoggedPesquisa(QWidget *owner)
{
    g_events << QStringLiteral("create F_PesquisaGlobal7 (Global_Library %1)").arg(Global_Library ? "exists" : "missing");
    QWidget *w = voran::search::newTF_PesquisaGlobal7(owner);
    QObject::connect(w, &QObject::destroyed, [] { g_events << QStringLiteral("destroy F_PesquisaGlobal7"); });
    return w;
}

QWidget *newLoggedPesquisaReport(QWidget *owner)
{
    g_events << QStringLiteral("create F_PesquisaGlobal7Report");
    QWidget *w = voran::search::newTF_PesquisaGlobal7Report(owner);
    QObject::connect(w, &QObject::destroyed, [] { g_events << QStringLiteral("destroy F_PesquisaGlobal7Report"); });
    return w;
}

// Closes the modal window once it is up; counts what it closed.
struct ModalCloser
{
    int closed = 0;
    QPointer<QWidget> seen;
    bool wasVisible = false;
    // Must be called before the modal export, which does not return until its window closes. One
    // call closes one window, and the callback holds this, so the closer must live until then.
    void arm()
    {
        QTimer::singleShot(20, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w) {
                // No modal window yet, so look again in 20 ms: one that comes up after 50 ms is
                // missed at about 20 and 40 and closed at about 60.
                arm();
                return;
            }
            // Noted before close(), since the window may be destroyed afterwards; seen then turns
            // null, which a test uses as proof of the destruction.
            seen = w;
            wasVisible = w->isVisible();
            ++closed;
            w->close();
        });
    }
};

// Gives each test a database of its own and a recorder for messages. Both are members, so they
// outlive the LibExit in TearDown and whatever it closes or reports.
class Library : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_events.clear();
        // The real factories go in first and then one slot is replaced through a copy, so the
        // other windows stay real until a test changes them.
        installWindowFactories();
        WindowFactories f = windowFactories();
        f.rMapeamentoCamaraResfriamentoV6 = &newProbe;
        setWindowFactories(f);
        SuiteFixture::useRolePassword();
    }
    void TearDown() override
    {
        // Also runs after tests that called LibExit themselves, so a second LibExit must do no
        // harm.
        LibExit();
        installWindowFactories();
    }
    // Goes through runExport, so a failure ends up in lastError() and the seam. The three-argument
    // arg() fills all places in one pass, leaving percent signs in a path or password alone.
    void sync(const QString &extra = QStringLiteral("DEFAULT COMPANY=1"),
              const QString &password = QStringLiteral("voran"))
    {
        runExport("DBSyncXE", [&] {
            DBSyncXE(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=VORAN\r\nPASSWORD=%2\r\n%3")
                         .arg(suite.server(), password, extra));
        });
    }
    // Asks the session itself over the library's main connection, so it shows the company the
    // reports' statements would see. It needs an open session.
    static double workingCompany()
    {
        voran::db::Query q(mainConnection());
        q.setSql(QStringLiteral("SELECT VORAN.PKG_VORAN.GET_EMPRESA FROM DUAL"));
        return q.open().valueAt(0, 0).toDouble();
    }
    SuiteFixture suite;
    RecordingSeam seam;
};

const QString kClockWarning = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

} // namespace

TEST_F(Library, StartUpAndLibExitInTheirOrder)
{
    // The logging factories must be in place before startUp(), which is what creates the two
    // search windows.
    WindowFactories f = windowFactories();
    f.pesquisaGlobal7 = &newLoggedPesquisa;
    f.pesquisaGlobal7Report = &newLoggedPesquisaReport;
    setWindowFactories(f);
    // A format that differs from dd/MM/yyyy, so the check after startUp() can only pass if
    // start-up sets it.
    voran::FormatSettings::library().shortDateFormat = QStringLiteral("yyyy-MM-dd");

    startUp();
    ASSERT_TRUE(isStarted());
    EXPECT_FALSE(ownsApplication()) << "the host's QApplication is used";
    EXPECT_EQ(Global_Library->parent(), applicationWindow());
    EXPECT_EQ(F_PesquisaGlobal7()->parentWidget(), applicationWindow());
    EXPECT_FALSE(Global_Library->DBXConnection.isOpen()) << "no database access at start-up";
    EXPECT_EQ(voran::FormatSettings::library().shortDateFormat, QStringLiteral("dd/MM/yyyy"));
    // Can be connected only now, because Global_Library is created by startUp(); its note must
    // come last in the list below.
    QObject::connect(Global_Library, &QObject::destroyed, [] { g_events << QStringLiteral("destroy Global_Library"); });

    startUp(); // idempotent
    LibExit();
    // Both search windows have to go before Global_Library, which existed before the first of
    // them; between themselves they are destroyed in creation order.
    EXPECT_EQ(g_events,
              (QStringList{QStringLiteral("create F_PesquisaGlobal7 (Global_Library exists)"),
                           QStringLiteral("create F_PesquisaGlobal7Report"), QStringLiteral("destroy F_PesquisaGlobal7"),
                           QStringLiteral("destroy F_PesquisaGlobal7Report"), QStringLiteral("destroy Global_Library")}));
    EXPECT_EQ(Global_Library, nullptr);
    EXPECT_EQ(F_PesquisaGlobal7(), nullptr);
    EXPECT_EQ(applicationWindow(), nullptr);
}

// The class names the suite's people know, as the real windows carry them.
TEST_F(Library, WindowsCarryTheirFinalClassNames)
{
    // Keeps what follows the last ::, so a name like a::b::TF_X gives TF_X and the check does not
    // depend on the namespace.
    auto className = [](QWidget *w) {
        return QString::fromLatin1(w->metaObject()->className()).section(QStringLiteral("::"), -1);
    };
    installWindowFactories();
    startUp();
    EXPECT_EQ(className(F_PesquisaGlobal7()), QStringLiteral("TF_PesquisaGlobal7"));
    EXPECT_EQ(className(F_PesquisaGlobal7Report()), QStringLiteral("TF_PesquisaGlobal7Report"));
    sync();
    runExport("Ex_F_RMapeamentoCamaraResfriamentoV6", [] { Ex_F_RMapeamentoCamaraResfriamentoV6(false); });
    runExport("Ex_F_RMapaRegistroPHV6", [] { Ex_F_RMapaRegistroPHV6(false); });
    ASSERT_NE(F_RMapeamentoCamaraResfriamentoV6(), nullptr);
    ASSERT_NE(F_RMapaRegistroPHV6(), nullptr);
    EXPECT_EQ(className(F_RMapeamentoCamaraResfriamentoV6()), QStringLiteral("TF_RMapeamentoCamaraResfriamentoV6"));
    EXPECT_EQ(className(F_RMapaRegistroPHV6()), QStringLiteral("TF_RMapaRegistroPHV6"));
    EXPECT_TRUE(F_RMapaRegistroPHV6()->isWindow());
    EXPECT_EQ(F_RMapaRegistroPHV6()->parentWidget(), applicationWindow());
}

TEST_F(Library, BadCredentialsAreReportedAndGoodOnesOpenTheSession)
{
    sync(QStringLiteral("DEFAULT COMPANY=2"), QStringLiteral("errada"));
    EXPECT_EQ(lastErrorExport(), QStringLiteral("DBSyncXE"));
    EXPECT_TRUE(lastError().contains(QLatin1String("ORA-01017"))) << lastError().toStdString();
    EXPECT_EQ(seam.texts(MessageKind::Error), QStringList{lastError()}) << "shown in the standard error box";
    ASSERT_TRUE(isStarted());
    EXPECT_FALSE(Global_Library->DBXConnection.isOpen());

    seam.clear();
    sync(QStringLiteral("DEFAULT COMPANY=2"));
    EXPECT_EQ(lastError(), QString());
    EXPECT_TRUE(seam.messages().empty());
    EXPECT_EQ(workingCompany(), 2.0);

    runExport("SetEmpresa", [] { SetEmpresa(3); });
    EXPECT_EQ(lastError(), QString());
    EXPECT_EQ(workingCompany(), 3.0);
    // SetEmpresa changes the session alone: the working company goes from 2 to 3 while the
    // connection keeps the 2 it was opened with.
    EXPECT_EQ(Global_Library->DBXConnection.param(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("2"));
}

TEST_F(Library, ExportsBeforeTheSessionFailCleanly)
{
    runExport("SetEmpresa", [] { SetEmpresa(1); });
    EXPECT_FALSE(lastError().isEmpty());
    EXPECT_EQ(lastErrorExport(), QStringLiteral("SetEmpresa"));

    // Started, but the connection did not open: the library says so in its own words.
    sync(QStringLiteral("DEFAULT COMPANY=1"), QStringLiteral("errada"));
    // Drops the earlier errors, which makes the count below exact: one from SetEmpresa and one
    // from each of the two window modes give 3.
    seam.clear();
    runExport("SetEmpresa", [] { SetEmpresa(1); });
    EXPECT_EQ(lastError(), QStringLiteral("A conexão com o banco de dados não está aberta: chame DBSyncXE primeiro."));

    // The clock cannot be read: the error is shown and the window destroyed, in both modes.
    for (bool modal : {false, true}) {
        runExport("Ex_F_RMapeamentoCamaraResfriamentoV6", [modal] { Ex_F_RMapeamentoCamaraResfriamentoV6(modal); });
        EXPECT_FALSE(lastError().isEmpty()) << modal;
        EXPECT_EQ(F_RMapeamentoCamaraResfriamentoV6(), nullptr) << modal;
        EXPECT_EQ(g_lastProbe, nullptr) << modal;
    }
    EXPECT_EQ(seam.texts(MessageKind::Error).size(), 3);
    // An unreadable clock must not be taken for a wrong one, which would show the clock warning
    // instead of the error.
    EXPECT_TRUE(seam.texts(MessageKind::Warning).isEmpty());
    for (const QString &text : seam.texts(MessageKind::Error))
        EXPECT_EQ(text, QStringLiteral("A conexão com o banco de dados não está aberta: chame DBSyncXE primeiro."));
}

// After LibExit only unloading is allowed: an export is refused with a clear error,
// creates no window and does not start the library again.
TEST_F(Library, ExportsAfterLibExitAreRefusedAndStartNothing)
{
    sync();
    ASSERT_EQ(lastError(), QString());
    LibExit();
    ASSERT_FALSE(isStarted());
    const QString refused = QStringLiteral("A biblioteca não foi iniciada: chame DBSyncXE primeiro.");
    const struct
    {
        const char *name;
        std::function<void()> call;
    } exports[] = {
        {"SetEmpresa", [] { SetEmpresa(2); }},
        {"Ex_F_RMapeamentoCamaraResfriamentoV6 modeless", [] { Ex_F_RMapeamentoCamaraResfriamentoV6(false); }},
        {"Ex_F_RMapeamentoCamaraResfriamentoV6 modal", [] { Ex_F_RMapeamentoCamaraResfriamentoV6(true); }},
        {"Ex_F_RMapaRegistroPHV6 modeless", [] { Ex_F_RMapaRegistroPHV6(false); }},
    };
    for (const auto &e : exports) {
        // Cleared for each call, so the one-item list below means this call reported exactly once.
        seam.clear();
        runExport(e.name, e.call);
        EXPECT_EQ(lastError(), refused) << e.name;
        EXPECT_EQ(seam.texts(MessageKind::Error), QStringList{refused}) << e.name;
        EXPECT_FALSE(isStarted()) << e.name;
        EXPECT_EQ(applicationWindow(), nullptr) << e.name;
        EXPECT_EQ(F_PesquisaGlobal7(), nullptr) << e.name;
        EXPECT_EQ(g_lastProbe, nullptr) << e.name;
    }
    EXPECT_EQ(g_probeShows, 0);
}

// A second DBSyncXE while report windows are open: a good text moves every window to the
// new session, a bad one is reported and the windows keep working on the old one.
TEST_F(Library, SecondDBSyncXEGoodThenBadWithModelessWindowsOpen)
{
    SuiteFixture second;
    sync(QStringLiteral("DEFAULT COMPANY=1"));
    runExport("Ex_F_RMapaRegistroPHV6", [] { Ex_F_RMapaRegistroPHV6(false); });
    runExport("Ex_F_RMapeamentoCamaraResfriamentoV6", [] { Ex_F_RMapeamentoCamaraResfriamentoV6(false); });
    QPointer<QWidget> r10 = F_RMapaRegistroPHV6();
    QPointer<ProbeWindow> r08 = g_lastProbe;
    ASSERT_TRUE(r10 && r08);
    auto *imprime = r10->findChild<QToolButton *>(QStringLiteral("B_Imprime"));
    ASSERT_NE(imprime, nullptr);

    runExport("DBSyncXE", [&] {
        DBSyncXE(
            QStringLiteral("SERVER NAME=%1\nUSER NAME=VORAN\nPASSWORD=voran\nDEFAULT COMPANY=3").arg(second.server()));
    });
    ASSERT_EQ(lastError(), QString());
    EXPECT_EQ(workingCompany(), 3.0);

    const QString mistyped[] = {
        QStringLiteral("SERVER NAME=%1\nUSER NAME=VORAN\nPASSWORD=errada").arg(suite.server()),
        QStringLiteral("SERVER NAME=%1x\nUSER NAME=VORAN\nPASSWORD=voran").arg(suite.server()),
    };
    for (const QString &text : mistyped) {
        seam.clear();
        runExport("DBSyncXE", [&] { DBSyncXE(text); });
        EXPECT_FALSE(lastError().isEmpty()) << "a failed reconnect is reported";
        EXPECT_EQ(seam.texts(MessageKind::Error).size(), 1);
        ASSERT_TRUE(Global_Library->DBXConnection.isOpen());
        EXPECT_EQ(workingCompany(), 3.0) << "the working session stays";

        // The open windows and the next exports go on with it.
        seam.clear();
        imprime->click(); // runs R10's report query, then the print dialog (cancelled)
        EXPECT_TRUE(seam.texts(MessageKind::Error).isEmpty()) << seam.texts(MessageKind::Error).join(u'|').toStdString();
        EXPECT_EQ(seam.printDialogs().size(), 1u);
        runExport("SetEmpresa", [] { SetEmpresa(2); });
        EXPECT_EQ(lastError(), QString());
        // The modal run needs the old session too, because it compares the clocks before it shows
        // the window.
        ModalCloser closer;
        closer.arm();
        runExport("Ex_F_RMapeamentoCamaraResfriamentoV6", [] { Ex_F_RMapeamentoCamaraResfriamentoV6(true); });
        EXPECT_EQ(lastError(), QString());
        EXPECT_EQ(closer.closed, 1);
        // Undoes the 2 set above, so the next bad text is again checked against 3.
        runExport("SetEmpresa", [] { SetEmpresa(3); });
    }
    EXPECT_TRUE(r10 && r08) << "the modeless windows stay open";
    EXPECT_TRUE(r10->isVisible());
}

TEST_F(Library, ModelessWindowsStayOpenAndTheReferenceNamesTheLast)
{
    // Five hours is past the three-hour tolerance, so a comparison would leave a warning and fail
    // the empty-messages check below.
    suite.setClockOffset(5LL * 3600 * 1000); // modeless calls do not compare clocks
    sync();
    runExport("Ex_F_RMapeamentoCamaraResfriamentoV6", [] { Ex_F_RMapeamentoCamaraResfriamentoV6(false); });
    QPointer<ProbeWindow> first = g_lastProbe;
    runExport("Ex_F_RMapeamentoCamaraResfriamentoV6", [] { Ex_F_RMapeamentoCamaraResfriamentoV6(false); });
    QPointer<ProbeWindow> second = g_lastProbe;
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(F_RMapeamentoCamaraResfriamentoV6(), second.data());
    EXPECT_TRUE(seam.messages().empty());

    // Has to end both windows, including the first, which the reference no longer names.
    LibExit();
    EXPECT_TRUE(!first && !second) << "LibExit ends the modeless windows";
}

TEST_F(Library, ModalWindowRunsWhenTheClocksAgreeAndIsDestroyedAfter)
{
    // 10,800,000 ms is the inclusive limit and this gives 10,798,000; the two seconds leave room
    // for the time that passes between the two clock readings.
    suite.setClockOffset(3LL * 3600 * 1000 - 2000);
    sync();
    for (int report = 0; report < 2; ++report) {
        // A fresh closer per round, since closed must be 1 for each report and one arm() serves
        // one window.
        ModalCloser closer;
        closer.arm();
        if (report == 0)
            runExport("Ex_F_RMapeamentoCamaraResfriamentoV6", [] { Ex_F_RMapeamentoCamaraResfriamentoV6(true); });
        else
            runExport("Ex_F_RMapaRegistroPHV6", [] { Ex_F_RMapaRegistroPHV6(true); }); // a QDialog window
        EXPECT_EQ(lastError(), QString());
        EXPECT_EQ(closer.closed, 1);
        EXPECT_TRUE(closer.wasVisible);
        EXPECT_EQ(closer.seen, nullptr) << "destroyed when the modal run ends";
    }
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(Library, ModalWindowIsRefusedUnseenWhenTheServerClockIsOff)
{
    // 4 h is 14,400,000 ms, beyond the 10,800,000 ms limit, and both signs are tried because a
    // server behind is refused like one ahead.
    for (qint64 offset : {4LL * 3600 * 1000, -4LL * 3600 * 1000}) {
        SuiteFixture skewed;
        skewed.setClockOffset(offset);
        // This text gives no DEFAULT COMPANY, and the session must open without it. In the second
        // round it replaces the session of the first.
        runExport("DBSyncXE", [&] {
            DBSyncXE(QStringLiteral("SERVER NAME=%1\nUSER NAME=VORAN\nPASSWORD=voran").arg(skewed.server()));
        });
        ASSERT_EQ(lastError(), QString());
        seam.clear();
        // Set back before the call because the counter runs on from one round to the next.
        g_probeShows = 0;
        // No ModalCloser is armed: a refused window never enters the modal loop, so the call must
        // return by itself.
        runExport("Ex_F_RMapeamentoCamaraResfriamentoV6", [] { Ex_F_RMapeamentoCamaraResfriamentoV6(true); });
        EXPECT_EQ(lastError(), QString()) << "the export returns normally";
        EXPECT_EQ(g_probeShows, 0) << "never shown";
        EXPECT_EQ(seam.texts(MessageKind::Warning), QStringList{kClockWarning});
        EXPECT_EQ(g_lastProbe, nullptr) << "destroyed";
        EXPECT_EQ(F_RMapeamentoCamaraResfriamentoV6(), nullptr);
    }
}
