// The session set-up of DBXConnection and the shared routines, on embedded databases:
// a plain file whose set-up procedures record their calls (to see order and values),
// and a suite database (to see the session the way the reports will).
#include "printers.h"
#include "suitefixture.h"

#include "session/U_Global_Library.h"
#include "session/U_VORAN7.h"
#include "session/connectiontext.h"
#include "app/startlibrary.h"
#include "app/sessionexports.h"
#include "session/connectsession.h"

#include "platform/db/dataset.h"
#include "platform/db/embeddedbackend.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/oradialect/functioncatalog.h"
#include "platform/suitedb/suiteadmin.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

using namespace voran::app;
using namespace voran::session;
using voran::db::Connection;
using voran::db::Query;
using voran::db::Value;

namespace {

// --- recording procedures for files whose name contains "recording" -------------------

std::vector<std::string> g_calls;
// Makes recordRole answer with an error after it has noted the call. SetUp sets it back to false
// before each test, so a test that wants the failure sets it in its body, before it connects.
bool g_roleFails = false;

// sqlite3_value_text gives a null pointer for SQL NULL, and a std::string can't be built from one,
// so NULL is recorded as an empty text. The copy also outlives the argument, whose buffer belongs
// to SQLite.
std::string text(sqlite3_value *v)
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return t ? t : "";
}

// The call is recorded before the outcome is chosen, so a refused role still shows in g_calls. The
// length -1 tells SQLite to measure the message itself up to its terminator.
void recordRole(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    g_calls.push_back("SET ROLE " + text(argv[0]) + " IDENTIFIED BY " + text(argv[1]));
    if (g_roleFails)
        sqlite3_result_error(ctx, "ORA-01979: missing or invalid password for role 'VORAN_USER'", -1);
    else
        sqlite3_result_null(ctx);
}

void recordNls(sqlite3_context *ctx, int, sqlite3_value **)
{
    g_calls.push_back("SET_NLS_PARAMETERS");
    sqlite3_result_null(ctx);
}

void recordCompany(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // sqlite3_value_double would turn an integer 12 into 12.0 as well, so the recorded number
    // alone can't show how the argument was passed. Asking for the storage class first keeps that
    // difference: a real 12 is recorded as "SET_EMPRESA 12.000000 double", an integer one as "not
    // double".
    const bool isDouble = sqlite3_value_type(argv[0]) == SQLITE_FLOAT;
    // QByteArray::number, not std::to_string: the text must not follow the C locale (pt_BR).
    g_calls.push_back("SET_EMPRESA " + QByteArray::number(sqlite3_value_double(argv[0]), 'f', 6).toStdString()
                      + (isDouble ? " double" : " not double"));
    sqlite3_result_null(ctx);
}

void registerRecordingProcedures()
{
    // SetUp calls this before each recording test, but the flag lets the extension be added only
    // once per process.
    static bool done = false;
    if (done)
        return;
    done = true;
    voran::db::EmbeddedBackend::addExtension(
        QStringLiteral("library-test-recording"), [](voran::db::EmbeddedBackend::OpenContext &c) {
            // The recorders go only into connections whose Database parameter contains
            // "recording". SetUp names its file recording.db for this reason; rename one without
            // the other and the tests would record nothing.
            if (!c.connection.param(QStringLiteral("Database")).contains(QLatin1String("recording")))
                return;
            // The argument count serves as both minimum and maximum, so each recorder accepts
            // exactly the number of arguments it reads from argv.
            auto procedure = [&](const char *name, int args, voran::oradialect::FunctionDef::Impl impl) {
                voran::oradialect::FunctionDef f;
                f.oracleName = QString::fromLatin1(name);
                f.minArgs = f.maxArgs = args;
                f.procedure = true;
                f.impl = impl;
                c.catalog.add(f);
            };
            procedure("SYS.SET_ROLE", 2, recordRole);
            procedure("VORAN.SET_NLS_PARAMETERS", 0, recordNls);
            procedure("VORAN.PKG_VORAN.SET_EMPRESA", 1, recordCompany);
        });
}

