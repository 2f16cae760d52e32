// voran-host (the library seen from a plain C host) and voran-sql, run as processes.
#include "printers.h"
#include "runprogram.h"
#include "tools.h"
#include "suitefixture.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Starts the host program and voran-sql as child processes and checks their exit codes and both
// output streams. Where a suite database is needed, a SuiteFixture supplies it, hostArgs puts its
// server string and the login on the command line, and environment hands over the role password.
// The host reports a failed login or a refused report as text on standard error and still exits
// with 0, so those tests must look at the text. Its codes 2 and 1 stand for bad arguments and a
// library that cannot be loaded, while voran-sql exits with a nonzero code when a statement or
// login fails.
const QString kHost = QStringLiteral(VORAN_HOST_EXE);
const QString kSql = QStringLiteral(VORAN_SQL_EXE);
const QString kLib = QStringLiteral(VORAN_REPORTS_LIB);
const QString kSampleDb = QStringLiteral(VORAN_SAMPLEDB_EXE);
// The whole sentence with its accents is compared, so the text must also come through the child's
// standard error with its encoding intact.
const QString kClockWarning = QStringLiteral("Aviso: Data/hora do servidor é muito diferente do computador local.");

// Starts from the caller's environment so that settings such as PATH stay, then overwrites two
// variables. The offscreen platform lets the Qt code run without a display, and the role password
// replaces one that may be set in the caller's shell.
QProcessEnvironment environment(const char *rolePassword = SuiteFixture::kRolePassword)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VORAN_ROLE_PASSWORD"), QString::fromLatin1(rolePassword));
    return env;
}

// The password is a parameter so that a test can pass a wrong one; the options in more go after
// the fixed part.
QStringList hostArgs(const SuiteFixture &suite, const QString &password, const QStringList &more)
{
    return QStringList{QStringLiteral("--lib"),      kLib,
                       QStringLiteral("--server"),   suite.server(),
                       QStringLiteral("--user"),     QStringLiteral("VORAN"),
                       QStringLiteral("--password"), password}
    + more;
}

} // namespace

// Compares whole sets, so a missing function and an additional one both fail, for example an
// internal C++ symbol that became visible.
TEST(SharedLibrary, ExportsExactlyTheFiveFunctions)
{
    VORAN_REQUIRE_TOOL("nm");
    const ProcessResult nm =
        runProgram(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), kLib});
    ASSERT_EQ(nm.exitCode, 0) << nm.err.toStdString();
    QSet<QString> names;
    for (const QString &line : nm.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A defined symbol is printed as address, type and name: "0000000000012340 T LibExit"
        // gives three parts, and parts[2] is the name. Lines of another shape are passed over.
        if (parts.size() == 3)
            names.insert(parts[2]);
    }
    EXPECT_EQ(names,
              (QSet<QString>{QStringLiteral("DBSyncXE"), QStringLiteral("SetEmpresa"),
                             QStringLiteral("Ex_F_RMapeamentoCamaraResfriamentoV6"),
                             QStringLiteral("Ex_F_RMapaRegistroPHV6"), QStringLiteral("LibExit")}))
        << nm.out.toStdString();
}

// With the report set to none the run is about the login alone. Exit code 0 shows that the host
// went on to its normal end after the error.
TEST(VoranHost, WrongPasswordIsReportedAndTheSequenceStillEnds)
{
    SuiteFixture suite;
    const ProcessResult r =
        runProgram(kHost, hostArgs(suite, QStringLiteral("errada"), {QStringLiteral("--report"), QStringLiteral("none")}),
                   environment());
    EXPECT_FALSE(r.crashed) << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Erro: ORA-01017"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("errada"))) << "the password is not echoed";
}

