// Numbers in a template that no property can hold fail with a message, whatever their size.
#include "platform/engine/element.h"
#include "platform/engine/report.h"
#include "platform/engine/reporterror.h"

#include <gtest/gtest.h>

using namespace voran::engine;

namespace {

// A one-band template with one label, its extra properties given.
QByteArray withLabel(const char *extra, const char *page = "")
{
    // The pieces are joined as plain text, so the commas belong to the caller: extra has to start
    // with one and page has to end with one.
    return QByteArray(R"({"name": "rep", "pipelines": ["main"], "pipeline": "main", )") + page
        + R"("bands": [{"name": "det", "kind": "detail", "height": 5, "elements": [
                 {"name": "lbl", "kind": "label", "caption": "x", "left": 0, "top": 0, "width": 10, "height": 4)"
        + extra + "}]}]}";
}

QString outcome(const QByteArray &json)
{
    try {
        const auto report = Report::fromJson(json, QStringLiteral("big.json"));
        // Success and failure both come back as text, so one column of expected results serves
        // both. A label without a tag gives "tag 0".
        return QStringLiteral("tag %1").arg(report->element(QStringLiteral("lbl")).tag());
    } catch (const TemplateError &e) {
        return e.message();
    }
}

} // namespace

// The limits are tested from both sides: 2147483647 and -2147483648 are kept exactly, and
// 2147483648 fails. Colours end at 16777215, which is 0xFFFFFF, so 16777216 fails. Values such as
// 1e300 have to be checked while they are still floating point, because converting them to an
// integer first is undefined behaviour.
TEST(ReportTemplateNumbers, NumbersBeyondAPropertysRangeFail)
{
    const struct
    {
        QByteArray json;
        const char *result;
    } cases[] = {
        {withLabel(R"(, "tag": 2147483647)"), "tag 2147483647"},
        {withLabel(R"(, "tag": -2147483648)"), "tag -2147483648"},
        {withLabel(R"(, "tag": 2147483648)"), "big.json: element 'lbl': property 'tag' is out of range"},
        {withLabel(R"(, "tag": -1e300)"), "big.json: element 'lbl': property 'tag' is out of range"},
        {withLabel(R"(, "tag": 2.5)"), "big.json: element 'lbl': property 'tag' must be a whole number"},
        {withLabel("", R"("page": {"columns": {"count": 1e12}}, )"),
         "big.json: report 'rep' page columns: property 'count' is out of range"},
        {withLabel(R"(, "transparent": false, "background": 16777215)"), "tag 0"},
        {withLabel(R"(, "transparent": false, "background": 16777216)"),
         "big.json: element 'lbl': property 'background': colour number 16777216 out of range"},
        {withLabel(R"(, "transparent": false, "background": 1e300)"),
         "big.json: element 'lbl': property 'background': colour number 1e+300 out of range"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        EXPECT_EQ(outcome(c.json).toStdString(), c.result);
    }
}
