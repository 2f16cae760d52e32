#include "reporttestutil.h"

#include "platform/engine/band.h"
#include "platform/engine/element.h"
#include "platform/engine/reporterror.h"
#include "platform/engine/textmeasurer.h"
#include "platform/engine/units.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace voran::engine;
using namespace voran::engine::test;

namespace {

// A4 portrait with 10 mm margins, a 10 mm page header and footer: the body runs
// from y = 20 to y = 277 on every page.
QByteArray page10()
{
    return R"("page": {"paper": "A4", "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}})";
}

std::unique_ptr<Report> load(const QByteArray &json) { return Report::fromJson(json, QStringLiteral("test.json")); }

QStringList numbers(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

DataSet numbered(const QString &field, int count, const QString &groupField = {}, int groupSize = 0)
{
    std::vector<std::vector<Value>> rows;
    for (int i = 1; i <= count; ++i) {
        std::vector<Value> r{integer(i)};
        if (!groupField.isEmpty())
            r.push_back(text(QString(QChar('A' + (i - 1) / groupSize))));
        rows.push_back(r);
    }
    return groupField.isEmpty() ? table({field}, rows) : table({field, groupField}, rows);
}

const char *groupedList = R"({
  "name": "rep", "pipelines": ["main"], "pipeline": "main", %PAGE%,
  "bands": [
    {"name": "hdr", "kind": "pageHeader", "height": 10, "elements": [
      {"name": "title", "kind": "label", "caption": "Lista", "left": 0, "top": 0, "width": 60, "height": 5}]},
    {"name": "det", "kind": "detail", "height": 10, "elements": [
      {"name": "val", "kind": "dbText", "field": "V", "left": 20, "top": 0, "width": 30, "height": 5}]},
    {"name": "ftr", "kind": "pageFooter", "height": 10, "elements": [
      {"name": "pg", "kind": "systemVariable", "variable": "pageNofM", "left": 100, "top": 0, "width": 90, "height": 5, "align": "right"}]}
  ],
  "groups": [
    {"name": "grp", "field": "G", "newPage": true, "reprintHeader": true, "outline": true,
     "header": {"name": "gh", "height": 10, "elements": [
       {"name": "gtxt", "kind": "dbText", "field": "G", "left": 0, "top": 0, "width": 20, "height": 5}]},
     "footer": {"name": "gf", "height": 0}}
  ]
})";

QByteArray withPage(const char *json) { return QByteArray(json).replace("%PAGE%", page10()); }

} // namespace

TEST(ReportLayout, GroupStartsNewPageAndReprintsItsHeaderWithTheHandler)
{
    auto rep = load(withPage(groupedList));
    std::vector<std::vector<Value>> rows;
    for (int i = 1; i <= 30; ++i)
        rows.push_back({integer(i), text("A")});
    for (int i = 31; i <= 35; ++i)
        rows.push_back({integer(i), text("B")});
    DataSet data = table({"V", "G"}, rows);
    rep->setPipeline("main", &data);
    QStringList headerRows;
    rep->setBandBeforePrint("gh", [&] { headerRows << data.value("V").toString(); });

    auto doc = layout(*rep, fixedOptions());

    ASSERT_EQ(doc->pageCount(), 3);
    // Body from 20 to 277: the header and 24 rows of 10 mm fit on page 1.
    EXPECT_EQ(textsOf(*doc, "val", 0), numbers(1, 24));
    EXPECT_EQ(textsOf(*doc, "val", 1), numbers(25, 30));
    EXPECT_EQ(textsOf(*doc, "val", 2), numbers(31, 35));
    EXPECT_EQ(textsOf(*doc, "gtxt"), QStringList({"A", "A", "B"}));
    // The handler ran for the first header, for its reprint (on the row being printed), and for B.
    EXPECT_EQ(headerRows, QStringList({"1", "25", "31"}));
    EXPECT_FLOAT_EQ(firstOf(*doc, "gtxt", 1)->y, 20.f);
    EXPECT_EQ(textsOf(*doc, "pg"), QStringList({"Página 1 de 3", "Página 2 de 3", "Página 3 de 3"}));
    EXPECT_EQ(textsOf(*doc, "title"), QStringList({"Lista", "Lista", "Lista"}));

    // An outline node per page and one per group where the group starts.
    std::vector<std::pair<QString, int>> outline;
    for (const OutlineEntry &e : doc->outline())
        outline.push_back({e.title, e.page});
    const std::vector<std::pair<QString, int>> expected{
        {"Página 1", 0}, {"A", 0}, {"Página 2", 1}, {"Página 3", 2}, {"B", 2}};
    EXPECT_EQ(outline, expected);
}

TEST(ReportLayout, LaysOutPageByPageAndFillsThePageCountAtTheEnd)
{
    auto rep = load(withPage(groupedList));
    DataSet data = numbered("V", 60, "G", 60);
    rep->setPipeline("main", &data);
    int details = 0;
    rep->setBandBeforePrint("det", [&] { ++details; });

    LayoutSession session(*rep, fixedOptions());
    const Page &first = session.nextPage();
    EXPECT_FALSE(session.atEnd());
    EXPECT_EQ(first.number(), 1);
    EXPECT_LT(details, 60); // the rest is not laid out yet
    auto doc = session.document();
    EXPECT_FALSE(doc->isComplete());
    EXPECT_EQ(textsOf(*doc, "pg", 0), QStringList({"Página 1 de ?"}));

    session.run();
    EXPECT_TRUE(session.atEnd());
    EXPECT_TRUE(doc->isComplete());
    EXPECT_EQ(details, 60);
    ASSERT_EQ(doc->pageCount(), 3);
    EXPECT_EQ(textsOf(*doc, "pg", 0), QStringList({"Página 1 de 3"}));
    // The right-aligned page text keeps its right edge once the count is filled in.
    const Item *pg = firstOf(*doc, "pg", 0);
    EXPECT_NEAR(pg->x + pg->w, 10 + 100 + 90, 0.01);
    EXPECT_THROW(session.nextPage(), LayoutError);
}

TEST(ReportLayout, EmptyMainPipelineGivesOneBlankPage)
{
    auto rep = load(withPage(groupedList));
    DataSet data = table({"V", "G"}, {});
    rep->setPipeline("main", &data);
    int reportHandler = 0, bandHandlers = 0;
    rep->setBeforePrint([&] { ++reportHandler; });
    rep->setBandBeforePrint("hdr", [&] { ++bandHandlers; });
    rep->setBandBeforePrint("det", [&] { ++bandHandlers; });

    auto doc = layout(*rep, fixedOptions());
    ASSERT_EQ(doc->pageCount(), 1);
    EXPECT_TRUE(doc->page(0).items().empty());
    EXPECT_TRUE(doc->isComplete());
    EXPECT_EQ(reportHandler, 1);
    EXPECT_EQ(bandHandlers, 0);
}

TEST(ReportLayout, DetailBandPrintsAtMostItsLimitPerPage)
{
    QByteArray json = withPage(groupedList);
    json.replace(R"("name": "det", "kind": "detail", "height": 10,)",
                 R"("name": "det", "kind": "detail", "height": 10, "maxPerPage": 4,)");
    auto rep = load(json);
    DataSet data = numbered("V", 10, "G", 10);
    rep->setPipeline("main", &data);
    auto doc = layout(*rep, fixedOptions());
    ASSERT_EQ(doc->pageCount(), 3);
    EXPECT_EQ(textsOf(*doc, "val", 0), numbers(1, 4));
    EXPECT_EQ(textsOf(*doc, "val", 1), numbers(5, 8));
    EXPECT_EQ(textsOf(*doc, "val", 2), numbers(9, 10));
}

TEST(ReportLayout, TotalsCountPerGroupAndSumOverTheWholeReport)
{
    const QByteArray json = withPage(R"({
      "name": "rep", "pipelines": ["main"], "pipeline": "main", %PAGE%,
      "bands": [
        {"name": "det", "kind": "detail", "height": 5, "elements": [
          {"name": "val", "kind": "dbText", "field": "V", "left": 0, "top": 0, "width": 20, "height": 5},
          {"name": "running", "kind": "calc", "function": "sum", "field": "V", "left": 30, "top": 0, "width": 20, "height": 5}]},
        {"name": "sum", "kind": "summary", "height": 5, "elements": [
          {"name": "total", "kind": "calc", "function": "sum", "field": "V", "format": "#,0.00;-#,0.00",
           "left": 0, "top": 0, "width": 40, "height": 5}]}
      ],
      "groups": [
        {"name": "grp", "field": "G",
         "header": {"name": "gh", "height": 0},
         "footer": {"name": "gf", "height": 5, "elements": [
           {"name": "count", "kind": "calc", "function": "count", "field": "V", "resetGroup": "grp",
            "format": "#,0;-#,0", "left": 0, "top": 0, "width": 20, "height": 5},
           {"name": "noReset", "kind": "calc", "function": "count", "field": "V", "left": 30, "top": 0, "width": 20, "height": 5}]}}
      ]
    })");
    auto rep = load(json);
    // Groups of 3, 2 and 1 rows; V = 1000 per row, one null value in the second group.
    DataSet data = table({"V", "G"},
                         {{num(1000), text("a")},
                          {num(1000), text("a")},
                          {num(1000), text("a")},
                          {num(1000), text("b")},
                          {Value(), text("b")},
                          {num(1000), text("c")}});
    rep->setPipeline("main", &data);
    auto doc = layout(*rep, fixedOptions());
    EXPECT_EQ(textsOf(*doc, "count"), QStringList({"3", "1", "1"}));
    EXPECT_EQ(textsOf(*doc, "noReset"), QStringList({"3", "4", "5"}));
    EXPECT_EQ(textsOf(*doc, "running"), QStringList({"1000", "2000", "3000", "4000", "4000", "5000"}));
    EXPECT_EQ(textsOf(*doc, "total"), QStringList({"5.000,00"}));
}

