#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace voran::oradialect {

struct Token
{
    enum class Type {
        Word,        // unquoted identifier or keyword; value is its upper-case form
        QuotedIdent, // "Descrição"; value is the text between the quotes
        String,      // 'it''s'; value is the unescaped content, raw the literal as written
        Number,      // 12, 1.5, .5, 1e3
        Bind,        // :name; value is the upper-case name without the colon
        Symbol,      // operators and punctuation: ( ) , . ; + - * / || = <> != ^= < > <= >= =>
        End
    };

    Type type = Type::End;
    QString raw; // the token's source text
    QString value;
    int offset = 0; // in the statement text
    int line = 1;
    int column = 1;
    QStringList comments; // comments written just before the token, verbatim

    bool isWord(QLatin1StringView upper) const { return type == Type::Word && value == upper; }
    bool isSymbol(QLatin1StringView s) const { return type == Type::Symbol && value == s; }
};

// Splits Oracle SQL into tokens. Comments are kept, attached to the token that follows
// them (the End token collects the trailing ones). Throws TranslationError on text that
// is not SQL at the lexical level (unterminated literal, stray character).
std::vector<Token> tokenize(const QString &sql);

} // namespace voran::oradialect
