// Oracle SQL on SQLite. The translator tokenises the Oracle text, parses it into a statement
// tree and writes that tree out as SQLite text; the functions of corefunctions.cpp give the
// run-time part of Oracle's meaning. Storage conventions the emitted SQL relies on:
//
//  - A schema-qualified table VORAN_PEC.LOTE_ABATE is the SQLite table "VORAN_PEC.LOTE_ABATE"
//    (one quoted name, upper case); it is given its bare name as alias, so LOTE_ABATE.COL and
//    VORAN_PEC.LOTE_ABATE.COL still resolve. Unqualified tables are their upper-case names.
//    FROM DUAL is dropped (SQLite needs no table for one row).
//  - Column names are upper case; declared types NUMBER(p,s), VARCHAR2(n), DATE, BLOB.
//  - An Oracle DATE is TEXT 'YYYY-MM-DD HH:MM:SS'. Such text is taken for a date wherever Oracle
//    would turn a date into text (||, TO_CHAR, string functions) and in date arithmetic; a
//    date-like text literal compared with a date is read in the session's date format.
//  - Empty text is NULL: '' literals are written as NULL, and no dialect function returns ''.
//  - Every select item carries AS "ORACLE_NAME", so SQLite's column names are Oracle's.
//  - Functions: FunctionCatalog::sqliteName maps VORAN.PKG_VORAN.GET_EMPRESA to
//    VORAN__PKG_VORAN__GET_EMPRESA, Oracle built-ins F to ORA_F, internal helpers $F to ORA$F.
//  - BEGIN p(args); END; and SET ROLE r IDENTIFIED BY pw become SELECT calls (Kind::Call);
//    SET ROLE calls the catalog's SYS.SET_ROLE(role, password).
//  - FunctionCatalog::install turns on case-sensitive LIKE and turns off SQLite's reading of an
//    unknown "name" as a string literal.

#include "translator.h"

#include "emitter_p.h"
#include "functioncatalog.h"
#include "parser_p.h"
#include "tokenizer_p.h"

#include <QHash>
#include <QSet>

namespace voran::oradialect {

namespace {

// Statement texts built with literal values would otherwise grow the cache without end.
constexpr qsizetype kCacheLimit = 1024;

bool looksLikeSetRole(const QString &sql)
{
    return QStringView(sql).trimmed().left(3).compare(QLatin1StringView("SET"), Qt::CaseInsensitive) == 0;
}

} // namespace

struct Translator::Private
{
    const FunctionCatalog &catalog;
    QHash<QString, std::shared_ptr<const Translation>> cache;
};

Translator::Translator(const FunctionCatalog &catalog)
    : d(new Private{catalog, {}})
{
}

Translator::~Translator() = default;

std::shared_ptr<const Translation> Translator::translate(const QString &oracleSql) const
{
    if (auto it = d->cache.constFind(oracleSql); it != d->cache.constEnd())
        return it.value();

    // the emitter marks the place of a hierarchy's rows with this noncharacter: text that
    // holds it could be taken for one
    if (oracleSql.contains(QChar(0xFDD0)))
        throw TranslationError("invalid character U+FDD0 in the statement");

    std::vector<Token> tokens;
    try {
        tokens = tokenize(oracleSql);
    } catch (const TranslationError &) {
        // a SET ROLE statement holds a password: say nothing about its text
        if (looksLikeSetRole(oracleSql))
            throw TranslationError("invalid SET ROLE statement");
        throw;
    }

    Parser parser(tokens, d->catalog);
    ast::Statement statement = parser.parseStatement();
    auto translation = std::make_shared<Translation>(Emitter(d->catalog).write(statement));

    QSet<QString> seen;
    for (const Token &t : tokens) {
        if (t.type == Token::Type::Bind && !seen.contains(t.value)) {
            seen.insert(t.value);
            translation->params << t.value;
        }
    }

    if (d->cache.size() >= kCacheLimit)
        d->cache.clear();
    d->cache.insert(oracleSql, translation);
    return translation;
}

} // namespace voran::oradialect
