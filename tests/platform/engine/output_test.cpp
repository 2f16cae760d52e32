/*
 * Checks the output side of a report engine: PDF export, printing, painting to an image, the JSON
 * page dump, and writing files without losing the previous ones. Each test takes the same path:
 * rowsOf makes the data, listReport binds it to one shared template, layout turns the report into
 * pages, and an output function consumes the resulting document. PDFs are judged from outside, by
 * running command-line PDF tools and matching their text, while images and dumps are read back
 * with Qt. Expected positions, page counts and pH texts all follow from the template's geometry
 * and the row formula, so a change to either shifts expectations throughout.
 */
#include "filesizelimit.h"
#include "printedreport.h"
#include "runprogram.h"
#include "reporttestutil.h"
#include "tools.h"

#include "platform/engine/output.h"
#include "platform/engine/pagedump.h"
#include "platform/engine/reporterror.h"
#include "platform/engine/painter.h"
#include "platform/engine/units.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace voran::engine;
using namespace voran::engine::test;

namespace {

// Element positions are in millimetres, relative to their band and to the 10 mm margins. The
// elements as wide as the page body take 297 - 10 - 10 = 277 mm. The red shape starts 8 mm into
// the header, so it lands at 10 + 8 = 18 mm and ends at 21 mm on the page. Band heights decide how
// many rows fit: 210 - 20 - 12 - 8 leaves 170 mm, which is 21 details of 8 mm. The page counts and
// coordinates expected below depend on these numbers.
const char *listTemplate = R"({
  "name": "rep", "pipelines": ["main"], "pipeline": "main",
  "page": {"paper": "A4", "orientation": "landscape", "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},
  "bands": [
    {"name": "hdr", "kind": "pageHeader", "height": 12, "elements": [
      {"name": "title", "kind": "label", "caption": "Registro de pH em Meias Carcaças", "font": {"size": 14, "bold": true},
       "align": "right", "left": 0, "top": 0, "width": 277, "height": 7},
      {"name": "band", "kind": "shape", "left": 0, "top": 8, "width": 277, "height": 3, "fill": "red", "pen": "none"}]},
    {"name": "det", "kind": "detail", "height": 8, "elements": [
      {"name": "name", "kind": "dbText", "field": "NAME", "left": 0, "top": 0, "width": 120, "height": 6},
      {"name": "ph", "kind": "dbText", "field": "PH", "format": "#,0.00;-#,0.00", "align": "right", "left": 130, "top": 0, "width": 30, "height": 6}]},
    {"name": "ftr", "kind": "pageFooter", "height": 8, "elements": [
      {"name": "pg", "kind": "systemVariable", "variable": "pageNofM", "left": 200, "top": 1, "width": 77, "height": 5, "align": "right"}]}
  ]
})";

// Only the address of the data set is handed over, so the caller keeps it in a local variable that
// is still alive when the report is laid out. "main" has to match the pipeline name in the
// template.
std::unique_ptr<Report> listReport(DataSet &data)
{
    auto rep = Report::fromJson(listTemplate, QStringLiteral("list.json"));
    rep->setPipeline("main", &data);
    return rep;
}

// Numbering starts at 1, so row i sits at index i - 1. Name and pH are both derived from i, which
// lets a test work out any expected text: row 1 has 5.51, row 7 has 5.57 and row 50 has 6.00. The
// values in each row follow the order of the column names given to table.
DataSet rowsOf(int n)
{
    std::vector<std::vector<Value>> rows;
    for (int i = 1; i <= n; ++i)
        rows.push_back({text(QStringLiteral("Meia carcaça nº %1").arg(i)), num(5.5 + i / 100.0)});
    return table({"NAME", "PH"}, rows);
}

// Returns what the tool wrote to its standard output. A non-zero exit code is recorded as a
// failure together with the tool's error text, but the test goes on with whatever was printed.
// EXPECT is needed here because the ASSERT macros can't be used in a function that returns a
// value.
QString run(const QString &program, const QStringList &args)
{
    ProcessOptions options;
    options.timeoutMs = 30000;
    const ProcessResult r = runProgram(program, args, options);
    EXPECT_EQ(r.exitCode, 0) << program.toStdString() << ": " << r.err.toStdString();
    return r.out;
}

} // namespace

