// Session objects of the suite database: logon, role, working company, NLS,
// the private filter list and the server clock.

#include "suitedbfixture.h"

#include "platform/db/dataset.h"
#include "platform/db/embeddedbackend.h"
#include "platform/db/error.h"
#include "platform/oradialect/dialectsession.h"
#include "platform/suitedb/suitedb.h"

#include <QDateTime>
#include <QScopeGuard>

namespace voran::suitedb::test {
namespace {

using SessionTest = SuiteDbTest;

// A logon that works reaches the checks after connect(), and a refused one throws from connect()
// into the catch, so each row is tested in both directions. The row with the upper-cased password,
// for example, must land in the catch, and fails at EXPECT_TRUE if the session opens.
TEST_F(SessionTest, LogonChecksUserAndPasswordLikeOracle)
{
    struct Case
    {
        QString user, password;
        bool accepted;
    };
    const Case cases[] = {
        {kUser, kPassword, true},
        {kUser.toUpper(), kPassword, true},  // user names are case-insensitive
        {kUser, kPassword.toUpper(), false}, // passwords are not
        {kUser, QString(), false},
        {QStringLiteral("intruso"), kPassword, false},
        {QString(), QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.user + QLatin1Char('/') + c.password));
        try {
            auto conn = connect(c.user, c.password);
            EXPECT_TRUE(c.accepted);
            // USER comes back in upper case however the name was typed: "analista" and "ANALISTA"
            // both give "ANALISTA".
            EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT USER FROM DUAL")), c.user.toUpper());
        } catch (const db::Error &e) {
            EXPECT_FALSE(c.accepted);
            // An unknown user, a wrong password and empty credentials share one message, so it
            // does not tell which part was wrong.
            EXPECT_EQ(e.message(), QStringLiteral("ORA-01017: invalid username/password; logon denied"));
        }
    }
}

TEST_F(SessionTest, SetRoleChecksTheRolePasswordWithoutShowingIt)
{
    auto conn = connect();
    // An empty string from errorOf() means that the statement ran. The fixture stored this role
    // password in SetUp().
    EXPECT_EQ(errorOf(*conn, QStringLiteral("SET ROLE VORAN_USER IDENTIFIED BY ") + kRolePassword), QString());

    const QString wrong = QStringLiteral("WRONGPASSWORD12345");
    const QString error = errorOf(*conn, QStringLiteral("SET ROLE VORAN_USER IDENTIFIED BY ") + wrong);
    EXPECT_TRUE(error.startsWith(QStringLiteral("ORA-01979: missing or invalid password for role 'VORAN_USER'")))
        << qPrintable(error);
    // The check above fixes just the start of the message. This one covers the rest of it, where
    // the rejected statement could be echoed with the password in it.
    EXPECT_FALSE(error.contains(wrong));

    // Leaving the password out gives the same code as a wrong one, while an unknown role has its
    // own code even when a password is given.
    EXPECT_TRUE(errorOf(*conn, QStringLiteral("SET ROLE VORAN_USER")).startsWith(QStringLiteral("ORA-01979")));
    EXPECT_TRUE(
        errorOf(*conn, QStringLiteral("SET ROLE OUTRO_PAPEL IDENTIFIED BY X")).startsWith(QStringLiteral("ORA-01919")));

    // The session is already open when the password changes, so SET ROLE has to compare with the
    // stored value of the moment and not with one remembered at logon.
    admin().setRolePassword(QStringLiteral("NEWROLEPASSWORD"));
    EXPECT_EQ(errorOf(*conn, QStringLiteral("SET ROLE VORAN_USER IDENTIFIED BY NEWROLEPASSWORD")), QString());
}

TEST_F(SessionTest, WorkingCompanyBelongsToTheSession)
{
    auto first = connect();
    auto second = connect();
    // DUAL yields one row, so the empty text stands for NULL here: a new session has no working
    // company.
    EXPECT_EQ(scalar(*first, QStringLiteral("SELECT VORAN.PKG_VORAN.GET_EMPRESA FROM DUAL")), QString());

    db::Query set(*first);
    set.setSql(QStringLiteral("BEGIN VORAN.PKG_VORAN.SET_EMPRESA(:empresa); END;"));
    // Bound as the double 12.0, the company must read back as "12", without a decimal part.
    set.setParam(QStringLiteral("empresa"), db::Value::fromDouble(12.0));
    set.execSql();

    EXPECT_EQ(scalar(*first, QStringLiteral("SELECT VORAN.PKG_VORAN.GET_EMPRESA FROM DUAL")), QStringLiteral("12"));
    // DECODE returns 1 when the function's result equals the number 12 and 2 otherwise, so this
    // shows that the value compares as a number. The mixed case of Get_Empresa also checks that
    // the name is found whatever its case.
    EXPECT_EQ(scalar(*first, QStringLiteral("SELECT DECODE(12, VORAN.PKG_VORAN.Get_Empresa, 1, 2) FROM DUAL")),
              QStringLiteral("1"));
    EXPECT_EQ(scalar(*second, QStringLiteral("SELECT VORAN.PKG_VORAN.GET_EMPRESA FROM DUAL")), QString());

    // The same query object runs again with a text that is no number. The call must throw and
    // leave the 12 set before in place, not clear it.
    set.setParam(QStringLiteral("empresa"), db::Value::fromText(QStringLiteral("doze")));
    EXPECT_THROW(set.execSql(), db::Error);
    EXPECT_EQ(scalar(*first, QStringLiteral("SELECT VORAN.PKG_VORAN.GET_EMPRESA FROM DUAL")), QStringLiteral("12"));
}

TEST_F(SessionTest, PermissionFollowsTheSessionUser)
{
    admin().createUser(QStringLiteral("gerente"), QStringLiteral("g"));
    // The new user gets company 2 alone, the mirror image of the fixture's user, who has company
    // 1. The user is created in lower case and logs on in upper case.
    admin().grantCompany(QStringLiteral("gerente"), 2);
    auto analyst = connect();
    auto manager = connect(QStringLiteral("GERENTE"), QStringLiteral("g"));
    const QString sql = QStringLiteral(
        "SELECT VORAN.PERMISSAO_EMPRESA(1) || VORAN.PERMISSAO_EMPRESA(2) || VORAN.PERMISSAO_EMPRESA(NULL) FROM DUAL");
    // The digits are the answers for company 1, company 2 and NULL, in that order. The analyst
    // gives 1, 0, 0 and the manager 0, 1, 0. A NULL answer would vanish in the concatenation and
    // leave two digits, so the last 0 proves that a NULL company is answered with a real zero.
    EXPECT_EQ(scalar(*analyst, sql), QStringLiteral("100"));
    EXPECT_EQ(scalar(*manager, sql), QStringLiteral("010"));
}

TEST_F(SessionTest, NlsProcedureSetsBrazilianFormats)
{
    // Written through the administrator under the quoted name, where schema and table form a
    // single identifier. The session below reaches the same row as VORAN_PEC.LOTE_ABATE.
    admin().execute(QStringLiteral(
        R"(INSERT INTO "VORAN_PEC.LOTE_ABATE" VALUES (1, 1, 1, '2024-03-05 00:00:00', 1, NULL, NULL, 30, 0))"));
    auto conn = connect();
    const QString number = QStringLiteral("SELECT TO_CHAR(1234.5, 'FM999G990D00') FROM DUAL");
    // Before the procedure runs, G is a comma and D a point. Afterwards the two change places, and
    // 1234.5 turns from 1,234.50 into 1.234,50.
    EXPECT_EQ(scalar(*conn, number), QStringLiteral("1,234.50"));

    EXPECT_EQ(errorOf(*conn, QStringLiteral("BEGIN VORAN.SET_NLS_PARAMETERS; END;")), QString());
    EXPECT_EQ(scalar(*conn, number), QStringLiteral("1.234,50"));
    // TO_DATE has no format here, so it depends on the session's date format. Read day first, the
    // text is 5 March and matches the stored row; read month first it would be 3 May and the count
    // would be 0.
    EXPECT_EQ(
        scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM VORAN_PEC.LOTE_ABATE WHERE DATA = TO_DATE('05/03/2024')")),
        QStringLiteral("1"));
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT TO_CHAR(DATA) FROM VORAN_PEC.LOTE_ABATE")),
              QStringLiteral("05/03/2024"));
}

