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
        // The answer has two entries in a fixed order, first the literal form and then the column
        // form, and some tests pick one by its index. In the column form the model is known only
        // when the row is read, so it cannot be settled during translation.
        QStringList out;
        // Neither value has its quotes doubled, so a text or model with an apostrophe would end
        // the SQL literal early.
        const QString lit = QStringLiteral("SELECT TO_DATE('%1', '%2') FROM DUAL").arg(text, model);
        out << outcome(lit);
        // Leaves the new row as the only one, so the first row of the query below belongs to this
        // call.
        exec("DELETE FROM ENTRADA");
        const QByteArray insert = QStringLiteral("INSERT INTO ENTRADA VALUES ('%1', '%2')").arg(text, model).toUtf8();
        exec(insert.constData());
        out << outcome(QStringLiteral("SELECT TO_DATE(TEXTO, MODELO) FROM ENTRADA"));
        return out;
    }
    QString outcome(const QString &sql)
    {
        try {
            // With no rows value(0) gives an empty string, which equals no expected text.
            return run(sql).value(0);
        } catch (const std::exception &e) {
            // Cuts off the SQL that run() and prepareBound() append after " in: ", so that what
            // remains is the bare message.
            return QString::fromUtf8(e.what()).section(QStringLiteral(" in: "), 0, 0);
        }
    }
    void SetUp() override
    {
        // Must come first: it opens the database that exec() needs.
        DialectFixture::SetUp();
        exec("CREATE TABLE ENTRADA (TEXTO VARCHAR2(60), MODELO VARCHAR2(60))");
    }
};

TEST_F(FormatModel, ToDateFollowsTheStringToDateRules)
{
    // FX makes the model strict. '1-JAN-1998' fails under FXDD because DD then wants two digits,
    // and FXFM lifts just that demand. Without FX, '240305' is split by the width of its fields
    // into 24, 03 and 05. A month that is a number but out of range, such as 13, is not rescued by
    // the fallback from MM to month names.
    const struct
    {
        const char *text;
        const char *model;
        // Compared as a prefix. A bare "ORA-" accepts whichever Oracle error is raised, while a
        // date carries its closing quote and so has to match in full.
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
        // Goes through both answers of toDate(), so the literal and the column must agree on each
        // case.
        for (const QString &got : toDate(QString::fromUtf8(c.text), QString::fromUtf8(c.model)))
            EXPECT_TRUE(got.startsWith(QString::fromUtf8(c.result))) << got.toStdString();
    }
}

