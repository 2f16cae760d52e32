// The library's life and its exports, driven in-process through the same export logic
// and error fence the C functions use, with the recording seam.
#include "printers.h"
#include "suitefixture.h"

#include "library/U_Global_Library.h"
#include "library/exportguard.h"
#include "library/launcher.h"
#include "library/lifecycle.h"
#include "library/session.h"
#include "library/windowfactories.h"

#include "framework/uiseam.h"
#include "platform/db/dataset.h"
#include "platform/db/formatsettings.h"
#include "platform/db/query.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>

#include <gtest/gtest.h>

using namespace voran::library;
using voran::framework::MessageKind;
using voran::framework::RecordingSeam;

namespace {

QStringList g_events;
int g_probeShows = 0;

// A report window that notes whether it was ever shown.
class ProbeWindow : public QWidget
{
public:
    explicit ProbeWindow(QWidget *owner) : QWidget(owner) { setObjectName(QStringLiteral("Probe")); }
    int shows = 0;

protected:
    void showEvent(QShowEvent *) override
    {
        ++shows;
        ++g_probeShows;
    }
};

QPointer<ProbeWindow> g_lastProbe;

QWidget *newProbe(QWidget *owner)
{
    g_lastProbe = new ProbeWindow(owner);
    return g_lastProbe;
}

QWidget *newLoggedPesquisa(QWidget *owner)
{
    g_events << QStringLiteral("create F_PesquisaGlobal7 (Global_Library %1)").arg(Global_Library ? "exists" : "missing");
    QWidget *w = newTF_PesquisaGlobal7(owner);
    QObject::connect(w, &QObject::destroyed, [] { g_events << QStringLiteral("destroy F_PesquisaGlobal7"); });
    return w;
}

QWidget *newLoggedPesquisaReport(QWidget *owner)
{
    g_events << QStringLiteral("create F_PesquisaGlobal7Report");
    QWidget *w = newTF_PesquisaGlobal7Report(owner);
    QObject::connect(w, &QObject::destroyed, [] { g_events << QStringLiteral("destroy F_PesquisaGlobal7Report"); });
    return w;
}

// Closes the modal window once it is up; counts what it closed.
struct ModalCloser
{
    int closed = 0;
    QPointer<QWidget> seen;
    bool wasVisible = false;
    void arm()
    {
        QTimer::singleShot(20, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w) {
                arm();
                return;
            }
            seen = w;
            wasVisible = w->isVisible();
            ++closed;
            w->close();
        });
    }
};

class Library : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_events.clear();
        installWindowFactories();
        WindowFactories f = windowFactories();
        f.rMapeamentoCamaraResfriamentoV6 = &newProbe;
        setWindowFactories(f);
        SuiteFixture::useRolePassword();
    }
    void TearDown() override
    {
        LibExit();
        installWindowFactories();
    }
    void sync(const QString &extra = QStringLiteral("DEFAULT COMPANY=1"), const QString &password = QStringLiteral("voran"))
    {
        runExport("DBSyncXE", [&] {
            DBSyncXE(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=VORAN\r\nPASSWORD=%2\r\n%3").arg(suite.server(), password, extra));
        });
    }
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
    WindowFactories f = windowFactories();
    f.pesquisaGlobal7 = &newLoggedPesquisa;
    f.pesquisaGlobal7Report = &newLoggedPesquisaReport;
    setWindowFactories(f);
    voran::FormatSettings::library().shortDateFormat = QStringLiteral("yyyy-MM-dd");

    startUp();
    ASSERT_TRUE(isStarted());
    EXPECT_FALSE(ownsApplication()) << "the host's QApplication is used";
    EXPECT_EQ(Global_Library->parent(), applicationWindow());
    EXPECT_EQ(F_PesquisaGlobal7()->parentWidget(), applicationWindow());
    EXPECT_FALSE(Global_Library->DBXConnection.isOpen()) << "no database access at start-up";
    EXPECT_EQ(voran::FormatSettings::library().shortDateFormat, QStringLiteral("dd/MM/yyyy"));
    QObject::connect(Global_Library, &QObject::destroyed, [] { g_events << QStringLiteral("destroy Global_Library"); });

    startUp(); // idempotent
    LibExit();
    EXPECT_EQ(g_events, (QStringList{QStringLiteral("create F_PesquisaGlobal7 (Global_Library exists)"),
                                     QStringLiteral("create F_PesquisaGlobal7Report"),
                                     QStringLiteral("destroy F_PesquisaGlobal7"),
                                     QStringLiteral("destroy F_PesquisaGlobal7Report"),
                                     QStringLiteral("destroy Global_Library")}));
    EXPECT_EQ(Global_Library, nullptr);
    EXPECT_EQ(F_PesquisaGlobal7(), nullptr);
    EXPECT_EQ(applicationWindow(), nullptr);
}