TEST(VoranHost, GoodSessionOpensModelessReportsAndEndsCleanly)
{
    SuiteFixture suite;
    // 21,600,000 ms, six hours ahead. That is further off than the four hours that bring the
    // warning in the modal test, so the absence of "Aviso" below is due to --modeless and not to a
    // small difference.
    suite.setClockOffset(6LL * 3600 * 1000); // modeless: no comparison
    // Each report gets a new host process on the same database, so one cannot hide a fault in the
    // start or end of the other.
    for (const char *report : {"r08", "r10"}) {
        const ProcessResult r =
            runProgram(kHost,
                       hostArgs(suite, QStringLiteral("voran"),
                                {QStringLiteral("--company"), QStringLiteral("2"), QStringLiteral("--set-empresa"),
                                 QStringLiteral("3"), QStringLiteral("--report"), QString::fromLatin1(report),
                                 QStringLiteral("--modeless")}),
                       environment());
        // A crash after the last message, for instance while the process shuts down, would show
        // here and not in the text.
        EXPECT_FALSE(r.crashed) << r.err.toStdString();
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("Erro"))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("Aviso"))) << r.err.toStdString();
    }
}

// Without --modeless the report is modal. Nobody could close such a window here, so a run that
// ends by itself also shows that the refusal came instead of the window.
TEST(VoranHost, ModalReportWithTheServerClockOffIsRefusedWithTheWarning)
{
    SuiteFixture suite;
    // Four hours behind, where the modeless test is ahead: the comparison has to notice a server
    // clock that is slow.
    suite.setClockOffset(-4LL * 3600 * 1000);
    const ProcessResult r =
        runProgram(kHost, hostArgs(suite, QStringLiteral("voran"), {QStringLiteral("--report"), QStringLiteral("r08")}),
                   environment());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(kClockWarning)) << r.err.toStdString();
}

TEST(VoranHost, MissingRolePasswordFailsNamingTheSetting)
{
    SuiteFixture suite;
    QProcessEnvironment env = environment();
    // environment() always sets the variable, so it has to be taken out again to get the case
    // where it does not exist.
    env.remove(QStringLiteral("VORAN_ROLE_PASSWORD"));
    const ProcessResult r = runProgram(
        kHost, hostArgs(suite, QStringLiteral("voran"), {QStringLiteral("--report"), QStringLiteral("none")}), env);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Erro:")) && r.err.contains(QStringLiteral("VORAN_ROLE_PASSWORD")))
        << r.err.toStdString();
}

// The first call lacks server and login, and the second is complete but names a report the host
// does not accept; both are usage errors. The third has valid arguments and fails only when the
// library is loaded, hence 1 and not 2. None gets as far as a login, so server and user can be
// dummies.
TEST(VoranHost, BadUsageAndMissingLibrary)
{
    EXPECT_EQ(runProgram(kHost, {QStringLiteral("--lib"), kLib}).exitCode, 2);
    EXPECT_EQ(runProgram(kHost,
                         {QStringLiteral("--lib"), kLib, QStringLiteral("--server"), QStringLiteral("x"),
                          QStringLiteral("--user"), QStringLiteral("u"), QStringLiteral("--password"),
                          QStringLiteral("p"), QStringLiteral("--report"), QStringLiteral("r09")})
                  .exitCode,
              2);
    const ProcessResult r = runProgram(kHost,
                                       {QStringLiteral("--lib"), QStringLiteral("/nonexistent/libvoran_reports.so"),
                                        QStringLiteral("--server"), QStringLiteral("x"), QStringLiteral("--user"),
                                        QStringLiteral("u"), QStringLiteral("--password"), QStringLiteral("p")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("cannot load"))) << r.err.toStdString();
}