TEST_F(SessionTest, FilterListIsPrivateToEachSession)
{
    auto first = connect();
    auto second = connect();
    EXPECT_EQ(errorOf(*first, QStringLiteral("INSERT INTO VORAN.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 101)")),
              QString());
    EXPECT_EQ(errorOf(*second, QStringLiteral("INSERT INTO VORAN.CLAUSULA_IN (CHAVE, CARACTER) VALUES (3, 'UE')")),
              QString());

    // The row of the first session holds the number 101, that of the second just a text, whose
    // NULL number NVL turns into 0. If the sessions shared the list, both would see "2/101".
    const QString rows = QStringLiteral("SELECT COUNT(*) || '/' || SUM(NVL(NUMERO, 0)) FROM VORAN.CLAUSULA_IN");
    EXPECT_EQ(scalar(*first, rows), QStringLiteral("1/101"));
    EXPECT_EQ(scalar(*second, rows), QStringLiteral("1/0"));

    // Reopening the same Connection object starts a new session, which must not inherit the old
    // one's rows.
    first->close();
    first->open();
    EXPECT_EQ(scalar(*first, QStringLiteral("SELECT COUNT(*) FROM VORAN.CLAUSULA_IN")), QStringLiteral("0"));
}

// The local clock of connections opened while the clock test runs; null: the system's.
const QDateTime *testClock = nullptr;

