// Oracle's rules of comparison, result types and errors from the SQL Language Reference:
// each case names the rule it holds. Expected rows are facts of the fixture, never the
// dialect's own output.
#include "dialectfixture.h"

#include <sqlite3.h>

namespace voran::oradialect::test {
namespace {

// Base for the rule tests, which are mostly tables of cases: a test hands a list to one of the
// expect helpers, the helper sends the SQL text through run() or failure(), and the answer is
// compared with fixed rows, with the rows of an equivalent statement, or with part of an error
// message. A mismatch is recorded without leaving the loop, so one run reports the failing cases
// of a table together. The cases share the tables made in set-up and the session settings, so a
// change of session.dateFormat holds for the rest of the test that makes it.
class OracleRules : public DialectFixture
{
protected:
    // Adds DIAS to what the base fixture prepares. It holds 13 rows: ten equal midnights, one row
    // of the same day at 10:00 that must not equal the bare date, one on the next day and one at
    // the start of the next year. These give the date comparisons different counts to tell apart.
    void SetUp() override
    {
        // GoogleTest calls just the most derived SetUp, so the base one runs only if it is called
        // here. It stays ahead of exec() because the new table is added to what the base prepares.
        DialectFixture::SetUp();
        // ten rows at midnight of 5 March 2024, one later that day, one on the 6th, one in 2025
        exec(R"(
            CREATE TABLE DIAS (ID NUMBER(5), DATA DATE);
            WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 10)
            INSERT INTO DIAS SELECT I, '2024-03-05 00:00:00' FROM N;
            INSERT INTO DIAS VALUES (11, '2024-03-05 10:00:00'), (12, '2024-03-06 00:00:00'),
                (13, '2025-01-01 00:00:00');
        )");
    }

    // One statement with the rows it must give. A row is one string with its columns joined by
    // '|', text and dates in single quotes and NULL as a bare word, so "1|'UE'" is a number and a
    // text, while '5' in quotes and 5 without them are different results. That is how the tables
    // check result types as well as values.
    struct Case
    {
        // Printed by SCOPED_TRACE when the case fails, so it should tell the case apart from the
        // others in its table.
        const char *rule;
        const char *sql;
        // Compared as an ordered list. A statement of several rows needs an ORDER BY, or an order
        // that is itself the rule under test, and an empty list means that no row may come back.
        QStringList rows;
    };

    // Runs the cases in turn and compares the complete row list, so a missing, extra or misplaced
    // row fails as much as a wrong value. An exception derived from std::exception is turned into
    // a failure of that case, and the cases after it still run.
    void expectRows(std::initializer_list<Case> cases)
    {
        for (const Case &c : cases) {
            // The trace lasts until the end of this iteration, so the rule's name is attached to
            // failures of this case and not to those of the next.
            SCOPED_TRACE(c.rule);
            try {
                // EXPECT rather than ASSERT: a fatal check would return from the helper and hide
                // the results of the remaining cases.
                EXPECT_EQ(run(QString::fromUtf8(c.sql)), c.rows) << c.sql;
            } catch (const std::exception &e) {
                // A statement that should give rows but raises an error lands here. The failure
                // carries the SQL and the error text, because no row list exists to print.
                ADD_FAILURE() << c.sql << ": " << e.what();
            }
        }
    }

    // a statement and the same question written another way: same rows, and some of them
    struct SameCase
    {
        const char *rule;
        // The Oracle form under test, such as a join with (+) or a GROUP BY ROLLUP.
        const char *oracle;
        // The same question in simpler SQL. It goes through run() too, so it should avoid the
        // construct that the case is about, or both sides would share the same mistake.
        const char *written;
    };

    // Takes the expected rows from a second statement instead of a fixed list. It proves that two
    // forms agree, not what the rows are, which is why several tests follow it with an expectRows
    // of known rows.
    void expectSameRows(std::initializer_list<SameCase> cases)
    {
        for (const SameCase &c : cases) {
            SCOPED_TRACE(c.rule);
            try {
                // The reference statement runs first. If it throws, the Oracle form is not run,
                // and the failure reported below still shows the Oracle text with the error of the
                // reference.
                const QStringList expected = run(QString::fromUtf8(c.written));
                // Two empty lists are equal, so without this check a condition that matches
                // nothing on both sides would pass and prove nothing.
                EXPECT_FALSE(expected.isEmpty());
                // The lists are compared in order, so both statements should sort by enough
                // columns to leave no ties between different rows.
                EXPECT_EQ(run(QString::fromUtf8(c.oracle)), expected) << c.oracle;
            } catch (const std::exception &e) {
                ADD_FAILURE() << c.oracle << ": " << e.what();
            }
        }
    }

    // A statement that must be refused, with the part of the message that identifies the refusal.
    struct ErrorCase
    {
        const char *rule;
        const char *sql;
        // A fragment, not the full message: an ORA code for Oracle's own errors, or the opening
        // words of an "unsupported construct" message for forms the dialect declines. It must not
        // be empty, since each string contains the empty string.
        const char *error;
    };

    // Uses failure(), which hands back the error as text, so no try block is needed here. The text
    // is searched for the expected fragment, and a different error fails the case as well as no
    // matching error does.
    void expectErrors(std::initializer_list<ErrorCase> cases)
    {
        for (const ErrorCase &c : cases) {
            SCOPED_TRACE(c.rule);
            const QString got = failure(QString::fromUtf8(c.sql));
            // The message received is printed with the SQL, which shows at once whether the
            // statement was refused for another reason.
            EXPECT_TRUE(got.contains(QString::fromUtf8(c.error))) << c.sql << " gave: " << got.toStdString();
        }
    }