TEST(ReportLayout, DataTextsFormatValuesReadOtherPipelinesAndBlankZeros)
{
    const QByteArray json = withPage(R"({
      "name": "rep", "pipelines": ["main", "other"], "pipeline": "main", %PAGE%,
      "bands": [
        {"name": "det", "kind": "detail", "height": 5, "elements": [
          {"name": "when", "kind": "dbText", "field": "D", "format": "dd/mm/yyyy hh:nn", "left": 0, "top": 0, "width": 40, "height": 5},
          {"name": "plain", "kind": "dbText", "field": "D", "left": 40, "top": 0, "width": 40, "height": 5},
          {"name": "ph", "kind": "dbText", "field": "P", "format": "#,0.00;-#,0.00", "left": 80, "top": 0, "width": 20, "height": 5},
          {"name": "zero", "kind": "dbText", "field": "Z", "blankWhenZero": true, "left": 100, "top": 0, "width": 20, "height": 5},
          {"name": "far", "kind": "dbText", "pipeline": "other", "field": "T", "left": 120, "top": 0, "width": 20, "height": 5}]}
      ]
    })");
    auto rep = load(json);
    DataSet data = table({"D", "P", "Z"},
                         {{Value::fromDateTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))), num(-1234.5), integer(0)},
                          {Value::fromDate(QDate(2024, 12, 31)), Value(), integer(7)}});
    DataSet other = table({"T"}, {{text("outro")}});
    rep->setPipeline("main", &data);
    rep->setPipeline("other", &other);
    auto doc = layout(*rep, fixedOptions());
    EXPECT_EQ(textsOf(*doc, "when"), QStringList({"02/01/2024 03:04", "31/12/2024 00:00"}));
    EXPECT_EQ(textsOf(*doc, "plain"), QStringList({"02/01/2024 03:04:05", "31/12/2024"}));
    EXPECT_EQ(textsOf(*doc, "ph"), QStringList({"-1.234,50"}));
    EXPECT_EQ(textsOf(*doc, "zero"), QStringList({"7"}));
    EXPECT_EQ(textsOf(*doc, "far"), QStringList({"outro", "outro"}));
}

// ---- element geometry ------------------------------------------------------------

namespace {

const char *oneBand = R"({
  "name": "rep", "pipelines": ["main"], "pipeline": "main", %PAGE%,
  "bands": [
    {"name": "det", "kind": "detail", "height": 10, "stretch": %STRETCH%, "elements": [%ELEMENTS%]},
    {"name": "after", "kind": "summary", "height": 5, "elements": [
      {"name": "next", "kind": "label", "caption": "depois", "left": 0, "top": 0, "width": 30, "height": 5}]}
  ]
})";

std::shared_ptr<const Document> layoutBand(const QByteArray &elements, bool stretch, DataSet &data,
                                           std::unique_ptr<Report> *keep = nullptr)
{
    QByteArray json = withPage(oneBand);
    json.replace("%ELEMENTS%", elements).replace("%STRETCH%", stretch ? "true" : "false");
    auto rep = load(json);
    rep->setPipeline("main", &data);
    auto doc = layout(*rep, fixedOptions());
    if (keep)
        *keep = std::move(rep);
    return doc;
}

double widthOf(const QString &s, double pt = 8, bool bold = false)
{
    TextMeasurer &m = TextMeasurer::instance();
    return m.width(m.fontId({QStringLiteral("Arial"), pt, bold, false}), s);
}

double lineSpacing(double pt = 8)
{
    TextMeasurer &m = TextMeasurer::instance();
    return m.metrics(m.fontId({QStringLiteral("Arial"), pt, false, false})).lineSpacing;
}

} // namespace

TEST(ReportLayout, MemoGrowsTheBandAndShapesAndLinesStretchWithIt)
{
    DataSet data = table({"M"}, {{text("um\n\ndois\ntrês\nquatro")}});
    auto doc = layoutBand(R"(
      {"name": "frame", "kind": "shape", "left": 0, "top": 0, "width": 100, "height": 10, "stretchWithBand": true, "fill": null},
      {"name": "rule", "kind": "line", "orientation": "vertical", "left": 50, "top": 0, "height": 10, "weight": 1.5, "stretchWithBand": true},
      {"name": "fixed", "kind": "shape", "left": 60, "top": 0, "width": 10, "height": 10, "fill": "red", "pen": "none"},
      {"name": "memo", "kind": "memo", "field": "M", "wrap": "char", "left": 2, "top": 1, "width": 40, "height": 4})",
                          true, data);
    const double ls = lineSpacing();
    // Five lines, the empty one kept; the band grows by what the memo outgrew.
    EXPECT_EQ(textsOf(*doc, "memo"), QStringList({"um", "dois", "três", "quatro"}));
    EXPECT_NEAR(firstOf(*doc, "memo")->y, 11.0, 1e-4);
    const Item *last = itemsOf(*doc, "memo").back().item;
    EXPECT_NEAR(last->y, 11.0 + 4 * ls, 1e-4);
    const double growth = 1 + 5 * ls - 5; // memo bottom minus its design bottom
    const double bandHeight = 10 + growth;
    const Item *frame = firstOf(*doc, "frame");
    EXPECT_EQ(frame->kind, Item::Rect);
    EXPECT_NEAR(frame->h, bandHeight, 1e-4);
    const Item *rule = firstOf(*doc, "rule");
    EXPECT_EQ(rule->kind, Item::Line);
    EXPECT_NEAR(rule->h, bandHeight, 1e-4);
    EXPECT_NEAR(doc->style(rule->style).penWidth, units::ptToMm(1.5), 1e-5);
    EXPECT_NEAR(firstOf(*doc, "fixed")->h, 10.0, 1e-4);
    EXPECT_NEAR(firstOf(*doc, "next")->y, 10 + bandHeight, 1e-4);
}

TEST(ReportLayout, BandThatDoesNotStretchCutsWrappedTextToItsHeight)
{
    DataSet data = table({"S"}, {{text("uma frase longa que não cabe numa linha só")}});
    auto doc = layoutBand(R"(
      {"name": "status", "kind": "dbText", "field": "S", "wordWrap": true, "left": 0, "top": 0, "width": 30, "height": 4})",
                          false, data);
    EXPECT_EQ(textsOf(*doc, "status").size(), 1);
    EXPECT_NEAR(firstOf(*doc, "next")->y, 20.0, 1e-4);
}

TEST(ReportLayout, WordWrapBreaksBetweenWordsWithinTheWidth)
{
    DataSet data = table({"S"}, {{text("Conforme para exportação União Europeia e Chile")}});
    auto doc = layoutBand(R"(
      {"name": "status", "kind": "dbText", "field": "S", "wordWrap": true, "align": "center",
       "left": 10, "top": 0, "width": 30, "height": 4})",
                          true, data);
    const QStringList lines = textsOf(*doc, "status");
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.join(' '), "Conforme para exportação União Europeia e Chile");
    for (const Placed &p : itemsOf(*doc, "status")) {
        EXPECT_LE(p.item->w, 30.0 + 0.01) << p.item->text.toStdString();
        EXPECT_FALSE(p.item->text.startsWith(' '));
        // Centred in the box from x = 20 to 50.
        EXPECT_NEAR(p.item->x + p.item->w / 2, 10 + 10 + 15, 0.01);
    }
}

TEST(ReportLayout, TextAlignmentAutoSizeAndClipping)
{
    struct Case
    {
        const char *element;
        const char *caption;
        double expectedX;     // left edge of the text, mm from the paper edge
        double expectedRight; // right edge
    };
    const QString sif = "SIF 1234";
    const double w = widthOf(sif);
    const Case cases[] = {
        // A right-aligned label sized to its text grows leftwards from its right edge.
        {R"({"name": "e", "kind": "label", "caption": "SIF 1234", "align": "right", "autoSize": true, "left": 50, "top": 0, "width": 5, "height": 4})",
         "SIF 1234", 10 + 55 - w, 10 + 55},
        // Sized to its text, left-aligned: grows rightwards past its design width.
        {R"({"name": "e", "kind": "label", "caption": "SIF 1234", "autoSize": true, "left": 50, "top": 0, "width": 5, "height": 4})",
         "SIF 1234", 10 + 50, 10 + 50 + w},
        // Fixed width, right-aligned.
        {R"({"name": "e", "kind": "label", "caption": "SIF 1234", "align": "right", "left": 50, "top": 0, "width": 40, "height": 4})",
         "SIF 1234", 10 + 90 - w, 10 + 90},
        // Fixed width, centred.
        {R"({"name": "e", "kind": "label", "caption": "SIF 1234", "align": "center", "left": 50, "top": 0, "width": 40, "height": 4})",
         "SIF 1234", 10 + 70 - w / 2, 10 + 70 + w / 2},
    };
    for (const Case &c : cases) {
        DataSet data = table({"X"}, {{integer(1)}});
        auto doc = layoutBand(c.element, false, data);
        const Item *e = firstOf(*doc, "e");
        ASSERT_TRUE(e) << c.element;
        EXPECT_EQ(e->text, QString::fromUtf8(c.caption)) << c.element;
        EXPECT_NEAR(e->x, c.expectedX, 1e-3) << c.element;
        EXPECT_NEAR(e->x + e->w, c.expectedRight, 1e-3) << c.element;
    }

    // A fixed box never shows part of a text without its mark: what fits, then "…",
    // and the text keeps its alignment edge.
    DataSet data = table({"X"}, {{integer(1)}});
    auto doc = layoutBand(
        R"({"name": "e", "kind": "label", "caption": "123456789", "align": "right", "left": 0, "top": 0, "width": 8, "height": 4})",
        false, data);
    const Item *e = firstOf(*doc, "e");
    ASSERT_TRUE(e->text.endsWith(QChar(0x2026))) << e->text.toStdString();
    EXPECT_TRUE(QString("123456789").startsWith(e->text.chopped(1)));
    EXPECT_LT(e->text.size(), 9);
    EXPECT_LE(e->w, 8.0 + 0.01);
    EXPECT_NEAR(e->x + e->w, 10 + 8, 0.01);
}