// Proves that the PDF carries searchable text, not just a picture of it, by extracting the words
// with pdftotext and comparing one word's box with the laid-out item.
TEST(ReportOutput, PdfHoldsRealTextWhereTheLayoutPutIt)
{
    VORAN_REQUIRE_TOOL("pdftotext");
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    QTemporaryDir dir;
    const QString path = dir.filePath("list.pdf");
    DataSet data = rowsOf(50);
    auto rep = listReport(data);
    auto doc = layout(*rep, fixedOptions());
    // At 21 rows a page, 50 rows fill 21 + 21 + 8, so the last page is only partly used. The
    // footer text "Página 3 de 3" checked below relies on this count.
    ASSERT_EQ(doc->pageCount(), 3);
    exportPdf(*doc, path, "Lista");

    const QString textOut = run(pdftotext, {"-layout", path, "-"});
    EXPECT_TRUE(textOut.contains("Registro de pH em Meias Carcaças")) << textOut.left(400).toStdString();
    EXPECT_TRUE(textOut.contains("Meia carcaça nº 50"));
    EXPECT_TRUE(textOut.contains("5,51"));
    EXPECT_TRUE(textOut.contains("Página 3 de 3"));
    EXPECT_EQ(textOut.count(QChar('\f')), 3); // one form feed per page

    // Word boxes in the PDF sit where the display list put the texts (points vs mm).
    const QString bbox = run(pdftotext, {"-bbox", "-f", "1", "-l", "1", path, "-"});
    // Captures are numbered in the order xMin, yMin, xMax, yMax. The title's last word is chosen
    // because the title is right-aligned: the right edge of that word is the right edge of the
    // whole element.
    const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">Carcaças</word>)re");
    const auto m = word.match(bbox);
    ASSERT_TRUE(m.hasMatch()) << bbox.left(600).toStdString();
    const Item *title = firstOf(*doc, "title", 0);
    // Capture 3 is the word's right edge, expected at 10 + 277 = 287 mm, or about 813.5 points in
    // the PDF.
    EXPECT_NEAR(units::ptToMm(m.captured(3).toDouble()), title->x + title->w, 0.3);
    // The vertical tolerance is wider because the tool's word box comes from the font's metrics,
    // whereas the item's y is the top of the element box.
    EXPECT_NEAR(units::ptToMm(m.captured(2).toDouble()), title->y, 1.5);

    if (voran::test::haveTool("pdffonts")) {
        const QString pdffonts = QStandardPaths::findExecutable("pdffonts");
        const QString fonts = run(pdffonts, {path});
        // Arial is drawn with Liberation Sans, embedded.
        EXPECT_TRUE(fonts.contains(QRegularExpression(R"(LiberationSans\s.*\syes\s)"))) << fonts.toStdString();
        // Two adjacent "no" columns would mean a font that is neither embedded nor subset.
        EXPECT_FALSE(fonts.contains(QRegularExpression(R"(\sno\s+no\s)"))) << fonts.toStdString();
    }
    // Only the glyphs used are embedded: the whole of Liberation Sans is ~400 KB a style.
    EXPECT_LT(QFileInfo(path).size(), 120 * 1024);
}

// Covers both ways to choose pages: explicit first and last arguments, and a range stored on the
// printer when those arguments are left out. Page numbers count from 1 in both.
TEST(ReportOutput, PrinterGetsOnlyThePagesInItsRange)
{
    VORAN_REQUIRE_TOOL("pdftotext");
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    DataSet data = rowsOf(80);
    auto rep = listReport(data);
    auto doc = layout(*rep, fixedOptions());
    // Page 4 is printed on its own below, so it must exist. With 21 rows a page, 80 rows give 21 +
    // 21 + 21 + 17.
    ASSERT_GE(doc->pageCount(), 4);

    QTemporaryDir dir;
    const QString explicitRange = dir.filePath("range.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(explicitRange);
        print(*doc, printer, 2, 3);
    }
    const QString dialogRange = dir.filePath("dialog.pdf");
    {
        // The print dialog's choice travels on the printer.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dialogRange);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(4, 4);
        print(*doc, printer);
    }
    const QString first = run(pdftotext, {"-layout", explicitRange, "-"});
    EXPECT_EQ(first.count(QChar('\f')), 2);
    // The printed part keeps the numbering of the whole document: the second page of the report
    // still says 2 of the full count, although it comes first in this file.
    EXPECT_TRUE(first.contains(QStringLiteral("Página 2 de %1").arg(doc->pageCount())));
    EXPECT_TRUE(first.contains(QStringLiteral("Página 3 de %1").arg(doc->pageCount())));
    EXPECT_FALSE(first.contains(QStringLiteral("Página 1 de")));
    const QString second = run(pdftotext, {"-layout", dialogRange, "-"});
    EXPECT_EQ(second.count(QChar('\f')), 1);
    EXPECT_TRUE(second.contains(QStringLiteral("Página 4 de %1").arg(doc->pageCount())));
}