TEST_F(FormatModel, ToCharWritesEveryDateElement)
{
    // Without fm, elements are padded: RM to four characters ("III "), Month to nine ("March" and
    // four blanks). The ISO elements follow the week and not the calendar year: 2021-01-01 lies in
    // week 53 of 2020, and 2024-12-30 already in week 1 of 2025. WW counts from January 1, so
    // March 6, 2024, day 66, falls in week 10.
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
        // DS and DL: the short and long date of territory AMERICA (MM/DD/RRRR and fmDay,
        // Month dd, yyyy), the short one written as Oracle writes it, without leading zeros
        {"2024-03-05", "DS", "3/5/2024"},
        {"1998-11-30", "ds", "11/30/1998"},
        {"2024-03-05", "DL", "Tuesday, March 5, 2024"},
        {"1998-01-15", "dl", "Thursday, January 15, 1998"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.model);
        // render() puts text in quotes, so the expected value needs them too; they also make
        // trailing blanks count.
        const QString want = u'\'' + QString::fromUtf8(c.text) + u'\'';
        EXPECT_EQ(outcome(QStringLiteral("SELECT TO_CHAR(DATE '%1', '%2') FROM DUAL")
                              .arg(QString::fromUtf8(c.date), QString::fromUtf8(c.model))),
                  want);
        exec("DELETE FROM ENTRADA");
        // The date is stored as text with a midnight time, because the query below reads it back
        // through TO_DATE with a model that includes the time.
        const QByteArray insert =
            QStringLiteral("INSERT INTO ENTRADA VALUES ('%1 00:00:00', '%2')")
                .arg(QString::fromUtf8(c.date), QString(QString::fromUtf8(c.model)).replace(u'\'', QStringLiteral("''")))
                .toUtf8();
        exec(insert.constData());
        // Here TO_CHAR gets its model from a column, and must give exactly what the literal gave.
        EXPECT_EQ(
            outcome(QStringLiteral("SELECT TO_CHAR(TO_DATE(TEXTO, 'YYYY-MM-DD HH24:MI:SS'), MODELO) FROM ENTRADA")),
            want);
    }
    // J and RM read back
    const QStringList back = toDate(QStringLiteral("2451545"), QStringLiteral("J"));
    // The reverse of the "CC J" case above, where 2000-01-01 was written as day 2451545.
    EXPECT_EQ(back, (QStringList{"'2000-01-01 00:00:00'", "'2000-01-01 00:00:00'"}));
    EXPECT_EQ(toDate(QStringLiteral("05-XII-2024"), QStringLiteral("DD-RM-YYYY")).value(0), u"'2024-12-05 00:00:00'");
    // The comma belongs to the year element, so 2,024 is read as one number. Index 1 checks the
    // column form, where the lines around it check the literal form or both.
    EXPECT_EQ(toDate(QStringLiteral("05/03/2,024 A.D."), QStringLiteral("DD/MM/Y,YYY AD")).value(1),
              u"'2024-03-05 00:00:00'");
    EXPECT_EQ(toDate(QStringLiteral("05/03/+2024"), QStringLiteral("DD/MM/SYYYY")).value(0), u"'2024-03-05 00:00:00'");
    EXPECT_EQ(toDate(QStringLiteral("03/05/2024"), QStringLiteral("DS")),
              (QStringList{"'2024-03-05 00:00:00'", "'2024-03-05 00:00:00'"}));
    // TO_CHAR writes DS without leading zeros, and TO_DATE has to accept both that and the
    // zero-filled form.
    EXPECT_EQ(toDate(QStringLiteral("3/5/2024"), QStringLiteral("DS")),
              (QStringList{"'2024-03-05 00:00:00'", "'2024-03-05 00:00:00'"}));
    EXPECT_EQ(toDate(QStringLiteral("Thursday, January 15, 1998"), QStringLiteral("DL")),
              (QStringList{"'1998-01-15 00:00:00'", "'1998-01-15 00:00:00'"}));
    // the session's territory decides what DS and DL write: one whose formats are not known
    // here refuses them, on TO_CHAR and TO_DATE
    session.territory = QStringLiteral("BRAZIL");
    // The session is changed after SetUp() and still takes effect, since the functions work with
    // the fixture's own session object.
    for (const QString &got : toDate(QStringLiteral("05/03/2024"), QStringLiteral("DS")))
        EXPECT_TRUE(got.startsWith(u"unsupported construct: date format element DS in territory BRAZIL"))
            << got.toStdString();
    EXPECT_TRUE(outcome(QStringLiteral("SELECT TO_CHAR(DATE '2024-03-05', 'DL') FROM DUAL"))
                    .startsWith(u"unsupported construct: date format element DL in territory BRAZIL"));
    // A model that spells out its elements does not depend on the territory and keeps working.
    EXPECT_EQ(outcome(QStringLiteral("SELECT TO_CHAR(DATE '2024-03-05', 'DD/MM/YYYY') FROM DUAL")), u"'05/03/2024'");
}