TEST(ReportLayout, AutoSizedPageCountPrintsWholeOnceTheCountIsKnown)
{
    // A page-count text sized to its text is not cut to its design width when the
    // count is filled in at the end; it grows from the edge its alignment names.
    struct Case
    {
        const char *element;
        double left, right; // design box edges, mm from the paper edge
        const char *align;
    };
    const Case cases[] = {
        {R"({"name": "pg", "kind": "systemVariable", "variable": "pageNofM", "autoSize": true, "align": "right", "left": 180, "top": 0, "width": 10, "height": 5})",
         190, 200, "right"},
        {R"({"name": "pg", "kind": "systemVariable", "variable": "pageNofM", "autoSize": true, "left": 20, "top": 0, "width": 10, "height": 5})",
         30, 40, "left"},
        {R"({"name": "pg", "kind": "systemVariable", "variable": "pageNofM", "autoSize": true, "align": "center", "left": 90, "top": 0, "width": 10, "height": 5})",
         100, 110, "center"},
    };
    const QByteArray fixed =
        R"({"name": "pg", "kind": "systemVariable", "variable": "pageNofM", "left": 100, "top": 0, "width": 90, "height": 5, "align": "right"})";
    for (const Case &c : cases) {
        auto rep = load(withPage(groupedList).replace(fixed, c.element));
        DataSet data = numbered("V", 60, "G", 60);
        rep->setPipeline("main", &data);
        auto doc = layout(*rep, fixedOptions());
        ASSERT_EQ(doc->pageCount(), 3) << c.align;
        for (int p = 0; p < 3; ++p) {
            const QString whole = QStringLiteral("Página %1 de 3").arg(p + 1);
            const Item *pg = firstOf(*doc, "pg", p);
            ASSERT_TRUE(pg) << c.align;
            EXPECT_EQ(pg->text, whole) << c.align;
            EXPECT_NEAR(pg->w, widthOf(whole), 1e-3) << c.align;
            if (QByteArray(c.align) == "right") {
                EXPECT_NEAR(pg->x + pg->w, c.right, 1e-3);
            } else if (QByteArray(c.align) == "left") {
                EXPECT_NEAR(pg->x, c.left, 1e-3);
            } else {
                EXPECT_NEAR(pg->x + pg->w / 2, (c.left + c.right) / 2, 1e-3);
            }
        }
    }

    // A fixed box still cuts what does not fit.
    auto rep = load(
        withPage(groupedList)
            .replace(
                fixed,
                R"({"name": "pg", "kind": "systemVariable", "variable": "pageNofM", "left": 100, "top": 0, "width": 10, "height": 5})"));
    DataSet data = numbered("V", 60, "G", 60);
    rep->setPipeline("main", &data);
    auto doc = layout(*rep, fixedOptions());
    const Item *pg = firstOf(*doc, "pg", 0);
    ASSERT_TRUE(pg);
    EXPECT_TRUE(QStringLiteral("Página 1 de 3").startsWith(pg->text));
    EXPECT_LT(pg->text.size(), QStringLiteral("Página 1 de 3").size());
    EXPECT_LE(pg->w, 10.0 + 0.01);
}

TEST(ReportLayout, ShapesLieBeneathTextsAndTextsAreTransparent)
{
    DataSet data = table({"X"}, {{integer(1)}});
    auto doc = layoutBand(R"(
      {"name": "lbl", "kind": "label", "caption": "sobre", "left": 1, "top": 1, "width": 20, "height": 4},
      {"name": "cell", "kind": "shape", "left": 0, "top": 0, "width": 30, "height": 6, "fill": "silver"},
      {"name": "opaque", "kind": "label", "caption": "fundo", "transparent": false, "background": "yellow", "left": 40, "top": 0, "width": 20, "height": 4})",
                          false, data);
    const auto &items = doc->page(0).items();
    bool seenText = false;
    for (const Item &i : items) {
        if (i.kind == Item::Text)
            seenText = true;
        else
            EXPECT_FALSE(seenText) << "a shape is drawn over a text";
    }
    const std::vector<Placed> opaque = itemsOf(*doc, "opaque");
    ASSERT_EQ(opaque.size(), 2u);
    EXPECT_EQ(opaque[0].item->kind, Item::Rect);
    EXPECT_EQ(doc->style(opaque[0].item->style).fill, QColor("yellow").rgba());
    EXPECT_EQ(doc->style(firstOf(*doc, "cell")->style).fill, QColor(0xC0, 0xC0, 0xC0).rgba());
}

TEST(ReportLayout, ImageStretchesKeepingItsAspectCentredInItsFrame)
{
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    struct Case
    {
        const char *props;
        QRectF expected;
    };
    const Case cases[] = {
        {R"("stretch": true, "keepAspect": true, "center": true)", QRectF(10 + 0, 10 + 5 + 0, 40, 20)},
        {R"("stretch": true, "center": true)", QRectF(10, 10, 40, 30)},
    };
    for (const Case &c : cases) {
        DataSet data = table({"X"}, {{integer(1)}});
        QByteArray el = R"({"name": "logo", "kind": "image", "left": 0, "top": 0, "width": 40, "height": 30, %P%})";
        el.replace("%P%", c.props);
        QByteArray json = withPage(oneBand);
        json.replace("%ELEMENTS%", el)
            .replace("%STRETCH%", "false")
            .replace(R"("height": 10, "stretch")", R"("height": 30, "stretch")");
        auto rep = load(json);
        rep->setPipeline("main", &data);
        rep->element("logo").setPicture(wide);
        auto doc = layout(*rep, fixedOptions());
        const Item *img = firstOf(*doc, "logo");
        ASSERT_TRUE(img);
        EXPECT_EQ(img->kind, Item::Image);
        EXPECT_NEAR(img->x, c.expected.x(), 1e-4) << c.props;
        EXPECT_NEAR(img->y, c.expected.y(), 1e-4) << c.props;
        EXPECT_NEAR(img->w, c.expected.width(), 1e-4) << c.props;
        EXPECT_NEAR(img->h, c.expected.height(), 1e-4) << c.props;
    }
}

TEST(ReportLayout, HandlersChangeElementsByNameWhileTheReportPrints)
{
    const QByteArray json = withPage(R"({
      "name": "rep", "pipelines": ["main"], "pipeline": "main", %PAGE%,
      "bands": [
        {"name": "det", "kind": "detail", "height": 5, "elements": [
          {"name": "cell", "kind": "shape", "left": 0, "top": 0, "width": 30, "height": 5},
          {"name": "status", "kind": "dbText", "field": "S", "left": 0, "top": 0, "width": 30, "height": 5},
          {"name": "hidden", "kind": "label", "caption": "oculto", "left": 40, "top": 0, "width": 30, "height": 5}]}
      ]
    })");
    auto rep = load(json);
    DataSet data = table({"S", "FLAG"}, {{text("ok"), integer(0)}, {text("ruim"), integer(1)}});
    rep->setPipeline("main", &data);
    Element &cell = rep->element("cell");
    Element &status = rep->element("status");
    rep->setBandBeforePrint("det", [&] {
        const bool bad = data.value("FLAG").toInt64() == 1;
        cell.setFillColor(bad ? Qt::red : Qt::white);
        status.setFontColor(bad ? Qt::white : Qt::black);
        rep->element("hidden").setVisible(!bad);
    });
    auto doc = layout(*rep, fixedOptions());
    const std::vector<Placed> cells = itemsOf(*doc, "cell");
    const std::vector<Placed> texts = itemsOf(*doc, "status");
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(doc->style(cells[0].item->style).fill, QColor(Qt::white).rgba());
    EXPECT_EQ(doc->style(texts[0].item->style).textColor, QColor(Qt::black).rgba());
    EXPECT_EQ(doc->style(cells[1].item->style).fill, QColor(Qt::red).rgba());
    EXPECT_EQ(doc->style(texts[1].item->style).textColor, QColor(Qt::white).rgba());
    EXPECT_EQ(textsOf(*doc, "hidden"), QStringList({"oculto"}));
}

// ---- regions, relative placement -------------------------------------------------

namespace {

const char *summaryWithLegends = R"({
  "name": "rep", "pipelines": ["main", "leg1", "leg2", "leg3"], "pipeline": "main", %PAGE%,
  "bands": [
    {"name": "det", "kind": "detail", "height": 5, "elements": [
      {"name": "val", "kind": "dbText", "field": "V", "left": 0, "top": 0, "width": 20, "height": 5}]},
    {"name": "sum", "kind": "summary", "height": 60, "stretch": true, "elements": [
      {"name": "sub1", "kind": "subreport", "left": 0, "top": 2, "width": 100, "height": 5, "keepTogether": true,
       "report": {"name": "child1", "pipeline": "leg1", "bands": [
         {"name": "t1", "kind": "title", "height": 6, "elements": [
           {"name": "cap1", "kind": "label", "caption": "Legenda Um", "left": 1, "top": 1, "width": 40, "height": 4}]},
         {"name": "d1", "kind": "detail", "height": 4, "elements": [
           {"name": "row1", "kind": "dbText", "field": "T", "left": 1, "top": 0, "width": 60, "height": 4}]}]}},
      {"name": "sub2", "kind": "subreport", "left": 0, "top": 10, "width": 100, "height": 5, "shiftRelativeTo": "sub1",
       "report": {"name": "child2", "pipeline": "leg2", "bands": [
         {"name": "d2", "kind": "detail", "height": 4, "elements": [
           {"name": "row2", "kind": "dbText", "field": "T", "left": 1, "top": 0, "width": 60, "height": 4}]}]}},
      {"name": "sub3", "kind": "subreport", "left": 0, "top": 18, "width": 100, "height": 5, "shiftRelativeTo": "sub2",
       "report": {"name": "child3", "pipeline": "leg3", "bands": [
         {"name": "d3", "kind": "detail", "height": 4, "elements": [
           {"name": "row3", "kind": "dbText", "field": "T", "left": 1, "top": 0, "width": 60, "height": 4}]}]}},
      {"name": "sign", "kind": "region", "left": 0, "top": 40, "width": 190, "height": 15, "anchorBottom": true, "elements": [
        {"name": "signLine", "kind": "line", "left": 10, "top": 48, "width": 60, "weight": 0.75},
        {"name": "signCap", "kind": "label", "caption": "Inspetor", "align": "center", "left": 10, "top": 49, "width": 60, "height": 4}]},
      {"name": "gap", "kind": "region", "left": 120, "top": 0, "width": 60, "height": 8, "elements": [
        {"name": "gapText", "kind": "label", "caption": "Conforme Para", "left": 121, "top": 1, "width": 50, "height": 4}]}
    ]}
  ]
})";

