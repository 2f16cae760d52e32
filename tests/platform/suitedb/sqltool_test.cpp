// voran-sql as a shell: scripts piped through it, cut into statements, printed as tab-
// separated or CSV rows, stopping (or going on) at an error with its statement and line.

#include "runprogram.h"
#include "suitedbfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace voran::suitedb::test {
namespace {

// What one run left behind. The tests below expect exit code 0 for success, 1 when a statement, a
// session or a script file fails, and 2 for a wrong command line.
struct ToolRun
{
    int exitCode;
    QString out, err;
};

// Runs the voran-sql program found in the directory of the test executable, with the input piped
// to it as UTF-8. The role password travels in the environment and equals the one the fixture
// stores in the database.
ToolRun voranSql(const QStringList &arguments, const QString &input = QString(), const QString &driver = QString())
{
    ProcessOptions options;
    options.env.insert(QStringLiteral("VORAN_ROLE_PASSWORD"), kRolePassword);
    // The variable is added just for callers that name a driver; the tests using --db do not need
    // it.
    if (!driver.isEmpty())
        options.env.insert(QStringLiteral("VORAN_SQL_DRIVER"), driver);
    options.input = input.toUtf8();
    const ProcessResult r = runProgram(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("voran-sql")), arguments, options);
    // A timeout is recorded as a failure, but the result is still returned, so the caller's own
    // checks run and show what the program had printed.
    EXPECT_FALSE(r.timedOut) << r.err.toStdString();
    return {r.exitCode, r.out, r.err};
}

class SqlTool : public SuiteDbTest
{
protected:
    void SetUp() override
    {
        // The base class has to run first, since it creates the schema that the INSERT below
        // writes to.
        SuiteDbTest::SetUp();
        // The texts are chosen for what they contain: row 1 a semicolon, row 3 double quotes and a
        // comma, and both accented letters. They exercise statement cutting, CSV quoting and
        // UTF-8. Row 3 has another TIPO_DESTINO, which keeps it out of the 'P' query.
        admin().execute(
            QStringLiteral("INSERT INTO \"VORAN_PEC.DESTINO_ABATE\" (ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO, "
                           "ATIVO, PRIORIDADE) VALUES "
                           "(1, 'UE', 'União Europeia; cota Hilton', 'P', 1, 1), (2, 'CHINA', 'China', 'P', 1, 2), "
                           "(3, 'IND', 'Industrial \"sem osso\", miúdos', 'I', 1, 3)"));
    }
    // The options that log on to the fixture's database; the tests append their own options or SQL
    // to this list.
    QStringList session() const
    {
        return {QStringLiteral("--db"),       path(),   QStringLiteral("--user"), kUser,
                QStringLiteral("--password"), kPassword};
    }
};

TEST_F(SqlTool, RunsAPipedScriptCutAtSemicolonsOutsideStringsAndComments)
{
    // Semicolons stand in a line comment, a block comment and a string, and none of them may cut.
    // Four statements remain. The LIKE finds one row, the one with "; cota Hilton", and 'a--b'
    // must come out whole, since two dashes inside a string start no comment.
    const QString script = QStringLiteral(
        "-- destinations; ordered\n"
        "select sigla, descricao\n"
        "  from voran_pec.destino_abate /* not here; */\n"
        " where tipo_destino = 'P' order by prioridade;\n"
        "select count(*) n from voran_pec.destino_abate where descricao like '%;%'; select 'a--b' t from dual;\n"
        "select sigla from voran_pec.destino_abate where id_destino_abate = 3\n"); // the last needs no ';'
    const ToolRun r = voranSql(session(), script);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // Each result begins with a header line, in upper case although the script writes the names in
    // lower case. The results follow one another without a blank line.
    EXPECT_EQ(r.out,
              QStringLiteral("SIGLA\tDESCRICAO\nUE\tUnião Europeia; cota Hilton\nCHINA\tChina\n"
                             "N\n1\n"
                             "T\na--b\n"
                             "SIGLA\nIND\n"));
    EXPECT_EQ(r.err, QString());
}

