#pragma once

#include "ast_p.h"
#include "translator.h"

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
    };
    struct QueryOut
    {
        QString sql;
        QStringList names;
        Type firstType = Type::Unknown;
        bool hasStar = false;
    };

    const FunctionCatalog &m_catalog;
    int m_suppressComments = 0;

    QString comments(const QStringList &list) const;
    QString function(const QString &oracleName) const;

    Out expr(const ast::Expr &e);
    Out exprNoComments(const ast::Expr &e);
    Out call(const ast::Expr &e);
    Out catalogCall(const ast::Expr &e);
    Out decode(const ast::Expr &e);
    Out concat(const ast::Expr &e);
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