    // a count by plain SQLite on the stored text, not through the dialect under test
    QString countWhereStored(const char *condition)
    {
        // Cuts the stored text to 16 characters, so '2024-03-05 10:00:00' becomes '2024-03-05
        // 10:00', and the condition must be written to the minute too. Year, month, day, hour and
        // minute stand in falling order at fixed width, so comparing the text with < or BETWEEN
        // gives the same answer as comparing the times. The condition is pasted in as SQL, so
        // callers pass constants of the test.
        const QByteArray sql = "SELECT COUNT(*) FROM DIAS WHERE SUBSTR(DATA, 1, 16) " + QByteArray(condition);
        // Starts as null so that the finalize below is valid on the path where preparing fails;
        // sqlite3_finalize does nothing with a null statement.
        sqlite3_stmt *stmt = nullptr;
        // Stays empty if the count can't be read. An empty string passes the caller's check
        // against "0" but then fails the comparison with the dialect's count, so a broken
        // condition doesn't go unnoticed.
        QString n;
        // The && keeps sqlite3_step from running on a statement that was not prepared. COUNT(*)
        // without GROUP BY gives exactly one row, so a single step is enough.
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            n = QString::number(sqlite3_column_int64(stmt, 0));
        // Runs on success and on failure alike. A statement left open would hold on to the
        // connection and make a plain sqlite3_close report it as busy.
        sqlite3_finalize(stmt);
        return n;
    }
};

// Separates two kinds of text comparison: literals against literals ignore trailing blanks, while
// a VARCHAR2 column against a literal counts them.
TEST_F(OracleRules, TextLiteralsCompareBlankPadded)
{
    // In the order case 'a' and 'a ' are equal once padded, so < gives 0. 'ab' against 'a '
    // compares 'b' with a blank and gives 1. 'a' against 'a' plus a tab compares the padding
    // blank, code 32, with the tab, code 9, and also gives 1; a comparison without padding would
    // call 'a' the smaller one. For the column case GRUPO holds 'a' and 'b' without blanks, so no
    // row matches.
    expectRows({
        // "blank-padded comparison semantics ... when both values are text literals"
        {"padded equality and IN",
         "SELECT CASE WHEN 'a ' = 'a' THEN 1 ELSE 0 END, CASE WHEN 'a ' IN ('a', 'b') THEN 1 ELSE 0 END, "
         "CASE WHEN 'a' NOT IN ('a  ') THEN 1 ELSE 0 END, CASE WHEN 'a ' <> 'a' THEN 1 ELSE 0 END FROM DUAL",
         {"1|1|0|0"}},
        // the shorter value is padded with blanks, so a character below the blank sorts first
        {"padded order",
         "SELECT CASE WHEN 'a' < 'a ' THEN 1 ELSE 0 END, CASE WHEN 'ab' > 'a ' THEN 1 ELSE 0 END, "
         "CASE WHEN 'a' > 'a\t' THEN 1 ELSE 0 END FROM DUAL",
         {"0|1|1"}},
        // "nonpadded ... if one or both values are VARCHAR2": a column keeps its blanks
        {"a VARCHAR2 column is not padded", "SELECT COUNT(*) FROM ITEM WHERE GRUPO = 'a ' OR GRUPO IN ('b ')", {"0"}},
    });
}

// Covers the conversion twice: on date literals with fixed answers, then on the DATE column of
// DIAS, where the expected counts are taken from the stored text by countWhereStored().
TEST_F(OracleRules, TextMetByADateIsReadInTheSessionDateFormat)
{
    // Set before the first statement because the texts below are written in this format. RR reads
    // 24 and 25 as 2024 and 2025 here.
    session.dateFormat = QStringLiteral("DD-MON-RR");
    expectRows({
        // "a character value compared with a DATE is converted to DATE" with NLS_DATE_FORMAT
        {"literal date against text literals",
         "SELECT CASE WHEN DATE '2024-03-05' = '05-MAR-24' THEN 1 ELSE 0 END, "
         "CASE WHEN DATE '2024-03-05' < '01-JAN-25' THEN 1 ELSE 0 END, "
         "CASE WHEN DATE '2024-03-05' IN ('04-MAR-24', '05-MAR-24') THEN 1 ELSE 0 END, "
         "CASE WHEN DATE '2024-03-05' NOT IN ('05-MAR-24') THEN 1 ELSE 0 END, "
         "CASE WHEN '05-MAR-24' = TRUNC(DATE '2024-03-05') THEN 1 ELSE 0 END FROM DUAL",
         {"1|1|1|0|1"}},
    });
    // the same on a DATE column; the counts come from the stored text
    const struct
    {
        // The condition as put to the dialect, with dates in the session format.
        const char *oracle;
        // The same condition for countWhereStored(), with dates as stored and cut to the minute.
        // The two columns must be changed together.
        const char *stored;
    } columns[] = {
        {"DATA = '05-MAR-24'", "= '2024-03-05 00:00'"},
        {"DATA IN ('05-MAR-24', '07-MAR-24')", "= '2024-03-05 00:00'"},
        {"DATA NOT IN ('05-MAR-24', '06-MAR-24')", "NOT IN ('2024-03-05 00:00', '2024-03-06 00:00')"},
        {"DATA < '01-JAN-25'", "< '2025-01-01 00:00'"},
        {"DATA BETWEEN '05-MAR-24' AND '06-MAR-24'", "BETWEEN '2024-03-05 00:00' AND '2024-03-06 00:00'"},
    };
    // The rows of DIAS give 10, 10, 2, 12 and 12 for the conditions in order. The NOT IN count of
    // 2 is the row at 10:00 on the 5th and the one in 2025: a comparison by day alone would drop
    // the first and give 1.
    for (const auto &c : columns) {
        SCOPED_TRACE(c.oracle);
        const QString expected = countWhereStored(c.stored);
        // A count of zero could also come from texts that were never read as dates, so a condition
        // has to match some rows to be of use here.
        EXPECT_NE(expected, u"0");
        EXPECT_EQ(run(QStringLiteral("SELECT COUNT(*) FROM DIAS WHERE ") + QString::fromUtf8(c.oracle)),
                  QStringList{expected});
    }
}

// DECODE has one result type, fixed by its first result and not by the branch a row takes. The
// cases pick a branch other than the first one and then look at the type of what comes back.
TEST_F(OracleRules, DecodeResultTakesTheTypeOfTheFirstResult)
{
    // In the first case the rows give '10' and '9'. As text '9' is the maximum because '9' sorts
    // after '1'; as numbers it would be 10, so the quoted '9' proves the type. In the second the
    // text '5' is turned into a number and 5 + 1 gives 6. In the third the 5 comes back quoted,
    // since a leading NULL makes the result text.
    expectRows({
        // "Oracle converts the return value to the data type of the first result"
        {"text first: the text maximum",
         "SELECT MAX(DECODE(K, 1, '10', 9)) FROM (SELECT 1 K FROM DUAL UNION ALL SELECT 2 FROM DUAL)",
         {"'9'"}},
        {"number first: text results become numbers", "SELECT DECODE(2, 1, 1, '5') + 1 FROM DUAL", {"6"}},
        // "if the first result is null, Oracle converts the return value to VARCHAR2"
        {"NULL first: text", "SELECT DECODE(2, 1, NULL, 5) FROM DUAL", {"'5'"}},
        // a text column of decimal-comma numbers summed by Oracle's conversion: 250,5 + 1
        {"SUM of the text results", "SELECT SUM(DECODE(ID_LOTE_ABATE, 2, '1', PESO)) FROM VORAN_PEC.LOTE_ABATE", {"251.5"}},
    });
}

// Type errors here depend on the types of the arguments or branches and not on which value would
// be returned, so several statements must fail although the value chosen at run time is a valid
// one.
TEST_F(OracleRules, OraclesErrorsWhereOracleErrs)
{
    // CASE WHEN 1 = 1 THEN 1 ELSE 'a' END must fail although the ELSE is never reached. NVL and
    // COALESCE differ: NVL(1, 'a') tries to convert the text and fails with ORA-01722, while
    // COALESCE(1, 'a') refuses the mix itself with ORA-00932. GRUPO = 'a' has two rows, IDs 1 and
    // 2, which makes the plain scalar sub-query fail. In the correlated one the OR lets the outer
    // row with destination 30 match all the lots, so the row count must be checked per outer row.
    expectErrors({
        {"NULLIF: the literal NULL cannot be the first argument", "SELECT NULLIF(NULL, 1) FROM DUAL", "ORA-00932"},
        {"NULLIF: arguments of different families", "SELECT NULLIF(1, 'a') FROM DUAL", "ORA-00932"},
        {"DECODE: a result converted to the first one's NUMBER", "SELECT DECODE(2, 1, 1, 'a') FROM DUAL", "ORA-01722"},
        {"scalar sub-query of two rows", "SELECT (SELECT ID FROM ITEM WHERE GRUPO = 'a') FROM DUAL", "ORA-01427"},
        {"scalar sub-query of two rows, per outer row",
         "SELECT D.ID_DESTINO_ABATE, (SELECT L.ID_LOTE_ABATE FROM VORAN_PEC.LOTE_ABATE L WHERE "
         "L.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE OR D.ID_DESTINO_ABATE = 30) FROM VORAN_PEC.DESTINO_ABATE D",
         "ORA-01427"},
        {"UNION of a number and a text", "SELECT 1 FROM DUAL UNION SELECT 'a' FROM DUAL", "ORA-01790"},
        {"UNION ALL of a date and a number", "SELECT SYSDATE FROM DUAL UNION ALL SELECT 1 FROM DUAL", "ORA-01790"},
        {"CASE results of two families", "SELECT CASE WHEN 1 = 1 THEN 1 ELSE 'a' END FROM DUAL", "ORA-00932"},
        {"simple CASE results of two families", "SELECT CASE 1 WHEN 1 THEN SYSDATE WHEN 2 THEN 3 END FROM DUAL",
         "ORA-00932"},
        {"NVL: a date and a number", "SELECT NVL(SYSDATE, 1) FROM DUAL", "ORA-00932"},
        {"NVL: text converted to the first one's NUMBER", "SELECT NVL(1, 'a') FROM DUAL", "ORA-01722"},
        {"COALESCE: no conversion between families", "SELECT COALESCE(1, 'a') FROM DUAL", "ORA-00932"},
        {"COALESCE: a date and a text", "SELECT COALESCE(NULL, SYSDATE, '05/03/2024') FROM DUAL", "ORA-00932"},
        {"aggregate beside a plain column without GROUP BY", "SELECT COUNT(*), GRUPO FROM ITEM", "ORA-00937"},
        {"aggregate inside an expression beside a column", "SELECT SUM(VALOR) + ID FROM ITEM", "ORA-00937"},
    });
}

// The counterpart of the error test: forms close to the refused ones that must still give rows, so
// that a stricter check doesn't reject valid statements.
TEST_F(OracleRules, WhatOracleAcceptsStillRuns)
{
    // A scalar sub-query with no row, ID = 9, gives NULL and no error. In the case of the outer
    // column, COUNT(*) + I.ID for ID 3 counts the rows 1 to 3 and adds 3, giving 6; I.ID must not
    // set off ORA-00937 beside the aggregate. NVL(2, '3') + 1 gives 3, which shows that the result
    // stayed a number. A NULL in a UNION column fits both a number and a text.
    expectRows({
        {"scalar sub-query of one row and of none",
         "SELECT (SELECT GRUPO FROM ITEM WHERE ID = 1), (SELECT GRUPO FROM ITEM WHERE ID = 9) FROM DUAL",
         {"'a'|NULL"}},
        {"correlated scalar sub-query of one row per outer row",
         "SELECT I.ID, (SELECT J.VALOR FROM ITEM J WHERE J.ID = I.ID) FROM ITEM I WHERE I.ID <= 2 ORDER BY 1",
         {"1|10", "2|5"}},
        {"an outer column is a constant for an inner aggregate",
         "SELECT I.ID, (SELECT COUNT(*) + I.ID FROM ITEM J WHERE J.ID <= I.ID) FROM ITEM I ORDER BY 1",
         {"1|2", "2|4", "3|6", "4|8"}},
        {"aggregates beside constants", "SELECT COUNT(*), 1, USER FROM ITEM", {"4|1|'RELATORIO'"}},
        {"NVL converts the text to the first argument's type",
         "SELECT NVL('a', 1), NVL(NULL, 2), NVL(2, '3') + 1 FROM DUAL",
         {"'a'|2|3"}},
        {"NULLIF of one family", "SELECT NULLIF(1, 1), NULLIF('a', 'b'), NULLIF(2, 2.5) FROM DUAL", {"NULL|'a'|2"}},
        {"CASE with NULL among results", "SELECT CASE WHEN 1 = 2 THEN NULL ELSE 'x' END FROM DUAL", {"'x'"}},
        {"UNION with NULL in a column",
         "SELECT 1, NULL FROM DUAL UNION ALL SELECT NULL, 'a' FROM DUAL",
         {"1|NULL", "NULL|'a'"}},
    });
}

// Runs in two halves around a change of the session format. The first half relies on the format
// the fixture starts with, DD/MM/YYYY, so it must stay ahead of the assignment.
TEST_F(OracleRules, DateFunctionsReadTextInTheSessionFormat)
{
    // "ADD_MONTHS ... date can be a datetime value or any value that can be implicitly converted to DATE"
    expectRows({
        {"ADD_MONTHS and LAST_DAY of text, DD/MM/YYYY",
         "SELECT ADD_MONTHS('31/01/2024', 1), LAST_DAY('05/02/2024') FROM DUAL",
         {"'2024-02-29 00:00:00'|'2024-02-29 00:00:00'"}},
    });
    // From here to the end of the test text is read as DD-MON-RR, including in the error cases.
    session.dateFormat = QStringLiteral("DD-MON-RR");
    // ADD_MONTHS with -1 takes 5 March back to 5 February, and LAST_DAY moves to the 31st. The NVL
    // case needs its first argument to count as a date although its value is NULL: then the text
    // is converted and comes back as a full date instead of '05-MAR-24'.
    expectRows({
        {"ADD_MONTHS and LAST_DAY of text, DD-MON-RR",
         "SELECT ADD_MONTHS('05-MAR-24', -1), LAST_DAY('05-MAR-24') FROM DUAL",
         {"'2024-02-05 00:00:00'|'2024-03-31 00:00:00'"}},
        {"NVL of a NULL date and a text", "SELECT NVL(TO_DATE(NULL), '05-MAR-24') FROM DUAL", {"'2024-03-05 00:00:00'"}},
    });
    // The first fragment, "ORA-01", accepts any code that starts this way, because the rule is
    // that the text is refused, not which part of it is reported first. The number is refused with
    // ORA-00932 for its type and is not read as text.
    expectErrors({
        {"text that is no date in the format", "SELECT ADD_MONTHS('2024/99/99', 1) FROM DUAL", "ORA-01"},
        {"a number is no date", "SELECT LAST_DAY(5) FROM DUAL", "ORA-00932"},
    });
}

// Here the NULLs arise while the statement runs, from trimmed blanks and from a column, so the
// outcome can't be settled from the literals. The second case also holds the opposite rule:
// ID_LOTE_ABATE || '' keeps the number's text and is not NULL, so one NULL operand doesn't wipe
// out the other.
TEST_F(OracleRules, ConcatenationOfNullsAtRunTimeIsNull)
{
    // "concatenating a zero-length character string with another operand results in the other
    // operand": with every operand NULL there is nothing, and Oracle's nothing is NULL
    expectRows({
        {"trimmed blanks",
         "SELECT TRIM(' ') || TRIM(' '), NVL(TRIM(' ') || LTRIM('  '), 'nulo') FROM DUAL",
         {"NULL|'nulo'"}},
        {"NULL columns",
         "SELECT COUNT(*) FROM VORAN_PEC.LOTE_ABATE WHERE OBS || OBS IS NULL AND ID_LOTE_ABATE || '' IS NOT NULL",
         {"1"}},
    });
}

// (+): "the outer join operator (+) ... returns all rows of the table without (+) and NULLs for
// the other"; each statement is checked against the same join written with LEFT JOIN.
TEST_F(OracleRules, OuterJoinOperatorIsALeftJoin)
{
    // The place of a condition is what the cases tell apart. With D.SIGLA(+) = 'CHI' in the join
    // all three lots stay, and lots 1 and 2 show NULL; as a plain filter it would leave lot 3
    // alone. D.SIGLA IS NULL without (+) runs after the join and leaves lot 2. In the case of two
    // marked columns ITEM pairs with itself as 1 with 2, while 2, 3 and 4 stay with NULL.
    expectSameRows({
        {"(+) on the right side",
         "SELECT L.ID_LOTE_ABATE, D.SIGLA FROM VORAN_PEC.LOTE_ABATE L, VORAN_PEC.DESTINO_ABATE D "
         "WHERE L.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE(+) ORDER BY 1",
         "SELECT L.ID_LOTE_ABATE, D.SIGLA FROM VORAN_PEC.LOTE_ABATE L LEFT JOIN VORAN_PEC.DESTINO_ABATE D "
         "ON L.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE ORDER BY 1"},
        {"(+) on the left side, the optional table listed first",
         "SELECT D.SIGLA, L.ID_LOTE_ABATE FROM VORAN_PEC.LOTE_ABATE L, VORAN_PEC.DESTINO_ABATE D "
         "WHERE L.ID_DESTINO_ABATE (+) = D.ID_DESTINO_ABATE ORDER BY 1, 2",
         "SELECT D.SIGLA, L.ID_LOTE_ABATE FROM VORAN_PEC.DESTINO_ABATE D LEFT JOIN VORAN_PEC.LOTE_ABATE L "
         "ON L.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE ORDER BY 1, 2"},
        // "a condition with (+) on a constant belongs to the join": it filters the optional rows only
        {"a constant condition with (+) stays in the join",
         "SELECT L.ID_LOTE_ABATE, D.SIGLA FROM VORAN_PEC.LOTE_ABATE L, VORAN_PEC.DESTINO_ABATE D "
         "WHERE L.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE(+) AND D.SIGLA(+) = 'CHI' ORDER BY 1",
         "SELECT L.ID_LOTE_ABATE, D.SIGLA FROM VORAN_PEC.LOTE_ABATE L LEFT JOIN VORAN_PEC.DESTINO_ABATE D "
         "ON L.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE AND D.SIGLA = 'CHI' ORDER BY 1"},
        // without (+) the same condition filters after the join
        {"a condition without (+) filters the joined rows",
         "SELECT L.ID_LOTE_ABATE, D.SIGLA FROM VORAN_PEC.LOTE_ABATE L, VORAN_PEC.DESTINO_ABATE D "
         "WHERE L.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE(+) AND D.SIGLA IS NULL ORDER BY 1",
         "SELECT L.ID_LOTE_ABATE, D.SIGLA FROM VORAN_PEC.LOTE_ABATE L LEFT JOIN VORAN_PEC.DESTINO_ABATE D "
         "ON L.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE WHERE D.SIGLA IS NULL ORDER BY 1"},
        {"a chain of optional tables and an inner one",
         "SELECT I.ID, L.ID_LOTE_ABATE, D.SIGLA FROM ITEM I, VORAN_PEC.LOTE_ABATE L, VORAN_PEC.DESTINO_ABATE D "
         "WHERE L.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE(+) AND I.ID = L.SEQUENCIA(+) ORDER BY 1",
         "SELECT I.ID, L.ID_LOTE_ABATE, D.SIGLA FROM ITEM I LEFT JOIN VORAN_PEC.LOTE_ABATE L ON I.ID = L.SEQUENCIA "
         "LEFT JOIN VORAN_PEC.DESTINO_ABATE D ON L.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE ORDER BY 1"},
        {"two join columns, both marked",
         "SELECT I.ID, J.ID FROM ITEM I, ITEM J WHERE I.GRUPO = J.GRUPO(+) AND I.ID < J.ID(+) ORDER BY 1, 2",
         "SELECT I.ID, J.ID FROM ITEM I LEFT JOIN ITEM J ON I.GRUPO = J.GRUPO AND I.ID < J.ID ORDER BY 1, 2"},
    });
    // Fixed rows back up the comparisons above, which would also pass if both forms lost the same
    // lot.
    expectRows({
        // the documented result of the first case: lot 2 has no destination, lot 3's is 20
        {"lots and their destinations",
         "SELECT L.ID_LOTE_ABATE, D.SIGLA FROM VORAN_PEC.LOTE_ABATE L, VORAN_PEC.DESTINO_ABATE D "
         "WHERE L.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE(+) ORDER BY 1",
         {"1|'UE'", "2|NULL", "3|'CHI'"}},
    });
    expectErrors({
        {"(+) in an operand of OR", "SELECT 1 FROM ITEM I, ITEM J WHERE I.ID = J.ID(+) OR I.ID = 1", "ORA-01719"},
        {"(+) in an IN list", "SELECT 1 FROM ITEM I, ITEM J WHERE I.ID = J.ID(+) AND J.GRUPO(+) IN ('a', 'b')",
         "ORA-01719"},
        {"(+) on both sides", "SELECT 1 FROM ITEM I, ITEM J WHERE I.ID(+) = J.ID(+)", "ORA-01468"},
        {"two tables outer-joined to each other",
         "SELECT 1 FROM ITEM I, ITEM J WHERE I.ID = J.ID(+) AND J.VALOR = I.VALOR(+)", "ORA-01416"},
        {"(+) with an ANSI join", "SELECT 1 FROM ITEM I JOIN ITEM K ON K.ID = I.ID, ITEM J WHERE I.ID = J.ID(+)",
         "ORA-25156"},
        {"(+) outside WHERE", "SELECT J.ID(+) FROM ITEM J", "ORA-30563"},
        {"(+) against a sub-query", "SELECT 1 FROM ITEM I WHERE I.ID(+) = (SELECT 1 FROM DUAL)", "ORA-01799"},
    });
}

// ROWNUM: "a ROWNUM value is assigned to a row after it passes the predicate phase ... and
// before any sorting"; ROWNUM > 1 is never true, since the first row would be number 1.
TEST_F(OracleRules, RownumNumbersTheRowsThatPassWhere)
{
    // In the third case the rows arrive as 4, 3, 2, 1, and the first with GRUPO 'a' is 2:
    // numbering before the other condition would give number 1 to row 4 and return nothing. ROWNUM
    // = 2 gives no row for the same reason as ROWNUM > 1. In the UNION ALL the members keep 1 and
    // 2 rows, 3 together; one numbering across both would give fewer.
    expectRows({
        {"top-N of a sorted sub-query",
         "SELECT ID FROM (SELECT ID FROM ITEM ORDER BY VALOR DESC) WHERE ROWNUM <= 2",
         {"1", "3"}},
        {"top-N with < and the bound on the left",
         "SELECT ID FROM (SELECT ID FROM ITEM ORDER BY ID DESC) WHERE 3 > ROWNUM",
         {"4", "3"}},
        {"ROWNUM = 1 after the other conditions",
         "SELECT ID FROM (SELECT ID, GRUPO FROM ITEM ORDER BY ID DESC) WHERE GRUPO = 'a' AND ROWNUM = 1",
         {"2"}},
        {"ROWNUM > 1, = 2 and <= 0 give no row",
         "SELECT COUNT(*) FROM (SELECT 1 FROM ITEM WHERE ROWNUM > 1 UNION ALL SELECT 1 FROM ITEM WHERE ROWNUM = 2 "
         "UNION ALL SELECT 1 FROM ITEM WHERE ROWNUM <= 0)",
         {"0"}},
        {"ROWNUM > 0 and >= 1 keep every row",
         "SELECT COUNT(*) FROM (SELECT ID FROM ITEM WHERE ROWNUM > 0 AND ROWNUM >= 1)",
         {"4"}},
        {"each member of a UNION ALL numbers its own rows",
         "SELECT COUNT(*) FROM (SELECT ID FROM ITEM WHERE ROWNUM <= 1 UNION ALL SELECT ID FROM ITEM WHERE ROWNUM < 3)",
         {"3"}},
        {"ROWNUM in a scalar sub-query",
         "SELECT (SELECT ID FROM (SELECT ID FROM ITEM ORDER BY VALOR) WHERE ROWNUM = 1) FROM DUAL",
         {"4"}},
    });
    // A bound given as a bind value may be fractional. Row numbers 1 and 2 are at most 2.7 and 3
    // is not, so the fraction must not be rounded up to a third row.
    EXPECT_EQ(run(QStringLiteral("SELECT ID FROM (SELECT ID FROM ITEM ORDER BY ID) WHERE ROWNUM <= :N"), {{"N", 2.7}}),
              (QStringList{"1", "2"}));
    // A negative bound gives no row. In SQLite a negative LIMIT means no limit at all, so a bound
    // carried over into a LIMIT unchanged would return the complete table.
    EXPECT_EQ(run(QStringLiteral("SELECT ID FROM (SELECT ID FROM ITEM ORDER BY ID) WHERE ROWNUM < :N"), {{"N", -1}}),
              QStringList{});
}

// "= ANY / SOME: true if the comparison holds for any member; > ALL: for every member; ALL of
// an empty sub-query is true, ANY of one false." Each result is checked against the same
// condition written out with OR / AND, NULLs included.
TEST_F(OracleRules, QuantifiedComparisons)
{
    // Pairs of conditions on ITEM. With VALOR > ALL over 5.8, 6 and NULL, the values 10 and 7
    // leave the condition unknown and 5 and 1 make it false, so NOT keeps IDs 2 and 4. In the
    // correlated case row 2 alone has a larger value in its group, 5 against 10, and the row
    // without a group finds no peers.
    const struct
    {
        const char *rule;
        // Inserted after WHERE in the common SELECT below; it must not hold a percent sign with a
        // digit, which QString::arg reads as a place marker.
        const char *quantified;
        // The same condition spelled out with the members the list or sub-query yields from the
        // fixture, so it changes along with the values of ITEM or DESTINO_ABATE.
        const char *written;
    } cases[] = {
        {"= ANY of a list", "VALOR = ANY (5, 7)", "VALOR = 5 OR VALOR = 7"},
        {"= SOME is = ANY", "VALOR = SOME (5, '7')", "VALOR = 5 OR VALOR = 7"},
        {"> ALL of a list", "VALOR > ALL (5, 7)", "VALOR > 5 AND VALOR > 7"},
        {">= ALL of a sub-query", "VALOR >= ALL (SELECT VALOR FROM ITEM)",
         "VALOR >= 10 AND VALOR >= 5 AND VALOR >= 7 AND VALOR >= 1"},
        {"< ANY of a sub-query", "VALOR < ANY (SELECT VALOR FROM ITEM WHERE ID > 2)", "VALOR < 7 OR VALOR < 1"},
        {"ALL of an empty sub-query", "VALOR > ALL (SELECT VALOR FROM ITEM WHERE ID > 9)", "1 = 1"},
        {"ANY of an empty sub-query", "VALOR > ANY (SELECT VALOR FROM ITEM WHERE ID > 9)", "1 = 0"},
        // a NULL member leaves > ALL unknown unless a member makes it false: NOT keeps it unknown
        {"NOT > ALL with a NULL member", "NOT (VALOR > ALL (SELECT LIMITE_PH FROM VORAN_PEC.DESTINO_ABATE))",
         "NOT (VALOR > 5.8 AND VALOR > 6 AND VALOR > NULL)"},
        {"NOT = ANY with a NULL member", "NOT (VALOR = ANY (SELECT LIMITE_PH FROM VORAN_PEC.DESTINO_ABATE))",
         "NOT (VALOR = 5.8 OR VALOR = 6 OR VALOR = NULL)"},
        {"correlated sub-query",
         "VALOR < ANY (SELECT J.VALOR FROM ITEM J WHERE J.GRUPO = ITEM.GRUPO AND J.ID <> ITEM.ID)", "ID = 2"},
    };
    // There is no check for empty lists as in expectSameRows(), because ANY of an empty sub-query
    // is meant to match nothing on both sides.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        const QString select = QStringLiteral("SELECT ID FROM ITEM WHERE %1 ORDER BY 1");
        EXPECT_EQ(run(select.arg(QString::fromUtf8(c.quantified))), run(select.arg(QString::fromUtf8(c.written))))
            << c.quantified;
    }
    // One result fixed by value: of 10, 5, 7 and 1 only 10 is greater than both 5 and 7, which is
    // ID 1.
    expectRows({{"the rows of > ALL", "SELECT ID FROM ITEM WHERE VALOR > ALL (5, 7)", {"1"}}});
    expectErrors({{"two columns", "SELECT 1 FROM ITEM WHERE ID = ANY (SELECT ID, VALOR FROM ITEM)", "ORA-00913"}});
}