// The reference's table of number conversions, and the elements it lists.
TEST_F(FormatModel, ToCharWritesNumbersAsTheReferenceShows)
{
    // The fixture sets a decimal comma, but the expected texts below use a point, so both
    // characters are swapped before the first query.
    session.decimalChar = QLatin1Char('.');
    session.groupChar = QLatin1Char(',');
    // A result is as wide as its model plus a place for the sign: 0 with 99.99 gives three blanks
    // and ".00", six characters in all. V shifts the decimal point, so 12.345 with 99V99 becomes
    // 1234.5 and rounds to 1235. Rounding can also raise an exponent, as when 99999 turns into
    // 1.0E+05. A number that does not fit fills the field with #: 256 needs three hexadecimal
    // digits and XX has two. RN fills fifteen characters, and 4000 is beyond it.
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
        const QString sql = QStringLiteral("SELECT TO_CHAR(%1, '%2') FROM DUAL")
                                .arg(QString::fromUtf8(c.number), QString::fromUtf8(c.model));
        // Compared in full, blanks included, as the padding is part of what is tested.
        EXPECT_EQ(outcome(sql), u'\'' + QString::fromUtf8(c.text) + u'\'');
    }
    // Zero under B gives five real blanks and not NULL; the x after them makes the blanks visible.
    EXPECT_EQ(outcome(QStringLiteral("SELECT TO_CHAR(0, 'B9999') || 'x' FROM DUAL")), u"'     x'");
    // and read back
    EXPECT_EQ(outcome(QStringLiteral(
                  "SELECT TO_NUMBER('$1,234.50', '$9,999.99'), TO_NUMBER('<12>', '99PR'), TO_NUMBER('1234', '99V99'), "
                  "TO_NUMBER('1.2E+02', '9.9EEEE') FROM DUAL")),
              u"1234.5|-12|12.34|120");
    // Hexadecimal is read in either letter case and with blanks around it: ff is 255 and 1A is 26.
    EXPECT_EQ(outcome(QStringLiteral("SELECT TO_NUMBER('ff', 'XX'), TO_NUMBER(' 1A ', '0XXX') FROM DUAL")), u"255|26");
    EXPECT_TRUE(outcome(QStringLiteral("SELECT TO_NUMBER('FG', 'XX') FROM DUAL")).startsWith(u"ORA-01722"));
    // A negative number is refused by name under X, unlike a value that is merely too wide, which
    // gives # signs.
    EXPECT_TRUE(
        outcome(QStringLiteral("SELECT TO_CHAR(-1, 'XX') FROM DUAL")).startsWith(u"unsupported construct: negative value"));
    // RN can be written, as the cases above show, but not read back.
    EXPECT_TRUE(outcome(QStringLiteral("SELECT TO_NUMBER('XII', 'RN') FROM DUAL"))
                    .startsWith(u"unsupported construct: number format element RN"));
}

