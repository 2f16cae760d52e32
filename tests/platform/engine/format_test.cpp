/*
 * Checks how a value and a mask become the printed text, with one table of cases that a single
 * loop runs through DisplayFormat::format. Dates, numbers, text and null values go through the
 * same call, with default settings, and the cases with an empty mask show the conversion used when
 * a template gives none.
 */
#include "platform/engine/displayformat.h"

#include <gtest/gtest.h>

using namespace voran;
using voran::db::Value;
using voran::engine::DisplayFormat;

TEST(DisplayFormat, FormatsValuesWithTheLibrarySettings)
{
    const FormatSettings fs; // decimal comma, group dot, dd/mm/yyyy
    // The day, month, hour, minute and second are all different single digits, so swapped fields
    // and missing zero padding both show in the result.
    const QDateTime when(QDate(2024, 3, 5), QTime(7, 8, 9));
    struct Case
    {
        Value value;
        const char *format;
        const char *expected;
    };
    // The currency case shows that fromCurrency takes ten-thousandths: 123450000 / 10000 is 12345,
    // printed "12.345,00". In "0.0#" the last digit is optional, so 0.5 gives "0,5" but 1.257
    // gives "1,26".
    const Case cases[] = {
        {Value::fromDateTime(when), "dd/mm/yyyy", "05/03/2024"},
        {Value::fromDateTime(when), "dd/mm/yyyy hh:nn", "05/03/2024 07:08"},
        {Value::fromDateTime(when), "dd/mm/yyyy hh:nn:ss", "05/03/2024 07:08:09"},
        {Value::fromDateTime(when), "dd/mm/yyyy hh:mm", "05/03/2024 07:08"}, // mm after an hour: minutes
        {Value::fromDateTime(when), "d/m/yy", "5/3/24"},
        {Value::fromInt32(1234567), "#,0;-#,0", "1.234.567"},
        {Value::fromInt32(-1234567), "#,0;-#,0", "-1.234.567"},
        {Value::fromInt32(0), "#,0;-#,0", "0"},
        {Value::fromInt32(7), "#,0;-#,0", "7"},
        {Value::fromDouble(1234.5), "#,0.00;-#,0.00", "1.234,50"},
        {Value::fromDouble(-0.125), "#,0.00;-#,0.00", "-0,13"}, // half away from zero
        {Value::fromDouble(-0.001), "#,0.00;-#,0.00", "0,00"},  // rounds to zero: no minus
        {Value::fromDouble(6.5), "#,0.00;-#,0.00", "6,50"},
        {Value::fromDouble(2.5), "#,0", "3"},
        {Value::fromDouble(-42), "#,0", "-42"}, // no negative section: a minus
        {Value::fromDouble(0), "#,0.00;-#,0.00;'zero'", "zero"},
        {Value::fromDouble(0.5), "0.0#", "0,5"},
        {Value::fromDouble(1.257), "0.0#", "1,26"},
        {Value::fromDouble(12), "'R$ '#,0.00", "R$ 12,00"},
        {Value::fromCurrency(123450000), "#,0.00", "12.345,00"},
        // No format: the default conversion of the value's kind.
        {Value::fromDouble(6.25), "", "6,25"},
        {Value::fromDouble(3), "", "3"},
        {Value::fromInt64(1234567), "", "1234567"},
        {Value::fromDate(QDate(2024, 12, 31)), "", "31/12/2024"},
        {Value::fromDateTime(when), "", "05/03/2024 07:08:09"},
        {Value::fromText("texto"), "", "texto"},
        {Value::fromText("texto"), "#,0", "texto"}, // a number mask does not apply to text
        {Value(), "#,0.00;-#,0.00", ""},
        {Value(), "dd/mm/yyyy", ""},
    };
    // The mask and the value are printed on failure, since all cases share this one check.
    for (const Case &c : cases)
        EXPECT_EQ(DisplayFormat::format(c.value, QString::fromUtf8(c.format), fs), QString::fromUtf8(c.expected))
            << c.format << " " << c.value.toString().toStdString();
}
