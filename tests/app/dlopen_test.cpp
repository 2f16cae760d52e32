// The built libvoran_reports loaded with dlopen, as the suite's host loads it, and
// driven only through its five C exports. The host here already has a QApplication
// (the test main's), as an in-process Qt host would; voran-host covers a host without.
#include "printers.h"
#include "stderrcapture.h"
#include "suitefixture.h"

#include "app/voran_reports.h"
#include "platform/oradialect/functioncatalog.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// The library's messages (headless seam lines) in what was written to stderr; Qt's own
// diagnostics are left out.
QString seamMessages(const QString &written)
{
    QStringList messages;
    for (const QString &line : written.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Erro:")) || line.startsWith(QLatin1String("Aviso:"))
            || line.startsWith(QStringLiteral("Informação:")))
            messages << line;
    return messages.join(QLatin1Char('\n'));
}

// The library and this test share the system SQLite, so an automatic extension hands
// the test the handle of every connection the library opens: the test can then ask the
// library's own session for its working company, as a statement of the library would.
sqlite3 *g_lastOpened = nullptr;

int noteConnection(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    g_lastOpened = db;
    return SQLITE_OK;
}

double workingCompanyOf(sqlite3 *db)
{
    const QByteArray sql = "SELECT "
        + voran::oradialect::FunctionCatalog::sqliteName(QStringLiteral("VORAN.PKG_VORAN.GET_EMPRESA")).toUtf8() + "()";
    sqlite3_stmt *st = nullptr;
    double company = -1;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW
        && sqlite3_column_type(st, 0) != SQLITE_NULL)
        company = sqlite3_column_double(st, 0);
    sqlite3_finalize(st);
    return company;
}

struct Exports
{
    VoranDBSyncXEFn DBSyncXE = nullptr;
    VoranSetEmpresaFn SetEmpresa = nullptr;
    VoranReportFn R08 = nullptr;
    VoranReportFn R10 = nullptr;
    VoranLibExitFn LibExit = nullptr;
};

// Closes every modal window that comes up while it lives.
struct ModalCloser : QObject
{
    int closed = 0;
    ModalCloser() { startTimer(10); }
    void timerEvent(QTimerEvent *) override
    {
        if (QWidget *w = QApplication::activeModalWidget()) {
            ++closed;
            w->close();
        }
    }
};

} // namespace

TEST(DlopenedLibrary, HostSequenceFromBadPasswordToUnload)
{
    SuiteFixture suite;
    SuiteFixture::useRolePassword();
    const QByteArray bad =
        QStringLiteral("SERVER NAME=%1\r\nUSER NAME=VORAN\r\nPASSWORD=errada\r\n").arg(suite.server()).toLocal8Bit();
    const QByteArray good = QStringLiteral("server name=%1\nuser name=VORAN\npassword=voran\ndefault company=2\n")
                                .arg(suite.server())
                                .toLocal8Bit();

    void *lib = dlopen(VORAN_REPORTS_LIB, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    Exports x;
    x.DBSyncXE = reinterpret_cast<VoranDBSyncXEFn>(dlsym(lib, "DBSyncXE"));
    x.SetEmpresa = reinterpret_cast<VoranSetEmpresaFn>(dlsym(lib, "SetEmpresa"));
    x.R08 = reinterpret_cast<VoranReportFn>(dlsym(lib, "Ex_F_RMapeamentoCamaraResfriamentoV6"));
    x.R10 = reinterpret_cast<VoranReportFn>(dlsym(lib, "Ex_F_RMapaRegistroPHV6"));
    x.LibExit = reinterpret_cast<VoranLibExitFn>(dlsym(lib, "LibExit"));
    ASSERT_TRUE(x.DBSyncXE && x.SetEmpresa && x.R08 && x.R10 && x.LibExit);
    EXPECT_EQ(dlsym(lib, "_ZN5voran7library9LibExitEv"), nullptr) << "C++ internals stay hidden";

    const int topLevelsBefore = QApplication::topLevelWidgets().size();
    StderrCapture err;

    x.DBSyncXE(0xDEADBEEF, 7, bad.constData());
    EXPECT_TRUE(seamMessages(err.take()).contains(QStringLiteral("Erro: ORA-01017")));

    x.SetEmpresa(3.0); // no session yet: reported, not thrown
    EXPECT_TRUE(seamMessages(err.take()).contains(QStringLiteral("Erro:")));

    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&noteConnection));
    x.DBSyncXE(0, 0, good.constData());
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&noteConnection));
    EXPECT_EQ(seamMessages(err.take()), QString()) << "session opened";
    ASSERT_NE(g_lastOpened, nullptr);
    EXPECT_EQ(workingCompanyOf(g_lastOpened), 2.0) << "set up with DEFAULT COMPANY";
    x.SetEmpresa(3.0);
    EXPECT_EQ(seamMessages(err.take()), QString());
    EXPECT_EQ(workingCompanyOf(g_lastOpened), 3.0) << "switched by SetEmpresa";

    {
        ModalCloser closer;
        x.R08(0, 0x100); // low byte 0: modeless, returns at once
        EXPECT_EQ(closer.closed, 0);
        x.R10(0, 0x201); // low byte 1: modal, returns when closed
        EXPECT_EQ(closer.closed, 1);
    }
    EXPECT_EQ(seamMessages(err.take()), QString());
    EXPECT_GT(QApplication::topLevelWidgets().size(), topLevelsBefore) << "the modeless window is open";

    x.LibExit();
    EXPECT_EQ(seamMessages(err.take()), QString());
    EXPECT_EQ(QApplication::topLevelWidgets().size(), topLevelsBefore) << "LibExit leaves no window behind";
    EXPECT_NE(QApplication::instance(), nullptr) << "the host's application object stays";
    err.stop();
    EXPECT_EQ(dlclose(lib), 0) << dlerror();
}
