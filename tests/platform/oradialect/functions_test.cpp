// Built-in functions against the examples of Oracle's SQL Language Reference and cases taken
// from its definitions. Each case runs once with literals and once with every literal moved
// into a column of a one-row table, since the translator treats the two differently.
#include "dialectfixture.h"

#include <QRegularExpression>

namespace voran::oradialect::test {
namespace {

// Checks the results and errors of built-in functions by running small SELECT statements and
// comparing their rendered outcome, as text, with a table of expectations. A first table pairs
// whole statements with results; each statement runs as written and, unless its entry opts out,
// again after withColumns has moved its literals into a table of its own. A second table lists
// date units, and its test builds the TRUNC and ROUND statements itself, over a stored date and a
// computed one. Both paths go through outcome, which turns rows and exceptions alike into one
// string, so an expected error is written just like an expected value.
struct Example
{
    // Has to contain the exact text FROM DUAL, because withColumns swaps that text for the name of
    // its new table.
    const char *sql;     // SELECT ... FROM DUAL
    // Columns are separated by '|'. Text and dates stand in single quotes, numbers are bare with a
    // '.' whatever the session's decimal character, and a null is the bare word NULL.
    const char *result;  // rendered row, or the start of the error
    // Without the opt-out, the sizes in CAST('1,5' AS NUMBER), CAST(1.256 AS NUMBER(5,2)) would
    // match as literals too, and the second type would become NUMBER(C3,C4). An entry with no
    // literal at all also needs false, since its table would have no columns.
    bool columns = true; // false: the literals must stay literals (CAST sizes)
};

// Some results need working out. REMAINDER rounds the quotient to the nearest integer, ties to
// even: 14/4 = 3.5 goes to 4, so 14 - 16 = -2, while 10/4 = 2.5 goes to 2 and leaves 2. ASCII('Ç')
// is the two UTF-8 bytes C3 87 read as one number, 195 * 256 + 135 = 50055. MONTHS_BETWEEN counts
// leftover days in 31sts, so 2 February against 1 January gives 1 + 1/31, but two month ends give
// a whole number.
const Example kExamples[] = {
    // the reference's examples
    {"SELECT POWER(3, 2) FROM DUAL", "9"},
    {"SELECT ROUND(SQRT(26), 8) FROM DUAL", "5.09901951"},
    {"SELECT ROUND(EXP(4), 5) FROM DUAL", "54.59815"},
    {"SELECT ROUND(LN(95), 8) FROM DUAL", "4.55387689"},
    {"SELECT LOG(10, 100) FROM DUAL", "2"},
    {"SELECT BITAND(6, 3) FROM DUAL", "2"},
    {"SELECT ASCII(SUBSTR('Ladd', 1, 1)) FROM DUAL", "76"},
    {"SELECT TRANSLATE('SQL*Plus User''s Guide', ' */''', '___') FROM DUAL", "'SQL_Plus_Users_Guide'"},
    {"SELECT TRANSLATE('2KRW229', '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', '9999999999XXXXXXXXXXXXXXXXXXXXXXXXXX') FROM "
     "DUAL",
     "'9XXX999'"},
    {"SELECT TRANSLATE('2KRW229', '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', '0123456789') FROM DUAL", "'2229'"},
    {"SELECT ROUND(MONTHS_BETWEEN(TO_DATE('02-02-1995', 'MM-DD-YYYY'), TO_DATE('01-01-1995', 'MM-DD-YYYY')), 8) FROM "
     "DUAL",
     "1.03225806"},
    {"SELECT NEXT_DAY(TO_DATE('15-OCT-2009', 'DD-MON-YYYY'), 'TUESDAY') FROM DUAL", "'2009-10-20 00:00:00'"},
    {"SELECT EXTRACT(YEAR FROM DATE '1998-03-07') FROM DUAL", "1998"},
    {"SELECT ROUND(TO_DATE('27-OCT-00', 'DD-MON-YY'), 'YEAR') FROM DUAL", "'2001-01-01 00:00:00'"},
    {"SELECT TO_DATE('January 15, 1989, 11:00 A.M.', 'Month dd, YYYY, HH:MI A.M.', 'NLS_DATE_LANGUAGE = American') "
     "FROM DUAL",
     "'1989-01-15 11:00:00'"},
    {"SELECT TO_CHAR(-10000, 'L99G999D99MI', 'NLS_NUMERIC_CHARACTERS = '',.'' NLS_CURRENCY = ''AusDollars'' ') FROM "
     "DUAL",
     "'AusDollars10.000,00-'"},
    {"SELECT TO_NUMBER('-AusDollars100', 'L9G999D99', ' NLS_NUMERIC_CHARACTERS = '',.'' NLS_CURRENCY = ''AusDollars'' "
     "') FROM DUAL",
     "-100"},
    {"SELECT TRUNC(TO_DATE('27-OCT-92', 'DD-MON-YY'), 'YEAR') FROM DUAL", "'2092-01-01 00:00:00'"},
    // from the definitions
    {"SELECT POWER(2, -1), POWER(-2, 3), SQRT(0), LOG(2, 8) FROM DUAL", "0.5|-8|0|3"},
    {"SELECT POWER(-8, 0.5) FROM DUAL", "ORA-01428"},
    {"SELECT LN(0) FROM DUAL", "ORA-01428"},
    {"SELECT SQRT('abc') FROM DUAL", "ORA-01722"},
    {"SELECT REMAINDER(11, 4), REMAINDER(10, 4), REMAINDER(-11, 4), REMAINDER(14, 4), REMAINDER(5.5, 2) FROM DUAL",
     "-1|2|1|-2|-0.5"},
    {"SELECT BITAND(12, 10), BITAND(NULL, 1) FROM DUAL", "8|NULL"},
    {"SELECT ASCII('a'), ASCII('Ç'), ASCII(NULL), CHR(ASCII('Ç')) FROM DUAL", "97|50055|NULL|'Ç'"},
    {"SELECT TRANSLATE('açúcar', 'çú', 'cu'), TRANSLATE('abc', 'b', NULL), TRANSLATE('abc', 'abc', 'x') FROM DUAL",
     "'acucar'|NULL|'x'"},
    {"SELECT MONTHS_BETWEEN(TO_DATE('31/03/2024', 'DD/MM/YYYY'), TO_DATE('29/02/2024', 'DD/MM/YYYY')), "
     "MONTHS_BETWEEN(TO_DATE('05/01/2024', 'DD/MM/YYYY'), TO_DATE('05/03/2024', 'DD/MM/YYYY')) FROM DUAL",
     "1|-2"},
    {"SELECT NEXT_DAY(TO_DATE('05/03/2024 10:00', 'DD/MM/YYYY HH24:MI'), 'tue'), NEXT_DAY('05/03/2024', 'SUNDAY') FROM "
     "DUAL",
     "'2024-03-12 10:00:00'|'2024-03-10 00:00:00'"},
    {"SELECT NEXT_DAY(TO_DATE('05/03/2024', 'DD/MM/YYYY'), 'TERÇA') FROM DUAL", "ORA-01846"},
    {"SELECT LAST_DAY(TO_DATE('10/02/2024', 'DD/MM/YYYY')), LAST_DAY(TO_DATE('10/02/2023', 'DD/MM/YYYY')) FROM DUAL",
     "'2024-02-29 00:00:00'|'2023-02-28 00:00:00'"},
    {"SELECT EXTRACT(MONTH FROM TO_DATE('06/03/2024', 'DD/MM/YYYY')), EXTRACT(DAY FROM TO_DATE('06/03/2024', "
     "'DD/MM/YYYY')) FROM DUAL",
     "3|6"},
    {"SELECT EXTRACT(HOUR FROM TO_DATE('06/03/2024', 'DD/MM/YYYY')) FROM DUAL", "ORA-30076"},
    {"SELECT TO_CHAR(1234.5, 'FM9G999D00', 'NLS_NUMERIC_CHARACTERS = ''.,'''), TO_CHAR(0.5, 'FM0D0', "
     "'nls_numeric_characters=\".,\"') FROM DUAL",
     "'1,234.50'|'0.5'"},
    {"SELECT TO_NUMBER('1.234,5', '9G999D9', 'NLS_NUMERIC_CHARACTERS = '',.'''), TO_NUMBER('1,234.5', '9G999D9', "
     "'NLS_NUMERIC_CHARACTERS = ''.,''') FROM DUAL",
     "1234.5|1234.5"},
    {"SELECT TO_CHAR(DATE '2024-03-05', 'DD Mon', 'NLS_DATE_LANGUAGE = ENGLISH') FROM DUAL", "'05 Mar'"},
    {"SELECT TO_CHAR(DATE '2024-03-05', 'DD Month', 'NLS_DATE_LANGUAGE = BRAZILIAN PORTUGUESE') FROM DUAL",
     "unsupported construct: NLS_DATE_LANGUAGE = BRAZILIAN"},
    {"SELECT TO_CHAR(1, '9', 'NLS_FOO = 1') FROM DUAL", "ORA-12702"},
    {"SELECT TO_CHAR(1.5, '9D9', 'NLS_NUMERIC_CHARACTERS = ''..''') FROM DUAL", "ORA-12702"},
    {"SELECT CAST('1,5' AS NUMBER), CAST(1.256 AS NUMBER(5,2)), CAST(2.5 AS INTEGER), CAST(-1.5 AS NUMBER(3)) FROM "
     "DUAL",
     "1.5|1.26|3|-2", false},
    {"SELECT CAST(12345 AS NUMBER(3)) FROM DUAL", "ORA-01438", false},
    {"SELECT CAST('x' AS NUMBER) FROM DUAL", "ORA-01722", false},
    {"SELECT CAST(1.5 AS VARCHAR2(3)), CAST(TO_DATE('05/03/2024', 'DD/MM/YYYY') AS VARCHAR2(10)) FROM DUAL",
     "'1,5'|'05/03/2024'", false},
    {"SELECT CAST(12345 AS VARCHAR2(2)) FROM DUAL", "ORA-25137", false},
    {"SELECT CAST('05/03/2024' AS DATE) FROM DUAL", "'2024-03-05 00:00:00'", false},
    // DEFAULT ... ON CONVERSION ERROR: the reference's examples, then its rules
    {"SELECT TO_NUMBER('2,00' DEFAULT 0 ON CONVERSION ERROR) FROM DUAL", "2"},
    {"SELECT TO_NUMBER('2.00' DEFAULT 0 ON CONVERSION ERROR) FROM DUAL", "0"},
    {"SELECT TO_DATE('February 30, 2016' DEFAULT 'January 01, 2016' ON CONVERSION ERROR, 'Month dd, YYYY') FROM DUAL",
     "'2016-01-01 00:00:00'"},
    {"SELECT CAST('x' AS NUMBER DEFAULT 7 ON CONVERSION ERROR), CAST('31/02/2024' AS DATE DEFAULT '01/03/2024' ON "
     "CONVERSION ERROR) FROM DUAL",
     "7|'2024-03-01 00:00:00'", false},
    {"SELECT TO_NUMBER(NULL DEFAULT 1 ON CONVERSION ERROR), TO_NUMBER('x' DEFAULT NULL ON CONVERSION ERROR) FROM DUAL",
     "NULL|NULL"},
    {"SELECT TO_NUMBER('x' DEFAULT 'y' ON CONVERSION ERROR) FROM DUAL", "ORA-01722"},
    {"SELECT TO_NUMBER('x' DEFAULT 1 ON CONVERSION ERROR, '9Z') FROM DUAL", "ORA-01481"},
    {"SELECT SUBSTR('x' DEFAULT 1 ON CONVERSION ERROR, 1) FROM DUAL",
     "unsupported construct: DEFAULT ... ON CONVERSION ERROR with SUBSTR"},
};

// ROUND and TRUNC of 2024-03-06 14:30 (a Wednesday; 1 January 2024 and 1 March 2024 fell
// on a Monday and a Friday), one unit per row of Oracle's table.
const struct
{
    // Put between quotes in the statement as it stands, so it must not contain a quote itself.
    const char *unit;
    // Written without quotes; the test adds them to dates and leaves errors bare. W counts weeks
    // from the 1st of the month, hence 1 March, while DAY goes back to Sunday, 3 March.
    const char *trunc;
    // Goes up from the middle of the unit. The date is about 3.6 days past Sunday 3 March, beyond
    // half a week, so DAY gives 10 March; it is about 2.6 days past Monday 4 March, so IW stays
    // there. Q turns on the 16th of the quarter's second month, so a date in March goes to 1
    // April.
    const char *round;
} kDateUnits[] = {
    {"CC", "2001-01-01 00:00:00", "2001-01-01 00:00:00"},
    {"SCC", "2001-01-01 00:00:00", "2001-01-01 00:00:00"},
    {"YYYY", "2024-01-01 00:00:00", "2024-01-01 00:00:00"},
    {"YEAR", "2024-01-01 00:00:00", "2024-01-01 00:00:00"},
    {"Y", "2024-01-01 00:00:00", "2024-01-01 00:00:00"},
    {"Q", "2024-01-01 00:00:00", "2024-04-01 00:00:00"},
    {"MM", "2024-03-01 00:00:00", "2024-03-01 00:00:00"},
    {"MONTH", "2024-03-01 00:00:00", "2024-03-01 00:00:00"},
    {"RM", "2024-03-01 00:00:00", "2024-03-01 00:00:00"},
    {"WW", "2024-03-04 00:00:00", "2024-03-04 00:00:00"},
    {"IW", "2024-03-04 00:00:00", "2024-03-04 00:00:00"},
    {"W", "2024-03-01 00:00:00", "2024-03-08 00:00:00"},
    {"DDD", "2024-03-06 00:00:00", "2024-03-07 00:00:00"},
    {"DD", "2024-03-06 00:00:00", "2024-03-07 00:00:00"},
    {"J", "2024-03-06 00:00:00", "2024-03-07 00:00:00"},
    {"DAY", "2024-03-03 00:00:00", "2024-03-10 00:00:00"},
    {"D", "2024-03-03 00:00:00", "2024-03-10 00:00:00"},
    {"HH24", "2024-03-06 14:00:00", "2024-03-06 15:00:00"},
    {"MI", "2024-03-06 14:30:00", "2024-03-06 14:30:00"},
    {"IYYY", "2024-01-01 00:00:00", "unsupported construct: ROUND of a date to ISO year"},
    {"XX", "ORA-01899", "ORA-01899"},
};

// Adds to the fixture the two helpers the tests share: one runs a statement to a string, the other
// rewrites a statement to read its arguments from a table.
class Functions : public DialectFixture
{
protected:
    // Rows are joined with ';', so a one-row result has no separator and an empty result is an
    // empty string. A std::exception becomes its message, which lets one comparison serve for
    // values and errors.
    QString outcome(const QString &sql)
    {
        try {
            return run(sql).join(u';');
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
    }

    // The statement with each literal replaced by a column of a new one-row table.
    QString withColumns(const QString &sql, int n)
    {
        // The order of the alternatives matters. DATE '...' comes first so that keyword and string
        // become one DATE column, and strings come before numbers so that digits inside quotes
        // stay part of the string. The look-arounds skip digits that belong to a name, such as the
        // 2 in VARCHAR2. A leading minus is not matched and stays in the statement as an operator.
        static const QRegularExpression literal(
            QStringLiteral("DATE '[^']*'|'(?:[^']|'')*'|(?<![\\w.])\\d+(?:\\.\\d+)?(?![\\w.])"));
        QString out;
        QStringList columns, values;
        // End of the last literal handled: everything in sql before this position is already in
        // out, rewritten.
        qsizetype at = 0;
        for (auto it = literal.globalMatch(sql); it.hasNext();) {
            const auto m = it.next();
            const QString lit = m.captured();
            out += sql.mid(at, m.capturedStart() - at);
            at = m.capturedEnd();
            // Numbered by position, so a repeated literal gets a column each time: SUBSTR('Ladd',
            // 1, 1) becomes SUBSTR(C1, C2, C3).
            const QString col = QStringLiteral("C%1").arg(columns.size() + 1);
            // The first character decides safely between the kinds, because a string that mentions
            // DATE still starts with its quote. An entry with a string of more than 100 characters
            // would need a wider column here.
            const QString type = lit.startsWith(u"DATE") ? QStringLiteral("DATE")
                : lit.startsWith(u'\'')                  ? QStringLiteral("VARCHAR2(100)")
                                                         : QStringLiteral("NUMBER");
            columns << col + u' ' + type;
            // Kept exactly as written, with quotes and doubled quotes, so it can go straight into
            // the INSERT.
            values << lit;
            out += col;
        }
        // Copies what follows the last literal, including FROM DUAL.
        out += sql.mid(at);
        const QString table = QStringLiteral("ARGS%1").arg(n);
        // The pointer is into a temporary that lives until the end of this statement, so it must
        // not be stored for later use.
        exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(QStringLiteral(", "))).toUtf8().constData());
        // Called directly and not through outcome, so a failing INSERT throws out of the test and
        // cannot pass for an expected error.
        run(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, values.join(QStringLiteral(", "))));
        // POWER(3, 2) as the first entry ends up as SELECT POWER(C1, C2) FROM ARGS1. The FROM
        // inside EXTRACT(YEAR FROM ...) is untouched, as DUAL does not follow it.
        return out.replace(QStringLiteral("FROM DUAL"), QStringLiteral("FROM ") + table);
    }
};