// The scale is in pixels per millimetre: an A4 landscape page is 297 x 210 pixels at 1 and 1188 x
// 840 at 4. The same two spots are probed at both scales, one inside the red shape and one in the
// left margin, so a wrong offset or a fill that spills over shows up.
TEST(ReportOutput, PainterDrawsAPageAtAnyScale)
{
    DataSet data = rowsOf(1);
    auto rep = listReport(data);
    auto doc = layout(*rep, fixedOptions());
    for (double scale : {1.0, 4.0}) {
        QImage img(int(297 * scale), int(210 * scale), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        Painter(*doc).paint(p, 0, scale);
        p.end();
        // The red band of the page header, 10 mm in and 19.5 mm down.
        EXPECT_EQ(img.pixelColor(int(50 * scale), int(19.5 * scale)), QColor(Qt::red)) << scale;
        // 5 mm from the left is inside the 10 mm margin, at the same height as the red shape, so
        // it has to stay white.
        EXPECT_EQ(img.pixelColor(int(5 * scale), int(19.5 * scale)), QColor(Qt::white)) << scale;
    }
}

TEST(ReportOutput, PageDumpListsItemsWithTheirGeometryFontAndColours)
{
    DataSet data = rowsOf(2);
    auto rep = listReport(data);
    auto doc = layout(*rep, fixedOptions());
    const QJsonObject dump = QJsonDocument::fromJson(PageDump::toJson(*doc)).object();
    EXPECT_EQ(dump.value("pageCount").toInt(), 1);
    EXPECT_EQ(dump.value("pageWidth").toDouble(), 297.0);
    EXPECT_TRUE(dump.value("complete").toBool());
    // Two rows fit on one page, so the first entry of "pages" holds all the items, and the names
    // "title" and "band" occur once each.
    const QJsonArray items = dump.value("pages").toArray().at(0).toObject().value("items").toArray();
    QJsonObject title, band;
    for (const QJsonValue &v : items) {
        if (v.toObject().value("name").toString() == "title")
            title = v.toObject();
        if (v.toObject().value("name").toString() == "band")
            band = v.toObject();
    }
    EXPECT_EQ(title.value("kind").toString(), "text");
    EXPECT_EQ(title.value("text").toString(), "Registro de pH em Meias Carcaças");
    EXPECT_EQ(title.value("font").toObject().value("family").toString(), "Arial");
    EXPECT_EQ(title.value("font").toObject().value("size").toDouble(), 14.0);
    EXPECT_TRUE(title.value("font").toObject().value("bold").toBool());
    EXPECT_EQ(title.value("color").toString(), "#000000");
    // The title is at the top of the header, so its y is just the 10 mm margin.
    EXPECT_NEAR(title.value("y").toDouble(), 10.0, 0.001);
    EXPECT_EQ(band.value("kind").toString(), "rect");
    EXPECT_EQ(band.value("fill").toString(), "#ff0000");
    // The template sets the pen to "none", and the dump leaves the key out instead of writing an
    // empty value.
    EXPECT_FALSE(band.contains("pen"));
    EXPECT_EQ(band.value("x").toDouble(), 10.0);
    EXPECT_EQ(band.value("y").toDouble(), 18.0);
    EXPECT_EQ(band.value("w").toDouble(), 277.0);
    EXPECT_EQ(dump.value("outline").toArray().at(0).toObject().value("title").toString(), "Página 1");
}

// Tests compare a tool's outputs with its page dump through the reader they use on a
// laid-out document: read back, the dump must give the same texts and shapes.
TEST(ReportOutput, PageDumpReadsBackAsTheTextsAndShapesOfTheDocument)
{
    DataSet data = rowsOf(60);
    auto rep = listReport(data);
    const std::shared_ptr<const Document> doc = layout(*rep, fixedOptions());
    // Body: 210 - 20 (margins) - 12 (header) - 8 (footer) = 170 mm, 21 rows of 8 mm a page.
    const int rowsPerPage = 21;
    ASSERT_EQ(doc->pageCount(), 3);
    QTemporaryDir dir;
    const QString path = dir.filePath("dump.json");
    writeFileAtomically(path, PageDump::toJson(*doc));
    // One reader wraps the laid-out document itself, the other is built from the JSON file alone.
    // Whatever the dump loses or alters appears as a difference between the two.
    const voran::test::PrintedReport printed(doc), dumped = voran::test::PrintedReport::fromDump(path);

    ASSERT_EQ(dumped.pageCount(), 3);
    const std::vector<voran::test::PrintedText> expected = printed.texts(), texts = dumped.texts();
    // The loop indexes both lists with the same counter, so unequal lengths must stop the test
    // here.
    ASSERT_EQ(texts.size(), expected.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(expected[i].text.toStdString());
        EXPECT_EQ(texts[i].page, expected[i].page);
        EXPECT_EQ(texts[i].element, expected[i].element);
        EXPECT_EQ(texts[i].text, expected[i].text);
        EXPECT_NEAR(texts[i].x, expected[i].x, 0.005); // the dump keeps hundredths of a mm
        EXPECT_NEAR(texts[i].y, expected[i].y, 0.005);
        EXPECT_NEAR(texts[i].w, expected[i].w, 0.005);
        EXPECT_NEAR(texts[i].h, expected[i].h, 0.005);
        EXPECT_EQ(texts[i].color, expected[i].color);
    }
    const std::vector<voran::test::PrintedRect> bands = dumped.rects("band");
    ASSERT_EQ(bands.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(bands[size_t(p)].page, p);
        EXPECT_EQ(bands[size_t(p)].fill, qRgb(255, 0, 0));
    }

    // The look-ups: a page's first row, the pH on each row's line (not across a column
    // boundary between them), nothing on a page not printed.
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(dumped.firstOnPage(p, "name"), QStringLiteral("Meia carcaça nº %1").arg(p * rowsPerPage + 1));
    const std::vector<voran::test::PrintedText> names = dumped.texts("name");
    ASSERT_EQ(names.size(), 60u);
    for (int i = 1; i <= 60; ++i) {
        const voran::test::PrintedText &name = names[size_t(i - 1)];
        // The expected text is rebuilt from the formula in rowsOf with a decimal comma, so row 7
        // must read "5,57".
        EXPECT_EQ(dumped.sameRow(name, "ph"), QString::number(5.5 + i / 100.0, 'f', 2).replace('.', ','));
        EXPECT_EQ(dumped.sameRow(name, "ph", 100), QString()); // pH prints at 140, the name at 10
    }
    // Pages count from 0 in this reader, so 3 is one past the last of the three.
    EXPECT_THROW(dumped.textsOnPage(3), std::out_of_range);
    // A report read from a dump has no laid-out document behind it, and asking for one is an error
    // by the caller, not an empty result.
    EXPECT_THROW(dumped.document(), std::logic_error);

    // A file that is not a page dump fails, naming it.
    struct Bad
    {
        const char *name;
        QByteArray content; // empty: the file is missing
    };
    // Three different failures: a file that doesn't exist, JSON cut off after 500 bytes, and valid
    // JSON without the structure of a dump. Each must raise a runtime_error whose message starts
    // with the file's path.
    for (const Bad &bad : {Bad{"missing.json", {}}, Bad{"cut.json", PageDump::toJson(*doc).left(500)},
                           Bad{"other.json", R"({"sheets": []})"}}) {
        const QString file = dir.filePath(bad.name);
        if (!bad.content.isEmpty())
            writeFileAtomically(file, bad.content);
        try {
            voran::test::PrintedReport::fromDump(file);
            ADD_FAILURE() << bad.name << " was read";
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(file + ": ")) << e.what();
        }
    }
}

