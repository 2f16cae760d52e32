/*
 * Builds the syntax tree of one Oracle statement from its token list by recursive descent.
 * parseStatement picks the form from the first word and accepts the result only when the End token
 * has been reached; queries and expressions then call each other for sub-queries. The methods
 * share the position m_pos, the comments of consumed tokens in m_pending until a node claims them,
 * the nesting count m_depth and the stack m_blocks of open SELECT blocks. Errors leave as
 * TranslationError, from fail() for bad syntax and from unsupported() for recognised constructs
 * that are refused; parsePrimary catches one to try a second reading.
 */
#include "parser_p.h"

#include "functioncatalog.h"
#include "translator.h"

#include <QSet>

namespace voran::oradialect {

using namespace ast;

namespace {

// Bounds the recursion of the parser and of the emitter over the tree (nesting and the
// length of operator chains, which make left-deep trees). Report statements stay far below.
constexpr int kMaxDepth = 500;

// For constructs that are recognised but not translated. Unlike fail() it gives no position, and
// it needs no parser state, so it can be a free function. Being noreturn, it can end a branch
// without a return value.
[[noreturn]] void unsupported(const QString &what)
{
    throw TranslationError(QStringLiteral("unsupported construct: %1").arg(what).toStdString());
}

// Searches the node and, recursively, its args for a set flag, skipping null entries. Sub-queries,
// windows and order lists hang from other fields and are not entered, so a LEVEL inside a
// sub-query does not count as a mention by the outer expression.
bool mentions(const Expr &e, bool Expr::*flag)
{
    return e.*flag
        || std::any_of(e.args.begin(), e.args.end(), [flag](const ExprPtr &a) { return a && mentions(*a, flag); });
}

// Words that end an expression or a table reference, so they are never read as an alias.
const QSet<QString> &stopWords()
{
    // Being listed here matters wherever an alias is optional: in UPDATE t SET a = 1 the word SET
    // would otherwise become the alias of t. A word missing from the set can be taken as an alias,
    // so a new clause keyword has to be added here or tested before parseAlias is called.
    static const QSet<QString> words = {
        u"ACCESS"_qs,    u"ADD"_qs,       u"ALL"_qs,      u"ALTER"_qs,     u"AND"_qs,
        u"ANY"_qs,       u"AS"_qs,        u"ASC"_qs,      u"BETWEEN"_qs,   u"BY"_qs,
        u"CHECK"_qs,     u"CONNECT"_qs,   u"CREATE"_qs,   u"CROSS"_qs,     u"CURRENT"_qs,
        u"DELETE"_qs,    u"DESC"_qs,      u"DISTINCT"_qs, u"DROP"_qs,      u"ELSE"_qs,
        u"END"_qs,       u"ESCAPE"_qs,    u"EXCEPT"_qs,   u"EXISTS"_qs,    u"FETCH"_qs,
        u"FOR"_qs,       u"FROM"_qs,      u"FULL"_qs,     u"GROUP"_qs,     u"HAVING"_qs,
        u"IN"_qs,        u"INNER"_qs,     u"INSERT"_qs,   u"INTERSECT"_qs, u"INTO"_qs,
        u"IS"_qs,        u"JOIN"_qs,      u"KEEP"_qs,     u"LEFT"_qs,      u"LIKE"_qs,
        u"LIKEC"_qs,     u"LIKE2"_qs,     u"LIKE4"_qs,    u"MINUS"_qs,     u"MODEL"_qs,
        u"NATURAL"_qs,   u"NOT"_qs,       u"NULL"_qs,     u"NULLS"_qs,     u"OF"_qs,
        u"OFFSET"_qs,    u"ON"_qs,        u"OR"_qs,       u"ORDER"_qs,     u"OUTER"_qs,
        u"OVER"_qs,      u"PARTITION"_qs, u"PIVOT"_qs,    u"PRIOR"_qs,     u"RETURN"_qs,
        u"RETURNING"_qs, u"RIGHT"_qs,     u"SAMPLE"_qs,   u"SELECT"_qs,    u"SET"_qs,
        u"START"_qs,     u"THEN"_qs,      u"UNION"_qs,    u"UNIQUE"_qs,    u"UNPIVOT"_qs,
        u"UPDATE"_qs,    u"USING"_qs,     u"VALUES"_qs,   u"WHEN"_qs,      u"WHERE"_qs,
        u"WINDOW"_qs,    u"WITH"_qs,      u"LOG"_qs,      u"APPLY"_qs,     u"CONNECT_BY_ROOT"_qs,
        u"WITHIN"_qs};
    return words;
}

// Oracle reserved words that can never start an operand.
const QSet<QString> &reservedWords()
{
    // Shorter than the stop words, because many of those are legal column names. parsePrimary
    // checks it after it has dealt with CASE and NULL, so these two need no entry.
    static const QSet<QString> words = {
        u"ALL"_qs,       u"AND"_qs,    u"ANY"_qs,    u"AS"_qs,    u"ASC"_qs,      u"BETWEEN"_qs, u"BY"_qs,
        u"CONNECT"_qs,   u"CREATE"_qs, u"DELETE"_qs, u"DESC"_qs,  u"DISTINCT"_qs, u"DROP"_qs,    u"ELSE"_qs,
        u"END"_qs,       u"FOR"_qs,    u"FROM"_qs,   u"GROUP"_qs, u"HAVING"_qs,   u"IN"_qs,      u"INSERT"_qs,
        u"INTERSECT"_qs, u"INTO"_qs,   u"IS"_qs,     u"LIKE"_qs,  u"MINUS"_qs,    u"OF"_qs,      u"ON"_qs,
        u"OR"_qs,        u"ORDER"_qs,  u"SELECT"_qs, u"SET"_qs,   u"START"_qs,    u"THEN"_qs,    u"UNION"_qs,
        u"UNIQUE"_qs,    u"UPDATE"_qs, u"VALUES"_qs, u"WHEN"_qs,  u"WHERE"_qs,    u"WITH"_qs};
    return words;
}

} // namespace

// Counts one recursive call for as long as the guard lives, which is why it is declared first in
// the methods that recurse. One pair of parentheses inside an expression costs four levels
// (parseExpr, parseNot, parseUnary, parsePrimary), so the limit of 500 leaves room for a little
// over 120 nested pairs.
struct DepthGuard
{
    explicit DepthGuard(Parser &p)
        : parser(p)
    {
        if (++parser.m_depth > kMaxDepth)
            throw TranslationError("statement nested too deeply");
    }
    ~DepthGuard() { --parser.m_depth; }
    Parser &parser;
};

// Each link of an operator chain deepens the tree by one.
struct ChainGuard
{
    // Starts without counting anything; the levels are added by step() and given back together
    // when the chain has been read.
    explicit ChainGuard(Parser &p)
        : parser(p)
    {
    }
    // The link is counted before the limit is tested, so when this throws, the destructor gives
    // back that last level too and m_depth stays balanced. That matters because parsePrimary can
    // catch the error and parse on.
    void step()
    {
        ++links;
        if (++parser.m_depth > kMaxDepth)
            throw TranslationError("statement nested too deeply");
    }
    ~ChainGuard() { parser.m_depth -= links; }
    Parser &parser;
    int links = 0;
};

// The token list must not be empty and must end with an End token: peek() falls back on the last
// token and take() refuses to move past End, so the position stays inside the list.
Parser::Parser(const std::vector<Token> &tokens, const FunctionCatalog &catalog)
    : m_tokens(tokens)
    , m_catalog(catalog)
{
}

// Looking past the end yields the last token, the End marker, so callers can test peek(1) or
// peek(2) without checking the length first.
const Token &Parser::peek(size_t ahead) const
{
    size_t i = m_pos + ahead;
    return i < m_tokens.size() ? m_tokens[i] : m_tokens.back();
}

// The one way to move forward by a token. It also queues the comments attached to the token, so a
// token skipped by changing m_pos directly would lose its comments. On End the position stays
// where it is, and loops must therefore test for End themselves.
const Token &Parser::take()
{
    const Token &t = m_tokens[m_pos];
    m_pending += t.comments;
    if (t.type != Token::Type::End)
        ++m_pos;
    return t;
}

// Consumes the token only on a match and otherwise changes nothing, so calls can be chained as
// alternatives or used to skip an optional word.
bool Parser::acceptWord(QLatin1StringView w)
{
    if (!cur().isWord(w))
        return false;
    take();
    return true;
}

bool Parser::acceptSymbol(QLatin1StringView s)
{
    if (!cur().isSymbol(s))
        return false;
    take();
    return true;
}

// For words the grammar demands at this point. Where two spellings are allowed, callers try
// acceptWord with one and expectWord with the other, so the error names the second.
void Parser::expectWord(QLatin1StringView w)
{
    if (!acceptWord(w))
        fail(QStringLiteral("%1 expected").arg(w));
}

void Parser::expectSymbol(QLatin1StringView s)
{
    if (!acceptSymbol(s))
        fail(QStringLiteral("'%1' expected").arg(s));
}

// Hands over the queued comments and leaves the queue empty, so that a comment ends up on one
// node. The time of the call decides which node that is: it gets whatever was consumed since the
// last call.
QStringList Parser::takeComments()
{
    QStringList c;
    c.swap(m_pending);
    return c;
}

// For places where the position alone explains the error; the message then has no part in
// parentheses.
void Parser::fail() const { fail(QString()); }

// Reports the current token, not the last one consumed, so it has to be called before the
// offending token is taken. At most 40 characters of its raw text are quoted, which keeps long
// literals out of the message.
void Parser::fail(const QString &what) const
{
    const Token &t = cur();
    QString msg;
    if (t.type == Token::Type::End) {
        msg = QStringLiteral("syntax error: unexpected end of statement");
    } else {
        QString near = t.raw.left(40);
        msg = QStringLiteral("syntax error near '%1' at line %2, column %3").arg(near).arg(t.line).arg(t.column);
    }
    if (!what.isEmpty())
        msg += QStringLiteral(" (%1)").arg(what);
    throw TranslationError(msg.toStdString());
}

// True when the tokens from 'at' open a sub-query: any number of '(' then SELECT or WITH.
bool Parser::startsQuery(size_t at) const
{
    // Only looks ahead and consumes nothing. With the current token on an opening parenthesis,
    // startsQuery(0) and startsQuery(1) agree for a query, but startsQuery(1) also accepts a
    // SELECT directly behind it and is used where that parenthesis has its own meaning, as in IN
    // (SELECT ...).
    size_t i = m_pos + at;
    while (i < m_tokens.size() && m_tokens[i].isSymbol(QLatin1StringView("(")))
        ++i;
    return i < m_tokens.size()
        && (m_tokens[i].isWord(QLatin1StringView("SELECT")) || m_tokens[i].isWord(QLatin1StringView("WITH")));
}

// A quoted identifier is accepted whatever it spells, since quoting means it cannot be a keyword.
// An unquoted word must not be a stop word.
bool Parser::isAliasCandidate(const Token &t) const
{
    if (t.type == Token::Type::QuotedIdent)
        return true;
    return t.type == Token::Type::Word && !stopWords().contains(t.value);
}

// Takes any word, reserved ones included; callers that must keep keywords out test for them first.
// The quoted flag is kept because later checks, such as those for ROWNUM or TRIM, apply to
// unquoted names alone.
Name Parser::parseName()
{
    const Token &t = cur();
    if (t.type == Token::Type::Word) {
        take();
        return Name{t.value, false};
    }
    if (t.type == Token::Type::QuotedIdent) {
        take();
        return Name{t.value, true};
    }
    fail(QStringLiteral("identifier expected"));
}

// Returns false and consumes nothing when no alias follows. After AS the next word is the alias
// even if it is a stop word; without AS the stop words decide, so FROM t WHERE leaves WHERE to the
// caller.
bool Parser::parseAlias(Name &alias)
{
    if (cur().isWord(QLatin1StringView("AS"))) {
        take();
        alias = parseName();
        return true;
    }
    if (isAliasCandidate(cur())) {
        alias = parseName();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// statements

Statement Parser::parseStatement()
{
    // The branches for queries, INSERT, UPDATE and DELETE share the ending below, with its
    // optional semicolon and the test for End. Blocks, CALL and SET ROLE deal with their own
    // semicolon and return early.
    Statement st;
    const Token &first = cur();
    if (first.isWord(QLatin1StringView("SELECT")) || first.isWord(QLatin1StringView("WITH"))
        || first.isSymbol(QLatin1StringView("("))) {
        st.kind = Statement::Kind::Query;
        st.query = parseQuery();
    } else if (first.isWord(QLatin1StringView("INSERT"))) {
        parseInsert(st);
    } else if (first.isWord(QLatin1StringView("UPDATE"))) {
        parseUpdate(st);
    } else if (first.isWord(QLatin1StringView("DELETE"))) {
        parseDelete(st);
    } else if (first.isWord(QLatin1StringView("BEGIN")) || first.isWord(QLatin1StringView("CALL"))) {
        parseBlockStatement(st);
        // Comments that no node claimed and those attached to the End token are joined in source
        // order, so a remark behind the last word of the statement is kept.
        st.trailingComments = takeComments() + cur().comments;
        if (cur().type != Token::Type::End)
            fail();
        return st;
    } else if (first.isWord(QLatin1StringView("SET"))) {
        parseSetRole(st);
        return st;
    } else if (first.isWord(QLatin1StringView("DECLARE"))) {
        unsupported(QStringLiteral("PL/SQL block with declarations"));
    } else if (first.isWord(QLatin1StringView("MERGE"))) {
        unsupported(QStringLiteral("MERGE"));
    } else if (first.type == Token::Type::End) {
        throw TranslationError("empty statement");
    } else if (first.type == Token::Type::Word) {
        unsupported(QStringLiteral("%1 statement").arg(first.value.left(30)));
    } else {
        fail();
    }
    // At most one semicolon is allowed, and nothing may follow it. This test is also what rejects
    // leftovers, such as a second WHERE, that the clause loops below have refused to consume.
    acceptSymbol(QLatin1StringView(";"));
    if (cur().type != Token::Type::End)
        fail();
    st.trailingComments = takeComments() + cur().comments;
    return st;
}

// Reads the table that INSERT, UPDATE or DELETE changes: one or two name parts and an optional
// alias. Comments written around the verb are still queued at this point, so they are attached to
// the table. The link and third-part checks come before the alias so that the error says what is
// wrong.
TableRefPtr Parser::parseTargetTable()
{
    auto t = std::make_unique<TableRef>();
    t->kind = TableRef::Kind::Table;
    t->table.push_back(parseName());
    t->comments = takeComments();
    if (acceptSymbol(QLatin1StringView(".")))
        t->table.push_back(parseName());
    if (cur().isSymbol(QLatin1StringView("@")))
        unsupported(QStringLiteral("database link"));
    if (cur().isSymbol(QLatin1StringView(".")))
        fail(QStringLiteral("table names have at most two parts"));
    t->hasAlias = parseAlias(t->alias);
    return t;
}

// Fills target and columns, then either values or query, never both. Without a column list columns
// stays empty, which is how a reader of the tree can tell INSERT INTO t VALUES (...) from a form
// that names its columns.
void Parser::parseInsert(Statement &st)
{
    st.kind = Statement::Kind::Insert;
    take();
    if (cur().isWord(QLatin1StringView("ALL")) || cur().isWord(QLatin1StringView("FIRST")))
        unsupported(QStringLiteral("multi-table INSERT"));
    expectWord(QLatin1StringView("INTO"));
    if (cur().isSymbol(QLatin1StringView("(")))
        unsupported(QStringLiteral("INSERT into a sub-query"));
    st.target = parseTargetTable();
    // An opening parenthesis here starts either a column list or the query itself, as in INSERT
    // INTO t (SELECT ...). Without the look-ahead SELECT would be read as a column name.
    if (cur().isSymbol(QLatin1StringView("(")) && !startsQuery(0)) {
        take();
        do {
            st.columns.push_back(parseName());
            // INSERT column names may be qualified by the table
            while (acceptSymbol(QLatin1StringView(".")))
                st.columns.back() = parseName();
        } while (acceptSymbol(QLatin1StringView(",")));
        expectSymbol(QLatin1StringView(")"));
    }
    if (acceptWord(QLatin1StringView("VALUES"))) {
        expectSymbol(QLatin1StringView("("));
        do {
            st.values.push_back(parseExpr());
        } while (acceptSymbol(QLatin1StringView(",")));
        expectSymbol(QLatin1StringView(")"));
    } else if (startsQuery(0)) {
        st.query = parseQuery();
    } else {
        fail(QStringLiteral("VALUES or SELECT expected"));
    }
    if (cur().isWord(QLatin1StringView("RETURNING")) || cur().isWord(QLatin1StringView("RETURN")))
        unsupported(QStringLiteral("RETURNING"));
    // LOG is a stop word, so in INSERT INTO t SELECT a FROM u LOG ERRORS it is not taken as the
    // alias of u and this test gets to see it.
    if (cur().isWord(QLatin1StringView("LOG")))
        unsupported(QStringLiteral("LOG ERRORS"));
}

// Each entry of sets has either one column with an expression in value, or a parenthesised column
// list with a sub-query in query. Qualified column names are cut to their last part, since the
// target table is already known.
void Parser::parseUpdate(Statement &st)
{
    st.kind = Statement::Kind::Update;
    take();
    if (cur().isSymbol(QLatin1StringView("(")))
        unsupported(QStringLiteral("UPDATE of a sub-query"));
    st.target = parseTargetTable();
    // SET is a stop word, so it can only have become the alias through AS, as in UPDATE t AS SET a
    // = 1. Refusing it here reports the error at the word behind it.
    if (st.target->hasAlias && st.target->alias.value == u"SET" && !st.target->alias.quoted)
        fail();
    expectWord(QLatin1StringView("SET"));
    do {
        Assignment a;
        if (acceptSymbol(QLatin1StringView("("))) {
            do {
                a.columns.push_back(parseName());
                while (acceptSymbol(QLatin1StringView(".")))
                    a.columns.back() = parseName();
            } while (acceptSymbol(QLatin1StringView(",")));
            expectSymbol(QLatin1StringView(")"));
            expectSymbol(QLatin1StringView("="));
            // startsQuery(0) is also true for a bare SELECT, so the second test insists on the
            // parenthesis. One level is taken here; further ones, as in ((SELECT ...)), are
            // handled by parseQuery as nested queries.
            if (!startsQuery(0) || !cur().isSymbol(QLatin1StringView("(")))
                fail(QStringLiteral("sub-query expected"));
            take();
            a.query = parseQuery();
            expectSymbol(QLatin1StringView(")"));
        } else {
            a.columns.push_back(parseName());
            while (acceptSymbol(QLatin1StringView(".")))
                a.columns.back() = parseName();
            expectSymbol(QLatin1StringView("="));
            // A sub-query on the right side, as in a = (SELECT ...), needs no case of its own:
            // parsePrimary turns it into a ScalarQuery expression.
            a.value = parseExpr();
        }
        st.sets.push_back(std::move(a));
    } while (acceptSymbol(QLatin1StringView(",")));
    if (acceptWord(QLatin1StringView("WHERE"))) {
        // Has to be tested before parseExpr, which would take CURRENT for a column and leave a
        // syntax error near OF as the message.
        if (cur().isWord(QLatin1StringView("CURRENT")))
            unsupported(QStringLiteral("WHERE CURRENT OF"));
        st.where = parseExpr();
    }
    if (cur().isWord(QLatin1StringView("RETURNING")) || cur().isWord(QLatin1StringView("RETURN")))
        unsupported(QStringLiteral("RETURNING"));
}

// Follows the pattern of parseUpdate without the assignments. A missing WHERE leaves where null,
// which means that the statement covers the whole table.
void Parser::parseDelete(Statement &st)
{
    st.kind = Statement::Kind::Delete;
    take();
    // The result is ignored on purpose, because Oracle also accepts DELETE t without FROM.
    acceptWord(QLatin1StringView("FROM"));
    if (cur().isSymbol(QLatin1StringView("(")))
        unsupported(QStringLiteral("DELETE from a sub-query"));
    st.target = parseTargetTable();
    if (acceptWord(QLatin1StringView("WHERE"))) {
        if (cur().isWord(QLatin1StringView("CURRENT")))
            unsupported(QStringLiteral("WHERE CURRENT OF"));
        st.where = parseExpr();
    }
    if (cur().isWord(QLatin1StringView("RETURNING")) || cur().isWord(QLatin1StringView("RETURN")))
        unsupported(QStringLiteral("RETURNING"));
}

// BEGIN proc[(args)]; [proc2...;] END;   or   CALL proc(args)
void Parser::parseBlockStatement(Statement &st)
{
    // Both forms end up as a list of Call expressions in st.calls. BEGIN a; b(1); END; gives two
    // calls, the first with parens unset, and CALL gives exactly one.
    st.kind = Statement::Kind::Call;
    // Reads one procedure call with a name of one to three parts. The word test comes first
    // because parseName would report a plain syntax error for things such as a bind variable,
    // which can start a valid PL/SQL statement.
    auto parseOneCall = [this]() {
        const Token &t = cur();
        if (t.type != Token::Type::Word && t.type != Token::Type::QuotedIdent)
            unsupported(QStringLiteral("PL/SQL statement"));
        auto call = std::make_unique<Expr>(Expr::Kind::Call);
        call->names.push_back(parseName());
        call->comments = takeComments();
        while (acceptSymbol(QLatin1StringView(".")))
            call->names.push_back(parseName());
        if (call->names.size() > 3)
            fail(QStringLiteral("names have at most three parts"));
        // An assignment also starts with a name, so it can be recognised only after the name has
        // been read.
        if (cur().isSymbol(QLatin1StringView(":=")))
            unsupported(QStringLiteral("PL/SQL assignment"));
        if (cur().isSymbol(QLatin1StringView("(")))
            return parseCallArgs(std::move(call));
        return ExprPtr(std::move(call));
    };

    if (acceptWord(QLatin1StringView("CALL"))) {
        auto call = parseOneCall();
        // parens is set by parseCallArgs, so it tells CALL p() from CALL p. The argument list is
        // demanded for CALL but is optional inside BEGIN ... END.
        if (!call->parens)
            fail(QStringLiteral("CALL needs an argument list"));
        st.calls.push_back(std::move(call));
        acceptSymbol(QLatin1StringView(";"));
        return;
    }

    expectWord(QLatin1StringView("BEGIN"));
    while (!cur().isWord(QLatin1StringView("END"))) {
        // Without this test a block that lacks END would be reported as an unsupported PL/SQL
        // statement, since parseOneCall rejects the End token with that message.
        if (cur().type == Token::Type::End)
            fail(QStringLiteral("END expected"));
        // NULL; is the statement that does nothing, so it adds no call. BEGIN NULL; END; therefore
        // parses to an empty list of calls.
        if (acceptWord(QLatin1StringView("NULL"))) {
            expectSymbol(QLatin1StringView(";"));
            continue;
        }
        // parseOneCall accepts any word as a procedure name, so COMMIT; would turn into a call of
        // a procedure named COMMIT. The words that begin other PL/SQL statements are filtered out
        // here, before that can happen.
        static const char *const plsql[] = {
            "IF",       "FOR",  "WHILE", "LOOP",  "DECLARE", "BEGIN",  "EXCEPTION", "RETURN", "RAISE",
            "EXECUTE",  "OPEN", "FETCH", "CLOSE", "SELECT",  "INSERT", "UPDATE",    "DELETE", "COMMIT",
            "ROLLBACK", "GOTO", "CASE",  "EXIT",  "PIPE",    "FORALL", "SAVEPOINT", "MERGE"};
        for (const char *w : plsql) {
            if (cur().isWord(QLatin1StringView(w)))
                unsupported(QStringLiteral("PL/SQL %1 in an anonymous block").arg(QLatin1StringView(w)));
        }
        st.calls.push_back(parseOneCall());
        expectSymbol(QLatin1StringView(";"));
    }
    // A label behind END is not read, so parseStatement rejects it as a leftover token.
    take(); // END
    acceptSymbol(QLatin1StringView(";"));
}

// SET ROLE role [IDENTIFIED BY password]. Errors never quote the statement: it may hold a password.
void Parser::parseSetRole(Statement &st)
{
    st.kind = Statement::Kind::SetRole;
    // Used in place of fail() in this method because fail() puts the current token into its
    // message, and here that token could be the password.
    auto invalid = []() -> void { throw TranslationError("invalid SET ROLE statement"); };
    take(); // SET
    if (!cur().isWord(QLatin1StringView("ROLE"))) {
        if (cur().type == Token::Type::Word)
            unsupported(QStringLiteral("SET %1").arg(cur().value.left(30)));
        invalid();
    }
    take();
    const Token &role = cur();
    // ALL and NONE are keywords only when unquoted. A quoted "ALL" is an ordinary role name and
    // passes on to the branches below.
    if (role.isWord(QLatin1StringView("ALL")) || role.isWord(QLatin1StringView("NONE")))
        unsupported(QStringLiteral("SET ROLE %1").arg(role.value));
    if (role.type == Token::Type::Word)
        st.role = Name{role.value, false};
    else if (role.type == Token::Type::QuotedIdent)
        st.role = Name{role.value, true};
    else
        invalid();
    take();
    if (cur().isSymbol(QLatin1StringView(",")))
        unsupported(QStringLiteral("SET ROLE with several roles"));
    if (cur().isWord(QLatin1StringView("IDENTIFIED"))) {
        take();
        if (!cur().isWord(QLatin1StringView("BY")))
            invalid();
        take();
        const Token &pw = cur();
        // Set for a literal password and for a bind alike. With a bind, passwordIsBind is set as
        // well and password holds the value of the bind token rather than the secret.
        st.hasPassword = true;
        if (pw.type == Token::Type::Word) {
            st.password = pw.raw; // passwords keep their case
        } else if (pw.type == Token::Type::QuotedIdent) {
            st.password = pw.value;
        } else if (pw.type == Token::Type::Bind) {
            st.passwordIsBind = true;
            st.password = pw.value;
        } else {
            invalid();
        }
        take();
    }
    if (cur().isSymbol(QLatin1StringView(";")))
        take();
    // A password with special characters may be split into several tokens, so the leftover token
    // here can be a piece of it. The general check in parseStatement would quote it, which is why
    // the end of the statement is tested here.
    if (cur().type != Token::Type::End)
        invalid();
    st.trailingComments = takeComments() + cur().comments;
}

// ---------------------------------------------------------------------------------------
// queries

QueryPtr Parser::parseQuery()
{
    // Reads a whole query: WITH list, body, then ORDER BY, OFFSET and FETCH, which apply to the
    // complete result of the set operations. It is entered again for CTEs, sub-queries and
    // parenthesised parts of a set operation, so the closing parenthesis is left to the caller.
    DepthGuard guard(*this);
    auto q = std::make_unique<Query>();
    if (acceptWord(QLatin1StringView("WITH"))) {
        if (cur().isWord(QLatin1StringView("FUNCTION")) || cur().isWord(QLatin1StringView("PROCEDURE")))
            unsupported(QStringLiteral("WITH FUNCTION"));
        do {
            Cte cte;
            cte.name = parseName();
            if (acceptSymbol(QLatin1StringView("("))) {
                do {
                    cte.columns.push_back(parseName());
                } while (acceptSymbol(QLatin1StringView(",")));
                expectSymbol(QLatin1StringView(")"));
            }
            expectWord(QLatin1StringView("AS"));
            expectSymbol(QLatin1StringView("("));
            cte.query = parseQuery();
            expectSymbol(QLatin1StringView(")"));
            // These clauses follow the closing parenthesis of a recursive CTE. Testing for them
            // here gives a clear message instead of a syntax error at the next expected word.
            if (cur().isWord(QLatin1StringView("SEARCH")) || cur().isWord(QLatin1StringView("CYCLE")))
                unsupported(QStringLiteral("recursive WITH"));
            q->with.push_back(std::move(cte));
        } while (acceptSymbol(QLatin1StringView(",")));
    }
    q->body = parseQueryExpr();
    if (cur().isWord(QLatin1StringView("ORDER"))) {
        take();
        if (acceptWord(QLatin1StringView("SIBLINGS"))) {
            // the order of the rows under each parent: only a hierarchical query has it
            QueryBlock *block = q->body->kind == QueryTerm::Kind::Block ? q->body->block.get() : nullptr;
            if (!block || !block->connectBy)
                throw TranslationError("ORA-30929: ORDER SIBLINGS BY clause not allowed here");
            expectWord(QLatin1StringView("BY"));
            block->siblingsOrder = parseOrderItems();
        } else {
            expectWord(QLatin1StringView("BY"));
            q->orderBy = parseOrderItems();
        }
    }
    if (acceptWord(QLatin1StringView("OFFSET"))) {
        // parseAdditive is enough for a row count: it allows a literal, a bind or arithmetic and
        // leaves comparisons and AND alone.
        q->offset = parseAdditive();
        if (!acceptWord(QLatin1StringView("ROWS")))
            expectWord(QLatin1StringView("ROW"));
    }
    if (acceptWord(QLatin1StringView("FETCH"))) {
        if (!acceptWord(QLatin1StringView("FIRST")))
            expectWord(QLatin1StringView("NEXT"));
        // FETCH FIRST ROW ONLY leaves out the number and means one row, so a literal 1 is
        // supplied. Without this test parseAdditive would read ROW as a column name.
        if (cur().isWord(QLatin1StringView("ROW")) || cur().isWord(QLatin1StringView("ROWS"))) {
            auto one = std::make_unique<Expr>(Expr::Kind::Literal);
            one->text = QStringLiteral("1");
            q->fetch = std::move(one);
        } else {
            q->fetch = parseAdditive();
        }
        if (cur().isWord(QLatin1StringView("PERCENT")))
            unsupported(QStringLiteral("FETCH ... PERCENT"));
        if (!acceptWord(QLatin1StringView("ROWS")))
            expectWord(QLatin1StringView("ROW"));
        if (cur().isWord(QLatin1StringView("WITH")))
            unsupported(QStringLiteral("FETCH ... WITH TIES"));
        expectWord(QLatin1StringView("ONLY"));
    }
    // FOR is a stop word, so it reaches this point instead of being taken as the alias of the last
    // table.
    if (cur().isWord(QLatin1StringView("FOR")))
        unsupported(QStringLiteral("FOR UPDATE"));
    return q;
}

// The set operators have equal rank here and group from the left: a UNION b INTERSECT c becomes (a
// UNION b) INTERSECT c. MINUS and EXCEPT give the same node, with EXCEPT as its text.
std::unique_ptr<QueryTerm> Parser::parseQueryExpr()
{
    auto left = parseQueryTerm();
    ChainGuard chain(*this);
    for (;;) {
        // Counted before the operator is looked at, so a single SELECT uses one level too. While
        // the right side is parsed, the links read so far stay counted.
        chain.step();
        QString op;
        if (cur().isWord(QLatin1StringView("UNION"))) {
            take();
            op = acceptWord(QLatin1StringView("ALL")) ? QStringLiteral("UNION ALL") : QStringLiteral("UNION");
        } else if (cur().isWord(QLatin1StringView("MINUS")) || cur().isWord(QLatin1StringView("EXCEPT"))) {
            take();
            op = QStringLiteral("EXCEPT");
        } else if (cur().isWord(QLatin1StringView("INTERSECT"))) {
            take();
            op = QStringLiteral("INTERSECT");
        } else {
            break;
        }
        // UNION has already taken its own ALL above, so what remains to be caught is MINUS ALL,
        // EXCEPT ALL and INTERSECT ALL.
        if (cur().isWord(QLatin1StringView("ALL")))
            unsupported(QStringLiteral("%1 ALL").arg(op));
        auto node = std::make_unique<QueryTerm>();
        node->kind = QueryTerm::Kind::SetOp;
        node->op = op;
        node->opComments = takeComments();
        // The tree so far becomes the left child of the new node, which is what makes the chain
        // lean to the left and grow by one level for each operator.
        node->left = std::move(left);
        node->right = parseQueryTerm();
        left = std::move(node);
    }
    return left;
}

// One operand of a set operation. A parenthesised operand goes back through parseQuery, so it may
// have its own WITH, ORDER BY or FETCH, while a bare SELECT leaves these to the enclosing query.
std::unique_ptr<QueryTerm> Parser::parseQueryTerm()
{
    DepthGuard guard(*this);
    auto term = std::make_unique<QueryTerm>();
    if (cur().isSymbol(QLatin1StringView("("))) {
        take();
        term->kind = QueryTerm::Kind::Nested;
        term->nested = parseQuery();
        expectSymbol(QLatin1StringView(")"));
        return term;
    }
    if (!cur().isWord(QLatin1StringView("SELECT")))
        fail(QStringLiteral("SELECT expected"));
    term->kind = QueryTerm::Kind::Block;
    term->block = parseBlock();
    return term;
}

// Reads one SELECT up to the end of its HAVING, GROUP BY or CONNECT BY. While it runs, the block
// is on top of m_blocks, where parseNameOrCall finds it to mark the use of DUMMY; a nested
// sub-query pushes its own block, so the mark lands on the innermost one.
std::unique_ptr<QueryBlock> Parser::parseBlock()
{
    auto block = std::make_unique<QueryBlock>();
    m_blocks.push_back(block.get());
    // Removes the pointer on every way out, exceptions included. parsePrimary may catch the error
    // and go on, and a pointer left behind would then refer to a destroyed block. As pop is
    // declared after block, it is also destroyed before it.
    struct Pop
    {
        std::vector<QueryBlock *> &v;
        ~Pop() { v.pop_back(); }
    } pop{m_blocks};

    take(); // SELECT
    block->comments = takeComments();
    // UNIQUE is Oracle's older spelling of DISTINCT. ALL is the default, so it is consumed without
    // leaving a mark.
    if (acceptWord(QLatin1StringView("DISTINCT")) || acceptWord(QLatin1StringView("UNIQUE")))
        block->distinct = true;
    else
        acceptWord(QLatin1StringView("ALL"));
    do {
        block->items.push_back(parseSelectItem());
    } while (acceptSymbol(QLatin1StringView(",")));
    if (cur().isWord(QLatin1StringView("INTO")))
        unsupported(QStringLiteral("SELECT INTO"));
    expectWord(QLatin1StringView("FROM"));
    do {
        block->from.push_back(parseTableRef());
    } while (acceptSymbol(QLatin1StringView(",")));
    // The clauses are accepted in any order, which Oracle needs for START WITH before or after
    // CONNECT BY and for HAVING before GROUP BY. A clause that is already filled does not match a
    // second time; the loop ends and the repeated word is left as an error for the caller.
    for (;;) {
        if (cur().isWord(QLatin1StringView("WHERE")) && !block->where) {
            take();
            block->where = parseExpr();
        } else if (cur().isWord(QLatin1StringView("CONNECT")) && peek(1).isWord(QLatin1StringView("BY"))
                   && !block->connectBy && !block->connectByLevel) {
            take();
            take();
            block->noCycle = acceptWord(QLatin1StringView("NOCYCLE"));
            block->connectBy = parseExpr();
        } else if (cur().isWord(QLatin1StringView("START")) && peek(1).isWord(QLatin1StringView("WITH"))
                   && !block->startWith) {
            take();
            take();
            block->startWith = parseExpr();
        } else if (cur().isWord(QLatin1StringView("GROUP")) && block->groupBy.empty()) {
            take();
            expectWord(QLatin1StringView("BY"));
            parseGroupBy(*block);
        } else if (cur().isWord(QLatin1StringView("HAVING")) && !block->having) {
            take();
            block->having = parseExpr();
        } else if (cur().isWord(QLatin1StringView("MODEL"))) {
            unsupported(QStringLiteral("MODEL"));
        } else if (cur().isWord(QLatin1StringView("WINDOW"))) {
            unsupported(QStringLiteral("WINDOW clause"));
        } else {
            break;
        }
    }
    // Can be checked only after the loop, because START WITH may be written first.
    if (block->startWith && !block->connectBy)
        fail(QStringLiteral("START WITH without CONNECT BY"));
    // CONNECT BY LEVEL <= n alone: the row generator
    const Expr *c = block->connectBy.get();
    // Matches CONNECT BY LEVEL <= 10 but not 10 >= LEVEL or LEVEL <= 10 AND x = 1; those keep the
    // general form. The quantifier test must precede args[1], because LEVEL <= ANY (SELECT ...)
    // has just one entry in args. A comment on LEVEL also keeps the general form, since the
    // comparison node that carries it would be dropped below.
    if (c && !block->startWith && !block->noCycle && c->kind == Expr::Kind::Compare && c->quantifier.isEmpty()
        && c->args[0]->kind == Expr::Kind::Column && c->args[0]->level && c->args[0]->comments.isEmpty()
        && (c->text == u"<=" || c->text == u"<") && !mentions(*c->args[1], &Expr::level)) {
        // The order matters: c points into connectBy, so the operator and the limit are taken out
        // before reset() destroys the tree. For LEVEL <= 10 this leaves connectByOp as "<=" and
        // connectByLevel as the literal 10.
        block->connectByOp = c->text;
        block->connectByLevel = std::move(block->connectBy->args[1]);
        block->connectBy.reset();
    }
    return block;
}

// GROUP BY a, ROLLUP(b, (c, d)), CUBE(e), GROUPING SETS((a, b), a, ()): the grouping sets
// are the cartesian product of the elements' sets. A plain list keeps groupingSets empty.
void Parser::parseGroupBy(QueryBlock &block)
{
    // Starts with one empty set, the neutral element of the product; an empty list would make each
    // product empty. In GROUP BY a, ROLLUP(b, (c, d)) the columns get the numbers 0 to 3. The
    // first element is {0}, the second {1,2,3}, {1}, {}, and the result is {0,1,2,3}, {0,1}, {0}.
    std::vector<std::vector<int>> sets{{}};
    bool extended = false;
    do {
        // Looks at the words before parseGroupingElement consumes them, and stays true once one
        // extended element has been found.
        extended = extended || cur().isWord(QLatin1StringView("ROLLUP")) || cur().isWord(QLatin1StringView("CUBE"))
            || (cur().isWord(QLatin1StringView("GROUPING")) && peek(1).isWord(QLatin1StringView("SETS")));
        const std::vector<std::vector<int>> element = parseGroupingElement(block, false);
        std::vector<std::vector<int>> product;
        for (const auto &a : sets) {
            for (const auto &b : element) {
                std::vector<int> both = a;
                both.insert(both.end(), b.begin(), b.end());
                product.push_back(std::move(both));
            }
        }
        // Each further element multiplies the number of sets, so the size is checked in every
        // round and not just at the end. Two elements of 64 sets reach exactly 4096 and still
        // pass.
        if (product.size() > 4096)
            unsupported(QStringLiteral("more than 4096 grouping sets"));
        sets = std::move(product);
    } while (acceptSymbol(QLatin1StringView(",")));
    // The sets hold positions in block.groupBy, not expressions. For a plain list the single set
    // would just name all the positions again, so it is dropped.
    if (extended)
        block.groupingSets = std::move(sets);
}

// One expression, or a parenthesised list of them (a composite column; "()" is none)
std::vector<int> Parser::parseGroupingColumns(QueryBlock &block)
{
    // Appends the expressions to block.groupBy and returns their positions. Nothing is compared
    // with earlier entries: in GROUPING SETS((a, b), a) the second a gets position 2 of its own.
    std::vector<int> columns;
    // "()" has to be caught before parseExpr, which needs at least one operand inside parentheses.
    if (cur().isSymbol(QLatin1StringView("(")) && peek(1).isSymbol(QLatin1StringView(")"))) {
        take();
        take();
        return columns;
    }
    ExprPtr e = parseExpr();
    // A leading parenthesis does not prove a list, as (a + b) * c shows, so the whole expression
    // is read first and its shape checked afterwards. (c, d) arrives as a Paren node with two args
    // and is split; (c) has one and stays a single expression.
    if (e->kind == Expr::Kind::Paren && e->args.size() > 1 && e->comments.isEmpty()) {
        for (ExprPtr &a : e->args) {
            columns.push_back(int(block.groupBy.size()));
            block.groupBy.push_back(std::move(a));
        }
    } else {
        columns.push_back(int(block.groupBy.size()));
        block.groupBy.push_back(std::move(e));
    }
    return columns;
}

// Returns the grouping sets of one element: several for ROLLUP, CUBE and GROUPING SETS, one for
// ordinary columns. inSets is true for the members of GROUPING SETS, where ROLLUP and CUBE are
// still allowed but a further GROUPING SETS is not recognised.
std::vector<std::vector<int>> Parser::parseGroupingElement(QueryBlock &block, bool inSets)
{
    const bool rollup = cur().isWord(QLatin1StringView("ROLLUP")), cube = cur().isWord(QLatin1StringView("CUBE"));
    // The parenthesis is part of the test, so a column that happens to be called CUBE or ROLLUP
    // can still be grouped by.
    if ((rollup || cube) && peek(1).isSymbol(QLatin1StringView("("))) {
        take();
        expectSymbol(QLatin1StringView("("));
        // Each part is a list of positions, so a composite such as (c, d) is kept or left out as a
        // whole.
        std::vector<std::vector<int>> parts;
        do {
            parts.push_back(parseGroupingColumns(block));
        } while (acceptSymbol(QLatin1StringView(",")));
        expectSymbol(QLatin1StringView(")"));
        std::vector<std::vector<int>> sets;
        if (rollup) {
            // (a, b, c), (a, b), (a), ()
            for (size_t n = parts.size() + 1; n-- > 0;) {
                std::vector<int> set;
                for (size_t i = 0; i < n; ++i)
                    set.insert(set.end(), parts[i].begin(), parts[i].end());
                sets.push_back(std::move(set));
            }
        } else {
            // Twelve parts give 4096 sets, the limit that parseGroupBy applies. Testing here stops
            // the work before the sets are built and also keeps the shift below small.
            if (parts.size() > 12)
                unsupported(QStringLiteral("CUBE of more than 12 columns"));
            // Each mask is one subset, with the first part on the highest bit. For CUBE(a, b) the
            // masks 3, 2, 1, 0 give (a, b), (a), (b), ().
            for (size_t mask = (size_t(1) << parts.size()); mask-- > 0;) {
                std::vector<int> set;
                for (size_t i = 0; i < parts.size(); ++i)
                    if (mask & (size_t(1) << (parts.size() - 1 - i)))
                        set.insert(set.end(), parts[i].begin(), parts[i].end());
                sets.push_back(std::move(set));
            }
        }
        return sets;
    }
    if (!inSets && cur().isWord(QLatin1StringView("GROUPING")) && peek(1).isWord(QLatin1StringView("SETS"))) {
        take();
        take();
        expectSymbol(QLatin1StringView("("));
        std::vector<std::vector<int>> sets;
        do {
            std::vector<std::vector<int>> element = parseGroupingElement(block, true);
            // Sets inside GROUPING SETS are added up, not multiplied as between the elements of
            // GROUP BY: GROUPING SETS(a, ROLLUP(b, c)) gives 1 + 3 = 4 sets.
            sets.insert(sets.end(), element.begin(), element.end());
        } while (acceptSymbol(QLatin1StringView(",")));
        expectSymbol(QLatin1StringView(")"));
        return sets;
    }
    return {parseGroupingColumns(block)};
}

// Reads a star, a qualified star or an expression with an optional alias. For expressions it also
// works out oracleName, the heading the column has in Oracle; for stars that field is not set, as
// their columns are not known here.
SelectItem Parser::parseSelectItem()
{
    SelectItem item;
    if (cur().isSymbol(QLatin1StringView("*"))) {
        take();
        item.comments = takeComments();
        item.star = true;
        return item;
    }
    // T.* or SCHEMA.TABLE.*
    {
        // Looks ahead over pairs of name and dot without consuming them, because T.A and T.*
        // differ only in the last token. If no star turns up, the position is unchanged and the
        // tokens are read again as an expression.
        size_t i = 0;
        while ((peek(i).type == Token::Type::Word || peek(i).type == Token::Type::QuotedIdent)
               && peek(i + 1).isSymbol(QLatin1StringView("."))) {
            if (peek(i + 2).isSymbol(QLatin1StringView("*"))) {
                item.star = true;
                // i is the offset of the last name before the star and goes up in twos.
                // SCHEMA.TABLE.* is found with i = 2, so the loop runs for k = 0 and 2 and takes
                // two names with their dots.
                for (size_t k = 0; k <= i; k += 2) {
                    item.starQualifier.push_back(parseName());
                    if (k == 0)
                        item.comments = takeComments();
                    take(); // '.'
                }
                take(); // '*'
                if (item.starQualifier.size() > 2)
                    fail(QStringLiteral("names have at most three parts"));
                return item;
            }
            i += 2;
        }
    }
    size_t start = m_pos;
    item.expr = parseExpr();
    // Noted before the alias is read, so that [start, end) covers the tokens of the expression
    // alone.
    size_t end = m_pos;
    item.hasAlias = parseAlias(item.alias);
    // The alias wins, then the last part of a column name, so T.AMOUNT is headed AMOUNT. Other
    // expressions take their own text.
    if (item.hasAlias)
        item.oracleName = item.alias.value;
    else if (item.expr->kind == Expr::Kind::Column)
        item.oracleName = item.expr->names.back().value;
    else
        item.oracleName = headingFromTokens(start, end);
    return item;
}

// Oracle names an unaliased expression after its text: upper case, without blanks.
QString Parser::headingFromTokens(size_t from, size_t to) const
{
    // Works on the raw tokens, so the heading follows the source and not the tree: a + b gives
    // A+B. Quoted identifiers keep their case. The blanks are removed from the joined text, which
    // includes those inside literals and quoted names.
    QString s;
    for (size_t i = from; i < to && i < m_tokens.size(); ++i) {
        const Token &t = m_tokens[i];
        s += t.type == Token::Type::QuotedIdent ? t.raw : t.raw.toUpper();
    }
    s.remove(u' ');
    s.remove(u'\t');
    s.remove(u'\n');
    s.remove(u'\r');
    return s;
}

// The joins are kept as a flat list on the first table, in source order, and not as a tree. Only
// parentheses create nesting. Comma-separated tables are separate entries of the FROM list, each
// with its own call of this method.
TableRefPtr Parser::parseTableRef()
{
    DepthGuard guard(*this);
    TableRefPtr t = parseTablePrimary();
    for (;;) {
        Join j;
        bool needsCondition = true;
        if (cur().isWord(QLatin1StringView("JOIN"))) {
            take();
            j.type = QStringLiteral("JOIN");
        } else if (cur().isWord(QLatin1StringView("INNER"))) {
            take();
            expectWord(QLatin1StringView("JOIN"));
            j.type = QStringLiteral("JOIN");
        } else if (cur().isWord(QLatin1StringView("LEFT")) || cur().isWord(QLatin1StringView("RIGHT"))
                   || cur().isWord(QLatin1StringView("FULL"))) {
            QString side = take().value;
            acceptWord(QLatin1StringView("OUTER"));
            expectWord(QLatin1StringView("JOIN"));
            j.type = side + QStringLiteral(" JOIN");
        } else if (cur().isWord(QLatin1StringView("CROSS"))) {
            take();
            // Tested before JOIN is demanded, so that CROSS APPLY is named as unsupported and not
            // reported as a missing JOIN.
            if (cur().isWord(QLatin1StringView("APPLY")))
                unsupported(QStringLiteral("CROSS APPLY"));
            expectWord(QLatin1StringView("JOIN"));
            j.type = QStringLiteral("CROSS JOIN");
            needsCondition = false;
        } else if (cur().isWord(QLatin1StringView("NATURAL"))) {
            // The side is stored with a trailing blank, so the type reads NATURAL LEFT JOIN with a
            // side and NATURAL JOIN without one. INNER and OUTER add nothing to the meaning and
            // are dropped.
            take();
            QString side;
            if (cur().isWord(QLatin1StringView("LEFT")) || cur().isWord(QLatin1StringView("RIGHT"))
                || cur().isWord(QLatin1StringView("FULL")))
                side = take().value + u' ';
            else
                acceptWord(QLatin1StringView("INNER"));
            acceptWord(QLatin1StringView("OUTER"));
            expectWord(QLatin1StringView("JOIN"));
            j.type = QStringLiteral("NATURAL ") + side + QStringLiteral("JOIN");
            needsCondition = false;
        } else if (cur().isWord(QLatin1StringView("OUTER")) && peek(1).isWord(QLatin1StringView("APPLY"))) {
            unsupported(QStringLiteral("OUTER APPLY"));
        } else if (cur().isWord(QLatin1StringView("PARTITION"))) {
            unsupported(QStringLiteral("partitioned outer join"));
        } else {
            break;
        }
        j.comments = takeComments();
        // The right side is a single table or a parenthesised group, so ON belongs to the join
        // just read. In a JOIN b JOIN c ON x ON y the second JOIN arrives where ON or USING is
        // expected and is rejected.
        j.right = parseTablePrimary();
        if (cur().isWord(QLatin1StringView("PARTITION")))
            unsupported(QStringLiteral("partitioned outer join"));
        // CROSS and NATURAL joins take no condition; the others must have ON or USING. A reader of
        // the tree can thus rely on one of the two being filled for them.
        if (needsCondition) {
            if (acceptWord(QLatin1StringView("ON"))) {
                j.on = parseExpr();
            } else if (acceptWord(QLatin1StringView("USING"))) {
                expectSymbol(QLatin1StringView("("));
                do {
                    j.usingColumns.push_back(parseName());
                } while (acceptSymbol(QLatin1StringView(",")));
                expectSymbol(QLatin1StringView(")"));
            } else {
                fail(QStringLiteral("ON or USING expected"));
            }
        }
        t->joins.push_back(std::move(j));
    }
    return t;
}

// Reads one table, a sub-query or a parenthesised join, followed by an optional alias. Most checks
// exist to name an Oracle feature that would otherwise end as a vague syntax error or, worse, pass
// as an alias.
TableRefPtr Parser::parseTablePrimary()
{
    DepthGuard guard(*this);
    auto t = std::make_unique<TableRef>();
    if (cur().isSymbol(QLatin1StringView("("))) {
        // The current token is the parenthesis itself, so the look-ahead starts behind it.
        // Anything but a query in there is read as a table with joins of its own.
        if (startsQuery(1)) {
            take();
            t->comments = takeComments();
            t->kind = TableRef::Kind::Subquery;
            t->query = parseQuery();
            expectSymbol(QLatin1StringView(")"));
        } else {
            take();
            t->comments = takeComments();
            t->kind = TableRef::Kind::Nested;
            t->nested = parseTableRef();
            expectSymbol(QLatin1StringView(")"));
        }
    } else if (cur().isWord(QLatin1StringView("TABLE")) && peek(1).isSymbol(QLatin1StringView("("))) {
        unsupported(QStringLiteral("TABLE() collection expression"));
    } else if (cur().isWord(QLatin1StringView("LATERAL"))) {
        unsupported(QStringLiteral("LATERAL"));
    } else if (cur().isWord(QLatin1StringView("THE"))) {
        unsupported(QStringLiteral("THE sub-query"));
    } else if (cur().type == Token::Type::Word || cur().type == Token::Type::QuotedIdent) {
        t->kind = TableRef::Kind::Table;
        t->table.push_back(parseName());
        t->comments = takeComments();
        if (acceptSymbol(QLatin1StringView(".")))
            t->table.push_back(parseName());
        if (cur().isSymbol(QLatin1StringView(".")))
            fail(QStringLiteral("table names have at most two parts"));
        if (cur().isSymbol(QLatin1StringView("@")))
            unsupported(QStringLiteral("database link"));
        if (cur().isWord(QLatin1StringView("PARTITION")) || cur().isWord(QLatin1StringView("SUBPARTITION")))
            unsupported(QStringLiteral("partition extension"));
        if (cur().isWord(QLatin1StringView("SAMPLE")))
            unsupported(QStringLiteral("SAMPLE"));
        // A parenthesis behind the name would be a function used as a table, which is not
        // accepted.
        if (cur().isSymbol(QLatin1StringView("(")))
            fail();
    } else {
        fail(QStringLiteral("table expected"));
    }
    // Must come before parseAlias, which takes any word after AS and would make OF the alias.
    if (cur().isWord(QLatin1StringView("AS")) && peek(1).isWord(QLatin1StringView("OF")))
        unsupported(QStringLiteral("flashback query (AS OF)"));
    // VERSIONS is not a stop word, so parseAlias would take it as the alias of the table if it
    // were not caught first.
    if (cur().isWord(QLatin1StringView("VERSIONS")))
        unsupported(QStringLiteral("flashback query (VERSIONS)"));
    t->hasAlias = parseAlias(t->alias);
    if (cur().isWord(QLatin1StringView("PIVOT")) || cur().isWord(QLatin1StringView("UNPIVOT")))
        unsupported(cur().value);
    return t;
}

// Shared by ORDER BY of queries, windows, KEEP and WITHIN GROUP. ASC is the default and leaves no
// mark. nulls is set only when the clause is written, so the tree still shows whether the position
// of nulls was left to the default.
std::vector<OrderItem> Parser::parseOrderItems()
{
    std::vector<OrderItem> items;
    do {
        OrderItem item;
        item.expr = parseExpr();
        if (acceptWord(QLatin1StringView("DESC")))
            item.desc = true;
        else
            acceptWord(QLatin1StringView("ASC"));
        if (acceptWord(QLatin1StringView("NULLS"))) {
            if (acceptWord(QLatin1StringView("FIRST")))
                item.nulls = OrderItem::Nulls::First;
            else {
                expectWord(QLatin1StringView("LAST"));
                item.nulls = OrderItem::Nulls::Last;
            }
        }
        items.push_back(std::move(item));
    } while (acceptSymbol(QLatin1StringView(",")));
    return items;
}

// Reads the parenthesised part after OVER. All parts are optional, so OVER () gives a Window with
// empty lists and an empty frameUnit, which marks that no frame was written.
std::unique_ptr<Window> Parser::parseWindow()
{
    auto w = std::make_unique<Window>();
    expectSymbol(QLatin1StringView("("));
    if (acceptWord(QLatin1StringView("PARTITION"))) {
        expectWord(QLatin1StringView("BY"));
        do {
            w->partitionBy.push_back(parseExpr());
        } while (acceptSymbol(QLatin1StringView(",")));
    }
    if (acceptWord(QLatin1StringView("ORDER"))) {
        if (cur().isWord(QLatin1StringView("SIBLINGS")))
            unsupported(QStringLiteral("CONNECT BY (ORDER SIBLINGS BY)"));
        expectWord(QLatin1StringView("BY"));
        w->orderBy = parseOrderItems();
    }
    if (cur().isWord(QLatin1StringView("ROWS")) || cur().isWord(QLatin1StringView("RANGE"))) {
        w->frameUnit = take().value;
        // Reads one end of the frame. Only the two forms with a distance, such as 3 PRECEDING,
        // fill offset; for UNBOUNDED and CURRENT ROW the kind says it all.
        auto bound = [this]() {
            FrameBound b;
            if (acceptWord(QLatin1StringView("UNBOUNDED"))) {
                if (acceptWord(QLatin1StringView("PRECEDING"))) {
                    b.kind = FrameBound::Kind::UnboundedPreceding;
                } else {
                    expectWord(QLatin1StringView("FOLLOWING"));
                    b.kind = FrameBound::Kind::UnboundedFollowing;
                }
            } else if (acceptWord(QLatin1StringView("CURRENT"))) {
                expectWord(QLatin1StringView("ROW"));
                b.kind = FrameBound::Kind::CurrentRow;
            } else {
                if (cur().isWord(QLatin1StringView("INTERVAL")))
                    unsupported(QStringLiteral("INTERVAL"));
                b.offset = parseAdditive();
                if (acceptWord(QLatin1StringView("PRECEDING"))) {
                    b.kind = FrameBound::Kind::Preceding;
                } else {
                    expectWord(QLatin1StringView("FOLLOWING"));
                    b.kind = FrameBound::Kind::Following;
                }
            }
            return b;
        };
        if (acceptWord(QLatin1StringView("BETWEEN"))) {
            w->between = true;
            w->start = bound();
            expectWord(QLatin1StringView("AND"));
            w->end = bound();
        } else {
            // The short form names just the start: ROWS 3 PRECEDING sets start, while between
            // stays false and end is not filled in. Readers should look at between before they use
            // end.
            w->start = bound();
        }
    }
    expectSymbol(QLatin1StringView(")"));
    return w;
}

// ---------------------------------------------------------------------------------------
// expressions

ExprPtr Parser::parseExpr()
{
    // Entry for a full condition or value. The methods below run from the loosest to the tightest
    // binding: OR, AND, NOT, predicates, additive, multiplicative, unary, primary. Callers that
    // must stop before a comparison or an AND enter at parseAdditive instead.
    DepthGuard guard(*this);
    return parseOr();
}

// a OR b OR c becomes Or(Or(a, b), c). A single operand is returned as it is, without a wrapping
// node. The step is counted per OR found, so an expression without one costs nothing here.
ExprPtr Parser::parseOr()
{
    ExprPtr l = parseAnd();
    ChainGuard chain(*this);
    while (acceptWord(QLatin1StringView("OR"))) {
        chain.step();
        auto e = std::make_unique<Expr>(Expr::Kind::Or);
        e->args.push_back(std::move(l));
        e->args.push_back(parseAnd());
        l = std::move(e);
    }
    return l;
}

// Works like parseOr one level tighter: a OR b AND c gives Or(a, And(b, c)), since the right
// operand of OR is read by this method.
ExprPtr Parser::parseAnd()
{
    ExprPtr l = parseNot();
    ChainGuard chain(*this);
    while (acceptWord(QLatin1StringView("AND"))) {
        chain.step();
        auto e = std::make_unique<Expr>(Expr::Kind::And);
        e->args.push_back(std::move(l));
        e->args.push_back(parseNot());
        l = std::move(e);
    }
    return l;
}

// NOT covers the whole predicate behind it, so NOT a = 1 means Not(a = 1). The recursion allows
// NOT NOT a, and the guard counts these as they nest.
ExprPtr Parser::parseNot()
{
    DepthGuard guard(*this);
    if (acceptWord(QLatin1StringView("NOT"))) {
        auto e = std::make_unique<Expr>(Expr::Kind::Not);
        e->comments = takeComments();
        e->args.push_back(parseNot());
        return e;
    }
    return parsePredicate();
}

// Reads one operand and at most one test on it. Predicates do not chain: in a = b = c the second
// sign is left unread and ends as a syntax error in a caller. With no test following, the plain
// operand is returned, which is how ordinary values pass through.
ExprPtr Parser::parsePredicate()
{
    if (cur().isWord(QLatin1StringView("EXISTS"))) {
        take();
        auto e = std::make_unique<Expr>(Expr::Kind::Exists);
        e->comments = takeComments();
        expectSymbol(QLatin1StringView("("));
        e->query = parseQuery();
        expectSymbol(QLatin1StringView(")"));
        return e;
    }
    ExprPtr l = parseAdditive();
    const Token &t = cur();
    if (t.type == Token::Type::Symbol
        && (t.value == u"=" || t.value == u"<>" || t.value == u"<" || t.value == u">" || t.value == u"<="
            || t.value == u">=")) {
        QString op = take().value;
        auto e = std::make_unique<Expr>(Expr::Kind::Compare);
        e->text = op;
        e->args.push_back(std::move(l));
        if (cur().isWord(QLatin1StringView("ANY")) || cur().isWord(QLatin1StringView("SOME"))
            || cur().isWord(QLatin1StringView("ALL"))) {
            // SOME is a synonym of ANY and is stored as ANY, so two cases remain for readers of
            // the tree.
            e->quantifier = take().value == u"ALL" ? QStringLiteral("ALL") : QStringLiteral("ANY");
            if (!cur().isSymbol(QLatin1StringView("(")))
                fail(QStringLiteral("'(' expected"));
            // Must be evaluated while the parenthesis is still the current token. With a sub-query
            // the result goes to query and args holds the left side alone; with a list the values
            // follow the left side in args.
            const bool subquery = startsQuery(1);
            take();
            if (subquery) {
                e->query = parseQuery();
            } else {
                do {
                    e->args.push_back(parseExpr());
                } while (acceptSymbol(QLatin1StringView(",")));
            }
            expectSymbol(QLatin1StringView(")"));
            return e;
        }
        e->args.push_back(parseAdditive());
        return e;
    }
    if (t.isWord(QLatin1StringView("IS"))) {
        take();
        auto e = std::make_unique<Expr>(Expr::Kind::IsNull);
        e->negated = acceptWord(QLatin1StringView("NOT"));
        if (!acceptWord(QLatin1StringView("NULL"))) {
            // Other tests, such as IS NAN, are recognised by their word and refused by name; a
            // token that is not a word is a syntax error.
            if (cur().type == Token::Type::Word)
                unsupported(QStringLiteral("IS %1").arg(cur().value.left(30)));
            fail(QStringLiteral("NULL expected"));
        }
        e->args.push_back(std::move(l));
        return e;
    }
    bool negated = false;
    // NOT is consumed only when LIKE, IN or BETWEEN follows. Otherwise it stays in place and the
    // operand is returned without a test.
    if (t.isWord(QLatin1StringView("NOT"))
        && (peek(1).isWord(QLatin1StringView("LIKE")) || peek(1).isWord(QLatin1StringView("IN"))
            || peek(1).isWord(QLatin1StringView("BETWEEN")))) {
        take();
        negated = true;
    }
    if (cur().isWord(QLatin1StringView("LIKE"))) {
        take();
        auto e = std::make_unique<Expr>(Expr::Kind::Like);
        e->negated = negated;
        e->args.push_back(std::move(l));
        e->args.push_back(parseAdditive());
        // The escape character is an optional third entry in args, so the size of args tells
        // whether ESCAPE was given.
        if (acceptWord(QLatin1StringView("ESCAPE")))
            e->args.push_back(parseAdditive());
        return e;
    }
    if (cur().isWord(QLatin1StringView("LIKEC")) || cur().isWord(QLatin1StringView("LIKE2"))
        || cur().isWord(QLatin1StringView("LIKE4")))
        unsupported(cur().value);
    if (cur().isWord(QLatin1StringView("BETWEEN"))) {
        take();
        auto e = std::make_unique<Expr>(Expr::Kind::Between);
        e->negated = negated;
        e->args.push_back(std::move(l));
        // The bounds are read by parseAdditive so that the AND between them is left for
        // expectWord. parseExpr would read 1 AND 2 in x BETWEEN 1 AND 2 as one condition and then
        // miss the word. args ends up as value, lower bound, upper bound.
        e->args.push_back(parseAdditive());
        expectWord(QLatin1StringView("AND"));
        e->args.push_back(parseAdditive());
        return e;
    }
    if (cur().isWord(QLatin1StringView("IN"))) {
        take();
        if (!cur().isSymbol(QLatin1StringView("(")))
            fail(QStringLiteral("'(' expected"));
        // Queries and lists become different node kinds. In both, args[0] is the tested value; the
        // list entries follow it in args, while the query is kept in query.
        if (startsQuery(1)) {
            take();
            auto e = std::make_unique<Expr>(Expr::Kind::InQuery);
            e->negated = negated;
            e->args.push_back(std::move(l));
            e->query = parseQuery();
            expectSymbol(QLatin1StringView(")"));
            return e;
        }
        take();
        auto e = std::make_unique<Expr>(Expr::Kind::InList);
        e->negated = negated;
        e->args.push_back(std::move(l));
        do {
            e->args.push_back(parseExpr());
        } while (acceptSymbol(QLatin1StringView(",")));
        expectSymbol(QLatin1StringView(")"));
        return e;
    }
    if (negated)
        fail();
    if (cur().isWord(QLatin1StringView("MEMBER")) || cur().isWord(QLatin1StringView("SUBMULTISET")))
        unsupported(cur().value);
    return l;
}

// Handles +, - and || at one level, grouped from the left: 10 - 3 - 2 gives (10 - 3) - 2, and 'a'
// || b + c gives ('a' || b) + c. The grouping is fixed by the tree, so whoever prints it must keep
// it.
ExprPtr Parser::parseAdditive()
{
    ExprPtr l = parseMultiplicative();
    ChainGuard chain(*this);
    for (;;) {
        // Counted ahead of the test for an operator, so even a lone operand takes a level for a
        // moment. The guard returns it when the method ends.
        chain.step();
        const Token &t = cur();
        if (!(t.isSymbol(QLatin1StringView("+")) || t.isSymbol(QLatin1StringView("-"))
              || t.isSymbol(QLatin1StringView("||"))))
            break;
        auto e = std::make_unique<Expr>(Expr::Kind::Binary);
        e->text = take().value;
        e->args.push_back(std::move(l));
        e->args.push_back(parseMultiplicative());
        l = std::move(e);
    }
    return l;
}

// Binds tighter than parseAdditive because it supplies that method's operands: 1 + 2 * 3 becomes 1
// + (2 * 3), and 8 / 4 / 2 becomes (8 / 4) / 2.
ExprPtr Parser::parseMultiplicative()
{
    ExprPtr l = parseUnary();
    ChainGuard chain(*this);
    for (;;) {
        chain.step();
        const Token &t = cur();
        if (!(t.isSymbol(QLatin1StringView("*")) || t.isSymbol(QLatin1StringView("/"))))
            break;
        auto e = std::make_unique<Expr>(Expr::Kind::Binary);
        e->text = take().value;
        e->args.push_back(std::move(l));
        e->args.push_back(parseUnary());
        l = std::move(e);
    }
    return l;
}

// Signs, PRIOR and CONNECT_BY_ROOT apply to the next operand alone: -a * b is (-a) * b and PRIOR
// id + 1 is (PRIOR id) + 1. The method calls itself, so several prefixes may stand in a row.
ExprPtr Parser::parseUnary()
{
    DepthGuard guard(*this);
    if (cur().isSymbol(QLatin1StringView("-")) || cur().isSymbol(QLatin1StringView("+"))) {
        auto e = std::make_unique<Expr>(Expr::Kind::Unary);
        e->text = take().value;
        e->comments = takeComments();
        e->args.push_back(parseUnary());
        return e;
    }
    if (cur().isWord(QLatin1StringView("PRIOR")) || cur().isWord(QLatin1StringView("CONNECT_BY_ROOT"))) {
        auto e = std::make_unique<Expr>(Expr::Kind::Unary);
        e->text = take().value;
        // CONNECT_BY_ROOT shares this node kind but does not set the flag, so the two can be told
        // apart by the flag as well as by the text.
        e->prior = e->text == u"PRIOR";
        e->comments = takeComments();
        e->args.push_back(parseUnary());
        return e;
    }
    return parsePrimary();
}

// Reads one operand, chosen by the type of the current token. The order of the tests for words
// matters, since the last of them hands nearly any word to parseNameOrCall as a name or a call.
ExprPtr Parser::parsePrimary()
{
    DepthGuard guard(*this);
    const Token &t = cur();
    switch (t.type) {
    case Token::Type::Number: {
        auto e = std::make_unique<Expr>(Expr::Kind::Literal);
        e->text = take().value;
        e->comments = takeComments();
        return e;
    }
    case Token::Type::String: {
        auto e = std::make_unique<Expr>(Expr::Kind::Literal);
        const Token &s = take();
        e->isString = true;
        // text keeps the literal as written in the source and value its content, so later code can
        // print the one and compare the other.
        e->text = s.raw;
        e->value = s.value;
        e->comments = takeComments();
        return e;
    }
    case Token::Type::Bind: {
        auto e = std::make_unique<Expr>(Expr::Kind::Bind);
        e->text = take().value;
        e->comments = takeComments();
        return e;
    }
    case Token::Type::Symbol:
        if (t.isSymbol(QLatin1StringView("("))) {
            if (startsQuery(1) && !m_notAQuery.contains(m_pos)) {
                // "(SELECT ...)" is a scalar sub-query; "((SELECT ...) + 1)" is not: try, then fall
                // back. A failed try is remembered so nested parentheses are not retried again and again.
                const size_t savedPos = m_pos;
                const QStringList savedPending = m_pending;
                try {
                    take();
                    auto e = std::make_unique<Expr>(Expr::Kind::ScalarQuery);
                    e->comments = takeComments();
                    e->query = parseQuery();
                    expectSymbol(QLatin1StringView(")"));
                    return e;
                } catch (const TranslationError &) {
                    // With a single parenthesis before SELECT or WITH no other reading is
                    // possible, so the error is real and goes on to the caller. After two, as in
                    // ((SELECT a FROM t) + 1), the first try stops at the plus sign and the outer
                    // pair is read again as an ordinary expression.
                    if (!m_tokens[savedPos + 1].isSymbol(QLatin1StringView("(")))
                        throw;
                    // Without this record each level of nested parentheses would be tried twice,
                    // and each try would again try the inner levels twice, so the work would
                    // double with every level.
                    m_notAQuery.insert(savedPos);
                    m_pos = savedPos;
                    m_pending = savedPending;
                }
            }
            take();
            // A Paren node with one entry is plain grouping; with several it is a row value such
            // as (a, b), used with IN and taken apart by parseGroupingColumns.
            auto e = std::make_unique<Expr>(Expr::Kind::Paren);
            e->comments = takeComments();
            do {
                e->args.push_back(parseExpr());
            } while (acceptSymbol(QLatin1StringView(",")));
            expectSymbol(QLatin1StringView(")"));
            return e;
        }
        fail();
    case Token::Type::Word:
        if (t.isWord(QLatin1StringView("CASE")))
            return parseCase();
        if (t.isWord(QLatin1StringView("NULL"))) {
            take();
            auto e = std::make_unique<Expr>(Expr::Kind::Null);
            e->comments = takeComments();
            return e;
        }
        // DATE is a literal only directly before a string; otherwise it falls through and is
        // treated as a name. The node keeps the string without the word DATE, so isDate is what
        // marks it as a date.
        if (t.isWord(QLatin1StringView("DATE")) && peek(1).type == Token::Type::String) {
            take();
            auto e = std::make_unique<Expr>(Expr::Kind::Literal);
            e->comments = takeComments();
            const Token &s = take();
            e->isString = true;
            e->isDate = true;
            e->text = s.raw;
            e->value = s.value;
            return e;
        }
        if ((t.isWord(QLatin1StringView("TIMESTAMP")) || t.isWord(QLatin1StringView("INTERVAL")))
            && peek(1).type == Token::Type::String)
            unsupported(QStringLiteral("%1 literal").arg(t.value));
        if (peek(1).isSymbol(QLatin1StringView("("))
            && (t.isWord(QLatin1StringView("EXTRACT")) || t.isWord(QLatin1StringView("CAST"))))
            return parseExtractOrCast();
        // These functions have argument syntax of their own that parseCallArgs cannot read. The
        // test needs the parenthesis, so columns with such names are still allowed.
        if (peek(1).isSymbol(QLatin1StringView("("))) {
            static const char *const special[] = {"CURSOR",     "MULTISET",    "TREAT",        "XMLAGG",
                                                  "XMLELEMENT", "JSON_OBJECT", "JSON_ARRAYAGG"};
            for (const char *w : special) {
                if (t.isWord(QLatin1StringView(w)))
                    unsupported(QLatin1StringView(w));
            }
        }
        // parseName would accept these words, so SELECT a, FROM t would yield a column called FROM
        // and a confusing error later. Here the error points at FROM itself.
        if (reservedWords().contains(t.value) && !peek(1).isSymbol(QLatin1StringView("(")))
            fail();
        return parseNameOrCall();
    case Token::Type::QuotedIdent: return parseNameOrCall();
    case Token::Type::End: fail();
    }
    fail();
}

// EXTRACT(field FROM x) and CAST(x AS type[(p[, s])]) become calls of the internal
// $EXTRACT(x, 'FIELD') and $CAST(x, 'TYPE'[, p[, s]]); the emitter checks field and type.
ExprPtr Parser::parseExtractOrCast()
{
    // The result looks like any other call, so later stages need no extra node kinds. The value
    // always comes first: EXTRACT(YEAR FROM d) gives $EXTRACT(d, 'YEAR') and CAST(x AS NUMBER(10,
    // 2)) gives $CAST(x, 'NUMBER', 10, 2).
    const bool extract = cur().isWord(QLatin1StringView("EXTRACT"));
    auto call = std::make_unique<Expr>(Expr::Kind::Call);
    call->comments = takeComments();
    take();
    call->names.push_back(Name{extract ? QStringLiteral("$EXTRACT") : QStringLiteral("$CAST"), false});
    call->parens = true;
    expectSymbol(QLatin1StringView("("));
    // Wraps a keyword as a string literal, with text and value filled as for one read from the
    // source. Quotes inside the value are not doubled, so it is meant for plain words.
    auto word = [](const QString &value) {
        auto lit = std::make_unique<Expr>(Expr::Kind::Literal);
        lit->isString = true;
        lit->value = value;
        lit->text = u'\'' + value + u'\'';
        return lit;
    };
    if (extract) {
        if (cur().type != Token::Type::Word)
            fail();
        QString field = take().value;
        expectWord(QLatin1StringView("FROM"));
        call->args.push_back(parseExpr());
        call->args.push_back(word(field));
    } else {
        if (cur().isWord(QLatin1StringView("MULTISET")))
            unsupported(QStringLiteral("CAST(MULTISET ...)"));
        call->args.push_back(parseExpr());
        expectWord(QLatin1StringView("AS"));
        if (cur().type != Token::Type::Word)
            fail();
        QString type = take().value;
        // Joins the words of the type with single blanks. DEFAULT must stop the loop, because it
        // starts the conversion clause and would otherwise become part of the type name.
        while (cur().type == Token::Type::Word && !cur().isWord(QLatin1StringView("DEFAULT")))
            type += u' ' + take().value; // DOUBLE PRECISION, TIMESTAMP WITH TIME ZONE...
        call->args.push_back(word(type));
        if (acceptSymbol(QLatin1StringView("("))) {
            do {
                call->args.push_back(parseExpr());
            } while (acceptSymbol(QLatin1StringView(",")));
            // The length unit, as in VARCHAR2(10 CHAR), is consumed and not recorded; the call
            // gets the number alone.
            if (cur().type == Token::Type::Word
                && (cur().isWord(QLatin1StringView("CHAR")) || cur().isWord(QLatin1StringView("BYTE"))))
                take();
            expectSymbol(QLatin1StringView(")"));
        }
        if (cur().isWord(QLatin1StringView("DEFAULT")))
            call->conversionDefault = parseConversionDefault();
    }
    expectSymbol(QLatin1StringView(")"));
    return call;
}

// DEFAULT d ON CONVERSION ERROR
ExprPtr Parser::parseConversionDefault()
{
    // Called with DEFAULT as the current token, from CAST and from ordinary calls. ON cannot
    // continue an expression, so parseExpr stops there by itself. The value is kept in
    // conversionDefault and not among the args.
    expectWord(QLatin1StringView("DEFAULT"));
    ExprPtr value = parseExpr();
    expectWord(QLatin1StringView("ON"));
    expectWord(QLatin1StringView("CONVERSION"));
    expectWord(QLatin1StringView("ERROR"));
    return value;
}

// Reads a dotted name and decides what it stands for, in this order: a call with parentheses, a
// word with a built-in meaning, a function that needs no parentheses, and finally a column. A new
// special word has to be handled before the column is built.
ExprPtr Parser::parseNameOrCall()
{
    std::vector<Name> names;
    names.push_back(parseName());
    QStringList comments = takeComments();
    // The dot is taken only if a name follows, so a dot before anything else is left for the
    // caller to report.
    while (cur().isSymbol(QLatin1StringView("."))
           && (peek(1).type == Token::Type::Word || peek(1).type == Token::Type::QuotedIdent)) {
        take();
        names.push_back(parseName());
    }
    if (names.size() > 3)
        fail(QStringLiteral("names have at most three parts"));

    auto dotted = [&names]() {
        QStringList parts;
        for (const Name &n : names)
            parts << n.value;
        return parts.join(u'.');
    };

    // The marker (+) starts like an argument list, so it has to be recognised first; otherwise
    // a.id(+) would be read as a call of a function a.id.
    const bool outerJoin = cur().isSymbol(QLatin1StringView("(")) && peek(1).isSymbol(QLatin1StringView("+"))
        && peek(2).isSymbol(QLatin1StringView(")"));
    if (cur().isSymbol(QLatin1StringView("(")) && !outerJoin) {
        auto call = std::make_unique<Expr>(Expr::Kind::Call);
        call->names = std::move(names);
        call->comments = comments;
        return parseCallArgs(std::move(call));
    }

    const Name &last = names.back();
    // The special words count only as a single unquoted name. T.LEVEL or a quoted "LEVEL" refers
    // to a real column and skips this part.
    if (names.size() == 1 && !last.quoted) {
        const QString &w = last.value;
        if (w == u"SYSDATE" || w == u"CURRENT_DATE" || w == u"USER") {
            auto call = std::make_unique<Expr>(Expr::Kind::Call);
            // CURRENT_DATE is turned into a call of SYSDATE, so later stages have one function to
            // deal with. The call has no argument list and parens stays unset.
            call->names.push_back(Name{w == u"CURRENT_DATE" ? QStringLiteral("SYSDATE") : w, false});
            call->comments = comments;
            return call;
        }
        if (w == u"ROWNUM" && !outerJoin) {
            auto e = std::make_unique<Expr>(Expr::Kind::Column);
            e->names = std::move(names);
            e->rownum = true;
            e->comments = comments;
            return e;
        }
        if (w == u"ROWNUM" || w == u"ROWID" || w == u"UID" || w == u"SYSTIMESTAMP" || w == u"CURRENT_TIMESTAMP"
            || w == u"LOCALTIMESTAMP" || w == u"SESSIONTIMEZONE" || w == u"DBTIMEZONE" || w == u"ORA_ROWSCN")
            unsupported(w);
        if (w == u"LEVEL") {
            auto e = std::make_unique<Expr>(Expr::Kind::Column);
            e->names = std::move(names);
            // parseBlock looks for this flag to recognise CONNECT BY LEVEL <= n, and mentions()
            // searches for it in the limit.
            e->level = true;
            e->comments = comments;
            return e;
        }
        if (w == u"CONNECT_BY_ISLEAF" || w == u"CONNECT_BY_ISCYCLE") {
            auto e = std::make_unique<Expr>(Expr::Kind::Column);
            e->names = std::move(names);
            // w refers to an element of names, which has just been moved. Moving the vector hands
            // over its storage, so the element still exists, now owned by e->names.
            e->hierarchy = w;
            e->comments = comments;
            return e;
        }
    }
    // These pseudo-columns are written behind a sequence or table name, so they are tested for
    // names of two or three parts.
    if (names.size() >= 2 && !last.quoted) {
        if (last.value == u"NEXTVAL" || last.value == u"CURRVAL")
            unsupported(QStringLiteral("sequence %1").arg(last.value));
        if (last.value == u"ROWID")
            unsupported(QStringLiteral("ROWID"));
    }
    // The whole dotted name is looked up, so functions with a package prefix are found too.
    // Internal entries are skipped because they must not be reachable from source text, and a name
    // with (+) can only be a column.
    if (const FunctionDef *def = m_catalog.find(dotted());
        def && def->callableWithoutParens && !def->internal && !outerJoin) {
        auto call = std::make_unique<Expr>(Expr::Kind::Call);
        call->names = std::move(names);
        call->comments = comments;
        return call;
    }
    // Marks the innermost open SELECT; outside of one, as in the WHERE of a DELETE, there is no
    // block to mark. It has to run before names is moved below, since last refers into it.
    if (!last.quoted && last.value == u"DUMMY" && !m_blocks.empty())
        m_blocks.back()->mentionsDummy = true;
    auto col = std::make_unique<Expr>(Expr::Kind::Column);
    col->names = std::move(names);
    col->comments = comments;
    if (outerJoin) {
        // The three tokens of the marker (+), already checked by the look-ahead above.
        take();
        take();
        take();
        col->outerJoin = true;
        col->comments += takeComments();
    }
    return col;
}

// Completes a Call node whose names are set: the argument list, then the optional suffixes IGNORE
// NULLS, KEEP, WITHIN GROUP and OVER in that fixed order. It takes ownership of the node and
// returns the same one.
ExprPtr Parser::parseCallArgs(ExprPtr call)
{
    expectSymbol(QLatin1StringView("("));
    call->parens = true;
    const QString name = call->dottedName();
    // A quoted or qualified TRIM is someone's own function and gets an ordinary argument list.
    const bool isTrim = call->names.size() == 1 && !call->names[0].quoted && name == u"TRIM";
    // The last test finds TRIM('x' FROM s), which has no mode word but FROM behind a single token.
    // Plain TRIM(s) matches none of the tests and is read as a normal call with trimMode left
    // unset.
    if (isTrim
        && (cur().isWord(QLatin1StringView("LEADING")) || cur().isWord(QLatin1StringView("TRAILING"))
            || cur().isWord(QLatin1StringView("BOTH")) || peek(1).isWord(QLatin1StringView("FROM")))) {
        // TRIM([LEADING|TRAILING|BOTH] [c] FROM x)
        call->trimMode = QStringLiteral("BOTH");
        if (cur().isWord(QLatin1StringView("LEADING")) || cur().isWord(QLatin1StringView("TRAILING"))
            || cur().isWord(QLatin1StringView("BOTH")))
            call->trimMode = take().value;
        ExprPtr trimChar;
        if (!cur().isWord(QLatin1StringView("FROM")))
            trimChar = parseAdditive();
        expectWord(QLatin1StringView("FROM"));
        // The string comes first and the character second, against the source order: TRIM(LEADING
        // '0' FROM s) gives args s, '0'. Without a character args has one entry.
        call->args.push_back(parseExpr());
        if (trimChar)
            call->args.push_back(std::move(trimChar));
        expectSymbol(QLatin1StringView(")"));
        return call;
    }
    if (!cur().isSymbol(QLatin1StringView(")"))) {
        if (acceptWord(QLatin1StringView("DISTINCT")) || acceptWord(QLatin1StringView("UNIQUE")))
            call->distinct = true;
        else
            acceptWord(QLatin1StringView("ALL"));
        // A star counts only when the closing parenthesis follows directly, as in COUNT(*). args
        // stays empty and star carries the information.
        if (!call->distinct && cur().isSymbol(QLatin1StringView("*")) && peek(1).isSymbol(QLatin1StringView(")"))) {
            take();
            call->star = true;
        } else {
            do {
                // Checked before parseExpr, which would read the name as a column and stop at the
                // arrow with a mere syntax error.
                if ((cur().type == Token::Type::Word || cur().type == Token::Type::QuotedIdent)
                    && peek(1).isSymbol(QLatin1StringView("=>")))
                    unsupported(QStringLiteral("named arguments (=>)"));
                call->args.push_back(parseExpr());
                // The clause belongs to the first argument, as in TO_NUMBER(s DEFAULT 0 ON
                // CONVERSION ERROR, fmt); after a later one DEFAULT is a syntax error.
                if (call->args.size() == 1 && cur().isWord(QLatin1StringView("DEFAULT")))
                    call->conversionDefault = parseConversionDefault();
            } while (acceptSymbol(QLatin1StringView(",")));
            if (cur().isWord(QLatin1StringView("ON")) && peek(1).isWord(QLatin1StringView("OVERFLOW")))
                unsupported(QStringLiteral("LISTAGG ... ON OVERFLOW"));
            // Oracle takes this clause inside the parentheses, as here, or behind them, as tested
            // again below. RESPECT NULLS is the default and stores false.
            if ((cur().isWord(QLatin1StringView("IGNORE")) || cur().isWord(QLatin1StringView("RESPECT")))
                && peek(1).isWord(QLatin1StringView("NULLS"))) {
                call->ignoreNulls = take().value == u"IGNORE";
                take();
            }
        }
    }
    expectSymbol(QLatin1StringView(")"));
    if ((cur().isWord(QLatin1StringView("IGNORE")) || cur().isWord(QLatin1StringView("RESPECT")))
        && peek(1).isWord(QLatin1StringView("NULLS"))) {
        call->ignoreNulls = take().value == u"IGNORE";
        take();
    }
    if (acceptWord(QLatin1StringView("KEEP"))) {
        expectSymbol(QLatin1StringView("("));
        expectWord(QLatin1StringView("DENSE_RANK"));
        if (!cur().isWord(QLatin1StringView("FIRST")) && !cur().isWord(QLatin1StringView("LAST")))
            fail(QStringLiteral("FIRST or LAST expected"));
        call->keep = take().value;
        expectWord(QLatin1StringView("ORDER"));
        expectWord(QLatin1StringView("BY"));
        // withinOrder is shared with WITHIN GROUP. keep is filled only here and withinGroup only
        // there, so these two fields tell which clause the order came from.
        call->withinOrder = parseOrderItems();
        expectSymbol(QLatin1StringView(")"));
    }
    if (cur().isWord(QLatin1StringView("WITHIN"))) {
        take();
        expectWord(QLatin1StringView("GROUP"));
        expectSymbol(QLatin1StringView("("));
        expectWord(QLatin1StringView("ORDER"));
        expectWord(QLatin1StringView("BY"));
        call->withinGroup = true;
        call->withinOrder = parseOrderItems();
        expectSymbol(QLatin1StringView(")"));
    }
    // Last of the suffixes, so an aggregate with KEEP or WITHIN GROUP can also be used as a window
    // function. OVER is a stop word, which keeps it from being read as a column alias.
    if (acceptWord(QLatin1StringView("OVER"))) {
        if (!cur().isSymbol(QLatin1StringView("(")))
            unsupported(QStringLiteral("named window"));
        call->over = parseWindow();
    }
    return call;
}

// Stores the parts in one flat list: operand if present, pairs of WHEN and THEN, then ELSE if
// present. CASE x WHEN 1 THEN 'a' ELSE 'b' END gives x, 1, 'a', 'b'. The count alone is ambiguous,
// since two pairs without operand and ELSE also make four, so readers need caseHasOperand and
// caseHasElse.
ExprPtr Parser::parseCase()
{
    take(); // CASE
    auto e = std::make_unique<Expr>(Expr::Kind::Case);
    e->comments = takeComments();
    if (!cur().isWord(QLatin1StringView("WHEN"))) {
        e->caseHasOperand = true;
        e->args.push_back(parseExpr());
    }
    bool any = false;
    while (acceptWord(QLatin1StringView("WHEN"))) {
        any = true;
        e->args.push_back(parseExpr());
        expectWord(QLatin1StringView("THEN"));
        e->args.push_back(parseExpr());
    }
    // At least one WHEN is required. CASE x END gets this message, while CASE END already fails in
    // parseExpr because END is a reserved word.
    if (!any)
        fail(QStringLiteral("WHEN expected"));
    if (acceptWord(QLatin1StringView("ELSE"))) {
        e->caseHasElse = true;
        e->args.push_back(parseExpr());
    }
    expectWord(QLatin1StringView("END"));
    return e;
}

} // namespace voran::oradialect
