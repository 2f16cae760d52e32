#include "tokenizer_p.h"

#include "translator.h"

namespace voran::oradialect {

namespace {

bool isIdentStart(QChar c) { return c.isLetter(); }

bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

class Lexer
{
public:
    explicit Lexer(const QString &sql)
        : s(sql)
    {
    }

    std::vector<Token> run()
    {
        std::vector<Token> out;
        QStringList comments;
        for (;;) {
            skipBlanks();
            if (pos >= s.size())
                break;
            if (at(u'-') && peek(1) == u'-') {
                int start = pos;
                while (pos < s.size() && s[pos] != u'\n' && s[pos] != u'\r')
                    ++pos;
                comments << s.mid(start, pos - start);
                continue;
            }
            if (at(u'/') && peek(1) == u'*') {
                int start = pos;
                int startLine = line, startCol = column();
                int end = s.indexOf(QLatin1String("*/"), pos + 2);
                if (end < 0)
                    fail(QStringLiteral("unterminated comment"), startLine, startCol);
                advanceTo(end + 2);
                comments << s.mid(start, pos - start);
                continue;
            }
            Token t = next();
            t.comments = comments;
            comments.clear();
            out.push_back(std::move(t));
        }
        Token end;
        end.type = Token::Type::End;
        end.offset = int(s.size());
        end.line = line;
        end.column = column();
        end.comments = comments;
        out.push_back(std::move(end));
        return out;
    }

private:
    const QString &s;
    qsizetype pos = 0;
    int line = 1;
    qsizetype lineStart = 0;

    bool at(char16_t c) const { return pos < s.size() && s[pos] == c; }
    QChar peek(int ahead) const { return pos + ahead < s.size() ? s[pos + ahead] : QChar(); }
    int column() const { return int(pos - lineStart) + 1; }

    void advanceTo(qsizetype to)
    {
        while (pos < to) {
            if (s[pos] == u'\n') {
                ++line;
                lineStart = pos + 1;
            }
            ++pos;
        }
    }

    void skipBlanks()
    {
        while (pos < s.size()) {
            QChar c = s[pos];
            if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\f' || c == u'\v' || c == QChar(0xA0)) {
                ++pos;
            } else if (c == u'\n') {
                ++pos;
                ++line;
                lineStart = pos;
            } else {
                break;
            }
        }
    }

    [[noreturn]] void fail(const QString &what, int l, int c) const
    {
        throw TranslationError(QStringLiteral("%1 at line %2, column %3").arg(what).arg(l).arg(c).toStdString());
    }

    Token make(Token::Type type, qsizetype start, int l, int c)
    {
        Token t;
        t.type = type;
        t.raw = s.mid(start, pos - start);
        t.offset = int(start);
        t.line = l;
        t.column = c;
        return t;
    }

    Token next()
    {
        const qsizetype start = pos;
        const int l = line, c = column();
        const QChar ch = s[pos];

        // N'..', q'[..]', nq'..' literals
        if ((ch == u'n' || ch == u'N') && peek(1) == u'\'') {
            ++pos;
            Token t = quotedString(start, l, c);
            return t;
        }
        if ((ch == u'q' || ch == u'Q') && peek(1) == u'\'')
            return qString(start, 1, l, c);
        if ((ch == u'n' || ch == u'N') && (peek(1) == u'q' || peek(1) == u'Q') && peek(2) == u'\'')
            return qString(start, 2, l, c);

        if (isIdentStart(ch)) {
            while (pos < s.size() && isIdentChar(s[pos]))
                ++pos;
            Token t = make(Token::Type::Word, start, l, c);
            t.value = t.raw.toUpper();
            return t;
        }
        if (ch == u'"') {
            qsizetype end = s.indexOf(u'"', pos + 1);
            if (end < 0)
                fail(QStringLiteral("unterminated quoted identifier"), l, c);
            if (end == pos + 1)
                fail(QStringLiteral("zero-length quoted identifier"), l, c);
            advanceTo(end + 1);
            Token t = make(Token::Type::QuotedIdent, start, l, c);
            t.value = t.raw.mid(1, t.raw.size() - 2);
            return t;
        }
        if (ch == u'\'')
            return quotedString(start, l, c);
        if (isDigit(ch) || (ch == u'.' && isDigit(peek(1))))
            return number(start, l, c);
        if (ch == u':' && pos + 1 < s.size() && (isIdentChar(s[pos + 1]))) {
            ++pos;
            while (pos < s.size() && isIdentChar(s[pos]))
                ++pos;
            Token t = make(Token::Type::Bind, start, l, c);
            t.value = t.raw.mid(1).toUpper();
            if (t.value.contains(u'#')) // SQLite has no such parameter name
                fail(QStringLiteral("unsupported bind variable name"), l, c);
            return t;
        }

        static const char *const twoChar[] = {"||", "<=", ">=", "<>", "!=", "^=", "~=", "=>", ":="};
        for (const char *op : twoChar) {
            if (ch == QLatin1Char(op[0]) && peek(1) == QLatin1Char(op[1])) {
                pos += 2;
                Token t = make(Token::Type::Symbol, start, l, c);
                t.value = t.raw;
                if (t.value == u"~=" || t.value == u"^=" || t.value == u"!=")
                    t.value = QStringLiteral("<>");
                return t;
            }
        }
        static const QString single = QStringLiteral("(),.;+-*/=<>@|[]{}?&%!^~:");
        if (single.contains(ch)) {
            ++pos;
            Token t = make(Token::Type::Symbol, start, l, c);
            t.value = t.raw;
            return t;
        }
        fail(QStringLiteral("unexpected character '%1'").arg(ch), l, c);
    }

