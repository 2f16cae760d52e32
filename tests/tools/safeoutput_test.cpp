// voran-render and voran-sql in a shared setting: targets that must not be replaced,
// temporaries of stopped runs, and passwords kept off the command line.
#include "runprogram.h"
#include "sampleplantsuite.h"
#include "suitefixture.h"

#include "platform/suitedb/sampleplant.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#ifndef _WIN32
#    include <fcntl.h>
#    include <sys/stat.h>
#    include <unistd.h>
#endif

namespace {

// Runs the tools as separate processes and judges them by exit code, error text and what is left
// on disk. The sample database lies in the suite's shared folder, while every test gets its own
// TMPDIR and runtime folder through options() and writes its targets to one more temporary
// directory. Listings include hidden and system entries and are sorted by name, so one unexpected
// leftover is enough to break an exact comparison.
[[maybe_unused]] QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Returns void because ASSERT_TRUE needs that; a failure leaves only this helper, not the calling
// test. The file is closed on return, so a process started afterwards sees the whole content.
void writeText(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

// A file that cannot be opened reads as empty, so comparing with a known text also fails when the
// file is gone.
[[maybe_unused]] QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

#ifndef _WIN32
// Sets access and modification time two days back, well past the one-day age at which leftovers
// are removed.
void makeOld(const QString &path)
{
    const timespec when{time_t(QDateTime::currentDateTime().addDays(-2).toSecsSinceEpoch()), 0};
    const timespec times[2]{when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}
#endif

// GoogleTest builds a new object for each test, so both temporary folders start empty even though
// the database is shared.
class SharedSetting : public SamplePlantSuite
{
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

    ProcessOptions options() const
    {
        ProcessOptions o;
        o.env.insert("VORAN_ROLE_PASSWORD", voran::suitedb::SamplePlant::kDevelopmentRolePassword);
        o.env.insert("QT_QPA_PLATFORM", "offscreen");
        o.env.insert("TMPDIR", tmp.path());
        o.env.insert("XDG_RUNTIME_DIR", runtime.path()); // else Qt makes one in TMPDIR
        o.timeoutMs = 120000;
        return o;
    }
    ProcessResult render(const QStringList &args) const { return runProgram(VORAN_RENDER_EXE, args, options()); }
    // voran-render takes the database as a server string with the prefix "sqlite:"; voran-sql gets
    // the same path bare, after --db.
    static QStringList server() { return {"--server", "sqlite:" + dir->filePath("plant.db")}; }
    // A complete call except for the output option, which the caller appends. It carries the
    // password as an argument, so the password test builds its own login instead.
    static QStringList session()
    {
        return QStringList{"r08"} + server() + QStringList{"--user", "VORAN", "--password", "voran", "--busiest"};
    }

    QTemporaryDir tmp; // the run's TMPDIR
    QTemporaryDir runtime;
};

} // namespace

#ifndef _WIN32 // devices, symbolic links and their owners are POSIX
// Each target is something that must survive: a device, a folder, a file where a folder is
// expected and, as root, a link to a foreign file. The run has to fail with 1, quote the path and
// give the reason; afterwards every target is checked to be as it was.
TEST_F(SharedSetting, TargetsThatAreNotRegularFilesAreRefusedNamingThePath)
{
    QTemporaryDir out;
    ASSERT_TRUE(QDir().mkpath(out.filePath("folder.json")));
    writeText(out.filePath("pages"), "a file where the folder should be");
    const QString victim = out.filePath("elsewhere.txt");
    writeText(victim, "not yours");
    const QString planted = out.filePath("planted.xlsx");
    ASSERT_TRUE(QFile::link(victim, planted));
    // Giving a link to another user takes root rights. Without them the link case is left out, but
    // the link itself stays in place for the final listing.
    const bool root = geteuid() == 0;
    if (root) { // another user's link, as one planted in a shared folder
        // lchown changes the owner of the link; chown would follow it and change elsewhere.txt.
        ASSERT_EQ(lchown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
    }

    struct Case
    {
        const char *option;
        QString path;
        const char *reason;
    };
    // --dump writes a file, so a folder is in its way; --png wants a folder, so a file is.
    QList<Case> cases{{"--pdf", QStringLiteral("/dev/null"), "not a regular file"},
                      {"--dump", out.filePath("folder.json"), "is a folder"},
                      {"--png", out.filePath("pages"), "not a folder"}};
    if (root)
        cases << Case{"--xlsx", planted, "symbolic link of another user"};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.path.toStdString());
        const ProcessResult r = render(session() << c.option << c.path);
        EXPECT_FALSE(r.crashed) << r.err.toStdString();
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("'%1'").arg(c.path))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.reason))) << r.err.toStdString();
    }
    // Replacing the target by a rename would leave a regular file at /dev/null, which a test run
    // as root could really cause.
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/null is still the device";
    EXPECT_TRUE(QFileInfo(out.filePath("folder.json")).isDir());
    EXPECT_EQ(contentOf(out.filePath("pages")), "a file where the folder should be");
    EXPECT_EQ(contentOf(victim), "not yours");
    EXPECT_TRUE(QFileInfo(planted).isSymLink());
    // The exact list also rules out a temporary left beside the targets by a refused run.
    EXPECT_EQ(entries(out.path()), (QStringList{"elsewhere.txt", "folder.json", "pages", "planted.xlsx"}));
    EXPECT_EQ(entries(tmp.path()), QStringList());
}
#endif

