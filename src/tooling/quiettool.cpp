#include "quiettool.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <iterator>

#if defined(_WIN32)
#    include <fcntl.h>
#    include <io.h>
#    include <windows.h>
#else
#    include <sys/stat.h>
#    include <unistd.h>
#endif

namespace voran::tooling {

namespace {

QtMessageHandler g_previous = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtFatalMsg && isHarmlessPlatformNotice(context.category, message))
        return;
    if (g_previous)
        g_previous(type, context, message);
}

#if defined(_WIN32)

// Windows has no XDG runtime folder (Qt keeps its runtime files in the user's local
// application data there). What a headless run lacks instead is fonts: the offscreen
// platform on Windows reads them only from one folder, the fonts/ the package ships beside
// the program.
void ensureRuntimeDir() { }

void ensureFontDir()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        return;
    wchar_t exe[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, exe, DWORD(std::size(exe)));
    if (n == 0 || n >= std::size(exe))
        return;
    const QString dir = QFileInfo(QString::fromWCharArray(exe, int(n))).absolutePath() + QStringLiteral("/fonts");
    if (QFileInfo(dir).isDir())
        qputenv("QT_QPA_FONTDIR", QFile::encodeName(dir));
}

#else

// Qt wants a runtime folder that belongs to the user and only to the user; without a
// login session there is none, and Qt says so on every run.
void ensureRuntimeDir()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QString dir = QDir::tempPath() + QStringLiteral("/runtime-voran-%1").arg(::getuid());
    const QByteArray path = QFile::encodeName(dir);
    ::mkdir(path.constData(), 0700);
    struct stat st
    {
    };
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return; // someone else's: leave Qt to choose and say so
    if ((st.st_mode & 0777) != 0700)
        ::chmod(path.constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", path);
}

// Fonts come from fontconfig.
void ensureFontDir() { }

#endif

} // namespace

bool isHarmlessPlatformNotice(const char *category, const QString &message)
{
    Q_UNUSED(category);
    // The offscreen platform's notices about window-manager features it lacks.
    static const QString pluginLacks = QStringLiteral("This plugin does not support ");
    if (message.startsWith(pluginLacks))
        return true;
    return message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

void prepareQuietTool()
{
#if defined(_WIN32)
    // The same bytes as on Linux: UTF-8 with \n line ends, not text mode's \r\n.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ensureRuntimeDir();
    ensureFontDir();
    g_previous = qInstallMessageHandler(quietHandler);
}

} // namespace voran::tooling
