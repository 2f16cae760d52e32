// Texts in fixed cells: wrapping between codes, fonts that shrink to fit, and cut
// texts that end with "…".
#include "printers.h"
#include "reporttestutil.h"

#include "platform/engine/fitaudit.h"
#include "platform/engine/pagedump.h"
#include "platform/engine/reporterror.h"
#include "platform/engine/textmeasurer.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace voran::engine;
using namespace voran::engine::test;

namespace {

// A single character, so chopped(1) in the tests below takes the whole mark off a shown text.
const QChar ellipsis(0x2026);

// Not valid JSON until both %ELEMENT% and %STRETCH% are replaced. The page margin is 10 mm and
// textCell puts its cell 5 mm further in, which is where the 10 + 5 in the position checks comes
// from.
const char *oneCell = R"({
  "name": "rep", "pipelines": ["main"], "pipeline": "main",
  "page": {"paper": "A4", "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},
  "bands": [
    {"name": "det", "kind": "detail", "height": 3.2, "stretch": %STRETCH%, "elements": [%ELEMENT%]}
  ]
})";

// Lays out a single row whose column T holds the value. The stretch argument sets the band, not
// the cell; a cell sets its own in its element text. The report gets a pointer to the local data
// set, so layout has to run before this returns.
std::shared_ptr<const Document> layoutValue(const QByteArray &element, const Value &value, bool stretch = true)
{
    QByteArray json(oneCell);
    json.replace("%ELEMENT%", element).replace("%STRETCH%", stretch ? "true" : "false");
    auto rep = Report::fromJson(json, QStringLiteral("cell.json"));
    DataSet data = table({"T"}, {{value}});
    rep->setPipeline("main", &data);
    return layout(*rep, fixedOptions());
}

// Sends the string as a text value even when it is all digits, such as the identifier in the
// shrink test. Tests about numbers call layoutValue with integer() or num() instead.
std::shared_ptr<const Document> layoutCell(const QByteArray &element, const QString &value, bool stretch = true)
{
    return layoutValue(element, text(value), stretch);
}

// Measures in the same units as the boxes, mm. textCell names no font family, so these widths
// match the layout only while its cells print in regular Arial.
double widthOf(const QString &s, double pt)
{
    TextMeasurer &m = TextMeasurer::instance();
    return m.width(m.fontId({QStringLiteral("Arial"), pt, false, false}), s);
}

// Drops plain blanks at the end only, where QString::trimmed would also strip the start.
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
        // The line must not be empty for a break to happen, so a code wider than the box still
        // gets a line of its own and no empty line is written before it. The candidate is measured
        // without its last blanks, so "para " may end a line that has room just for "para".
        if (!line.isEmpty() && widthOf(trimmedEnd(candidate), pt) > box) {
            lines << trimmedEnd(line);
            line = code;
            // Blanks at a break are dropped from the new line as they are from the end of the old
            // one.
            while (line.startsWith(' '))
                line.remove(0, 1);
        } else {
            line = candidate;
        }
    }
    // The loop writes a line only when the next code does not fit, so the last one is still
    // pending here. An empty list gives no lines.
    if (!line.isEmpty())
        lines << trimmedEnd(line);
    return lines;
}

// The extra text is pasted as raw JSON right after the font object, so it must be empty or begin
// with a comma. The top and height stay fixed at 0 and 2.9 mm, values that the vertical checks in
// the tests rely on.
QByteArray textCell(double width, const char *extra, double pt = 7)
{
    return QByteArray(R"({"name": "cell", "kind": "dbText", "field": "T", "left": 5, "top": 0, "width": )")
        + QByteArray::number(width) + R"(, "height": 2.9, "font": {"size": )" + QByteArray::number(pt) + "}" + extra
        + "}";
}

} // namespace

