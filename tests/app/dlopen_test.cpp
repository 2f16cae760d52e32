// The built libvoran_reports loaded with dlopen (LoadLibrary on Windows), as the suite's
// host loads it, and
// driven only through its five C exports. The host here already has a QApplication
// (the test main's), as an in-process Qt host would; voran-host covers a host without.
#include "printers.h"
#include "stderrcapture.h"
#include "suitefixture.h"

#include "app/voran_reports.h"
#include "platform/oradialect/functioncatalog.h"
#include "platform/suitedb/accounts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>

#if defined(_WIN32)
#    include <windows.h>
#else
#    include <dlfcn.h>
#endif

namespace {

// The host's three library calls: dlopen/dlsym/dlclose, or LoadLibrary/GetProcAddress/FreeLibrary.
#if defined(_WIN32)
using Library = HMODULE;
Library openLibrary(const char *path) { return LoadLibraryA(path); }
void *findSymbol(Library lib, const char *name) { return reinterpret_cast<void *>(GetProcAddress(lib, name)); }
bool closeLibrary(Library lib) { return FreeLibrary(lib) != 0; }
std::string loadError() { return "Windows error " + std::to_string(GetLastError()); }
#else
using Library = void *;
Library openLibrary(const char *path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
void *findSymbol(Library lib, const char *name) { return dlsym(lib, name); }
bool closeLibrary(Library lib) { return dlclose(lib) == 0; }
std::string loadError()
{
    const char *e = dlerror();
    return e ? e : "";
}
#endif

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

Exports exportsOf(Library lib)
{
    Exports x;
    x.DBSyncXE = reinterpret_cast<VoranDBSyncXEFn>(findSymbol(lib, "DBSyncXE"));
    x.SetEmpresa = reinterpret_cast<VoranSetEmpresaFn>(findSymbol(lib, "SetEmpresa"));
    x.R08 = reinterpret_cast<VoranReportFn>(findSymbol(lib, "Ex_F_RMapeamentoCamaraResfriamentoV6"));
    x.R10 = reinterpret_cast<VoranReportFn>(findSymbol(lib, "Ex_F_RMapaRegistroPHV6"));
    x.LibExit = reinterpret_cast<VoranLibExitFn>(findSymbol(lib, "LibExit"));
    return x;
}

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

    Library lib = openLibrary(VORAN_REPORTS_LIB);
    ASSERT_NE(lib, nullptr) << loadError();
    const Exports x = exportsOf(lib);
    ASSERT_TRUE(x.DBSyncXE && x.SetEmpresa && x.R08 && x.R10 && x.LibExit);
    EXPECT_EQ(findSymbol(lib, "_ZN5voran7library9LibExitEv"), nullptr) << "C++ internals stay hidden";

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
    EXPECT_TRUE(closeLibrary(lib)) << loadError();
}

// The connection text comes in the system's 8-bit encoding: the ANSI code page on Windows
// (CP1252 on the plant's desktops), the locale's codeset on Linux. A database path and a
// password with Latin-1 letters must arrive intact, or the file is not found / the login fails.
TEST(DlopenedLibrary, LatinLettersOfPathAndPasswordInTheSystemEncoding)
{
    SuiteFixture suite;
    SuiteFixture::useRolePassword();
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Câmara frigorífica"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/suíte.db");
    ASSERT_TRUE(QFile::copy(suite.path(), path));
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        voran::suitedb::accounts::createUser(db, QStringLiteral("JOÃO"), QStringLiteral("Açúcar-é1"));
        voran::suitedb::accounts::grantCompany(db, QStringLiteral("JOÃO"), 2);
        sqlite3_close(db);
    }
    const auto text = [&](const QString &password) {
        return QStringLiteral("SERVER NAME=sqlite:%1\r\nUSER NAME=JOÃO\r\nPASSWORD=%2\r\nDEFAULT COMPANY=2\r\n")
            .arg(path, password)
            .toLocal8Bit();
    };
    const QByteArray good = text(QStringLiteral("Açúcar-é1"));
#if defined(_WIN32)
    ASSERT_TRUE(good.contains("A\xE7\xFA"
                              "car-\xE9"
                              "1"))
        << "the ANSI code page is CP1252 here";
#endif

    Library lib = openLibrary(VORAN_REPORTS_LIB);
    ASSERT_NE(lib, nullptr) << loadError();
    const Exports x = exportsOf(lib);
    ASSERT_TRUE(x.DBSyncXE && x.LibExit);
    StderrCapture err;
    // The same letters without their accents are another password.
    x.DBSyncXE(0, 0, text(QStringLiteral("Acucar-e1")).constData());
    EXPECT_TRUE(seamMessages(err.take()).contains(QStringLiteral("Erro: ORA-01017")));

    g_lastOpened = nullptr;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&noteConnection));
    x.DBSyncXE(0, 0, good.constData());
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&noteConnection));
    EXPECT_EQ(seamMessages(err.take()), QString()) << "the file found and the password taken";
    ASSERT_NE(g_lastOpened, nullptr);
    EXPECT_EQ(workingCompanyOf(g_lastOpened), 2.0);
    x.LibExit();
    err.stop();
    EXPECT_TRUE(closeLibrary(lib)) << loadError();
}

