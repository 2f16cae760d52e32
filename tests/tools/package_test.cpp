// The Debian package as a user gets it: built by cpack from this build, unpacked into a
// scratch root with dpkg -x, its tools run from there.
#include "runprogram.h"
#include "tools.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Packs the finished build with cpack and checks the package from the outside in: its declared
// dependencies, the unpacked files, the library search path in one binary, and finally the help
// text of three tools. The steps share one temporary directory and build on each other, so
// packing, finding the single archive and unpacking are fatal assertions, while the other checks
// only record a failure and go on.
struct Result
{
    // Starts at -1 so that an unfilled result cannot pass for exit code 0.
    int status = -1;
    QString out;
    QString err;
};

// Ten minutes by default, because cpack has to build the archive; the help calls pass one minute
// instead.
Result run(const QString &program, const QStringList &args, int timeoutMs = 600000)
{
    ProcessOptions options;
    options.timeoutMs = timeoutMs;
    const ProcessResult r = runProgram(program, args, options);
    return {r.exitCode, r.out, r.err};
}

TEST(Package, InstallsIntoAScratchRootAndItsToolsRunFromThere)
{
    VORAN_REQUIRE_TOOL("cpack");
    VORAN_REQUIRE_TOOL("dpkg");
    VORAN_REQUIRE_TOOL("dpkg-deb");
    QTemporaryDir dir;
    // -B sends the package to the scratch directory, so the build tree gains no archive that a
    // later count could pick up.
    const Result packed =
        run("cpack", {"-G", "DEB", "--config", VORAN_BUILD_DIR "/CPackConfig.cmake", "-B", dir.filePath("pkg")});
    ASSERT_EQ(packed.status, 0) << packed.out.toStdString() << packed.err.toStdString();
    const QStringList debs = QDir(dir.filePath("pkg")).entryList({"*.deb"}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << debs.join(", ").toStdString();
    const QString deb = dir.filePath("pkg/" + debs[0]);
    EXPECT_TRUE(debs[0].startsWith("voran-reports_")) << debs[0].toStdString();

    // Runtime dependencies: the libraries the binaries load, and the fonts they measure with.
    const QString depends = run("dpkg-deb", {"-f", deb, "Depends"}).out;
    // A substring match, so an entry with a version bound, such as "libedit2 (>= 3.1)", passes
    // too.
    for (const char *package :
         {"libqt6widgets6", "libqt6printsupport6", "libxlsxwriter4", "libsqlite3-0", "libedit2", "fonts-liberation2"})
        EXPECT_TRUE(depends.contains(QLatin1String(package))) << package << " missing from: " << depends.toStdString();

    const QString root = dir.filePath("root");
    // -x only extracts: nothing is registered as installed and no maintainer script runs.
    ASSERT_EQ(run("dpkg", {"-x", deb, root}).status, 0);
    for (const QString &file :
         {QString("usr/bin/voran-render"), QString("usr/bin/voran-sql"), QString("usr/bin/voran-sampledb"),
          QString("usr/bin/voran-host"), QString("usr/include/voran-reports/voran_reports.h"),
          QString("usr/share/doc/voran-reports/README.md"), QString("usr/share/doc/voran-reports/reports.md")})
        EXPECT_TRUE(QFile::exists(root + "/" + file)) << file.toStdString();
    const QStringList libs = QDir(root + "/usr/" VORAN_INSTALL_LIBDIR).entryList({"libvoran_reports.so*"});
    EXPECT_FALSE(libs.isEmpty()) << "no library under usr/" VORAN_INSTALL_LIBDIR;

    // The installed programs find their own library in the prefix.
    const Result dynamic = run("readelf", {"-d", root + "/usr/bin/voran-render"});
    // The loader replaces $ORIGIN with the binary's own folder, so root/usr/bin leads to the
    // library folder under root/usr wherever the tree is unpacked.
    EXPECT_TRUE(dynamic.out.contains("$ORIGIN/../" VORAN_INSTALL_LIBDIR)) << dynamic.out.toStdString();

    const Result render = run(root + "/usr/bin/voran-render", {"--help"}, 60000);
    EXPECT_EQ(render.status, 0) << render.err.toStdString();
    EXPECT_TRUE(render.out.contains("--xlsx")) << render.out.toStdString();
    EXPECT_TRUE(render.out.contains("--pdfa")) << render.out.toStdString();
    EXPECT_EQ(render.err, "");
    const Result sql = run(root + "/usr/bin/voran-sql", {"--help"}, 60000);
    EXPECT_EQ(sql.status, 0) << sql.err.toStdString();
    EXPECT_TRUE(sql.out.contains("--csv")) << sql.out.toStdString();
    const Result sampledb = run(root + "/usr/bin/voran-sampledb", {"--help"}, 60000);
    EXPECT_EQ(sampledb.status, 0) << sampledb.err.toStdString();
    // The usage text may come on either stream here, whereas voran-render must keep standard error
    // empty.
    EXPECT_TRUE(sampledb.out.contains("--out") || sampledb.err.contains("--out")) << sampledb.out.toStdString();
}

} // namespace