class RecordingSetUp : public ::testing::Test
{
protected:
    // The call list, the failure switch and the VORAN_ROLE_PASSWORD environment variable all
    // outlive a test, so each is put back here. Without that, a test that changes the role
    // password would make the next one fail.
    void SetUp() override
    {
        registerRecordingProcedures();
        g_calls.clear();
        g_roleFails = false;
        SuiteFixture::useRolePassword();
        // The library opens existing SQLite files that hold the suite's filter-list table.
        const QString path = dir.filePath(QStringLiteral("recording.db"));
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // The quotes make VORAN.CLAUSULA_IN one table name with a dot in it. Unquoted, SQLite
        // would read VORAN as the name of an attached database and refuse the statement.
        ASSERT_EQ(sqlite3_exec(
                      db, "CREATE TABLE \"VORAN.CLAUSULA_IN\" (CHAVE NUMBER, NUMERO NUMBER, DATA DATE, CARACTER TEXT)",
                      nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
        server = QStringLiteral("sqlite:") + path;
    }
    // Connects without a user name or password line unless extraLines brings one; several extra
    // lines are separated by line feeds. An error from connectSession passes through to the test.
    void connect(TGlobal_Library &module, const QString &extraLines)
    {
        connectSession(module.DBXConnection,
                       ConnectionText::parse(QStringLiteral("SERVER NAME=") + server + QLatin1Char('\n') + extraLines));
    }
    // The directory is removed with the fixture, after the test body has ended and its local
    // module has been destroyed.
    QTemporaryDir dir;
    QString server;
};

// The entry recordRole writes for the regular role password. Both spell the statement out by hand,
// so a change to the wording in one has to be made in the other.
std::string roleCall() { return std::string("SET ROLE VORAN_USER IDENTIFIED BY ") + SuiteFixture::kRolePassword; }

// --- the suite database -----------------------------------------------------------------

class SuiteSession : public ::testing::Test
{
protected:
    // The suite member already exists when this runs, because the test object is constructed
    // before SetUp is called. What is set here therefore applies to the connections a test opens,
    // not to the building of the suite.
    void SetUp() override
    {
        startLibrary();
        SuiteFixture::useRolePassword();
    }
    // Logs in with the right user and password. The two-argument arg() fills both markers in one
    // pass, so a percent sign in the server text can't be mistaken for the second marker.
    void connect(TGlobal_Library &module, const QString &extraLines = QString())
    {
        connectSession(
            module.DBXConnection,
            ConnectionText::parse(
                QStringLiteral("SERVER NAME=%1\nUSER NAME=VORAN\nPASSWORD=voran\n%2").arg(suite.server(), extraLines)));
    }
    // Reads the first column of the first row without checking that there is one, so the query
    // must return a row. The callers use COUNT(*) or a plain SELECT from DUAL, which give one.
    static Value scalar(Connection &c, const QString &sql)
    {
        Query q(c);
        q.setSql(sql);
        voran::db::DataSet rows = q.open();
        return rows.valueAt(0, 0);
    }
    SuiteFixture suite;
};

} // namespace

TEST_F(RecordingSetUp, RoleThenLanguageThenCompanyAsADouble)
{
    TGlobal_Library module;
    connect(module, QStringLiteral("DEFAULT COMPANY=12"));
    EXPECT_TRUE(module.DBXConnection.isOpen());
    // Comparing the whole list checks the order and also that no fourth call was made. The word
    // "double" matters too: an integer 12 would be recorded differently.
    EXPECT_EQ(g_calls, (std::vector<std::string>{roleCall(), "SET_NLS_PARAMETERS", "SET_EMPRESA 12.000000 double"}));
}

TEST_F(RecordingSetUp, AbsentEmptyOrNonNumericCompanyIsZero)
{
    // A text that isn't a number gives 0 instead of an error. "12.5" belongs here because the
    // library's numbers take a decimal comma: the point spoils the whole text, which becomes 0 and
    // not 12.
    for (const QString &lines : {QString(), QStringLiteral("DEFAULT COMPANY="), QStringLiteral("DEFAULT COMPANY=doze"),
                                 QStringLiteral("default company=12.5")}) {
        g_calls.clear();
        TGlobal_Library module;
        connect(module, lines);
        // A fatal check, since reading g_calls[2] from a shorter list would be undefined.
        ASSERT_EQ(g_calls.size(), 3u) << lines.toStdString();
        EXPECT_EQ(g_calls[2], "SET_EMPRESA 0.000000 double") << lines.toStdString();
    }
}

TEST_F(RecordingSetUp, EveryReconnectionRunsTheSetUpWithTheCompanyOfTheParameters)
{
    TGlobal_Library module;
    connect(module, QStringLiteral("DEFAULT COMPANY=4"));
    module.SetEmpresa(9);
    module.DBXConnection.close();
    module.DBXConnection.open();
    // Seven entries: three from the first open with company 4, one from SetEmpresa(9), and three
    // from the second open, again with 4. The company chosen during the session is thus lost on a
    // reconnection, which goes back to the parameter.
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{roleCall(), "SET_NLS_PARAMETERS", "SET_EMPRESA 4.000000 double",
                                        "SET_EMPRESA 9.000000 double", roleCall(), "SET_NLS_PARAMETERS",
                                        "SET_EMPRESA 4.000000 double"}));
    EXPECT_EQ(module.DBXConnection.param(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("4"))
        << "SetEmpresa leaves the parameter alone";
}

