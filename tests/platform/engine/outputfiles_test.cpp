// Where report files may be written (devices, folders, other users' links) and the
// page sets of --png written whole.
#include "filesizelimit.h"
#include "reporttestutil.h"

#include "platform/engine/output.h"
#include "platform/engine/outputfiles.h"
#include "platform/engine/reporterror.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <functional>

#ifndef _WIN32
#    include <fcntl.h>
#    include <sys/stat.h>
#    include <unistd.h>
#endif

using namespace voran::engine;
using namespace voran::engine::test;

namespace {

// On an A5 page, 210 mm high, the margins leave 190 mm. The band takes 150 of them, so the 40 left
// cannot hold a second row and the next row opens a new page.
const char *pageTemplate = R"({
  "name": "pages", "pipelines": ["main"], "pipeline": "main",
  "page": {"paper": "A5", "orientation": "portrait", "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},
  "bands": [
    {"name": "det", "kind": "detail", "height": 150, "elements": [
      {"name": "name", "kind": "dbText", "field": "NAME", "left": 0, "top": 0, "width": 100, "height": 6}]}]
})";

// One page per row: the template's detail band fills an A5 page.
std::shared_ptr<const Document> documentOf(int pages)
{
    std::vector<std::vector<Value>> rows;
    for (int i = 1; i <= pages; ++i)
        rows.push_back({text(QStringLiteral("página %1").arg(i))});
    // One column only, so each inner vector in rows holds exactly one value.
    DataSet data = table({"NAME"}, rows);
    auto report = Report::fromJson(pageTemplate, QStringLiteral("pages.json"));
    // The report gets the address of a local data set, so the layout has to be complete before
    // this function returns. Callers use the document after both the data set and the report are
    // gone.
    report->setPipeline("main", &data);
    return layout(*report, fixedOptions());
}

// A file that cannot be opened gives the same empty array as an empty file, so a match with
// non-empty text also proves that the file exists.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeText(const QString &path, const QByteArray &content)
{
    QFile f(path);
    // A failed assertion leaves only this helper; the calling test records the failure and carries
    // on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

QStringList entries(const QString &dir)
{
    // Hidden and system entries are listed too, so a leftover temporary with a dot name, a fifo or
    // a broken link would show up. Sorting by name lets the result be compared with a fixed list.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

#ifndef _WIN32
// What is at `path` itself (a link is not followed).
QString kindAt(const QString &path)
{
    // lstat describes the link itself; stat would report the kind of its target, and a link
    // replaced by a plain file could go unnoticed.
    struct stat st;
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    // symLinkTarget gives an absolute path even when the link holds a relative one, so a link to
    // "archive/r08.pdf" is reported with the full path of that file.
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link to ") + QFile::symLinkTarget(path);
    if (S_ISCHR(st.st_mode))
        return QStringLiteral("device");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("fifo");
    return QStringLiteral("file");
}
#endif

} // namespace

#ifndef _WIN32 // devices, fifos, symbolic links and their owners are POSIX
// Each target must be refused with a LayoutError that quotes the path, gives the reason and says
// that nothing was replaced. What stands at the path must be of the same kind afterwards.
TEST(OutputTargets, WhatIsNotARegularFileOrIsAnotherUsersLinkIsNeverReplaced)
{
    QTemporaryDir dir;
    const QString victim = dir.filePath("outside/victim.txt");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("outside")));
    writeText(victim, "not yours");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("a-folder")));
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("a-fifo")).constData(), 0600), 0);
    const QString planted = dir.filePath("planted.pdf");
    // The link is made whoever runs the test, because the folder listing checked at the end
    // expects planted.pdf either way.
    ASSERT_TRUE(QFile::link(victim, planted));
    const bool root = geteuid() == 0;
    // A link of another user is what a shared folder holds; only root can make one here.
    if (root) {
        // lchown changes the owner of the link itself. chown would follow it and give away
        // victim.txt, leaving the link owned by root.
        ASSERT_EQ(lchown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
    }

    struct Case
    {
        QString path;
        QString reason;
    };
    // The kind check after each attempt matters most for /dev/null: under root, renaming a
    // finished file over it would succeed and take the device away from the whole machine.
    QList<Case> cases{{QStringLiteral("/dev/null"), QStringLiteral("not a regular file")},
                      {dir.filePath("a-folder"), QStringLiteral("is a folder")},
                      {dir.filePath("a-fifo"), QStringLiteral("not a regular file")}};
    if (root)
        cases << Case{planted, QStringLiteral("symbolic link of another user")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QString before = kindAt(c.path);
        try {
            writeFileAtomically(c.path, QByteArrayLiteral("%PDF-1.4 new"));
            // This records a failure without leaving the loop, so the kind check below still runs
            // for a target that was wrongly written.
            ADD_FAILURE() << "written";
        } catch (const LayoutError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("'%1'").arg(c.path))) << e.what();
            EXPECT_TRUE(e.message().contains(c.reason)) << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String("nothing was replaced"))) << e.what();
        }
        EXPECT_EQ(kindAt(c.path), before);
    }
    EXPECT_EQ(contentOf(victim), "not yours");
    // The exact listing also shows that no temporary file was left beside the refused targets.
    EXPECT_EQ(entries(dir.path()), (QStringList{"a-fifo", "a-folder", "outside", "planted.pdf"}));
    // The skip comes last so that the cases any user can run have already been checked; a failure
    // among them still counts as a failure.
    if (!root)
        GTEST_SKIP() << "another user's link needs root to be made";
}

