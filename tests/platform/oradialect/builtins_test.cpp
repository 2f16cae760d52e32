// Facts of each built-in as Oracle's SQL Language Reference gives them, written here apart
// from the dialect's own table: how many arguments it takes, and what type its result has.
// The type shows in what Oracle does with the result: TO_CHAR writes a number with the
// session's decimal character and a date in NLS_DATE_FORMAT, and comparing with text
// converts the text to the other side's type.
#include "dialectfixture.h"

namespace voran::oradialect::test {
namespace {

struct Arity
{
    const char *name;
    int min, max;                             // max -1: no limit worth testing
    const char *args;                         // max (or, without a limit, three) valid arguments, comma-separated
    const char *form = "SELECT %1 FROM DUAL"; // where the call goes
};

// A call with the first n of the arguments; the one past the last repeats the last.
QString callWith(const Arity &a, int n)
{
    QStringList all = QString::fromUtf8(a.args).split(QStringLiteral("; "));
    while (all.size() < n)
        all << all.back();
    return QString::fromUtf8(a.form).arg(QString::fromLatin1(a.name) + u'('
                                         + QStringList(all.mid(0, n)).join(QStringLiteral(", ")) + u')');
}

const Arity kArities[] = {
    {"COUNT", 1, 1, "VALOR", "SELECT %1 FROM ITEM"},
    {"SUM", 1, 1, "VALOR", "SELECT %1 FROM ITEM"},
    {"AVG", 1, 1, "VALOR", "SELECT %1 FROM ITEM"},
    {"MIN", 1, 1, "VALOR", "SELECT %1 FROM ITEM"},
    {"MAX", 1, 1, "VALOR", "SELECT %1 FROM ITEM"},
    {"ROW_NUMBER", 0, 0, "1", "SELECT %1 OVER (ORDER BY ID) FROM ITEM"},
    {"RANK", 0, 0, "1", "SELECT %1 OVER (ORDER BY ID) FROM ITEM"},
    {"DENSE_RANK", 0, 0, "1", "SELECT %1 OVER (ORDER BY ID) FROM ITEM"},
    {"CUME_DIST", 0, 0, "1", "SELECT %1 OVER (ORDER BY ID) FROM ITEM"},
    {"PERCENT_RANK", 0, 0, "1", "SELECT %1 OVER (ORDER BY ID) FROM ITEM"},
    {"NTILE", 1, 1, "2", "SELECT %1 OVER (ORDER BY ID) FROM ITEM"},
    {"LAG", 1, 3, "VALOR; 1; 0", "SELECT %1 OVER (ORDER BY ID) FROM ITEM"},
    {"LEAD", 1, 3, "VALOR; 1; 0", "SELECT %1 OVER (ORDER BY ID) FROM ITEM"},
    {"FIRST_VALUE", 1, 1, "VALOR", "SELECT %1 OVER (ORDER BY ID) FROM ITEM"},
    {"LAST_VALUE", 1, 1, "VALOR", "SELECT %1 OVER (ORDER BY ID) FROM ITEM"},
    {"LISTAGG", 1, 2, "GRUPO; '-'", "SELECT %1 WITHIN GROUP (ORDER BY ID) FROM ITEM"},
    {"WM_CONCAT", 1, 1, "GRUPO", "SELECT %1 FROM ITEM"},
    {"NVL", 2, 2, "NULL; 1"},
    {"NVL2", 3, 3, "NULL; 1; 2"},
    {"COALESCE", 2, -1, "NULL; 1; 2"},
    {"NULLIF", 2, 2, "1; 2"},
    {"DECODE", 3, -1, "1; 1; 'um'"},
    {"GREATEST", 1, -1, "1; 3; 2"},
    {"LEAST", 1, -1, "1; 3; 2"},
    {"CONCAT", 2, 2, "'a'; 'b'"},
    {"SUBSTR", 2, 3, "'abc'; 2; 1"},
    {"LENGTH", 1, 1, "'abc'"},
    {"LTRIM", 1, 2, "'xab'; 'x'"},
    {"RTRIM", 1, 2, "'abx'; 'x'"},
    {"REPLACE", 2, 3, "'abc'; 'b'; 'x'"},
    {"TO_CHAR", 1, 3, "1234.5; 'FM9999D0'; 'NLS_NUMERIC_CHARACTERS = ''.,'''"},
    {"TO_NUMBER", 1, 3, "'1,5'; '9D9'; 'NLS_NUMERIC_CHARACTERS = '',.'''"},
    {"TO_DATE", 1, 3, "'05/03/2024'; 'DD/MM/YYYY'; 'NLS_DATE_LANGUAGE = AMERICAN'"},
    {"TRUNC", 1, 2, "2.57; 1"},
    {"ROUND", 1, 2, "2.57; 1"},
    {"UPPER", 1, 1, "'a'"},
    {"LOWER", 1, 1, "'A'"},
    {"INITCAP", 1, 1, "'ab cd'"},
    {"INSTR", 2, 4, "'banana'; 'a'; 1; 2"},
    {"LPAD", 2, 3, "'1'; 3; '0'"},
    {"RPAD", 2, 3, "'1'; 3; '0'"},
    {"MOD", 2, 2, "7; 4"},
    {"ABS", 1, 1, "-2"},
    {"FLOOR", 1, 1, "2.5"},
    {"CEIL", 1, 1, "2.5"},
    {"SIGN", 1, 1, "-2"},
    {"ADD_MONTHS", 2, 2, "DATE '2024-01-31'; 1"},
    {"LAST_DAY", 1, 1, "DATE '2024-02-01'"},
    {"CHR", 1, 1, "65"},
    {"POWER", 2, 2, "2; 3"},
    {"SQRT", 1, 1, "4"},
    {"EXP", 1, 1, "0"},
    {"LN", 1, 1, "1"},
    {"LOG", 2, 2, "2; 8"},
    {"REMAINDER", 2, 2, "11; 4"},
    {"BITAND", 2, 2, "6; 3"},
    {"ASCII", 1, 1, "'A'"},
    {"TRANSLATE", 3, 3, "'abc'; 'b'; 'x'"},
    {"MONTHS_BETWEEN", 2, 2, "DATE '2024-03-05'; DATE '2024-01-05'"},
    {"NEXT_DAY", 2, 2, "DATE '2024-03-01'; 'TUESDAY'"},
};

class Builtins : public DialectFixture
{
};

// Each built-in runs with its fewest and its most arguments, and refuses one fewer and
// one more by name before SQLite sees the statement.
TEST_F(Builtins, TakeOracleArgumentCounts)
{
    for (const Arity &a : kArities) {
        SCOPED_TRACE(a.name);
        const QString wrong = QStringLiteral("wrong number of arguments for %1").arg(QString::fromLatin1(a.name));
        for (int n : {a.min, a.max < 0 ? 3 : a.max})
            EXPECT_EQ(failure(callWith(a, n)), QStringLiteral("<no error>")) << n << " arguments";
        if (a.min > 0) {
            EXPECT_EQ(failure(callWith(a, a.min - 1)), wrong) << a.min - 1 << " arguments";
        }
        if (a.max >= 0) {
            EXPECT_EQ(failure(callWith(a, a.max + 1)), wrong) << a.max + 1 << " arguments";
        }
    }
    EXPECT_EQ(failure(QStringLiteral("SELECT SYSDATE() FROM DUAL")), QStringLiteral("SYSDATE takes no argument list"));
    EXPECT_EQ(failure(QStringLiteral("SELECT USER() FROM DUAL")), QStringLiteral("USER takes no argument list"));
}

struct Typed
{
    const char *expr;  // the call
    const char *other; // compared with it: text, or a number for a function of text
    const char *row;   // TO_CHAR of the call, then whether the comparison holds
    const char *from = "DUAL";
};

// The session writes numbers with a decimal comma and dates as DD/MM/YYYY.
const Typed kTyped[] = {
    // numbers: text compared with them is read as a number
    {"INSTR('banana', 'n')", "'03'", "'3'|'y'"},
    {"INSTR('banana', 'a', 1, 3)", "' 6'", "'6'|'y'"},
    {"LENGTH('abc')", "'03'", "'3'|'y'"},
    {"MOD(7, 4)", "'3,0'", "'3'|'y'"},
    {"MOD(7.5, 2)", "'1,50'", "'1,5'|'y'"},
    {"ABS(-2.5)", "'02,5'", "'2,5'|'y'"},
    {"FLOOR(3.7)", "'03'", "'3'|'y'"},
    {"CEIL(2.1)", "'03'", "'3'|'y'"},
    {"SIGN(-2)", "'-01'", "'-1'|'y'"},
    {"POWER(2, -1)", "'0,50'", "',5'|'y'"},
    {"SQRT(2.25)", "'1,50'", "'1,5'|'y'"},
    {"EXP(0)", "'01'", "'1'|'y'"},
    {"LN(1)", "'00'", "'0'|'y'"},
    {"LOG(2, 8)", "'03'", "'3'|'y'"},
    {"REMAINDER(11, 4)", "'-01'", "'-1'|'y'"},
    {"BITAND(7, 3)", "'03'", "'3'|'y'"},
    {"ASCII('3')", "'051'", "'51'|'y'"},
    {"MONTHS_BETWEEN(DATE '2024-06-05', DATE '2024-03-05')", "'03'", "'3'|'y'"},
    {"TO_NUMBER('2,5')", "'02,50'", "'2,5'|'y'"},
    {"ROUND(2.45, 1)", "'2,50'", "'2,5'|'y'"},
    {"TRUNC(2.57, 1)", "'2,50'", "'2,5'|'y'"},
    {"EXTRACT(MONTH FROM DATE '2024-03-05')", "'03'", "'3'|'y'"},
    {"COUNT(*)", "'04'", "'4'|'y'", "ITEM"},
    {"SUM(VALOR)", "'023'", "'23'|'y'", "ITEM"},
    {"AVG(VALOR)", "'5,750'", "'5,75'|'y'", "ITEM"},
    // text: a number compared with it reads the text as a number
    {"UPPER('01')", "1", "'01'|'y'"},
    {"LOWER('01')", "1", "'01'|'y'"},
    {"INITCAP('01')", "1", "'01'|'y'"},
    {"LPAD('1', 2, '0')", "1", "'01'|'y'"},
    {"RPAD('0', 2, '1')", "1", "'01'|'y'"},
    {"SUBSTR('x01', 2)", "1", "'01'|'y'"},
    {"REPLACE('x01', 'x')", "1", "'01'|'y'"},
    {"TRIM(' 01 ')", "1", "'01'|'y'"},
    {"TRIM('x' FROM 'x01x')", "1", "'01'|'y'"},
    {"LTRIM('x01', 'x')", "1", "'01'|'y'"},
    {"RTRIM('01x', 'x')", "1", "'01'|'y'"},
    {"TRANSLATE('x1', 'x', '0')", "1", "'01'|'y'"},
    {"CHR(49)", "1", "'1'|'y'"},
    {"CONCAT('0', '1')", "1", "'01'|'y'"},
    {"TO_CHAR(1, 'FM09')", "1", "'01'|'y'"},
    {"LISTAGG(ID, '') WITHIN GROUP (ORDER BY ID)", "12", "'12'|'y'", "ITEM WHERE ID <= 2"},
    // dates: text compared with them is read in NLS_DATE_FORMAT
    {"ADD_MONTHS(DATE '2024-02-05', 1)", "'05/03/2024'", "'05/03/2024'|'y'"},
    {"LAST_DAY(DATE '2024-03-01')", "'31/03/2024'", "'31/03/2024'|'y'"},
    {"NEXT_DAY(DATE '2024-03-01', 'TUESDAY')", "'05/03/2024'", "'05/03/2024'|'y'"},
    {"TO_DATE('5/3/2024', 'DD/MM/YYYY')", "'05/03/2024'", "'05/03/2024'|'y'"},
    {"TRUNC(TO_DATE('05/03/2024 10:00', 'DD/MM/YYYY HH24:MI'))", "'05/03/2024'", "'05/03/2024'|'y'"},
    {"ROUND(TO_DATE('05/03/2024 10:00', 'DD/MM/YYYY HH24:MI'))", "'05/03/2024'", "'05/03/2024'|'y'"},
};

TEST_F(Builtins, ResultsHaveOracleTypes)
{
    for (const Typed &t : kTyped) {
        SCOPED_TRACE(t.expr);
        const QString e = QString::fromUtf8(t.expr);
        const QString sql = QStringLiteral("SELECT TO_CHAR(%1), CASE WHEN %1 = %2 THEN 'y' ELSE 'n' END FROM %3")
                                .arg(e, QString::fromUtf8(t.other), QString::fromUtf8(t.from));
        try {
            EXPECT_EQ(run(sql), QStringList{QString::fromUtf8(t.row)});
        } catch (const std::exception &x) {
            ADD_FAILURE() << x.what();
        }
    }
}

// Analytic results that are fractions are written as Oracle writes a fraction, not as
// SQLite's text of a real number.
TEST_F(Builtins, FractionalAnalyticsAreNumbers)
{
    EXPECT_EQ(
        run(QStringLiteral("SELECT TO_CHAR(CUME_DIST() OVER (ORDER BY ID)), TO_CHAR(ROW_NUMBER() OVER (ORDER BY ID)) "
                           "FROM ITEM ORDER BY ID")),
        (QStringList{QStringLiteral("',25'|'1'"), QStringLiteral("',5'|'2'"), QStringLiteral("',75'|'3'"),
                     QStringLiteral("'1'|'4'")}));
    EXPECT_EQ(
        run(QStringLiteral("SELECT TO_CHAR(PERCENT_RANK() OVER (ORDER BY ID)) FROM ITEM WHERE ID <= 3 ORDER BY ID")),
        (QStringList{QStringLiteral("'0'"), QStringLiteral("',5'"), QStringLiteral("'1'")}));
}

} // namespace
} // namespace voran::oradialect::test
