// Every text item paints inside the box layout gave it, on every device: images at
// screen and printer resolutions (the viewer's and --png's path) and the PDF.
#include "runprogram.h"
#include "reporttestutil.h"
#include "tools.h"

#include "platform/engine/output.h"
#include "platform/engine/painter.h"
#include "platform/engine/reporterror.h"
#include "platform/engine/units.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

using namespace voran::engine;
using namespace voran::engine::test;

namespace {

// A little more than one pixel at 96 dpi, the coarsest resolution tested, where a pixel is 25.4 /
// 96 = 0.26 mm wide.
constexpr double tolerance = 0.3; // mm
// Must stay larger than the tolerance: ink past the margin falls off the image, so no measured
// overflow can exceed about 1.5 mm, which is still well over the limit.
constexpr double margin = 1.5;    // mm of paper around a box, where ink must not go

// A page of the texts the two reports print: captions and values at 6 to 14 pt,
// bold and italic, left, centred and right, wrapped cells, a shrunk identifier,
// a cut list, accents and descenders.
const char *textPage = R"({
  "name": "rep", "pipelines": ["main"], "pipeline": "main",
  "page": {"paper": "A4", "orientation": "landscape", "margins": {"left": 6.35, "top": 6.35, "right": 6.35, "bottom": 6.35}},
  "bands": [
    {"name": "hdr", "kind": "pageHeader", "height": 42.3, "elements": [
      {"name": "titulo", "kind": "label", "caption": "Mapeamento de Câmaras de Resfriamento", "left": 179.9, "top": 8.7, "width": 104.5, "height": 5.8, "font": {"size": 14, "bold": true}},
      {"name": "lLinha", "kind": "label", "caption": "Linha Produção:", "left": 2.4, "top": 17.2, "width": 24.3, "height": 3.4, "align": "right", "font": {"bold": true}},
      {"name": "vLinha", "kind": "label", "caption": "1 - Abate Bovinos Jaguaré", "left": 27.5, "top": 17.2, "width": 108.5, "height": 3.2},
      {"name": "lHab", "kind": "label", "caption": "Habilitação:", "left": 5.8, "top": 24.6, "width": 20.9, "height": 3.4, "align": "right", "font": {"bold": true}},
      {"name": "vHab", "kind": "label", "caption": "<Todas>", "left": 27.5, "top": 24.6, "width": 49.2, "height": 3.2},
      {"name": "sif", "kind": "label", "caption": "Serviço de Inspeção Federal - SIF 4507 · SP", "left": 166.4, "top": 38.1, "width": 106.9, "height": 3.4, "align": "right", "font": {"italic": true}},
      {"name": "badge", "kind": "label", "caption": "R08", "left": 276.0, "top": 36.5, "width": 7.1, "height": 4.7, "align": "right", "font": {"size": 11, "bold": true}}
    ]},
    {"name": "det", "kind": "detail", "height": 3.2, "elements": [
      {"name": "lote", "kind": "dbText", "field": "LOTE", "left": 0.5, "top": 0.3, "width": 5.6, "height": 2.9, "align": "right", "font": {"size": 7}},
      {"name": "hab", "kind": "dbText", "field": "HAB", "left": 24.5, "top": 0.3, "width": 13.0, "height": 2.9, "align": "center", "font": {"size": 7}},
      {"name": "sisbov", "kind": "dbText", "field": "SISBOV", "left": 39.4, "top": 0.0, "width": 18.0, "height": 2.9, "align": "center", "shrinkToFit": true, "font": {"size": 7}},
      {"name": "ph", "kind": "dbText", "field": "PH", "format": "#,0.00;-#,0.00", "left": 59.4, "top": 0.0, "width": 6.1, "height": 2.9, "align": "right", "font": {"size": 7}},
      {"name": "status", "kind": "dbText", "field": "STATUS", "left": 66.9, "top": 0.3, "width": 54.8, "height": 2.9, "align": "center", "wordWrap": true, "stretch": false, "ellipsis": true, "font": {"size": 6}},
      {"name": "anom", "kind": "dbText", "field": "ANOM", "left": 123.0, "top": 0.3, "width": 17.7, "height": 2.6, "align": "center", "wordWrap": true, "stretch": false, "ellipsis": true, "font": {"size": 6}}
    ]},
    {"name": "summary", "kind": "summary", "height": 20, "stretch": true, "elements": [
      {"name": "memo", "kind": "dbText", "field": "STATUS", "left": 10, "top": 2, "width": 40, "height": 4, "wordWrap": true, "font": {"size": 9}},
      {"name": "assin", "kind": "label", "caption": "Supervisor de Qualidade", "left": 122.8, "top": 2, "width": 38.6, "height": 3.4, "align": "center", "font": {"bold": true}}
    ]}
  ]
})";