#if defined(__i386__)

namespace {

// The host's register calling form written out by hand, not through the header's
// attributes: the first three 32-bit arguments in EAX, EDX, ECX, further ones pushed, and
// the callee removes what was pushed. Each returns how far ESP moved over the call: 0 when
// the callee cleaned up as the host expects.
int32_t callInRegisters(void *fn, uint32_t eax, uint32_t edx, uint32_t ecx)
{
    int32_t moved = int32_t(eax);
    asm volatile("mov %%esp, %%edi\n\t"
                 "call *%%esi\n\t"
                 "mov %%esp, %%eax\n\t"
                 "sub %%edi, %%eax\n\t"
                 "mov %%edi, %%esp\n\t"
                 : "+a"(moved), "+d"(edx), "+c"(ecx)
                 : "S"(fn)
                 : "edi", "memory", "cc");
    return moved;
}

int32_t callWithDouble(void *fn, double value)
{
    uint32_t words[2];
    std::memcpy(words, &value, sizeof words);
    int32_t moved = 0;
    uint32_t high = words[1];
    uint32_t junk = 0x5A5A5A5A; // nothing rides in ECX
    asm volatile("mov %%esp, %%edi\n\t"
                 "push %%edx\n\t"
                 "push %%ebx\n\t"
                 "call *%%esi\n\t"
                 "mov %%esp, %%eax\n\t"
                 "sub %%edi, %%eax\n\t"
                 "mov %%edi, %%esp\n\t"
                 : "=a"(moved), "+d"(high), "+c"(junk)
                 : "S"(fn), "b"(words[0])
                 : "edi", "memory", "cc");
    return moved;
}

} // namespace

TEST(DlopenedLibrary, RegisterCallingFormAsTheHostCalls)
{
    SuiteFixture suite;
    SuiteFixture::useRolePassword();
    const QByteArray text =
        QStringLiteral("SERVER NAME=%1\r\nUSER NAME=VORAN\r\nPASSWORD=voran\r\nDEFAULT COMPANY=1\r\n")
            .arg(suite.server())
            .toLocal8Bit();
    Library lib = openLibrary(VORAN_REPORTS_LIB);
    ASSERT_NE(lib, nullptr) << loadError();
    void *dbSync = findSymbol(lib, "DBSyncXE");
    void *setEmpresa = findSymbol(lib, "SetEmpresa");
    void *r08 = findSymbol(lib, "Ex_F_RMapeamentoCamaraResfriamentoV6");
    void *libExit = findSymbol(lib, "LibExit");
    ASSERT_TRUE(dbSync && setEmpresa && r08 && libExit);
    const int topLevelsBefore = QApplication::topLevelWidgets().size();
    StderrCapture err;

    g_lastOpened = nullptr;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&noteConnection));
    EXPECT_EQ(callInRegisters(dbSync, 0xDEADBEEF, 7, uint32_t(reinterpret_cast<uintptr_t>(text.constData()))), 0);
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&noteConnection));
    EXPECT_EQ(seamMessages(err.take()), QString()) << "the text arrived in ECX";
    ASSERT_NE(g_lastOpened, nullptr);
    EXPECT_EQ(workingCompanyOf(g_lastOpened), 1.0);

    EXPECT_EQ(callWithDouble(setEmpresa, 3.0), 0) << "SetEmpresa removes its 8-byte double";
    EXPECT_EQ(seamMessages(err.take()), QString());
    EXPECT_EQ(workingCompanyOf(g_lastOpened), 3.0) << "the double arrived on the stack";

    {
        ModalCloser closer;
        EXPECT_EQ(callInRegisters(r08, 1, 0x100, 0x5A5A5A5A), 0); // modal flag in EDX: low byte 0
        EXPECT_EQ(closer.closed, 0) << "modeless: returned at once";
        EXPECT_EQ(callInRegisters(r08, 0, 1, 0x5A5A5A5A), 0);
        EXPECT_EQ(closer.closed, 1) << "modal: returned when its window closed";
    }
    EXPECT_GT(QApplication::topLevelWidgets().size(), topLevelsBefore);
    EXPECT_EQ(callInRegisters(libExit, 0x5A5A5A5A, 0x5A5A5A5A, 0x5A5A5A5A), 0);
    EXPECT_EQ(seamMessages(err.take()), QString());
    EXPECT_EQ(QApplication::topLevelWidgets().size(), topLevelsBefore);
    err.stop();
    EXPECT_TRUE(closeLibrary(lib)) << loadError();
}

#endif