// The layout sees only the joined string, while packCodes works from the hand-split codes, so
// agreement shows that the engine found the same break points by itself. The band stretches by
// default, which leaves room for several lines.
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
        // A condition of the comparison: a code wider than the box would be cut inside by the
        // layout, but packCodes keeps it whole, and the two lists could not agree.
        for (const QString &code : c.codes)
            ASSERT_LE(widthOf(trimmedEnd(code), 7), c.box) << "every code fits a line: " << code.toStdString();
        auto doc = layoutCell(textCell(c.box, R"(, "wordWrap": true, "align": "center")"), value);
        const QStringList lines = textsOf(*doc, "cell");
        EXPECT_EQ(lines, packCodes(c.codes, c.box, 7)) << value.toStdString() << " in " << c.box << " mm";
        // Beyond the line texts, each placed item must stay within the box width, with 0.01 mm for
        // rounding. A line that starts with a comma or a blank would mean the break came before
        // the separator instead of after it.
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
    // Without this the word would fit on a line and the test would show nothing about cutting
    // inside it.
    ASSERT_GT(widthOf(word, 7), box);
    auto doc = layoutCell(textCell(box, R"(, "wordWrap": true)"), "UE," + word + ",EUA");
    const QStringList lines = textsOf(*doc, "cell");
    // The short code before the long one keeps its own line; the long one fills
    // whole lines, each as full as the width allows; the code after it follows on.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.first(), "UE,");
    // The text has no blanks to drop at breaks, so joining the lines must give it back exactly,
    // with no character lost or repeated.
    EXPECT_EQ(lines.join(QString()), "UE," + word + ",EUA");
    // Skips the first line, already checked, and the last, which may be short because the text
    // ends there.
    for (int i = 1; i + 1 < lines.size(); ++i) {
        EXPECT_LE(widthOf(lines.at(i), 7), box + 0.01);
        const QString rest = lines.mid(i + 1).join(QString());
        // A line that ends in a comma stopped at a code boundary and may have room left. Any other
        // line was cut inside the word, so adding the next character must make it wider than the
        // box.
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
    // The item refers to a style and the style to a font; this is the size the text prints at, not
    // the 7 pt asked for in the template.
    const double size = doc->font(doc->style(item->style).font).pointSize;
    EXPECT_LT(size, 7.0);
    // The cell gives no minFontSize, and the size is still held at 5 pt or more.
    EXPECT_GE(size, 5.0);
    EXPECT_LE(widthOf(sisbov, size), box + 0.01);
    // If the chosen size were 6.25, for instance, the text at 6.5 would have to be too wide.
    EXPECT_GT(widthOf(sisbov, size + 0.25), box); // as large as fits, in quarter points
    // The centre of the cell is at 10 + 5 + 9 = 24 mm, and the smaller text must stay centred
    // there.
    EXPECT_NEAR(item->x + item->w / 2, 10 + 5 + box / 2, 0.01);
    EXPECT_GE(item->y, 10.0 - 1e-4); // inside the line the design font had
    EXPECT_LE(item->y + item->h, 10.0 + 2.9 + 0.01);

    // A text that fits keeps the design size.
    doc = layoutCell(textCell(box, R"(, "align": "center", "shrinkToFit": true)"), "1058571");
    // The pointer leads into the document that doc held before, which may be gone once doc is
    // assigned again, so the item is fetched anew after each layout.
    item = firstOf(*doc, "cell");
    EXPECT_EQ(doc->font(doc->style(item->style).font).pointSize, 7.0);

    // At the floor a text still too wide is cut to its box as any text.
    const QString tooLong = sisbov + sisbov;
    // Thirty digits in 18 mm do not fit at 6 pt either, so the shrinking stops at the given floor
    // and cutting takes over.
    doc = layoutCell(textCell(box, R"(, "align": "center", "shrinkToFit": true, "minFontSize": 6)"), tooLong);
    item = firstOf(*doc, "cell");
    EXPECT_EQ(doc->font(doc->style(item->style).font).pointSize, 6.0);
    EXPECT_LT(item->text.size(), tooLong.size());
    EXPECT_LE(item->w, box + 0.01);
}

