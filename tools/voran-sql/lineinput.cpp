/*
 * Reads the prompt's lines in one of two ways: from the Windows console, or through editline
 * elsewhere. In the editline build the constructor loads the history file, remember() adds to the
 * list in memory and the destructor writes it back, so new entries reach the file only when the
 * object is destroyed.
 */
#include "lineinput.h"

#include <QByteArray>
#include <QDir>

#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#    include <windows.h>
#else
#    include <editline/readline.h>
#endif

namespace voran::tools {

#if defined(_WIN32)

LineInput::LineInput() = default;
LineInput::~LineInput() = default;

std::optional<QString> LineInput::read(const char *prompt)
{
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    QString line;
    wchar_t buffer[512];
    // A line longer than the buffer arrives in pieces, joined until one ends in a newline. If
    // input stops earlier, what was read so far is returned.
    for (;;) {
        DWORD got = 0;
        if (!ReadConsoleW(in, buffer, DWORD(std::size(buffer)), &got, nullptr) || got == 0)
            return line.isEmpty() ? std::nullopt : std::optional<QString>(line);
        line += QString::fromWCharArray(buffer, int(got));
        if (line.endsWith(QLatin1Char('\n')))
            break;
    }
    line.chop(line.endsWith(QLatin1String("\r\n")) ? 2 : 1);
    // Ctrl+Z at the start of a line is the console's end of input.
    if (line == QLatin1String("\x1a"))
        return std::nullopt;
    return line;
}

void LineInput::remember(const QString &) { }

#else

namespace {
QByteArray historyFile() { return QDir::home().filePath(QStringLiteral(".voran_sql_history")).toLocal8Bit(); }
} // namespace

LineInput::LineInput()
{
    using_history();
    read_history(historyFile().constData());
}

LineInput::~LineInput() { write_history(historyFile().constData()); }

std::optional<QString> LineInput::read(const char *prompt)
{
    char *raw = readline(prompt);
    if (!raw)
        return std::nullopt;
    // readline() allocates the line with malloc, so it is copied and then freed here.
    const QString line = QString::fromUtf8(raw);
    std::free(raw);
    return line;
}

void LineInput::remember(const QString &entry) { add_history(entry.toUtf8().constData()); }

#endif

} // namespace voran::tools