DataSet rows(const QString &prefix, int n)
{
    std::vector<std::vector<Value>> r;
    for (int i = 1; i <= n; ++i)
        r.push_back({text(QStringLiteral("%1 %2").arg(prefix).arg(i))});
    return table({"T"}, r);
}

} // namespace

TEST(ReportLayout, SubReportsPlacedRelativeToASiblingMoveDownAsItGrows)
{
    auto rep = load(withPage(summaryWithLegends));
    DataSet main = numbered("V", 1);
    DataSet l1 = rows("um", 3), l2 = rows("dois", 2), l3 = rows("três", 1);
    rep->setPipeline("main", &main);
    rep->setPipeline("leg1", &l1);
    rep->setPipeline("leg2", &l2);
    rep->setPipeline("leg3", &l3);
    auto doc = layout(*rep, fixedOptions());

    const double top = 10 + 5; // the summary band starts below one detail row of 5 mm
    // sub1 (2..7 by design): title 6 + 3 rows of 4 = 18 mm, so it ends at 20, 13 mm lower.
    EXPECT_NEAR(firstOf(*doc, "cap1")->y, top + 2 + 1, 1e-4);
    EXPECT_NEAR(itemsOf(*doc, "row1").back().item->y, top + 2 + 6 + 8, 1e-4);
    // sub2 (10..15) moves down the same 13 mm and holds 2 rows: 23..31, 16 mm lower than designed.
    EXPECT_NEAR(firstOf(*doc, "row2")->y, top + 23, 1e-4);
    // sub3 (18..23) follows sub2: 34..38.
    EXPECT_NEAR(firstOf(*doc, "row3")->y, top + 34, 1e-4);
    // The band grows by the most any element grew (16 mm): the region anchored to its
    // bottom moves down as much and stays below the legends.
    EXPECT_NEAR(firstOf(*doc, "signLine")->y, top + 48 + 16, 1e-4);
    EXPECT_NEAR(firstOf(*doc, "signCap")->y, top + 49 + 16, 1e-4);

    // Hiding the middle legend: it takes no room, and the last one moves up below the first
    // (sub2 would start at 23 and end there: sub3 at 18 + 23 - 15 = 26).
    rep->element("sub2").setVisible(false);
    auto doc2 = layout(*rep, fixedOptions());
    EXPECT_TRUE(textsOf(*doc2, "row2").isEmpty());
    EXPECT_NEAR(firstOf(*doc2, "row3")->y, top + 26, 1e-4);
}

TEST(ReportLayout, HiddenRegionLeavesItsSpaceEmpty)
{
    auto rep = load(withPage(summaryWithLegends));
    DataSet main = numbered("V", 1);
    DataSet l1 = rows("um", 1), l2 = rows("dois", 1), l3 = rows("três", 1);
    rep->setPipeline("main", &main);
    rep->setPipeline("leg1", &l1);
    rep->setPipeline("leg2", &l2);
    rep->setPipeline("leg3", &l3);
    auto shown = layout(*rep, fixedOptions());
    rep->element("gap").setVisible(false);
    rep->element("sign").setVisible(false);
    auto hidden = layout(*rep, fixedOptions());
    EXPECT_EQ(textsOf(*shown, "gapText"), QStringList({"Conforme Para"}));
    EXPECT_TRUE(textsOf(*hidden, "gapText").isEmpty());
    EXPECT_TRUE(textsOf(*hidden, "signCap").isEmpty());
    EXPECT_TRUE(itemsOf(*hidden, "signLine").empty());
    // Everything else stays where it was.
    for (const char *name : {"cap1", "row1", "row2", "row3"})
        EXPECT_FLOAT_EQ(firstOf(*shown, name)->y, firstOf(*hidden, name)->y) << name;
}

// ---- sub-reports: columns, continuation, keeping together --------------------------

namespace {

// One main row per chamber; the detail band holds a two-column list of items whose
// data set the group header's handler re-opens, as the real reports do.
const char *chamberList = R"({
  "name": "rep", "pipelines": ["main", "items", "lots"], "pipeline": "main", %PAGE%,
  "bands": [
    {"name": "hdr", "kind": "pageHeader", "height": 10, "elements": []},
    {"name": "det", "kind": "detail", "height": 5, "stretch": true, "elements": [
      {"name": "rule", "kind": "line", "orientation": "vertical", "left": 92.5, "top": 0, "height": 5, "stretchWithBand": true},
      {"name": "list", "kind": "subreport", "left": 0, "top": 0, "width": 190, "height": 5, %KEEP%
       "report": {"name": "itemsReport", "pipeline": "items",
         "page": {"paper": "custom", "width": 190, "height": 297, "margins": {"left": 0, "top": 0, "right": 0, "bottom": 0},
                  "columns": {"count": 2, "width": 90, "positions": [0, 95], "order": "downThenAcross"}},
         "bands": [
           {"name": "colHead", "kind": "columnHeader", "height": 6, "elements": [
             {"name": "colCap", "kind": "label", "caption": "Seq.", "left": 1, "top": 1, "width": 20, "height": 4}]},
           {"name": "item", "kind": "detail", "height": 5, "elements": [
             {"name": "seq", "kind": "dbText", "field": "N", "left": 1, "top": 0, "width": 20, "height": 5}]},
           {"name": "colFoot", "kind": "columnFooter", "height": 0, "alignBottom": true}
         ]}}]},
    {"name": "ftr", "kind": "pageFooter", "height": 10, "elements": []}
  ],
  "groups": [
    {"name": "chamber", "field": "C", "newPage": true, "reprintHeader": true,
     "header": {"name": "gh", "height": 12, "stretch": true, "elements": [
       {"name": "cname", "kind": "dbText", "field": "C", "left": 0, "top": 0, "width": 40, "height": 5},
       {"name": "lotsCap", "kind": "label", "caption": "Lotes:", "left": 100, "top": 6, "width": 20, "height": 4},
       {"name": "lotList", "kind": "subreport", "left": 120, "top": 6, "width": 48, "height": 4,
        "report": {"name": "lotsReport", "pipeline": "lots",
          "page": {"paper": "custom", "width": 48, "height": 297, "margins": {"left": 4, "top": 6.35, "right": 4, "bottom": 6.35},
                   "columns": {"count": 8, "width": 5, "positions": [4, 9, 14, 19, 24, 29, 34, 39], "order": "acrossThenDown"}},
          "bands": [
            {"name": "lotDet", "kind": "detail", "height": 4, "elements": [
              {"name": "lot", "kind": "dbText", "field": "L", "blankWhenZero": true, "align": "right", "font": {"size": 7}, "left": 0.5, "top": 0, "width": 4, "height": 4}]}]}}]},
     "footer": {"name": "gf", "height": 0}}
  ]
})";

struct ChamberFixture
{
    std::unique_ptr<Report> rep;
    DataSet main, items, lots;
    std::vector<std::vector<Value>> itemRows;
    int reopenCount = 0;

    ChamberFixture(int itemCount, int lotCount, const char *keep = "")
    {
        QByteArray json = withPage(chamberList);
        json.replace("%KEEP%", keep);
        rep = load(json);
        main = table({"C"}, {{text("Câmara 1")}});
        for (int i = 1; i <= itemCount; ++i)
            itemRows.push_back({integer(i)});
        items = table({"N"}, itemRows);
        std::vector<std::vector<Value>> lotRows;
        for (int i = 1; i <= lotCount; ++i)
            lotRows.push_back({integer(i == 3 ? 0 : i)});
        lots = table({"L"}, lotRows);
        rep->setPipeline("main", &main);
        rep->setPipeline("items", &items);
        rep->setPipeline("lots", &lots);
        // The header's handler closes and re-opens the list, as a re-query would.
        rep->setBandBeforePrint("gh", [this] {
            ++reopenCount;
            items.close();
            items = table({"N"}, itemRows);
        });
    }
};

} // namespace