// Fills the caller's data and rep instead of locals, because the report is given a pointer to the
// data; the caller must keep data alive as long as rep uses it.
std::shared_ptr<const Document> textDocument(DataSet &data, std::unique_ptr<Report> &rep)
{
    std::vector<std::vector<Value>> rows;
    const QStringList statuses{"CHINA,EUA,HONGKONG,CATAR,UE,CHILE,RUSSIA,ARABIA SAUDITA,EGITO", "UE",
                               "Não conforme: pH fora", "COTA HILTON/LISTA TRACES,EUA", "gjpqy ÇÃÕ ÁÉÍÓÚ"};
    const QStringList anomalies{"2,13,15,16,17,18,19,20", "", "4", "11,12", "7,8,9,10,11,12,13,14,15"};
    // Ten rows over five statuses and five anomalies, so each text comes up twice. The identifiers
    // keep 15 digits and need the LL suffix, being too large for 32 bits. The values must follow
    // the order of the column names given to table().
    for (int i = 0; i < 10; ++i)
        rows.push_back({integer(1000 + i * 37), text(i % 2 ? "UE" : "CHINA-TR"),
                        text(QString::number(105857118963780LL + i * 1111111LL)), num(5.4 + i * 0.137),
                        text(statuses.at(i % statuses.size())), text(anomalies.at(i % anomalies.size()))});
    data = table({"LOTE", "HAB", "SISBOV", "PH", "STATUS", "ANOM"}, rows);
    rep = Report::fromJson(textPage, QStringLiteral("texts.json"));
    rep->setPipeline("main", &data);
    return layout(*rep, fixedOptions());
}

// The edges mean something only when inked is true; a blank image leaves them all at 0.
struct Extent
{
    bool inked = false;
    double left = 0, top = 0, right = 0, bottom = 0; // mm, page coordinates
};

// The ink of an image showing the paper from (x0, y0) mm: pixels at least a quarter
// covered, taken at their centres.
Extent inkOf(const QImage &img, double x0, double y0, double pxPerMm)
{
    Extent e;
    // Starts with the limits crossed, so the first inked pixel sets all four, and maxX stays -1
    // when there is none.
    int minX = img.width(), minY = img.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            // Black over a quarter of a white pixel leaves a grey of about 191, just under this
            // limit, so the faintest edges of antialiased glyphs do not count as ink.
            if (qGray(img.pixel(x, y)) < 192) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0)
        return e;
    e.inked = true;
    // With x0 = 8.5 and 10 pixels per mm, a first inked column of 20 gives 8.5 + 20.5 / 10 = 10.55
    // mm on the page.
    e.left = x0 + (minX + 0.5) / pxPerMm;
    e.right = x0 + (maxX + 0.5) / pxPerMm;
    e.top = y0 + (minY + 0.5) / pxPerMm;
    e.bottom = y0 + (maxY + 0.5) / pxPerMm;
    return e;
}

// How far the ink goes beyond the box (0 when inside).
double overflow(const Extent &ink, const Item &box)
{
    // The largest excess over the four sides, not their sum. For a box from 10 to 30 mm and ink
    // from 9.8 to 30.1 mm the result is 0.2; sides where the ink stays inside give negative terms,
    // which the 0.0 outweighs.
    return std::max({0.0, box.x - ink.left, ink.right - (box.x + box.w), box.y - ink.top, ink.bottom - (box.y + box.h)});
}