TEST_F(SessionTest, ServerClockFollowsTheStoredOffset)
{
    const QDateTime local(QDate(2024, 3, 5), QTime(22, 15, 40, 600));
    testClock = &local;
    // The extension stays registered after this test, while the local time it points to is gone.
    // Clearing the pointer lets later connections keep their own clock.
    const auto restore = qScopeGuard([] { testClock = nullptr; });
    db::EmbeddedBackend::addExtension(QStringLiteral("test-fixed-clock"), [](db::EmbeddedBackend::OpenContext &c) {
        // The clock captures the address and not the time, so a connection opened here must not
        // outlive the variable. conn is declared after it and is therefore destroyed first.
        if (const QDateTime *clock = testClock)
            c.session.clock = [clock] { return *clock; };
    });

    const qint64 threeHours = 3 * 3600 * 1000;
    admin().setClockOffset(threeHours);
    EXPECT_EQ(admin().clockOffset(), threeHours);
    // Opened after both the extension and the offset are in place, because the clock is installed
    // while a connection opens.
    auto conn = connect();
    db::Query q(*conn);
    q.setSql(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    db::DataSet ds = q.open();
    // 22:15:40.600 plus three hours is 01:15:40.600 on the next day. SYSDATE carries whole
    // seconds, so the 600 ms are dropped, and the result is expected in UTC.
    EXPECT_EQ(ds.value(QStringLiteral("Data")).toDateTime(), QDateTime(QDate(2024, 3, 6), QTime(1, 15, 40), Qt::UTC));
}

TEST(SuiteDbPlainFile, FileWithoutTheSuiteSchemaIsLeftAlone)
{
    QTemporaryDir dir;
    registerEmbeddedExtension();
    registerEmbeddedExtension(); // idempotent
    db::Connection c;
    // No user or password is set: a file without the suite schema opens without a logon. DUAL
    // still works in it, but the suite's package is unknown.
    c.setParam(QStringLiteral("Database"), QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("plain.db")));
    ASSERT_NO_THROW(c.open());
    EXPECT_EQ(scalarText(c, QStringLiteral("SELECT 1 + 1 FROM DUAL")), QStringLiteral("2"));
    EXPECT_NE(errorOf(c, QStringLiteral("SELECT VORAN.PKG_VORAN.GET_EMPRESA FROM DUAL")), QString());
}

TEST_F(SessionTest, FileOfAnotherSchemaVersionIsRefused)
{
    admin().execute(QStringLiteral(R"(UPDATE "SUITEDB.CONFIGURACAO" SET VALOR = '0' WHERE CHAVE = 'VERSAO_ESQUEMA')"));
    try {
        // FAIL() is reached just when connect() returns normally. The expected path leaves through
        // the catch, where the message must name the version found in the file.
        connect();
        FAIL() << "opened a file of another schema version";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("schema version 0"))) << qPrintable(e.message());
    }
}

TEST_F(SessionTest, SchemaIsWrittenOnlyOnce)
{
    EXPECT_TRUE(admin().hasSchema());
    // SetUp() has already created the schema, so this is the second call, and it must throw
    // instead of writing over the existing tables.
    EXPECT_THROW(admin().createSchema(), db::Error);
}

} // namespace
} // namespace voran::suitedb::test
