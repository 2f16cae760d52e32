#pragma once

#include <QString>
#include <QStringList>

// The search mechanism both search dialogs share: the caller's statement is wrapped
// in an outer query with two comment markers, and a search places its condition
// between them, so a later search or ordering can find and replace it.
namespace voran::search {

// pgSingle shows the list only; pgWordSearch adds the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");
// The bind parameter that carries the search value.
inline const QString kSearchParam = QStringLiteral("VALOR_PESQUISA");

// The operator list, in the order the dialogs show it.
QStringList searchOperators();

// Right-hand part of a search condition and the text value bound to kSearchParam.
struct Predicate
{
    QString sql;   // e.g. "LIKE :VALOR_PESQUISA"
    QString value; // e.g. "%abc%"
};
// The value is trimmed first. Throws std::invalid_argument for an unknown operator.
Predicate Predicado(const QString &operador, const QString &valor);

// A double-quoted identifier, inner double quotes doubled.
QString quoteIdentifier(const QString &name);

enum class CaseChoice { Upper, Lower, Identical };
// The searched column as the condition names it, and the value it is compared with.
QString searchColumn(const QString &fieldName, CaseChoice choice);
QString searchValue(const QString &text, CaseChoice choice);

// The outer query around the caller's statement: SELECT * FROM ( <sql> ) [alias],
// then the WHERE and ORDER BY markers.
QStringList wrapStatement(const QString &sql, const QString &alias);

// Index of the last line containing marker; -1 when none.
int lastLineContaining(const QStringList &lines, const QString &marker);
// Drops whatever sits between the WHERE marker and the ORDER BY marker and puts
// condition (when not empty) right after the WHERE marker.
void placeCondition(QStringList &lines, const QString &condition);
// Drops the ORDER BY marker and everything after it, then appends the marker and
// orderLine (when not empty).
void placeOrdering(QStringList &lines, const QString &orderLine);

} // namespace voran::search