TEST_F(RecordingSetUp, RoleFailureStopsTheSetUpAndReachesTheCaller)
{
    g_roleFails = true;
    TGlobal_Library module;
    try {
        connect(module, QStringLiteral("DEFAULT COMPANY=12"));
        FAIL() << "the open succeeded";
    } catch (const voran::db::Error &e) {
        // The message has to carry both the engine's own code and the name of the setting to
        // correct, but not the password that was tried.
        EXPECT_TRUE(e.message().contains(QLatin1String("ORA-01979"))) << e.what();
        EXPECT_TRUE(e.message().contains(QLatin1String("VORAN_ROLE_PASSWORD"))) << e.what();
        EXPECT_FALSE(e.message().contains(QLatin1String(SuiteFixture::kRolePassword))) << "the password is never shown";
    }
    // One entry only: the refused role ended the set-up before the language and company calls, and
    // the connection was closed again.
    EXPECT_EQ(g_calls, std::vector<std::string>{roleCall()});
    EXPECT_FALSE(module.DBXConnection.isOpen());
}

TEST_F(RecordingSetUp, RolePasswordSettingMissingOrUnsafeFailsNamingTheSetting)
{
    // The set flag separates a variable that is absent from one that is present but empty; both
    // must fail. The other values break the form of capitals and digits with small letters, a
    // quote, a space or an accented letter.
    const struct
    {
        const char *value;
        bool set;
    } cases[] = {{nullptr, false},      {"", true},        {"lowercase", true},
                 {"ABC' OR 1=1", true}, {"ABC DEF", true}, {"ÁBC", true}};
    for (const auto &c : cases) {
        if (c.set)
            qputenv("VORAN_ROLE_PASSWORD", c.value);
        else
            qunsetenv("VORAN_ROLE_PASSWORD");
        g_calls.clear();
        TGlobal_Library module;
        try {
            connect(module, QString());
            ADD_FAILURE() << "opened with " << (c.value ? c.value : "(unset)");
        } catch (const voran::db::Error &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("VORAN_ROLE_PASSWORD"))) << e.what();
            // An empty value is left out because every string contains the empty string, so the
            // check would fail whatever the message said.
            if (c.value && *c.value) {
                EXPECT_FALSE(e.message().contains(QString::fromUtf8(c.value))) << e.what();
            }
        }
        // The setting is judged before the role statement is sent; otherwise recordRole would have
        // left an entry.
        EXPECT_TRUE(g_calls.empty()) << "no statement runs";
        EXPECT_FALSE(module.DBXConnection.isOpen());
    }
}

TEST_F(RecordingSetUp, SecondConnectionStaysClosedAndCopiesTheMainParametersWhenOpened)
{
    TGlobal_Library module;
    connect(module, QStringLiteral("USER NAME=voran\nDEFAULT COMPANY=12"));
    EXPECT_FALSE(module.SQLconectionThreads.isOpen());
    // Drops the three calls made by the main connection, so that whatever is recorded from here on
    // comes from the second one.
    g_calls.clear();
    module.SQLconectionThreads.open();
    // The line SERVER NAME of the connection text ends up in the parameter Database, and USER NAME
    // in User_Name, while DEFAULT COMPANY keeps its name. The second connection has them although
    // only the main one was given the text.
    EXPECT_EQ(module.SQLconectionThreads.param(QStringLiteral("Database")), server);
    EXPECT_EQ(module.SQLconectionThreads.param(QStringLiteral("User_Name")), QStringLiteral("voran"));
    EXPECT_EQ(module.SQLconectionThreads.param(QStringLiteral("DEFAULT COMPANY")), QStringLiteral("12"));
    EXPECT_EQ(module.SQLconectionThreads.param(QStringLiteral("EnableBCD")), QStringLiteral("False"));
    EXPECT_TRUE(g_calls.empty()) << "the second connection runs no set-up";
}