// The same list is cut four ways, with and without asking for the ellipsis, wrapped and unwrapped.
// The result must keep whole codes from the start of the list, as many as fit together with the
// mark.
TEST(CellFit, CutTextEndsAfterAWholeCodeWithAnEllipsis)
{
    const QStringList codes{"2,", "13,", "15,", "16,", "17,", "18,", "19,", "20,", "21"};
    const QString value = codes.join(QString());
    const double box = 10.0;
    struct Case
    {
        const char *what;
        QByteArray element;
        // Passed on to the band; false keeps it from growing, so the wrapped cases have no room
        // for a second line either.
        bool stretch;
    };
    const Case cases[] = {
        {"one line", textCell(box, R"(, "align": "center", "ellipsis": true)", 6), false},
        {"one line, the engine's rule without asking", textCell(box, R"(, "align": "center")", 6), false},
        {"wrapped, the engine's rule without asking", textCell(box, R"(, "align": "center", "wordWrap": true)", 6), false},
        {"wrapped in a cell that does not grow",
         textCell(box, R"(, "align": "center", "wordWrap": true, "stretch": false, "ellipsis": true)", 6), false},
    };
    for (const Case &c : cases) {
        auto doc = layoutCell(c.element, value, c.stretch);
        const QStringList lines = textsOf(*doc, "cell");
        // The wrapped cases must also come down to one line, and the lines that find no room are
        // replaced by the mark.
        ASSERT_EQ(lines.size(), 1) << c.what;
        const QString shown = lines.first();
        ASSERT_TRUE(shown.endsWith(ellipsis)) << c.what << ": " << shown.toStdString();
        // Takes off the mark; what is left must be the start of the value and end in a comma, that
        // is, after a whole code.
        const QString kept = shown.chopped(1);
        EXPECT_TRUE(value.startsWith(kept)) << c.what;
        EXPECT_TRUE(kept.endsWith(',')) << c.what << ": " << kept.toStdString();
        EXPECT_LE(widthOf(shown, 6), box + 0.01) << c.what;
        // No further whole code would have fitted before the "…".
        int n = 0;
        // Counts the whole codes in the kept text by comparing lengths. With "2,13,15," kept, 8
        // characters, the lengths 2, 5 and 8 pass and 11 does not, so n is 3. The first four codes
        // plus the mark must then be wider than the box.
        while (codes.mid(0, n + 1).join(QString()).size() <= kept.size())
            ++n;
        EXPECT_GT(widthOf(codes.mid(0, n + 1).join(QString()) + ellipsis, 6), box) << c.what;
        const Item *item = firstOf(*doc, "cell");
        // The centre is at 10 + 5 + 5 = 20 mm, and the mark counts as part of the centred width.
        EXPECT_NEAR(item->x + item->w / 2, 10 + 5 + box / 2, 0.01) << c.what;
    }

    // A list that fits is shown whole, without "…".
    auto doc = layoutCell(textCell(box, R"(, "ellipsis": true)", 6), "2,13");
    EXPECT_EQ(textsOf(*doc, "cell"), QStringList({"2,13"}));
    // One code wider than the cell: as much of it as fits, then "…".
    doc = layoutCell(textCell(4.0, R"(, "ellipsis": true)", 6), "HONGKONGMACAU");
    // value(0) gives an empty string when there is no item, so the checks below fail instead of
    // reading past the end of the list.
    const QString shown = textsOf(*doc, "cell").value(0);
    EXPECT_TRUE(shown.endsWith(ellipsis));
    EXPECT_TRUE(QString("HONGKONGMACAU").startsWith(shown.chopped(1)));
    // The mark alone is not enough: at least one character of the code must stay in view.
    EXPECT_FALSE(shown.chopped(1).isEmpty());
    EXPECT_LE(widthOf(shown, 6), 4.0 + 0.01);
}

TEST(CellFit, TemplateRejectsOptionsThatCannotApply)
{
    // In turn: wrapping and shrinking at once, a floor without shrinking, a floor of 9 pt above
    // the 7 pt that textCell sets, and a floor of zero.
    const char *bad[] = {
        R"(, "wordWrap": true, "shrinkToFit": true)",
        R"(, "minFontSize": 5)",
        R"(, "shrinkToFit": true, "minFontSize": 9)",
        R"(, "shrinkToFit": true, "minFontSize": 0)",
    };
    for (const char *extra : bad) {
        // A fresh copy for each case, since replace changes the array in place and would leave no
        // placeholder for the next one.
        QByteArray json(oneCell);
        json.replace("%ELEMENT%", textCell(10, extra)).replace("%STRETCH%", "true");
        try {
            Report::fromJson(json, QStringLiteral("cell.json"));
            // Reached only when fromJson accepts the template. The catch takes TemplateError
            // alone, and the message must name the element in quotes so that a template writer can
            // find it.
            ADD_FAILURE() << "accepted " << extra;
        } catch (const TemplateError &e) {
            EXPECT_NE(QString::fromUtf8(e.what()).indexOf("'cell'"), -1) << e.what();
        }
    }
    // Built by hand because textCell makes only dbText elements. A label that asks for both
    // autoSize and ellipsis must be refused as well.
    QByteArray json(oneCell);
    json.replace(
            "%ELEMENT%",
            R"({"name": "cell", "kind": "label", "caption": "x", "left": 0, "top": 0, "width": 5, "height": 3, "autoSize": true, "ellipsis": true})")
        .replace("%STRETCH%", "true");
    EXPECT_THROW(Report::fromJson(json, QStringLiteral("cell.json")), TemplateError);
}