// Returns indexes because Painter::paintItem takes the item by its index on the page. Blank texts,
// such as the empty anomaly, are left out: they leave no ink, and the tests require some from each
// item.
std::vector<size_t> textItems(const Document &doc, int page)
{
    std::vector<size_t> out;
    const auto &items = doc.page(page).items();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].kind == Item::Text && !items[i].text.trimmed().isEmpty())
            out.push_back(i);
    return out;
}

struct Worst
{
    double deviation = 0;
    QString where;
    // Only a strictly larger value replaces the last one, so the first of equals is kept, and
    // where stays empty when nothing overflowed.
    void take(double d, const QString &what)
    {
        if (d > deviation) {
            deviation = d;
            where = what;
        }
    }
};

} // namespace

// Each text is painted alone, with paper around its box, so that ink from neighbours cannot be
// taken for overflow. The same items and the same measure then serve for the images and for the
// PDF.
TEST(TextInk, EveryTextPaintsInsideItsLayoutBoxOnImagesAndInThePdf)
{
    DataSet data;
    std::unique_ptr<Report> rep;
    auto doc = textDocument(data, rep);
    ASSERT_GE(doc->pageCount(), 1);
    const std::vector<size_t> texts = textItems(*doc, 0);
    // Keeps the loops below from passing with few or no texts to look at.
    ASSERT_GE(texts.size(), 30u);
    const Painter painter(*doc);
    Worst overall;

    for (double dpi : {96.0, 144.0, 300.0}) {
        const double k = units::pxPerMm(dpi);
        Worst worst;
        for (size_t i : texts) {
            const Item &item = doc->page(0).items()[i];
            const double x0 = item.x - margin, y0 = item.y - margin;
            // Rounded up so that no part of the margin is lost: a box of 18 by 2.9 mm at 96 dpi
            // becomes 21 by 5.9 mm, or 80 by 23 pixels.
            QImage img(int(std::ceil((item.w + 2 * margin) * k)), int(std::ceil((item.h + 2 * margin) * k)),
                       QImage::Format_RGB32);
            // Qt turns point sizes into pixels by the resolution of the device, so the image must
            // state the one that k stands for; 96 dpi gives 3780 dots per metre.
            const int dpm = int(std::lround(k * 1000));
            img.setDotsPerMeterX(dpm);
            img.setDotsPerMeterY(dpm);
            // A new QImage holds undefined pixels, which could be read as ink.
            img.fill(Qt::white);
            {
                // The inner block ends the painter before the pixels are read.
                QPainter p(&img);
                // The offset moves the page point (x0, y0) to pixel (0, 0), so the box starts one
                // margin in from the top left corner.
                painter.paintItem(p, 0, i, k, QPointF(-x0 * k, -y0 * k));
            }
            const Extent ink = inkOf(img, x0, y0, k);
            // Needed before the measures below, which mean nothing for an image without ink.
            ASSERT_TRUE(ink.inked) << item.text.toStdString() << " at " << dpi << " dpi";
            // The ink covers the line, not a shrunken copy of it.
            EXPECT_GT(ink.right - ink.left, item.w * 0.6 - 0.3) << item.text.toStdString() << " at " << dpi << " dpi";
            const double d = overflow(ink, item);
            EXPECT_LE(d, tolerance) << "\"" << item.text.toStdString() << "\" at " << dpi << " dpi";
            worst.take(d, item.text);
        }
        std::printf("[ text ink ] %3.0f dpi: worst overflow %.3f mm (\"%s\")\n", dpi, worst.deviation,
                    qPrintable(worst.where));
        overall.take(worst.deviation, QStringLiteral("%1 dpi: %2").arg(dpi).arg(worst.where));
    }

    // The PDF: each text alone on a page cut around its box, drawn by poppler.
    VORAN_REQUIRE_TOOL("pdftoppm");
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("texts.pdf");
    {
        // The writer lives only in this block, so the file is finished and closed before pdftoppm
        // opens it.
        QPdfWriter writer(pdf);
        // The scale comes from the writer's own resolution; the pages drawn later at 600 dpi need
        // another one.
        const double k = units::pxPerMm(writer.resolution());
        QPainter p;
        bool first = true;
        for (size_t i : texts) {
            const Item &item = doc->page(0).items()[i];
            // ExactMatch keeps the odd size as given, where a looser match could swap it for a
            // standard paper close to it.
            const QPageSize size(QSizeF(item.w + 2 * margin, item.h + 2 * margin), QPageSize::Millimeter, QString(),
                                 QPageSize::ExactMatch);
            // A page layout has to be set before the page it is for: before begin() for the first
            // text, and before newPage() for each later one.
            writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
            if (first) {
                ASSERT_TRUE(p.begin(&writer));
                first = false;
            } else {
                writer.newPage();
            }
            painter.paintItem(p, 0, i, k, QPointF(-(item.x - margin) * k, -(item.y - margin) * k));
        }
        p.end();
    }
    const double dpi = 600;
    ProcessOptions options;
    options.timeoutMs = 120000;
    const ProcessResult drawn =
        runProgram(pdftoppm, {"-r", QString::number(dpi), "-gray", pdf, dir.filePath("p")}, options);
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err.toStdString();
    // pdftoppm pads page numbers with zeros to equal length, so sorting by name gives page order.
    QStringList pages = QDir(dir.path()).entryList({"p-*.pgm"}, QDir::Files, QDir::Name);
    // Page n must belong to text n, as the loop below pairs them by position alone.
    ASSERT_EQ(size_t(pages.size()), texts.size());
    const double k = units::pxPerMm(dpi);
    Worst worst;
    for (size_t n = 0; n < texts.size(); ++n) {
        const Item &item = doc->page(0).items()[texts[n]];
        const QImage img(dir.filePath(pages.at(int(n))));
        ASSERT_FALSE(img.isNull());
        // The PDF page starts one margin outside the box, so its top left corner has the same page
        // coordinates as the images above.
        const Extent ink = inkOf(img, item.x - margin, item.y - margin, k);
        ASSERT_TRUE(ink.inked) << item.text.toStdString() << " in the PDF";
        EXPECT_GT(ink.right - ink.left, item.w * 0.6 - 0.3) << item.text.toStdString() << " in the PDF";
        const double d = overflow(ink, item);
        EXPECT_LE(d, tolerance) << "\"" << item.text.toStdString() << "\" in the PDF";
        worst.take(d, item.text);
    }
    std::printf("[ text ink ] PDF: worst overflow %.3f mm (\"%s\")\n", worst.deviation, qPrintable(worst.where));
    overall.take(worst.deviation, QStringLiteral("PDF: %1").arg(worst.where));
    std::printf("[ text ink ] worst of all: %.3f mm (%s)\n", overall.deviation, qPrintable(overall.where));
}

