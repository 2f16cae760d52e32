/*
 * Scans script text character by character, with state carried from line to line, so a string,
 * quoted name or block comment may span lines. addLine builds two buffers in parallel: the full
 * text to hand back, and a reduced copy without comments or literal contents that decides whether
 * a ';' ends the statement. takeStatement emits and resets both, and finish must follow the last
 * line to release an unterminated remainder, as splitScript does.
 */
#include "scriptsplitter.h"

#include <QStringList>

namespace voran::tools {

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// The character after the word must not continue an identifier: "BEGIN" and "begin x" match,
// "BEGIN_DATE" does not. The size test comes first because at() needs a valid index.
bool startsWithWord(const QString &code, QLatin1String word)
{
    if (!code.startsWith(word, Qt::CaseInsensitive))
        return false;
    return code.size() == word.size() || !isWordChar(code.at(word.size()));
}

} // namespace

bool ScriptSplitter::blockStarted() const
{
    const QString code = m_code.trimmed();
    return startsWithWord(code, QLatin1String("BEGIN")) || startsWithWord(code, QLatin1String("DECLARE"));
}

// An open block comment counts as pending even when no code has been seen.
bool ScriptSplitter::isPending() const { return m_state != State::Code || m_hasCode; }

void ScriptSplitter::takeStatement(std::vector<ScriptStatement> &out)
{
    // Without code, the text is dropped, so a stray ';' or a lone comment yields no statement.
    if (m_hasCode)
        out.push_back({m_text.trimmed(), m_startLine});
    m_text.clear();
    m_code.clear();
    m_hasCode = false;
    m_startLine = 0;
}

std::vector<ScriptStatement> ScriptSplitter::addLine(const QString &line)
{
    ++m_lineNo;
    std::vector<ScriptStatement> out;
    // Inside an open string or comment, such a line is ordinary text.
    if (m_state == State::Code && line.trimmed() == QLatin1String("/")) {
        takeStatement(out);
        return out;
    }
    auto append = [&](QChar c) {
        // Zero means not yet set. A leading comment sets the start too, since it stays in the
        // statement's text.
        if (m_startLine == 0 && !c.isSpace())
            m_startLine = m_lineNo;
        m_text += c;
    };
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line.at(i);
        const QChar next = i + 1 < n ? line.at(i + 1) : QChar();
        switch (m_state) {
        case State::String:
            append(c);
            if (c == QLatin1Char('\''))
                m_state = State::Code; // '' reopens the literal at the next quote
            continue;
        case State::QuotedName:
            append(c);
            if (c == QLatin1Char('"'))
                m_state = State::Code;
            continue;
        case State::BlockComment:
            append(c);
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                append(next);
                ++i;
                m_state = State::Code;
            }
            continue;
        case State::Code: break;
        }
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            for (; i < n; ++i)
                append(line.at(i));
            break;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            append(c);
            append(next);
            ++i;
            m_state = State::BlockComment;
            continue;
        }
        if (c == QLatin1Char(';') && !blockStarted()) {
            takeStatement(out);
            continue;
        }
        if (c == QLatin1Char('\''))
            m_state = State::String;
        else if (c == QLatin1Char('"'))
            m_state = State::QuotedName;
        append(c);
        m_code += c;
        if (!c.isSpace())
            m_hasCode = true;
    }
    if (!m_text.isEmpty())
        m_text += QLatin1Char('\n');
    // Keeps words on adjacent lines apart: "BEGIN" then "NULL;" must not become "BEGINNULL;".
    m_code += QLatin1Char(' ');
    return out;
}

std::optional<ScriptStatement> ScriptSplitter::finish()
{
    std::vector<ScriptStatement> out;
    // Input may end inside a literal or comment; the line counter is not reset.
    m_state = State::Code;
    takeStatement(out);
    if (out.empty())
        return std::nullopt;
    return out.front();
}

std::vector<ScriptStatement> splitScript(const QString &script)
{
    ScriptSplitter splitter;
    std::vector<ScriptStatement> all;
    QStringList lines = script.split(QLatin1Char('\n'));
    // A final '\n' makes split() return an extra empty piece, which is not a line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        for (ScriptStatement &s : splitter.addLine(line))
            all.push_back(std::move(s));
    }
    if (auto last = splitter.finish())
        all.push_back(std::move(*last));
    return all;
}

} // namespace voran::tools
