#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace voran::tools {

// One statement cut out of a script: its text (without the ';' that ended it; an
// anonymous block keeps its "END;") and the line it starts on (1-based).
struct ScriptStatement
{
    QString text;
    int line = 0;
};

// Cuts SQL text fed line by line into statements, the way sqlplus and sqlite3 read a
// script: a ';' outside strings, quoted names and comments ends a statement; a
// statement that begins with BEGIN or DECLARE is an anonymous block, whose own ';' do
// not end it: a line holding only '/' does (that line also ends a statement still
// waiting for its ';').
class ScriptSplitter
{
public:
    // Feeds one line (without its line end); returns the statements it completed.
    std::vector<ScriptStatement> addLine(const QString &line);
    // At the end of input: what is left that is not blank or a comment, as a statement.
    std::optional<ScriptStatement> finish();
    // True while a statement has begun and is not complete (a continuation prompt).
    bool isPending() const;

private:
    enum class State { Code, String, QuotedName, BlockComment };

    void takeStatement(std::vector<ScriptStatement> &out);
    bool blockStarted() const;

    State m_state = State::Code;
    QString m_text; // the statement so far, lines joined by '\n'
    int m_startLine = 0;
    int m_lineNo = 0;
    bool m_hasCode = false; // anything besides blanks and comments
    QString m_code;         // the statement's code without comments, for the block test
};

// The statements of a whole text.
std::vector<ScriptStatement> splitScript(const QString &script);

} // namespace voran::tools