TEST(ReportLayout, SubReportContinuesAcrossPagesWithoutRepeatingOrSkippingARow)
{
    ChamberFixture f(200, 3);
    auto doc = layout(*f.rep, fixedOptions());
    // Body 20..277: header 12 (lots on one line of 4 mm: 6 + 4 = 10, no growth), then the
    // list: column header 6, then 5 mm rows down to 277.
    ASSERT_GE(doc->pageCount(), 2);
    EXPECT_EQ(textsOf(*doc, "seq").size(), 200);
    QStringList all;
    for (int p = 0; p < doc->pageCount(); ++p) {
        // Down the first column, then the second.
        QStringList left, right;
        for (const Placed &pl : itemsOf(*doc, "seq"))
            if (pl.page == p)
                (pl.item->x < 10 + 95 ? left : right) << pl.item->text;
        all << left << right;
        EXPECT_EQ(textsOf(*doc, "cname", p), QStringList({"Câmara 1"})) << "page " << p;
        // The column header tops each column used on the page.
        EXPECT_EQ(textsOf(*doc, "colCap", p).size(), right.isEmpty() ? 1 : 2) << "page " << p;
        // The lots print again in every reprinted header.
        EXPECT_EQ(textsOf(*doc, "lot", p), QStringList({"1", "2"})) << "page " << p;
    }
    EXPECT_EQ(all, numbers(1, 200));
    EXPECT_EQ(f.reopenCount, doc->pageCount());

    // The rule that stretches with the band is drawn again on every page the band covers:
    // from below the (reprinted) header down to the page's limit, and on the last page down
    // to where the list ends.
    const std::vector<Placed> rules = itemsOf(*doc, "rule");
    ASSERT_EQ(int(rules.size()), doc->pageCount());
    for (const Placed &r : rules) {
        EXPECT_NEAR(r.item->y, 32, 1e-4) << "page " << r.page;
        if (r.page + 1 < doc->pageCount()) {
            EXPECT_NEAR(r.item->y + r.item->h, 277, 1e-4) << "page " << r.page;
        }
    }
    double lowest = 0;
    for (const Placed &pl : itemsOf(*doc, "seq"))
        if (pl.page == doc->pageCount() - 1)
            lowest = std::max(lowest, double(pl.item->y + 5));
    EXPECT_NEAR(rules.back().item->y + rules.back().item->h, lowest, 1e-4);

    // Rows per column on page 1: from 20 + 12 + 6 = 38 down to 277 in 5 mm steps.
    const int perColumn = int((277 - 38) / 5);
    EXPECT_EQ(pageOf(*doc, "seq", QString::number(2 * perColumn)), 0);
    EXPECT_EQ(pageOf(*doc, "seq", QString::number(2 * perColumn + 1)), 1);
    const Item *firstRight = nullptr;
    for (const Placed &pl : itemsOf(*doc, "seq"))
        if (pl.item->text == QString::number(perColumn + 1))
            firstRight = pl.item;
    ASSERT_TRUE(firstRight);
    EXPECT_NEAR(firstRight->x, 10 + 95 + 1, 1e-4);
    EXPECT_NEAR(firstRight->y, 38, 1e-4);
}

TEST(ReportLayout, ColumnsAcrossThenDownFillEachLineLeftToRight)
{
    ChamberFixture f(1, 19);
    auto doc = layout(*f.rep, fixedOptions());
    const std::vector<Placed> lots = itemsOf(*doc, "lot");
    // The third lot is zero and prints blank.
    ASSERT_EQ(lots.size(), 18u);
    const double positions[] = {4, 9, 14, 19, 24, 29, 34, 39};
    int k = 0;
    for (int i = 0; i < 19; ++i) {
        if (i == 2)
            continue;
        const Item *lot = lots[size_t(k++)].item;
        EXPECT_EQ(lot->text, QString::number(1 + i));
        const double right = 10 + 120 + positions[i % 8] + 0.5 + 4;
        EXPECT_NEAR(lot->x + lot->w, right, 1e-3) << i;
        EXPECT_NEAR(lot->y, 20 + 6 + (i / 8) * 4, 1e-4) << i;
    }
    // Three lines of lots (12 mm) end 8 mm below the sub-report's design bottom (6 + 4):
    // the 12 mm header grows to 20 mm and the list below starts lower.
    EXPECT_NEAR(firstOf(*doc, "colCap")->y, 20 + 20 + 1, 1e-4);
}

TEST(ReportLayout, KeptTogetherSubReportMovesToTheNextPageWhenItFitsThere)
{
    // Two chambers' worth of main rows on one page: the second list does not fit below
    // the first but fits a page of its own, so it starts on the next page.
    // The first list fills its first column down from 32: column header 6 + 40 rows of
    // 5 mm end at 238. The second one would get 39 mm there (6 rows a column) but fits a
    // page of its own, so it starts on the next page.
    ChamberFixture f(40, 1, R"("keepTogether": true,)");
    f.main = table({"C"}, {{text("Câmara 1")}, {text("Câmara 1")}});
    auto doc = layout(*f.rep, fixedOptions());
    ASSERT_EQ(doc->pageCount(), 2);
    EXPECT_EQ(textsOf(*doc, "seq", 0), numbers(1, 40));
    EXPECT_EQ(textsOf(*doc, "seq", 1), numbers(1, 40));
    EXPECT_NEAR(firstOf(*doc, "colCap", 1)->y, 20 + 12 + 1, 1e-4);

    // Without keeping together the second list starts right below the first.
    ChamberFixture loose(40, 1);
    loose.main = table({"C"}, {{text("Câmara 1")}, {text("Câmara 1")}});
    auto doc2 = layout(*loose.rep, fixedOptions());
    EXPECT_EQ(textsOf(*doc2, "seq", 0), numbers(1, 40) + numbers(1, 12));

    // A list longer than a page cannot be kept together: it starts where it is.
    ChamberFixture big(500, 1, R"("keepTogether": true,)");
    big.main = table({"C"}, {{text("Câmara 1")}, {text("Câmara 1")}});
    auto doc3 = layout(*big.rep, fixedOptions());
    EXPECT_EQ(textsOf(*doc3, "seq", 0).front(), "1");
    EXPECT_EQ(textsOf(*doc3, "seq").size(), 1000);
}

TEST(ReportLayout, KeptTogetherSubReportWeighsThePageItWouldMoveToWithItsRepeatedHeader)
{
    // The second chamber row's list starts at 238 (below a first list of 40 rows) with
    // room for 12 rows. A new page repeats the 12 mm group header, leaving 2 × 47 = 94 rows
    // (a bare page would hold 2 × 50). 94 rows move on; 97 would not fit there either, so
    // they start where they are instead of leaving this page's room unused.
    struct Case
    {
        int rows;
        QStringList page0, page1;
    };
    const Case cases[] = {
        {94, numbers(1, 40), numbers(1, 94)},
        {97, numbers(1, 40) + numbers(1, 12), numbers(13, 97)},
    };
    for (const Case &c : cases) {
        ChamberFixture f(40, 1, R"("keepTogether": true,)");
        std::vector<std::vector<Value>> second;
        for (int i = 1; i <= c.rows; ++i)
            second.push_back({integer(i)});
        f.main = table({"C", "K"}, {{text("Câmara 1"), integer(1)}, {text("Câmara 1"), integer(2)}});
        // The list is re-opened per main row, not per header: the first row lists 40, the
        // second c.rows.
        f.rep->setBandBeforePrint("gh", [] {});
        f.rep->setBandBeforePrint("det", [&] {
            f.items.close();
            f.items = table({"N"}, f.main.value("K").toInt64() == 1 ? f.itemRows : second);
        });
        auto doc = layout(*f.rep, fixedOptions());
        ASSERT_EQ(doc->pageCount(), 2) << c.rows;
        EXPECT_EQ(textsOf(*doc, "seq", 0), c.page0) << c.rows;
        EXPECT_EQ(textsOf(*doc, "seq", 1), c.page1) << c.rows;
    }

    // A single chamber whose list fits a bare page but not one under its header starts
    // under its first header.
    ChamberFixture one(97, 1, R"("keepTogether": true,)");
    auto doc = layout(*one.rep, fixedOptions());
    ASSERT_EQ(doc->pageCount(), 2);
    EXPECT_EQ(textsOf(*doc, "seq", 0), numbers(1, 94));
    EXPECT_EQ(textsOf(*doc, "seq", 1), numbers(95, 97));
}

namespace {

// Under a group header, one main row whose detail band stacks two lists: the second
// starts 1 mm below where the first ends, and a closing line follows the second.
const char *stackedLists = R"({
  "name": "rep", "pipelines": ["main", "first", "second"], "pipeline": "main", %PAGE%,
  "bands": [
    {"name": "hdr", "kind": "pageHeader", "height": 10, "elements": []},
    {"name": "det", "kind": "detail", "height": 16, "stretch": true, "elements": [
      {"name": "head", "kind": "dbText", "field": "C", "left": 0, "top": 0, "width": 40, "height": 5},
      {"name": "firstList", "kind": "subreport", "left": 0, "top": 5, "width": 190, "height": 5,
       "report": {"name": "firstReport", "pipeline": "first", "bands": [
         {"name": "firstRow", "kind": "detail", "height": 5, "elements": [
           {"name": "a", "kind": "dbText", "field": "N", "left": 1, "top": 0, "width": 20, "height": 5}]}]}},
      {"name": "secondList", "kind": "subreport", "left": 0, "top": 11, "width": 190, "height": 5, %KEEP%
       "shiftRelativeTo": "firstList",
       "report": {"name": "secondReport", "pipeline": "second", "bands": [
         {"name": "secondRow", "kind": "detail", "height": 5, "elements": [
           {"name": "b", "kind": "dbText", "field": "N", "left": 1, "top": 0, "width": 20, "height": 5}]}]}},
      {"name": "closing", "kind": "label", "caption": "Fim", "left": 0, "top": 16, "width": 40, "height": 4,
       "shiftRelativeTo": "secondList"}]},
    {"name": "ftr", "kind": "pageFooter", "height": 10, "elements": []}
  ],
  "groups": [
    {"name": "chamber", "field": "C",
     "header": {"name": "gh", "height": 5, "elements": [
       {"name": "cname", "kind": "dbText", "field": "C", "left": 0, "top": 0, "width": 40, "height": 5}]},
     "footer": {"name": "gf", "height": 0}}
  ]
})";

} // namespace