namespace {

// Looks at the first page only and returns the first note for the element, or null when there is
// none. The pointer leads into the document, so keep that alive while using it.
const FitNote *noteOf(const Document &doc, const QString &element)
{
    for (const FitNote &n : doc.page(0).fitNotes())
        if (doc.elementName(n.element) == element)
            return &n;
    return nullptr;
}

// The size the item prints at, after any shrinking.
double sizeOf(const Document &doc, const Item &item) { return doc.font(doc.style(item.style).font).pointSize; }

} // namespace

// A number never loses digits: it shrinks down to the floor size, and past it the
// cell shows "###" and the page records the whole value.
TEST(CellFit, NumbersShrinkToFitAndOverflowVisiblyNeverCut)
{
    struct Case
    {
        const char *what;
        Value value;
        const char *format;
        double box;
        Fit fit;
        QString printed;
    };
    const double box = 4.8; // R08's lot cell
    // No case asks for shrinkToFit: numbers shrink without it. The values go in as numbers, not as
    // text, since text in the same cell would be cut.
    const Case cases[] = {
        {"a lot that fits", integer(7), "", box, Fit::Fitted, "7"},
        {"a three-digit lot in a two-digit cell", integer(101), "", 3.6, Fit::Shrank, "101"},
        {"a sequence of five digits", integer(10001), "", 6.6, Fit::Shrank, "10001"},
        {"a formatted pH of two integer digits", num(14), "#,0.00;-#,0.00", 5.4, Fit::Shrank, "14,00"},
        {"a number too wide at the floor", num(123456789), "#,0;-#,0", 4.8, Fit::Overflow, "###"},
    };
    for (const Case &c : cases) {
        // An empty format leaves the key out, so the number prints by the default conversion.
        const QByteArray format = *c.format ? QByteArray(R"(, "format": ")") + c.format + "\"" : QByteArray();
        auto doc = layoutValue(textCell(c.box, ", \"align\": \"right\"" + format), c.value);
        const std::vector<Placed> items = itemsOf(*doc, "cell");
        // A number takes exactly one item; it must not be wrapped over lines.
        ASSERT_EQ(items.size(), 1u) << c.what;
        const Item &item = *items.front().item;
        EXPECT_EQ(item.text, c.printed) << c.what;
        EXPECT_LE(widthOf(item.text, sizeOf(*doc, item)), c.box + 0.01) << c.what;
        EXPECT_GE(sizeOf(*doc, item), 5.0) << c.what;
        // The right edge must stay where the template put it, at 10 + 5 + 4.8 = 19.8 mm for a box
        // of 4.8 mm, whether the number shrank or became "###".
        EXPECT_NEAR(item.x + item.w, 10 + 5 + c.box, 0.01) << c.what << ": keeps its aligned edge";
        const FitNote *note = noteOf(*doc, "cell");
        // A number that fits at its design size leaves no note, so the checks below apply to
        // shrunk and overflowing ones.
        if (c.fit == Fit::Fitted) {
            EXPECT_FALSE(note) << c.what;
            continue;
        }
        ASSERT_TRUE(note) << c.what;
        EXPECT_EQ(note->fit, c.fit) << c.what;
        EXPECT_TRUE(note->number) << c.what;
        if (c.fit == Fit::Shrank) {
            EXPECT_LT(sizeOf(*doc, item), 7.0) << c.what;
        }
        if (c.fit == Fit::Overflow) {
            // The note holds the number as formatted, with its group dots, although the cell
            // itself shows only "###".
            EXPECT_EQ(note->value, "123.456.789") << c.what;
        }
    }
}

