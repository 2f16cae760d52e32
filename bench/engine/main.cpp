// Layout against painting on a synthetic two-column list: 'name: value' lines.
//   voran-bench-engine [--rows N] [--runs K]

#include "platform/db/dataset.h"
#include "platform/engine/document.h"
#include "platform/engine/layoutsession.h"
#include "platform/engine/output.h"
#include "platform/engine/report.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace voran;

namespace {

// Two columns down then across, a group (kept together) every 25 rows with a count in
// its footer, page header and a "Página N de M" footer: the shape of the plant's lists.
const char *listTemplate = R"({
  "name": "bench", "pipelines": ["rows"], "pipeline": "rows",
  "page": {"paper": "A4", "orientation": "landscape", "margins": {"left": 6.35, "top": 6.35, "right": 6.35, "bottom": 6.35},
           "columns": {"count": 2, "width": 142, "positions": [6.35, 148.5]}},
  "font": {"family": "Arial", "size": 7},
  "bands": [
    {"name": "header", "kind": "pageHeader", "height": 14, "elements": [
      {"name": "title", "kind": "label", "caption": "Mapeamento de Câmaras de Resfriamento", "font": {"size": 14, "bold": true},
       "align": "right", "left": 150, "top": 0, "width": 134, "height": 6},
      {"name": "printed", "kind": "systemVariable", "variable": "printDateTime", "left": 0, "top": 8, "width": 40, "height": 4},
      {"name": "rule", "kind": "line", "left": 0, "top": 13, "width": 284.3, "weight": 0.75}]},
    {"name": "columnHeader", "kind": "columnHeader", "height": 5, "elements": [
      {"name": "capSeq", "kind": "label", "caption": "Seq.", "font": {"bold": true}, "align": "right", "left": 0, "top": 1, "width": 10, "height": 3},
      {"name": "capPh", "kind": "label", "caption": "pH", "font": {"bold": true}, "align": "right", "left": 12, "top": 1, "width": 14, "height": 3},
      {"name": "capStatus", "kind": "label", "caption": "Conforme Para", "font": {"bold": true}, "left": 40, "top": 1, "width": 60, "height": 3}]},
    {"name": "detail", "kind": "detail", "height": 3.0, "elements": [
      {"name": "seq", "kind": "dbText", "field": "SEQ", "align": "right", "left": 0, "top": 0, "width": 10, "height": 3},
      {"name": "ph", "kind": "dbText", "field": "PH", "format": "#,0.00;-#,0.00", "align": "right", "left": 12, "top": 0, "width": 14, "height": 3},
      {"name": "status", "kind": "dbText", "field": "STATUS", "left": 40, "top": 0, "width": 100, "height": 3}]},
    {"name": "footer", "kind": "pageFooter", "height": 7, "elements": [
      {"name": "footRule", "kind": "line", "left": 0, "top": 0, "width": 284.3, "weight": 0.75},
      {"name": "vendor", "kind": "label", "caption": "TERVALIS Software", "left": 2, "top": 1, "width": 40, "height": 3.5},
      {"name": "pages", "kind": "systemVariable", "variable": "pageNofM", "align": "right", "left": 240, "top": 1, "width": 44, "height": 3.5}]}
  ],
  "groups": [
    {"name": "lot", "field": "LOT", "keepTogether": true, "outline": true,
     "header": {"name": "lotHeader", "height": 4, "elements": [
       {"name": "lotCaption", "kind": "label", "caption": "Lote", "font": {"bold": true}, "left": 0, "top": 0.5, "width": 10, "height": 3},
       {"name": "lotValue", "kind": "dbText", "field": "LOT", "font": {"bold": true}, "left": 12, "top": 0.5, "width": 20, "height": 3}]},
     "footer": {"name": "lotFooter", "height": 4, "elements": [
       {"name": "totalCaption", "kind": "label", "caption": "TOTAL:", "left": 0, "top": 0.5, "width": 12, "height": 3},
       {"name": "total", "kind": "calc", "function": "count", "field": "SEQ", "resetGroup": "lot", "format": "#,0;-#,0",
        "align": "right", "left": 12, "top": 0.5, "width": 10, "height": 3}]}}
  ]
})";

