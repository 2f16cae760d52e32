/*
 * Gets a tool's password from the first line of a file or from a prompt with echo switched off.
 * The file reader reports failure through its error argument, while the prompt returns nothing, so
 * a caller can tell an empty answer from no answer.
 */
#include "toolpassword.h"

#include <QFile>

#include <cstdio>
#include <iostream>
#include <string>

#if defined(_WIN32)
#    include <io.h>
#    include <windows.h>
#else
#    include <termios.h>
#    include <unistd.h>
#endif

namespace voran::tooling {

QString readPasswordFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("--password-file %1: cannot read it (%2)").arg(path, file.errorString());
        return QString();
    }
    QByteArray line = file.readLine(4096);
    // The file is opened without text mode, so a line ending in CR LF still carries both bytes and
    // the loop takes them off in turn.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty()) {
        *error = QStringLiteral("--password-file %1: the first line is empty").arg(path);
        return QString();
    }
    return QString::fromUtf8(line);
}

std::optional<QString> askPasswordOnTerminal(const QString &prompt)
{
#if defined(_WIN32)
    if (!_isatty(_fileno(stdin)))
        return std::nullopt;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    GetConsoleMode(in, &mode);
    SetConsoleMode(in, mode & ~DWORD(ENABLE_ECHO_INPUT));
#else
    if (!isatty(STDIN_FILENO))
        return std::nullopt;
    termios saved{};
    const bool haveTerminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (haveTerminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also drops input typed before echo went off.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
#endif
    const QByteArray shown = prompt.toUtf8();
    std::fwrite(shown.constData(), 1, size_t(shown.size()), stderr);
    std::fflush(stderr);
    std::string line;
    const bool read = bool(std::getline(std::cin, line));
#if defined(_WIN32)
    SetConsoleMode(in, mode);
#else
    // Echo comes back before the result is looked at, so both returns below leave the terminal as
    // it was found.
    if (haveTerminal)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
#endif
    std::fputc('\n', stderr); // the Enter the terminal did not echo
    if (!read)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

} // namespace voran::tooling
