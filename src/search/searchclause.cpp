/*
 * Builds a search query as a list of lines that can be changed again and again. wrapStatement()
 * lays down the outer query with two marker comments, then placeCondition() and placeOrdering()
 * find those markers and replace what follows them. Typed values travel as a bind parameter, and
 * column names go in as quoted identifiers.
 */
#include "searchclause.h"

#include <stdexcept>

namespace voran::search {

// Each text here must also be known to Predicado(), which compares it exactly, and a new order
// changes what a 1-based default operator selects.
QStringList searchOperators()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

// For the value " abc ", "Contendo" binds "%abc%", "Iniciado" "abc%" and "Finalizado" "%abc"; a
// comparison binds plain "abc".
Predicate Predicado(const QString &operador, const QString &valor)
{
    const QString v = valor.trimmed();
    const QString bind = QLatin1Char(':') + kSearchParam;
    if (operador == QLatin1String("Contendo"))
        return {QStringLiteral("LIKE ") + bind, QLatin1Char('%') + v + QLatin1Char('%')};
    if (operador == QLatin1String("Iniciado"))
        return {QStringLiteral("LIKE ") + bind, v + QLatin1Char('%')};
    if (operador == QLatin1String("Finalizado"))
        return {QStringLiteral("LIKE ") + bind, QLatin1Char('%') + v};
    static const QStringList comparisons = {QStringLiteral("="), QStringLiteral("<"),  QStringLiteral("<="),
                                            QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    // The operator becomes part of the SQL text, so only those in this fixed list get through.
    if (comparisons.contains(operador))
        return {operador + QLatin1Char(' ') + bind, v};
    throw std::invalid_argument("Operador de pesquisa desconhecido: " + operador.toStdString());
}

QString quoteIdentifier(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Use the same choice for searchValue(): with Upper, UPPER("Destino") is compared with "ABC" for a
// typed "abc".
QString searchColumn(const QString &fieldName, CaseChoice choice)
{
    const QString column = quoteIdentifier(fieldName);
    switch (choice) {
    case CaseChoice::Upper: return QStringLiteral("UPPER(") + column + QLatin1Char(')');
    case CaseChoice::Lower: return QStringLiteral("LOWER(") + column + QLatin1Char(')');
    case CaseChoice::Identical: break;
    }
    return column;
}

QString searchValue(const QString &text, CaseChoice choice)
{
    switch (choice) {
    case CaseChoice::Upper: return text.toUpper();
    case CaseChoice::Lower: return text.toLower();
    case CaseChoice::Identical: break;
    }
    return text;
}

// The caller's sql stays one element even when it contains line breaks, so indexes count list
// elements, not text lines.
QStringList wrapStatement(const QString &sql, const QString &alias)
{
    return {QStringLiteral("SELECT * FROM ("), sql,
            alias.isEmpty() ? QStringLiteral(")") : QStringLiteral(") ") + alias, kWhereMarker, kOrderByMarker};
}

// Searching from the end finds the outer query's markers even if the caller's sql contains the
// same text.
int lastLineContaining(const QStringList &lines, const QString &marker)
{
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines.at(i).contains(marker))
            return i;
    return -1;
}

// With WHERE at 3, an old condition at 4 and ORDER BY at 5, elements 3 and 4 are erased, then the
// marker and new condition take their places. The marker is only a comment, so condition must
// bring its own WHERE keyword. Any ordering stays.
void placeCondition(QStringList &lines, const QString &condition)
{
    const int where = lastLineContaining(lines, kWhereMarker);
    const int orderBy = lastLineContaining(lines, kOrderByMarker);
    if (where < 0 || orderBy < where)
        throw std::logic_error("search statement lost its clause markers");
    lines.erase(lines.begin() + where, lines.begin() + orderBy);
    lines.insert(where, kWhereMarker);
    if (!condition.isEmpty())
        lines.insert(where + 1, condition);
}

// Cuts to the end of the list, so nothing else may be kept after the ordering; the condition above
// it is untouched.
void placeOrdering(QStringList &lines, const QString &orderLine)
{
    const int orderBy = lastLineContaining(lines, kOrderByMarker);
    if (orderBy < 0)
        throw std::logic_error("search statement lost its clause markers");
    lines.erase(lines.begin() + orderBy, lines.end());
    lines.append(kOrderByMarker);
    if (!orderLine.isEmpty())
        lines.append(orderLine);
}

} // namespace voran::search