// A run stopped by SIGTERM removes what it made; what SIGKILL left is removed by a later
// run once it is a day old.
#ifndef _WIN32 // POSIX signals and file times
TEST_F(SharedSetting, StoppedRunsLeaveNoTemporaries)
{
    QTemporaryDir out;
    bool caught = false;
    // Up to five runs, since a run may be over before its scratch folder is noticed; the first one
    // caught ends the loop.
    for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
        QProcess p;
        p.setProcessEnvironment(options().env);
        p.start(VORAN_RENDER_EXE, session() << "--dump" << out.filePath("r08.json"));
        ASSERT_TRUE(p.waitForStarted());
        // The print's scratch folder shows that the run is under way.
        while (p.state() == QProcess::Running && !caught) {
            // This test puts nothing into tmp before the loop is over, so an entry there comes
            // from the child.
            caught = !entries(tmp.path()).isEmpty();
            if (!caught)
                QThread::usleep(500);
        }
        if (caught)
            p.terminate();
        ASSERT_TRUE(p.waitForFinished(60000));
        if (caught) {
            // With SIGTERM as 15 this is 143, an ordinary exit code: the program handled the
            // signal and left by itself instead of being killed by it.
            EXPECT_EQ(p.exitCode(), 128 + SIGTERM) << p.readAllStandardError().toStdString();
        }
        EXPECT_EQ(entries(tmp.path()), QStringList());
    }
    EXPECT_TRUE(caught) << "the run was never seen under way";

    // Leftovers are made by hand in both places where they can occur: in TMPDIR, and in the folder
    // of the output file under a hidden name.
    const QString oldInTmp = tmp.filePath("voran-render-Ab12Cd");
    ASSERT_TRUE(QDir().mkpath(oldInTmp));
    writeText(QDir(oldInTmp).filePath("report.pdf"), "%PDF-1.4 a whole report");
    // Must come after the file is written, because a new entry sets the folder's modification time
    // to now.
    makeOld(oldInTmp);
    const QString oldBeside = out.filePath(".voran-tmp-Zx98Yw");
    ASSERT_TRUE(QDir().mkpath(oldBeside));
    writeText(QDir(oldBeside).filePath("book.xlsx"), "half a workbook");
    makeOld(oldBeside);
    const QString fresh = out.filePath(".voran-tmp-Qw34Er"); // perhaps another run's, under way
    ASSERT_TRUE(QDir().mkpath(fresh));
    const ProcessResult r = render(session() << "--xlsx" << out.filePath("r08.xlsx"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(entries(tmp.path()), QStringList());
    QStringList left = entries(out.path());
    left.removeAll("r08.json"); // there when a run above ended before it was seen
    // The old folder beside the output is gone although it was not empty; the fresh one stays.
    EXPECT_EQ(left, (QStringList{".voran-tmp-Qw34Er", "r08.xlsx"}));
}
#endif

// Takes both tools through the same login rules: a good file, a wrong password, then calls that
// are refused as bad usage.
TEST_F(SharedSetting, PasswordsComeFromAFileOrAreRefusedWithoutOne)
{
    QTemporaryDir out;
    const QString file = out.filePath("senha");
    // The line end must not count as part of the password, or this login would fail.
    writeText(file, "voran\n");
    const QStringList login{"--user", "VORAN", "--password-file", file};

    ProcessResult r =
        render(QStringList{"r08"} + server() + login + QStringList{"--busiest", "--dump", out.filePath("r.json")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out.filePath("r.json")));

    ProcessOptions sql = options();
    r = runProgram(VORAN_SQL_EXE,
                   QStringList{"--db", dir->filePath("plant.db")} + login + QStringList{"select user from dual"}, sql);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "USER\nVORAN\n");

    writeText(out.filePath("wrong"), "errada\n");
    r = runProgram(VORAN_SQL_EXE,
                   {"--db", dir->filePath("plant.db"), "--user", "VORAN", "--password-file", out.filePath("wrong"),
                    "select user from dual"},
                   sql);
    // A login refused by the database ends with 1; the usage errors below end with 2.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("ORA-01017")) << r.err.toStdString();

    struct Case
    {
        QStringList args;
        const char *said;
    };
    const QString missing = out.filePath("no-such-file");
    // In order: a file that does not exist, two sources at once, and no source. The second is
    // refused even though both hold the same password.
    const Case cases[] = {
        {{"--user", "VORAN", "--password-file", missing}, "no-such-file"},
        {{"--user", "VORAN", "--password-file", file, "--password", "voran"}, "once"},
        {{"--user", "VORAN"}, "--password-file"}, // no terminal to ask on
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        r = render(QStringList{"r08"} + server() + c.args + QStringList{"--busiest", "--dump", out.filePath("x.json")});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
        r = runProgram(VORAN_SQL_EXE,
                       QStringList{"--db", dir->filePath("plant.db")} + c.args + QStringList{"select 1 from dual"}, sql);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
    }
    // One check after the loop is enough, as every refused render named this same file.
    EXPECT_FALSE(QFileInfo::exists(out.filePath("x.json")));
}