TEST(ReportLayout, SecondSubReportThatDoesNotFitBelowTheFirstGoesOnAloneToTheNextPage)
{
    // Body 20..277. Below the 5 mm group header the band starts at 25 (not at the top of
    // the page) with its 5 mm head; the first list starts at 30 with 5 mm rows, the second
    // 1 mm below the first's last row. The first list always fits the first page; what of
    // the second is printed there depends on the room left and on keeping it together.
    struct Case
    {
        const char *name;
        int firstRows, secondRows;
        const char *keep;
        std::vector<QStringList> secondByPage;
    };
    const Case cases[] = {
        // The first list ends at 275: the second would start at 276, no room for a row.
        {"no room for a row", 49, 3, "", {{}, numbers(1, 3)}},
        // The same, the second longer than a page: 51 rows of 5 mm fill 20..275.
        {"no room, then more than a page", 49, 60, "", {{}, numbers(1, 51), numbers(52, 60)}},
        // The first list ends at 255: 21 mm (four rows) are left, the second needs 50 mm
        // and fits a page of its own.
        {"kept together", 45, 10, R"("keepTogether": true,)", {{}, numbers(1, 10)}},
        // The same room without keeping together: four rows here, the rest on.
        {"split", 45, 10, "", {numbers(1, 4), numbers(5, 10)}},
    };
    // A case that stops early does not stop the others.
    auto check = [](const Case &c) {
        SCOPED_TRACE(c.name);
        QByteArray json = withPage(stackedLists);
        json.replace("%KEEP%", c.keep);
        auto rep = load(json);
        DataSet main = table({"C"}, {{text("Câmara 7")}});
        DataSet first = numbered("N", c.firstRows), second = numbered("N", c.secondRows);
        rep->setPipeline("main", &main);
        rep->setPipeline("first", &first);
        rep->setPipeline("second", &second);
        auto doc = layout(*rep, fixedOptions());
        const int pages = int(c.secondByPage.size());
        EXPECT_EQ(doc->pageCount(), pages);

        // The band is not moved whole: the group header, the band's head and the first
        // list stay on the first page, each once.
        EXPECT_EQ(textsOf(*doc, "cname"), QStringList({"Câmara 7"}));
        EXPECT_EQ(textsOf(*doc, "head"), QStringList({"Câmara 7"}));
        EXPECT_EQ(pageOf(*doc, "head", "Câmara 7"), 0);
        EXPECT_EQ(textsOf(*doc, "a", 0), numbers(1, c.firstRows));
        EXPECT_EQ(textsOf(*doc, "a").size(), c.firstRows);
        const Item *head = firstOf(*doc, "head", 0);
        const Item *firstRow = firstOf(*doc, "a", 0);
        ASSERT_TRUE(head && firstRow);
        EXPECT_NEAR(head->y, 25, 1e-4);
        EXPECT_NEAR(firstRow->y, 30, 1e-4);

        // Every row of the second list once, in order, split as the room allows; on each
        // later page it starts at the top of the body.
        EXPECT_EQ(textsOf(*doc, "b"), numbers(1, c.secondRows));
        for (int p = 0; p < pages; ++p) {
            EXPECT_EQ(textsOf(*doc, "b", p), c.secondByPage[size_t(p)]) << "page " << p;
            const Item *top = firstOf(*doc, "b", p);
            if (p > 0 && top) {
                EXPECT_NEAR(top->y, 20, 1e-4) << "page " << p;
            }
        }

        // The closing line comes right under the second list's last row, on its page.
        EXPECT_EQ(textsOf(*doc, "closing"), QStringList({"Fim"}));
        EXPECT_EQ(pageOf(*doc, "closing", "Fim"), pages - 1);
        const Item *closing = firstOf(*doc, "closing");
        ASSERT_TRUE(closing);
        EXPECT_NEAR(closing->y, 20 + c.secondByPage.back().size() * 5, 1e-4);
    };
    for (const Case &c : cases)
        check(c);
}

TEST(ReportLayout, SecondSubReportWithARowTallerThanAPageStillEnds)
{
    // A row of the second list is 270 mm tall, the body 257 mm: moved on below the first
    // list, each row prints at the top of a page of its own instead of moving on page
    // after page, kept together or not.
    auto check = [](const char *keep) {
        SCOPED_TRACE(*keep ? "kept together" : "loose");
        QByteArray json = withPage(stackedLists);
        json.replace("%KEEP%", keep);
        const QByteArray row = R"({"name": "secondRow", "kind": "detail", "height": )";
        ASSERT_TRUE(json.contains(row + "5,"));
        json.replace(row + "5,", row + "270,");
        auto rep = load(json);
        DataSet main = table({"C"}, {{text("Câmara 7")}});
        DataSet first = numbered("N", 2), second = numbered("N", 2);
        rep->setPipeline("main", &main);
        rep->setPipeline("first", &first);
        rep->setPipeline("second", &second);
        // Page by page: a layout that never ends fails here instead of hanging.
        LayoutSession session(*rep, fixedOptions());
        for (int n = 0; n < 10 && !session.atEnd(); ++n)
            session.nextPage();
        ASSERT_TRUE(session.atEnd());
        const auto doc = session.document();

        EXPECT_EQ(textsOf(*doc, "head"), QStringList({"Câmara 7"}));
        EXPECT_EQ(textsOf(*doc, "a"), numbers(1, 2));
        EXPECT_EQ(textsOf(*doc, "a", 0), numbers(1, 2));
        EXPECT_EQ(textsOf(*doc, "b"), numbers(1, 2));
        for (int i = 1; i <= 2; ++i) {
            EXPECT_EQ(pageOf(*doc, "b", QString::number(i)), i);
            const Item *top = firstOf(*doc, "b", i);
            ASSERT_TRUE(top);
            EXPECT_NEAR(top->y, 20, 1e-4);
        }
        EXPECT_EQ(textsOf(*doc, "closing"), QStringList({"Fim"}));
    };
    for (const char *keep : {"", R"("keepTogether": true,)"})
        check(keep);
}

TEST(ReportLayout, GroupKeptTogetherStartsInTheNextColumnWhenItDoesNotFit)
{
    auto rep = load(R"({
      "name": "rep", "pipelines": ["main"], "pipeline": "main",
      "page": {"paper": "custom", "width": 200, "height": 100, "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10},
               "columns": {"count": 2, "width": 90}},
      "bands": [
        {"name": "det", "kind": "detail", "height": 10, "elements": [
          {"name": "val", "kind": "dbText", "field": "V", "left": 0, "top": 0, "width": 20, "height": 5}]}
      ],
      "groups": [
        {"name": "lot", "field": "G", "keepTogether": true,
         "header": {"name": "gh", "height": 0},
         "footer": {"name": "gf", "height": 10, "elements": [
           {"name": "tot", "kind": "calc", "function": "count", "field": "V", "resetGroup": "lot", "left": 0, "top": 0, "width": 20, "height": 5}]}}
      ]
    })");
    // Body 10..90: 8 bands of 10 mm per column. Group a: 5 rows + footer = 60 mm;
    // group b: 3 rows + footer = 40 mm does not fit the 20 mm left, so it opens column 2.
    DataSet data = table({"V", "G"},
                         {{integer(1), text("a")},
                          {integer(2), text("a")},
                          {integer(3), text("a")},
                          {integer(4), text("a")},
                          {integer(5), text("a")},
                          {integer(6), text("b")},
                          {integer(7), text("b")},
                          {integer(8), text("b")}});
    rep->setPipeline("main", &data);
    int footerRuns = 0;
    rep->setBandBeforePrint("gf", [&] { ++footerRuns; });
    auto doc = layout(*rep, fixedOptions());
    ASSERT_EQ(doc->pageCount(), 1);
    const std::vector<Placed> vals = itemsOf(*doc, "val");
    ASSERT_EQ(vals.size(), 8u);
    EXPECT_NEAR(vals[4].item->y, 10 + 40, 1e-4);
    EXPECT_NEAR(vals[5].item->x, 10 + 90, 1e-4);
    EXPECT_NEAR(vals[5].item->y, 10, 1e-4);
    EXPECT_EQ(textsOf(*doc, "tot"), QStringList({"5", "3"}));
    EXPECT_NEAR(itemsOf(*doc, "tot")[1].item->y, 10 + 30, 1e-4);
}

// ---- errors at layout ---------------------------------------------------------------

TEST(ReportLayout, FailuresNameTheElementAndEndTheRun)
{
    auto rep = load(withPage(groupedList));
    DataSet wrong = table({"X", "G"}, {{integer(1), text("a")}});
    EXPECT_THROW(
        {
            try {
                layout(*rep, fixedOptions());
            } catch (const LayoutError &e) {
                EXPECT_TRUE(e.message().contains("pipeline 'main' is not bound")) << e.what();
                throw;
            }
        },
        LayoutError);

    rep->setPipeline("main", &wrong);
    try {
        layout(*rep, fixedOptions());
        FAIL() << "a missing field must fail";
    } catch (const LayoutError &e) {
        EXPECT_TRUE(e.message().contains("test.json: element 'val': pipeline 'main' has no field 'V'")) << e.what();
    }

    DataSet data = numbered("V", 3, "G", 3);
    rep->setPipeline("main", &data);
    rep->setBandBeforePrint("det", [] { throw std::runtime_error("query failed"); });
    LayoutSession session(*rep, fixedOptions());
    EXPECT_THROW(session.nextPage(), std::runtime_error);
    EXPECT_TRUE(session.atEnd());
    EXPECT_THROW(session.nextPage(), LayoutError);
}

// ---- summaries, nesting, hidden bands --------------------------------------------

