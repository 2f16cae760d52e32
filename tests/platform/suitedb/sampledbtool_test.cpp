// The voran-sampledb command line: its options, errors and exit codes.

#include "runprogram.h"
#include "suitedbfixture.h"

#include "platform/db/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace voran::suitedb::test {
namespace {

struct ToolRun
{
    int exitCode;
    QString out, err;
};

// Runs the tool as a separate process and waits for it. An empty rolePasswordEnv means that the
// variable is absent from the tool's environment, not that it is set to an empty value.
ToolRun sampledb(const QStringList &arguments, const QString &rolePasswordEnv = QString())
{
    ProcessOptions options;
    // Removed first, so a value set in the shell that started the tests can't reach the tool and
    // change its result.
    options.env.remove(QStringLiteral("VORAN_ROLE_PASSWORD"));
    if (!rolePasswordEnv.isEmpty())
        options.env.insert(QStringLiteral("VORAN_ROLE_PASSWORD"), rolePasswordEnv);
    options.timeoutMs = 120000;
    // The tool is looked for in the directory of the test program itself, so both have to be built
    // into the same place.
    const ProcessResult r = runProgram(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("voran-sampledb")), arguments, options);
    // A timeout, after two minutes, is recorded without ending the test; the caller still gets the
    // result and checks it.
    EXPECT_FALSE(r.timedOut) << r.err.toStdString();
    return {r.exitCode, r.out, r.err};
}

TEST(SampleDbTool, RefusesBadCommandLines)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("p.db"));
    struct Case
    {
        QStringList args;
        const char *message;
    };
    // Each message is only a part of the expected error text. 'muitas' is no number at all, while
    // 10 is a number below the lower limit of 60; both must lead to the same explanation of the
    // range.
    const Case cases[] = {
        {{}, "--out PATH is required"},
        {{QStringLiteral("--out"), out, QStringLiteral("--head"), QStringLiteral("muitas")},
         "--head expects a whole number from 60 to 20000"},
        {{QStringLiteral("--out"), out, QStringLiteral("--head"), QStringLiteral("10")},
         "--head expects a whole number from 60 to 20000, got '10'"},
        {{QStringLiteral("--out"), out, QStringLiteral("--days"), QStringLiteral("0")}, "--days expects"},
        {{QStringLiteral("--out"), out, QStringLiteral("--date"), QStringLiteral("05/03/2024")},
         "--date expects YYYY-MM-DD"},
        {{QStringLiteral("--out"), out, QStringLiteral("--user"), QStringLiteral("ANA")},
         "--user and --password go together"},
        {{QStringLiteral("--out"), out, QStringLiteral("--colour"), QStringLiteral("blue")}, "unknown option: --colour"},
        {{QStringLiteral("--out")}, "missing value"},
    };
    for (const Case &c : cases) {
        const ToolRun r = sampledb(c.args);
        // Exit code 2 is what the tool gives for a command line it refuses, as opposed to 0 for
        // success.
        EXPECT_EQ(r.exitCode, 2) << qPrintable(c.args.join(u' '));
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << qPrintable(r.err);
        // The cases share one path, so a file written by one of them would also fail the cases
        // after it.
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST(SampleDbTool, WritesASampleWithTheGivenUserAndRolePassword)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("p.db"));
    // The user is given in lower case and opened below as ANA. The role password comes through the
    // environment, not through an argument.
    const ToolRun r = sampledb({QStringLiteral("--out"), out, QStringLiteral("--head"), QStringLiteral("60"),
                                QStringLiteral("--days"), QStringLiteral("1"), QStringLiteral("--user"),
                                QStringLiteral("ana"), QStringLiteral("--password"), QStringLiteral("Segredo9")},
                               QStringLiteral("ROLEFROMENVIRONMENT"));
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // 60 head on 1 day make 60 registrations.
    EXPECT_TRUE(r.out.contains(QStringLiteral("60 slaughter registrations"))) << qPrintable(r.out);
    EXPECT_FALSE(r.out.contains(QStringLiteral("ROLEFROMENVIRONMENT")));

    auto c = openConnection(out, QStringLiteral("ANA"), QStringLiteral("Segredo9"));
    EXPECT_EQ(errorOf(*c, QStringLiteral("SET ROLE VORAN_USER IDENTIFIED BY ROLEFROMENVIRONMENT")), QString());
    // With a user of its own, the sample must no longer accept the default one.
    EXPECT_THROW(openConnection(out, QStringLiteral("VORAN"), QStringLiteral("voran")), db::Error);

    const ToolRun print = sampledb({QStringLiteral("--print-default-role-password")});
    EXPECT_EQ(print.exitCode, 0);
    // Trimming drops the line end. The length is the same 29 that the sample plant tests expect of
    // kDevelopmentRolePassword.
    EXPECT_EQ(print.out.trimmed().size(), 29);
}

} // namespace
} // namespace voran::suitedb::test