TEST_F(Functions, ReferenceExamplesHoldOnLiteralsAndColumns)
{
    // Numbers the tables, so that each rewritten statement creates one under a new name.
    int n = 0;
    for (const Example &c : kExamples) {
        const QString sql = QString::fromUtf8(c.sql);
        const QString want = QString::fromUtf8(c.result);
        {
            // The inner block ends this trace before the second run, so a failure there shows just
            // the rewritten statement.
            SCOPED_TRACE(c.sql);
            const QString got = outcome(sql);
            // Compares the start because the table gives errors by their code, without the rest of
            // the message.
            EXPECT_TRUE(got.startsWith(want)) << got.toStdString();
        }
        if (c.columns) {
            const QString columns = withColumns(sql, ++n);
            SCOPED_TRACE(columns.toStdString());
            const QString got = outcome(columns);
            EXPECT_TRUE(got.startsWith(want)) << got.toStdString();
        }
    }
}

// GREATEST and LEAST take the first argument's class; these are the reference's examples,
// written for a session whose decimal character is '.'.
TEST_F(Functions, ExamplesOfADecimalPointSession)
{
    // Both characters change together, since '.' and ',' swap roles; this must come before the
    // statements that convert text.
    session.decimalChar = QLatin1Char('.');
    session.groupChar = QLatin1Char(',');
    EXPECT_EQ(outcome(QStringLiteral(
                  "SELECT GREATEST('HARRY', 'HARRIOT', 'HAROLD'), LEAST('HARRY', 'HARRIOT', 'HAROLD') FROM DUAL")),
              u"'HARRY'|'HAROLD'");
    // The leading 1 makes the comparison numeric, so the strings are converted and the results
    // come back without quotes.
    EXPECT_EQ(outcome(QStringLiteral("SELECT GREATEST(1, '3.925', '2.4'), LEAST(1, '2.1', '.000832') FROM DUAL")),
              u"3.925|0.000832");
    // DEFAULT ... ON CONVERSION ERROR as the reference shows it, in the same session
    EXPECT_EQ(outcome(QStringLiteral("SELECT TO_NUMBER('2,00' DEFAULT 0 ON CONVERSION ERROR) FROM DUAL")), u"0");
    // The same rule with the class taken from a column's type: N leads with a number and turns A
    // and B into numbers, while C leads with text, so N is compared as '1' and 'HARRY' is greater.
    exec("CREATE TABLE NOMES (A VARCHAR2(10), B VARCHAR2(10), C VARCHAR2(10), N NUMBER)");
    exec("INSERT INTO NOMES VALUES ('2.1', '.000832', 'HARRY', 1)");
    EXPECT_EQ(outcome(QStringLiteral("SELECT LEAST(N, A, B), GREATEST(C, N) FROM NOMES")), u"0.000832|'HARRY'");
}

