#pragma once

#include "ast_p.h"
#include "functioncatalog.h"
#include "translator.h"

#include <QSet>

#include <map>
#include <memory>
#include <vector>

namespace voran::oradialect {

// What is known at translation time about the value of an expression. Unknown covers
// columns and binds: their SQLite storage class shows only at run time.
enum class ValueType { Unknown, Null, Text, Integer, Number, Date, Bool };

// An expression written as SQLite text.
struct Emitted
{
    QString sql;
    ValueType type = ValueType::Unknown;
    // A table column (or a sub-query column that is one): SQLite gives it the column's
    // affinity in comparisons, so NUMBER columns convert numeric text as Oracle does.
    bool affinity = false;
    // A CHAR(n) value (CAST to CHAR): n; it compares blank-padded with text literals
    int charLength = 0;
};

// Writes a statement tree as SQLite text with Oracle's meaning (see translator.cpp for the
// storage conventions it relies on). Fills kind, sql and columnNames of the Translation.
class Emitter
{
public:
    explicit Emitter(const FunctionCatalog &catalog);
    Translation write(const ast::Statement &statement);

    using Type = ValueType;
    using Out = Emitted;

    // Writers of the built-ins whose SQL is their own, named by the catalog's table
    // (corefunctions.cpp). Each checks the call's form, and its arity against def.
    Out writeAggregate(const ast::Expr &e, const FunctionDef &def);
    Out writeAnalytic(const ast::Expr &e, const FunctionDef &def);
    Out writeListagg(const ast::Expr &e, const FunctionDef &def);
    Out writeStatistic(const ast::Expr &e, const FunctionDef &def);
    Out ignoringNulls(const ast::Expr &e, const FunctionDef &def);
    Out writeExtract(const ast::Expr &e, const FunctionDef &def);
    Out writeCast(const ast::Expr &e, const FunctionDef &def);
    Out writeWithoutArgs(const ast::Expr &e, const FunctionDef &def);
    Out writeNvl(const ast::Expr &e, const FunctionDef &def);
    Out writeNvl2(const ast::Expr &e, const FunctionDef &def);
    Out writeCoalesce(const ast::Expr &e, const FunctionDef &def);
    Out writeNullif(const ast::Expr &e, const FunctionDef &def);
    Out writeDecode(const ast::Expr &e, const FunctionDef &def);
    Out writeGreatestLeast(const ast::Expr &e, const FunctionDef &def);
    Out writeConcat(const ast::Expr &e, const FunctionDef &def);
    Out writeSubstr(const ast::Expr &e, const FunctionDef &def);
    Out writeLength(const ast::Expr &e, const FunctionDef &def);
    Out writeTrim(const ast::Expr &e, const FunctionDef &def);
    Out writeLtrimRtrim(const ast::Expr &e, const FunctionDef &def);
    Out writeReplace(const ast::Expr &e, const FunctionDef &def);
    Out writeToChar(const ast::Expr &e, const FunctionDef &def);
    Out writeToNumber(const ast::Expr &e, const FunctionDef &def);
    Out writeToDate(const ast::Expr &e, const FunctionDef &def);
    Out writeTruncRound(const ast::Expr &e, const FunctionDef &def);
    Out writeLnnvl(const ast::Expr &e, const FunctionDef &def);
    Out writeGrouping(const ast::Expr &e, const FunctionDef &def);
    Out writeNlsCase(const ast::Expr &e, const FunctionDef &def);

private:
    struct Hierarchy;
    struct QueryOut
    {
        QString sql;
        QStringList names;
        std::vector<Out> columns; // type and affinity of each named item (sql empty)
        Type firstType = Type::Unknown;
        bool hasStar = false;
        QString rownumLimit;            // a block's ROWNUM condition as the LIMIT of its rows
        Hierarchy *hierarchy = nullptr; // a hierarchical block: its rows' order, for ORDER BY
        QString hierarchyOrder;
    };
    // The row sources a query block sees: alias -> the columns of a sub-query or WITH
    // query; a table's columns are not known (derived = false).
    struct Source
    {
        bool derived = false;
        std::map<QString, Out> columns;
    };
    using Scope = std::map<QString, Source>;

