/*
 * Loads report templates from JSON, both broken and valid, and checks the messages, the access by
 * name and the resulting layout. The broken ones come from one valid template in which spoil()
 * replaces a single piece of text, and loadError() turns the outcome into a string that can be
 * compared. The other tests change a loaded report through its named parts, or load a template
 * with a child report and lay it out with two data sets.
 */
#include "reporttestutil.h"

#include "platform/engine/band.h"
#include "platform/engine/element.h"
#include "platform/engine/group.h"
#include "platform/engine/reporterror.h"

#include <gtest/gtest.h>

using namespace voran::engine;
using namespace voran::engine::test;

namespace {

// A template that loads gives "<loaded>", which begins with none of the expected messages, so a
// fault that is let through fails its case.
QString loadError(const QByteArray &json)
{
    try {
        Report::fromJson(json, QStringLiteral("bad.json"));
    } catch (const TemplateError &e) {
        return e.message();
    }
    return QStringLiteral("<loaded>");
}

// A valid template with one thing to spoil.
QByteArray spoil(const char *from, const char *to)
{
    QByteArray json = R"({
      "name": "rep", "pipelines": ["main"], "pipeline": "main",
      "bands": [
        {"name": "det", "kind": "detail", "height": 5, "elements": [
          {"name": "lbl", "kind": "label", "caption": "x", "left": 0, "top": 0, "width": 10, "height": 4},
          {"name": "txt", "kind": "dbText", "field": "F", "left": 10, "top": 0, "width": 10, "height": 4}]}
      ],
      "groups": [
        {"name": "grp", "field": "F", "header": {"name": "gh", "height": 0}, "footer": {"name": "gf", "height": 0}}
      ]
    })";
    // Only the first match is replaced, so the search text must be long enough to hit the intended
    // place. "width": 10, "height": 4} occurs in both elements, but with the closing ] it matches
    // txt alone, since a comma follows lbl.
    const int at = json.indexOf(from);
    // An expectation is used because a fatal assertion cannot return from a function that has a
    // result. It reports search text that no longer occurs in the template.
    EXPECT_GE(at, 0) << from;
    json.replace(at, qstrlen(from), to);
    return json;
}

} // namespace