TEST(ReportLayout, SummaryOnANewPageAndHiddenBands)
{
    const QByteArray json = withPage(R"({
      "name": "rep", "pipelines": ["main"], "pipeline": "main", %PAGE%,
      "bands": [
        {"name": "hdr", "kind": "pageHeader", "height": 10, "elements": [
          {"name": "title", "kind": "label", "caption": "Cabeçalho", "left": 0, "top": 0, "width": 60, "height": 5}]},
        {"name": "det", "kind": "detail", "height": 10, "elements": [
          {"name": "val", "kind": "dbText", "field": "V", "left": 0, "top": 0, "width": 30, "height": 5}]},
        {"name": "sum", "kind": "summary", "height": 10, "newPage": true, "elements": [
          {"name": "resumo", "kind": "label", "caption": "Resumo", "left": 0, "top": 0, "width": 30, "height": 5}]}
      ],
      "groups": [
        {"name": "grp", "field": "V",
         "header": {"name": "gh", "height": 6, "elements": [
           {"name": "ghText", "kind": "label", "caption": "grupo", "left": 0, "top": 0, "width": 30, "height": 5}]},
         "footer": {"name": "gf", "height": 0}}]
    })");
    auto rep = load(json);
    DataSet data = numbered("V", 2);
    rep->setPipeline("main", &data);
    // The handler hides the header of the second group: it prints nothing and takes no room.
    rep->setBandBeforePrint("gh", [&] { rep->band("gh").setVisible(data.value("V").toInt64() == 1); });
    auto doc = layout(*rep, fixedOptions());
    ASSERT_EQ(doc->pageCount(), 2);
    EXPECT_EQ(textsOf(*doc, "ghText"), QStringList({"grupo"}));
    EXPECT_NEAR(itemsOf(*doc, "val")[1].item->y, 20 + 6 + 10, 1e-4);
    EXPECT_EQ(textsOf(*doc, "resumo", 1), QStringList({"Resumo"}));
    EXPECT_NEAR(firstOf(*doc, "resumo")->y, 20, 1e-4);
    EXPECT_EQ(textsOf(*doc, "title", 1), QStringList({"Cabeçalho"}));
}

TEST(ReportLayout, ChildReportSummaryHoldsItsTotalAndANestedSubReport)
{
    const QByteArray json = withPage(R"({
      "name": "rep", "pipelines": ["main", "totals", "legend"], "pipeline": "main", %PAGE%,
      "bands": [
        {"name": "det", "kind": "detail", "height": 4, "stretch": true, "elements": [
          {"name": "totalsSub", "kind": "subreport", "left": 0, "top": 0, "width": 190, "height": 4, "keepTogether": true,
           "report": {"name": "totalsReport", "pipeline": "totals", "bands": [
             {"name": "tTitle", "kind": "title", "height": 8, "elements": [
               {"name": "tCap", "kind": "label", "caption": "Total de Meias Carcaças", "left": 0, "top": 2, "width": 60, "height": 4}]},
             {"name": "tDet", "kind": "detail", "height": 4, "elements": [
               {"name": "qty", "kind": "dbText", "field": "Q", "align": "right", "left": 40, "top": 0, "width": 20, "height": 4}]},
             {"name": "tSum", "kind": "summary", "height": 12, "stretch": true, "elements": [
               {"name": "qtySum", "kind": "calc", "function": "sum", "field": "Q", "align": "right", "left": 40, "top": 0, "width": 20, "height": 4},
               {"name": "legendSub", "kind": "subreport", "left": 0, "top": 6, "width": 190, "height": 5, "keepTogether": true,
                "report": {"name": "legendReport", "pipeline": "legend", "bands": [
                  {"name": "lDet", "kind": "detail", "height": 4, "elements": [
                    {"name": "range", "kind": "dbText", "field": "R", "left": 0, "top": 0, "width": 60, "height": 4}]}]}}]}
           ]}}]}
      ]
    })");
    auto rep = load(json);
    DataSet main = numbered("V", 1);
    DataSet totals = table({"Q"}, {{integer(12)}, {integer(30)}});
    DataSet legend = table({"R"}, {{text("5,40 a 5,80")}, {text(">= 5,50")}});
    rep->setPipeline("main", &main);
    rep->setPipeline("totals", &totals);
    rep->setPipeline("legend", &legend);
    int summaryRuns = 0;
    rep->setBandBeforePrint("tSum", [&] { ++summaryRuns; });
    auto doc = layout(*rep, fixedOptions());
    EXPECT_EQ(textsOf(*doc, "qty"), QStringList({"12", "30"}));
    EXPECT_EQ(textsOf(*doc, "qtySum"), QStringList({"42"}));
    EXPECT_EQ(textsOf(*doc, "range"), QStringList({"5,40 a 5,80", ">= 5,50"}));
    EXPECT_EQ(summaryRuns, 1);
    // Title 8, two rows of 4: the summary starts at 10 + 16; its legend 6 below that.
    EXPECT_NEAR(firstOf(*doc, "qtySum")->y, 10 + 16, 1e-4);
    EXPECT_NEAR(firstOf(*doc, "range")->y, 10 + 16 + 6, 1e-4);
    EXPECT_NEAR(itemsOf(*doc, "range")[1].item->y, 10 + 16 + 10, 1e-4);
}

TEST(ReportLayout, StretchingRegionGrowsWithWhatItHolds)
{
    DataSet data = table({"M"}, {{text("linha 1\nlinha 2\nlinha 3")}});
    auto doc = layoutBand(R"(
      {"name": "box", "kind": "region", "stretch": true, "pen": "black", "left": 0, "top": 0, "width": 60, "height": 6, "elements": [
        {"name": "memo", "kind": "memo", "field": "M", "left": 1, "top": 1, "width": 50, "height": 4},
        {"name": "cellRule", "kind": "line", "orientation": "vertical", "left": 55, "top": 0, "height": 6, "stretchWithBand": true}]},
      {"name": "fixedBox", "kind": "region", "pen": "black", "left": 70, "top": 0, "width": 60, "height": 6, "elements": [
        {"name": "fixedMemo", "kind": "memo", "field": "M", "left": 71, "top": 1, "width": 50, "height": 4}]})",
                          true, data);
    const double ls = lineSpacing();
    const double growth = 1 + 3 * ls - 5;
    EXPECT_NEAR(firstOf(*doc, "box")->h, 6 + growth, 1e-4);
    EXPECT_NEAR(firstOf(*doc, "cellRule")->h, 6 + growth, 1e-4);
    EXPECT_EQ(textsOf(*doc, "memo").size(), 3);
    // A region that does not stretch keeps its size and cuts its memo to it.
    EXPECT_NEAR(firstOf(*doc, "fixedBox")->h, 6, 1e-4);
    EXPECT_EQ(textsOf(*doc, "fixedMemo").size(), 1);
}

// ---- everything together ------------------------------------------------------------