TEST_F(SqlTool, ASlashLineEndsAnAnonymousBlock)
{
    // The block's own ';' do not end it; without the '/' the block would swallow the query.
    const QString script = QStringLiteral("BEGIN\n"
                                          "  VORAN.PKG_VORAN.SET_EMPRESA(7);\n"
                                          "END;\n"
                                          "/\n"
                                          "select voran.pkg_voran.get_empresa empresa from dual;\n"
                                          "begin -- lower case, a comment; and two calls\n"
                                          "  VORAN.PKG_VORAN.SET_EMPRESA(8); VORAN.PKG_VORAN.SET_EMPRESA(9);\n"
                                          "end;\n"
                                          "  /  \n"
                                          "select voran.pkg_voran.get_empresa empresa from dual;\n");
    const ToolRun r = voranSql(session(), script);
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // The blocks themselves print nothing. The 7 shows that the company set by one statement is
    // still there for the next, so the script runs in one session. The 9 shows that both calls of
    // the second block ran, in order, and that blanks around the '/' do no harm.
    EXPECT_EQ(r.out, QStringLiteral("EMPRESA\n7\nEMPRESA\n9\n"));
}

TEST_F(SqlTool, StopsAtTheFirstErrorNamingStatementAndLineUnlessToldToContinue)
{
    const QString script = QStringLiteral("select sigla from voran_pec.destino_abate where id_destino_abate = 1;\n"
                                          "\n"
                                          "select sigla\n"
                                          "  from voran_pec.tabela_ausente;\n"
                                          "select sigla from voran_pec.destino_abate where id_destino_abate = 2;\n");
    const ToolRun stop = voranSql(session(), script);
    EXPECT_EQ(stop.exitCode, 1);
    // The rows of statement 1 stay printed, and statement 3, which would have added CHINA, never
    // runs.
    EXPECT_EQ(stop.out, QStringLiteral("SIGLA\nUE\n"));
    EXPECT_TRUE(stop.err.contains(QStringLiteral("statement 2 (line 3)"))) << qPrintable(stop.err);
    EXPECT_TRUE(stop.err.contains(QStringLiteral("TABELA_AUSENTE"), Qt::CaseInsensitive)) << qPrintable(stop.err);

    const ToolRun goOn = voranSql(QStringList(session()) << QStringLiteral("--continue"), script);
    EXPECT_EQ(goOn.exitCode, 1); // the failure is still reported
    // With --continue the third statement runs too, and the failed one leaves no header behind in
    // the output.
    EXPECT_EQ(goOn.out, QStringLiteral("SIGLA\nUE\nSIGLA\nCHINA\n"));
    EXPECT_TRUE(goOn.err.contains(QStringLiteral("statement 2 (line 3)"))) << qPrintable(goOn.err);

    // The same from a file, and an unreadable file runs nothing.
    const QString file = QFileInfo(path()).dir().filePath(QStringLiteral("script.sql"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(script.toUtf8());
    // Closing flushes the script to disk before the other process reads it.
    f.close();
    const ToolRun fromFile = voranSql(QStringList(session()) << QStringLiteral("--file") << file);
    EXPECT_EQ(fromFile.exitCode, 1);
    EXPECT_EQ(fromFile.out, stop.out);
    EXPECT_TRUE(fromFile.err.contains(QStringLiteral("statement 2 (line 3)"))) << qPrintable(fromFile.err);
    const ToolRun missing =
        voranSql(QStringList(session()) << QStringLiteral("--file") << file + QStringLiteral(".nada"));
    // An unreadable script counts as a failed run, code 1, and not as a wrong command line, code
    // 2.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("cannot read"))) << qPrintable(missing.err);
}

TEST_F(SqlTool, CsvQuotesWhatNeedsIt)
{
    // Here the SQL comes as an argument instead of through the pipe. ORDER BY 1 sorts by SIGLA, so
    // row 3 (IND) comes before row 1 (UE).
    const ToolRun r = voranSql(QStringList(session())
                               << QStringLiteral("--csv")
                               << QStringLiteral("select sigla, descricao, prioridade from voran_pec.destino_abate "
                                                 "where id_destino_abate in (1, 3) order by 1"));
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // A field with a comma or a double quote is put in quotes, and its inner quotes are doubled. A
    // semicolon is no separator here, so the text of UE stays bare.
    EXPECT_EQ(r.out,
              QStringLiteral("SIGLA,DESCRICAO,PRIORIDADE\n"
                             "IND,\"Industrial \"\"sem osso\"\", miúdos\",3\n"
                             "UE,União Europeia; cota Hilton,1\n"));
}

TEST_F(SqlTool, HelpUsageAndANewScratchFile)
{
    // Needs no database, so --help must answer before the program asks for one.
    const ToolRun help = voranSql({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    for (const char *option : {"--db", "--server", "--file", "--csv", "--continue", "--user"})
        EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option;

    const ToolRun unknown = voranSql({QStringLiteral("--db"), path(), QStringLiteral("--cores")});
    // Code 2 tells a mistyped option from a failure while running, which gives 1. The path is
    // valid here, so the option alone is to blame.
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("unknown option --cores"))) << qPrintable(unknown.err);

    // A new path: a scratch database, and it says so; the next time it exists: no notice.
    const QString fresh = QFileInfo(path()).dir().filePath(QStringLiteral("rascunho.db"));
    const ToolRun created = voranSql({QStringLiteral("--db"), fresh}, QStringLiteral("select 2 dois from dual;\n"));
    EXPECT_EQ(created.exitCode, 0);
    EXPECT_EQ(created.out, QStringLiteral("DOIS\n2\n"));
    // The notice goes to standard error, which leaves the piped output with nothing but the
    // result.
    EXPECT_TRUE(created.err.contains(fresh + QStringLiteral(" did not exist"))) << qPrintable(created.err);
    EXPECT_TRUE(QFile::exists(fresh));
    const ToolRun existing = voranSql({QStringLiteral("--db"), fresh, QStringLiteral("select 1 um from dual")});
    EXPECT_EQ(existing.exitCode, 0);
    EXPECT_EQ(existing.out, QStringLiteral("UM\n1\n"));
    EXPECT_EQ(existing.err, QString());

    // A session that cannot open on a new path leaves no empty file behind.
    const QString typo = QFileInfo(path()).dir().filePath(QStringLiteral("planta-erro.db"));
    // Unlike the scratch run above, this one names a user and password for a file that does not
    // exist yet, and here the session must fail to open.
    const ToolRun failed = voranSql({QStringLiteral("--db"), typo, QStringLiteral("--user"), kUser,
                                     QStringLiteral("--password"), kPassword, QStringLiteral("select 1 from dual")});
    EXPECT_EQ(failed.exitCode, 1);
    // A file left behind would make the next run with the same mistyped path look like one on an
    // existing database.
    EXPECT_FALSE(QFile::exists(typo));
}

// --server goes through the Qt SQL backend with the driver VORAN_SQL_DRIVER names, as the
// plant checks its QOCI installation; QSQLITE stands in for it here.
TEST_F(SqlTool, AServerGoesThroughTheNamedQtSqlDriver)
{
    // The inner block closes the file before voran-sql opens it.
    const QString file = QFileInfo(path()).dir().filePath(QStringLiteral("qt.db"));
    {
        QFile empty(file); // the driver opens existing files only; an empty one is an empty database
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    const QString script = QStringLiteral("create table medida (id integer, nome varchar2(20));\n"
                                          "insert into medida values (1, 'meia; carcaça');\n"
                                          "select id, nome from medida;\n");
    const ToolRun r = voranSql({QStringLiteral("--server"), file}, script, QStringLiteral("QSQLITE"));
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // The column names appear as the script wrote them, in lower case, whereas the --db runs print
    // them in upper case. The semicolon inside the string must not cut the INSERT on this path
    // either.
    EXPECT_EQ(r.out, QStringLiteral("id\tnome\n1\tmeia; carcaça\n"));

    const ToolRun missing =
        voranSql({QStringLiteral("--server"), QStringLiteral("PLANTA"), QStringLiteral("select 1 from dual")},
                 QString(), QStringLiteral("QOCI_AUSENTE"));
    EXPECT_EQ(missing.exitCode, 1);
    // The message must name both the driver that was asked for and the variable that chose it, so
    // that the user knows what to change.
    EXPECT_TRUE(missing.err.contains(QStringLiteral("QOCI_AUSENTE"))) << qPrintable(missing.err);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("VORAN_SQL_DRIVER"))) << qPrintable(missing.err);
}

} // namespace
} // namespace voran::suitedb::test