    // pos is on the opening quote
    Token quotedString(qsizetype start, int l, int c)
    {
        QString value;
        ++pos;
        for (;;) {
            if (pos >= s.size())
                fail(QStringLiteral("unterminated string literal"), l, c);
            if (s[pos] == u'\'') {
                if (peek(1) == u'\'') {
                    value += u'\'';
                    advanceTo(pos + 2);
                    continue;
                }
                ++pos;
                break;
            }
            value += s[pos];
            advanceTo(pos + 1);
        }
        Token t = make(Token::Type::String, start, l, c);
        t.value = value;
        return t;
    }

    // q'<delim>...<closing delim>'
    Token qString(qsizetype start, int prefix, int l, int c)
    {
        pos += prefix + 1; // past q and the quote
        if (pos >= s.size())
            fail(QStringLiteral("unterminated string literal"), l, c);
        QChar open = s[pos];
        QChar close = open;
        if (open == u'[')
            close = u']';
        else if (open == u'{')
            close = u'}';
        else if (open == u'(')
            close = u')';
        else if (open == u'<')
            close = u'>';
        else if (open.isSpace() || open == u'\'')
            fail(QStringLiteral("invalid quote delimiter"), l, c);
        ++pos;
        qsizetype contentStart = pos;
        for (;;) {
            if (pos + 1 >= s.size())
                fail(QStringLiteral("unterminated string literal"), l, c);
            if (s[pos] == close && s[pos + 1] == u'\'')
                break;
            advanceTo(pos + 1);
        }
        QString value = s.mid(contentStart, pos - contentStart);
        pos += 2;
        Token t = make(Token::Type::String, start, l, c);
        t.value = value;
        return t;
    }

    Token number(qsizetype start, int l, int c)
    {
        while (pos < s.size() && isDigit(s[pos]))
            ++pos;
        // "1..2" never occurs in SQL; a dot followed by a letter is not part of the number
        if (at(u'.') && !(peek(1) == u'.')) {
            ++pos;
            while (pos < s.size() && isDigit(s[pos]))
                ++pos;
        }
        if ((at(u'e') || at(u'E')) && (isDigit(peek(1)) || ((peek(1) == u'+' || peek(1) == u'-') && isDigit(peek(2))))) {
            pos += 2;
            while (pos < s.size() && isDigit(s[pos]))
                ++pos;
        }
        Token t = make(Token::Type::Number, start, l, c);
        t.value = t.raw;
        // binary float/double suffixes carry no meaning here
        if (at(u'f') || at(u'F') || at(u'd') || at(u'D')) {
            if (!(pos + 1 < s.size() && isIdentChar(s[pos + 1]))) {
                ++pos;
                t.raw = s.mid(start, pos - start);
            }
        }
        return t;
    }
};

} // namespace

std::vector<Token> tokenize(const QString &sql)
{
    // SQLite ends a statement at NUL, so a literal holding one could not be written
    if (sql.contains(QChar(0)))
        throw TranslationError("statement contains a NUL character");
    return Lexer(sql).run();
}

} // namespace voran::oradialect
