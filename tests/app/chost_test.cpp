// The library inside a plain C host process (hostprobe.c): what the host itself can
// see afterwards — its C locale, its survival of a display it cannot reach, and a call
// from a thread that did not load the library.
#include "runprogram.h"
#include "suitefixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString kProbe = QStringLiteral(VORAN_HOSTPROBE_EXE);
const QString kLib = QStringLiteral(VORAN_REPORTS_LIB);

QString connectionText(const SuiteFixture &suite)
{
    return QStringLiteral("SERVER NAME=%1\nUSER NAME=VORAN\nPASSWORD=voran\nDEFAULT COMPANY=1\n").arg(suite.server());
}

QProcessEnvironment hostEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VORAN_ROLE_PASSWORD"), QString::fromLatin1(SuiteFixture::kRolePassword));
    return env;
}

QStringList errorLines(const QString &err)
{
    QStringList lines;
    for (const QString &line : err.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Erro:")))
            lines << line;
    return lines;
}

} // namespace

// QApplication sets the C locale from the environment; the host's printf and strtod
// must not notice, neither while the library runs nor after it is gone.
TEST(CHost, KeepsItsCLocaleThroughTheLibrarysLife)
{
    SuiteFixture suite;
    for (const char *locale : {"pt_BR.UTF-8", "de_DE.UTF-8", "tr_TR.UTF-8"}) {
        SCOPED_TRACE(locale);
        QProcessEnvironment env = hostEnvironment();
        env.insert(QStringLiteral("LANG"), QLatin1String(locale));
        env.insert(QStringLiteral("LC_ALL"), QLatin1String(locale));
        const ProcessResult r = runProgram(kProbe, {QStringLiteral("locale"), kLib, connectionText(suite)}, env);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(errorLines(r.err), QStringList()) << "the session opened";
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 4) << r.out.toStdString();
        const QStringList stages{"loaded", "DBSyncXE", "LibExit", "unloaded"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(lines[i], stages[i] + QStringLiteral(" printf=5.60 strtod=5.6 locale=kept"));
    }
}

// Qt aborts the process when its platform cannot reach the display; the host must get
// the library's error and go on. "unix:99999" names a socket no X server listens on.
TEST(CHost, SurvivesADisplayItCannotReach)
{
    SuiteFixture suite;
    struct Case
    {
        const char *platform; // QT_QPA_PLATFORM, "" unset
        const char *display;
    };
    for (const Case &c : {Case{"", ":99999"}, Case{"xcb", ":99999"}, Case{"xcb", ""}}) {
        SCOPED_TRACE(std::string(c.platform) + " DISPLAY=" + c.display);
        QProcessEnvironment env = hostEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (*c.platform)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(c.platform));
        env.insert(QStringLiteral("DISPLAY"), QLatin1String(c.display));
        const ProcessResult r = runProgram(kProbe, {QStringLiteral("plain"), kLib, connectionText(suite)}, env);
        EXPECT_FALSE(r.crashed) << r.err.toStdString();
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QStringLiteral("returned\n"));
        const QStringList errors = errorLines(r.err);
        ASSERT_EQ(errors.size(), 1) << r.err.toStdString();
        EXPECT_TRUE(errors[0].contains(
            QStringLiteral("display \"%1\"").arg(*c.display ? QLatin1String(c.display) : QLatin1String("(vazio)"))))
            << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(QLatin1String("DISPLAY"))) << errors[0].toStdString();
    }
}

// A call from another thread is refused with a message and changes nothing; the same
// calls from the loading thread then work as always.
TEST(CHost, RefusesACallFromAnotherThreadAndServesTheLoadingOne)
{
    SuiteFixture suite;
    const ProcessResult r =
        runProgram(kProbe, {QStringLiteral("thread"), kLib, connectionText(suite)}, hostEnvironment());
    EXPECT_FALSE(r.crashed) << r.err.toStdString();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("other thread returned\nreturned\n"));
    const QStringList errors = errorLines(r.err);
    ASSERT_EQ(errors.size(), 1) << r.err.toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Erro: DBSyncXE foi chamada por uma thread que não é a que "
                                                    "carregou a biblioteca")))
        << errors[0].toStdString();
}