// Functions and casts whose results turn on limits: unknown conditions, the edges of a range, and
// the padding of fixed-length text.
TEST_F(OracleRules, LnnvlWidthBucketNlsCaseAndCastToChar)
{
    // WIDTH_BUCKET from 100 to 5000 in 10 steps has a width of 490. 500 lies 400 above the start
    // and falls in bucket 1, 2500 lies 2400 above and falls in 5, and 5000 is outside the
    // half-open range and gives 11. With the ends swapped, 500 lies 4500 from the start and falls
    // in 10. LNNVL counts 5.8, which is false, and NULL, which is unknown, giving 2. The '|' added
    // to the casts makes the trailing blanks visible.
    expectRows({
        // "LNNVL returns TRUE if the condition is FALSE or UNKNOWN, FALSE if it is TRUE"
        {"LNNVL against its written form",
         "SELECT (SELECT COUNT(*) FROM VORAN_PEC.DESTINO_ABATE WHERE LNNVL(LIMITE_PH >= 5.9)), "
         "(SELECT COUNT(*) FROM VORAN_PEC.DESTINO_ABATE WHERE LIMITE_PH < 5.9 OR LIMITE_PH IS NULL) FROM DUAL",
         {"2|2"}},
        // the reference's example: WIDTH_BUCKET(credit_limit, 100, 5000, 10)
        {"WIDTH_BUCKET: below, inside, at the top, reversed",
         "SELECT WIDTH_BUCKET(99, 100, 5000, 10), WIDTH_BUCKET(500, 100, 5000, 10), WIDTH_BUCKET(2500, 100, 5000, 10), "
         "WIDTH_BUCKET(5000, 100, 5000, 10), WIDTH_BUCKET(500, 5000, 100, 10), WIDTH_BUCKET(NULL, 1, 2, 3) FROM DUAL",
         {"0|1|5|11|10|NULL"}},
        {"WIDTH_BUCKET of a column",
         "SELECT ID, WIDTH_BUCKET(VALOR, 0, 10, 5) FROM ITEM ORDER BY 1",
         {"1|6", "2|3", "3|4", "4|1"}},
        {"NLS_UPPER, NLS_LOWER, NLS_INITCAP",
         "SELECT NLS_UPPER('ação'), NLS_LOWER('AÇÃO', 'NLS_SORT = BINARY'), NLS_INITCAP('joão da silva') FROM DUAL",
         {"'AÇÃO'|'ação'|'João Da Silva'"}},
        // "CHAR(n): fixed length, blank-padded", and compared blank-padded with CHAR literals
        {"CAST to CHAR(n)",
         "SELECT CAST('ab' AS CHAR(4)) || '|', CAST(12 AS CHAR(3)) || '|', LENGTH(CAST('a' AS CHAR(3))), "
         "CAST('x' AS CHAR) FROM DUAL",
         {"'ab  |'|'12 |'|3|'x'"}},
        {"CHAR(n) compares blank-padded",
         "SELECT CASE WHEN CAST('ab' AS CHAR(4)) = 'ab' THEN 1 ELSE 0 END, "
         "CASE WHEN CAST('ab' AS CHAR(4)) IN ('x', 'ab ') THEN 1 ELSE 0 END, "
         "CASE WHEN 'ab     ' = CAST('ab' AS CHAR(4)) THEN 1 ELSE 0 END FROM DUAL",
         {"1|1|1"}},
    });
    // The cast case expects an error where 'abc' exceeds CHAR(2), not a silent cut to 'ab'.
    // NLS_LOWER above is accepted with BINARY, while a linguistic sort is declined by name instead
    // of being ignored.
    expectErrors({
        {"WIDTH_BUCKET with no bucket", "SELECT WIDTH_BUCKET(1, 0, 10, 0) FROM DUAL", "ORA-30494"},
        {"CAST of a text longer than CHAR(n)", "SELECT CAST('abc' AS CHAR(2)) FROM DUAL", "ORA-25137"},
        {"NLS_UPPER with a linguistic sort", "SELECT NLS_UPPER('a', 'NLS_SORT = XGERMAN') FROM DUAL",
         "unsupported construct: NLS_UPPER with an NLS_SORT"},
    });
}