TEST_F(RecordingSetUp, CreatingTheModuleTouchesNoDatabase)
{
    QFile file(dir.filePath(QStringLiteral("recording.db")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are kept for comparison and the file is closed before the module is created, so
    // the test's own handle can't influence the result. Reopening it afterwards reads from the
    // start again.
    const QByteArray before = file.readAll();
    file.close();
    TGlobal_Library module;
    EXPECT_FALSE(module.DBXConnection.isOpen());
    EXPECT_FALSE(module.SQLconectionThreads.isOpen());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(SuiteSession, SessionIsSetUpWithTheCompanyAndTheLanguageSettings)
{
    TGlobal_Library module;
    connect(module, QStringLiteral("DEFAULT COMPANY=12"));
    EXPECT_EQ(scalar(module.DBXConnection, QStringLiteral("SELECT VORAN.PKG_VORAN.GET_EMPRESA FROM DUAL")).toDouble(),
              12.0);
    // The decimal comma shows that the language settings reached the session: the same number
    // written with a point would mean they had not.
    EXPECT_EQ(scalar(module.DBXConnection, QStringLiteral("SELECT TO_CHAR(1.5) FROM DUAL")).toString(),
              QStringLiteral("1,5"));

    module.SetEmpresa(2);
    EXPECT_EQ(scalar(module.DBXConnection, QStringLiteral("SELECT VORAN.PKG_VORAN.GET_EMPRESA FROM DUAL")).toDouble(),
              2.0);
}

TEST_F(SuiteSession, WithoutDefaultCompanyTheWorkingCompanyIsZero)
{
    TGlobal_Library module;
    connect(module);
    EXPECT_EQ(scalar(module.DBXConnection, QStringLiteral("SELECT VORAN.PKG_VORAN.GET_EMPRESA FROM DUAL")).toDouble(),
              0.0);
}

// The two passwords come from different places: the user's from the connection text, the role's
// from the environment. The first part writes its own text because connect() supplies the correct
// user password.
TEST_F(SuiteSession, WrongUserPasswordOrRolePasswordFailsTheOpen)
{
    TGlobal_Library module;
    EXPECT_THROW(
        connectSession(module.DBXConnection,
                       ConnectionText::parse(
                           QStringLiteral("SERVER NAME=%1\nUSER NAME=VORAN\nPASSWORD=errada").arg(suite.server()))),
        voran::db::Error);
    EXPECT_FALSE(module.DBXConnection.isOpen());

    // Capitals only, so the value has the accepted form and is refused by the database with
    // ORA-01979, not by the check on the setting.
    qputenv("VORAN_ROLE_PASSWORD", "WRONGROLEPASSWORD");
    try {
        connect(module);
        FAIL() << "opened with a wrong role password";
    } catch (const voran::db::Error &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("ORA-01979"))) << e.what();
        EXPECT_TRUE(e.message().contains(QLatin1String("VORAN_ROLE_PASSWORD"))) << e.what();
        EXPECT_FALSE(e.message().contains(QLatin1String("WRONGROLEPASSWORD"))) << e.what();
    }
    EXPECT_FALSE(module.DBXConnection.isOpen());
}

TEST_F(SuiteSession, ClausulaInListsAreWrittenByKind)
{
    TGlobal_Library module;
    connect(module, QStringLiteral("DEFAULT COMPANY=1"));
    Connection &c = module.DBXConnection;
    DeleteClausulaIn(c, 5); // a key without rows
    InsertClausulaIn(c, 1, Value::fromInt32(101));
    InsertClausulaIn(c, 1, Value::fromDouble(102.5));
    InsertClausulaIn(c, 3, Value::fromText(QStringLiteral("UE")));
    InsertClausulaIn(c, 3, Value::fromAnsiText("CN"));
    InsertClausulaIn(c, 4, Value::fromDate(QDate(2024, 3, 5)));
    // Refused kinds throw and leave no row behind; the five rows read below are exactly the five
    // accepted inserts.
    EXPECT_THROW(InsertClausulaIn(c, 1, Value::fromBool(true)), std::runtime_error);
    EXPECT_THROW(InsertClausulaIn(c, 1, Value::fromInt64(7)), std::runtime_error);

    Query q(c);
    // Ordering by the values makes the result independent of insertion order. Both rows of key 3
    // have no NUMERO, so CARACTER decides and CN comes before UE, although UE was inserted first.
    q.setSql(QStringLiteral("SELECT CHAVE, NUMERO, DATA, CARACTER "
                            "FROM VORAN.CLAUSULA_IN ORDER BY CHAVE, NUMERO, CARACTER"));
    voran::db::DataSet rows = q.open();
    QStringList got;
    // Columns without a value become empty between the bars, so "1|101||" shows that only the key
    // and NUMERO were filled. A value written to the wrong column would move to another place in
    // the text.
    for (rows.first(); !rows.eof(); rows.next())
        got << QStringList{rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                           rows.value(3).toString()}
                   .join(QLatin1Char('|'));
    EXPECT_EQ(got,
              (QStringList{QStringLiteral("1|101||"), QStringLiteral("1|102.5||"), QStringLiteral("3|||CN"),
                           QStringLiteral("3|||UE"), QStringLiteral("4||2024-03-05 00:00:00|")}));

    DeleteClausulaIn(c, 1);
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM VORAN.CLAUSULA_IN WHERE CHAVE = 1")).toInt64(), 0);
    // Five rows less the two of key 1 leave three: two of key 3 and one of key 4.
    EXPECT_EQ(scalar(c, QStringLiteral("SELECT COUNT(*) FROM VORAN.CLAUSULA_IN")).toInt64(), 3) << "other keys stay";
}

TEST_F(SuiteSession, LogoIsTheWorkingCompanysBmpOrNothing)
{
    const struct
    {
        int company;
        bool hasLogo;
    } cases[] = {{1, true}, {2, false}, {3, false}, {99, false}};
    TGlobal_Library module;
    connect(module);
    // One session serves all the cases, and only SetEmpresa changes between them, so the logo must
    // follow the session's working company at the time of the call. Having no logo is a null
    // image, not an error.
    for (const auto &c : cases) {
        module.SetEmpresa(c.company);
        const QImage logo = GetLogotipoEmpresa(module.DBXConnection);
        EXPECT_EQ(!logo.isNull(), c.hasLogo) << c.company;
        if (c.hasLogo) {
            EXPECT_EQ(logo.size(), QSize(4, 3));
        }
    }
    module.DBXConnection.close();
    EXPECT_TRUE(GetLogotipoEmpresa(module.DBXConnection).isNull()) << "a failure gives no logo";
}

TEST_F(SuiteSession, ServerClockIsTheServersNotTheLocalOne)
{
    // Three hours ahead of a local 22:15:40.600: the server's day is already the next one,
    // and SYSDATE keeps whole seconds.
    const FixedLocalClock local(QDateTime(QDate(2024, 3, 5), QTime(22, 15, 40, 600)));
    // The offset is in milliseconds: 3 x 3600 x 1000 = 10,800,000. Added to 22:15:40.600 it gives
    // 01:15:40.600 on 6 March, and the expected value below has dropped the 600 milliseconds.
    suite.setClockOffset(3LL * 3600 * 1000);
    TGlobal_Library module;
    connect(module);
    EXPECT_EQ(GetDataHoraServidor(module.DBXConnection), QDateTime(QDate(2024, 3, 6), QTime(1, 15, 40), Qt::UTC));

    module.DBXConnection.close();
    // Unlike the logo, which turns a failure into a null image, the server's time has no harmless
    // substitute value here: the error reaches the caller.
    EXPECT_THROW(GetDataHoraServidor(module.DBXConnection), voran::db::Error);
}

// Capitals and digits in any order, a digit first included: the password travels as a
// quoted identifier, so the engine sees exactly the setting's text.
TEST_F(RecordingSetUp, RolePasswordsStartingWithADigitReachTheRoleUnchanged)
{
    // "0000" would come out as 0 if it were handled as a number, and "9ROLE2026" isn't a plain
    // identifier because of its first digit.
    for (const char *password : {"9ROLE2026", "0000", "ROLE9", "2026ROLE29PASSWORDFORTESTS00"}) {
        qputenv("VORAN_ROLE_PASSWORD", password);
        g_calls.clear();
        TGlobal_Library module;
        connect(module, QString());
        EXPECT_TRUE(module.DBXConnection.isOpen()) << password;
        ASSERT_FALSE(g_calls.empty()) << password;
        EXPECT_EQ(g_calls.front(), std::string("SET ROLE VORAN_USER IDENTIFIED BY ") + password);
    }
}

TEST_F(SuiteSession, DigitFirstRolePasswordOpensTheSuiteSession)
{
    // The password is changed in the database and then in the setting; the two must agree before
    // the connection is opened. The suite is made anew for each test, so the change doesn't reach
    // the others.
    voran::suitedb::SuiteAdmin(suite.path()).setRolePassword(QStringLiteral("9ROLE2026"));
    qputenv("VORAN_ROLE_PASSWORD", "9ROLE2026");
    TGlobal_Library module;
    connect(module, QStringLiteral("DEFAULT COMPANY=3"));
    EXPECT_EQ(scalar(module.DBXConnection, QStringLiteral("SELECT VORAN.PKG_VORAN.GET_EMPRESA FROM DUAL")).toDouble(),
              3.0);

    // The old password no longer opens it, and the error names the setting only.
    SuiteFixture::useRolePassword();
    TGlobal_Library other;
    try {
        connect(other);
        FAIL() << "opened with the old role password";
    } catch (const voran::db::Error &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("VORAN_ROLE_PASSWORD"))) << e.what();
        EXPECT_FALSE(e.message().contains(QLatin1String(SuiteFixture::kRolePassword))) << e.what();
        EXPECT_FALSE(e.message().contains(QLatin1String("9ROLE2026"))) << e.what();
    }
}