// Builds the list's data as one flat run of cells, row after row, four to a row. The push order
// below must match the order of the field definitions, and the field names must match those in the
// template.
db::DataSet makeRows(int n)
{
    static const char *statuses[] = {"Conforme para União Europeia", "Conforme para Chile", "Conforme para China",
                                     "Mercado interno", "Conforme para Hilton"};
    std::vector<db::FieldDef> fields(4);
    fields[0].name = "SEQ";
    fields[0].kind = db::Value::Kind::Int32;
    fields[1].name = "LOT";
    fields[1].kind = db::Value::Kind::Int32;
    fields[2].name = "STATUS";
    fields[2].kind = db::Value::Kind::WideText;
    fields[3].name = "PH";
    fields[3].kind = db::Value::Kind::Float64;
    std::vector<db::Value> cells;
    // The cast comes before the multiplication, so the product is computed as size_t and not as
    // int.
    cells.reserve(size_t(n) * 4);
    for (int i = 0; i < n; ++i) {
        cells.push_back(db::Value::fromInt32(i + 1));
        // Integer division gives 25 rows in succession the same lot: rows 0 to 24 get 1000, row 25
        // gets 1001. The default 10,000 rows make 400 lots, and the rows of a lot stay together as
        // the group needs.
        cells.push_back(db::Value::fromInt32(1000 + i / 25));
        // Steps through the five texts in the order 0, 2, 4, 1, 3, so neighbouring rows differ in
        // text and width.
        cells.push_back(db::Value::fromText(QString::fromUtf8(statuses[(i * 7) % 5])));
        // Runs from 5.40 to 5.76 in steps of 0.01 and then starts over.
        cells.push_back(db::Value::fromDouble(5.4 + (i % 37) * 0.01));
    }
    db::DataSet ds;
    ds.reset(std::move(fields), std::move(cells));
    return ds;
}

// Takes a copy to sort and needs at least one value, which main() ensures by raising the run count
// to 1. For an even count it gives the upper middle value: with two runs, the slower one.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while the application object is built, so the variable has to
    // be set before that. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption rowsOption("rows", "Rows in the list.", "N", "10000");
    QCommandLineOption runsOption("runs", "Runs of each step; the median is printed.", "K", "3");
    parser.addOption(rowsOption);
    parser.addOption(runsOption);
    parser.process(app);
    // toInt() returns 0 for text that is not a number, so such a row count is refused below along
    // with 0 and negative ones. A bad run count is not refused but becomes 1.
    const int rows = parser.value(rowsOption).toInt();
    const int runs = std::max(1, parser.value(runsOption).toInt());
    if (rows <= 0) {
        std::fprintf(stderr, "--rows must be a positive number\n");
        return 2;
    }

    auto report = engine::Report::fromJson(listTemplate, "bench.json");
    db::DataSet data = makeRows(rows);
    // The report gets a pointer to the data, which therefore has to live through all layouts
    // below. The name must be the pipeline named in the template.
    report->setPipeline("rows", &data);
    engine::LayoutOptions options;
    // A fixed print time keeps the header's text, and so the laid-out document, the same from run
    // to run.
    options.printDateTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7));

    // One run first so that fonts and glyph tables are warm for every measured run.
    std::shared_ptr<const engine::Document> doc = engine::layout(*report, options);
    std::vector<double> layoutMs, paintMs;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        // The assignment also lets go of the previous document inside the timed span. The last
        // document stays in doc for the painting and the page figures.
        doc = engine::layout(*report, options);
        layoutMs.push_back(t.nsecsElapsed() / 1e6);
    }

    // The directory and the PDF in it are removed when main() returns, so the file size has to be
    // read before that.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("bench.pdf");
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        // Each run paints the same finished document to the same path, so the time contains no
        // layout work and one file remains at the end.
        engine::exportPdf(*doc, pdf);
        paintMs.push_back(t.nsecsElapsed() / 1e6);
    }

    const int pages = doc->pageCount();
    size_t bytes = 0, items = 0;
    for (int i = 0; i < pages; ++i) {
        // Sums the memory and the items of each page; the averages printed below divide these sums
        // by the page count.
        bytes += doc->page(i).memoryBytes();
        items += doc->page(i).items().size();
    }
    const double layout = median(layoutMs), paint = median(paintMs);
    std::printf("rows: %d\n", rows);
    std::printf("pages: %d\n", pages);
    std::printf("items_per_page: %.1f\n", double(items) / pages);
    std::printf("layout_ms: %.1f\n", layout);
    std::printf("paint_ms: %.1f\n", paint);
    // Below 1 the layout is quicker than the painting: 50 ms against 200 ms prints 0.250.
    std::printf("layout_to_paint: %.3f\n", layout / paint);
    std::printf("display_list_kb_per_page: %.1f\n", double(bytes) / pages / 1024.0);
    // The size is that of the file left by the last export, as an average per page in units of
    // 1024 bytes.
    std::printf("pdf_kb_per_page: %.1f\n", double(QFileInfo(pdf).size()) / pages / 1024.0);
    return 0;
}
