#pragma once

#include <QByteArray>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

// Tools and packages scripts/bootstrap installs (poppler-utils, cpack, dpkg-deb, unzip,
// xlsx2csv, Qt's translations...). A developer's machine may lack one and the test skips;
// under CI=true it is a failure, so a broken bootstrap cannot pass as a green run.
namespace voran::test {

inline bool toolsRequired() { return qgetenv("CI") == "true"; }

// Whether `what` is present; when not and CI=true, a failure of the running test.
inline bool installed(bool present, const QString &what)
{
    if (!present && toolsRequired())
        ADD_FAILURE() << what.toStdString() << " is missing, and CI=true requires everything scripts/bootstrap installs";
    return present;
}

// Whether `program` is on PATH (see installed()).
inline bool haveTool(const char *program)
{
    return installed(!QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty(),
                     QString::fromLatin1(program));
}

} // namespace voran::test

// At the top of a test: skips it when `program` is missing, fails it when CI=true.
#define VORAN_REQUIRE_TOOL(program)                                                                                    \
    if (!::voran::test::haveTool(program))                                                                             \
    GTEST_SKIP() << (program) << " is not installed"
