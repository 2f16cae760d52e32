#include "emitter_p.h"

#include "functioncatalog.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include <sqlite3.h>

namespace voran::oradialect {

using namespace ast;
using Type = Emitter::Type;

namespace {

[[noreturn]] void unsupported(const QString &what)
{
    throw TranslationError(QStringLiteral("unsupported construct: %1").arg(what).toStdString());
}

[[noreturn]] void error(const QString &what) { throw TranslationError(what.toStdString()); }

bool isSimpleName(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const bool letter = (c >= u'A' && c <= u'Z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!(letter || (digit && i > 0)))
            return false;
    }
    const QByteArray b = s.toLatin1();
    return !sqlite3_keyword_check(b.constData(), int(b.size()));
}

QString ident(const QString &name)
{
    if (isSimpleName(name))
        return name;
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString ident(const Name &n) { return ident(n.value); }

QString quoteLiteral(const QString &s)
{
    QString q = s;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

bool isNumeric(Type t) { return t == Type::Integer || t == Type::Number || t == Type::Null; }

// SQLite's own string functions give Oracle's result for these inputs.
bool isPlainText(Type t) { return t == Type::Text || t == Type::Integer; }

// The value of an unsigned integer literal, or -1.
qint64 integerLiteral(const Expr &e)
{
    if (e.kind != Expr::Kind::Literal || e.isString)
        return -1;
    bool ok = false;
    qint64 v = e.text.toLongLong(&ok);
    return ok ? v : -1;
}

bool isNonEmptyString(const Expr &e)
{
    return e.kind == Expr::Kind::Literal && e.isString && !e.isDate && !e.value.isEmpty();
}

bool isNullLiteral(const Expr &e)
{
    return e.kind == Expr::Kind::Null || (e.kind == Expr::Kind::Literal && e.isString && !e.isDate && e.value.isEmpty());
}

Type fromResult(FunctionDef::Result r)
{
    switch (r) {
    case FunctionDef::Result::Text: return Type::Text;
    case FunctionDef::Result::Number: return Type::Number;
    case FunctionDef::Result::Integer: return Type::Integer;
    case FunctionDef::Result::Date: return Type::Date;
    case FunctionDef::Result::Unknown: break;
    }
    return Type::Unknown;
}

QString join(const QStringList &parts) { return parts.join(QStringLiteral(", ")); }

// How a value takes part in Oracle's implicit conversions, as far as the translation knows.
enum class Cls { Num, Text, Date, Null, Bool, Column, Any };

Cls classOf(const Emitter::Type t, bool affinity)
{
    switch (t) {
    case Type::Integer:
    case Type::Number: return Cls::Num;
    case Type::Text: return Cls::Text;
    case Type::Date: return Cls::Date;
    case Type::Null: return Cls::Null;
    case Type::Bool: return Cls::Bool;
    case Type::Unknown: break;
    }
    return affinity ? Cls::Column : Cls::Any;
}

// Text literals SQLite's numeric affinity reads as Oracle does whatever the decimal character:
// an optional sign and digits.
bool isIntegerText(const QString &v)
{
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?\\d{1,15}\\s*$"));
    return re.match(v).hasMatch();
}

// Text a NUMBER column's affinity would not read as Oracle does (a decimal point or comma).
bool isDecimalText(const QString &v)
{
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?\\d*[.,]\\d"));
    return re.match(v).hasMatch();
}

// Text that reads as a number with either decimal character
bool isNumberText(const QString &v)
{
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?\\s*$"));
    return re.match(v).hasMatch();
}

bool isTextLiteral(const Expr &e)
{
    return e.kind == Expr::Kind::Literal && e.isString && !e.isDate && !e.value.isEmpty();
}

// Whether an expression, outside its sub-queries, holds a column with the flag set
bool mentions(const Expr &e, bool Expr::*flag)
{
    if (e.*flag)
        return true;
    return std::any_of(e.args.begin(), e.args.end(), [flag](const ExprPtr &a) { return a && mentions(*a, flag); });
}

bool mentionsAnalytic(const Expr &e)
{
    if (e.kind == Expr::Kind::Call && e.over)
        return true;
    return std::any_of(e.args.begin(), e.args.end(), [](const ExprPtr &a) { return a && mentionsAnalytic(*a); });
}

// The type families Oracle keeps apart where it does not convert (CASE results, COALESCE,
// UNION columns): numbers, texts and dates. None: NULL or a class known only at run time.
enum class Family { None, Num, Text, Date };

Family familyOf(Type t)
{
    switch (t) {
    case Type::Integer:
    case Type::Number: return Family::Num;
    case Type::Text: return Family::Text;
    case Type::Date: return Family::Date;
    default: return Family::None;
    }
}

const char *oracleTypeName(Family f) { return f == Family::Num ? "NUMBER" : f == Family::Date ? "DATE" : "CHAR"; }

// ORA-00932 when both families are known and differ
void requireSameFamily(Type expected, Type got)
{
    const Family a = familyOf(expected), b = familyOf(got);
    if (a != Family::None && b != Family::None && a != b)
        error(QStringLiteral("ORA-00932: inconsistent datatypes: expected %1 got %2")
                  .arg(QLatin1StringView(oracleTypeName(a)), QLatin1StringView(oracleTypeName(b))));
}

// Text literals are CHAR, and two CHAR values compare blank-padded: the shorter is padded
// with blanks to the longer's length ('a ' = 'a').
void padLiterals(const Expr &ea, QString &a, const Expr &eb, QString &b)
{
    if (!isTextLiteral(ea) || !isTextLiteral(eb) || ea.value.size() == eb.value.size())
        return;
    const qsizetype n = std::max(ea.value.size(), eb.value.size());
    a = quoteLiteral(ea.value.leftJustified(n, u' '));
    b = quoteLiteral(eb.value.leftJustified(n, u' '));
}

// A CHAR(n) value against a text literal or another CHAR value: the shorter side is padded
// with blanks to the longer's length.
void padChar(const Expr &ea, Emitted &a, const Expr &eb, Emitted &b)
{
    auto lengthOf = [](const Expr &e, const Emitted &o) -> qsizetype {
        return o.charLength > 0 ? o.charLength : isTextLiteral(e) ? e.value.size() : 0;
    };
    const qsizetype la = lengthOf(ea, a), lb = lengthOf(eb, b);
    if ((a.charLength == 0 && b.charLength == 0) || la == 0 || lb == 0 || la == lb)
        return;
    Emitted &shorter = la < lb ? a : b;
    const Expr &e = la < lb ? ea : eb;
    const qsizetype n = std::max(la, lb);
    if (shorter.charLength == 0)
        shorter.sql = quoteLiteral(e.value.leftJustified(n, u' '));
    else
        shorter.sql =
            u'(' + shorter.sql + QStringLiteral(" || ") + quoteLiteral(QString(n - shorter.charLength, u' ')) + u')';
}

// For equality, blank-padding is the same as dropping trailing blanks.
QString unpaddedLiteral(const Expr &e)
{
    QString v = e.value;
    while (v.endsWith(u' '))
        v.chop(1);
    return quoteLiteral(v);
}

} // namespace

Emitter::Emitter(const FunctionCatalog &catalog)
    : m_catalog(catalog)
{
}

QString Emitter::comments(const QStringList &list) const
{
    if (m_suppressComments || list.isEmpty())
        return {};
    QString s;
    for (const QString &c : list) {
        s += c;
        s += c.startsWith(QLatin1StringView("--")) ? u'\n' : u' ';
    }
    return s;
}

QString Emitter::function(const QString &oracleName) const
{
    if (!m_catalog.find(oracleName))
        error(QStringLiteral("function %1 is not installed")
                  .arg(oracleName.startsWith(u'$') ? oracleName.mid(1) : oracleName));
    return FunctionCatalog::sqliteName(oracleName);
}

QString Emitter::tableName(const std::vector<Name> &name) const
{
    if (name.size() == 2) {
        QString full = name[0].value + u'.' + name[1].value;
        full.replace(u'"', QStringLiteral("\"\""));
        return u'"' + full + u'"';
    }
    return ident(name.back());
}

// ---------------------------------------------------------------------------------------
// statements

Translation Emitter::write(const Statement &st)
{
    Translation t;
    QString sql;
    m_hierarchies.clear();
    switch (st.kind) {
    case Statement::Kind::Query: {
        t.kind = Translation::Kind::Query;
        QueryOut q = query(*st.query);
        sql = q.sql;
        if (!q.hasStar)
            t.columnNames = q.names;
        break;
    }
    case Statement::Kind::Insert: {
        t.kind = Translation::Kind::Dml;
        const TableRef &target = *st.target;
        sql = QStringLiteral("INSERT INTO ") + comments(target.comments) + tableName(target.table);
        if (target.hasAlias)
            sql += QStringLiteral(" AS ") + ident(target.alias);
        if (!st.columns.empty()) {
            QStringList cols;
            for (const Name &c : st.columns)
                cols << ident(c);
            sql += QStringLiteral(" (") + join(cols) + u')';
        }
        if (st.query) {
            sql += u' ' + query(*st.query).sql;
        } else {
            QStringList values;
            for (const ExprPtr &v : st.values)
                values << expr(*v).sql;
            sql += QStringLiteral(" VALUES (") + join(values) + u')';
        }
        break;
    }
    case Statement::Kind::Update:
    case Statement::Kind::Delete: {
        t.kind = Translation::Kind::Dml;
        const TableRef &target = *st.target;
        sql = st.kind == Statement::Kind::Update ? QStringLiteral("UPDATE ") : QStringLiteral("DELETE FROM ");
        sql += comments(target.comments) + tableName(target.table);
        if (target.hasAlias)
            sql += QStringLiteral(" AS ") + ident(target.alias);
        else if (target.table.size() == 2)
            sql += QStringLiteral(" AS ") + ident(target.table.back());
        if (st.kind == Statement::Kind::Update) {
            QStringList sets;
            for (const Assignment &a : st.sets) {
                if (a.query) {
                    QStringList cols;
                    for (const Name &c : a.columns)
                        cols << ident(c);
                    sets << u'(' + join(cols) + QStringLiteral(") = (") + query(*a.query).sql + u')';
                } else {
                    sets << ident(a.columns.front()) + QStringLiteral(" = ") + expr(*a.value).sql;
                }
            }
            sql += QStringLiteral(" SET ") + join(sets);
        }
        if (st.where)
            sql += QStringLiteral(" WHERE ") + expr(*st.where).sql;
        break;
    }
    case Statement::Kind::Call: {
        t.kind = Translation::Kind::Call;
        QStringList calls;
        for (const ExprPtr &c : st.calls) {
            const QString name = c->dottedName();
            const FunctionDef *def = m_catalog.find(name);
            // a built-in written inline (NVL, COUNT...) has nothing to call
            if (!def || def->internal || !def->impl)
                error(QStringLiteral("unknown function %1").arg(name));
            const int n = int(c->args.size());
            if (n < def->minArgs || (def->maxArgs >= 0 && n > def->maxArgs))
                error(QStringLiteral("wrong number of arguments for %1").arg(name));
            QStringList args;
            for (const ExprPtr &a : c->args)
                args << expr(*a).sql;
            calls << comments(c->comments) + FunctionCatalog::sqliteName(name) + u'(' + join(args) + u')';
        }
        sql = QStringLiteral("SELECT ") + (calls.isEmpty() ? QStringLiteral("NULL") : join(calls));
        break;
    }
    case Statement::Kind::SetRole: {
        t.kind = Translation::Kind::Call;
        if (!m_catalog.find(QStringLiteral("SYS.SET_ROLE")))
            error(QStringLiteral("SET ROLE needs the function SYS.SET_ROLE"));
        QString password = QStringLiteral("NULL");
        if (st.hasPassword)
            password = st.passwordIsBind ? u':' + st.password : quoteLiteral(st.password);
        sql = QStringLiteral("SELECT ") + FunctionCatalog::sqliteName(QStringLiteral("SYS.SET_ROLE")) + u'('
            + quoteLiteral(st.role.value) + QStringLiteral(", ") + password + u')';
        break;
    }
    }
    const QString tail = comments(st.trailingComments);
    if (!tail.isEmpty())
        sql += u' ' + tail;
    // a hierarchy's text may hold the token of one written inside it, so later in the list
    for (const auto &h : m_hierarchies)
        sql.replace(h->token, hierarchyText(*h));
    t.sql = sql.toUtf8();
    return t;
}

// ---------------------------------------------------------------------------------------
// queries

Emitter::QueryOut Emitter::query(const Query &q)
{
    QString s;
    if (!q.with.empty()) {
        QStringList ctes;
        for (const Cte &c : q.with) {
            QString one = ident(c.name);
            if (!c.columns.empty()) {
                QStringList cols;
                for (const Name &n : c.columns)
                    cols << ident(n);
                one += QStringLiteral(" (") + join(cols) + u')';
            }
            QueryOut cq = query(*c.query);
            one += QStringLiteral(" AS (") + cq.sql + u')';
            ctes << one;
            m_ctes[c.name.value] = sourceOf(cq, c.columns);
        }
        s = QStringLiteral("WITH ") + join(ctes) + u' ';
    }
    // "(SELECT ... ORDER BY x)" alone: the inner query is the statement, order included
    if (q.with.empty() && q.orderBy.empty() && !q.fetch && !q.offset && q.body->kind == QueryTerm::Kind::Nested)
        return query(*q.body->nested);
    m_orderOfBlock = q.body->kind == QueryTerm::Kind::Block && !q.orderBy.empty() ? &q.orderBy : nullptr;
    QueryOut body = member(*q.body, false);
    // a hierarchical query returns its rows depth first unless ORDER BY sorts them
    if (!body.hierarchyOrder.isEmpty() && q.orderBy.empty())
        body.sql += QStringLiteral(" ORDER BY ") + body.hierarchyOrder;
    body.hierarchyOrder.clear();
    if (!body.rownumLimit.isEmpty()) {
        // ROWNUM is given before ORDER BY sorts; the top-N form sorts in a sub-query first
        if (!q.orderBy.empty())
            unsupported(QStringLiteral("ROWNUM condition with ORDER BY in the same query (sort in a sub-query)"));
        if (q.fetch || q.offset)
            body.sql = withRownumLimit(body);
        else
            body.sql += QStringLiteral(" LIMIT ") + body.rownumLimit;
        body.rownumLimit.clear();
    }
    body.sql = s + body.sql;
    if (!q.orderBy.empty()) {
        // ORDER BY LEVEL, SYS_CONNECT_BY_PATH(...): the hierarchy's columns
        Hierarchy *const saved = m_hierarchy;
        m_hierarchy = body.hierarchy;
        body.sql += QStringLiteral(" ORDER BY ") + orderItems(q.orderBy);
        m_hierarchy = saved;
    }
    body.hierarchy = nullptr;
    if (q.fetch)
        body.sql += QStringLiteral(" LIMIT ") + expr(*q.fetch).sql;
    if (q.offset)
        body.sql +=
            (q.fetch ? QString() : QStringLiteral(" LIMIT -1")) + QStringLiteral(" OFFSET ") + expr(*q.offset).sql;
    return body;
}

// SQLite takes no parentheses around the members of a compound SELECT: a parenthesised
// member is written inline when it is a plain SELECT, else as SELECT * FROM (...).
Emitter::QueryOut Emitter::member(const QueryTerm &t, bool inCompound)
{
    switch (t.kind) {
    case QueryTerm::Kind::Block: return block(*t.block);
    case QueryTerm::Kind::SetOp: {
        QueryOut left = member(*t.left, true);
        QueryOut right = member(*t.right, true);
        left.sql = withRownumLimit(left);
        left.sql += u' ' + comments(t.opComments) + t.op + u' ' + withRownumLimit(right);
        // a column is known only when every member agrees on it; numbers, texts and dates
        // do not mix in one column
        for (size_t i = 0; i < left.columns.size() && i < right.columns.size(); ++i) {
            const Family a = familyOf(left.columns[i].type), b = familyOf(right.columns[i].type);
            if (a != Family::None && b != Family::None && a != b)
                error(QStringLiteral("ORA-01790: expression must have same datatype as corresponding expression"));
        }
        for (size_t i = 0; i < left.columns.size(); ++i) {
            const bool same = i < right.columns.size() && right.columns[i].type == left.columns[i].type
                && right.columns[i].affinity == left.columns[i].affinity;
            if (!same)
                left.columns[i] = Out{};
        }
        left.hasStar = left.hasStar || right.hasStar;
        left.hierarchy = nullptr;
        left.hierarchyOrder.clear();
        return left;
    }
    case QueryTerm::Kind::Nested: {
        const Query &q = *t.nested;
        const bool plain = q.with.empty() && q.orderBy.empty() && !q.fetch && !q.offset;
        if (plain && (!inCompound || q.body->kind == QueryTerm::Kind::Block))
            return member(*q.body, inCompound);
        if (!inCompound && plain)
            return query(q);
        QueryOut inner = query(q);
        inner.sql = QStringLiteral("SELECT * FROM (") + inner.sql + u')';
        return inner;
    }
    }
    return {};
}

// ROLLUP, CUBE and GROUPING SETS: one GROUP BY per grouping set, their rows put together
Emitter::QueryOut Emitter::block(const QueryBlock &b)
{
    if (b.groupingSets.empty())
        return blockMember(b, nullptr);
    for (const SelectItem &item : b.items)
        if (item.expr && mentionsAnalytic(*item.expr))
            unsupported(QStringLiteral("analytic function with ROLLUP, CUBE or GROUPING SETS"));
    // each set writes the block again: a statement's sets are bounded, nested ones included
    m_groupingMembers += int(b.groupingSets.size());
    if (m_groupingMembers > 4096)
        unsupported(QStringLiteral("more than 4096 grouping sets in one statement"));
    QueryOut out;
    QStringList members;
    for (const std::vector<int> &set : b.groupingSets) {
        QueryOut one = blockMember(b, &set);
        if (members.isEmpty())
            out = one;
        members << one.sql;
    }
    out.sql = members.join(b.distinct ? QStringLiteral(" UNION ") : QStringLiteral(" UNION ALL "));
    return out;
}

Emitter::QueryOut Emitter::blockMember(const QueryBlock &b, const std::vector<int> *groupingSet)
{
    QueryOut out;
    m_scopes.emplace_back();
    Grouping grouping;
    struct Pop
    {
        std::vector<Scope> &s;
        Grouping *&g;
        Grouping *saved;
        int &agg;
        int savedAgg;
        bool &levels;
        bool savedLevels;
        Hierarchy *&h;
        Hierarchy *savedH;
        ~Pop()
        {
            s.pop_back();
            g = saved;
            agg = savedAgg;
            levels = savedLevels;
            h = savedH;
        }
    } pop{m_scopes, m_grouping, m_grouping, m_inAggregate, m_inAggregate, m_levels, m_levels, m_hierarchy, m_hierarchy};
    m_grouping = nullptr; // a sub-query has its own GROUP BY and CONNECT BY
    m_inAggregate = 0;
    m_hierarchy = nullptr;
    // the query's ORDER BY, when this block is the whole query
    const std::vector<OrderItem> *const orderBy = std::exchange(m_orderOfBlock, nullptr);
    m_levels = b.connectByLevel != nullptr;
    // WHERE's conditions one by one: ROWNUM limits and (+) joins are taken out of them
    std::vector<const Expr *> conjuncts;
    bool special = false;
    if (b.where) {
        std::function<void(const Expr &)> split = [&](const Expr &x) {
            if (x.kind == Expr::Kind::And && x.comments.isEmpty()) {
                split(*x.args[0]);
                split(*x.args[1]);
            } else {
                conjuncts.push_back(&x);
                special = special || mentions(x, &Expr::rownum) || mentions(x, &Expr::outerJoin);
            }
        };
        split(*b.where);
    }
    // the row sources first: their column types decide how the select list compares
    QString fromSql;
    const bool noTable = b.from.size() == 1 && b.from.front()->isDual() && !b.mentionsDummy
        && std::none_of(b.items.begin(), b.items.end(), [](const SelectItem &i) { return i.star; });
    const bool outerJoins = special
        && std::any_of(conjuncts.begin(), conjuncts.end(), [](const Expr *c) { return mentions(*c, &Expr::outerJoin); });
    if (b.connectBy) {
        if (outerJoins)
            unsupported(QStringLiteral("CONNECT BY with (+)"));
        fromSql = QStringLiteral(" FROM ") + hierarchyFrom(b);
    } else if (b.connectByLevel) {
        // LEVEL 1 always, then while the next level passes the condition
        if (b.from.size() != 1 || !b.from.front()->isDual() || b.from.front()->hasAlias)
            unsupported(QStringLiteral("CONNECT BY on other than DUAL"));
        const Out limit = expr(*b.connectByLevel);
        fromSql = QStringLiteral(" FROM (WITH RECURSIVE \"$LEVELS\"(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM "
                                 "\"$LEVELS\" WHERE N + 1 ")
            + b.connectByOp + u' ' + toNumber(*b.connectByLevel, limit)
            + QStringLiteral(") SELECT 'X' AS DUMMY, N AS \"$LEVEL\" FROM \"$LEVELS\") AS DUAL");
    } else if (outerJoins) {
        fromSql = QStringLiteral(" FROM ") + outerJoinFrom(b, conjuncts);
    } else if (noTable) {
        // SQLite needs no table for a one-row select
        const QString c = comments(b.from.front()->comments);
        if (!c.isEmpty())
            fromSql = u' ' + c;
    } else {
        QStringList from;
        for (const TableRefPtr &t : b.from)
            from << tableRef(*t);
        fromSql = QStringLiteral(" FROM ") + join(from);
    }

    if (!b.groupBy.empty()) {
        for (const ExprPtr &g : b.groupBy)
            grouping.all << exprNoComments(*g).sql;
        if (groupingSet) {
            for (int i = 0; i < int(b.groupBy.size()); ++i)
                if (std::find(groupingSet->begin(), groupingSet->end(), i) == groupingSet->end())
                    grouping.nulled.insert(grouping.all[i]);
            // an expression also in the set (GROUPING SETS ((a, b), a)) is grouped, not NULL
            for (int i : *groupingSet)
                grouping.nulled.remove(grouping.all[i]);
        }
        m_grouping = &grouping;
    }
    QString s = comments(b.comments) + QStringLiteral("SELECT ");
    if (b.distinct && !groupingSet)
        s += QStringLiteral("DISTINCT ");
    QStringList items;
    bool first = true;
    for (const SelectItem &item : b.items) {
        if (item.star) {
            out.hasStar = true;
            QString q = item.starQualifier.empty() ? QString() : ident(item.starQualifier.back()) + u'.';
            items << comments(item.comments) + q + u'*';
        } else {
            Out e = expr(*item.expr);
            if (first)
                out.firstType = e.type;
            items << e.sql + QStringLiteral(" AS ") + ident(item.oracleName);
            out.names << item.oracleName;
            out.columns.push_back(Out{QString(), e.type, e.affinity});
        }
        first = false;
    }
    bool aggregate = false, bareColumn = false;
    for (const SelectItem &item : b.items)
        if (item.expr)
            scanGrouping(*item.expr, false, aggregate, bareColumn);
    // an aggregate beside a plain column needs GROUP BY
    if (b.groupBy.empty() && aggregate && bareColumn)
        error(QStringLiteral("ORA-00937: not a single-group group function"));
    if (!b.groupBy.empty()) {
        for (const SelectItem &item : b.items)
            if (item.expr)
                checkGrouped(*item.expr, b, nullptr);
        if (b.having)
            checkGrouped(*b.having, b, nullptr);
        if (orderBy)
            for (const OrderItem &o : *orderBy)
                checkGrouped(*o.expr, b, &b.items);
    }
    auto hasAggregate = [aggregate](const QueryBlock &) { return aggregate; };
    s += join(items);
    s += fromSql;
    // WHERE filters the detail rows, before any grouping
    Grouping *const groupingOfItems = m_grouping;
    m_grouping = nullptr;
    if (special) {
        out.rownumLimit = rownumLimit(conjuncts);
        if (!out.rownumLimit.isEmpty() && (b.distinct || !b.groupBy.empty() || b.having || hasAggregate(b)))
            unsupported(QStringLiteral("ROWNUM condition with GROUP BY, DISTINCT or an aggregate"));
        QStringList where;
        for (const Expr *c : conjuncts)
            where << expr(*c).sql;
        if (!where.isEmpty())
            s += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    } else if (b.where) {
        s += QStringLiteral(" WHERE ") + expr(*b.where).sql;
    }
    m_grouping = groupingOfItems;
    if (groupingSet) {
        QStringList g;
        for (int i : *groupingSet)
            if (!g.contains(grouping.all[i]))
                g << grouping.all[i];
        if (!g.isEmpty())
            s += QStringLiteral(" GROUP BY ") + join(g);
    } else if (!b.groupBy.empty()) {
        QStringList g;
        for (const ExprPtr &e : b.groupBy)
            g << expr(*e).sql;
        s += QStringLiteral(" GROUP BY ") + join(g);
    }
    if (b.having)
        s += QStringLiteral(" HAVING ") + expr(*b.having).sql;
    out.sql = s;
    if (m_hierarchy) {
        out.hierarchy = m_hierarchy;
        if (!b.distinct && b.groupBy.empty() && !b.having && !aggregate)
            out.hierarchyOrder = m_hierarchy->alias + QStringLiteral(".\"$SEQ\"");
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// hierarchical queries

namespace {
constexpr const char *kConnectBy = "CONNECT BY";

void collectPrior(const Expr &e, std::vector<const Expr *> &out)
{
    if (e.kind == Expr::Kind::Unary && e.prior) {
        out.push_back(e.args[0].get());
        return;
    }
    for (const ExprPtr &a : e.args)
        if (a)
            collectPrior(*a, out);
}

bool mentionsQuery(const Expr &e)
{
    return e.query || std::any_of(e.args.begin(), e.args.end(), [](const ExprPtr &a) { return a && mentionsQuery(*a); });
}
} // namespace

// Oracle's order: the rows of FROM, then the hierarchy (START WITH, CONNECT BY), then WHERE.
// The rows are a recursive WITH over the row source, taken depth first (the queue is ordered
// by LEVEL descending, then by ORDER SIBLINGS BY) and numbered as taken ("$SEQ"). "$ANC"
// holds the keys (the values of the PRIOR operands) of the row and its ancestors: a child
// whose key is among them closes a loop.
QString Emitter::hierarchyFrom(const QueryBlock &b)
{
    const TableRef &t = *b.from.front();
    if (b.from.size() != 1 || !t.joins.empty() || t.kind == TableRef::Kind::Nested)
        unsupported(QStringLiteral("CONNECT BY over a join (join in a sub-query first)"));
    for (const SelectItem &item : b.items)
        if (item.star)
            unsupported(QStringLiteral("SELECT * in a hierarchical query (name the columns)"));
    if (mentionsQuery(*b.connectBy))
        error(QStringLiteral("ORA-01473: cannot have subqueries in CONNECT BY clause"));
    auto owned = std::make_unique<Hierarchy>();
    Hierarchy &h = *owned;
    h.block = &b;
    h.token = QChar(0xFDD0) + QString::number(m_hierarchies.size()) + QChar(0xFDD1);
    collectPrior(*b.connectBy, h.priorOperands);
    if (h.priorOperands.empty())
        unsupported(QStringLiteral("CONNECT BY without PRIOR (other than CONNECT BY LEVEL <= n on DUAL)"));
    m_hierarchies.push_back(std::move(owned));

    Source source;
    if (t.kind == TableRef::Kind::Subquery) {
        QueryOut q = query(*t.query);
        h.source = u'(' + q.sql + u')';
        source = sourceOf(q);
        h.aliasKey = t.hasAlias ? t.alias.value : QString();
    } else {
        const Name &last = t.table.back();
        h.source = t.isDual() ? QStringLiteral("(SELECT 'X' AS DUMMY)") : tableName(t.table);
        h.aliasKey = t.hasAlias ? t.alias.value : last.value;
        auto cte = t.table.size() == 1 ? m_ctes.find(last.value) : m_ctes.end();
        if (cte != m_ctes.end())
            source = cte->second;
    }
    h.alias = h.aliasKey.isEmpty() ? QStringLiteral("\"$T\"") : ident(h.aliasKey);
    m_scopes.back()[h.aliasKey] = source;
    m_hierarchy = &h;

    if (b.startWith)
        h.start = underRow(*b.startWith, h.alias, h.alias, "START WITH").sql;
    const QString parent = QStringLiteral("\"$P\"");
    h.connect = underRow(*b.connectBy, h.alias, parent, kConnectBy).sql;
    const QString key = rowKey(h.alias);
    const QString closesLoop = QStringLiteral("instr(\"$P\".\"$ANC\", '/' || ") + key + QStringLiteral(" || '/')");
    if (b.noCycle)
        h.cycleCheck = closesLoop + QStringLiteral(" = 0");
    else // the loop is an error only where the condition connects the rows
        h.cycleCheck = QStringLiteral("CASE WHEN ") + closesLoop + QStringLiteral(" = 0 THEN 1 WHEN ") + h.connect
            + QStringLiteral(" THEN ") + function(QStringLiteral("$RAISE"))
            + QStringLiteral("('ORA-01436: CONNECT BY loop in user data', ") + key + QStringLiteral(") ELSE 0 END");
    h.firstColumns << QStringLiteral("1 AS \"$LEVEL\"")
                   << QStringLiteral("'/' || ") + key + QStringLiteral(" || '/' AS \"$ANC\"");
    h.nextColumns << QStringLiteral("\"$P\".\"$LEVEL\" + 1")
                  << QStringLiteral("\"$P\".\"$ANC\" || ") + key + QStringLiteral(" || '/'");
    for (const OrderItem &o : b.siblingsOrder) {
        const QString name = QStringLiteral("\"$S%1\"").arg(h.firstColumns.size());
        const QString sql = underRow(*o.expr, h.alias, h.alias, "ORDER SIBLINGS BY").sql;
        h.firstColumns << sql + QStringLiteral(" AS ") + name;
        h.nextColumns << sql;
        const bool nullsFirst = o.nulls == OrderItem::Nulls::Default ? o.desc : o.nulls == OrderItem::Nulls::First;
        h.siblings += QStringLiteral(", ") + name + (o.desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC"))
            + (nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"));
    }
    return comments(t.comments) + h.token + QStringLiteral(" AS ") + h.alias;
}

QString Emitter::hierarchyText(const Hierarchy &h) const
{
    const QString rows = h.source + QStringLiteral(" AS ") + h.alias;
    return QStringLiteral("(WITH RECURSIVE \"$H\" AS (SELECT ") + h.alias + QStringLiteral(".*, ") + join(h.firstColumns)
        + QStringLiteral(" FROM ") + rows + (h.start.isEmpty() ? QString() : QStringLiteral(" WHERE ") + h.start)
        + QStringLiteral(" UNION ALL SELECT ") + h.alias + QStringLiteral(".*, ") + join(h.nextColumns)
        + QStringLiteral(" FROM \"$H\" AS \"$P\" JOIN ") + rows + QStringLiteral(" ON ") + h.connect
        + QStringLiteral(" WHERE ") + h.cycleCheck + QStringLiteral(" ORDER BY \"$LEVEL\" DESC") + h.siblings
        + QStringLiteral(") SELECT *, row_number() OVER () AS \"$SEQ\" FROM \"$H\")");
}

// An expression of the hierarchy's WITH: unqualified columns and the alias name 'row', the
// operands of PRIOR name 'prior'.
Emitter::Out Emitter::underRow(const Expr &e, const QString &row, const QString &prior, const char *clause)
{
    Hierarchy &h = *m_hierarchy;
    struct Restore
    {
        Hierarchy &h;
        QString row, prior;
        const char *clause;
        ~Restore()
        {
            h.rowQualifier = row;
            h.priorQualifier = prior;
            h.clause = clause;
        }
    } restore{h, h.rowQualifier, h.priorQualifier, h.clause};
    h.rowQualifier = row;
    h.priorQualifier = prior;
    h.clause = clause;
    return exprNoComments(e);
}

// A row's key: its values of the PRIOR operands, as text no key can contain a '/' of
QString Emitter::rowKey(const QString &row)
{
    QStringList parts;
    for (const Expr *p : m_hierarchy->priorOperands)
        parts << QStringLiteral("hex(quote(") + underRow(*p, row, row, "PRIOR").sql + QStringLiteral("))");
    return parts.join(QStringLiteral(" || '.' || "));
}

// Whether the hierarchy's row has a child (one that closes a loop, or one that does not)
QString Emitter::childExists(bool cyclic)
{
    Hierarchy &h = *m_hierarchy;
    const QString child = QStringLiteral("\"$C\"");
    return QStringLiteral("EXISTS (SELECT 1 FROM ") + h.source + QStringLiteral(" AS ") + child
        + QStringLiteral(" WHERE ") + underRow(*h.block->connectBy, child, h.alias, kConnectBy).sql
        + QStringLiteral(" AND instr(") + h.alias + QStringLiteral(".\"$ANC\", '/' || ") + rowKey(child)
        + QStringLiteral(" || '/') ") + (cyclic ? QStringLiteral("> 0)") : QStringLiteral("= 0)"));
}

// PRIOR, LEVEL, CONNECT_BY_ROOT, SYS_CONNECT_BY_PATH, CONNECT_BY_ISLEAF, CONNECT_BY_ISCYCLE
Emitter::Out Emitter::hierarchyPseudo(const Expr &e)
{
    Hierarchy *h = m_hierarchy;
    const QString what = e.kind == Expr::Kind::Call ? QStringLiteral("SYS_CONNECT_BY_PATH")
        : e.kind == Expr::Kind::Unary               ? e.text
        : e.level                                   ? QStringLiteral("LEVEL")
                                                    : e.hierarchy;
    if (!h)
        error(QStringLiteral("ORA-01788: CONNECT BY clause required in this query block"));
    const bool inWith = !h->rowQualifier.isEmpty();
    if (e.prior) {
        if (!inWith || h->clause != kConnectBy || h->inPrior)
            unsupported(QStringLiteral("PRIOR outside the CONNECT BY condition"));
        h->inPrior = true;
        struct Restore
        {
            bool &b;
            ~Restore() { b = false; }
        } restore{h->inPrior};
        return expr(*e.args[0]);
    }
    if (e.level) {
        if (!inWith)
            return {h->alias + QStringLiteral(".\"$LEVEL\""), Type::Integer};
        if (h->clause == kConnectBy && !h->inPrior) // the child's level
            return {u'(' + h->priorQualifier + QStringLiteral(".\"$LEVEL\" + 1)"), Type::Integer};
        if (h->clause == kConnectBy)
            return {h->priorQualifier + QStringLiteral(".\"$LEVEL\""), Type::Integer};
        unsupported(QStringLiteral("LEVEL in %1").arg(QLatin1StringView(h->clause)));
    }
    if (inWith) {
        if (what == u"CONNECT_BY_ROOT")
            error(QStringLiteral("ORA-30007: CONNECT BY ROOT operator is not supported in the START WITH or in the "
                                 "CONNECT BY condition"));
        if (e.kind == Expr::Kind::Call)
            error(QStringLiteral("ORA-30002: SYS_CONNECT_BY_PATH function is not allowed here"));
        unsupported(QStringLiteral("%1 in %2").arg(what, QLatin1StringView(h->clause)));
    }
    if (what == u"CONNECT_BY_ISLEAF") {
        if (h->leaf.isEmpty())
            h->leaf = QStringLiteral("CASE WHEN ") + childExists(false) + QStringLiteral(" THEN 0 ELSE 1 END");
        return {h->leaf, Type::Integer};
    }
    if (what == u"CONNECT_BY_ISCYCLE") {
        if (!h->block->noCycle)
            error(QStringLiteral("ORA-30930: NOCYCLE keyword is required with CONNECT_BY_ISCYCLE pseudocolumn"));
        if (h->cycle.isEmpty())
            h->cycle = QStringLiteral("CASE WHEN ") + childExists(true) + QStringLiteral(" THEN 1 ELSE 0 END");
        return {h->cycle, Type::Integer};
    }
    // CONNECT_BY_ROOT x and SYS_CONNECT_BY_PATH(x, sep): a hidden column the root starts
    // and each child takes over from its parent
    const QString name = QStringLiteral("\"$X%1\"").arg(h->firstColumns.size());
    const QString fromParent = QStringLiteral("\"$P\".") + name;
    if (e.kind == Expr::Kind::Unary) {
        const Out a = underRow(*e.args[0], h->alias, h->alias, what == u"CONNECT_BY_ROOT" ? "CONNECT_BY_ROOT" : "");
        h->firstColumns << a.sql + QStringLiteral(" AS ") + name;
        h->nextColumns << fromParent;
        return {h->alias + u'.' + name, a.type};
    }
    if (e.args.size() != 2)
        error(QStringLiteral("ORA-00909: invalid number of arguments"));
    const QString x = underRow(*e.args[0], h->alias, h->alias, "SYS_CONNECT_BY_PATH").sql;
    const QString sep = underRow(*e.args[1], h->alias, h->alias, "SYS_CONNECT_BY_PATH").sql;
    const QString concat = function(QStringLiteral("$CONCAT"));
    const QString text = concat + u'(' + x + u')';
    const QString check = QStringLiteral("CASE WHEN instr(") + text + QStringLiteral(", ") + sep
        + QStringLiteral(") > 0 THEN ") + function(QStringLiteral("$RAISE"))
        + QStringLiteral("('ORA-30004: when using SYS_CONNECT_BY_PATH function, cannot have separator as part of "
                         "column value', ")
        + text + QStringLiteral(") ELSE ");
    h->firstColumns << check + concat + u'(' + sep + QStringLiteral(", ") + x + QStringLiteral(") END AS ") + name;
    h->nextColumns << check + concat + u'(' + fromParent + QStringLiteral(", ") + sep + QStringLiteral(", ") + x
            + QStringLiteral(") END");
    return {h->alias + u'.' + name, Type::Text};
}

// ROWNUM numbers the rows that pass the other conditions, so ROWNUM <= n keeps the first n:
// the conditions on it become the LIMIT of the block's rows ("" for none; "0" for ROWNUM > 1,
// which no row passes: the first row would be number 1 and fail).
QString Emitter::rownumLimit(std::vector<const Expr *> &conjuncts)
{
    std::optional<double> limit; // rows kept; nullopt: all
    QString bindLimit;
    for (auto it = conjuncts.begin(); it != conjuncts.end();) {
        const Expr &c = **it;
        if (!mentions(c, &Expr::rownum)) {
            ++it;
            continue;
        }
        const bool simple = c.kind == Expr::Kind::Compare && c.quantifier.isEmpty() && c.args.size() == 2;
        const bool left = simple && c.args[0]->kind == Expr::Kind::Column && c.args[0]->rownum;
        const bool right = simple && c.args[1]->kind == Expr::Kind::Column && c.args[1]->rownum;
        if (left == right)
            unsupported(QStringLiteral("ROWNUM other than in a condition ROWNUM < n, <= n, = n, > n of WHERE"));
        QString op = c.text;
        if (right) // n >= ROWNUM is ROWNUM <= n
            op = op == u"<"   ? QStringLiteral(">")
                : op == u">"  ? QStringLiteral("<")
                : op == u"<=" ? QStringLiteral(">=")
                : op == u">=" ? QStringLiteral("<=")
                              : op;
        const Expr &bound = *c.args[left ? 1 : 0];
        const bool negative = bound.kind == Expr::Kind::Unary && bound.text == u"-";
        const Expr &number = negative ? *bound.args[0] : bound;
        double rows = 0;
        if (number.kind == Expr::Kind::Literal && !number.isString) {
            const double n = (negative ? -1 : 1) * number.text.toDouble();
            if (op == u"<=")
                rows = std::floor(n);
            else if (op == u"<")
                rows = std::ceil(n) - 1;
            else if (op == u"=")
                rows = n == 1 ? 1 : 0;
            else if (op == u">")
                rows = n < 1 ? -1 : 0;
            else if (op == u">=")
                rows = n <= 1 ? -1 : 0;
            else // <>
                rows = n < 1 || n != std::floor(n) ? -1 : n - 1;
            if (rows >= 0)
                limit = std::min(limit.value_or(rows), std::max(rows, 0.0));
        } else if (number.kind == Expr::Kind::Bind && !negative && (op == u"<=" || op == u"<") && bindLimit.isEmpty()) {
            const QString n = expr(number).sql;
            bindLimit = op == u"<="
                ? QStringLiteral("MAX(0, ") + function(QStringLiteral("FLOOR")) + u'(' + n + QStringLiteral("))")
                : QStringLiteral("MAX(0, ") + function(QStringLiteral("CEIL")) + u'(' + n + QStringLiteral(") - 1)");
        } else {
            unsupported(QStringLiteral("ROWNUM compared with other than a number or a bind (< or <=)"));
        }
        it = conjuncts.erase(it);
    }
    QString sql = limit ? QString::number(qint64(*limit)) : QString();
    if (!bindLimit.isEmpty())
        sql = sql.isEmpty() ? bindLimit : QStringLiteral("MIN(") + sql + QStringLiteral(", ") + bindLimit + u')';
    return sql;
}

// A block with a ROWNUM limit written so the limit applies to its own rows
QString Emitter::withRownumLimit(QueryOut &q)
{
    if (q.rownumLimit.isEmpty())
        return q.sql;
    // ROWNUM numbers a hierarchy's rows in its depth-first order
    const QString order = q.hierarchyOrder.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + q.hierarchyOrder;
    const QString sql =
        QStringLiteral("SELECT * FROM (") + q.sql + order + QStringLiteral(" LIMIT ") + q.rownumLimit + u')';
    q.rownumLimit.clear();
    q.hierarchyOrder.clear();
    return sql;
}

// Oracle's (+) joins as LEFT JOINs: the table whose columns carry (+) is the optional side
// of the conditions that mark it, joined after every table those conditions name.
QString Emitter::outerJoinFrom(const QueryBlock &b, std::vector<const Expr *> &conjuncts)
{
    struct Item
    {
        QString key, sql;
        bool inner = false;
        QSet<QString> outers;
        std::vector<const Expr *> on;
    };
    std::vector<Item> items;
    for (const TableRefPtr &t : b.from) {
        if (!t->joins.empty() || t->kind == TableRef::Kind::Nested)
            error(QStringLiteral("ORA-25156: old style outer join (+) cannot be used with ANSI joins"));
        Item item;
        item.key = t->hasAlias ? t->alias.value : t->kind == TableRef::Kind::Table ? t->table.back().value : QString();
        item.sql = tableRef(*t);
        items.push_back(std::move(item));
    }
    auto find = [&items](const QString &key) {
        return std::find_if(items.begin(), items.end(), [&key](const Item &i) { return i.key == key; });
    };
    for (auto it = conjuncts.begin(); it != conjuncts.end();) {
        const Expr &c = **it;
        if (!mentions(c, &Expr::outerJoin)) {
            ++it;
            continue;
        }
        QSet<QString> marked, plain;
        bool orOrIn = false, subquery = false;
        std::function<void(const Expr &)> walk = [&](const Expr &x) {
            orOrIn = orOrIn || x.kind == Expr::Kind::Or || x.kind == Expr::Kind::InList || x.kind == Expr::Kind::InQuery;
            subquery = subquery || x.query != nullptr;
            if (x.kind == Expr::Kind::Column) {
                if (x.names.size() < 2)
                    unsupported(QStringLiteral("(+) condition with a column not qualified by its table"));
                (x.outerJoin ? marked : plain).insert(x.names[x.names.size() - 2].value);
            }
            for (const ExprPtr &a : x.args)
                if (a)
                    walk(*a);
        };
        walk(c);
        if (orOrIn)
            error(QStringLiteral("ORA-01719: outer join operator (+) not allowed in operand of OR or IN"));
        if (subquery)
            error(QStringLiteral("ORA-01799: a column may not be outer-joined to a subquery"));
        if (marked.size() > 1)
            error(QStringLiteral("ORA-01468: a predicate may reference only one outer-joined table"));
        const QString inner = *marked.begin();
        auto t = find(inner);
        if (t == items.end())
            unsupported(QStringLiteral("(+) on a table of an outer query"));
        t->inner = true;
        t->on.push_back(&c);
        for (const QString &q : plain)
            if (q != inner && find(q) != items.end())
                t->outers.insert(q);
        it = conjuncts.erase(it);
    }
    // the tables joined to nothing first, then each optional one once all its outer tables are in
    QStringList sql;
    QSet<QString> placed;
    for (const Item &i : items) {
        if (!i.inner) {
            sql << i.sql;
            placed.insert(i.key);
        }
    }
    QString from = join(sql);
    std::vector<const Item *> pending;
    for (const Item &i : items)
        if (i.inner)
            pending.push_back(&i);
    ++m_outerJoinAllowed;
    struct Restore
    {
        int &n;
        ~Restore() { --n; }
    } restore{m_outerJoinAllowed};
    while (!pending.empty()) {
        auto ready = std::find_if(pending.begin(), pending.end(), [&placed](const Item *i) {
            return std::all_of(i->outers.begin(), i->outers.end(),
                               [&placed](const QString &o) { return placed.contains(o); });
        });
        if (ready == pending.end())
            error(QStringLiteral("ORA-01416: two tables cannot be outer-joined to each other"));
        const Item &i = **ready;
        QStringList on;
        for (const Expr *c : i.on)
            on << expr(*c).sql;
        if (from.isEmpty()) {
            // nothing to join to: the conditions only filter
            from = i.sql;
            conjuncts.insert(conjuncts.end(), i.on.begin(), i.on.end());
        } else {
            from += QStringLiteral(" LEFT JOIN ") + i.sql + QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
        }
        placed.insert(i.key);
        pending.erase(ready);
    }
    return from;
}

QString Emitter::tableRef(const TableRef &t)
{
    QString s = comments(t.comments);
    switch (t.kind) {
    case TableRef::Kind::Table: {
        const Name &last = t.table.back();
        const bool dual =
            !last.quoted && last.value == u"DUAL" && (t.table.size() == 1 || t.table.front().value == u"SYS");
        if (dual) {
            s += QStringLiteral("(SELECT 'X' AS DUMMY) AS ") + (t.hasAlias ? ident(t.alias) : QStringLiteral("DUAL"));
        } else {
            s += tableName(t.table);
            if (t.hasAlias)
                s += QStringLiteral(" AS ") + ident(t.alias);
            else if (t.table.size() == 2)
                // columns may be qualified by the bare table name
                s += QStringLiteral(" AS ") + ident(last);
        }
        if (!m_scopes.empty()) {
            const QString key = t.hasAlias ? t.alias.value : last.value;
            auto cte = t.table.size() == 1 ? m_ctes.find(last.value) : m_ctes.end();
            m_scopes.back()[key] = cte != m_ctes.end() ? cte->second : Source{};
        }
        break;
    }
    case TableRef::Kind::Subquery: {
        QueryOut q = query(*t.query);
        s += u'(' + q.sql + u')';
        if (t.hasAlias)
            s += QStringLiteral(" AS ") + ident(t.alias);
        if (!m_scopes.empty())
            m_scopes.back()[t.hasAlias ? t.alias.value : QString()] = sourceOf(q);
        break;
    }
    case TableRef::Kind::Nested:
        s += u'(' + tableRef(*t.nested) + u')';
        if (t.hasAlias)
            unsupported(QStringLiteral("alias of a parenthesised join"));
        break;
    }
    for (const Join &j : t.joins) {
        s += u' ' + comments(j.comments) + j.type + u' ' + tableRef(*j.right);
        if (j.on) {
            s += QStringLiteral(" ON ") + expr(*j.on).sql;
        } else if (!j.usingColumns.empty()) {
            QStringList cols;
            for (const Name &n : j.usingColumns)
                cols << ident(n);
            s += QStringLiteral(" USING (") + join(cols) + u')';
        }
    }
    return s;
}

// Oracle sorts NULLs as the largest value: last ascending, first descending.
QString Emitter::orderItems(const std::vector<OrderItem> &items)
{
    QStringList parts;
    for (const OrderItem &o : items) {
        QString s = expr(*o.expr).sql + (o.desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        bool nullsFirst = o.nulls == OrderItem::Nulls::Default ? o.desc : o.nulls == OrderItem::Nulls::First;
        s += nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        parts << s;
    }
    return join(parts);
}

QString Emitter::window(const Window &w)
{
    QStringList parts;
    if (!w.partitionBy.empty()) {
        QStringList p;
        for (const ExprPtr &e : w.partitionBy)
            p << expr(*e).sql;
        parts << QStringLiteral("PARTITION BY ") + join(p);
    }
    if (!w.orderBy.empty())
        parts << QStringLiteral("ORDER BY ") + orderItems(w.orderBy);
    if (!w.frameUnit.isEmpty()) {
        auto bound = [this](const FrameBound &b) -> QString {
            switch (b.kind) {
            case FrameBound::Kind::UnboundedPreceding: return QStringLiteral("UNBOUNDED PRECEDING");
            case FrameBound::Kind::UnboundedFollowing: return QStringLiteral("UNBOUNDED FOLLOWING");
            case FrameBound::Kind::CurrentRow: return QStringLiteral("CURRENT ROW");
            case FrameBound::Kind::Preceding: return expr(*b.offset).sql + QStringLiteral(" PRECEDING");
            case FrameBound::Kind::Following: return expr(*b.offset).sql + QStringLiteral(" FOLLOWING");
            }
            return {};
        };
        QString f = w.frameUnit + u' ';
        if (w.between)
            f += QStringLiteral("BETWEEN ") + bound(w.start) + QStringLiteral(" AND ") + bound(w.end);
        else
            f += bound(w.start);
        parts << f;
    }
    return QStringLiteral("OVER (") + parts.join(u' ') + u')';
}

// ---------------------------------------------------------------------------------------
// expressions

Emitter::Out Emitter::exprNoComments(const Expr &e)
{
    ++m_suppressComments;
    struct Restore
    {
        int &n;
        ~Restore() { --n; }
    } restore{m_suppressComments};
    return expr(e);
}

Emitter::Out Emitter::expr(const Expr &e)
{
    Out out;
    const QString pre = comments(e.comments);
    switch (e.kind) {
    case Expr::Kind::Literal: out = literal(e); break;
    case Expr::Kind::Null: out = {QStringLiteral("NULL"), Type::Null}; break;
    case Expr::Kind::Bind: out = {u':' + e.text, Type::Unknown}; break;
    case Expr::Kind::Column: out = columnRef(e); break;
    case Expr::Kind::Unary: out = unary(e); break;
    case Expr::Kind::Binary:
        if (e.text == u"||")
            return {pre + concat(e).sql, Type::Text};
        out = arithmetic(e);
        break;
    case Expr::Kind::And:
    case Expr::Kind::Or: out = logical(e); break;
    case Expr::Kind::Not: out = {QStringLiteral("(NOT ") + expr(*e.args[0]).sql + u')', Type::Bool}; break;
    case Expr::Kind::Compare: out = compare(e); break;
    case Expr::Kind::IsNull: out = nullTest(e); break;
    case Expr::Kind::Like: out = like(e); break;
    case Expr::Kind::Between: out = between(e); break;
    case Expr::Kind::InList: out = inList(e); break;
    case Expr::Kind::InQuery: out = inQuery(e); break;
    case Expr::Kind::Exists: out = {QStringLiteral("EXISTS (") + query(*e.query).sql + u')', Type::Bool}; break;
    case Expr::Kind::ScalarQuery: out = scalarQuery(e); break;
    case Expr::Kind::Paren: out = paren(e); break;
    case Expr::Kind::Case: out = caseExpr(e); break;
    case Expr::Kind::Call: out = call(e); break;
    }
    // a grouping expression the current grouping set leaves out is NULL in its rows
    if (m_grouping && !m_inAggregate && !m_grouping->nulled.isEmpty() && m_grouping->nulled.contains(out.sql))
        out = {QStringLiteral("NULL"), Type::Null};
    out.sql.prepend(pre);
    return out;
}

// A literal: text, number or DATE 'YYYY-MM-DD'
Emitter::Out Emitter::literal(const Expr &e)
{
    if (e.isDate) {
        static const QRegularExpression re(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
        const auto m = re.match(e.value);
        QDate d = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
        if (!d.isValid())
            error(QStringLiteral("invalid DATE literal %1").arg(e.text.left(40)));
        return {quoteLiteral(d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")), Type::Date};
    } else if (e.isString) {
        if (e.value.isEmpty())
            return {QStringLiteral("NULL"), Type::Null}; // Oracle's '' is NULL
        else if (e.text.startsWith(u'\''))
            return {e.text, Type::Text};
        else
            return {quoteLiteral(e.value), Type::Text}; // N'..', q'[..]'
    } else {
        QString n = e.text;
        if (n.endsWith(u'f') || n.endsWith(u'F') || n.endsWith(u'd') || n.endsWith(u'D'))
            n.chop(1);
        const bool integer = !n.contains(u'.') && !n.contains(u'e') && !n.contains(u'E') && n.size() <= 18;
        return {n, integer ? Type::Integer : Type::Number};
    }
}

// A column, or the LEVEL / ROWNUM pseudo-columns
Emitter::Out Emitter::columnRef(const Expr &e)
{
    if ((e.level && m_hierarchy) || !e.hierarchy.isEmpty())
        return hierarchyPseudo(e);
    if (e.level) {
        if (!m_levels)
            error(QStringLiteral("ORA-01788: CONNECT BY clause required in this query block"));
        return {QStringLiteral("\"$LEVEL\""), Type::Integer};
    }
    if (e.rownum)
        unsupported(QStringLiteral("ROWNUM other than in a condition ROWNUM < n, <= n, = n, > n of WHERE"));
    if (e.outerJoin && !m_outerJoinAllowed)
        error(QStringLiteral("ORA-30563: outer join operator (+) is not allowed here"));
    return column(e);
}

// Unary minus and plus; PRIOR and CONNECT_BY_ROOT of a hierarchy
Emitter::Out Emitter::unary(const Expr &e)
{
    if (e.text == u"PRIOR" || e.text == u"CONNECT_BY_ROOT")
        return hierarchyPseudo(e);
    Out a = expr(*e.args[0]);
    if (e.text == u"+")
        return a;
    if (isNumeric(a.type))
        return {QStringLiteral("(-") + a.sql + u')', a.type};
    return {function(QStringLiteral("$NEG")) + u'(' + a.sql + u')', Type::Number};
}

// + - * / (|| is written by concat)
Emitter::Out Emitter::arithmetic(const Expr &e)
{
    Out a = expr(*e.args[0]);
    Out b = expr(*e.args[1]);
    if (e.text == u"/") {
        // never truncates; an exact quotient stays an integer; x/0 is ORA-01476
        return {function(QStringLiteral("$DIV")) + u'(' + a.sql + QStringLiteral(", ") + b.sql + u')', Type::Number};
    } else if (isNumeric(a.type) && isNumeric(b.type)) {
        Type t = a.type == Type::Integer && b.type == Type::Integer ? Type::Integer : Type::Number;
        return {u'(' + a.sql + u' ' + e.text + u' ' + b.sql + u')', t};
    } else {
        // operands whose class shows only at run time: dates are day arithmetic there
        QString fn = e.text == u"+" ? QStringLiteral("$ADD")
            : e.text == u"-"        ? QStringLiteral("$SUB")
                                    : QStringLiteral("$MUL");
        Type t = Type::Unknown;
        if (e.text == u"*")
            t = Type::Number;
        else if (a.type == Type::Date && b.type == Type::Date)
            t = Type::Number;
        else if (a.type == Type::Date || b.type == Type::Date)
            t = Type::Date;
        return {function(fn) + u'(' + a.sql + QStringLiteral(", ") + b.sql + u')', t};
    }
}

// AND / OR
Emitter::Out Emitter::logical(const Expr &e)
{
    Out a = expr(*e.args[0]);
    Out b = expr(*e.args[1]);
    return {u'(' + a.sql + (e.kind == Expr::Kind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + b.sql + u')',
            Type::Bool};
}

// = <> < > <= >=, with or without ANY / ALL
Emitter::Out Emitter::compare(const Expr &e)
{
    if (!e.quantifier.isEmpty()) {
        return quantified(e);
    }
    Out a = expr(*e.args[0]);
    Out b = expr(*e.args[1]);
    b.sql = dateLiteral(*e.args[1], b.sql, *e.args[0], a);
    a.sql = dateLiteral(*e.args[0], a.sql, *e.args[1], b);
    padLiterals(*e.args[0], a.sql, *e.args[1], b.sql);
    padChar(*e.args[0], a, *e.args[1], b);
    return {comparison(*e.args[0], a, *e.args[1], b, e.text), Type::Bool};
}

// IS [NOT] NULL
Emitter::Out Emitter::nullTest(const Expr &e)
{
    return {u'(' + expr(*e.args[0]).sql + (e.negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)")),
            Type::Bool};
}

// [NOT] LIKE [ESCAPE]
Emitter::Out Emitter::like(const Expr &e)
{
    QString s = u'(' + expr(*e.args[0]).sql + (e.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE "))
        + expr(*e.args[1]).sql;
    if (e.args.size() > 2)
        s += QStringLiteral(" ESCAPE ") + expr(*e.args[2]).sql;
    return {s + u')', Type::Bool};
}

// [NOT] BETWEEN
Emitter::Out Emitter::between(const Expr &e)
{
    Out v = expr(*e.args[0]);
    Out low = expr(*e.args[1]);
    Out high = expr(*e.args[2]);
    low.sql = dateLiteral(*e.args[1], low.sql, *e.args[0], v);
    high.sql = dateLiteral(*e.args[2], high.sql, *e.args[0], v);
    const QString plainLow = comparison(*e.args[0], v, *e.args[1], low, QStringLiteral(">="));
    const QString plainHigh = comparison(*e.args[0], v, *e.args[2], high, QStringLiteral("<="));
    if (plainLow == u'(' + v.sql + QStringLiteral(" >= ") + low.sql + u')'
        && plainHigh == u'(' + v.sql + QStringLiteral(" <= ") + high.sql + u')') {
        return {u'(' + v.sql + (e.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) + low.sql
                    + QStringLiteral(" AND ") + high.sql + u')',
                Type::Bool};
    } else {
        // the bounds need Oracle's conversions: compared one by one
        const QString both = u'(' + plainLow + QStringLiteral(" AND ") + plainHigh + u')';
        return {e.negated ? QStringLiteral("(NOT ") + both + u')' : both, Type::Bool};
    }
}

// [NOT] IN (list)
Emitter::Out Emitter::inList(const Expr &e)
{
    Out v = expr(*e.args[0]);
    std::vector<Out> items;
    bool plainList = true;
    bool textLiterals = v.type == Type::Unknown && v.affinity;
    bool anyNonNumeric = false;
    const bool allTextLiterals =
        std::all_of(e.args.begin(), e.args.end(), [](const ExprPtr &x) { return isTextLiteral(*x); });
    if (allTextLiterals)
        v.sql = unpaddedLiteral(*e.args[0]);
    const bool charList = v.charLength > 0
        && std::all_of(e.args.begin() + 1, e.args.end(), [](const ExprPtr &x) { return isTextLiteral(*x); });
    if (charList) // CHAR(n) against CHAR literals: equal when equal without trailing blanks
        v.sql = QStringLiteral("RTRIM(") + v.sql + QStringLiteral(", ' ')");
    for (size_t i = 1; i < e.args.size(); ++i) {
        Out item = expr(*e.args[i]);
        // SQLite gives the list's values no affinity: only the value's own counts
        item.affinity = false;
        if (allTextLiterals || charList)
            item.sql = unpaddedLiteral(*e.args[i]);
        item.sql = dateLiteral(*e.args[i], item.sql, *e.args[0], v);
        const QString cmp = comparison(*e.args[0], v, *e.args[i], item, QStringLiteral("="));
        plainList = plainList && cmp == u'(' + v.sql + QStringLiteral(" = ") + item.sql + u')';
        const Expr &x = *e.args[i];
        textLiterals = textLiterals && isTextLiteral(x) && !isDecimalText(x.value);
        anyNonNumeric = anyNonNumeric || (isTextLiteral(x) && !isIntegerText(x.value));
        items.push_back(item);
    }
    const QString inWord = e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (");
    QStringList list;
    if (plainList || textLiterals) {
        for (const Out &item : items)
            list << item.sql;
        const QString in = u'(' + v.sql + inWord + join(list) + QStringLiteral("))");
        if (textLiterals && anyNonNumeric)
            return {u'(' + function(QStringLiteral("$TXTOK")) + u'(' + v.sql + QStringLiteral(") AND ") + in + u')',
                    Type::Bool};
        else
            return {in, Type::Bool};
    }
    if (std::all_of(items.begin(), items.end(), [](const Out &o) { return isNumeric(o.type); })) {
        // numbers on the right: the value becomes a number, as Oracle converts it
        for (const Out &item : items)
            list << item.sql;
        v.sql = toNumber(*e.args[0], v);
    } else if (isNumeric(v.type)) {
        for (size_t i = 1; i < e.args.size(); ++i)
            list << (isNumeric(items[i - 1].type) ? items[i - 1].sql : toNumber(*e.args[i], items[i - 1]));
    } else {
        // mixed classes: one comparison per item keeps Oracle's conversions and NULL logic
        QStringList any;
        for (size_t i = 1; i < e.args.size(); ++i)
            any << comparison(*e.args[0], v, *e.args[i], items[i - 1], QStringLiteral("="));
        const QString ors = u'(' + any.join(QStringLiteral(" OR ")) + u')';
        return {e.negated ? QStringLiteral("(NOT ") + ors + u')' : ors, Type::Bool};
    }
    return {u'(' + v.sql + inWord + join(list) + QStringLiteral("))"), Type::Bool};
}

// [NOT] IN (sub-query)
Emitter::Out Emitter::inQuery(const Expr &e)
{
    Out v = expr(*e.args[0]);
    QueryOut q = query(*e.query);
    QString rhs = q.sql;
    if (!q.hasStar && q.columns.size() == 1) {
        // a number against texts: the texts become numbers, whichever side they are on
        const Cls cv = classOf(v.type, v.affinity);
        const Cls cq = classOf(q.columns[0].type, q.columns[0].affinity);
        if (cv == Cls::Num && (cq == Cls::Text || cq == Cls::Any))
            rhs = QStringLiteral("SELECT ") + function(QStringLiteral("$NUM")) + u'(' + ident(q.names[0])
                + QStringLiteral(") FROM (") + q.sql + u')';
        else if (cq == Cls::Num && (cv == Cls::Text || cv == Cls::Any || cv == Cls::Column))
            v.sql = toNumber(*e.args[0], v);
    }
    return {u'(' + v.sql + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) + rhs
                + QStringLiteral("))"),
            Type::Bool};
}

// A scalar sub-query
Emitter::Out Emitter::scalarQuery(const Expr &e)
{
    QueryOut q = query(*e.query);
    QString sql = u'(' + q.sql + u')';
    // SQLite takes the first row; Oracle refuses a second one (ORA-01427)
    if (!q.hasStar && q.names.size() == 1 && !singleRow(*e.query))
        sql = QStringLiteral("(SELECT ") + function(QStringLiteral("$ONEROW")) + u'(' + ident(q.names[0])
            + QStringLiteral(") FROM ") + sql + u')';
    return {sql, q.hasStar ? Type::Unknown : q.firstType};
}

// A parenthesised expression or row value
Emitter::Out Emitter::paren(const Expr &e)
{
    if (e.args.size() == 1) {
        Out a = expr(*e.args[0]);
        return {u'(' + a.sql + u')', a.type, a.affinity};
    } else {
        QStringList list;
        for (const ExprPtr &a : e.args)
            list << expr(*a).sql;
        return {u'(' + join(list) + u')', Type::Unknown};
    }
}

// CASE, simple or searched
Emitter::Out Emitter::caseExpr(const Expr &e)
{
    QString s = QStringLiteral("CASE");
    size_t i = 0;
    Type operand = Type::Null;
    if (e.caseHasOperand) {
        Out o = expr(*e.args[i++]);
        operand = o.type;
        s += u' ' + o.sql;
    }
    const size_t whenEnd = e.args.size() - (e.caseHasElse ? 1 : 0);
    Type t = Type::Null;
    for (; i < whenEnd; i += 2) {
        Out r = expr(*e.args[i + 1]);
        Out w = expr(*e.args[i]);
        // a simple CASE does no conversion: Oracle refuses a number against a text
        if ((isNumeric(operand) && w.type == Type::Text)
            || (operand == Type::Text && isNumeric(w.type) && w.type != Type::Null))
            if (operand != Type::Null)
                error(QStringLiteral("ORA-00932: inconsistent datatypes in CASE"));
        s += QStringLiteral(" WHEN ") + w.sql + QStringLiteral(" THEN ") + r.sql;
        // every result of a CASE is of one type family: no conversion
        requireSameFamily(t, r.type);
        if (t == Type::Null)
            t = r.type;
    }
    if (e.caseHasElse) {
        Out r = expr(*e.args.back());
        s += QStringLiteral(" ELSE ") + r.sql;
        requireSameFamily(t, r.type);
        if (t == Type::Null)
            t = r.type;
    }
    return {s + QStringLiteral(" END"), t};
}

// x op ANY (...) holds when x op v holds for some v, x op ALL (...) when it holds for every v;
// with none of them known true (ANY) or false (ALL), a NULL among them makes it NULL. An
// empty sub-query makes ANY false and ALL true.
Emitter::Out Emitter::quantified(const Expr &e)
{
    const bool all = e.quantifier == u"ALL";
    Out x = expr(*e.args[0]);
    if (!e.query) {
        QStringList parts;
        for (size_t i = 1; i < e.args.size(); ++i) {
            Out v = expr(*e.args[i]);
            Out xi = i == 1 ? x : exprNoComments(*e.args[0]);
            v.sql = dateLiteral(*e.args[i], v.sql, *e.args[0], xi);
            QString a = xi.sql, b = v.sql;
            padLiterals(*e.args[0], a, *e.args[i], b);
            xi.sql = a;
            v.sql = b;
            parts << comparison(*e.args[0], xi, *e.args[i], v, e.text);
        }
        return {u'(' + parts.join(all ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + u')', Type::Bool};
    }
    QueryOut q = query(*e.query);
    if (q.hasStar || q.names.size() != 1)
        error(QStringLiteral("ORA-00913: too many values"));
    Expr column(Expr::Kind::Column);
    column.names.push_back(Name{QStringLiteral("$V"), false});
    // the sub-query's column renamed, so that an unqualified name in x still means x's column
    Out v{QStringLiteral("\"$Q\".\"$V\""), q.columns[0].type, q.columns[0].affinity};
    const QString cmp = comparison(*e.args[0], x, column, v, e.text);
    const QString rows = QStringLiteral("SELECT 1 FROM (SELECT ") + ident(q.names[0])
        + QStringLiteral(" AS \"$V\" FROM (") + q.sql + QStringLiteral(")) AS \"$Q\" WHERE ");
    const QString decided = all ? QStringLiteral("(NOT ") + cmp + u')' : cmp;
    return {QStringLiteral("(CASE WHEN EXISTS (") + rows + decided + QStringLiteral(") THEN ") + (all ? u'0' : u'1')
                + QStringLiteral(" WHEN EXISTS (") + rows + cmp + QStringLiteral(" IS NULL) THEN NULL ELSE ")
                + (all ? u'1' : u'0') + QStringLiteral(" END)"),
            Type::Bool};
}

// COUNT, SUM, LISTAGG...: a call that aggregates rows (not an analytic)
bool Emitter::isAggregate(const Expr &e) const
{
    if (e.kind != Expr::Kind::Call || e.over || e.names.size() != 1)
        return false;
    const FunctionDef *def = m_catalog.find(e.names[0].value);
    return def
        && (def->write == &Emitter::writeAggregate || def->write == &Emitter::writeListagg
            || def->write == &Emitter::writeStatistic);
}

// Whether a select item aggregates, and whether it names a column outside any aggregate;
// sub-queries and analytic calls are their own matter.
void Emitter::scanGrouping(const Expr &e, bool inAggregate, bool &aggregate, bool &bareColumn) const
{
    if (e.kind == Expr::Kind::Call && e.over)
        return;
    if (e.kind == Expr::Kind::Column && !inAggregate) {
        // a column of an outer query is a constant here
        const QString qualifier = e.names.size() >= 2 ? e.names[e.names.size() - 2].value : QString();
        if (qualifier.isEmpty() || m_scopes.empty() || m_scopes.back().count(qualifier))
            bareColumn = true;
    }
    const bool agg = isAggregate(e);
    aggregate = aggregate || (agg && !inAggregate);
    for (const ExprPtr &a : e.args)
        if (a)
            scanGrouping(*a, inAggregate || agg, aggregate, bareColumn);
}

namespace {
const Expr &unparenthesised(const Expr &e)
{
    return e.kind == Expr::Kind::Paren && e.args.size() == 1 && e.args[0] ? unparenthesised(*e.args[0]) : e;
}

// Whether two expressions are the same for Oracle's GROUP BY match. Columns match by name
// and by qualifier where both have one: "E.X" and "X" may be one column, and taking them as
// one can only let a statement run, never refuse a valid one.
bool sameExpr(const Expr &x, const Expr &y)
{
    const Expr &a = unparenthesised(x);
    const Expr &b = unparenthesised(y);
    if (a.kind != b.kind || a.query || b.query || a.over || b.over || a.args.size() != b.args.size())
        return false;
    if (a.kind == Expr::Kind::Column) {
        if (a.level != b.level || a.rownum != b.rownum || a.hierarchy != b.hierarchy || a.names.empty()
            || b.names.empty())
            return false;
        if (a.names.back().value != b.names.back().value)
            return false;
        return a.names.size() < 2 || b.names.size() < 2
            || a.names[a.names.size() - 2].value == b.names[b.names.size() - 2].value;
    }
    if (a.text != b.text || a.value != b.value || a.isString != b.isString || a.isDate != b.isDate
        || a.negated != b.negated || a.quantifier != b.quantifier || a.dottedName() != b.dottedName()
        || a.distinct != b.distinct || a.star != b.star || a.trimMode != b.trimMode || a.keep != b.keep
        || a.caseHasOperand != b.caseHasOperand || a.caseHasElse != b.caseHasElse || !a.withinOrder.empty()
        || !b.withinOrder.empty() || a.conversionDefault || b.conversionDefault)
        return false;
    for (size_t i = 0; i < a.args.size(); ++i)
        if (!a.args[i] || !b.args[i] ? a.args[i] != b.args[i] : !sameExpr(*a.args[i], *b.args[i]))
            return false;
    return true;
}
} // namespace

// ORA-00979: with GROUP BY, an expression of the select list, HAVING or ORDER BY is a
// grouping expression, an aggregate, a constant, or built of those. Sub-queries and
// analytic functions are left to run; a column of an outer query is a constant here.
void Emitter::checkGrouped(const Expr &e, const QueryBlock &b, const std::vector<SelectItem> *aliases) const
{
    for (const ExprPtr &g : b.groupBy)
        if (sameExpr(e, *g))
            return;
    if (isAggregate(e) || e.query || (e.kind == Expr::Kind::Call && e.over))
        return;
    if (e.kind == Expr::Kind::Column && !e.rownum) {
        const QString &name = e.names.back().value;
        const bool qualified = e.names.size() >= 2;
        if (aliases && !qualified)
            for (const SelectItem &item : *aliases)
                if (item.expr && item.oracleName == name)
                    return; // ORDER BY names a result column
        if (isOwnColumn(e))
            error(QStringLiteral("ORA-00979: not a GROUP BY expression"));
        return;
    }
    for (const ExprPtr &a : e.args)
        if (a)
            checkGrouped(*a, b, aliases);
}

// A column of the block being written (not of an outer query). Unqualified, it is taken as
// the block's own unless every row source is a sub-query without it.
bool Emitter::isOwnColumn(const Expr &e) const
{
    if (m_scopes.empty())
        return false;
    const Scope &scope = m_scopes.back();
    if (e.names.size() >= 2)
        return scope.count(e.names[e.names.size() - 2].value) > 0;
    bool anyTable = scope.empty();
    for (const auto &[alias, src] : scope)
        if (!src.derived || src.columns.count(e.names.back().value))
            anyTable = true;
    return anyTable;
}

// A query that cannot return two rows: one aggregate block without GROUP BY, or FETCH FIRST 1
bool Emitter::singleRow(const Query &q) const
{
    if (q.fetch && integerLiteral(*q.fetch) == 1)
        return true;
    if (!q.with.empty() || q.body->kind != QueryTerm::Kind::Block)
        return q.body->kind == QueryTerm::Kind::Nested && singleRow(*q.body->nested);
    const QueryBlock &b = *q.body->block;
    return b.groupBy.empty() && b.items.size() == 1 && b.items[0].expr && isAggregate(*b.items[0].expr);
}

Emitter::Source Emitter::sourceOf(const QueryOut &q, const std::vector<Name> &names)
{
    Source src;
    src.derived = !q.hasStar;
    for (size_t i = 0; i < q.columns.size(); ++i) {
        const QString name = i < names.size() ? names[i].value : q.names.value(qsizetype(i));
        src.columns[name] = q.columns[i];
    }
    return src;
}

// A column reference, with the type of the sub-query column it names where that is known.
Emitter::Out Emitter::column(const Expr &e)
{
    const auto &n = e.names;
    Out out;
    out.affinity = true;
    if (n.size() == 1)
        out.sql = ident(n[0]);
    else if (n.size() == 2)
        out.sql = ident(n[0]) + u'.' + ident(n[1]);
    else // schema.table.column: the table carries its bare name as alias
        out.sql = ident(n[1]) + u'.' + ident(n[2]);
    const QString &name = n.back().value;
    const QString qualifier = n.size() >= 2 ? n[n.size() - 2].value : QString();
    // inside a hierarchy's WITH both the row and its parent have every column: name one
    if (m_hierarchy && !m_hierarchy->rowQualifier.isEmpty() && (qualifier.isEmpty() || qualifier == m_hierarchy->aliasKey))
        out.sql =
            (m_hierarchy->inPrior ? m_hierarchy->priorQualifier : m_hierarchy->rowQualifier) + u'.' + ident(n.back());
    for (auto scope = m_scopes.rbegin(); scope != m_scopes.rend(); ++scope) {
        if (!qualifier.isEmpty()) {
            auto it = scope->find(qualifier);
            if (it == scope->end())
                continue;
            if (it->second.derived) {
                auto c = it->second.columns.find(name);
                if (c != it->second.columns.end()) {
                    out.type = c->second.type;
                    out.affinity = c->second.affinity;
                }
            }
            return out;
        }
        bool anyTable = false;
        for (const auto &[alias, src] : *scope) {
            if (!src.derived) {
                anyTable = true;
                continue;
            }
            auto c = src.columns.find(name);
            if (c != src.columns.end()) {
                out.type = c->second.type;
                out.affinity = c->second.affinity;
                return out;
            }
        }
        if (anyTable)
            return out;
    }
    return out;
}

// Text (or a value of unknown class) as a number, by Oracle's implicit conversion: ORA-01722
// at run time for text that is not a number.
QString Emitter::toNumber(const Expr &e, const Out &o)
{
    if (isNumeric(o.type))
        return o.sql;
    if (e.kind == Expr::Kind::Literal && e.isString && !e.isDate && isIntegerText(e.value))
        return QString::number(e.value.trimmed().toLongLong());
    return function(QStringLiteral("$NUM")) + u'(' + o.sql + u')';
}

// A value converted to the type of another (DECODE's and NVL's result): text becomes a
// number or a date, numbers and dates become text; a number and a date do not convert.
QString Emitter::convertTo(Type target, const Expr &e, const Out &o)
{
    const Family to = familyOf(target), from = familyOf(o.type);
    if (to == Family::None || to == from || o.type == Type::Null)
        return o.sql;
    if ((to == Family::Num && from == Family::Date) || (to == Family::Date && from == Family::Num))
        requireSameFamily(target, o.type);
    switch (to) {
    case Family::Num: return toNumber(e, o);
    case Family::Date: return function(QStringLiteral("TO_DATE")) + u'(' + o.sql + u')';
    case Family::Text:
        if (e.kind == Expr::Kind::Literal && !e.isString && integerLiteral(e) >= 0)
            return quoteLiteral(e.text);
        return function(QStringLiteral("TO_CHAR")) + u'(' + o.sql + u')';
    case Family::None: break;
    }
    return o.sql;
}

// a op b with Oracle's implicit conversion: a number compared with a text compares numbers.
// Table columns stay bare where SQLite's column affinity already gives Oracle's answer, so
// their indexes still serve the comparison.
QString Emitter::comparison(const Expr &ea, const Out &a, const Expr &eb, const Out &b, const QString &op)
{
    const QString plain = u'(' + a.sql + u' ' + op + u' ' + b.sql + u')';
    const Cls ca = classOf(a.type, a.affinity), cb = classOf(b.type, b.affinity);
    auto is = [&](Cls x, Cls y) { return (ca == x && cb == y) || (ca == y && cb == x); };
    if (ca == Cls::Null || cb == Cls::Null || ca == Cls::Bool || cb == Cls::Bool || (ca == cb && ca != Cls::Any))
        return plain;
    if (is(Cls::Num, Cls::Text)) {
        const QString x = ca == Cls::Text ? toNumber(ea, a) : a.sql;
        const QString y = cb == Cls::Text ? toNumber(eb, b) : b.sql;
        return u'(' + x + u' ' + op + u' ' + y + u')';
    }
    if (is(Cls::Num, Cls::Date))
        error(QStringLiteral("ORA-00932: inconsistent datatypes: expected NUMBER got DATE"));
    if (is(Cls::Column, Cls::Num)) {
        // CAST gives the number NUMERIC affinity, so a VARCHAR2 column converts to a number
        // too; $NUMOK raises ORA-01722 for text that is no number
        const bool colLeft = ca == Cls::Column;
        const QString &col = colLeft ? a.sql : b.sql;
        const QString num = QStringLiteral("CAST(") + (colLeft ? b.sql : a.sql) + QStringLiteral(" AS NUMERIC)");
        return u'(' + function(QStringLiteral("$NUMOK")) + u'(' + col + QStringLiteral(") AND ")
            + (colLeft ? col + u' ' + op + u' ' + num : num + u' ' + op + u' ' + col) + u')';
    }
    if (is(Cls::Column, Cls::Text)) {
        // a NUMBER column converts a text literal by affinity, except one written with a
        // decimal character; other text needs the run-time comparison
        const Expr &t = ca == Cls::Text ? ea : eb;
        if (isTextLiteral(t) && !isDecimalText(t.value)) {
            if (isIntegerText(t.value))
                return plain;
            // no number: Oracle raises ORA-01722 when the column is a NUMBER
            return u'(' + function(QStringLiteral("$TXTOK")) + u'(' + (ca == Cls::Column ? a.sql : b.sql)
                + QStringLiteral(") AND ") + plain + u')';
        }
    } else if (is(Cls::Column, Cls::Date) || is(Cls::Column, Cls::Any) || is(Cls::Text, Cls::Date)) {
        return plain;
    } else if (is(Cls::Any, Cls::Num)) {
        const QString x = ca == Cls::Any ? toNumber(ea, a) : a.sql;
        const QString y = cb == Cls::Any ? toNumber(eb, b) : b.sql;
        return u'(' + x + u' ' + op + u' ' + y + u')';
    }
    return u'(' + function(QStringLiteral("$CMP")) + u'(' + a.sql + QStringLiteral(", ") + b.sql + QStringLiteral(") ")
        + op + QStringLiteral(" 0)");
}

// Oracle turns a text compared with a DATE into a date by the session's format
// (H.DATA_ABATE = '05/03/2024'). Only the column's value at run time tells a DATE, so a
// literal that looks like a date goes through $DATELIT, which converts it exactly then.
QString Emitter::dateLiteral(const Expr &literal, const QString &literalSql, const Expr &other, const Out &otherOut)
{
    static const QRegularExpression looksLikeDate(
        QStringLiteral("^\\s*\\d{1,4}[-/.](\\d{1,2}|[A-Za-z]{3,9})[-/.]\\d{1,4}(\\s+\\d{1,2}(:\\d{1,2}){0,2})?\\s*$"));
    if (literal.kind != Expr::Kind::Literal || !literal.isString || literal.isDate || literal.value.isEmpty())
        return literalSql;
    if (otherOut.type == Type::Date) // a known date: the text is read in the session's format
        return function(QStringLiteral("TO_DATE")) + u'(' + literalSql + u')';
    if (other.kind == Expr::Kind::Literal || !(otherOut.type == Type::Unknown || otherOut.type == Type::Date))
        return literalSql;
    if (!looksLikeDate.match(literal.value).hasMatch())
        return literalSql;
    return function(QStringLiteral("$DATELIT")) + u'(' + exprNoComments(other).sql + QStringLiteral(", ") + literalSql
        + u')';
}

// a || b || c becomes one call: NULL counts as empty text, numbers and dates are written
// as Oracle writes them (session NLS characters), an empty result is NULL.
Emitter::Out Emitter::concat(const Expr &e)
{
    std::vector<const Expr *> operands;
    // flatten the left-deep chain in source order
    std::function<void(const Expr &)> collect = [&](const Expr &x) {
        const bool isConcat = (x.kind == Expr::Kind::Binary && x.text == u"||")
            || (x.kind == Expr::Kind::Call && x.names.size() == 1 && x.names[0].value == u"CONCAT" && x.parens
                && x.args.size() == 2 && !x.over);
        if (isConcat && x.comments.isEmpty()) {
            collect(*x.args[0]);
            collect(*x.args[1]);
        } else {
            operands.push_back(&x);
        }
    };
    collect(*e.args[0]);
    collect(*e.args[1]);
    QStringList parts;
    for (const Expr *op : operands) {
        Out o = expr(*op);
        if (o.type == Type::Null && o.sql == u"NULL")
            continue; // contributes nothing
        parts << o.sql;
    }
    if (parts.isEmpty())
        return {QStringLiteral("NULL"), Type::Null};
    return {function(QStringLiteral("$CONCAT")) + u'(' + join(parts) + u')', Type::Text};
}

// DECODE(e, s1, r1, ..., [default]): NULL matches NULL, which SQLite's IS gives. Oracle
// converts e and every search value to the class of the first search value.
Emitter::Out Emitter::decode(const Expr &e)
{
    const size_t n = e.args.size();
    const bool hasDefault = (n - 1) % 2 == 1;
    const size_t pairsEnd = hasDefault ? n - 1 : n;
    bool allLiterals = true;
    for (size_t i = 1; i < pairsEnd; i += 2) {
        const Expr &s = *e.args[i];
        if (!(s.kind == Expr::Kind::Literal && !isNullLiteral(s)))
            allLiterals = false;
    }
    const Type firstSearch = exprNoComments(*e.args[1]).type;
    auto convert = [&](const Expr &x, const Out &o) -> QString {
        if (o.type == Type::Null)
            return o.sql;
        if (isNumeric(firstSearch) && firstSearch != Type::Null)
            return toNumber(x, o);
        if (firstSearch == Type::Text && o.type != Type::Text) {
            if (x.kind == Expr::Kind::Literal && !x.isString && integerLiteral(x) >= 0)
                return quoteLiteral(x.text);
            return function(QStringLiteral("TO_CHAR")) + u'(' + o.sql + u')';
        }
        return o.sql;
    };
    // the result has the type of the first result; a NULL first result makes it text
    Type t = exprNoComments(*e.args[2]).type;
    if (t == Type::Null)
        t = Type::Text;
    auto result = [&](const Expr &x) { return convertTo(t, x, expr(x)); };
    QString s = QStringLiteral("CASE");
    if (allLiterals) {
        // no search value can be NULL: the simple CASE evaluates e once
        s += u' ' + convert(*e.args[0], expr(*e.args[0]));
        for (size_t i = 1; i < pairsEnd; i += 2) {
            s += QStringLiteral(" WHEN ") + convert(*e.args[i], expr(*e.args[i])) + QStringLiteral(" THEN ")
                + result(*e.args[i + 1]);
        }
    } else {
        for (size_t i = 1; i < pairsEnd; i += 2) {
            const QString subject = convert(*e.args[0], i == 1 ? expr(*e.args[0]) : exprNoComments(*e.args[0]));
            const Expr &search = *e.args[i];
            QString cond = isNullLiteral(search)
                ? u'(' + subject + QStringLiteral(" IS NULL)")
                : u'(' + subject + QStringLiteral(" IS ") + convert(search, expr(search)) + u')';
            s += QStringLiteral(" WHEN ") + cond + QStringLiteral(" THEN ") + result(*e.args[i + 1]);
        }
    }
    if (hasDefault)
        s += QStringLiteral(" ELSE ") + result(*e.args.back());
    return {s + QStringLiteral(" END"), t};
}

// GREATEST / LEAST: every argument becomes the first one's class (a number, or text), as
// Oracle converts them; NULL when any argument is NULL.
Emitter::Out Emitter::greatestLeast(const Expr &e, bool greatest)
{
    Out first = expr(*e.args[0]);
    if (e.args.size() == 1)
        return first;
    std::vector<Out> rest;
    bool same = first.type != Type::Unknown && first.type != Type::Null;
    for (size_t i = 1; i < e.args.size(); ++i) {
        rest.push_back(expr(*e.args[i]));
        const Type t = rest.back().type;
        same = same && (t == first.type || t == Type::Null || (isNumeric(t) && isNumeric(first.type)));
    }
    QStringList list{first.sql};
    if (same) {
        // SQLite's many-argument MAX/MIN are NULL when any argument is, as Oracle's
        for (const Out &o : rest)
            list << o.sql;
        return {(greatest ? QStringLiteral("MAX(") : QStringLiteral("MIN(")) + join(list) + u')', first.type};
    }
    if (isNumeric(first.type)) {
        for (size_t i = 0; i < rest.size(); ++i)
            list << toNumber(*e.args[i + 1], rest[i]);
        return {(greatest ? QStringLiteral("MAX(") : QStringLiteral("MIN(")) + join(list) + u')', Type::Number};
    }
    for (const Out &o : rest)
        list << o.sql;
    return {function(greatest ? QStringLiteral("$GREATEST") : QStringLiteral("$LEAST")) + u'(' + join(list) + u')',
            first.type == Type::Null ? Type::Unknown : first.type};
}

Emitter::Out Emitter::catalogCall(const Expr &e)
{
    const QString name = e.dottedName();
    const FunctionDef *def = m_catalog.find(name);
    if (!def || def->internal)
        error(QStringLiteral("unknown function %1").arg(name));
    if (def->procedure)
        error(QStringLiteral("%1 is a procedure and cannot be called in a SQL statement").arg(name));
    if (e.over)
        unsupported(QStringLiteral("OVER with %1").arg(name));
    if (e.ignoreNulls)
        unsupported(QStringLiteral("IGNORE NULLS with %1").arg(name));
    if (e.withinGroup || !e.keep.isEmpty())
        unsupported(QStringLiteral("%1 with %2")
                        .arg(e.withinGroup ? QStringLiteral("WITHIN GROUP") : QStringLiteral("KEEP"), name));
    if (e.distinct || e.star)
        error(QStringLiteral("invalid arguments for %1").arg(name));
    const int n = int(e.args.size());
    if (n < def->minArgs || (def->maxArgs >= 0 && n > def->maxArgs))
        error(QStringLiteral("wrong number of arguments for %1").arg(name));
    QStringList args;
    for (const ExprPtr &a : e.args)
        args << expr(*a).sql;
    return {FunctionCatalog::sqliteName(name) + u'(' + join(args) + u')', fromResult(def->result)};
}

Emitter::Out Emitter::call(const Expr &e)
{
    const QString name = e.names.size() == 1 ? e.names[0].value : QString();
    if (e.conversionDefault && name != u"TO_NUMBER" && name != u"TO_DATE" && name != u"$CAST")
        unsupported(QStringLiteral("DEFAULT ... ON CONVERSION ERROR with %1").arg(name.isEmpty() ? e.dottedName() : name));
    if (name == u"SYS_CONNECT_BY_PATH" && e.parens && !e.over)
        return hierarchyPseudo(e);
    if (!name.isEmpty()) {
        if (const FunctionDef *def = m_catalog.find(name); def && def->write) {
            // KEEP belongs to MIN, MAX, SUM, AVG and COUNT here, IGNORE NULLS to the analytics
            if (!e.keep.isEmpty() && def->write != &Emitter::writeAggregate)
                unsupported(QStringLiteral("KEEP with %1").arg(name));
            if (e.ignoreNulls && def->write != &Emitter::writeAnalytic)
                unsupported(QStringLiteral("IGNORE NULLS with %1").arg(name));
            return (this->*def->write)(e, *def);
        }
    }
    return catalogCall(e);
}

void Emitter::checkArity(const Expr &e, const FunctionDef &def) const
{
    const int n = int(e.args.size());
    if (n < def.minArgs || (def.maxArgs >= 0 && n > def.maxArgs))
        error(QStringLiteral("wrong number of arguments for %1").arg(def.oracleName));
}

// The form of an ordinary function call: an argument list, no OVER, DISTINCT or *.
void Emitter::checkPlain(const Expr &e, const FunctionDef &def) const
{
    const QString &name = def.oracleName;
    if (e.over)
        unsupported(QStringLiteral("OVER with %1").arg(name));
    if (e.withinGroup)
        unsupported(QStringLiteral("WITHIN GROUP with %1").arg(name));
    if (e.distinct || e.star)
        error(QStringLiteral("invalid arguments for %1").arg(name));
    if (!e.parens)
        error(QStringLiteral("%1 needs an argument list").arg(name));
    checkArity(e, def);
}

QStringList Emitter::args(const Expr &e, int from)
{
    QStringList list;
    for (size_t i = size_t(from); i < e.args.size(); ++i)
        list << expr(*e.args[i]).sql;
    return list;
}

Emitter::Out Emitter::runtime(const Expr &e, const FunctionDef &def, Type t)
{
    return {function(def.oracleName) + u'(' + join(args(e)) + u')', t};
}

// TO_NUMBER / TO_DATE / CAST with DEFAULT ... ON CONVERSION ERROR: the conversion runs
// inside $ONERROR, which answers the default's conversion when the value's fails
Emitter::Out Emitter::onError(const Expr &e, const QString &oracleName, const QStringList &list, Type t)
{
    const QString fn = FunctionCatalog::sqliteName(oracleName);
    function(oracleName);
    return {function(QStringLiteral("$ONERROR")) + QStringLiteral("('") + fn + QStringLiteral("', ")
                + expr(*e.conversionDefault).sql + QStringLiteral(", ") + join(list) + u')',
            t};
}

// COUNT, SUM, AVG, MIN, MAX: SQLite's own, also as analytics
Emitter::Out Emitter::writeAggregate(const Expr &e, const FunctionDef &def)
{
    const QString &name = def.oracleName;
    if (e.withinGroup)
        unsupported(QStringLiteral("WITHIN GROUP with %1").arg(name));
    if (!e.parens)
        error(QStringLiteral("%1 needs an argument list").arg(name));
    if (!e.keep.isEmpty()) {
        // KEEP (DENSE_RANK FIRST|LAST ORDER BY ...): the aggregate of the first- or last-ranked rows
        if (e.over)
            unsupported(QStringLiteral("%1 KEEP (...) OVER").arg(name));
        if (e.distinct)
            error(QStringLiteral("ORA-30482: DISTINCT option not allowed for this function"));
        if (!e.star)
            checkArity(e, def);
        ++m_inAggregate;
        const Out x = e.star ? Out{QStringLiteral("1"), Type::Integer} : expr(*e.args[0]);
        QString spec = e.keep.left(1);
        QStringList keys;
        for (const OrderItem &o : e.withinOrder) {
            const bool nullsFirst = o.nulls == OrderItem::Nulls::Default ? o.desc : o.nulls == OrderItem::Nulls::First;
            spec += QString(o.desc ? u'D' : u'A') + (nullsFirst ? u'F' : u'L');
            keys << expr(*o.expr).sql;
        }
        --m_inAggregate;
        const Type t = name == u"COUNT" ? Type::Integer : (name == u"MIN" || name == u"MAX") ? x.type : Type::Number;
        return {function(QStringLiteral("$KEEP")) + u'(' + x.sql + QStringLiteral(", '") + name + QStringLiteral("', '")
                    + spec + QStringLiteral("', ") + join(keys) + u')',
                t};
    }
    QString inner;
    Type t = fromResult(def.result);
    if (e.star) {
        if (name != u"COUNT")
            error(QStringLiteral("invalid arguments for %1").arg(name));
        inner = QStringLiteral("*");
    } else {
        checkArity(e, def);
        // the argument is of the detail rows: no grouping set makes it NULL
        if (!e.over)
            ++m_inAggregate;
        Out a = expr(*e.args[0]);
        if (!e.over)
            --m_inAggregate;
        // SUM and AVG read text as numbers in the session's characters, as Oracle converts it
        if (a.type == Type::Text && (name == u"SUM" || name == u"AVG"))
            a.sql = toNumber(*e.args[0], a);
        inner = (e.distinct ? QStringLiteral("DISTINCT ") : QString()) + a.sql;
        if (def.result == FunctionDef::Result::Unknown) // MIN and MAX: the argument's type
            t = a.type;
    }
    QString s = name + u'(' + inner + u')';
    if (e.over)
        s += u' ' + window(*e.over);
    return {s, t};
}

// ROW_NUMBER, RANK, LAG...: SQLite's own window functions
Emitter::Out Emitter::writeAnalytic(const Expr &e, const FunctionDef &def)
{
    const QString &name = def.oracleName;
    if (!e.over)
        unsupported(QStringLiteral("%1 without OVER").arg(name));
    if (e.withinGroup || e.distinct || e.star)
        error(QStringLiteral("invalid arguments for %1").arg(name));
    checkArity(e, def);
    if (e.ignoreNulls)
        return ignoringNulls(e, def);
    return {name + u'(' + join(args(e)) + QStringLiteral(") ") + window(*e.over), fromResult(def.result)};
}

// VARIANCE, STDDEV and their _SAMP / _POP forms, MEDIAN, and PERCENTILE_CONT / _DISC (p)
// WITHIN GROUP (ORDER BY x): aggregates of their own; as analytics they are refused
Emitter::Out Emitter::writeStatistic(const Expr &e, const FunctionDef &def)
{
    const QString &name = def.oracleName;
    if (e.over)
        unsupported(QStringLiteral("%1 ... OVER").arg(name));
    if (e.star || !e.parens)
        error(QStringLiteral("invalid arguments for %1").arg(name));
    checkArity(e, def);
    ++m_inAggregate;
    struct Restore
    {
        int &n;
        ~Restore() { --n; }
    } restore{m_inAggregate};
    const bool percentile = name.startsWith(u"PERCENTILE");
    if (percentile) {
        if (!e.withinGroup || e.withinOrder.size() != 1)
            error(QStringLiteral("ORA-30491: missing ORDER BY clause"));
        if (e.distinct)
            error(QStringLiteral("ORA-30482: DISTINCT option not allowed for this function"));
        const OrderItem &o = e.withinOrder.front();
        const QString spec = QString(name == u"PERCENTILE_CONT" ? u'C' : u'D') + (o.desc ? u'D' : u'A');
        return {function(QStringLiteral("$PERCENTILE")) + u'(' + expr(*o.expr).sql + QStringLiteral(", ")
                    + expr(*e.args[0]).sql + QStringLiteral(", '") + spec + QStringLiteral("')"),
                Type::Number};
    }
    if (e.withinGroup)
        unsupported(QStringLiteral("WITHIN GROUP with %1").arg(name));
    const QString x = (e.distinct ? QStringLiteral("DISTINCT ") : QString()) + expr(*e.args[0]).sql;
    if (name == u"MEDIAN") {
        if (e.distinct)
            error(QStringLiteral("ORA-30482: DISTINCT option not allowed for this function"));
        return {function(QStringLiteral("$PERCENTILE")) + u'(' + x + QStringLiteral(", 0.5, 'CA')"), Type::Number};
    }
    return {function(u'$' + name) + u'(' + x + u')', Type::Number};
}

// FIRST_VALUE / LAST_VALUE (x IGNORE NULLS): the first / last non-NULL x of the frame; LAG / LEAD
// (x[, n[, default]]) IGNORE NULLS: the n-th non-NULL x before / after the row in the window's
// order, else the default
Emitter::Out Emitter::ignoringNulls(const Expr &e, const FunctionDef &def)
{
    const QString &name = def.oracleName;
    const Out x = expr(*e.args[0]);
    const QString fn = function(QStringLiteral("$NTHVALUE"));
    if (name == u"FIRST_VALUE" || name == u"LAST_VALUE")
        return {fn + u'(' + x.sql + QStringLiteral(", 1, ") + (name == u"LAST_VALUE" ? u'1' : u'0')
                    + QStringLiteral(") ") + window(*e.over),
                x.type};
    if (name != u"LAG" && name != u"LEAD")
        unsupported(QStringLiteral("IGNORE NULLS with %1").arg(name));
    if (e.over->orderBy.empty())
        error(QStringLiteral("ORA-30485: missing ORDER BY expression in the window clause"));
    if (!e.over->frameUnit.isEmpty())
        error(QStringLiteral("ORA-00907: missing right parenthesis"));
    const QString n = e.args.size() > 1 ? expr(*e.args[1]).sql : QStringLiteral("1");
    QStringList parts;
    if (!e.over->partitionBy.empty()) {
        QStringList p;
        for (const ExprPtr &x2 : e.over->partitionBy)
            p << expr(*x2).sql;
        parts << QStringLiteral("PARTITION BY ") + join(p);
    }
    parts << QStringLiteral("ORDER BY ") + orderItems(e.over->orderBy);
    parts << (name == u"LAG" ? QStringLiteral("ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING")
                             : QStringLiteral("ROWS BETWEEN 1 FOLLOWING AND UNBOUNDED FOLLOWING"));
    QString sql = fn + u'(' + x.sql + QStringLiteral(", ") + n + QStringLiteral(", ") + (name == u"LAG" ? u'1' : u'0')
        + QStringLiteral(") OVER (") + parts.join(u' ') + u')';
    if (e.args.size() > 2)
        sql = QStringLiteral("COALESCE(") + sql + QStringLiteral(", ") + expr(*e.args[2]).sql + u')';
    return {sql, x.type};
}

// LISTAGG (x[, sep]) [WITHIN GROUP (ORDER BY ...)] and WM_CONCAT (x), one aggregate
Emitter::Out Emitter::writeListagg(const Expr &e, const FunctionDef &def)
{
    const QString &name = def.oracleName;
    if (e.over)
        unsupported(QStringLiteral("%1 ... OVER").arg(name));
    if (e.distinct)
        unsupported(QStringLiteral("%1 (DISTINCT ...)").arg(name));
    if (e.star)
        error(QStringLiteral("invalid arguments for %1").arg(name));
    QString spec;
    QStringList keys;
    for (const OrderItem &o : e.withinOrder) {
        bool nullsFirst = o.nulls == OrderItem::Nulls::Default ? o.desc : o.nulls == OrderItem::Nulls::First;
        spec += (o.desc ? u'D' : u'A');
        spec += (nullsFirst ? u'F' : u'L');
        keys << expr(*o.expr).sql;
    }
    QString sep;
    if (name == u"WM_CONCAT") {
        if (e.withinGroup)
            unsupported(QStringLiteral("WITHIN GROUP with WM_CONCAT"));
        checkArity(e, def);
        sep = QStringLiteral("','");
    } else {
        checkArity(e, def);
        sep = e.args.size() > 1 ? expr(*e.args[1]).sql : QStringLiteral("NULL");
    }
    ++m_inAggregate;
    const QString value = expr(*e.args[0]).sql;
    --m_inAggregate;
    QString s = function(QStringLiteral("$LISTAGG")) + u'(' + value + QStringLiteral(", ") + sep + QStringLiteral(", '")
        + spec + u'\'';
    for (const QString &k : keys)
        s += QStringLiteral(", ") + k;
    return {s + u')', fromResult(def.result)};
}

// the parser's EXTRACT(field FROM x): a DATE has no time zone, and its time fields are out
// of EXTRACT's reach, as in Oracle
Emitter::Out Emitter::writeExtract(const Expr &e, const FunctionDef &def)
{
    const QString field = e.args[1]->value.toUpper();
    if (field == u"HOUR" || field == u"MINUTE" || field == u"SECOND" || field.startsWith(u"TIMEZONE"))
        error(QStringLiteral("ORA-30076: invalid extract field for extract source"));
    if (field != u"YEAR" && field != u"MONTH" && field != u"DAY")
        error(QStringLiteral("invalid EXTRACT field %1").arg(field));
    return {function(def.oracleName) + u'(' + expr(*e.args[0]).sql + QStringLiteral(", '") + field + QStringLiteral("')"),
            fromResult(def.result)};
}

// the parser's CAST(x AS type[(p[, s])]): NUMBER, VARCHAR2 and DATE
Emitter::Out Emitter::writeCast(const Expr &e, const FunctionDef &)
{
    const QString type = e.args[1]->value.toUpper();
    const Out x = expr(*e.args[0]);
    auto size = [&](size_t i) -> QString {
        if (i >= e.args.size())
            return QStringLiteral("NULL");
        const qint64 v = i == 3 && e.args[i]->kind == Expr::Kind::Unary && e.args[i]->text == u"-"
            ? -integerLiteral(*e.args[i]->args[0])
            : integerLiteral(*e.args[i]);
        if (v == -1 && i != 3)
            error(QStringLiteral("invalid size in CAST to %1").arg(type));
        return QString::number(v);
    };
    if (type == u"NUMBER" || type == u"NUMERIC" || type == u"DECIMAL" || type == u"DEC") {
        if (e.args.size() > 4)
            error(QStringLiteral("invalid size in CAST to %1").arg(type));
        const QString scale = e.args.size() > 3 ? size(3)
            : e.args.size() > 2                 ? QStringLiteral("0")
                                                : QStringLiteral("NULL");
        if (e.conversionDefault)
            return onError(e, QStringLiteral("$CASTNUM"), {x.sql, size(2), scale}, Type::Number);
        return {function(QStringLiteral("$CASTNUM")) + u'(' + x.sql + QStringLiteral(", ") + size(2)
                    + QStringLiteral(", ") + scale + u')',
                Type::Number};
    }
    if (e.conversionDefault && type != u"DATE" && type != u"NUMBER" && type != u"NUMERIC" && type != u"DECIMAL"
        && type != u"DEC")
        unsupported(QStringLiteral("DEFAULT ... ON CONVERSION ERROR with CAST to %1").arg(type));
    if (type == u"INTEGER" || type == u"INT" || type == u"SMALLINT") {
        if (e.args.size() > 2)
            error(QStringLiteral("invalid size in CAST to %1").arg(type));
        return {function(QStringLiteral("$CASTNUM")) + u'(' + x.sql + QStringLiteral(", 38, 0)"), Type::Number};
    }
    if (type == u"VARCHAR2" || type == u"VARCHAR") {
        if (e.args.size() != 3)
            error(QStringLiteral("ORA-00906: missing left parenthesis"));
        return {function(QStringLiteral("$CASTTEXT")) + u'(' + x.sql + QStringLiteral(", ") + size(2) + u')', Type::Text};
    }
    if (type == u"CHAR" || type == u"CHARACTER") {
        // CHAR(n): the text blank-padded to n characters; one character without a size
        if (e.args.size() > 3)
            error(QStringLiteral("invalid size in CAST to %1").arg(type));
        const QString n = e.args.size() > 2 ? size(2) : QStringLiteral("1");
        Out out{function(QStringLiteral("$CASTCHAR")) + u'(' + x.sql + QStringLiteral(", ") + n + u')', Type::Text};
        out.charLength = n.toInt();
        return out;
    }
    if (type == u"DATE") {
        if (e.args.size() != 2)
            error(QStringLiteral("invalid CAST to DATE"));
        if (e.conversionDefault)
            return onError(e, QStringLiteral("$CASTDATE"), {x.sql}, Type::Date);
        return {function(QStringLiteral("$CASTDATE")) + u'(' + x.sql + u')', Type::Date};
    }
    unsupported(QStringLiteral("CAST to %1").arg(type));
}

// SYSDATE, USER: Oracle writes them without parentheses
Emitter::Out Emitter::writeWithoutArgs(const Expr &e, const FunctionDef &def)
{
    if (e.parens)
        error(QStringLiteral("%1 takes no argument list").arg(def.oracleName));
    return {function(def.oracleName) + QStringLiteral("()"), fromResult(def.result)};
}

Emitter::Out Emitter::writeNvl(const Expr &e, const FunctionDef &def)
{
    checkPlain(e, def);
    Out a = expr(*e.args[0]);
    Out b = expr(*e.args[1]);
    // the second argument takes the first one's type: text converts, a number and a date do not.
    // NVL evaluates both, so a text literal that is no number in any session's characters fails
    // whatever the first argument holds.
    if (familyOf(a.type) == Family::Num && isTextLiteral(*e.args[1]) && !isNumberText(e.args[1]->value))
        error(QStringLiteral("ORA-01722: invalid number"));
    const QString second = convertTo(a.type, *e.args[1], b);
    Type t = (a.type == Type::Null || a.type == Type::Unknown) ? (a.type == Type::Null ? b.type : Type::Unknown) : a.type;
    return {QStringLiteral("IFNULL(") + a.sql + QStringLiteral(", ") + second + u')', t};
}

Emitter::Out Emitter::writeNvl2(const Expr &e, const FunctionDef &def)
{
    checkPlain(e, def);
    Out b = expr(*e.args[1]);
    return {QStringLiteral("CASE WHEN ") + expr(*e.args[0]).sql + QStringLiteral(" IS NOT NULL THEN ") + b.sql
                + QStringLiteral(" ELSE ") + expr(*e.args[2]).sql + QStringLiteral(" END"),
            b.type};
}

Emitter::Out Emitter::writeCoalesce(const Expr &e, const FunctionDef &def)
{
    checkPlain(e, def);
    // no conversion: every argument is of the first known one's type family
    QStringList list;
    Type t = Type::Null;
    for (const ExprPtr &a : e.args) {
        Out o = expr(*a);
        requireSameFamily(t, o.type);
        if (t == Type::Null)
            t = o.type;
        list << o.sql;
    }
    return {QStringLiteral("COALESCE(") + join(list) + u')', t};
}

Emitter::Out Emitter::writeNullif(const Expr &e, const FunctionDef &def)
{
    checkPlain(e, def);
    // Oracle refuses the literal NULL as the first argument, and two values of different families
    if (isNullLiteral(*e.args[0]))
        error(QStringLiteral("ORA-00932: inconsistent datatypes: expected - got CHAR"));
    Out a = expr(*e.args[0]);
    Out b = expr(*e.args[1]);
    requireSameFamily(a.type, b.type);
    return {QStringLiteral("NULLIF(") + a.sql + QStringLiteral(", ") + b.sql + u')', a.type};
}

Emitter::Out Emitter::writeDecode(const Expr &e, const FunctionDef &def)
{
    checkPlain(e, def);
    return decode(e);
}

Emitter::Out Emitter::writeGreatestLeast(const Expr &e, const FunctionDef &def)
{
    checkPlain(e, def);
    return greatestLeast(e, def.oracleName == u"GREATEST");
}

Emitter::Out Emitter::writeConcat(const Expr &e, const FunctionDef &def)
{
    checkPlain(e, def);
    return concat(e);
}

Emitter::Out Emitter::writeSubstr(const Expr &e, const FunctionDef &def)
{
    checkPlain(e, def);
    const int n = int(e.args.size());
    Out s = expr(*e.args[0]);
    if (s.type == Type::Null)
        return {QStringLiteral("NULL"), Type::Null};
    const Type t = fromResult(def.result);
    const qint64 pos = integerLiteral(*e.args[1]);
    const qint64 len = n > 2 ? integerLiteral(*e.args[2]) : 1;
    if (isPlainText(s.type) && pos >= 1 && len >= 1) {
        QString sql = QStringLiteral("NULLIF(SUBSTR(") + s.sql + QStringLiteral(", ") + QString::number(pos);
        if (n > 2)
            sql += QStringLiteral(", ") + QString::number(len);
        return {sql + QStringLiteral("), '')"), t};
    }
    QStringList rest = args(e, 1);
    return {function(def.oracleName) + u'(' + s.sql + QStringLiteral(", ") + join(rest) + u')', t};
}

Emitter::Out Emitter::writeLength(const Expr &e, const FunctionDef &def)
{
    checkPlain(e, def);
    Out s = expr(*e.args[0]);
    if (isPlainText(s.type) || s.type == Type::Null)
        return {QStringLiteral("LENGTH(") + s.sql + u')', fromResult(def.result)};
    return {function(def.oracleName) + u'(' + s.sql + u')', fromResult(def.result)};
}

// the parser's TRIM([LEADING|TRAILING|BOTH] [c] FROM s): s, then c when given
Emitter::Out Emitter::writeTrim(const Expr &e, const FunctionDef &def)
{
    if (e.over || e.withinGroup || e.distinct || e.star)
        error(QStringLiteral("invalid arguments for TRIM"));
    checkArity(e, def);
    const int n = int(e.args.size());
    const Type t = fromResult(def.result);
    Out s = expr(*e.args[0]);
    const QString mode = e.trimMode.isEmpty() ? QStringLiteral("BOTH") : e.trimMode;
    const bool oneChar = n == 1 || (isNonEmptyString(*e.args[1]) && e.args[1]->value.size() == 1);
    if (isPlainText(s.type) && oneChar) {
        const QString fn = mode == u"LEADING" ? QStringLiteral("LTRIM(")
            : mode == u"TRAILING"             ? QStringLiteral("RTRIM(")
                                              : QStringLiteral("TRIM(");
        QString c = n > 1 ? expr(*e.args[1]).sql : QStringLiteral("' '");
        return {QStringLiteral("NULLIF(") + fn + s.sql + QStringLiteral(", ") + c + QStringLiteral("), '')"), t};
    }
    if (n == 1 && mode == u"BOTH")
        return {function(def.oracleName) + u'(' + s.sql + u')', t};
    QString c = n > 1 ? expr(*e.args[1]).sql : QStringLiteral("' '");
    return {function(QStringLiteral("$TRIM")) + u'(' + s.sql + QStringLiteral(", ") + c + QStringLiteral(", '")
                + mode.left(1) + QStringLiteral("')"),
            t};
}

Emitter::Out Emitter::writeLtrimRtrim(const Expr &e, const FunctionDef &def)
{
    checkPlain(e, def);
    const int n = int(e.args.size());
    Out s = expr(*e.args[0]);
    if (isPlainText(s.type) && (n == 1 || isNonEmptyString(*e.args[1]))) {
        QString sql = QStringLiteral("NULLIF(") + def.oracleName + u'(' + s.sql;
        if (n > 1)
            sql += QStringLiteral(", ") + expr(*e.args[1]).sql;
        return {sql + QStringLiteral("), '')"), fromResult(def.result)};
    }
    return runtime(e, def, fromResult(def.result));
}

Emitter::Out Emitter::writeReplace(const Expr &e, const FunctionDef &def)
{
    checkPlain(e, def);
    const int n = int(e.args.size());
    Out s = expr(*e.args[0]);
    const bool replacementPlain = n == 2 || isNullLiteral(*e.args[2]) || isNonEmptyString(*e.args[2]);
    if (isPlainText(s.type) && isNonEmptyString(*e.args[1]) && replacementPlain) {
        QString repl = (n == 2 || isNullLiteral(*e.args[2])) ? QStringLiteral("''") : expr(*e.args[2]).sql;
        return {QStringLiteral("NULLIF(REPLACE(") + s.sql + QStringLiteral(", ") + expr(*e.args[1]).sql
                    + QStringLiteral(", ") + repl + QStringLiteral("), '')"),
                fromResult(def.result)};
    }
    return runtime(e, def, fromResult(def.result));
}

Emitter::Out Emitter::writeToChar(const Expr &e, const FunctionDef &def)
{
    checkPlain(e, def);
    const Type t = fromResult(def.result);
    Out a = expr(*e.args[0]);
    if (e.args.size() == 1) {
        if (a.type == Type::Text || a.type == Type::Null)
            return {a.sql, a.type}; // TO_CHAR of text is the text
        if (a.type == Type::Integer)
            return {QStringLiteral("CAST(") + a.sql + QStringLiteral(" AS TEXT)"), t};
        return {function(def.oracleName) + u'(' + a.sql + u')', t};
    }
    QStringList rest = args(e, 1);
    return {function(def.oracleName) + u'(' + a.sql + QStringLiteral(", ") + join(rest) + u')', t};
}

Emitter::Out Emitter::writeToNumber(const Expr &e, const FunctionDef &def)
{
    checkPlain(e, def);
    if (e.conversionDefault)
        return onError(e, def.oracleName, args(e), fromResult(def.result));
    Out a = expr(*e.args[0]);
    if (e.args.size() == 1 && isNumeric(a.type))
        return a;
    return runtime(e, def, fromResult(def.result));
}

Emitter::Out Emitter::writeToDate(const Expr &e, const FunctionDef &def)
{
    checkPlain(e, def);
    if (e.conversionDefault)
        return onError(e, def.oracleName, args(e), fromResult(def.result));
    return runtime(e, def, fromResult(def.result));
}

// GROUPING(x): 1 in the rows of a grouping set that leaves x out, else 0; GROUPING_ID(a, b...)
// the bits of GROUPING(a), GROUPING(b)..., the first the highest
Emitter::Out Emitter::writeGrouping(const Expr &e, const FunctionDef &def)
{
    checkPlain(e, def);
    if (!m_grouping)
        error(QStringLiteral("ORA-30481: GROUPING function only supported with GROUP BY"));
    qint64 bits = 0;
    for (const ExprPtr &a : e.args) {
        ++m_inAggregate;
        const QString sql = exprNoComments(*a).sql;
        --m_inAggregate;
        if (!m_grouping->all.contains(sql))
            error(QStringLiteral("ORA-00979: not a GROUP BY expression"));
        bits = bits * 2 + (m_grouping->nulled.contains(sql) ? 1 : 0);
    }
    return {QString::number(bits), Type::Integer};
}

// LNNVL(condition): true when the condition is false or unknown
Emitter::Out Emitter::writeLnnvl(const Expr &e, const FunctionDef &def)
{
    checkPlain(e, def);
    Out c = expr(*e.args[0]);
    if (c.type != Type::Bool)
        error(QStringLiteral("ORA-00920: invalid relational operator"));
    return {QStringLiteral("(CASE WHEN ") + c.sql + QStringLiteral(" THEN 0 ELSE 1 END)"), Type::Bool};
}

// NLS_UPPER / NLS_LOWER / NLS_INITCAP: UPPER, LOWER, INITCAP under the binary sort; a
// linguistic NLS_SORT changes letters (XGERMAN's ß) and is refused by name
Emitter::Out Emitter::writeNlsCase(const Expr &e, const FunctionDef &def)
{
    checkPlain(e, def);
    if (e.args.size() > 1) {
        static const QRegularExpression binary(QStringLiteral("^\\s*NLS_SORT\\s*=\\s*BINARY\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
        const Expr &p = *e.args[1];
        if (!isTextLiteral(p) || !binary.match(p.value).hasMatch())
            unsupported(QStringLiteral("%1 with an NLS_SORT other than BINARY").arg(def.oracleName));
    }
    return {function(def.oracleName.mid(4)) + u'(' + expr(*e.args[0]).sql + u')', Type::Text};
}

// TRUNC and ROUND of a date give a date, of a number a number
Emitter::Out Emitter::writeTruncRound(const Expr &e, const FunctionDef &def)
{
    checkPlain(e, def);
    Out a = expr(*e.args[0]);
    Type t = a.type == Type::Date ? Type::Date : isNumeric(a.type) ? Type::Number : Type::Unknown;
    QStringList list{a.sql};
    list += args(e, 1);
    return {function(def.oracleName) + u'(' + join(list) + u')', t};
}

} // namespace voran::oradialect