// "ROLLUP: the groups of n, n-1, ..., 0 leading expressions; CUBE: of every combination;
// GROUPING SETS: of the sets named; a left-out expression is NULL and GROUPING() of it 1."
// Each is checked against the same rows written as GROUP BY queries put together.
TEST_F(OracleRules, RollupCubeAndGroupingSets)
{
    // ITEM has a row whose GRUPO is NULL, so a NULL in the result may be that group or the total;
    // GROUPING tells them apart and leads the sort in the first case. GROUPING_ID reads the flags
    // as bits with the first argument highest: DATA alone kept gives 1, ID_DESTINO_ABATE alone
    // kept gives 2, neither gives 3. In the last case the total row shows GRUPO as NULL, yet
    // COUNT(GRUPO) must see the stored values and give 3, not 0.
    expectSameRows({
        {"ROLLUP of one column", "SELECT GRUPO, SUM(VALOR), GROUPING(GRUPO) FROM ITEM GROUP BY ROLLUP(GRUPO) ORDER BY 3, 1",
         "SELECT GRUPO, SUM(VALOR), 0 FROM ITEM GROUP BY GRUPO UNION ALL SELECT NULL, SUM(VALOR), 1 FROM ITEM "
         "ORDER BY 3, 1"},
        {"ROLLUP of two columns with a plain one before",
         "SELECT DATA, ID_DESTINO_ABATE, SEQUENCIA, COUNT(*) FROM VORAN_PEC.LOTE_ABATE "
         "GROUP BY SEQUENCIA, ROLLUP(DATA, ID_DESTINO_ABATE) ORDER BY 3, 1, 2",
         "SELECT DATA, ID_DESTINO_ABATE, SEQUENCIA, COUNT(*) FROM VORAN_PEC.LOTE_ABATE GROUP BY SEQUENCIA, DATA, "
         "ID_DESTINO_ABATE UNION ALL SELECT DATA, NULL, SEQUENCIA, COUNT(*) FROM VORAN_PEC.LOTE_ABATE GROUP BY "
         "SEQUENCIA, DATA UNION ALL SELECT NULL, NULL, SEQUENCIA, COUNT(*) FROM VORAN_PEC.LOTE_ABATE GROUP BY "
         "SEQUENCIA ORDER BY 3, 1, 2"},
        {"CUBE is every combination",
         "SELECT DATA, ID_DESTINO_ABATE, COUNT(*), GROUPING_ID(DATA, ID_DESTINO_ABATE) G FROM VORAN_PEC.LOTE_ABATE "
         "GROUP BY CUBE(DATA, ID_DESTINO_ABATE) ORDER BY 4, 1, 2",
         "SELECT DATA, ID_DESTINO_ABATE, N, G FROM (SELECT DATA, ID_DESTINO_ABATE, COUNT(*) N, 0 G FROM "
         "VORAN_PEC.LOTE_ABATE GROUP BY DATA, ID_DESTINO_ABATE UNION ALL SELECT DATA, NULL, COUNT(*), 1 FROM "
         "VORAN_PEC.LOTE_ABATE GROUP BY DATA UNION ALL SELECT NULL, ID_DESTINO_ABATE, COUNT(*), 2 FROM "
         "VORAN_PEC.LOTE_ABATE GROUP BY ID_DESTINO_ABATE UNION ALL SELECT NULL, NULL, COUNT(*), 3 FROM "
         "VORAN_PEC.LOTE_ABATE) ORDER BY 4, 1, 2"},
        {"GROUPING SETS with a composite set and the grand total",
         "SELECT GRUPO, ID, SUM(VALOR) FROM ITEM GROUP BY GROUPING SETS ((GRUPO, ID), (), GRUPO) ORDER BY 1, 2, 3",
         "SELECT GRUPO, ID, SUM(VALOR) FROM ITEM GROUP BY GRUPO, ID UNION ALL SELECT NULL, NULL, SUM(VALOR) FROM ITEM "
         "UNION ALL SELECT GRUPO, NULL, SUM(VALOR) FROM ITEM GROUP BY GRUPO ORDER BY 1, 2, 3"},
        {"a grouping column inside an expression, and inside an aggregate",
         "SELECT NVL(GRUPO, 'total'), COUNT(GRUPO) FROM ITEM GROUP BY ROLLUP(GRUPO) HAVING GROUPING(GRUPO) = 1 "
         "OR GRUPO = 'a'",
         "SELECT 'a', 2 FROM DUAL UNION ALL SELECT 'total', 3 FROM DUAL"},
    });
    // Fixed rows for one ROLLUP: 10 + 5 is 15 for 'a', 7 for 'b' and 22 in total. The filter on
    // NULL groups leaves the total as the one row without a name, and it sorts last because NULLs
    // come last in ascending order.
    expectRows({{"the documented shape of ROLLUP's rows",
                 "SELECT GRUPO, SUM(VALOR) FROM ITEM WHERE GRUPO IS NOT NULL GROUP BY ROLLUP(GRUPO) ORDER BY 1",
                 {"'a'|15", "'b'|7", "NULL|22"}}});
    // GROUPING is tied to the grouping columns of its own query: without GROUP BY it is ORA-30481,
    // and for a column outside the list ORA-00979. An analytic function over the sets is declined
    // by name.
    expectErrors({
        {"GROUPING without GROUP BY", "SELECT GROUPING(GRUPO) FROM ITEM", "ORA-30481"},
        {"GROUPING of what is not grouped", "SELECT GROUPING(ID) FROM ITEM GROUP BY ROLLUP(GRUPO)", "ORA-00979"},
        {"an analytic over the sets", "SELECT GRUPO, RANK() OVER (ORDER BY SUM(VALOR)) FROM ITEM GROUP BY CUBE(GRUPO)",
         "unsupported construct: analytic function with ROLLUP"},
    });
}