// Each case breaks one rule and expects the message to lead with the file, then the element, band,
// group or report at fault.
TEST(ReportTemplate, MalformedTemplatesFailNamingTheFileAndTheElement)
{
    struct Case
    {
        QByteArray json;
        const char *message;
    };
    // Some cases rest on less obvious rules. Renaming the group header gh to det collides with the
    // detail band, so both share one set of names. An element that shifts relative to itself is
    // already a circle. Two columns with the single position 0 are refused because the counts
    // differ, while leaving the positions out altogether is allowed.
    const Case cases[] = {
        {"{ \"name\": \"rep\", ", "bad.json: malformed JSON at offset"},
        {"[1, 2]", "bad.json: a report template must be a JSON object"},
        {spoil("\"kind\": \"label\"", "\"kind\": \"lable\""), "bad.json: element 'lbl': unknown kind 'lable'"},
        {spoil("\"caption\": \"x\"", "\"captoin\": \"x\""), "bad.json: element 'lbl': unknown property 'captoin'"},
        {spoil("\"name\": \"txt\"", "\"name\": \"lbl\""), "bad.json: element 'lbl': the name 'lbl' is used twice"},
        {spoil("\"name\": \"gh\"", "\"name\": \"det\""), "bad.json: band 'det': the name 'det' is used twice"},
        {spoil("\"kind\": \"detail\", \"height\": 5", "\"kind\": \"detail\""),
         "bad.json: band 'det': property 'height' is required"},
        {spoil("\"kind\": \"detail\"", "\"kind\": \"detial\""), "bad.json: band 'det': unknown band kind 'detial'"},
        {spoil("\"field\": \"F\", \"left\"", "\"left\""), "bad.json: element 'txt': property 'field' is required"},
        {spoil("\"width\": 10, \"height\": 4}]", "\"width\": 10, \"height\": 4, \"pipeline\": \"nope\"}]"),
         "bad.json: element 'txt': pipeline 'nope' is not declared in 'pipelines'"},
        {spoil("\"caption\": \"x\"", "\"caption\": \"x\", \"shiftRelativeTo\": \"ghost\""),
         "bad.json: element 'lbl': 'shiftRelativeTo' names 'ghost', which is not in band 'det'"},
        {spoil("\"caption\": \"x\"", "\"caption\": \"x\", \"shiftRelativeTo\": \"lbl\""),
         "bad.json: element 'lbl': 'shiftRelativeTo' goes round in a circle"},
        {spoil("\"kind\": \"label\", \"caption\": \"x\"",
               "\"kind\": \"calc\", \"field\": \"F\", \"resetGroup\": \"other\""),
         "bad.json: element 'lbl': reset group 'other' is not a group of report 'rep'"},
        {spoil("\"caption\": \"x\"", "\"caption\": \"x\", \"font\": {\"size\": -1}"),
         "bad.json: element 'lbl' font: property 'size' must be positive"},
        {spoil("\"caption\": \"x\"", "\"caption\": \"x\", \"align\": \"middle\""),
         "bad.json: element 'lbl': property 'align' is 'middle', expected one of: left, center, right"},
        {spoil("\"caption\": \"x\"", "\"caption\": 12"), "bad.json: element 'lbl': property 'caption' must be a text"},
        {spoil("\"pipeline\": \"main\",",
               "\"pipeline\": \"main\", \"page\": {\"columns\": {\"count\": 2, \"positions\": [0]}},"),
         "bad.json: report 'rep' page columns: 1 column positions for 2 columns"},
        {spoil("\"kind\": \"label\", \"caption\": \"x\"",
               "\"kind\": \"subreport\", \"report\": {\"name\": \"child\", \"pipeline\": \"main\", \"bands\": ["
               "{\"name\": \"ph\", \"kind\": \"pageHeader\", \"height\": 3}, {\"name\": \"cd\", \"kind\": \"detail\", "
               "\"height\": 3}]}"),
         "bad.json: band 'ph': a child report prints no page header or footer"},
        {spoil("\"kind\": \"label\", \"caption\": \"x\"", "\"kind\": \"subreport\", \"report\": \"missing.json\""),
         "bad.json: element 'lbl': cannot read template 'missing.json'"},
        {spoil("\"kind\": \"label\", \"caption\": \"x\"", "\"kind\": \"shape\", \"fill\": \"nocolour\""),
         "bad.json: element 'lbl': property 'fill': 'nocolour' is not a colour"},
        {spoil("\"kind\": \"detail\", \"height\": 5", "\"kind\": \"summary\", \"height\": 5"),
         "bad.json: report 'rep': a report needs a detail band"},
        {spoil("\"field\": \"F\", \"header\"", "\"field\": \"F\", \"pipeline\": \"other\", \"header\""),
         "bad.json: group 'grp': a group breaks on a field of its report's pipeline 'main', not 'other'"},
    };
    // The expected text is compared as a beginning, because details such as the offset of a JSON
    // error follow it.
    for (const Case &c : cases)
        EXPECT_TRUE(loadError(c.json).startsWith(QString::fromUtf8(c.message)))
            << "expected: " << c.message << "\n     got: " << loadError(c.json).toStdString();
}