TEST_F(SuiteSession, MissingEmbeddedFileIsNamedAndNotCreated)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("suite-mistyped.db"));
    // Two ways to have no file: a path where nothing exists, and the bare prefix without a path.
    for (const QString &server : {QStringLiteral("sqlite:") + missing, QStringLiteral("sqlite:")}) {
        TGlobal_Library module;
        try {
            connectSession(
                module.DBXConnection,
                ConnectionText::parse(QStringLiteral("SERVER NAME=%1\nUSER NAME=VORAN\nPASSWORD=voran").arg(server)));
            ADD_FAILURE() << "opened " << server.toStdString();
        } catch (const voran::db::Error &e) {
            // "sqlite:" has seven characters, so mid(7) is the path. When it is empty there is no
            // file to name, and the message shows the expected form instead.
            EXPECT_TRUE(e.message().contains(server.mid(7).isEmpty() ? QStringLiteral("sqlite:<caminho>") : missing))
                << e.what();
            EXPECT_FALSE(e.message().contains(QLatin1String("SET_ROLE"))) << e.what();
        }
        EXPECT_FALSE(module.DBXConnection.isOpen());
    }
    // SQLite by default creates a file it can't find, so a mistyped name could otherwise leave an
    // empty database that later looks like a real one.
    EXPECT_FALSE(QFileInfo::exists(missing)) << "no empty database is left behind";
}