// VALOR of ITEM is 10, 5, 7, 1: mean 5.75, squared deviations 42.75. "VARIANCE returns 0 for
// one row, VAR_SAMP null"; "PERCENTILE_CONT interpolates at RN = 1 + P * (N - 1)";
// "PERCENTILE_DISC returns the first value whose cumulative distribution is >= P";
// "MEDIAN is PERCENTILE_CONT(0.5)"; NULLs are left out.
TEST_F(OracleRules, StatisticalAggregates)
{
    // 42.75 / 3 is 14.25 and 42.75 / 4 is 10.6875. The sorted values are 1, 5, 7, 10.
    // PERCENTILE_CONT(0.25) takes row 1 + 0.25 * 3 = 1.75, so 1 + 0.75 * 4 gives 4; descending it
    // is 10 - 0.75 * 3 = 7.75. The median takes row 2.5, between 5 and 7, and gives 6.
    // PERCENTILE_DISC returns a stored value and never one in between: 1 for 0.25 and 5 for 0.5.
    expectRows({
        {"variance and deviation",
         "SELECT VARIANCE(VALOR), VAR_SAMP(VALOR), VAR_POP(VALOR), STDDEV(VALOR), STDDEV_POP(VALOR) FROM ITEM",
         {"14.25|14.25|10.6875|3.77491721763537|3.26917420765551"}},
        {"one row",
         "SELECT VARIANCE(VALOR), VAR_SAMP(VALOR), STDDEV(VALOR), STDDEV_SAMP(VALOR) FROM ITEM WHERE ID = 1",
         {"0|NULL|0|NULL"}},
        {"no row", "SELECT VARIANCE(VALOR), MEDIAN(VALOR) FROM ITEM WHERE ID = 0", {"NULL|NULL"}},
        {"median and percentiles",
         "SELECT MEDIAN(VALOR), PERCENTILE_CONT(0.25) WITHIN GROUP (ORDER BY VALOR), "
         "PERCENTILE_CONT(0.25) WITHIN GROUP (ORDER BY VALOR DESC), PERCENTILE_DISC(0.25) WITHIN GROUP (ORDER BY "
         "VALOR), "
         "PERCENTILE_DISC(0.5) WITHIN GROUP (ORDER BY VALOR), PERCENTILE_DISC(0) WITHIN GROUP (ORDER BY VALOR DESC) "
         "FROM ITEM",
         {"6|4|7.75|1|5|10"}},
        {"per group, NULLs left out",
         "SELECT GRUPO, MEDIAN(VALOR), VARIANCE(VALOR), STDDEV(DISTINCT VALOR) FROM ITEM GROUP BY GRUPO ORDER BY 1",
         {"'a'|7.5|12.5|3.53553390593274", "'b'|7|0|0", "NULL|1|0|0"}},
        {"NULLs left out", "SELECT MEDIAN(LIMITE_PH), VAR_POP(LIMITE_PH) FROM VORAN_PEC.DESTINO_ABATE", {"5.9|0.01"}},
    });
    // MEDIAN over GRUPO must raise the conversion error for 'a' instead of counting the text as 0.
    // As an analytic function STDDEV is declined by name.
    expectErrors({
        {"percentile outside 0..1", "SELECT PERCENTILE_CONT(1.5) WITHIN GROUP (ORDER BY VALOR) FROM ITEM", "ORA-30493"},
        {"percentile without its order", "SELECT PERCENTILE_DISC(0.5) FROM ITEM", "ORA-30491"},
        {"text that is no number", "SELECT MEDIAN(GRUPO) FROM ITEM", "ORA-01722"},
        {"as an analytic", "SELECT STDDEV(VALOR) OVER () FROM ITEM", "unsupported construct: STDDEV ... OVER"},
    });
}

// "KEEP (DENSE_RANK FIRST ORDER BY ...) applies the aggregate to the rows that rank first";
// checked against the same figure written with a sub-query of the first-ranked rows
TEST_F(OracleRules, KeepDenseRankFirstAndLast)
{
    // FIRST with ascending dates and LAST with descending ones pick the same rows, so both cases
    // are checked against MIN(DATA). In the group case LAST by ID keeps row 2 of group 'a', whose
    // VALOR is 5, while ordering by GRUPO makes the rows of a group tie, so COUNT gives the size
    // of the group. The written form names the NULL group separately because NULL = NULL is not
    // true.
    expectSameRows({
        {"MAX of the first by weight",
         "SELECT MAX(ID_LOTE_ABATE) KEEP (DENSE_RANK FIRST ORDER BY DATA) FROM VORAN_PEC.LOTE_ABATE",
         "SELECT MAX(ID_LOTE_ABATE) FROM VORAN_PEC.LOTE_ABATE WHERE DATA = (SELECT MIN(DATA) FROM "
         "VORAN_PEC.LOTE_ABATE)"},
        {"MIN of the last, DESC",
         "SELECT MIN(ID_LOTE_ABATE) KEEP (DENSE_RANK LAST ORDER BY DATA DESC) FROM VORAN_PEC.LOTE_ABATE",
         "SELECT MIN(ID_LOTE_ABATE) FROM VORAN_PEC.LOTE_ABATE WHERE DATA = (SELECT MIN(DATA) FROM "
         "VORAN_PEC.LOTE_ABATE)"},
        {"SUM and COUNT per group",
         "SELECT GRUPO, SUM(VALOR) KEEP (DENSE_RANK LAST ORDER BY ID), COUNT(*) KEEP (DENSE_RANK FIRST ORDER BY "
         "GRUPO) FROM ITEM GROUP BY GRUPO ORDER BY 1",
         "SELECT I.GRUPO, I.VALOR, (SELECT COUNT(*) FROM ITEM J WHERE J.GRUPO = I.GRUPO OR (J.GRUPO IS NULL AND "
         "I.GRUPO IS NULL)) FROM ITEM I WHERE I.ID = (SELECT MAX(J.ID) FROM ITEM J WHERE J.GRUPO = I.GRUPO "
         "OR (J.GRUPO IS NULL AND I.GRUPO IS NULL)) ORDER BY 1"},
        // NULLs sort last ascending, so the first by LIMITE_PH are 5.8's rows
        {"NULL keys rank last ascending",
         "SELECT AVG(PRIORIDADE) KEEP (DENSE_RANK FIRST ORDER BY LIMITE_PH), "
         "MAX(SIGLA) KEEP (DENSE_RANK LAST ORDER BY LIMITE_PH) FROM VORAN_PEC.DESTINO_ABATE",
         "SELECT (SELECT PRIORIDADE FROM VORAN_PEC.DESTINO_ABATE WHERE LIMITE_PH = 5.8), "
         "(SELECT SIGLA FROM VORAN_PEC.DESTINO_ABATE WHERE LIMITE_PH IS NULL) FROM DUAL"},
    });
    // Two lots share the earliest date, so COUNT must give 2: ranking with ties keeps both, where
    // picking a single first row would give 1.
    expectRows(
        {{"the first lots of the earliest day",
          "SELECT COUNT(*) KEEP (DENSE_RANK FIRST ORDER BY DATA), MAX(OBS) KEEP (DENSE_RANK FIRST ORDER BY DATA) "
          "FROM VORAN_PEC.LOTE_ABATE",
          {"2|'primeiro'"}}});
    expectErrors({{"KEEP with another function", "SELECT LISTAGG(GRUPO) KEEP (DENSE_RANK FIRST ORDER BY ID) FROM ITEM",
                   "unsupported construct: KEEP with LISTAGG"}});
}