TEST(ReportTemplate, NamesAreReachedAtRunTimeAndUnknownNamesFail)
{
    // Here spoil() makes a harmless change, so the template still loads and starts with a known
    // caption.
    auto rep = Report::fromJson(spoil("\"caption\": \"x\"", "\"caption\": \"Lote:\""), QStringLiteral("r.json"));
    EXPECT_EQ(rep->element("lbl").caption(), "Lote:");
    rep->element("lbl").setCaption("<Todas>");
    EXPECT_EQ(rep->element("lbl").caption(), "<Todas>");
    // The template gives gh no kind; it becomes a group header by standing under the group's
    // "header" key.
    EXPECT_EQ(rep->band("gh").kind(), Band::Kind::GroupHeader);
    EXPECT_EQ(rep->group("grp").field(), "F");
    // findElement() answers an unknown name with null, whereas element() throws, as checked below.
    EXPECT_EQ(rep->findElement("nope"), nullptr);

    const auto message = [](auto &&f) {
        try {
            f();
        } catch (const TemplateError &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    };
    EXPECT_EQ(message([&] { rep->element("ppLabelX"); }), "r.json: report 'rep' has no element 'ppLabelX'");
    EXPECT_EQ(message([&] { rep->setBandBeforePrint("ppDetalhe", [] {}); }),
              "r.json: report 'rep' has no band 'ppDetalhe'");
    // The unknown pipeline name is what must fail here, so no data set is needed.
    EXPECT_EQ(message([&] { rep->setPipeline("ppPipeline9", nullptr); }),
              "r.json: report 'rep' has no pipeline 'ppPipeline9'");
    // The element exists but its kind lacks the property. The call must throw and name the kind,
    // not pass silently.
    EXPECT_EQ(message([&] { rep->element("txt").setCaption("x"); }), "r.json: element 'txt' (dbText) has no caption");
    EXPECT_EQ(message([&] { rep->element("lbl").setPicture(QImage()); }), "r.json: element 'lbl' (label) has no picture");
}

TEST(ReportTemplate, LoadsFromResourcesAndFilesWithChildTemplatesBesideThem)
{
    // The same templates are read once from the compiled-in resources and once from disk, so the
    // child file must be found beside its parent in both.
    for (const QString &path :
         {QStringLiteral(":/reporttest/main.json"), QStringLiteral(VORAN_REPORT_TEST_DATA "/main.json")}) {
        auto rep = Report::load(path);
        ASSERT_TRUE(rep) << path.toStdString();
        EXPECT_EQ(rep->sourceName(), path);
        Report &child = rep->childReport("lotsReport");
        EXPECT_EQ(child.parentReport(), rep.get());
        // The addresses are compared: the child must point at the parent's own element, not at a
        // copy of it.
        EXPECT_EQ(child.subReportElement(), &rep->element("lotList"));
        EXPECT_TRUE(child.sourceName().endsWith("lots.json"));
        EXPECT_EQ(child.pageSetup().columns, 8);
        EXPECT_EQ(rep->pageSetup().size, QSizeF(297, 210));
        EXPECT_EQ(rep->pipelineNames(), QStringList({"chambers", "lots"}));

        DataSet chambers = table({"NAME"}, {{text("Câmara 1")}, {text("Câmara 2")}});
        DataSet lots = table({"LOT"}, {{integer(11)}, {integer(12)}});
        rep->setPipeline("chambers", &chambers);
        rep->setPipeline("lots", &lots);
        auto doc = layout(*rep, fixedOptions());
        EXPECT_EQ(textsOf(*doc, "chamber"), QStringList({"Câmara 1", "Câmara 2"}));
        // The child report runs once under each chamber and starts again at the first lot each
        // time, so two chambers and two lots give four texts.
        EXPECT_EQ(textsOf(*doc, "lot"), QStringList({"11", "12", "11", "12"}));
        // Columns without positions start at the child's left margin.
        const Item *lot = firstOf(*doc, "lot");
        // The right edge is checked: 6.35 + 80 + 4 + 5 = 95.35, with a small tolerance for
        // rounding.
        EXPECT_NEAR(lot->x + lot->w, 6.35 + 80 + 4 + 5, 1e-3);
    }
    try {
        Report::load(QStringLiteral(":/reporttest/absent.json"));
        FAIL();
    } catch (const TemplateError &e) {
        EXPECT_TRUE(e.message().contains("cannot read template ':/reporttest/absent.json'")) << e.what();
    }
}