// The class names the suite's people know, as the real windows carry them.
TEST_F(Library, WindowsCarryTheirFinalClassNames)
{
    auto className = [](QWidget *w) { return QString::fromLatin1(w->metaObject()->className()).section(QStringLiteral("::"), -1); };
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
    EXPECT_EQ(Global_Library->DBXConnection.param(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("2"));
}

TEST_F(Library, ExportsBeforeTheSessionFailCleanly)
{
    runExport("SetEmpresa", [] { SetEmpresa(1); });
    EXPECT_FALSE(lastError().isEmpty());
    EXPECT_EQ(lastErrorExport(), QStringLiteral("SetEmpresa"));

    // The clock cannot be read: the error is shown and the window destroyed, in both modes.
    for (bool modal : {false, true}) {
        runExport("Ex_F_RMapeamentoCamaraResfriamentoV6", [modal] { Ex_F_RMapeamentoCamaraResfriamentoV6(modal); });
        EXPECT_FALSE(lastError().isEmpty()) << modal;
        EXPECT_EQ(F_RMapeamentoCamaraResfriamentoV6(), nullptr) << modal;
        EXPECT_EQ(g_lastProbe, nullptr) << modal;
    }
    EXPECT_EQ(seam.texts(MessageKind::Error).size(), 3);
    EXPECT_TRUE(seam.texts(MessageKind::Warning).isEmpty());
}

TEST_F(Library, ModelessWindowsStayOpenAndTheReferenceNamesTheLast)
{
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

    LibExit();
    EXPECT_TRUE(!first && !second) << "LibExit ends the modeless windows";
}

TEST_F(Library, ModalWindowRunsWhenTheClocksAgreeAndIsDestroyedAfter)
{
    suite.setClockOffset(3LL * 3600 * 1000 - 2000);
    sync();
    for (int report = 0; report < 2; ++report) {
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
    for (qint64 offset : {4LL * 3600 * 1000, -4LL * 3600 * 1000}) {
        SuiteFixture skewed;
        skewed.setClockOffset(offset);
        runExport("DBSyncXE", [&] {
            DBSyncXE(QStringLiteral("SERVER NAME=%1\nUSER NAME=VORAN\nPASSWORD=voran").arg(skewed.server()));
        });
        ASSERT_EQ(lastError(), QString());
        seam.clear();
        g_probeShows = 0;
        runExport("Ex_F_RMapeamentoCamaraResfriamentoV6", [] { Ex_F_RMapeamentoCamaraResfriamentoV6(true); });
        EXPECT_EQ(lastError(), QString()) << "the export returns normally";
        EXPECT_EQ(g_probeShows, 0) << "never shown";
        EXPECT_EQ(seam.texts(MessageKind::Warning), QStringList{kClockWarning});
        EXPECT_EQ(g_lastProbe, nullptr) << "destroyed";
        EXPECT_EQ(F_RMapeamentoCamaraResfriamentoV6(), nullptr);
    }
}