    const FunctionCatalog &m_catalog;
    int m_suppressComments = 0;
    int m_outerJoinAllowed = 0;
    // The GROUP BY of the block being written: every grouping expression's SQL, and those
    // the current grouping set leaves out (NULL in its rows, GROUPING() = 1)
    struct Grouping
    {
        QStringList all;
        QSet<QString> nulled;
    };
    Grouping *m_grouping = nullptr;
    int m_inAggregate = 0;
    int m_groupingMembers = 0;
    bool m_levels = false; // the block being written generates rows with CONNECT BY LEVEL
    // A hierarchical query (START WITH ... CONNECT BY PRIOR ...): its rows come from a
    // recursive WITH that carries LEVEL, the ancestors' keys and the CONNECT_BY_ROOT /
    // SYS_CONNECT_BY_PATH values as hidden columns. Its text stands as a token in the
    // statement until the statement is written, as the query's ORDER BY may add columns.
    struct Hierarchy
    {
        const ast::QueryBlock *block = nullptr;
        QString token;
        QString alias;    // the rows' alias, as SQL
        QString aliasKey; // and as the qualifier of columns
        std::vector<const ast::Expr *> priorOperands;
        QString source; // the row source, as SQL
        QString start, connect, cycleCheck, siblings;
        QStringList firstColumns, nextColumns; // hidden columns of the roots and of the children
        // while a part of the WITH is written: who unqualified columns and PRIOR name
        QString rowQualifier, priorQualifier;
        bool inPrior = false;
        const char *clause = nullptr; // "START WITH", "CONNECT BY"...: no CONNECT_BY_ROOT there
        QString leaf, cycle;          // CONNECT_BY_ISLEAF / _ISCYCLE, once written
    };
    std::vector<std::unique_ptr<Hierarchy>> m_hierarchies;
    Hierarchy *m_hierarchy = nullptr;
    const std::vector<ast::OrderItem> *m_orderOfBlock = nullptr;
    std::vector<Scope> m_scopes;
    std::map<QString, Source> m_ctes;

    QString comments(const QStringList &list) const;
    QString function(const QString &oracleName) const;

    Out expr(const ast::Expr &e);
    Out exprNoComments(const ast::Expr &e);
    Out literal(const ast::Expr &e);
    Out columnRef(const ast::Expr &e);
    Out unary(const ast::Expr &e);
    Out arithmetic(const ast::Expr &e);
    Out logical(const ast::Expr &e);
    Out compare(const ast::Expr &e);
    Out nullTest(const ast::Expr &e);
    Out like(const ast::Expr &e);
    Out between(const ast::Expr &e);
    Out inList(const ast::Expr &e);
    Out inQuery(const ast::Expr &e);
    Out scalarQuery(const ast::Expr &e);
    Out paren(const ast::Expr &e);
    Out caseExpr(const ast::Expr &e);
    Out call(const ast::Expr &e);
    Out catalogCall(const ast::Expr &e);
    void checkArity(const ast::Expr &e, const FunctionDef &def) const;
    void checkPlain(const ast::Expr &e, const FunctionDef &def) const;
    QStringList args(const ast::Expr &e, int from = 0);
    Out runtime(const ast::Expr &e, const FunctionDef &def, Type t);
    Out onError(const ast::Expr &e, const QString &oracleName, const QStringList &list, Type t);
    Out decode(const ast::Expr &e);
    Out concat(const ast::Expr &e);
    Out column(const ast::Expr &e);
    QString comparison(const ast::Expr &ea, const Out &a, const ast::Expr &eb, const Out &b, const QString &op);
    QString toNumber(const ast::Expr &e, const Out &o);
    QString convertTo(Type target, const ast::Expr &e, const Out &o);
    bool isAggregate(const ast::Expr &e) const;
    Out quantified(const ast::Expr &e);
    void scanGrouping(const ast::Expr &e, bool inAggregate, bool &aggregate, bool &bareColumn) const;
    bool singleRow(const ast::Query &q) const;
    void checkGrouped(const ast::Expr &e, const ast::QueryBlock &b, const std::vector<ast::SelectItem> *aliases) const;
    bool isOwnColumn(const ast::Expr &e) const;
    Out greatestLeast(const ast::Expr &e, bool greatest);
    static Source sourceOf(const QueryOut &q, const std::vector<ast::Name> &names = {});
    QString dateLiteral(const ast::Expr &literal, const QString &literalSql, const ast::Expr &other, const Out &otherOut);
    QString window(const ast::Window &w);
    QString orderItems(const std::vector<ast::OrderItem> &items);

    QueryOut query(const ast::Query &q);
    QueryOut member(const ast::QueryTerm &t, bool inCompound);
    QueryOut block(const ast::QueryBlock &b);
    QueryOut blockMember(const ast::QueryBlock &b, const std::vector<int> *groupingSet);
    QString withRownumLimit(QueryOut &q);
    QString rownumLimit(std::vector<const ast::Expr *> &conjuncts);
    QString hierarchyFrom(const ast::QueryBlock &b);
    QString hierarchyText(const Hierarchy &h) const;
    Out hierarchyPseudo(const ast::Expr &e);
    Out underRow(const ast::Expr &e, const QString &row, const QString &prior, const char *clause);
    QString rowKey(const QString &row);
    QString childExists(bool cyclic);
    QString outerJoinFrom(const ast::QueryBlock &b, std::vector<const ast::Expr *> &conjuncts);
    QString tableRef(const ast::TableRef &t);
    QString tableName(const std::vector<ast::Name> &name) const;
};

} // namespace voran::oradialect
