/*
 * Checks the suite's text forms for numbers and dates: decimal comma, dot between thousands,
 * day/month/year. The cases share the FormatSettings::library() instance; parsing reports through
 * an ok flag and refuses text written in another convention.
 */
#include "suitefixture.h"

#include "platform/db/formatsettings.h"

#include <gtest/gtest.h>

using voran::FormatSettings;

TEST(FormatSettings, DefaultConversionsUseTheSuiteConventions)
{
    const FormatSettings &f = FormatSettings::library();
    // 0.1 + 0.2 is slightly more than 0.3 in binary; the text must be rounded enough to hide that.
    struct
    {
        double v;
        const char *text;
    } floats[] = {
        {1.5, "1,5"}, {2.0, "2"}, {-0.25, "-0,25"}, {1234567.5, "1234567,5"}, {0.1 + 0.2, "0,3"},
    };
    for (const auto &c : floats)
        EXPECT_EQ(f.formatFloat(c.v), QString::fromUtf8(c.text)) << c.v;

    EXPECT_EQ(f.formatFixed(1234567.5, 2, true), QStringLiteral("1.234.567,50"));
    EXPECT_EQ(f.formatFixed(-1234.0, 0, true), QStringLiteral("-1.234"));
    // -0.001 rounds to zero at two decimals, and the zero must not keep the minus sign.
    EXPECT_EQ(f.formatFixed(-0.001, 2, true), QStringLiteral("0,00"));
    // A time of exactly midnight is left out, so the value prints as a day alone.
    EXPECT_EQ(f.formatDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 0))), QStringLiteral("05/03/2024"));
    EXPECT_EQ(f.formatDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), QStringLiteral("05/03/2024 14:07:09"));

    bool ok = false;
    EXPECT_DOUBLE_EQ(f.parseFloat(QStringLiteral("3,25"), &ok), 3.25);
    EXPECT_TRUE(ok);
    f.parseFloat(QStringLiteral("3.25"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(f.parseDate(QStringLiteral("31/12/2025"), &ok), QDate(2025, 12, 31));
    EXPECT_TRUE(ok);
    f.parseDate(QStringLiteral("2025-12-31"), &ok);
    EXPECT_FALSE(ok);
}

// A wall-clock time that the plant's zone skipped (daylight saving began at 00:00 on
// 04/11/2018) is still a date and a time to print, whatever zone its QDateTime names.
TEST(FormatSettings, DateTimesTheMachinesZoneSkipsPrintWhole)
{
    PlantTimeZone zone;
    const FormatSettings &f = FormatSettings::library();
    EXPECT_EQ(f.formatDateTime(QDateTime(QDate(2018, 11, 4), QTime(0, 30))), QStringLiteral("04/11/2018 00:30:00"));
    EXPECT_EQ(f.formatDateTime(QDateTime(QDate(2018, 11, 4), QTime(0, 0))), QStringLiteral("04/11/2018"));
    // An invalid date-time prints as empty text.
    EXPECT_EQ(f.formatDateTime(QDateTime()), QString());
}
