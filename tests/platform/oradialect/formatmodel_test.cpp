// Format models as Oracle's SQL Language Reference documents them: FX, the string-to-date
// rules and their fallbacks, and the valid elements this dialect does not implement, which
// are refused by name instead of being called invalid.
#include "dialectfixture.h"

namespace voran::oradialect::test {
namespace {

class FormatModel : public DialectFixture
{
protected:
    // TO_DATE(text, model) as 'YYYY-MM-DD HH:MM:SS', or the error; run on a literal and on a
    // table column holding the same text and model
    QStringList toDate(const QString &text, const QString &model)
    {
        QStringList out;
        const QString lit = QStringLiteral("SELECT TO_DATE('%1', '%2') FROM DUAL").arg(text, model);
        out << outcome(lit);
        exec("DELETE FROM ENTRADA");
        const QByteArray insert = QStringLiteral("INSERT INTO ENTRADA VALUES ('%1', '%2')").arg(text, model).toUtf8();
        exec(insert.constData());
        out << outcome(QStringLiteral("SELECT TO_DATE(TEXTO, MODELO) FROM ENTRADA"));
        return out;
    }
    QString outcome(const QString &sql)
    {
        try {
            return run(sql).value(0);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what()).section(QStringLiteral(" in: "), 0, 0);
        }
    }
    void SetUp() override
    {
        DialectFixture::SetUp();
        exec("CREATE TABLE ENTRADA (TEXTO VARCHAR2(60), MODELO VARCHAR2(60))");
    }
};

TEST_F(FormatModel, ToDateFollowsTheStringToDateRules)
{
    const struct
    {
        const char *text;
        const char *model;
        const char *result; // the date, or the start of the error
    } cases[] = {
        // the reference's table of FX matches
        {"15/ JAN /1998", "DD-MON-YYYY", "'1998-01-15 00:00:00'"},
        {" 15! JAN % /1998", "DD-MON-YYYY", "ORA-"},
        {"15/JAN/1998", "FXDD-MON-YYYY", "ORA-01861"},
        {"15-JAN-1998", "FXDD-MON-YYYY", "'1998-01-15 00:00:00'"},
        {"1-JAN-1998", "FXDD-MON-YYYY", "ORA-01862"},
        {"01-JAN-1998", "FXDD-MON-YYYY", "'1998-01-01 00:00:00'"},
        {"1-JAN-1998", "FXFMDD-MON-YYYY", "'1998-01-01 00:00:00'"},
        // punctuation may be left out when every digit is written
        {"05032024", "DD/MM/YYYY", "'2024-03-05 00:00:00'"},
        {"05.03.2024 14;30", "DD/MM/YYYY HH24:MI", "'2024-03-05 14:30:00'"},
        // time fields at the end may be left out
        {"05/03/2024", "DD/MM/YYYY HH24:MI:SS", "'2024-03-05 00:00:00'"},
        // fallbacks: MM reads MON and MONTH, MON reads MONTH, MONTH reads MON, YY reads YYYY, RR reads RRRR
        {"05-MAR-2024", "DD-MM-YYYY", "'2024-03-05 00:00:00'"},
        {"05 March 2024", "DD MM YYYY", "'2024-03-05 00:00:00'"},
        {"05-March-2024", "DD-MON-YYYY", "'2024-03-05 00:00:00'"},
        {"05-Mar-2024", "DD-MONTH-YYYY", "'2024-03-05 00:00:00'"},
        {"05/03/2024", "DD/MM/YY", "'2024-03-05 00:00:00'"},
        {"05/03/1950", "DD/MM/RR", "'1950-03-05 00:00:00'"},
        {"05-03-24", "DD-MM-RR", "'2024-03-05 00:00:00'"},
        {"05-03-99", "DD-MM-RR", "'1999-03-05 00:00:00'"},
        {"240305", "YYMMDD", "'2024-03-05 00:00:00'"},
        // no fallback under FX
        {"05-MAR-2024", "FXDD-MM-YYYY", "ORA-01858"},
        {"05-03-2024", "FXDD-MM-YY", "ORA-01830"},
        {"05-13-2024", "DD-MM-YYYY", "ORA-01843"},
        {"January 15, 1989, 11:00 A.M.", "Month dd, YYYY, HH:MI A.M.", "'1989-01-15 11:00:00'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.model);
        for (const QString &got : toDate(QString::fromUtf8(c.text), QString::fromUtf8(c.model)))
            EXPECT_TRUE(got.startsWith(QString::fromUtf8(c.result))) << got.toStdString();
    }
}

TEST_F(FormatModel, ToCharWritesEveryDateElement)
{
    const struct
    {
        const char *date; // YYYY-MM-DD
        const char *model;
        const char *text;
    } cases[] = {
        // the reference's suffix table and examples
        {"2024-03-04", "fmDDTH", "4TH"},
        {"2024-03-04", "DDSP", "FOUR"},
        {"2024-03-04", "DDSPTH", "FOURTH"},
        {"2014-05-07", "DDTH", "07TH"},
        {"2014-05-07", "DdTH", "07th"},
        {"2014-05-07", "DDsp", "SEVEN"},
        {"2007-02-01", "MM/YY", "02/07"},
        // from the element table
        {"2024-03-06", "CC SCC Q WW W IW", "21 21 1 10 1 10"},
        {"2000-01-01", "CC J", "20 2451545"},
        {"2024-03-06", "RM", "III "},
        {"2024-12-06", "fmrm", "xii"},
        {"2021-01-01", "IYYY-IW IYY IY I", "2020-53 020 20 0"},
        {"2024-12-30", "IYYY-IW", "2025-01"},
        {"2024-03-21", "Ddspth \"of\" Month", "Twenty-First of March    "},
        {"2024-03-22", "DDTH DDTH", "22ND 22ND"},
        {"2024-03-13", "fmDDth", "13th"},
        {"2024-03-06", "YYYYSP", "TWO THOUSAND TWENTY-FOUR"},
        {"1900-03-06", "YYYYSPTH", "ONE THOUSAND NINE HUNDREDTH"},
        {"2024-03-06", "SYYYY Y,YYY AD ad B.C.", " 2024 2,024 AD ad A.D."},
        {"2024-03-06", "FMSYYYY", "2024"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.model);
        const QString want = u'\'' + QString::fromUtf8(c.text) + u'\'';
        EXPECT_EQ(outcome(QStringLiteral("SELECT TO_CHAR(DATE '%1', '%2') FROM DUAL").arg(QString::fromUtf8(c.date), QString::fromUtf8(c.model))),
                  want);
        exec("DELETE FROM ENTRADA");
        const QByteArray insert = QStringLiteral("INSERT INTO ENTRADA VALUES ('%1 00:00:00', '%2')")
                                      .arg(QString::fromUtf8(c.date), QString(QString::fromUtf8(c.model)).replace(u'\'', QStringLiteral("''")))
                                      .toUtf8();
        exec(insert.constData());
        EXPECT_EQ(outcome(QStringLiteral("SELECT TO_CHAR(TO_DATE(TEXTO, 'YYYY-MM-DD HH24:MI:SS'), MODELO) FROM ENTRADA")), want);
    }
    // J and RM read back
    const QStringList back = toDate(QStringLiteral("2451545"), QStringLiteral("J"));
    EXPECT_EQ(back, (QStringList{"'2000-01-01 00:00:00'", "'2000-01-01 00:00:00'"}));
    EXPECT_EQ(toDate(QStringLiteral("05-XII-2024"), QStringLiteral("DD-RM-YYYY")).value(0), u"'2024-12-05 00:00:00'");
    EXPECT_EQ(toDate(QStringLiteral("05/03/2,024 A.D."), QStringLiteral("DD/MM/Y,YYY AD")).value(1), u"'2024-03-05 00:00:00'");
    EXPECT_EQ(toDate(QStringLiteral("05/03/+2024"), QStringLiteral("DD/MM/SYYYY")).value(0), u"'2024-03-05 00:00:00'");
}

// The reference's table of number conversions, and the elements it lists.
TEST_F(FormatModel, ToCharWritesNumbersAsTheReferenceShows)
{
    session.decimalChar = QLatin1Char('.');
    session.groupChar = QLatin1Char(',');
    const struct
    {
        const char *number;
        const char *model;
        const char *text;
    } cases[] = {
        {"-1234567890", "9999999999S", "1234567890-"},
        {"0", "99.99", "   .00"},
        {"0.1", "99.99", "   .10"},
        {"-0.2", "99.99", "  -.20"},
        {"0", "90.99", "  0.00"},
        {"0.1", "90.99", "  0.10"},
        {"-0.2", "90.99", " -0.20"},
        {"0", "9999", "    0"},
        {"1", "9999", "    1"},
        {"0", "B9999", "     "},
        {"1", "B9999", "    1"},
        {"0", "B90.99", "      "},
        {"123.456", "999.999", " 123.456"},
        {"-123.456", "999.999", "-123.456"},
        {"123.456", "FM999.009", "123.456"},
        {"123.456", "9.9EEEE", "  1.2E+02"},
        {"1E+123", "9.9EEEE", " 1.0E+123"},
        {"123.456", "FM9.9EEEE", "1.2E+02"},
        {"123.45", "FM999.009", "123.45"},
        {"123.0", "FM999.009", "123.00"},
        {"1234567890", "9999999999S", "1234567890+"},
        // the element table
        {"1234", "$9999", " $1234"},
        {"-12", "$999", " -$12"},
        {"12", "$99999", "    $12"},
        {"-5", "999PR", "  <5>"},
        {"5", "999PR", "   5 "},
        {"-5", "FM999PR", "<5>"},
        {"12.34", "99V99", " 1234"},
        {"12.345", "99V99", " 1235"},
        {"1994", "RN", "        MCMXCIV"},
        {"1994", "FMrn", "mcmxciv"},
        {"4000", "RN", "###############"},
        {"0.000123", "9.99EEEE", "  1.23E-04"},
        {"-98765", "9.9EEEE", " -9.9E+04"},
        {"99999", "9.9EEEE", "  1.0E+05"},
        {"255", "XX", " FF"},
        {"10", "XXX", "   A"},
        {"10.5", "xx", "  b"},
        {"10", "0XXX", "000A"},
        {"4095", "FMXXXX", "FFF"},
        {"256", "XX", "###"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.number) + " " + c.model);
        const QString sql = QStringLiteral("SELECT TO_CHAR(%1, '%2') FROM DUAL").arg(QString::fromUtf8(c.number), QString::fromUtf8(c.model));
        EXPECT_EQ(outcome(sql), u'\'' + QString::fromUtf8(c.text) + u'\'');
    }
    EXPECT_EQ(outcome(QStringLiteral("SELECT TO_CHAR(0, 'B9999') || 'x' FROM DUAL")), u"'     x'");
    // and read back
    EXPECT_EQ(outcome(QStringLiteral("SELECT TO_NUMBER('$1,234.50', '$9,999.99'), TO_NUMBER('<12>', '99PR'), TO_NUMBER('1234', '99V99'), "
                                     "TO_NUMBER('1.2E+02', '9.9EEEE') FROM DUAL")),
              u"1234.5|-12|12.34|120");
    EXPECT_EQ(outcome(QStringLiteral("SELECT TO_NUMBER('ff', 'XX'), TO_NUMBER(' 1A ', '0XXX') FROM DUAL")), u"255|26");
    EXPECT_TRUE(outcome(QStringLiteral("SELECT TO_NUMBER('FG', 'XX') FROM DUAL")).startsWith(u"ORA-01722"));
    EXPECT_TRUE(outcome(QStringLiteral("SELECT TO_CHAR(-1, 'XX') FROM DUAL")).startsWith(u"unsupported construct: negative value"));
    EXPECT_TRUE(outcome(QStringLiteral("SELECT TO_NUMBER('XII', 'RN') FROM DUAL")).startsWith(u"unsupported construct: number format element RN"));
}

// Valid Oracle elements not implemented here are refused by name, on TO_CHAR and TO_DATE;
// a model Oracle itself refuses keeps Oracle's error.
TEST_F(FormatModel, UnimplementedElementsAreRefusedByName)
{
    const struct
    {
        const char *sql;
        const char *error;
    } cases[] = {
        {"SELECT TO_CHAR(DATE '2024-03-05', 'DL') FROM DUAL", "unsupported construct: date format element DL"},
        {"SELECT TO_CHAR(DATE '2024-03-05', 'DS') FROM DUAL", "unsupported construct: date format element DS"},
        {"SELECT TO_CHAR(DATE '2024-03-05', 'YEAR') FROM DUAL", "unsupported construct: date format element YEAR"},
        {"SELECT TO_CHAR(DATE '2024-03-05', 'Year') FROM DUAL", "unsupported construct: date format element YEAR"},
        {"SELECT TO_DATE('05/03/2024 BC', 'DD/MM/YYYY AD') FROM DUAL", "unsupported construct: date before the Christian era"},
        {"SELECT TO_DATE('1', 'Q') FROM DUAL", "ORA-01820"},
        {"SELECT TO_DATE('4TH', 'DDTH') FROM DUAL", "ORA-01820"},
        {"SELECT TO_CHAR(DATE '2024-03-05', 'MONTHTH') FROM DUAL", "ORA-01821"},
        {"SELECT TO_CHAR(DATE '2024-03-05', 'DD/MM/YYYY ZZ') FROM DUAL", "ORA-01821"},
        {"SELECT TO_CHAR(12, 'C99') FROM DUAL", "unsupported construct: number format element C"},
        {"SELECT TO_CHAR(12, 'U99') FROM DUAL", "unsupported construct: number format element U"},
        {"SELECT TO_CHAR(12, '99.9EEEE') FROM DUAL", "ORA-01481"},
        {"SELECT TO_NUMBER('$12', 'L99') FROM DUAL", "unsupported construct: number format element L"},
        {"SELECT TO_CHAR(12, '99Z') FROM DUAL", "ORA-01481"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        const QString f = failure(QString::fromUtf8(c.sql));
        EXPECT_TRUE(f.contains(QString::fromUtf8(c.error))) << f.toStdString();
    }
}

} // namespace
} // namespace voran::oradialect::test