// The usage text is wanted on two paths: on standard output with code 0 when asked for, and on
// standard error with code 2 after bad arguments. Both must hold all the listed phrases.
TEST(VoranHost, UsageSaysAModalWindowNeedsADisplayAndAPerson)
{
    const ProcessResult help = runProgram(kHost, {QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    const ProcessResult bad = runProgram(kHost, {QStringLiteral("--lib"), kLib});
    EXPECT_EQ(bad.exitCode, 2);
    for (const QString &text : {help.out, bad.err}) {
        for (const char *part : {"modal", "display", "person to", "offscreen", "--modeless", "--report none"})
            EXPECT_TRUE(text.contains(QLatin1String(part))) << part << " in:\n" << text.toStdString();
    }
}

// A sample file with a role password that starts with a digit opens through the host.
TEST(VoranHost, RolePasswordStartingWithADigitOpensTheSession)
{
    // In Oracle SQL a password that begins with a digit has to stand in double quotes, which makes
    // it a case of its own.
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("digit.db"));
    // One day of data keeps the file quick to make and is enough to open a report.
    ProcessResult r = runProgram(kSampleDb,
                                 {QStringLiteral("--out"), db, QStringLiteral("--days"), QStringLiteral("1"),
                                  QStringLiteral("--role-password"), QStringLiteral("9ROLE2026")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Used for both host runs below, so the role password in the environment is the only thing
    // that differs between them.
    const QStringList args{QStringLiteral("--lib"),      kLib,
                           QStringLiteral("--server"),   QStringLiteral("sqlite:") + db,
                           QStringLiteral("--user"),     QStringLiteral("VORAN"),
                           QStringLiteral("--password"), QStringLiteral("voran"),
                           QStringLiteral("--report"),   QStringLiteral("r10"),
                           QStringLiteral("--modeless")};
    r = runProgram(kHost, args, environment("9ROLE2026"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("Erro"))) << r.err.toStdString();

    // Wrong in the last character only. The message has to name the setting that holds the value,
    // not the value.
    r = runProgram(kHost, args, environment("9ROLE2027"));
    EXPECT_TRUE(r.err.contains(QStringLiteral("Erro:")) && r.err.contains(QStringLiteral("VORAN_ROLE_PASSWORD")))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("9ROLE2027"))) << "the value is never shown";

    // A lower-case letter, a space and a double quote are each refused as bad usage before a file
    // is made. As no round creates refused.db, all three can use the same name.
    for (const char *refused : {"9role2026", "9ROLE 2026", "9ROLE\"2026"}) {
        r = runProgram(kSampleDb,
                       {QStringLiteral("--out"), dir.filePath(QStringLiteral("refused.db")),
                        QStringLiteral("--role-password"), QString::fromLatin1(refused)});
        EXPECT_EQ(r.exitCode, 2) << refused;
        EXPECT_TRUE(r.err.contains(QStringLiteral("VORAN_ROLE_PASSWORD"))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QLatin1String(refused))) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("refused.db"))));
    }
}

// SQLite by default creates a file that does not exist when it opens it, so a typing error could
// end in a new, empty database. The folder exists and can be written to, so the file stays absent
// only if the path is checked first.
TEST(VoranHost, MistypedEmbeddedPathIsNamedAndNotCreated)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("sample-mistyped.db"));
    const ProcessResult r =
        runProgram(kHost,
                   {QStringLiteral("--lib"), kLib, QStringLiteral("--server"), QStringLiteral("sqlite:") + missing,
                    QStringLiteral("--user"), QStringLiteral("VORAN"), QStringLiteral("--password"),
                    QStringLiteral("voran"), QStringLiteral("--report"), QStringLiteral("none")},
                   environment());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Arquivo de banco de dados não encontrado: ") + missing))
        << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// Runs without a user, so no session is set up. Each statement prints a heading in upper case and
// then its rows; a null is an empty field, which puts two tabs next to each other before the last
// column.
TEST(VoranSql, PrintsTabSeparatedCanonicalRows)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("plain.db"));
    const ProcessResult r = runProgram(kSql,
                                       {QStringLiteral("--db"), db,
                                        QStringLiteral("select 1.5 as a, 2 as b, null as c, 'Câmara' as d from dual"),
                                        QStringLiteral("select sysdate as agora from dual")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    // Two headings and two rows make four lines, and the final line end adds an empty fifth piece.
    // The check protects the access to lines[3].
    ASSERT_GE(lines.size(), 4) << r.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("A\tB\tC\tD"));
    EXPECT_EQ(lines[1], QStringLiteral("1.5\t2\t\tCâmara"));
    EXPECT_EQ(lines[2], QStringLiteral("AGORA"));
    // The current time cannot be predicted, so only its form is checked: four-digit year, month
    // and day, then hours, minutes and seconds.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(lines[3]).hasMatch())
        << lines[3].toStdString();
    EXPECT_TRUE(QFileInfo::exists(db)) << "created when missing";
}