// A second connection text: a good one replaces the session, a bad one (wrong password,
// missing file, wrong role password) is reported and leaves the working session alone.
TEST_F(SuiteSession, FailedReconnectKeepsTheWorkingSession)
{
    SuiteFixture second;
    TGlobal_Library module;
    connect(module, QStringLiteral("DEFAULT COMPANY=1"));
    module.SetEmpresa(2); // session state a reopen would lose
    InsertClausulaIn(module.DBXConnection, 4, Value::fromInt32(17));

    // The bad texts point at the second suite or at a missing file beside it, so a Database
    // parameter taken over too early would show. A null roleSetting leaves the correct role
    // password in place.
    const struct
    {
        const char *what;
        QString text;
        const char *roleSetting;
    } bad[] = {
        {"wrong user password", QStringLiteral("SERVER NAME=%1\nUSER NAME=VORAN\nPASSWORD=errada").arg(second.server()),
         nullptr},
        {"missing file",
         QStringLiteral("SERVER NAME=sqlite:%1/nada.db\nUSER NAME=VORAN\nPASSWORD=voran")
             .arg(QFileInfo(second.path()).path()),
         nullptr},
        {"wrong role password", QStringLiteral("SERVER NAME=%1\nUSER NAME=VORAN\nPASSWORD=voran").arg(second.server()),
         "OUTRASENHA1"},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.what);
        if (b.roleSetting)
            qputenv("VORAN_ROLE_PASSWORD", b.roleSetting);
        EXPECT_THROW(connectSession(module.DBXConnection, ConnectionText::parse(b.text)), voran::db::Error);
        // Put back at once, so that the next case fails for its own reason and the final
        // reconnection can succeed.
        SuiteFixture::useRolePassword();
        ASSERT_TRUE(module.DBXConnection.isOpen());
        EXPECT_EQ(module.DBXConnection.param(QStringLiteral("Database")), suite.server()) << "the parameters stay too";
        // The parameter says company 1 and SetEmpresa made it 2. Reading 2 shows that the session
        // was kept; one reopened from the old parameters would answer 1.
        EXPECT_EQ(scalar(module.DBXConnection, QStringLiteral("SELECT VORAN.PKG_VORAN.GET_EMPRESA FROM DUAL")).toDouble(),
                  2.0);
        EXPECT_EQ(scalar(module.DBXConnection, QStringLiteral("SELECT COUNT(*) FROM VORAN.CLAUSULA_IN WHERE CHAVE = 4"))
                      .toInt64(),
                  1)
            << "the very same session";
    }

    connectSession(
        module.DBXConnection,
        ConnectionText::parse(
            QStringLiteral("SERVER NAME=%1\nUSER NAME=VORAN\nPASSWORD=voran\nDEFAULT COMPANY=3").arg(second.server())));
    EXPECT_EQ(module.DBXConnection.param(QStringLiteral("Database")), second.server());
    EXPECT_EQ(scalar(module.DBXConnection, QStringLiteral("SELECT VORAN.PKG_VORAN.GET_EMPRESA FROM DUAL")).toDouble(),
              3.0);
    // The row inserted under key 4 belonged to the replaced session, so the new one starts with an
    // empty list.
    EXPECT_EQ(scalar(module.DBXConnection, QStringLiteral("SELECT COUNT(*) FROM VORAN.CLAUSULA_IN")).toInt64(), 0)
        << "a new session";
}