// The reference's examples of REGEXP_SUBSTR, REGEXP_INSTR, REGEXP_REPLACE, REGEXP_COUNT and
// REGEXP_LIKE, its match parameters (i, c, n, m; the last of i and c counts) and errors
TEST_F(OracleRules, RegularExpressions)
{
    // The C++ text doubles its backslashes, so '\\.' reaches the SQL as one. In REGEXP_INSTR the
    // sixth word, CA, starts at 37; in the second call return option 1 asks for the position after
    // the match, and Redwood, at 21 to 27, gives 28. Counting '123' from position 3 skips the
    // first of four and gives 3. Replacing with nothing leaves an empty text, which is NULL. With
    // 'ic' the c wins and the case counts again, hence 0.
    expectRows({
        {"REGEXP_SUBSTR",
         "SELECT REGEXP_SUBSTR('500 Oracle Parkway, Redwood Shores, CA', ',[^,]+,'), "
         "REGEXP_SUBSTR('http://www.example.com/products', 'http://([[:alnum:]]+\\.?){3,4}/?'), "
         "REGEXP_SUBSTR('1234567890', '(123)(4(56)(78))', 1, 1, 'i', 4), REGEXP_SUBSTR('abc', 'x') FROM DUAL",
         {"', Redwood Shores,'|'http://www.example.com/'|'78'|NULL"}},
        {"REGEXP_INSTR",
         "SELECT REGEXP_INSTR('500 Oracle Parkway, Redwood Shores, CA', '[^ ]+', 1, 6), "
         "REGEXP_INSTR('500 Oracle Parkway, Redwood Shores, CA', '[s|r|p][[:alpha:]]{6}', 3, 2, 1, 'i'), "
         "REGEXP_INSTR('1234567890', '(123)(4(56)(78))', 1, 1, 0, 'i', 2), REGEXP_INSTR('abc', 'x') FROM DUAL",
         {"37|28|4|0"}},
        {"REGEXP_REPLACE",
         "SELECT REGEXP_REPLACE('500   Oracle     Parkway,    Redwood  Shores, CA', '( ){2,}', ' '), "
         "REGEXP_REPLACE('515.123.4567', '([[:digit:]]{3})\\.([[:digit:]]{3})\\.([[:digit:]]{4})', '(\\1) \\2-\\3'), "
         "REGEXP_REPLACE('aaa', 'a', 'b', 1, 2), REGEXP_REPLACE('aaa', 'a'), REGEXP_REPLACE('abc', NULL, 'x') FROM "
         "DUAL",
         {"'500 Oracle Parkway, Redwood Shores, CA'|'(515) 123-4567'|'aba'|NULL|'abc'"}},
        {"REGEXP_COUNT",
         "SELECT REGEXP_COUNT('123123123123123', '(12)3', 1, 'i'), REGEXP_COUNT('123123123123', '123', 3, 'i'), "
         "REGEXP_COUNT(NULL, 'a') FROM DUAL",
         {"5|3|NULL"}},
        {"match parameters",
         "SELECT CASE WHEN REGEXP_LIKE('ABC', 'abc', 'i') THEN 1 ELSE 0 END, "
         "CASE WHEN REGEXP_LIKE('ABC', 'abc', 'ic') THEN 1 ELSE 0 END, "
         "CASE WHEN REGEXP_LIKE('a' || CHR(10) || 'b', 'a.b') THEN 1 ELSE 0 END, "
         "CASE WHEN REGEXP_LIKE('a' || CHR(10) || 'b', 'a.b', 'n') THEN 1 ELSE 0 END, "
         "REGEXP_COUNT('a' || CHR(10) || 'a', '^a'), REGEXP_COUNT('a' || CHR(10) || 'a', '^a', 1, 'm') FROM DUAL",
         {"1|0|0|1|1|2"}},
    });
    // on a column, against the same filter written with LIKE
    EXPECT_EQ(run(QStringLiteral("SELECT SIGLA FROM VORAN_PEC.DESTINO_ABATE WHERE REGEXP_LIKE(DESCRICAO, '^[CH]') "
                                 "ORDER BY 1")),
              run(QStringLiteral("SELECT SIGLA FROM VORAN_PEC.DESTINO_ABATE WHERE DESCRICAO LIKE 'C%' OR DESCRICAO "
                                 "LIKE 'H%' ORDER BY 1")));
    // A pattern outside ASCII: ã takes two bytes in UTF-8, and it must match as one character. NOT
    // around the function has to work as on any condition.
    EXPECT_EQ(run(QStringLiteral("SELECT COUNT(*) FROM VORAN_PEC.DESTINO_ABATE WHERE NOT REGEXP_LIKE(DESCRICAO, 'ã')")),
              QStringList{"2"});
    // Faults in the arguments must surface as errors and not as "no match", which would be NULL or
    // 0 here.
    expectErrors({
        {"unmatched parenthesis", "SELECT REGEXP_SUBSTR('a', '(a') FROM DUAL", "ORA-12725"},
        {"unknown match parameter", "SELECT REGEXP_COUNT('a', 'a', 1, 'z') FROM DUAL", "ORA-01760"},
        {"position 0", "SELECT REGEXP_INSTR('a', 'a', 0) FROM DUAL", "ORA-01428"},
    });
}

// "CONNECT BY LEVEL <= n" on DUAL, the row generator: DUAL's one row is LEVEL 1 whatever the
// condition, then each level that passes it; WHERE filters the generated rows
TEST_F(OracleRules, ConnectByLevelGeneratesRows)
{
    // LEVEL <= 0 still gives the row with LEVEL 1, since the condition is tested for going down
    // and not for the root. With the WHERE on MOD the levels 1 to 5 are generated first and then 2
    // and 4 are kept; filtering while generating would stop the chain at once. For the days, 29 -
    // 27 + 1 gives 3 levels, and LEVEL - 1 starts the list on the 27th itself.
    expectRows({
        {"LEVEL <= 3", "SELECT LEVEL, DUMMY FROM DUAL CONNECT BY LEVEL <= 3", {"1|'X'", "2|'X'", "3|'X'"}},
        {"LEVEL < 3 and a text bound",
         "SELECT COUNT(*), MAX(L) FROM (SELECT LEVEL L FROM DUAL CONNECT BY LEVEL < '3')",
         {"2|2"}},
        {"the root row even when the condition fails", "SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 0", {"1"}},
        {"WHERE after the hierarchy", "SELECT LEVEL FROM DUAL WHERE MOD(LEVEL, 2) = 0 CONNECT BY LEVEL <= 5", {"2", "4"}},
        {"days of a month",
         "SELECT TO_CHAR(DATE '2024-02-27' + LEVEL - 1, 'DD/MM') FROM DUAL CONNECT BY LEVEL <= "
         "LAST_DAY(DATE '2024-02-27') - DATE '2024-02-27' + 1",
         {"'27/02'", "'28/02'", "'29/02'"}},
    });
    // The bound may come from a bind value, so the number of levels is not known from the
    // statement's text.
    EXPECT_EQ(run(QStringLiteral("SELECT COUNT(*) FROM (SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= :N)"), {{"N", 250}}),
              QStringList{"250"});
    // Outside a hierarchical query LEVEL is an error and not the name of a missing column.
    expectErrors({{"LEVEL without CONNECT BY", "SELECT LEVEL FROM DUAL", "ORA-01788"}});
}

// "ORA-00979: with GROUP BY, the select list, HAVING and ORDER BY may hold only grouping
// expressions, aggregates, constants and expressions built of them; a column of an outer
// query is a constant to a sub-query" (GROUP BY clause, SQL Reference). ITEM: 'a' 10 and 5,
// 'b' 7, NULL 1.
TEST_F(OracleRules, NotAGroupByExpression)
{
    // Matching is by meaning and not by spelling: I.GRUPO in the select list fits GRUPO in GROUP
    // BY. In the grouped sub-query I.VALOR is an outer column and counts as a constant. For ID 2
    // the maximum of group 'a' is 10, so 10 - 5 is 5 and 5 >= 5 keeps the row; for ID 4 the HAVING
    // compares NULL with NULL, no group is left and the row drops out.
    expectRows({
        {"an expression equal to a grouping one",
         "SELECT UPPER(GRUPO), COUNT(*) FROM ITEM GROUP BY UPPER(GRUPO) ORDER BY 1",
         {"'A'|2", "'B'|1", "NULL|1"}},
        {"built of a grouping expression, an aggregate and constants",
         "SELECT GRUPO || '-' || COUNT(*), 7 FROM ITEM WHERE GRUPO IS NOT NULL GROUP BY GRUPO ORDER BY 1",
         {"'a-2'|7", "'b-1'|7"}},
        {"a qualified column against the same unqualified, ORDER BY an alias",
         "SELECT I.GRUPO, SUM(I.VALOR) S FROM ITEM I GROUP BY GRUPO ORDER BY S DESC",
         {"'a'|15", "'b'|7", "NULL|1"}},
        {"a correlated sub-query on a grouping column",
         "SELECT (GRUPO), (SELECT COUNT(*) FROM ITEM J WHERE J.GRUPO = I.GRUPO) FROM ITEM I WHERE GRUPO IS NOT NULL "
         "GROUP BY GRUPO ORDER BY 1",
         {"'a'|2", "'b'|1"}},
        {"an outer column in a grouped sub-query",
         "SELECT ID FROM ITEM I WHERE VALOR >= (SELECT MAX(J.VALOR) - I.VALOR FROM ITEM J GROUP BY J.GRUPO "
         "HAVING J.GRUPO = I.GRUPO) ORDER BY ID",
         {"1", "2", "3"}},
        {"an analytic function of an aggregate",
         "SELECT GRUPO, RANK() OVER (ORDER BY SUM(VALOR) DESC) FROM ITEM GROUP BY GRUPO ORDER BY 2",
         {"'a'|1", "'b'|2", "NULL|3"}},
        {"ORDER BY a grouping expression left out of the select list",
         "SELECT COUNT(*) FROM ITEM GROUP BY GRUPO ORDER BY GRUPO",
         {"2", "1", "1"}},
    });
    // The same column is tried in the select list, inside an expression, in HAVING, in ORDER BY
    // and beside ROLLUP. SQLite by itself accepts such bare columns and takes their value from
    // some row of the group, so the refusal has to come from the dialect.
    expectErrors({
        {"a plain column in the select list", "SELECT GRUPO, VALOR, COUNT(*) FROM ITEM GROUP BY GRUPO", "ORA-00979"},
        {"inside an expression", "SELECT UPPER(GRUPO) || ID FROM ITEM GROUP BY UPPER(GRUPO)", "ORA-00979"},
        {"in HAVING", "SELECT GRUPO FROM ITEM GROUP BY GRUPO HAVING VALOR > 1", "ORA-00979"},
        {"in ORDER BY", "SELECT GRUPO, COUNT(*) FROM ITEM GROUP BY GRUPO ORDER BY VALOR", "ORA-00979"},
        {"with ROLLUP", "SELECT GRUPO, ID FROM ITEM GROUP BY ROLLUP(GRUPO)", "ORA-00979"},
    });
}