// ---- Files written whole or not at all ----

namespace {

// A file that can't be opened gives an empty array, so a lost file compares unequal to the
// expected content instead of needing its own check.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed when f goes out of scope, so the content is on disk before the caller starts
// the operation under test. The ASSERT leaves only this helper, not the calling test.
void writePlain(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Hidden and system entries are included so that a leftover temporary file is seen even if its
// name starts with a dot.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// Runs each way of writing a file against a failure in the middle of the output. In every case the
// error must name the target path, the old content must still be there byte for byte, and the
// folder must hold nothing else.
TEST(ReportOutput, AFailedWriteLeavesThePreviousFileAndNoTemporary)
{
    // Enough rows for 20 pages (19 x 21 = 399, plus one), to make the output large compared with
    // the 16 KB limit used below.
    DataSet data = rowsOf(400);
    auto rep = listReport(data);
    auto doc = layout(*rep, fixedOptions());
    const QByteArray old = "%PDF-1.4 the good file of yesterday\n";

    struct Case
    {
        const char *name;
        std::function<void(const QString &path)> write;
    };
    const std::vector<Case> cases = {
        {"a writer that fails half-way",
         [](const QString &path) {
             writeFileAtomically(path, [](QIODevice &device) {
                 device.write(QByteArray(70000, 'x'));
                 // This message has no path in it, yet the check below looks for one, so
                 // writeFileAtomically has to add it when it passes the error on. By now 70000
                 // bytes have already been given to the device.
                 throw LayoutError(QStringLiteral("stopped half-way"));
             });
         }},
        {"a PDF on a full disk",
         [&](const QString &path) {
             // The limit is a local object, so it ends with the lambda, also when an exception
             // leaves it. The checks that follow and the next case run without it.
             FileSizeLimit limit(16 * 1024);
             exportPdf(*doc, path, QStringLiteral("Lista"));
         }},
        {"a page dump on a full disk",
         [&](const QString &path) {
             FileSizeLimit limit(16 * 1024);
             writeFileAtomically(path, PageDump::toJson(*doc));
         }},
        {"a PDF printed to a file on a full disk",
         [&](const QString &path) {
             QPrinter printer(QPrinter::HighResolution);
             printer.setOutputFormat(QPrinter::PdfFormat);
             printer.setOutputFileName(path);
             FileSizeLimit limit(16 * 1024);
             print(*doc, printer);
         }},
        {"an image on a full disk",
         [&](const QString &path) {
             QImage page(2000, 1400, QImage::Format_RGB32);
             for (int y = 0; y < page.height(); ++y)
                 for (int x = 0; x < page.width(); ++x)
                     page.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
             FileSizeLimit limit(16 * 1024);
             saveImage(page, path);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps a leftover of one from being counted against the next.
        QTemporaryDir dir;
        const QString path = dir.filePath("report.out");
        writePlain(path, old);
        try {
            c.write(path);
            ADD_FAILURE() << "no error reported";
        } catch (const LayoutError &e) {
            EXPECT_TRUE(e.message().contains(path)) << e.what();
        }
        // These checks run whether or not an error was reported, since ADD_FAILURE records the
        // failure without leaving the loop body.
        EXPECT_EQ(readAll(path), old);
        EXPECT_EQ(entries(dir.path()), QStringList{"report.out"});
    }
}

// The counterpart of the failure test: when writing succeeds, the new content takes the place of
// the old and no temporary file stays behind.
TEST(ReportOutput, CompleteFilesReplaceTheOldOnes)
{
    DataSet data = rowsOf(120);
    auto rep = listReport(data);
    auto doc = layout(*rep, fixedOptions());
    QTemporaryDir dir;
    const QString pdf = dir.filePath("list.pdf");
    writePlain(pdf, "old");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    print(*doc, printer, 2, 3);
    // The printer is still alive at this point, so the file has to be complete and in place when
    // print returns, not only once the printer is destroyed.
    const QByteArray written = readAll(pdf);
    EXPECT_TRUE(written.startsWith("%PDF-"));
    // The end marker is the last thing in a PDF and shows that the file wasn't cut short. Trimming
    // allows for a line break after it.
    EXPECT_TRUE(written.trimmed().endsWith("%%EOF"));
    if (voran::test::haveTool("pdfinfo")) {
        const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
        EXPECT_TRUE(run(pdfinfo, {pdf}).contains(QRegularExpression("Pages:\\s+2\\n")))
            << run(pdfinfo, {pdf}).toStdString();
    }

    const QString png = dir.filePath("page.png");
    QImage page(300, 200, QImage::Format_RGB32);
    page.fill(Qt::red);
    saveImage(page, png);
    EXPECT_EQ(QImage(png).pixel(10, 10), qRgb(255, 0, 0));
    // QDir sorts by name by default, which makes the order of this list predictable.
    EXPECT_EQ(entries(dir.path()), (QStringList{"list.pdf", "page.png"}));
}

// None of the parent folders exist. The export must report the full path and must not create the
// folders to make the write succeed.
TEST(ReportOutput, AFolderThatCannotBeWrittenIsNamed)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("no/such/folder/list.pdf");
    DataSet data = rowsOf(3);
    auto rep = listReport(data);
    auto doc = layout(*rep, fixedOptions());
    try {
        exportPdf(*doc, missing);
        ADD_FAILURE() << "no error reported";
    } catch (const LayoutError &e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// Exports the same document with and without the archival option. The PDF/A marks must follow the
// option, while title, author, creator, page count and embedded fonts must be right in both files.
TEST(ReportOutput, ArchivalPdfIsPdfA1bWithTitleAuthorAndEmbeddedFonts)
{
    VORAN_REQUIRE_TOOL("pdfinfo");
    VORAN_REQUIRE_TOOL("pdffonts");
    const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
    const QString pdffonts = QStandardPaths::findExecutable("pdffonts");
    DataSet data = rowsOf(60);
    auto rep = listReport(data);
    auto doc = layout(*rep, fixedOptions());
    QTemporaryDir dir;
    struct Case
    {
        bool archival;
        bool pdfa;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.archival ? "archival" : "plain");
        const QString path = dir.filePath(c.archival ? "a.pdf" : "plain.pdf");
        PdfOptions options;
        options.title = QStringLiteral("R10 - Registro de pH em Meias Carcaças");
        options.author = QStringLiteral("JOÃO & CIA");
        options.archival = c.archival;
        exportPdf(*doc, path, options);

        const QString meta = run(pdfinfo, {"-meta", path});
        // Comparing with c.pdfa checks both directions: the mark must be present in the archival
        // file and absent from the plain one.
        EXPECT_EQ(meta.contains(QStringLiteral("pdfaid:part=\"1\"")), c.pdfa) << meta.toStdString();
        // Every PDF, archival or not, names its title and author in its XMP packet too.
        EXPECT_TRUE(meta.startsWith(QStringLiteral("<?xpacket begin='\ufeff'"))) << meta.left(40).toStdString();
        // XMP is XML, so the ampersand in the author must be escaped here. The document
        // information read further down shows the same name with a bare "&".
        EXPECT_TRUE(meta.contains(QStringLiteral("JOÃO &amp; CIA"))) << meta.toStdString();
        EXPECT_TRUE(meta.contains(QStringLiteral("R10 - Registro de pH em Meias Carcaças"))) << meta.toStdString();
        if (c.pdfa) {
            EXPECT_TRUE(meta.contains(QStringLiteral("pdfaid:conformance=\"B\""))) << meta.toStdString();
            // PDF/A-1 is built on PDF 1.4, so the header has to state that version.
            EXPECT_TRUE(readAll(path).startsWith("%PDF-1.4"));
        }
        const QString info = run(pdfinfo, {path});
        EXPECT_TRUE(
            info.contains(QRegularExpression(QStringLiteral("Title:\\s+R10 - Registro de pH em Meias Carcaças\n"))))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s+JOÃO & CIA\n")))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+voran-reports\n"))))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\n"))) << info.toStdString();

        // pdffonts: two header lines, then one line per font with "emb" in the fifth-last column.
        const QStringList lines = run(pdffonts, {path}).split('\n', Qt::SkipEmptyParts);
        // Without at least one font line, the loop below would check nothing and pass.
        ASSERT_GT(lines.size(), 2);
        for (const QString &line : lines.mid(2)) {
            const QStringList cols = line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
            ASSERT_GE(cols.size(), 7) << line.toStdString();
            // Counted from the right because a font type such as "CID TrueType" contains a space
            // and shifts the columns on the left. The last five are emb, sub, uni and the two
            // numbers of the object ID.
            EXPECT_EQ(cols[cols.size() - 5], "yes") << line.toStdString();
        }
    }
}
