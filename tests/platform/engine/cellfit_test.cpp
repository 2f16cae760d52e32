// Texts in fixed cells: wrapping between codes, fonts that shrink to fit, and cut
// texts that end with "…".
#include "printers.h"
#include "reporttestutil.h"

#include "platform/engine/reporterror.h"
#include "platform/engine/textmeasurer.h"

#include <gtest/gtest.h>

using namespace voran::engine;
using namespace voran::engine::test;

namespace {

const QChar ellipsis(0x2026);

const char *oneCell = R"({
  "name": "rep", "pipelines": ["main"], "pipeline": "main",
  "page": {"paper": "A4", "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},
  "bands": [
    {"name": "det", "kind": "detail", "height": 3.2, "stretch": %STRETCH%, "elements": [%ELEMENT%]}
  ]
})";

std::shared_ptr<const Document> layoutCell(const QByteArray &element, const QString &value, bool stretch = true)
{
    QByteArray json(oneCell);
    json.replace("%ELEMENT%", element).replace("%STRETCH%", stretch ? "true" : "false");
    auto rep = Report::fromJson(json, QStringLiteral("cell.json"));
    DataSet data = table({"T"}, {{text(value)}});
    rep->setPipeline("main", &data);
    return layout(*rep, fixedOptions());
}

double widthOf(const QString &s, double pt)
{
    TextMeasurer &m = TextMeasurer::instance();
    return m.width(m.fontId({QStringLiteral("Arial"), pt, false, false}), s);
}

QString trimmedEnd(QString s)
{
    while (s.endsWith(' '))
        s.chop(1);
    return s;
}

// Greedy packing of hand-split codes: a line takes codes while they fit; a line
// that ends in blanks is measured without them.
QStringList packCodes(const QStringList &codes, double box, double pt)
{
    QStringList lines;
    QString line;
    for (const QString &code : codes) {
        const QString candidate = line + code;
        if (!line.isEmpty() && widthOf(trimmedEnd(candidate), pt) > box) {
            lines << trimmedEnd(line);
            line = code;
            while (line.startsWith(' '))
                line.remove(0, 1);
        } else {
            line = candidate;
        }
    }
    if (!line.isEmpty())
        lines << trimmedEnd(line);
    return lines;
}

QByteArray textCell(double width, const char *extra, double pt = 7)
{
    return QByteArray(R"({"name": "cell", "kind": "dbText", "field": "T", "left": 5, "top": 0, "width": )")
        + QByteArray::number(width) + R"(, "height": 2.9, "font": {"size": )" + QByteArray::number(pt) + "}" + extra
        + "}";
}

} // namespace

TEST(CellFit, WordWrapBreaksBetweenCodesAfterCommasSlashesDashesAndBlanks)
{
    struct Case
    {
        QStringList codes; // the text, split by hand where a line may end
        double box;        // mm
    };
    const Case cases[] = {
        {{"CHINA,", "EUA,", "HONGKONG,", "CATAR,", "UE,", "CHILE,", "RUSSIA"}, 16.0},
        {{"CHINA,", "EUA,", "HONGKONG,", "CATAR,", "UE,", "CHILE,", "RUSSIA"}, 25.0},
        {{"2/", "13-", "15/", "16-", "17,", "18/", "19"}, 6.0},
        {{"Conforme ", "para ", "exportação ", "UE, ", "CHILE, ", "HONGKONG"}, 16.0},
        {{"COTA ", "HILTON/", "LISTA ", "TRACES,", "EUA"}, 12.0},
    };
    for (const Case &c : cases) {
        const QString value = c.codes.join(QString());
        for (const QString &code : c.codes)
            ASSERT_LE(widthOf(trimmedEnd(code), 7), c.box) << "every code fits a line: " << code.toStdString();
        auto doc = layoutCell(textCell(c.box, R"(, "wordWrap": true, "align": "center")"), value);
        const QStringList lines = textsOf(*doc, "cell");
        EXPECT_EQ(lines, packCodes(c.codes, c.box, 7)) << value.toStdString() << " in " << c.box << " mm";
        for (const Placed &p : itemsOf(*doc, "cell")) {
            EXPECT_LE(p.item->w, c.box + 0.01) << p.item->text.toStdString();
            EXPECT_FALSE(p.item->text.startsWith(',')) << p.item->text.toStdString();
            EXPECT_FALSE(p.item->text.startsWith(' ')) << p.item->text.toStdString();
        }
    }
}

TEST(CellFit, WordWrapCutsInsideAWordOnlyWhenItAloneIsWiderThanTheLine)
{
    const double box = 8.0;
    const QString word = "HONGKONGMACAUTAIWAN";
    ASSERT_GT(widthOf(word, 7), box);
    auto doc = layoutCell(textCell(box, R"(, "wordWrap": true)"), "UE," + word + ",EUA");
    const QStringList lines = textsOf(*doc, "cell");
    // The short code before the long one keeps its own line; the long one fills
    // whole lines, each as full as the width allows; the code after it follows on.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.first(), "UE,");
    EXPECT_EQ(lines.join(QString()), "UE," + word + ",EUA");
    for (int i = 1; i + 1 < lines.size(); ++i) {
        EXPECT_LE(widthOf(lines.at(i), 7), box + 0.01);
        const QString rest = lines.mid(i + 1).join(QString());
        if (!lines.at(i).endsWith(',')) {
            EXPECT_GT(widthOf(lines.at(i) + rest.left(1), 7), box) << lines.at(i).toStdString();
        }
    }
}

