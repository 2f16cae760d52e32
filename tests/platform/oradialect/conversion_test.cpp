// Oracle's implicit conversion when a number meets a text in a comparison: the text becomes a
// number (ORA-01722 when it is none). Every case runs with literals, with sub-query columns,
// with table columns and with binds: the translator treats each differently, so a case that
// holds for literals alone proves nothing about columns.
#include "dialectfixture.h"

#include <QVariant>

namespace voran::oradialect::test {
namespace {

// One row drives up to eight forms of the same comparison. The result is matched as a prefix, so
// "ORA-01722" stands for the whole message that follows it.
struct Cmp
{
    const char *left; // an Oracle literal: 10, 7.0, '10', NULL
    const char *op;
    const char *right;
    const char *result;     // "1" true, "0" false, "NULL" unknown, or the start of Oracle's error
    // False drops only the "two columns" form; the other seven still run for the row.
    bool columnPair = true; // also holds with a NUMBER column against a VARCHAR2 column
    // the result when the text is a VARCHAR2 table column (nullptr: the same)
    const char *textColumn = nullptr;
};

// The fixture's session reads numbers with a decimal comma.
const Cmp kComparisons[] = {
    {"10", "=", "'10'", "1"},
    {"'7'", "=", "7.0", "1"},
    {"10", "=", "'010'", "1"},
    {"10", "<>", "'10'", "0"},
    {"10", "<", "'9'", "0"}, // as texts '10' < '9'
    {"'10'", ">", "9", "1"},
    {"'9'", ">=", "10", "0"},
    {"2", "<=", "' 2 '", "1"},
    {"-3", "=", "'-3'", "1"},
    {"1.5", "=", "'1,5'", "1", false, "unsupported construct: text '1,5'"},
    {"'0,25'", "<", "1", "1", false, "unsupported construct: text '0,25'"},
    {"10", "=", "'abc'", "ORA-01722", false},
    {"'x1'", "<", "5", "ORA-01722", false},
    {"1.5", "=", "'1.5'", "ORA-01722", false}, // '.' is no decimal character here
    {"NULL", "=", "'10'", "NULL"},
    {"10", "=", "NULL", "NULL"},
    {"'abc'", "=", "'abc'", "1"},
    {"'10'", "<", "'9'", "1"}, // two texts compare as texts
    {"10", ">", "9", "1"},
};

// NULL counts as no number, like a quoted text, so its table column is declared VARCHAR2.
bool isNumberLiteral(const QString &l) { return !l.startsWith(u'\'') && l != u"NULL"; }

QString declaredType(const QString &literal)
{
    // Three decimals hold every number in the table unrounded. The row 10 = NULL thus sets a
    // NUMBER column against a VARCHAR2 column that holds NULL.
    return isNumberLiteral(literal) ? QStringLiteral("NUMBER(10,3)") : QStringLiteral("VARCHAR2(20)");
}

// Turns the literal into the value a program would bind, with the type that prepareBound()
// switches on: NULL gives an empty QVariant, '10' the text 10, 7.0 a double and 10 a 64-bit
// integer.
QVariant bindValue(const QString &literal)
{
    if (literal == u"NULL")
        return QVariant();
    // The quote is tested before the point, so '1.5' stays a text and does not become a double.
    // Only the outer quotes are cut off: '10' has four characters, and mid(1, 2) leaves 10. A
    // doubled quote inside would stay doubled.
    if (literal.startsWith(u'\''))
        return literal.mid(1, literal.size() - 2);
    if (literal.contains(u'.'))
        return literal.toDouble();
    return literal.toLongLong();
}

// Adds no SetUp of its own, so each test starts with the fixture's fresh database and its decimal
// comma.
class Conversion : public DialectFixture
{
protected:
    // the three-valued result of a condition, or the error
    QString truth(const QString &condition, const QString &from, const Binds &binds = {})
    {
        // The condition is asked twice because unknown is neither true nor false: for NULL = '10'
        // both WHEN branches fail, the CASE has no ELSE, and the NULL it yields is rendered as
        // "NULL". Both values go through one arg() call, so a percent sign in the condition would
        // not be filled again.
        const QString sql =
            QStringLiteral("SELECT CASE WHEN %1 THEN 1 WHEN NOT (%1) THEN 0 END FROM %2").arg(condition, from);
        try {
            const QStringList rows = run(sql, binds);
            // Any row count but one gives a text starting with "rows: ", which matches no expected
            // result, so the check fails and shows what came back.
            return rows.size() == 1 ? rows.front() : QStringLiteral("rows: ") + rows.join(u',');
        } catch (const std::exception &e) {
            // An error is returned as text like any other result, so one prefix check serves
            // values and errors alike.
            return QString::fromUtf8(e.what());
        }
    }
};

TEST_F(Conversion, NumberAgainstTextInEveryForm)
{
    int table = 0;
    for (const Cmp &c : kComparisons) {
        const QString l = QString::fromUtf8(c.left), r = QString::fromUtf8(c.right), op = QString::fromUtf8(c.op);
        const QString expected = QString::fromUtf8(c.result);
        // Each case needs a table of its own, CMP1, CMP2 and so on, because the column types
        // change with the literals and no table is dropped before the test ends.
        const QString t = QStringLiteral("CMP%1").arg(++table);
        // This goes to SQLite directly, without the translator. The temporary byte array lives
        // until the end of the whole statement, so the pointer stays valid during exec().
        exec(QStringLiteral("CREATE TABLE %1 (A %2, B %3); INSERT INTO %1 VALUES (%4, %5);")
                 .arg(t, declaredType(l), declaredType(r), l, r)
                 .toUtf8()
                 .constData());
        // textColumn marks the forms where a VARCHAR2 table column meets a literal, the only ones
        // that may take their expected result from Cmp::textColumn.
        struct Form
        {
            const char *name;
            QString condition;
            QString from;
            Binds binds;
            bool textColumn = false;
        };
        // "sub-query columns" uses the same condition, A op B, as "two columns" below; only the
        // FROM clause differs. The two single-column forms set textColumn from the side that is
        // read from the table.
        std::vector<Form> forms = {
            {"literals", l + u' ' + op + u' ' + r, QStringLiteral("DUAL"), {}},
            {"sub-query columns",
             QStringLiteral("A ") + op + QStringLiteral(" B"),
             QStringLiteral("(SELECT %1 A, %2 B FROM DUAL)").arg(l, r),
             {}},
            {"column and literal", QStringLiteral("A ") + op + u' ' + r, t, {}, !isNumberLiteral(l)},
            {"literal and column", l + u' ' + op + QStringLiteral(" B"), t, {}, !isNumberLiteral(r)},
            {"binds",
             QStringLiteral(":A ") + op + QStringLiteral(" :B"),
             QStringLiteral("DUAL"),
             {{"A", bindValue(l)}, {"B", bindValue(r)}}},
            {"bind and literal", QStringLiteral(":A ") + op + u' ' + r, QStringLiteral("DUAL"), {{"A", bindValue(l)}}},
            {"sub-query column and literal",
             QStringLiteral("X.A ") + op + u' ' + r,
             QStringLiteral("(SELECT %1 A FROM DUAL) X").arg(l),
             {}},
        };
        if (c.columnPair)
            forms.push_back({"two columns", QStringLiteral("A ") + op + QStringLiteral(" B"), t, {}});
        for (const Form &f : forms) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3 as %4").arg(l, op, r, QString::fromUtf8(f.name)).toStdString());
            const QString got = truth(f.condition, f.from, f.binds);
            // For 1.5 = '1,5' the form "literal and column" reads the text from the table and
            // wants the "unsupported construct" error, while "column and literal" reads the number
            // there and still wants 1.
            const QString want = f.textColumn && c.textColumn ? QString::fromUtf8(c.textColumn) : expected;
            // run() appends " in: " and the SQL to its errors, so equality could not hold for
            // them.
            EXPECT_TRUE(got.startsWith(want)) << got.toStdString();
        }
    }
}

// A VARCHAR2 column compared with a number keeps its index, and still compares as numbers.
TEST_F(Conversion, TextColumnAgainstNumberCountsNumericMatches)
{
    // Three spellings of seven, two other numbers and a NULL. The NULL matches no condition below,
    // so five rows at most can count.
    exec("CREATE TABLE CODIGO (C VARCHAR2(10)); CREATE INDEX CODIGO_C ON CODIGO (C);"
         "INSERT INTO CODIGO VALUES ('7'), ('07'), (' 7'), ('70'), ('8'), (NULL);");
    // '7', '07' and ' 7' are all seven as numbers; compared as texts only the first would match.
    EXPECT_EQ(run(QStringLiteral("SELECT COUNT(*) FROM CODIGO WHERE C = 7")), QStringList{"3"});
    // The three sevens and '8' are below 10. As texts '8' would sort after '10' and be lost.
    EXPECT_EQ(run(QStringLiteral("SELECT COUNT(*) FROM CODIGO WHERE C < 10")), QStringList{"4"});
    EXPECT_EQ(run(QStringLiteral("SELECT COUNT(*) FROM CODIGO WHERE C IN (8, 70)")), QStringList{"2"});
    EXPECT_EQ(run(QStringLiteral("SELECT COUNT(*) FROM CODIGO WHERE C BETWEEN 7 AND 8")), QStringList{"4"});
    // From here one row is no number, and a query that has to convert it must fail even though
    // other rows match.
    exec("INSERT INTO CODIGO VALUES ('sete')");
    EXPECT_TRUE(failure(QStringLiteral("SELECT COUNT(*) FROM CODIGO WHERE C = 7")).contains(u"ORA-01722"));
    EXPECT_TRUE(failure(QStringLiteral("SELECT COUNT(*) FROM CODIGO WHERE C > 7")).contains(u"ORA-01722"));
}

// Statements: the issue's own examples, IN, BETWEEN, DECODE, CASE and GREATEST/LEAST.
TEST_F(Conversion, StatementsConvertAsOracleDoes)
{
    // 'abc' in U spoils only statements that convert U of the second row; '2,1' in the first reads
    // as 2.1 with the session's decimal comma.
    exec("CREATE TABLE MISTO (N NUMBER(10,3), T VARCHAR2(20), U VARCHAR2(20));"
         "INSERT INTO MISTO VALUES (10, '10', '2,1'), (2, '2', 'abc');");
    // Several rows are chosen so that the wrong class gives another answer. Of 10 and 2, n > '9'
    // keeps 10 by number and nothing by text. DECODE(10, '010', ...) compares the texts '10' and
    // '010' and falls to 'outro', while GREATEST('2', 10) compares texts and gives '2'.
    const struct
    {
        const char *sql;
        // The rendered rows in order, or a single entry starting with "ORA-" for a statement that
        // must fail.
        QStringList rows;
    } cases[] = {
        {"SELECT COUNT(*) FROM (SELECT 10 n FROM DUAL) WHERE n = '10'", {"1"}},
        {"SELECT COUNT(*) FROM (SELECT '7' t FROM DUAL) WHERE t = 7.0", {"1"}},
        {"SELECT COUNT(*) FROM (SELECT 10 n FROM DUAL UNION ALL SELECT 2 FROM DUAL) WHERE n > '9'", {"1"}},
        {"WITH W AS (SELECT '010' T FROM DUAL) SELECT COUNT(*) FROM W WHERE T = 10", {"1"}},
        {"SELECT (SELECT COUNT(*) FROM DUAL WHERE 10 IN ('010', 'x1')) FROM DUAL", {"1"}}, // stops at the match
        {"SELECT COUNT(*) FROM MISTO WHERE N IN ('10', '2')", {"2"}},
        {"SELECT COUNT(*) FROM MISTO WHERE T IN (10, 3)", {"1"}},
        {"SELECT COUNT(*) FROM MISTO WHERE '10' NOT IN (N)", {"1"}},
        {"SELECT COUNT(*) FROM DUAL WHERE 10 IN (SELECT '010' FROM DUAL)", {"1"}},
        {"SELECT COUNT(*) FROM DUAL WHERE '7' IN (SELECT 7 FROM DUAL UNION ALL SELECT 8 FROM DUAL)", {"1"}},
        {"SELECT COUNT(*) FROM MISTO WHERE T IN (SELECT 10 FROM DUAL)", {"1"}},
        {"SELECT COUNT(*) FROM MISTO WHERE N NOT IN (SELECT '10' FROM DUAL)", {"1"}},
        {"SELECT COUNT(*) FROM MISTO WHERE T IN (SELECT N FROM MISTO)", {"2"}},
        {"SELECT COUNT(*) FROM DUAL WHERE 10 IN (SELECT 'x' FROM DUAL)", {"ORA-01722"}},
        {"SELECT COUNT(*) FROM (SELECT '9' T FROM DUAL) WHERE T BETWEEN 8 AND 10", {"1"}},
        {"SELECT COUNT(*) FROM (SELECT 9 N FROM DUAL) WHERE N NOT BETWEEN '10' AND '80'", {"1"}},
        {"SELECT COUNT(*) FROM MISTO WHERE T BETWEEN 3 AND 10", {"1"}},
        // DECODE compares in the class of its first search value
        {"SELECT DECODE('010', 10, 'num', 'outro'), DECODE(10, '10', 'txt', 'outro'), DECODE(10, '010', 'txt', "
         "'outro') FROM DUAL",
         {"'num'|'txt'|'outro'"}},
        {"SELECT DECODE(T, 10, 'dez', 2, 'dois') FROM MISTO ORDER BY N", {"'dois'", "'dez'"}},
        {"SELECT DECODE(N, '10', 'dez', 'outro') FROM MISTO ORDER BY N", {"'outro'", "'dez'"}},
        {"SELECT DECODE(X.T, 10, 'dez', NULL, 'nulo', 'outro') FROM (SELECT '10' T FROM DUAL UNION ALL SELECT NULL "
         "FROM DUAL) X",
         {"'dez'", "'nulo'"}},
        {"SELECT CASE WHEN T > 9 THEN 'maior' ELSE 'menor' END FROM MISTO ORDER BY N", {"'menor'", "'maior'"}},
        // GREATEST / LEAST take the first argument's class
        {"SELECT GREATEST(1, '3.925', '2.4') FROM DUAL", {"ORA-01722"}},
        {"SELECT LEAST(1, '2,1', ',000832'), GREATEST('2', 10), GREATEST(2, '10') FROM DUAL", {"0.000832|'2'|10"}},
        {"SELECT LEAST(N, U) FROM MISTO WHERE N = 10", {"2.1"}},
        {"SELECT GREATEST(T, N) FROM MISTO ORDER BY N", {"'2'", "'10'"}},
        {"SELECT GREATEST(X.A, '9') FROM (SELECT 10 A FROM DUAL) X", {"10"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        const QString sql = QString::fromUtf8(c.sql);
        // The size is tested first so that front() is not called on an empty list. The second
        // failure() call runs only when the check has failed, to print the message.
        if (c.rows.size() == 1 && c.rows.front().startsWith(u"ORA-"))
            EXPECT_TRUE(failure(sql).contains(c.rows.front())) << failure(sql).toStdString();
        else
            EXPECT_EQ(run(sql), c.rows);
    }
    // The same LEAST gave 2.1 above with N = 10; without that filter the second row is read too,
    // and its 'abc' cannot become a number.
    EXPECT_TRUE(failure(QStringLiteral("SELECT LEAST(N, U) FROM MISTO")).contains(u"ORA-01722"));
    // A simple CASE does not convert between classes as DECODE does: 10 against '10' is an error
    // here, not a match.
    EXPECT_TRUE(failure(QStringLiteral("SELECT CASE 10 WHEN '10' THEN 1 END FROM DUAL")).contains(u"ORA-00932"));
}

TEST_F(Conversion, DecimalCommaTextAgainstATableColumnIsRefusedByName)
{
    // With the session's comma this text equals 1.5, yet from a table column it is refused rather
    // than silently left out of the count.
    exec("CREATE TABLE TEXTO (T VARCHAR2(20)); INSERT INTO TEXTO VALUES ('1,5');");
    const QString f = failure(QStringLiteral("SELECT COUNT(*) FROM TEXTO WHERE T = 1.5"));
    // Both parts are required: the refusal itself and the text that caused it. Had the query
    // succeeded, failure() would return "<no error>", which holds neither.
    EXPECT_TRUE(f.contains(u"unsupported") && f.contains(u"'1,5'")) << f.toStdString();
}

} // namespace
} // namespace voran::oradialect::test