TEST_F(Functions, RoundAndTruncOfDatesWithEveryUnit)
{
    for (const auto &u : kDateUnits) {
        SCOPED_TRACE(u.unit);
        const QString unit = QString::fromUtf8(u.unit);
        // Brings an expectation into the form outcome returns: dates get quotes, error texts stay
        // as they are.
        const auto render = [](const char *v) {
            const QString s = QString::fromUtf8(v);
            return s.startsWith(u"ORA-") || s.startsWith(u"unsupported") ? s : u'\'' + s + u'\'';
        };
        // A stored column and a computed expression must give the same answers, so row 3 of the
        // table has to hold 2024-03-06 14:30.
        for (const QString &source : {QStringLiteral("DATA FROM VORAN_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 3"),
                                      QStringLiteral("TO_DATE('06/03/2024 14:30', 'DD/MM/YYYY HH24:MI') FROM DUAL")}) {
            // Splits at the first " FROM ", so the date expression can be wrapped in a function
            // and the source put back after it.
            const QString d = source.section(QStringLiteral(" FROM "), 0, 0);
            const QString from = source.section(QStringLiteral(" FROM "), 1);
            const QString t = outcome(QStringLiteral("SELECT TRUNC(%1, '%2') FROM %3").arg(d, unit, from));
            const QString r = outcome(QStringLiteral("SELECT ROUND(%1, '%2') FROM %3").arg(d, unit, from));
            EXPECT_TRUE(t.startsWith(render(u.trunc))) << "TRUNC " << t.toStdString();
            EXPECT_TRUE(r.startsWith(render(u.round))) << "ROUND " << r.toStdString();
        }
    }
    // the year rounds up from 1 July, the month from the 16th, the day from noon
    EXPECT_EQ(outcome(QStringLiteral(
                  "SELECT ROUND(TO_DATE('01/07/2024', 'DD/MM/YYYY'), 'YYYY'), "
                  "ROUND(TO_DATE('16/03/2024', 'DD/MM/YYYY'), 'MM'), ROUND(TO_DATE('15/03/2024 12:00', "
                  "'DD/MM/YYYY HH24:MI')), ROUND(TO_DATE('15/03/2024 11:59', 'DD/MM/YYYY HH24:MI')) FROM DUAL")),
              u"'2025-01-01 00:00:00'|'2024-04-01 00:00:00'|'2024-03-16 00:00:00'|'2024-03-15 00:00:00'");
}

} // namespace
} // namespace voran::oradialect::test