// Hierarchical queries on the shape of the reference's employees example: King manages
// Kochhar and De Haan; De Haan > Hunold > Ernst; Kochhar > Greenberg > Faviet and
// Kochhar > Higgins > Gietz. Stored out of the hierarchy's order so its order shows.
class Hierarchies : public OracleRules
{
protected:
    // Adds two trees to the tables of OracleRules: the employees, who form a proper tree under
    // King, and NOS, which holds loops. The tests of this class can still use ITEM and the other
    // tables.
    void SetUp() override
    {
        OracleRules::SetUp();
        // The quoted "HR.EMP" is a single table name with a dot in it for SQLite, not a schema and
        // a table. In NOS the rows 1, 2 and 3 form a loop, since the parent of 1 is 3, that of 2
        // is 1 and that of 3 is 2. Row 4 hangs below the loop, 7 is its own parent, and 8 with its
        // child 9 is a clean tree apart from them.
        exec(R"(
            CREATE TABLE "HR.EMP" (EMPLOYEE_ID NUMBER(6), LAST_NAME VARCHAR2(25), MANAGER_ID NUMBER(6),
                DEPARTMENT_ID NUMBER(4));
            INSERT INTO "HR.EMP" VALUES (206, 'Gietz', 205, 110), (104, 'Ernst', 103, 60),
                (101, 'Kochhar', 100, 90), (109, 'Faviet', 108, 100), (205, 'Higgins', 101, 110),
                (100, 'King', NULL, 90), (103, 'Hunold', 102, 60), (108, 'Greenberg', 101, 100),
                (102, 'De Haan', 100, 90);
            CREATE TABLE NOS (ID NUMBER(3), PAI NUMBER(3));
            INSERT INTO NOS VALUES (1, 3), (2, 1), (3, 2), (4, 3), (7, 7), (8, NULL), (9, 8);
        )");
    }
};

// "START WITH specifies the root rows; CONNECT BY the relationship, PRIOR naming the parent
// row; rows are returned in a depth-first order, children after their parent; ORDER
// SIBLINGS BY orders the rows under each parent" (hierarchical queries, SQL Reference)
TEST_F(Hierarchies, ReturnTheTreeDepthFirstWithItsPseudoColumns)
{
    // Most statements have no ORDER BY, so the expected lists check the depth-first order itself.
    // Dropping Kochhar in WHERE leaves Greenberg and Higgins at LEVEL 3, since the tree is built
    // before the filter. For the same reason LEVEL <= 2 in CONNECT BY makes De Haan a leaf, while
    // in WHERE it leaves him with CONNECT_BY_ISLEAF 0. With DEPARTMENT_ID = 110 as the start,
    // Gietz appears twice: as a root and below Higgins.
    expectRows({
        {"the reference's example: LEVEL, ORDER SIBLINGS BY, SYS_CONNECT_BY_PATH, CONNECT_BY_ROOT, ISLEAF",
         "SELECT LAST_NAME, LEVEL, SYS_CONNECT_BY_PATH(LAST_NAME, '/') PATH, CONNECT_BY_ROOT LAST_NAME, "
         "CONNECT_BY_ISLEAF FROM HR.EMP START WITH EMPLOYEE_ID = 100 CONNECT BY PRIOR EMPLOYEE_ID = MANAGER_ID "
         "ORDER SIBLINGS BY LAST_NAME",
         {"'King'|1|'/King'|'King'|0", "'De Haan'|2|'/King/De Haan'|'King'|0", "'Hunold'|3|'/King/De Haan/Hunold'|'King'|0",
          "'Ernst'|4|'/King/De Haan/Hunold/Ernst'|'King'|1", "'Kochhar'|2|'/King/Kochhar'|'King'|0",
          "'Greenberg'|3|'/King/Kochhar/Greenberg'|'King'|0", "'Faviet'|4|'/King/Kochhar/Greenberg/Faviet'|'King'|1",
          "'Higgins'|3|'/King/Kochhar/Higgins'|'King'|0", "'Gietz'|4|'/King/Kochhar/Higgins/Gietz'|'King'|1"}},
        {"siblings descending, an alias, a number in the path (Oracle's text of it)",
         "SELECT E.LAST_NAME, SYS_CONNECT_BY_PATH(E.EMPLOYEE_ID, '>') FROM HR.EMP E START WITH E.MANAGER_ID = 100 "
         "CONNECT BY PRIOR E.EMPLOYEE_ID = E.MANAGER_ID ORDER SIBLINGS BY E.LAST_NAME DESC",
         {"'Kochhar'|'>101'", "'Higgins'|'>101>205'", "'Gietz'|'>101>205>206'", "'Greenberg'|'>101>108'",
          "'Faviet'|'>101>108>109'", "'De Haan'|'>102'", "'Hunold'|'>102>103'", "'Ernst'|'>102>103>104'"}},
        {"PRIOR on the other side walks up to the root",
         "SELECT LAST_NAME, LEVEL FROM HR.EMP START WITH LAST_NAME = 'Gietz' CONNECT BY EMPLOYEE_ID = PRIOR "
         "MANAGER_ID",
         {"'Gietz'|1", "'Higgins'|2", "'Kochhar'|3", "'King'|4"}},
        {"several roots, ordered as siblings; a row is under each of its roots",
         "SELECT CONNECT_BY_ROOT LAST_NAME, LAST_NAME, LEVEL FROM HR.EMP START WITH DEPARTMENT_ID = 110 "
         "CONNECT BY PRIOR EMPLOYEE_ID = MANAGER_ID ORDER SIBLINGS BY LAST_NAME",
         {"'Gietz'|'Gietz'|1", "'Higgins'|'Higgins'|1", "'Higgins'|'Gietz'|2"}},
        {"WHERE after the hierarchy: a row left out keeps its children",
         "SELECT LAST_NAME, LEVEL FROM HR.EMP WHERE LAST_NAME <> 'Kochhar' AND DEPARTMENT_ID <> 60 "
         "START WITH MANAGER_ID IS NULL CONNECT BY PRIOR EMPLOYEE_ID = MANAGER_ID ORDER SIBLINGS BY LAST_NAME",
         {"'King'|1", "'De Haan'|2", "'Greenberg'|3", "'Faviet'|4", "'Higgins'|3", "'Gietz'|4"}},
        {"a condition on LEVEL in CONNECT BY stops the descent; ISLEAF follows it",
         "SELECT LAST_NAME, CONNECT_BY_ISLEAF FROM HR.EMP START WITH EMPLOYEE_ID = 100 "
         "CONNECT BY PRIOR EMPLOYEE_ID = MANAGER_ID AND LEVEL <= 2 ORDER SIBLINGS BY LAST_NAME",
         {"'King'|0", "'De Haan'|1", "'Kochhar'|1"}},
        {"ISLEAF follows CONNECT BY, not WHERE (the reference's ISLEAF example with LEVEL <= 3 in WHERE)",
         "SELECT LAST_NAME, CONNECT_BY_ISLEAF FROM HR.EMP WHERE LEVEL <= 2 START WITH EMPLOYEE_ID = 100 "
         "CONNECT BY PRIOR EMPLOYEE_ID = MANAGER_ID ORDER SIBLINGS BY LAST_NAME",
         {"'King'|0", "'De Haan'|0", "'Kochhar'|0"}},
        {"ORDER BY sorts the hierarchy's rows; GROUP BY LEVEL counts them",
         "SELECT LEVEL, COUNT(*) FROM HR.EMP START WITH MANAGER_ID IS NULL CONNECT BY PRIOR EMPLOYEE_ID = "
         "MANAGER_ID GROUP BY LEVEL ORDER BY LEVEL DESC",
         {"4|3", "3|3", "2|2", "1|1"}},
        {"ROWNUM numbers the rows in the hierarchy's order",
         "SELECT LAST_NAME FROM HR.EMP WHERE ROWNUM <= 3 START WITH EMPLOYEE_ID = 100 "
         "CONNECT BY PRIOR EMPLOYEE_ID = MANAGER_ID ORDER SIBLINGS BY LAST_NAME",
         {"'King'", "'De Haan'", "'Hunold'"}},
        {"a sub-query as the row source",
         "SELECT ID, LEVEL FROM (SELECT EMPLOYEE_ID ID, MANAGER_ID MGR FROM HR.EMP WHERE DEPARTMENT_ID = 60 OR "
         "EMPLOYEE_ID = 102) START WITH MGR = 100 CONNECT BY PRIOR ID = MGR",
         {"102|1", "103|2", "104|3"}},
    });
    // "START WITH omitted: every row is a root": each row once per ancestor-or-self, so
    // the rows per employee are its depth in the tree
    EXPECT_EQ(run(QStringLiteral("SELECT LAST_NAME, COUNT(*) FROM HR.EMP CONNECT BY PRIOR EMPLOYEE_ID = MANAGER_ID "
                                 "GROUP BY LAST_NAME ORDER BY 1")),
              (QStringList{"'De Haan'|2", "'Ernst'|4", "'Faviet'|4", "'Gietz'|4", "'Greenberg'|3", "'Higgins'|3",
                           "'Hunold'|3", "'King'|1", "'Kochhar'|2"}));
}

