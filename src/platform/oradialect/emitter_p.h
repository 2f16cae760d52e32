#pragma once

#include "ast_p.h"
#include "translator.h"

#include <map>
#include <vector>

namespace voran::oradialect {

class FunctionCatalog;

// Writes a statement tree as SQLite text with Oracle's meaning (see translator.cpp for the
// storage conventions it relies on). Fills kind, sql and columnNames of the Translation.
class Emitter
{
public:
    explicit Emitter(const FunctionCatalog &catalog);
    Translation write(const ast::Statement &statement);

    // What is known at translation time about the value of an expression. Unknown covers
    // columns and binds: their SQLite storage class shows only at run time.
    enum class Type { Unknown, Null, Text, Integer, Number, Date, Bool };

private:
    struct Out
    {
        QString sql;
        Type type = Type::Unknown;
        // A table column (or a sub-query column that is one): SQLite gives it the column's
        // affinity in comparisons, so NUMBER columns convert numeric text as Oracle does.
        bool affinity = false;
    };
    struct QueryOut
    {
        QString sql;
        QStringList names;
        std::vector<Out> columns; // type and affinity of each named item (sql empty)
        Type firstType = Type::Unknown;
        bool hasStar = false;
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
    std::vector<Scope> m_scopes;
    std::map<QString, Source> m_ctes;

    QString comments(const QStringList &list) const;
    QString function(const QString &oracleName) const;

    Out expr(const ast::Expr &e);
    Out exprNoComments(const ast::Expr &e);
    Out call(const ast::Expr &e);
    Out catalogCall(const ast::Expr &e);
    Out decode(const ast::Expr &e);
    Out concat(const ast::Expr &e);
    Out column(const ast::Expr &e);
    QString comparison(const ast::Expr &ea, const Out &a, const ast::Expr &eb, const Out &b, const QString &op);
    QString toNumber(const ast::Expr &e, const Out &o);
    Out greatestLeast(const ast::Expr &e, bool greatest);
    static Source sourceOf(const QueryOut &q, const std::vector<ast::Name> &names = {});
    QString dateLiteral(const ast::Expr &literal, const QString &literalSql, const ast::Expr &other, const Out &otherOut);
    QString window(const ast::Window &w);
    QString orderItems(const std::vector<ast::OrderItem> &items);

    QueryOut query(const ast::Query &q);
    QueryOut member(const ast::QueryTerm &t, bool inCompound);
    QueryOut block(const ast::QueryBlock &b);
    QString tableRef(const ast::TableRef &t);
    QString tableName(const std::vector<ast::Name> &name) const;
};

} // namespace voran::oradialect