// Writing through the user's own link must change the file it names. Renaming the new file over
// the link would instead destroy the link and leave the archived file with its old content.
TEST(OutputTargets, TheUsersOwnLinkWritesTheFileItNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("archive")));
    const QString named = dir.filePath("archive/r08.pdf");
    writeText(named, "yesterday");
    const QString link = dir.filePath("latest.pdf");
    ASSERT_TRUE(QFile::link(QStringLiteral("archive/r08.pdf"), link)); // relative, as ln -s makes it
    writeFileAtomically(link, QByteArrayLiteral("today"));
    EXPECT_EQ(contentOf(named), "today");
    EXPECT_EQ(kindAt(link), QStringLiteral("link to ") + named) << "the link stays a link";

    // A link to a file not yet made: the file is made where it points.
    const QString dangling = dir.filePath("next.pdf");
    ASSERT_TRUE(QFile::link(dir.filePath("archive/r10.pdf"), dangling));
    writeFileAtomically(dangling, QByteArrayLiteral("new"));
    EXPECT_EQ(contentOf(dir.filePath("archive/r10.pdf")), "new");
    // The temporary must not stay behind in the folder of the link's target either, so the archive
    // holds just the two reports.
    EXPECT_EQ(entries(dir.filePath("archive")), (QStringList{"r08.pdf", "r10.pdf"}));

    // A chain ending at a device is refused like the device itself.
    const QString toNull = dir.filePath("null.pdf");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), toNull));
    EXPECT_THROW(writeFileAtomically(toNull, QByteArrayLiteral("x")), LayoutError);
    EXPECT_EQ(kindAt(QStringLiteral("/dev/null")), QStringLiteral("device"));
}
#endif

// The second set is shorter than the first: pages 8 to 11 must go although the new run writes no
// files with those names. capa-001.png is numbered in the same way but has another prefix, so it
// must stay.
TEST(PngPages, ANewSetReplacesTheOldOneWholeAndLeavesOtherFiles)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("pages");
    EXPECT_EQ(exportPng(*documentOf(11), out, 20).size(), 11);
    writeText(QDir(out).filePath("notes.txt"), "the user's own");
    writeText(QDir(out).filePath("capa-001.png"), "another set");

    const QStringList written = exportPng(*documentOf(7), out, 20);
    QStringList expected{"capa-001.png", "notes.txt"};
    // The number is padded to three digits, so 7 gives page-007.png.
    for (int i = 1; i <= 7; ++i)
        expected << QStringLiteral("page-%1.png").arg(i, 3, 10, QLatin1Char('0'));
    expected.sort();
    EXPECT_EQ(entries(out), expected);
    EXPECT_EQ(written.size(), 7);
    EXPECT_FALSE(QImage(QDir(out).filePath("page-007.png")).isNull());
    EXPECT_EQ(entries(dir.path()), QStringList{"pages"}) << "no temporary folder left beside it";
}

TEST(PngPages, AFailedRunLeavesTheOldSetAsItWas)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("pages");
    exportPng(*documentOf(4), out, 20);
    const QByteArray page4 = contentOf(QDir(out).filePath("page-004.png"));
    // A page name taken by a folder: the new set cannot be moved in.
    ASSERT_TRUE(QFile::remove(QDir(out).filePath("page-002.png")));
    // The folder takes the name of the second page, so the failure can come after the first page
    // has already been dealt with; the listing must still match the one taken before the run.
    ASSERT_TRUE(QDir().mkpath(QDir(out).filePath("page-002.png")));
    const QStringList before = entries(out);
    try {
        // The new set has two pages, so a run that went through would remove page-004.png. Finding
        // its bytes unchanged shows that the old set was not cleared before the failure.
        exportPng(*documentOf(2), out, 30);
        ADD_FAILURE() << "written";
    } catch (const LayoutError &e) {
        const QString taken = QDir(out).filePath("page-002.png");
        // Named as the system writes paths (back slashes on Windows).
        EXPECT_TRUE(e.message().contains(taken) || e.message().contains(QDir::toNativeSeparators(taken))) << e.what();
    }
    EXPECT_EQ(entries(out), before);
    EXPECT_EQ(contentOf(QDir(out).filePath("page-004.png")), page4);

    // A file where the folder should be is refused, not replaced.
    const QString file = dir.filePath("not-a-folder");
    writeText(file, "keep");
    EXPECT_THROW(exportPng(*documentOf(1), file, 20), LayoutError);
    EXPECT_EQ(contentOf(file), "keep");
    EXPECT_EQ(entries(dir.path()), (QStringList{"not-a-folder", "pages"}));
}

