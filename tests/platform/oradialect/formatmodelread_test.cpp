// Reading text with a format model (TO_NUMBER, TO_DATE): text the model cannot hold is an
// error, never a number or date the model would not write back.
#include "dialectfixture.h"

namespace voran::oradialect::test {
namespace {

using FormatModelRead = DialectFixture;

// The session writes a decimal comma and a group dot; '.' and ',' in a model are fixed.
TEST_F(FormatModelRead, ToNumberRefusesMoreDecimalsThanTheModelHolds)
{
    const struct
    {
        const char *text;
        const char *model;
        const char *result; // the number, or the start of the error
    } cases[] = {
        {"$1,234.5012", "B$99,9999.9", "ORA-01722"},
        {"$1,234.5", "B$99,9999.9", "1234.5"},
        {"1,25", "9D9", "ORA-01722"},
        {"1,2", "9D9", "1.2"},
        {"1,2", "9D99", "1.2"},
        {"12,5", "99", "ORA-01722"},
        {"-0,001", "S0D99", "ORA-01722"},
        {"-0,01", "S0D99", "-0.01"},
        {"1234", "99V99", "12.34"},
        {"12345", "99V9", "ORA-01722"},
        {"1.234,567-", "9G999D99MI", "ORA-01722"},
        {"1.234,56-", "9G999D99MI", "-1234.56"},
        // ',' in a model is a comma wherever the session puts its decimal comma
        {"1,234", "9,999", "1234"},
        {" $35,0.", "B$99,9G", "350"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.model);
        const Binds binds = {{QStringLiteral("t"), QString::fromUtf8(c.text)},
                             {QStringLiteral("m"), QString::fromUtf8(c.model)}};
        const QString sql = QStringLiteral("SELECT TO_NUMBER(:t, :m) FROM DUAL");
        const QString want = QString::fromUtf8(c.result);
        QString got;
        try {
            got = run(sql, binds).value(0);
        } catch (const std::exception &e) {
            got = QString::fromUtf8(e.what());
        }
        EXPECT_TRUE(got == want || (want.startsWith(u"ORA-") && got.startsWith(want))) << got.toStdString();
    }
}

// J gives the whole date (2461376 is 2026-12-01); the other fields of a model must agree with it.
// A year running straight into the next number reads only its own width, RR as YY.
TEST_F(FormatModelRead, ToDateReadsEachFieldOnceAndInItsWidth)
{
    const struct
    {
        const char *text;
        const char *model;
        const char *result;
    } cases[] = {
        {"240305", "RRMMDD", "'2024-03-05 00:00:00'"},
        {"26335", "RRDDD", "'2026-12-01 00:00:00'"},
        {"05-03-2024", "DD-MM-RR", "'2024-03-05 00:00:00'"},
        {"2461376", "J", "'2026-12-01 00:00:00'"},
        {"2461376 2026 12 01", "J YYYY MM DD", "'2026-12-01 00:00:00'"},
        {"2461376 26", "J RR", "'2026-12-01 00:00:00'"},
        {"2461376 335", "J DDD", "ORA-01811"},
        {"2461376 2025", "J YYYY", "ORA-01831"},
        {"2461376 25", "J YY", "ORA-01831"},
        {"2461376 11", "J MM", "ORA-01833"},
        {"2461376 02", "J DD", "ORA-01834"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.model);
        const Binds binds = {{QStringLiteral("t"), QString::fromUtf8(c.text)},
                             {QStringLiteral("m"), QString::fromUtf8(c.model)}};
        QString got;
        try {
            got = run(QStringLiteral("SELECT TO_DATE(:t, :m) FROM DUAL"), binds).value(0);
        } catch (const std::exception &e) {
            got = QString::fromUtf8(e.what());
        }
        EXPECT_TRUE(got.startsWith(QString::fromUtf8(c.result))) << got.toStdString();
    }
}

} // namespace
} // namespace voran::oradialect::test