// Compares the exported file with the image the painter makes directly at the same 100 dpi, pixel
// by pixel.
TEST(TextInk, PngPagesArePaintedAsTheViewerPaintsThem)
{
    DataSet data;
    std::unique_ptr<Report> rep;
    auto doc = textDocument(data, rep);
    QTemporaryDir dir;
    const QStringList files = exportPng(*doc, dir.filePath("out"), 100);
    ASSERT_EQ(files.size(), doc->pageCount());
    EXPECT_TRUE(files.first().endsWith("out/page-001.png"));
    const QImage png(files.first());
    const QImage viewer = Painter(*doc).pageImage(0, units::pxPerMm(100));
    ASSERT_EQ(png.size(), viewer.size());
    // Landscape A4 at 100 dpi: 297 mm gives 1169 pixels and 210 mm gives 827, both rounded to the
    // nearest.
    EXPECT_EQ(png.size(), QSize(int(std::lround(297 * 100 / 25.4)), int(std::lround(210 * 100 / 25.4))));
    // Both go to one pixel format first, because an image read from a PNG may be stored
    // differently from a painted one, and images of different formats do not compare equal.
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), viewer.convertToFormat(QImage::Format_RGB32));
    // A resolution of 5 dpi must be refused with an error.
    EXPECT_THROW(exportPng(*doc, dir.filePath("bad"), 5), LayoutError);
}