// The same tree written another way: three levels as a chain of self-joins
TEST_F(Hierarchies, AgreeWithTheTreeBuiltBySelfJoins)
{
    // The roots are the three employees of department 90, one branch of the UNION ALL per level.
    // Subtrees overlap: Hunold comes at LEVEL 3 under King and at 2 under De Haan, so the root
    // belongs to the row. Sorting by all three columns is needed because one side yields its rows
    // depth first and the other level by level.
    EXPECT_EQ(
        run(QStringLiteral("SELECT LAST_NAME, LEVEL, CONNECT_BY_ROOT EMPLOYEE_ID FROM HR.EMP "
                           "START WITH DEPARTMENT_ID = 90 CONNECT BY PRIOR EMPLOYEE_ID = MANAGER_ID AND LEVEL <= 3 "
                           "ORDER BY 1, 2, 3")),
        run(QStringLiteral(
            "SELECT * FROM (SELECT A.LAST_NAME, 1 L, A.EMPLOYEE_ID R FROM HR.EMP A WHERE A.DEPARTMENT_ID = 90 "
            "UNION ALL SELECT B.LAST_NAME, 2, A.EMPLOYEE_ID FROM HR.EMP A JOIN HR.EMP B ON B.MANAGER_ID = "
            "A.EMPLOYEE_ID WHERE A.DEPARTMENT_ID = 90 "
            "UNION ALL SELECT C.LAST_NAME, 3, A.EMPLOYEE_ID FROM HR.EMP A JOIN HR.EMP B ON B.MANAGER_ID = "
            "A.EMPLOYEE_ID JOIN HR.EMP C ON C.MANAGER_ID = B.EMPLOYEE_ID WHERE A.DEPARTMENT_ID = 90) "
            "ORDER BY 1, 2, 3")));
}

// "A loop (a row both ancestor and descendant of another) is ORA-01436 unless NOCYCLE;
// with NOCYCLE, CONNECT_BY_ISCYCLE is 1 for a row whose child is also its ancestor"
TEST_F(Hierarchies, LoopsAreAnErrorOrCutWithNocycle)
{
    // From 1 the walk goes to 2 and 3. The children of 3 are 1 and 4: row 1 is already on the path
    // and is left out, which sets CONNECT_BY_ISCYCLE of row 3 to 1, while 4 is kept, so 3 is no
    // leaf. Row 7 has itself as its one child and is marked in the same way. Starting at 8 never
    // meets a loop, so NOCYCLE is not needed although the table holds loops.
    expectRows({
        {"NOCYCLE: the child closing the loop is left out",
         "SELECT ID, LEVEL, CONNECT_BY_ISCYCLE, CONNECT_BY_ISLEAF, SYS_CONNECT_BY_PATH(ID, '/') FROM NOS "
         "START WITH ID = 1 CONNECT BY NOCYCLE PRIOR ID = PAI",
         {"1|1|0|0|'/1'", "2|2|0|0|'/1/2'", "3|3|1|0|'/1/2/3'", "4|4|0|1|'/1/2/3/4'"}},
        {"a row its own parent",
         "SELECT ID, CONNECT_BY_ISCYCLE FROM NOS START WITH ID = 7 CONNECT BY NOCYCLE PRIOR ID = PAI",
         {"7|1"}},
        {"a loop the hierarchy never reaches is no error",
         "SELECT ID, LEVEL FROM NOS START WITH ID = 8 CONNECT BY PRIOR ID = PAI",
         {"8|1", "9|2"}},
    });
    // Without NOCYCLE the loop must end in an error and not in an endless walk. CONNECT_BY_ISCYCLE
    // without NOCYCLE is refused for the form of the statement: from row 8 no loop would be met.
    expectErrors({
        {"a loop without NOCYCLE", "SELECT ID FROM NOS START WITH ID = 1 CONNECT BY PRIOR ID = PAI", "ORA-01436"},
        {"a row its own parent without NOCYCLE", "SELECT ID FROM NOS START WITH ID = 7 CONNECT BY PRIOR ID = PAI",
         "ORA-01436"},
        {"CONNECT_BY_ISCYCLE needs NOCYCLE",
         "SELECT CONNECT_BY_ISCYCLE FROM NOS START WITH ID = 8 CONNECT BY PRIOR ID = PAI", "ORA-30930"},
    });
}

// Oracle's errors and the forms refused by name
TEST_F(Hierarchies, RefuseWhatOracleRefusesAndWhatIsNotBuilt)
{
    // In the first case the separator is a blank and the root is 'De Haan', whose name holds one,
    // so the path could not be split again. The last literal is the character U+FDD0, a 0 and
    // U+FDD1 as UTF-8 bytes. It is cut into two C++ strings because a hex escape takes in all the
    // hex digits that follow, and "\x90" joined to the 0 would be read as one longer number.
    expectErrors({
        {"the separator inside a value",
         "SELECT SYS_CONNECT_BY_PATH(LAST_NAME, ' ') FROM HR.EMP START WITH EMPLOYEE_ID = 102 "
         "CONNECT BY PRIOR EMPLOYEE_ID = MANAGER_ID",
         "ORA-30004"},
        {"CONNECT_BY_ROOT in CONNECT BY",
         "SELECT LAST_NAME FROM HR.EMP CONNECT BY PRIOR EMPLOYEE_ID = MANAGER_ID AND CONNECT_BY_ROOT EMPLOYEE_ID = 100",
         "ORA-30007"},
        {"a sub-query in CONNECT BY",
         "SELECT LAST_NAME FROM HR.EMP CONNECT BY PRIOR EMPLOYEE_ID = (SELECT MAX(ID) FROM NOS)", "ORA-01473"},
        {"ORDER SIBLINGS BY without CONNECT BY", "SELECT LAST_NAME FROM HR.EMP ORDER SIBLINGS BY LAST_NAME", "ORA-30929"},
        {"LEVEL in a sub-query without its own CONNECT BY",
         "SELECT LAST_NAME, (SELECT LEVEL FROM DUAL) FROM HR.EMP CONNECT BY PRIOR EMPLOYEE_ID = MANAGER_ID", "ORA-01788"},
        {"over a join", "SELECT E.LAST_NAME FROM HR.EMP E, NOS N CONNECT BY PRIOR E.EMPLOYEE_ID = E.MANAGER_ID",
         "unsupported construct: CONNECT BY over a join"},
        {"SELECT *", "SELECT * FROM NOS CONNECT BY PRIOR ID = PAI", "unsupported construct: SELECT * in a hierarchical"},
        {"no PRIOR on a table", "SELECT LEVEL FROM NOS CONNECT BY LEVEL <= 2 AND ID > 0",
         "unsupported construct: CONNECT BY without PRIOR"},
        {"PRIOR in the select list", "SELECT PRIOR ID FROM NOS CONNECT BY PRIOR ID = PAI",
         "unsupported construct: PRIOR outside the CONNECT BY condition"},
        // a literal holding the mark of a hierarchy's rows must not become one
        {"the mark in a literal",
         "SELECT '\xef\xb7\x90"
         "0\xef\xb7\x91' FROM NOS CONNECT BY PRIOR ID = PAI",
         "invalid character U+FDD0"},
    });
}

// "IGNORE NULLS: FIRST_VALUE / LAST_VALUE return the first / last non-null value of the window
// frame; LAG / LEAD count only the rows whose value is not null"
TEST_F(OracleRules, AnalyticsIgnoringNulls)
{
    // Made here because this test alone uses it. The values 10 and 30 have NULLs before, between
    // and after them, so skipping NULLs changes the answer at the edges as well as in the middle.
    exec("CREATE TABLE VALS (K NUMBER(3), V NUMBER(5)); "
         "INSERT INTO VALS VALUES (1, NULL), (2, 10), (3, NULL), (4, 30), (5, NULL);");
    // For K = 5, LAG skips nothing and finds 30, and with offset 2 it passes over K = 3 and finds
    // 10. For K = 4, LEAD finds just a NULL ahead and returns its default, -1. In the sliding
    // frame of two rows K = 3 sees 10 and NULL and gives 10. RESPECT NULLS keeps the NULL of the
    // first row throughout. By MOD(K, 2) the odd rows hold nothing but NULLs, and K = 4 finds the
    // 10 of K = 2.
    expectRows({
        {"LAG and LEAD",
         "SELECT K, LAG(V) IGNORE NULLS OVER (ORDER BY K), LEAD(V, 1, -1) IGNORE NULLS OVER (ORDER BY K), "
         "LAG(V, 2) IGNORE NULLS OVER (ORDER BY K) FROM VALS ORDER BY K",
         {"1|NULL|10|NULL", "2|NULL|30|NULL", "3|10|30|NULL", "4|10|-1|NULL", "5|30|-1|10"}},
        {"FIRST_VALUE and LAST_VALUE, growing and sliding frames",
         "SELECT K, FIRST_VALUE(V IGNORE NULLS) OVER (ORDER BY K), LAST_VALUE(V IGNORE NULLS) OVER (ORDER BY K), "
         "FIRST_VALUE(V IGNORE NULLS) OVER (ORDER BY K ROWS BETWEEN 1 PRECEDING AND CURRENT ROW), "
         "FIRST_VALUE(V RESPECT NULLS) OVER (ORDER BY K) FROM VALS ORDER BY K",
         {"1|NULL|NULL|NULL|NULL", "2|10|10|10|NULL", "3|10|10|10|NULL", "4|10|30|30|NULL", "5|10|30|30|NULL"}},
        {"per partition",
         "SELECT K, LAG(V) IGNORE NULLS OVER (PARTITION BY MOD(K, 2) ORDER BY K) FROM VALS ORDER BY K",
         {"1|NULL", "2|NULL", "3|NULL", "4|10", "5|NULL"}},
    });
    // SUM leaves NULLs out anyway, yet the clause is refused by name and not dropped without a
    // word.
    expectErrors({{"IGNORE NULLS with another function", "SELECT SUM(V IGNORE NULLS) OVER () FROM VALS",
                   "unsupported construct: IGNORE NULLS with SUM"}});
}

} // namespace
} // namespace voran::oradialect::test