#ifndef _WIN32 // file times through utimensat
TEST(Temporaries, RegisteredOnesGoOnRequestAndStaleOnesAfterADay)
{
    QTemporaryDir dir;
    {
        // The inner scope ends the scratch object's life after its folder has already been
        // removed, so its destructor must cope with a missing folder.
        ScratchFolder scratch(dir.path());
        ASSERT_TRUE(scratch.isValid()) << scratch.errorString().toStdString();
        EXPECT_TRUE(QFileInfo(scratch.path()).fileName().startsWith(temporaryPrefix()));
        writeText(scratch.filePath("book.xlsx"), "half a workbook");
        // The folder still contains a file here, so the removal has to take the contents as well.
        removeRegisteredTemporaries(); // what a stop signal does
        EXPECT_FALSE(QFileInfo::exists(scratch.path()));
    }
    EXPECT_EQ(entries(dir.path()), QStringList());

    const QDateTime twoDaysAgo = QDateTime::currentDateTime().addDays(-2);
    auto make = [&](const QString &name, bool folder, bool old) {
        const QString path = dir.filePath(name);
        if (folder) {
            QDir().mkpath(path);
            writeText(QDir(path).filePath("report.pdf"), "x");
        } else {
            writeText(path, "x");
        }
        // The time is set last because creating report.pdf inside a folder updates that folder's
        // own modification time and would make it look fresh again.
        if (old) {
            const timespec when{time_t(twoDaysAgo.toSecsSinceEpoch()), 0};
            const timespec times[2]{when, when};
            ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        }
    };
    make(temporaryPrefix() + "old1", true, true);
    make(temporaryPrefix() + "old2", false, true);
    make(temporaryPrefix() + "fresh", true, false);
    make("voran-render-Ab12Cd", true, true);
    make("report.pdf", false, true);
    // Both a folder and a plain file count, so old1 and old2 make 2. The fresh one has the prefix
    // but not the age, report.pdf has the age but not the prefix, and voran-render-Ab12Cd goes
    // only when its own prefix is asked for.
    EXPECT_EQ(removeStaleTemporaries(dir.path(), temporaryPrefix()), 2);
    EXPECT_EQ(removeStaleTemporaries(dir.path(), QStringLiteral("voran-render-")), 1);
    EXPECT_EQ(entries(dir.path()), (QStringList{temporaryPrefix() + "fresh", "report.pdf"}));
}
#endif

// A disk that fills up half-way through a file: the message gives the system's reason,
// not "Unknown error" ("Erro desconhecido" under pt_BR).
TEST(OutputTargets, AFullDiskIsNamedAsSuch)
{
    QImage noise(400, 300, QImage::Format_RGB32); // does not compress: larger than the limit
    // A fixed seed gives the same picture on every run. The unsigned arithmetic wraps modulo 2^32,
    // which is well defined.
    quint32 seed = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            // The shift drops the lowest eight bits, which repeat with short periods in a
            // generator of this kind and would make the picture easier to compress.
            noise.setPixel(x, y, seed >> 8);
        }
    // The expected text comes from the same system call table as the real error, so the check
    // holds under any locale.
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    struct Case
    {
        const char *name;
        std::function<void(const QString &path)> write;
    };
    // 200000 bytes and 120000 pixels of noise both go well past the limit of 2048. The page set is
    // exported with 300 instead of the 20 used above, which makes its images larger.
    const Case cases[] = {
        {"bytes (a page dump, a workbook)",
         [](const QString &path) { writeFileAtomically(path, QByteArray(200000, 'x')); }},
        {"an image (a --png page)", [&](const QString &path) { saveImage(noise, path); }},
        {"a page set", [](const QString &path) { exportPng(*documentOf(2), path, 300); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.png");
        try {
            // The limit object lives only inside the try block, so it is destroyed before the
            // handler and the next case run.
            FileSizeLimit limit(2048);
            c.write(path);
            ADD_FAILURE() << "written";
        } catch (const LayoutError &e) {
            EXPECT_TRUE(e.message().contains(path)) << e.what();
            EXPECT_TRUE(e.message().endsWith(reason)) << e.what();
        }
        // For the page set the path names a folder, so that folder must be gone as well as any
        // temporary.
        EXPECT_EQ(entries(dir.path()), QStringList());
    }
}
