/*
 * Checks the text building behind a search. An operator name and the typed text become an SQL
 * fragment plus a bound value, and a statement kept as a list of lines takes its condition and
 * ordering after fixed markers. The tests need no database, because they compare strings only.
 */
#include "search/searchclause.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace voran::search;

// Each row gives the operator, the expected SQL and the expected value for the same input, abc
// with spaces around it. Iniciado, for example, must give abc%: the spaces go first, then the
// wildcard is added to the value and not to the SQL.
TEST(Predicado, EveryOperatorBindsTheTrimmedValue)
{
    struct Case
    {
        const char *op;
        const char *sql;
        const char *value;
    } cases[] = {
        {"Contendo", "LIKE :VALOR_PESQUISA", "%abc%"},
        {"Iniciado", "LIKE :VALOR_PESQUISA", "abc%"},
        {"Finalizado", "LIKE :VALOR_PESQUISA", "%abc"},
        {"=", "= :VALOR_PESQUISA", "abc"},
        {"<", "< :VALOR_PESQUISA", "abc"},
        {"<=", "<= :VALOR_PESQUISA", "abc"},
        {">", "> :VALOR_PESQUISA", "abc"},
        {">=", ">= :VALOR_PESQUISA", "abc"},
        {"<>", "<> :VALOR_PESQUISA", "abc"},
    };
    for (const Case &c : cases) {
        const Predicate p = Predicado(QString::fromUtf8(c.op), QStringLiteral("  abc "));
        EXPECT_EQ(p.sql, QString::fromUtf8(c.sql)) << c.op;
        EXPECT_EQ(p.value, QString::fromUtf8(c.value)) << c.op;
    }
    // Whatever the user types stays a value: quotes never reach the statement text.
    const Predicate quoted = Predicado(QStringLiteral("="), QStringLiteral("x' OR '1'='1"));
    EXPECT_EQ(quoted.sql, QStringLiteral("= :VALOR_PESQUISA"));
    EXPECT_EQ(quoted.value, QStringLiteral("x' OR '1'='1"));
    // An operator outside the table is refused with an exception, even when it is a valid SQL
    // word.
    EXPECT_THROW(Predicado(QStringLiteral("LIKE"), QStringLiteral("a")), std::invalid_argument);
}

TEST(SearchClause, ConditionAndOrderingReplaceWhatSitsBetweenTheMarkers)
{
    QStringList lines = wrapStatement(QStringLiteral("select 1 A from dual"), QStringLiteral("T"));
    // The markers sit at positions 3 and 4, with nothing after either of them yet.
    EXPECT_EQ(lines, (QStringList{"SELECT * FROM (", "select 1 A from dual", ") T", kWhereMarker, kOrderByMarker}));

    placeCondition(lines, QStringLiteral("WHERE \"A\" = :V"));
    placeOrdering(lines, QStringLiteral("ORDER BY \"A\""));
    // The second condition is placed when an ordering already exists: it must replace the first
    // one and stop at the ordering marker.
    placeCondition(lines, QStringLiteral("WHERE \"A\" <> :V"));
    EXPECT_EQ(lines,
              (QStringList{"SELECT * FROM (", "select 1 A from dual", ") T", kWhereMarker, "WHERE \"A\" <> :V",
                           kOrderByMarker, "ORDER BY \"A\""}));
    placeOrdering(lines, QStringLiteral("ORDER BY \"B\""));
    // mid(3) skips the three lines of the wrapped select, which placing a clause leaves alone.
    EXPECT_EQ(lines.mid(3), (QStringList{kWhereMarker, "WHERE \"A\" <> :V", kOrderByMarker, "ORDER BY \"B\""}));

    // A quote inside a name is doubled, so it cannot end the identifier early.
    EXPECT_EQ(quoteIdentifier(QStringLiteral("Nome \"curto\"")), QStringLiteral("\"Nome \"\"curto\"\"\""));
    EXPECT_EQ(searchColumn(QStringLiteral("Descrição"), CaseChoice::Upper), QStringLiteral("UPPER(\"Descrição\")"));
    EXPECT_EQ(searchColumn(QStringLiteral("Descrição"), CaseChoice::Lower), QStringLiteral("LOWER(\"Descrição\")"));
    EXPECT_EQ(searchColumn(QStringLiteral("Descrição"), CaseChoice::Identical), QStringLiteral("\"Descrição\""));
    // Column and value must be given the same case choice, or an upper-cased word would be
    // compared with mixed-case text. Accented letters change too.
    EXPECT_EQ(searchValue(QStringLiteral("ação"), CaseChoice::Upper), QStringLiteral("AÇÃO"));
}