TEST(CellFit, ShrinkToFitPrintsTheWholeIdentifierInItsCell)
{
    const QString sisbov = "105857118963780";
    const double box = 18.0;
    ASSERT_GT(widthOf(sisbov, 7), box); // what the report's cell meets at its design size
    auto doc = layoutCell(textCell(box, R"(, "align": "center", "shrinkToFit": true)"), sisbov);
    const Item *item = firstOf(*doc, "cell");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text, sisbov);
    const double size = doc->font(doc->style(item->style).font).pointSize;
    EXPECT_LT(size, 7.0);
    EXPECT_GE(size, 5.0);
    EXPECT_LE(widthOf(sisbov, size), box + 0.01);
    EXPECT_GT(widthOf(sisbov, size + 0.25), box); // as large as fits, in quarter points
    EXPECT_NEAR(item->x + item->w / 2, 10 + 5 + box / 2, 0.01);
    EXPECT_GE(item->y, 10.0 - 1e-4); // inside the line the design font had
    EXPECT_LE(item->y + item->h, 10.0 + 2.9 + 0.01);

    // A text that fits keeps the design size.
    doc = layoutCell(textCell(box, R"(, "align": "center", "shrinkToFit": true)"), "1058571");
    item = firstOf(*doc, "cell");
    EXPECT_EQ(doc->font(doc->style(item->style).font).pointSize, 7.0);

    // At the floor a text still too wide is cut to its box as any text.
    const QString tooLong = sisbov + sisbov;
    doc = layoutCell(textCell(box, R"(, "align": "center", "shrinkToFit": true, "minFontSize": 6)"), tooLong);
    item = firstOf(*doc, "cell");
    EXPECT_EQ(doc->font(doc->style(item->style).font).pointSize, 6.0);
    EXPECT_LT(item->text.size(), tooLong.size());
    EXPECT_LE(item->w, box + 0.01);
}

TEST(CellFit, CutTextEndsAfterAWholeCodeWithAnEllipsis)
{
    const QStringList codes{"2,", "13,", "15,", "16,", "17,", "18,", "19,", "20,", "21"};
    const QString value = codes.join(QString());
    const double box = 10.0;
    struct Case
    {
        const char *what;
        QByteArray element;
        bool stretch;
    };
    const Case cases[] = {
        {"one line", textCell(box, R"(, "align": "center", "ellipsis": true)", 6), false},
        {"wrapped in a cell that does not grow",
         textCell(box, R"(, "align": "center", "wordWrap": true, "stretch": false, "ellipsis": true)", 6), false},
    };
    for (const Case &c : cases) {
        auto doc = layoutCell(c.element, value, c.stretch);
        const QStringList lines = textsOf(*doc, "cell");
        ASSERT_EQ(lines.size(), 1) << c.what;
        const QString shown = lines.first();
        ASSERT_TRUE(shown.endsWith(ellipsis)) << c.what << ": " << shown.toStdString();
        const QString kept = shown.chopped(1);
        EXPECT_TRUE(value.startsWith(kept)) << c.what;
        EXPECT_TRUE(kept.endsWith(',')) << c.what << ": " << kept.toStdString();
        EXPECT_LE(widthOf(shown, 6), box + 0.01) << c.what;
        // No further whole code would have fitted before the "…".
        int n = 0;
        while (codes.mid(0, n + 1).join(QString()).size() <= kept.size())
            ++n;
        EXPECT_GT(widthOf(codes.mid(0, n + 1).join(QString()) + ellipsis, 6), box) << c.what;
        const Item *item = firstOf(*doc, "cell");
        EXPECT_NEAR(item->x + item->w / 2, 10 + 5 + box / 2, 0.01) << c.what;
    }

    // A list that fits is shown whole, without "…".
    auto doc = layoutCell(textCell(box, R"(, "ellipsis": true)", 6), "2,13");
    EXPECT_EQ(textsOf(*doc, "cell"), QStringList({"2,13"}));
    // One code wider than the cell: as much of it as fits, then "…".
    doc = layoutCell(textCell(4.0, R"(, "ellipsis": true)", 6), "HONGKONGMACAU");
    const QString shown = textsOf(*doc, "cell").value(0);
    EXPECT_TRUE(shown.endsWith(ellipsis));
    EXPECT_TRUE(QString("HONGKONGMACAU").startsWith(shown.chopped(1)));
    EXPECT_FALSE(shown.chopped(1).isEmpty());
    EXPECT_LE(widthOf(shown, 6), 4.0 + 0.01);
}

TEST(CellFit, TemplateRejectsOptionsThatCannotApply)
{
    const char *bad[] = {
        R"(, "wordWrap": true, "shrinkToFit": true)",
        R"(, "minFontSize": 5)",
        R"(, "shrinkToFit": true, "minFontSize": 9)",
        R"(, "shrinkToFit": true, "minFontSize": 0)",
    };
    for (const char *extra : bad) {
        QByteArray json(oneCell);
        json.replace("%ELEMENT%", textCell(10, extra)).replace("%STRETCH%", "true");
        try {
            Report::fromJson(json, QStringLiteral("cell.json"));
            ADD_FAILURE() << "accepted " << extra;
        } catch (const TemplateError &e) {
            EXPECT_NE(QString::fromUtf8(e.what()).indexOf("'cell'"), -1) << e.what();
        }
    }
    QByteArray json(oneCell);
    json.replace(
            "%ELEMENT%",
            R"({"name": "cell", "kind": "label", "caption": "x", "left": 0, "top": 0, "width": 5, "height": 3, "autoSize": true, "ellipsis": true})")
        .replace("%STRETCH%", "true");
    EXPECT_THROW(Report::fromJson(json, QStringLiteral("cell.json")), TemplateError);
}