// The fit of every text item reaches the page dump, and the audit names the faults:
// a number that did not print and a code split in two, never a text cut with its mark.
TEST(CellFit, PageDumpRecordsEachFitAndTheAuditFlagsFaults)
{
    // Five elements over two fields. The cells n and f print the same number, 4 mm and 30 mm wide,
    // while t, w and c print the same list on one line, wrapped between words and wrapped by
    // character.
    const char *twoCells = R"({
  "name": "rep", "pipelines": ["main"], "pipeline": "main",
  "page": {"paper": "A4", "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},
  "bands": [
    {"name": "det", "kind": "detail", "height": 3.2, "stretch": true, "elements": [
      {"name": "n", "kind": "dbText", "field": "N", "left": 0, "top": 0, "width": 4, "height": 2.9, "font": {"size": 7}},
      {"name": "t", "kind": "dbText", "field": "T", "left": 10, "top": 0, "width": 30, "height": 2.9, "font": {"size": 7}},
      {"name": "w", "kind": "memo", "field": "T", "left": 45, "top": 0, "width": 20, "height": 2.9, "font": {"size": 7}},
      {"name": "c", "kind": "memo", "field": "T", "wrap": "char", "left": 70, "top": 0, "width": 12, "height": 2.9,
       "font": {"size": 7}},
      {"name": "f", "kind": "dbText", "field": "N", "left": 85, "top": 0, "width": 30, "height": 2.9, "font": {"size": 7}}
    ]}
  ]
})";
    auto rep = Report::fromJson(twoCells, QStringLiteral("cells.json"));
    const QString list = "HONGKONG,FILIPINAS,EMIRADOS,CATAR,ARGELIA,MI";
    DataSet data = table({"N", "T"}, {{num(123456789012.0), text(list)}});
    rep->setPipeline("main", &data);
    auto doc = layout(*rep, fixedOptions());

    const QJsonObject page = PageDump::toJsonObject(*doc).value("pages").toArray().at(0).toObject();
    // One entry for each text item, in page order, so a wrapped element has as many entries as
    // printed lines.
    QMap<QString, QStringList> fitsByName;
    for (const QJsonValue v : page.value("items").toArray()) {
        const QJsonObject o = v.toObject();
        if (o.value("kind").toString() == "text")
            fitsByName[o.value("name").toString()] << o.value("fit").toString();
    }
    // Compares the whole list, so the number must also be a single item.
    EXPECT_EQ(fitsByName.value("n"), QStringList{"overflow"});
    EXPECT_EQ(fitsByName.value("t"), QStringList{"cut"});
    EXPECT_EQ(fitsByName.value("f").value(0), "fitted");
    // Guards the next check: with one line there would be no wrapping to report.
    ASSERT_GT(fitsByName.value("w").size(), 1);
    EXPECT_EQ(fitsByName.value("w").value(0), "wrapped");
    ASSERT_GT(fitsByName.value("c").size(), 1);
    EXPECT_EQ(fitsByName.value("c").value(0), "split"); // "HONGKONG,FILIPINAS" breaks inside a code
    // Where the cut text stops: the whole value and the characters shown before "…".
    for (const QJsonValue v : page.value("fits").toArray()) {
        const QJsonObject f = v.toObject();
        if (f.value("name").toString() != "t")
            continue;
        EXPECT_EQ(f.value("value").toString(), list);
        // Counts characters of the full value, without the mark. A cut after "HONGKONG,FILIPINAS,"
        // would give 19, and the character at index 18 is the comma.
        const int shown = f.value("shown").toInt();
        EXPECT_GT(shown, 0);
        EXPECT_EQ(textsOf(*doc, "t").value(0), list.left(shown) + ellipsis);
        EXPECT_EQ(list.at(shown - 1), QChar(',')); // after a whole code
    }

    QMap<QString, bool> faultOf;
    for (const FitFinding &f : auditFit(*doc)) {
        // Findings count pages from 1, while doc.page() counts from 0.
        EXPECT_EQ(f.page, 1);
        faultOf[f.element] = f.fault;
        EXPECT_NE(describe(f).indexOf(f.value), -1);
    }
    // QMap returns its keys sorted, whatever the order of the findings. The cells w and f are
    // absent: wrapping between codes and fitting are not reported at all, while the cut text t is
    // reported but is not a fault.
    EXPECT_EQ(faultOf.keys(), QStringList({"c", "n", "t"}));
    EXPECT_TRUE(faultOf.value("n"));
    EXPECT_TRUE(faultOf.value("c"));
    EXPECT_FALSE(faultOf.value("t"));
}