// L, C and U write the session's currencies or the ones nlsparam names; TM, TM9 and TME the
// fewest characters. Each case runs on literals and on table columns.
TEST_F(FormatModel, CurrencyAndTextMinimumElements)
{
    // As in the test before, the point and comma replace the fixture's characters. No currency is
    // set yet, so the $ and USD expected below are the session's defaults.
    session.decimalChar = QLatin1Char('.');
    session.groupChar = QLatin1Char(',');
    exec("CREATE TABLE NUMEROS (VALOR NUMBER, MODELO VARCHAR2(40), NLS VARCHAR2(120))");
    // A one-character symbol in its field of ten leaves nine blanks.
    const QString blanks9(9, u' ');
    // For 5 with L999 the width is one for the sign, ten for the symbol and three digits, 14 in
    // all: twelve blanks and "$5". 1000 has one digit too many, so all 14 places become #. FM
    // drops the padding. TM of 1E+70 would need 71 digits, over the limit of 64, while TME writes
    // even 1.5E+120 briefly.
    const struct
    {
        const char *number;
        const char *model;
        const char *nls; // nlsparam as its text reads, or nullptr
        // A QString and not a plain literal, because some of the expected texts are put together
        // from computed blanks.
        QString text;    // the result, or the start of the error
    } cases[] = {
        // the reference's first TO_CHAR (number) example (its nlsparam ones are among the
        // function examples): L takes a field of ten characters, blank padded to the left of
        // the symbol, as 'AusDollars10.000,00-' fills it; the listing shows the padding cut
        {"-10000", "L99G999D99MI", nullptr, blanks9 + "$10,000.00-"},
        // the sign goes before the symbol, as with $
        {"-1", "L9", nullptr, blanks9 + "-$1"},
        {"5", "L999", nullptr, QString(12, u' ') + "$5"},
        {"1000", "L999", nullptr, QString(14, u'#')},
        {"1234.5", "FML9G999D00", nullptr, "$1,234.50"},
        {"1234.5", "fmL9G999D00", "NLS_CURRENCY='R$' NLS_NUMERIC_CHARACTERS=',.'", "R$1.234,50"},
        {"0.5", "FML.99", nullptr, "$.5"},
        {"0.5", "L0.99", nullptr, QString(9, u' ') + " $0.50"},
        {"-1234.5", "FMC9G999D00", nullptr, "-USD1,234.50"},
        {"1234.5", "FMC9G999D00", "NLS_ISO_CURRENCY=BRAZIL", "BRL1,234.50"},
        {"1234.5", "FMC9G999D00", "NLS_ISO_CURRENCY='UNITED KINGDOM'", "GBP1,234.50"},
        {"12", "U99", "NLS_DUAL_CURRENCY='€'", QString(10, u' ') + "€12"},
        {"12", "FMU99", nullptr, "$12"},
        {"-7", "L9PR", nullptr, blanks9 + "<$7>"},
        {"7", "L9PR", nullptr, QString(10, u' ') + "$7 "},
        // TM, TM9: fixed notation, fewest characters; TME: scientific
        {"1234", "TM", nullptr, "1234"},
        {"-0.5", "tm9", nullptr, "-.5"},
        {"1234", "TME", nullptr, "1.234E+03"},
        {"-0.00012", "tme", nullptr, "-1.2E-04"},
        {"0", "TME", nullptr, "0E+00"},
        {"1.5E+120", "TME", nullptr, "1.5E+120"},
        {"2.5", "TME", "NLS_NUMERIC_CHARACTERS=',.'", "2,5E+00"},
        // refused: what Oracle calls invalid, and what this dialect does not write
        {"1234", "TM9e", nullptr, "ORA-01481"},
        {"1234", "9TM", nullptr, "ORA-01481"},
        {"12", "L$99", nullptr, "ORA-01481"},
        {"1E+70", "TM", nullptr, "unsupported construct: number format element TM of a value over 64 characters"},
        {"12", "99L", nullptr, "unsupported construct: number format element L after the first digit"},
        {"12", "99D9U", nullptr, "unsupported construct: number format element U after the first digit"},
        {"12", "C99", nullptr, "unsupported construct: number format element C without FM"},
        {"12", "LB99", nullptr, "unsupported construct: number format element L with B"},
        {"12", "L9.9EEEE", nullptr, "unsupported construct: number format element L with EEEE"},
        {"12", "FMC99", "NLS_ISO_CURRENCY=NARNIA", "unsupported construct: NLS_ISO_CURRENCY = NARNIA"},
        {"12", "L99", "NLS_CURRENCY='Eleven char'", "unsupported construct: NLS_CURRENCY of 11 characters"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.number) + " " + c.model + " " + (c.nls ? c.nls : ""));
        const QString nls = c.nls ? QString::fromUtf8(c.nls) : QString();
        // The parameter has quotes of its own, and inside an SQL literal each must be doubled:
        // NLS_CURRENCY='R$' is sent as NLS_CURRENCY=''R$''.
        const QString quotedNls = QString(nls).replace(u'\'', QStringLiteral("''"));
        // Without nlsparam the third argument is left out altogether rather than passed as an
        // empty text, so the session's own settings apply.
        const QString args = c.nls ? QStringLiteral("'%1', '%2'").arg(QString::fromUtf8(c.model), quotedNls)
                                   : QStringLiteral("'%1'").arg(QString::fromUtf8(c.model));
        // The start of the expected text decides how it is checked: errors bare and by prefix,
        // results in quotes and by equality.
        const bool error = c.text.startsWith(u"ORA-") || c.text.startsWith(u"unsupported");
        const QString want = error ? c.text : u'\'' + c.text + u'\'';
        const QString lit =
            outcome(QStringLiteral("SELECT TO_CHAR(%1, %2) FROM DUAL").arg(QString::fromUtf8(c.number), args));
        EXPECT_TRUE(error ? lit.startsWith(want) : lit == want) << lit.toStdString();
        exec("DELETE FROM NUMEROS");
        // The number stands unquoted so that VALOR holds a number. NLS gets an empty text when the
        // case has none, and the query below then does not read that column.
        const QByteArray insert = QStringLiteral("INSERT INTO NUMEROS VALUES (%1, '%2', '%3')")
                                      .arg(QString::fromUtf8(c.number), QString::fromUtf8(c.model), quotedNls)
                                      .toUtf8();
        exec(insert.constData());
        const QString col = outcome(c.nls ? QStringLiteral("SELECT TO_CHAR(VALOR, MODELO, NLS) FROM NUMEROS")
                                          : QStringLiteral("SELECT TO_CHAR(VALOR, MODELO) FROM NUMEROS"));
        // The same demand as for the literal, now with model and nlsparam known only when the row
        // is read.
        EXPECT_TRUE(error ? col.startsWith(want) : col == want) << col.toStdString();
    }

    // read back: the session's symbol, the nlsparam ones, and what TO_CHAR wrote
    const struct
    {
        const char *text;
        const char *model;
        const char *nls;
        // The number as render() prints it, without quotes, or the start of the error.
        const char *number;
    } reads[] = {
        {"$12", "L99", nullptr, "12"},
        {"         $10,000.00-", "L99G999D99MI", nullptr, "-10000"},
        {"BRL1,234.50", "FMC9G999D00", "NLS_ISO_CURRENCY=BRAZIL", "1234.5"},
        {"€12", "U99", "NLS_DUAL_CURRENCY='€'", "12"},
        {"1.234E+03", "TME", nullptr, "1234"},
        {"-.5", "TM9", nullptr, "-0.5"},
        {"R$12", "L99", nullptr, "ORA-01722"},
    };
    // "R$12" has to fail at this point because the session's symbol is still $; it changes only
    // after this loop. The padded "$10,000.00-" is what the first TO_CHAR case above wrote.
    for (const auto &r : reads) {
        SCOPED_TRACE(std::string(r.text) + " " + r.model);
        const QString quotedNls = QString::fromUtf8(r.nls ? r.nls : "").replace(u'\'', QStringLiteral("''"));
        // nlsparam follows as a third literal only when the case has one.
        const QString args = QStringLiteral("'%1', '%2'").arg(QString::fromUtf8(r.text), QString::fromUtf8(r.model))
            + (r.nls ? QStringLiteral(", '%1'").arg(quotedNls) : QString());
        const QString lit = outcome(QStringLiteral("SELECT TO_NUMBER(%1) FROM DUAL").arg(args));
        EXPECT_TRUE(lit.startsWith(QString::fromUtf8(r.number))) << lit.toStdString();
        exec("DELETE FROM ENTRADA");
        const QByteArray insert = QStringLiteral("INSERT INTO ENTRADA VALUES ('%1', '%2')")
                                      .arg(QString::fromUtf8(r.text), QString::fromUtf8(r.model))
                                      .toUtf8();
        exec(insert.constData());
        // ENTRADA has columns for text and model only, so nlsparam stays a literal even in the
        // column form.
        const QString col =
            outcome(r.nls ? QStringLiteral("SELECT TO_NUMBER(TEXTO, MODELO, '%1') FROM ENTRADA").arg(quotedNls)
                          : QStringLiteral("SELECT TO_NUMBER(TEXTO, MODELO) FROM ENTRADA"));
        EXPECT_TRUE(col.startsWith(QString::fromUtf8(r.number))) << col.toStdString();
    }

    // the session's own settings: another local symbol, and an ISO territory this dialect lacks
    session.currency = QStringLiteral("R$");
    // The new symbol replaces $ without any nlsparam, which shows that it is read from the session
    // at the time of the query.
    EXPECT_EQ(outcome(QStringLiteral("SELECT TO_CHAR(3, 'FML9') FROM DUAL")), u"'R$3'");
    session.isoCurrency = QStringLiteral("NARNIA");
    EXPECT_TRUE(outcome(QStringLiteral("SELECT TO_CHAR(3, 'FMC9') FROM DUAL"))
                    .startsWith(u"unsupported construct: NLS_ISO_CURRENCY"));
    // An unknown territory matters only to models that contain C; a plain FM9 is still written.
    EXPECT_EQ(outcome(QStringLiteral("SELECT TO_CHAR(3, 'FM9') FROM DUAL")), u"'3'");
    EXPECT_TRUE(outcome(QStringLiteral("SELECT TO_NUMBER('USD3', 'FMC9') FROM DUAL"))
                    .startsWith(u"unsupported construct: NLS_ISO_CURRENCY"));
}