// What the role statement would blame on VORAN_ROLE_PASSWORD, or the Qt SQL backend on
// its driver, is said for what it is.
TEST_F(SuiteSession, EmptyTextsAndFilesThatAreNoSuiteSayWhatIsWrong)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.db"));
    const QString foreign = dir.filePath(QStringLiteral("notes.db"));
    const QString otherSqlite = dir.filePath(QStringLiteral("other.db"));
    {
        // The two QFile objects live only in this block; leaving it closes them, so their contents
        // are on disk before a connection looks at them.
        QFile e(empty);
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Câmara 3: limpar sexta\n");
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(otherSqlite.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE estoque (id INTEGER)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const QString login = QStringLiteral("USER NAME=VORAN\nPASSWORD=voran\n");
    struct Case
    {
        QString text;
        QStringList said;
    };
    // Each case lists pieces that must all appear in the message. Blank lines count as an empty
    // text, and SERVER NAME without a value counts as a missing line. The three files differ in
    // how far they get: no bytes, bytes that aren't SQLite, and a valid SQLite file without the
    // suite's tables.
    const Case cases[] = {
        {QString(), {QStringLiteral("texto de conexão está vazio")}},
        {QStringLiteral("\r\n\r\n"), {QStringLiteral("texto de conexão está vazio")}},
        {login, {QStringLiteral("falta a linha SERVER NAME")}},
        {QStringLiteral("SERVER NAME=\n") + login, {QStringLiteral("falta a linha SERVER NAME")}},
        {QStringLiteral("SERVER NAME=sqlite:%1\n").arg(empty) + login, {empty, QStringLiteral("vazio (0 bytes)")}},
        {QStringLiteral("SERVER NAME=sqlite:%1\n").arg(foreign) + login,
         {foreign, QStringLiteral("não é um banco de dados SQLite")}},
        {QStringLiteral("SERVER NAME=sqlite:%1\n").arg(otherSqlite) + login,
         {otherSqlite, QStringLiteral("não contém o banco de dados da suíte")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TGlobal_Library module;
        try {
            connectSession(module.DBXConnection, ConnectionText::parse(c.text));
            ADD_FAILURE() << "opened";
        } catch (const voran::db::Error &e) {
            for (const QString &part : c.said)
                EXPECT_TRUE(e.message().contains(part)) << e.what();
            EXPECT_FALSE(e.message().contains(QLatin1String("VORAN_ROLE_PASSWORD"))) << e.what();
            EXPECT_FALSE(e.message().contains(QLatin1String("driver"))) << e.what();
        }
        EXPECT_FALSE(module.DBXConnection.isOpen());
    }
    EXPECT_EQ(QFileInfo(empty).size(), 0) << "nothing written into the files";
}
