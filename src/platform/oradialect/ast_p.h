#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The statement tree the parser builds and the emitter writes out as SQLite text.
namespace voran::oradialect::ast {

struct Expr;
struct Query;
struct TableRef;
using ExprPtr = std::unique_ptr<Expr>;
using QueryPtr = std::unique_ptr<Query>;
using TableRefPtr = std::unique_ptr<TableRef>;

// One identifier: its Oracle name (upper case unless it was quoted).
struct Name
{
    QString value;
    bool quoted = false;
};

struct OrderItem
{
    enum class Nulls { Default, First, Last };
    ExprPtr expr;
    bool desc = false;
    Nulls nulls = Nulls::Default;
};

struct FrameBound
{
    enum class Kind { UnboundedPreceding, UnboundedFollowing, CurrentRow, Preceding, Following };
    Kind kind = Kind::CurrentRow;
    ExprPtr offset;
};

struct Window
{
    std::vector<ExprPtr> partitionBy;
    std::vector<OrderItem> orderBy;
    QString frameUnit; // empty, "ROWS" or "RANGE"
    bool between = false;
    FrameBound start;
    FrameBound end;
};

struct Expr
{
    enum class Kind {
        Literal, // text: as written; isString/isDate
        Null,
        Bind,   // text: upper-case name
        Column, // names: 1 to 3 parts
        Unary,  // text: "-", "+", or PRIOR / CONNECT_BY_ROOT of a hierarchical query; args[0]
        Binary, // text: + - * / ||; args[0], args[1]
        And,
        Or,          // args[0], args[1]
        Not,         // args[0]
        Compare,     // text: = <> < > <= >=; args[0], args[1]
        IsNull,      // args[0]; negated for IS NOT NULL
        Like,        // args: value, pattern[, escape]; negated
        Between,     // args: value, low, high; negated
        InList,      // args[0] in args[1..]; negated
        InQuery,     // args[0] in query; negated
        Exists,      // query
        ScalarQuery, // query
        Paren,       // args: one expression, or several for a row value
        Case,        // args: [operand] (when, then)* [else]
        Call         // names; args; see the call fields
    };

    explicit Expr(Kind k)
        : kind(k)
    {
    }

    Kind kind;
    QStringList comments;
    QString text;
    QString value; // string literal content
    bool isString = false;
    bool isDate = false; // DATE 'YYYY-MM-DD'
    std::vector<Name> names;
    std::vector<ExprPtr> args;
    QueryPtr query;
    bool negated = false;
    bool outerJoin = false; // Column marked with Oracle's (+)
    bool rownum = false;    // Column: the ROWNUM pseudo-column
    bool level = false;     // Column: the LEVEL pseudo-column of CONNECT BY
    QString hierarchy;      // Column: "CONNECT_BY_ISLEAF" / "CONNECT_BY_ISCYCLE"
    bool prior = false;     // Unary PRIOR
    QString quantifier;     // Compare: "ANY" (or SOME) / "ALL"; args[1..] a list, or query

    // Case
    bool caseHasOperand = false;
    bool caseHasElse = false;

    // Call
    bool parens = false;   // written with "(...)"
    bool distinct = false; // COUNT(DISTINCT x)
    bool star = false;     // COUNT(*)
    QString trimMode;      // TRIM(LEADING|TRAILING|BOTH [c] FROM x): args = {x[, c]}
    std::unique_ptr<Window> over;
    bool withinGroup = false;
    bool ignoreNulls = false; // FIRST_VALUE(x IGNORE NULLS), LAG(x) IGNORE NULLS...
    QString keep;             // "FIRST" / "LAST" of KEEP (DENSE_RANK ... ORDER BY withinOrder)
    std::vector<OrderItem> withinOrder;
    ExprPtr conversionDefault; // TO_NUMBER(x DEFAULT d ON CONVERSION ERROR, ...)

    QString dottedName() const
    {
        QStringList parts;
        for (const Name &n : names)
            parts << n.value;
        return parts.join(u'.');
    }
};

struct SelectItem
{
    QStringList comments;
    bool star = false;
    std::vector<Name> starQualifier; // T in T.*, empty for *
    ExprPtr expr;
    bool hasAlias = false;
    Name alias;
    QString oracleName; // the column name Oracle gives the item
};

struct Join
{
    QStringList comments;
    QString type; // "JOIN", "LEFT JOIN", "RIGHT JOIN", "FULL JOIN", "CROSS JOIN", "NATURAL JOIN"...
    TableRefPtr right;
    ExprPtr on;
    std::vector<Name> usingColumns;
};

struct TableRef
{
    enum class Kind { Table, Subquery, Nested };
    Kind kind = Kind::Table;
    QStringList comments;
    std::vector<Name> table; // 1 or 2 parts
    QueryPtr query;
    TableRefPtr nested;
    bool hasAlias = false;
    Name alias;
    std::vector<Join> joins;

    bool isDual() const
    {
        return kind == Kind::Table && joins.empty() && !table.back().quoted && table.back().value == u"DUAL"
            && (table.size() == 1 || table.front().value == u"SYS");
    }
};

struct QueryBlock
{
    QStringList comments;
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<TableRefPtr> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    // ROLLUP / CUBE / GROUPING SETS: the grouping sets, as indexes into groupBy (empty: a
    // plain GROUP BY of every groupBy expression)
    std::vector<std::vector<int>> groupingSets;
    ExprPtr having;
    // CONNECT BY LEVEL <= n (or <): the row generator over DUAL
    ExprPtr connectByLevel;
    QString connectByOp;
    // a hierarchical query: START WITH startWith CONNECT BY [NOCYCLE] connectBy, and the
    // ORDER SIBLINGS BY of its query
    ExprPtr connectBy;
    ExprPtr startWith;
    bool noCycle = false;
    std::vector<OrderItem> siblingsOrder;
    bool mentionsDummy = false;
};

struct QueryTerm
{
    enum class Kind { Block, Nested, SetOp };
    Kind kind = Kind::Block;
    std::unique_ptr<QueryBlock> block;
    QueryPtr nested;
    QString op; // "UNION", "UNION ALL", "EXCEPT", "INTERSECT"
    QStringList opComments;
    std::unique_ptr<QueryTerm> left;
    std::unique_ptr<QueryTerm> right;
};

struct Cte
{
    Name name;
    std::vector<Name> columns;
    QueryPtr query;
};

struct Query
{
    std::vector<Cte> with;
    std::unique_ptr<QueryTerm> body;
    std::vector<OrderItem> orderBy;
    ExprPtr offset;
    ExprPtr fetch;
};

struct Assignment
{
    std::vector<Name> columns; // one, or several with a sub-query
    ExprPtr value;
    QueryPtr query;
};

struct Statement
{
    enum class Kind { Query, Insert, Update, Delete, Call, SetRole };
    Kind kind = Kind::Query;
    QueryPtr query; // Query; Insert ... SELECT

    // Insert / Update / Delete
    TableRefPtr target;
    std::vector<Name> columns;    // INSERT column list
    std::vector<ExprPtr> values;  // INSERT VALUES
    std::vector<Assignment> sets; // UPDATE
    ExprPtr where;

    // Call: the procedure calls of BEGIN ... END; or CALL
    std::vector<ExprPtr> calls;

    // SetRole
    Name role;
    bool hasPassword = false;
    bool passwordIsBind = false;
    QString password; // literal text, or the bind name

    QStringList trailingComments;
};

} // namespace voran::oradialect::ast