// Valid Oracle elements not implemented here are refused by name, on TO_CHAR and TO_DATE;
// a model Oracle itself refuses keeps Oracle's error.
TEST_F(FormatModel, UnimplementedElementsAreRefusedByName)
{
    // The prefix tells the two kinds of refusal apart: "unsupported construct" for an element that
    // Oracle knows, an ORA number for a model that Oracle rejects. Direction counts as well: Q is
    // written by TO_CHAR in the test above, but TO_DATE refuses it with ORA-01820. So does the
    // number of digits, as 9.9EEEE is accepted and 99.9EEEE is not. YEAR is named in capitals even
    // when the model says Year.
    const struct
    {
        const char *sql;
        const char *error;
    } cases[] = {
        {"SELECT TO_CHAR(DATE '2024-03-05', 'DL TS') FROM DUAL",
         "unsupported construct: date format element DL with other elements"},
        {"SELECT TO_CHAR(DATE '2024-03-05', 'DS HH24:MI') FROM DUAL",
         "unsupported construct: date format element DS with other elements"},
        {"SELECT TO_DATE('05/03/2024 10:00:00 AM', 'DS TS') FROM DUAL",
         "unsupported construct: date format element DS with other elements"},
        {"SELECT TO_CHAR(DATE '2024-03-05', 'TS') FROM DUAL", "unsupported construct: date format element TS"},
        {"SELECT TO_CHAR(DATE '2024-03-05', 'YEAR') FROM DUAL", "unsupported construct: date format element YEAR"},
        {"SELECT TO_CHAR(DATE '2024-03-05', 'Year') FROM DUAL", "unsupported construct: date format element YEAR"},
        {"SELECT TO_DATE('05/03/2024 BC', 'DD/MM/YYYY AD') FROM DUAL",
         "unsupported construct: date before the Christian era"},
        {"SELECT TO_DATE('1', 'Q') FROM DUAL", "ORA-01820"},
        {"SELECT TO_DATE('4TH', 'DDTH') FROM DUAL", "ORA-01820"},
        {"SELECT TO_CHAR(DATE '2024-03-05', 'MONTHTH') FROM DUAL", "ORA-01821"},
        {"SELECT TO_CHAR(DATE '2024-03-05', 'DD/MM/YYYY ZZ') FROM DUAL", "ORA-01821"},
        {"SELECT TO_CHAR(12, '99.9EEEE') FROM DUAL", "ORA-01481"},
        {"SELECT TO_CHAR(12, '99Z') FROM DUAL", "ORA-01481"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        const QString f = failure(QString::fromUtf8(c.sql));
        // A statement that wrongly succeeds gives "<no error>", so it fails this check and the
        // output says why.
        EXPECT_TRUE(f.contains(QString::fromUtf8(c.error))) << f.toStdString();
    }
}

} // namespace
} // namespace voran::oradialect::test
