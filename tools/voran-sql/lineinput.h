#pragma once

#include <QString>

#include <optional>

namespace voran::tools {

// The interactive prompt's line reader, with line editing and history.
// Linux: libedit's readline, history kept in ~/.voran_sql_history across runs.
// Windows (libedit has no Windows build): the console's own line editing (arrows, Home/End,
// F7 and Up for the history of this run), read as UTF-16 with ReadConsoleW; no history file.
class LineInput
{
public:
    LineInput();
    ~LineInput();
    LineInput(const LineInput &) = delete;
    LineInput &operator=(const LineInput &) = delete;

    // The next line without its end, or nothing at the end of input.
    std::optional<QString> read(const char *prompt);
    // Adds one entry (a whole statement, lines joined by \n) to the history.
    void remember(const QString &entry);
};

} // namespace voran::tools