TEST(ReportLayout, ChambersWithOpeningsListsAndTotalsPrintEveryRowOnce)
{
    // Chambers start on new pages and reprint their header; each opening (main row) holds
    // a kept-together two-column list that the detail handler re-queries; each chamber
    // ends with a kept-together totals table holding a nested legend.
    const QByteArray json = withPage(R"({
      "name": "rep", "pipelines": ["openings", "items", "totals", "legend"], "pipeline": "openings", %PAGE%,
      "bands": [
        {"name": "hdr", "kind": "pageHeader", "height": 10, "elements": [
          {"name": "pageOpening", "kind": "dbText", "field": "OPENING", "left": 0, "top": 0, "width": 30, "height": 5}]},
        {"name": "det", "kind": "detail", "height": 4, "stretch": true, "maxPerPage": 30, "elements": [
          {"name": "list", "kind": "subreport", "left": 0, "top": 0, "width": 190, "height": 4, "keepTogether": true,
           "report": {"name": "listReport", "pipeline": "items",
             "page": {"paper": "custom", "width": 190, "height": 297, "margins": {"left": 0, "top": 0, "right": 0, "bottom": 0},
                      "columns": {"count": 2, "width": 94, "positions": [0, 96]}},
             "bands": [
               {"name": "colHead", "kind": "columnHeader", "height": 5, "elements": [
                 {"name": "colCap", "kind": "label", "caption": "Seq.", "left": 1, "top": 0, "width": 20, "height": 4}]},
               {"name": "itemRow", "kind": "detail", "height": 4, "elements": [
                 {"name": "item", "kind": "dbText", "field": "ITEM", "left": 1, "top": 0, "width": 40, "height": 4}]},
               {"name": "colFoot", "kind": "columnFooter", "height": 0, "alignBottom": true}]}}]},
        {"name": "ftr", "kind": "pageFooter", "height": 10, "elements": [
          {"name": "pg", "kind": "systemVariable", "variable": "pageNofM", "left": 0, "top": 0, "width": 60, "height": 5}]}
      ],
      "groups": [
        {"name": "chamber", "field": "CHAMBER", "newPage": true, "reprintHeader": true, "outline": true,
         "header": {"name": "gh", "height": 8, "elements": [
           {"name": "chamberName", "kind": "dbText", "field": "CHAMBER", "left": 0, "top": 0, "width": 40, "height": 5}]},
         "footer": {"name": "gf", "height": 4, "stretch": true, "elements": [
           {"name": "totalsSub", "kind": "subreport", "left": 0, "top": 0, "width": 100, "height": 4, "keepTogether": true,
            "report": {"name": "totalsReport", "pipeline": "totals", "bands": [
              {"name": "tTitle", "kind": "title", "height": 6, "elements": [
                {"name": "tCap", "kind": "label", "caption": "Total de Meias Carcaças", "left": 0, "top": 1, "width": 60, "height": 4}]},
              {"name": "tRow", "kind": "detail", "height": 4, "elements": [
                {"name": "qty", "kind": "dbText", "field": "Q", "left": 40, "top": 0, "width": 20, "height": 4}]},
              {"name": "tSum", "kind": "summary", "height": 10, "stretch": true, "elements": [
                {"name": "qtySum", "kind": "calc", "function": "sum", "field": "Q", "left": 40, "top": 0, "width": 20, "height": 4},
                {"name": "legendSub", "kind": "subreport", "left": 0, "top": 5, "width": 100, "height": 4, "keepTogether": true,
                 "report": {"name": "legendReport", "pipeline": "legend", "bands": [
                   {"name": "lRow", "kind": "detail", "height": 4, "elements": [
                     {"name": "legendText", "kind": "dbText", "field": "L", "left": 0, "top": 0, "width": 60, "height": 4}]}]}}]}]}}]}}
      ]
    })");
    auto rep = load(json);
    // Chamber C1: openings with 30, 90 and 10 items; C2: one opening of 250 items (more than a page).
    const std::vector<std::pair<QString, int>> openings{{"C1", 30}, {"C1", 90}, {"C1", 10}, {"C2", 250}};
    std::vector<std::vector<Value>> mainRows;
    for (size_t i = 0; i < openings.size(); ++i)
        mainRows.push_back({text(openings[i].first), integer(int(i) + 1), integer(openings[i].second)});
    DataSet main = table({"CHAMBER", "OPENING", "COUNT"}, mainRows);
    DataSet items, totals, legend;
    rep->setPipeline("openings", &main);
    rep->setPipeline("items", &items);
    rep->setPipeline("totals", &totals);
    rep->setPipeline("legend", &legend);
    rep->setBandBeforePrint("det", [&] {
        const int opening = int(main.value("OPENING").toInt64());
        std::vector<std::vector<Value>> rows;
        for (int i = 1; i <= main.value("COUNT").toInt64(); ++i)
            rows.push_back({text(QStringLiteral("%1-%2").arg(opening).arg(i))});
        items.close();
        items = table({"ITEM"}, rows);
        totals.close();
        totals = table({"Q"}, {{integer(int(main.value("COUNT").toInt64()) - 1)}, {integer(1)}});
    });
    rep->setBandBeforePrint("tSum", [&] {
        legend.close();
        legend = table({"L"}, {{text("pH 5,40 a 5,80")}, {text("pH >= 5,50")}});
    });
    auto doc = layout(*rep, fixedOptions());

    // Every item of every opening exactly once, in order.
    QStringList expected;
    for (size_t i = 0; i < openings.size(); ++i)
        for (int k = 1; k <= openings[i].second; ++k)
            expected << QStringLiteral("%1-%2").arg(i + 1).arg(k);
    const QStringList got = textsOf(*doc, "item");
    EXPECT_EQ(got.size(), expected.size());
    QStringList sortedGot = got, sortedExpected = expected;
    std::sort(sortedGot.begin(), sortedGot.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sortedGot, sortedExpected);
    EXPECT_EQ(got, expected); // laid out in row order

    // A list that fits a page is never split; C2's long list is, under a reprinted header.
    for (int opening : {1, 2, 3}) {
        QSet<int> pages;
        for (const Placed &pl : itemsOf(*doc, "item"))
            if (pl.item->text.startsWith(QStringLiteral("%1-").arg(opening)))
                pages.insert(pl.page);
        EXPECT_EQ(pages.size(), 1) << "opening " << opening;
    }
    const int c2First = pageOf(*doc, "item", "4-1");
    const int c2Last = pageOf(*doc, "item", "4-250");
    EXPECT_GT(c2Last, c2First);
    for (int p = c2First; p <= c2Last; ++p)
        EXPECT_EQ(textsOf(*doc, "chamberName", p), QStringList({"C2"})) << "page " << p;
    // C1's header tops every page from its first to the one with its totals.
    EXPECT_EQ(textsOf(*doc, "chamberName").count("C1"),
              pageOf(*doc, "qtySum", "10") - pageOf(*doc, "chamberName", "C1") + 1);

    // Totals of the last opening of each chamber, with their legend, once per chamber.
    EXPECT_EQ(textsOf(*doc, "qtySum"), QStringList({"10", "250"}));
    EXPECT_EQ(textsOf(*doc, "legendText").size(), 4);
    // The page header shows the opening being printed.
    EXPECT_EQ(textsOf(*doc, "pageOpening", c2First), QStringList({"4"}));
    // Every page says how many there are.
    for (int p = 0; p < doc->pageCount(); ++p)
        EXPECT_EQ(textsOf(*doc, "pg", p),
                  QStringList({QStringLiteral("Página %1 de %2").arg(p + 1).arg(doc->pageCount())}));
}

// A group total never opens a column alone: when it does not fit under the group's last
// row, that row goes with it. Rows that fill a page exactly leave no room for the total.
TEST(Layout, GroupFooterTakesTheGroupsLastRowAlongRatherThanStandAlone)
{
    const char *json = R"({
  "name": "rep", "pipelines": ["main"], "pipeline": "main",
  "page": {"paper": "custom", "width": 100, "height": 120, "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10},
           "columns": {"count": %COLUMNS%}},
  "bands": [
    {"name": "det", "kind": "detail", "height": 10, "elements": [
      {"name": "row", "kind": "dbText", "field": "N", "left": 0, "top": 0, "width": 20, "height": 5}]}
  ],
  "groups": [
    {"name": "g", "field": "G",
     "header": {"name": "gh", "height": 0},
     "footer": {"name": "gf", "height": 10, "elements": [
       {"name": "total", "kind": "calc", "function": "count", "resetGroup": "g", "left": 0, "top": 0, "width": 20,
        "height": 5}]}}
  ]
})";
    // 100 mm of room a page (column): ten rows. A group of ten rows fills it; one of nine
    // leaves room for its total.
    struct Case
    {
        int columns;
        int rowsInGroup;
        bool moves;
    };
    for (const Case c : {Case{1, 10, true}, Case{2, 10, true}, Case{1, 9, false}, Case{1, 20, true}}) {
        SCOPED_TRACE(testing::Message() << c.columns << " column(s), " << c.rowsInGroup << " rows");
        QByteArray text(json);
        text.replace("%COLUMNS%", QByteArray::number(c.columns));
        auto rep = Report::fromJson(text, QStringLiteral("orphan.json"));
        std::vector<std::vector<Value>> rows;
        for (int i = 1; i <= c.rowsInGroup; ++i)
            rows.push_back({integer(1), integer(i)});
        rows.push_back({integer(2), integer(99)});
        DataSet data = table({"G", "N"}, rows);
        rep->setPipeline("main", &data);
        auto doc = layout(*rep, fixedOptions());
        // Every total sits right under a row of its group, in the same column.
        const std::vector<Placed> totals = itemsOf(*doc, "total");
        ASSERT_EQ(totals.size(), 2u);
        const Placed &first = totals.front();
        bool rowAbove = false;
        for (const Placed &r : itemsOf(*doc, "row"))
            rowAbove = rowAbove
                || (r.page == first.page && qAbs(r.item->x - first.item->x) < 0.01
                    && qAbs(r.item->y + 10 - first.item->y) < 0.01 && r.item->text == QString::number(c.rowsInGroup));
        EXPECT_TRUE(rowAbove);
        EXPECT_EQ(first.item->text, QString::number(c.rowsInGroup)); // every row still counted once
        // Every row prints once, in order.
        QStringList printed;
        for (const Placed &r : itemsOf(*doc, "row"))
            printed << r.item->text;
        QStringList want;
        for (int i = 1; i <= c.rowsInGroup; ++i)
            want << QString::number(i);
        want << "99";
        EXPECT_EQ(printed, want);
        const bool lastRowOnOwnColumnTop = qAbs(itemsOf(*doc, "row")[size_t(c.rowsInGroup - 1)].item->y - 10) < 0.01;
        EXPECT_EQ(lastRowOnOwnColumnTop, c.moves);
    }
}

// Below a title band a detail band is no longer at the top of the page: one that does not
// fit the room left goes to the next page instead of printing past the bottom margin.
TEST(ReportLayout, DetailBandBelowATitleGoesToTheNextPageWhenItDoesNotFit)
{
    // A4 with 10 mm margins: body 10..287 mm. Rows are 100 mm, their text at 90 mm.
    // Across then down, two columns of 90 mm: rows 1 and 2 share a line.
    struct Case
    {
        int titleHeight;
        bool across;
        QList<int> rowPages; // the page of rows 1, 2, 3
    };
    const Case cases[] = {
        {200, false, {1, 1, 2}}, // 200 + 100 > 277: row 1 starts page 2
        {150, false, {0, 1, 1}}, // 150 + 100 fits; 250 + 100 does not
        {10, false, {0, 0, 1}},  // 10 + 200 fits; 210 + 100 does not
        {200, true, {1, 1, 1}},  // the first line starts page 2, the second fits under it
        {150, true, {0, 0, 1}},  // the first line fits under the title, the second does not
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("title %1%2").arg(c.titleHeight).arg(c.across ? ", across" : "").toStdString());
        QByteArray page = page10();
        if (c.across)
            page.replace("}}", R"(}, "columns": {"count": 2, "width": 90, "order": "acrossThenDown"}})");
        QByteArray json = QByteArray(R"({
          "name": "rep", "pipelines": ["main"], "pipeline": "main", %PAGE%,
          "bands": [
            {"name": "ttl", "kind": "title", "height": %TITLE%, "elements": [
              {"name": "cap", "kind": "label", "caption": "Mapa", "left": 0, "top": 0, "width": 60, "height": 5}]},
            {"name": "det", "kind": "detail", "height": 100, "elements": [
              {"name": "val", "kind": "dbText", "field": "V", "left": 0, "top": 90, "width": 30, "height": 5}]}
          ]
        })")
                              .replace("%PAGE%", page);
        json.replace("%TITLE%", QByteArray::number(c.titleHeight));
        auto rep = load(json);
        DataSet data = numbered("V", 3);
        rep->setPipeline("main", &data);
        const auto doc = layout(*rep, fixedOptions());

        EXPECT_EQ(textsOf(*doc, "val"), numbers(1, 3));
        EXPECT_EQ(textsOf(*doc, "cap"), QStringList({"Mapa"}));
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(pageOf(*doc, "val", QString::number(row)), c.rowPages[row - 1]) << "row " << row;
        for (const Placed &p : itemsOf(*doc, "val"))
            EXPECT_LE(p.item->y + p.item->h, 287 + 1e-6) << "row " << p.item->text.toStdString() << " past the margin";
    }
}