// The faulty statement stands between two good ones. Comparing the output exactly shows both that
// the first result was printed and that no "DOIS" followed.
TEST(VoranSql, AnErrorGoesToStandardErrorWithAFailingExit)
{
    QTemporaryDir dir;
    const ProcessResult r = runProgram(
        kSql,
        {QStringLiteral("--db"), dir.filePath(QStringLiteral("x.db")), QStringLiteral("select 1 as um from dual"),
         QStringLiteral("select from nowhere"), QStringLiteral("select 2 as dois from dual")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.out, QStringLiteral("UM\n1\n")) << "earlier results stay, later statements do not run";
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("voran-sql: "))) << r.err.toStdString();

    EXPECT_EQ(runProgram(kSql, {QStringLiteral("select 1 from dual")}).exitCode, 2) << "--db is required";
    EXPECT_EQ(runProgram(kSql,
                         {QStringLiteral("--db"), dir.filePath(QStringLiteral("x.db")), QStringLiteral("--company"),
                          QStringLiteral("2"), QStringLiteral("select 1 from dual")})
                  .exitCode,
              2)
        << "--company needs --user";
}

// Shows the session setup through its effects: the company number, the decimal sign and the user
// name, then the errors when a part of the login is wrong.
TEST(VoranSql, WithAUserTheSessionIsSetUpAsTheLibraryDoes)
{
    SuiteFixture suite;
    const QStringList statements{QStringLiteral("select voran.pkg_voran.get_empresa as empresa from dual"),
                                 QStringLiteral("select to_char(1.5) as n, user as u from dual")};
    const QStringList login{QStringLiteral("--db"),       suite.path(),
                            QStringLiteral("--user"),     QStringLiteral("voran"),
                            QStringLiteral("--password"), QStringLiteral("voran")};

    ProcessResult r = runProgram(
        kSql, login + QStringList{QStringLiteral("--company"), QStringLiteral("2")} + statements, environment());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Both statements run in one session, so their results follow each other. 1.5 becomes "1,5"
    // because the session uses a decimal comma, unlike the run without a user, and the user given
    // in lower case comes back in upper case.
    EXPECT_EQ(r.out, QStringLiteral("EMPRESA\n2\nN\tU\n1,5\tVORAN\n"));

    // mid(0, 1) keeps only the first statement, the one that reads the company.
    r = runProgram(kSql, login + statements.mid(0, 1), environment());
    EXPECT_EQ(r.out, QStringLiteral("EMPRESA\n0\n")) << "no company given: 0";

    // Each entry spoils one part of the login, and the expected text tells which: ORA-01017 is the
    // user's password, ORA-01979 the role's.
    const struct
    {
        QStringList args;
        const char *rolePassword;
        const char *error;
    } failures[] = {
        {{QStringLiteral("--db"), suite.path(), QStringLiteral("--user"), QStringLiteral("voran"),
          QStringLiteral("--password"), QStringLiteral("errada")},
         SuiteFixture::kRolePassword,
         "ORA-01017"},
        {login, "WRONGROLEPASSWORD", "ORA-01979"},
        {login, "", "VORAN_ROLE_PASSWORD"},
    };
    for (const auto &f : failures) {
        r = runProgram(kSql, f.args + statements, environment(f.rolePassword));
        EXPECT_NE(r.exitCode, 0) << f.error;
        // Empty output means that not even the first statement ran, so the setup has to succeed
        // before any result is printed.
        EXPECT_TRUE(r.out.isEmpty()) << f.error;
        EXPECT_TRUE(r.err.contains(QLatin1String(f.error))) << r.err.toStdString();
    }
}
