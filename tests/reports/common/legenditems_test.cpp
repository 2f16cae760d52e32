#include "reports/common/legenditems.h"

#include <gtest/gtest.h>

using voran::reports::splitLegendItems;

namespace {

struct Case
{
    const char *name;
    QString text;
    QStringList items;
};

class LegendItemRule : public ::testing::TestWithParam<Case>
{
};

TEST_P(LegendItemRule, SplitsLikeTheSuitesCommaText)
{
    const Case &c = GetParam();
    EXPECT_EQ(splitLegendItems(c.text), c.items) << c.name;
}

const Case cases[] = {
    {"empty", QString(), {}},
    {"blanks only", QStringLiteral(" \t\r\n "), {}},
    {"one code", QStringLiteral("12"), {"12"}},
    {"comma and blank", QStringLiteral("12, 34"), {"12", "34"}},
    {"comma only", QStringLiteral("12,34"), {"12", "34"}},
    {"blank only", QStringLiteral("12 34"), {"12", "34"}},
    {"leading and trailing blanks", QStringLiteral("   12 ,  34   "), {"12", "34"}},
    {"two commas give an empty item", QStringLiteral("12,,34"), {"12", "", "34"}},
    {"comma blank comma", QStringLiteral("12, ,34"), {"12", "", "34"}},
    {"trailing comma gives an empty last item", QStringLiteral("12,34,"), {"12", "34", ""}},
    {"trailing comma then blanks adds nothing", QStringLiteral("12, "), {"12"}},
    {"leading comma", QStringLiteral(",12"), {"", "12"}},
    {"lone comma", QStringLiteral(","), {"", ""}},
    {"quoted item keeps its comma and blanks", QStringLiteral("\"A, B\",C"), {"A, B", "C"}},
    {"doubled quote inside quotes", QStringLiteral("\"say \"\"hi\"\"\",x"), {"say \"hi\"", "x"}},
    {"empty quoted item", QStringLiteral("\"\",1"), {"", "1"}},
    {"text right after a closing quote is a new item", QStringLiteral("\"ab\"cd"), {"ab", "cd"}},
    {"unterminated quote takes the rest", QStringLiteral("1,\"ab, c"), {"1", "ab, c"}},
    {"quote inside an unquoted item is kept", QStringLiteral("a\"b,c"), {"a\"b", "c"}},
    {"control characters separate",
     QStringLiteral("UE\x01UE2\x1f"
                    "CH"),
     {"UE", "UE2", "CH"}},
    {"NUL ends the text", QString::fromUtf16(u"1,2\u00003,4", 8), {"1", "2"}},
    {"accented codes untouched", QStringLiteral("MATURAÇÃO,GRAX"), {"MATURAÇÃO", "GRAX"}},
    {"fragment after a cut", QStringLiteral("UE, CHINA, RUS"), {"UE", "CHINA", "RUS"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, LegendItemRule, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::to_string(info.index); });

} // namespace
