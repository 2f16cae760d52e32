// R08 printed through its window on the sample plant, read back from the page display
// list: what plant staff and inspectors sign.
#include "r08fixture.h"

#include "reports/common/legenditems.h"
#include "reports/common/reportoutput.h"
#include "reports/common/sqlresource.h"
#include "reports/r08/U_RMapeamentoCamaraResfriamentoV6.h"

#include "framework/U_Preview7.h"
#include "framework/dateedit.h"
#include "framework/dblookupcombobox.h"
#include "framework/uiseam.h"
#include "library/U_VORAN7.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/report/element.h"
#include "platform/report/layoutsession.h"
#include "platform/report/report.h"
#include "platform/report/viewer/outlinepanel.h"
#include "platform/report/viewer/reportviewer.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <map>

using namespace voran;
using report::Item;

namespace {

// Left edge of the half-carcass list's second column on the page.
constexpr double kSecondColumnX = 6.35 + 145.3 - 1.0;

struct ListRow
{
    int page;
    int column;
    double y;
    QString text; // "lot/sequence/band"
};

class R08Report : public R08Sample
{
protected:
    // The whole report of line 1 with the window's defaults, printed once for the suite.
    static std::shared_ptr<const Document> line1;

    void SetUp() override
    {
        if (!line1)
            line1 = print(kLine1);
        ASSERT_TRUE(line1);
    }
    static void TearDownTestSuite()
    {
        line1.reset();
        R08Sample::TearDownTestSuite();
    }

    static db::DataSet statement(const char *name, const std::vector<std::pair<QString, db::Value>> &binds)
    {
        db::Query q(connection());
        q.setSql(reports::sqlLines(QStringLiteral(":/r08/sql/%1.sql").arg(QLatin1String(name))));
        for (const auto &[n, v] : binds)
            q.setParam(n, v);
        return q.open();
    }
    // The chamber sections of a line on the day, as the window's click opens them.
    static db::DataSet sections(double line)
    {
        library::DeleteClausulaIn(connection(), 1);
        return statement("Q_Relatorio", {{"ID_LINHA_PRODUCAO", db::Value::fromDouble(line)},
                                         {"DATA_ABATE", db::Value::fromDate(kDay)},
                                         {"FILTRARPROCEDENCIA", db::Value::fromDouble(0)},
                                         {"FILTRARLOTE", db::Value::fromDouble(0)}});
    }
    static db::DataSet halves(double idCamara, double line)
    {
        return statement("Q_Classificado", {{"ID_CAMARA", db::Value::fromDouble(idCamara)},
                                            {"ID_LINHA_PRODUCAO", db::Value::fromDouble(line)},
                                            {"DATA_ABATE", db::Value::fromDate(kDay)},
                                            {"FILTRARPROCEDENCIA", db::Value::fromDouble(0)},
                                            {"FILTRARLOTE", db::Value::fromDouble(0)}});
    }

    // Pages whose chamber header names the chamber.
    static QList<int> chamberPages(const Document &doc, const QString &camara)
    {
        QList<int> pages;
        for (int p = 0; p < doc.pageCount(); ++p)
            if (texts(doc, p, "ppDBText20").contains(camara))
                pages << p;
        return pages;
    }

    // The half-carcass list rows on the pages, in reading order (page, column, top).
    static std::vector<ListRow> listRows(const Document &doc, const QList<int> &pages)
    {
        std::vector<ListRow> rows;
        for (int p : pages) {
            std::map<std::pair<int, int>, std::map<QString, QString>> byLine; // (column, y*100) -> element -> text
            for (const char *element : {"ppDBText23", "ppDBText25", "ppDBText7"})
                for (const Item *item : items(doc, p, element))
                    byLine[{item->x >= kSecondColumnX ? 1 : 0, int(qRound(item->y * 100))}][element] = item->text;
            for (const auto &[key, cells] : byLine)
                rows.push_back({p, key.first, key.second / 100.0,
                                QStringList({cells.at("ppDBText23"), cells.at("ppDBText25"), cells.at("ppDBText7")}).join('/')});
        }
        return rows;
    }

    static double number(const QString &printed)
    {
        QString plain = printed;
        plain.remove(QLatin1Char('.'));
        return plain.toDouble();
    }
};

std::shared_ptr<const report::Document> R08Report::line1;

TEST_F(R08Report, EachChamberStartsOnANewPageAndTheSummaryFollows)
{
    const Document &doc = *line1;
    db::DataSet s = sections(kLine1);
    int lastStart = -1;
    for (s.first(); !s.eof(); s.next()) {
        const QList<int> pages = chamberPages(doc, s.value("CAMARA").toString());
        ASSERT_FALSE(pages.isEmpty()) << s.value("CAMARA").toString().toStdString();
        EXPECT_GT(pages.first(), lastStart);
        for (int p : pages) // no other chamber shares its pages
            EXPECT_EQ(texts(doc, p, "ppDBText20"), QStringList({s.value("CAMARA").toString()}));
        lastStart = pages.last();
    }
    const int summary = firstPageWith(doc, "ppLabel41");
    EXPECT_GT(summary, lastStart);
    EXPECT_TRUE(texts(doc, summary, "ppDBText20").isEmpty());
    for (int p = 0; p < doc.pageCount(); ++p) {
        EXPECT_EQ(texts(doc, p, "ppLabel11"), QStringList({"Mapeamento de Câmaras de Resfriamento"}));
        EXPECT_EQ(texts(doc, p, "ppLabel22"), QStringList({"R08"}));
        EXPECT_EQ(texts(doc, p, "ppDBText8"), QStringList({"05/03/2024"}));
        EXPECT_EQ(texts(doc, p, "ppDBText31"), QStringList({"VORAN"}));
        EXPECT_EQ(texts(doc, p, "ppSystemVariable4"),
                  QStringList({QStringLiteral("Página %1 de %2").arg(p + 1).arg(doc.pageCount())}));
    }
    // The viewer's outline: a node per page and one per chamber.
    int chambers = 0, pageNodes = 0;
    for (const report::OutlineEntry &e : doc.outline())
        (e.level == 0 ? pageNodes : chambers) += 1;
    EXPECT_EQ(pageNodes, doc.pageCount());
    EXPECT_EQ(chambers, s.recordCount());
}

TEST_F(R08Report, ChamberOverSeveralPagesRepeatsItsHeaderAndListsEveryHalfOnce)
{
    const Document &doc = *line1;
    db::DataSet s = sections(kLine1);
    bool sawContinuation = false;
    for (s.first(); !s.eof(); s.next()) {
        const QList<int> pages = chamberPages(doc, s.value("CAMARA").toString());
        db::DataSet expected = halves(s.value("ID_CAMARA").toDouble(), kLine1);
        QStringList want;
        for (expected.first(); !expected.eof(); expected.next())
            want << QStringLiteral("%1/%2/%3").arg(expected.value("SEQ_LOTE").toString(),
                                                   expected.value("SEQUENCIA_ABATE").toString(),
                                                   expected.value("BANDA").toString());
        QStringList got;
        for (const ListRow &r : listRows(doc, pages))
            got << r.text;
        EXPECT_EQ(got, want) << s.value("CAMARA").toString().toStdString();

        // SISBOV numbers print whole, never cut to their frame.
        QStringList sisbov, printed;
        for (expected.first(); !expected.eof(); expected.next())
            sisbov << expected.value("NUMERO_DIA").toString();
        for (int p : pages)
            printed += texts(doc, p, "ppDBText29");
        sisbov.removeAll(QString());
        EXPECT_EQ(printed, sisbov) << s.value("CAMARA").toString().toStdString();

        const QString total = want.isEmpty() ? QString() : QString::number(want.size());
        for (int p : pages) {
            // The header, its total and its lot numbers on every page of the chamber.
            EXPECT_EQ(texts(doc, p, "ppLabel19"), QStringList({"Identificação dos Lotes:"}));
            EXPECT_EQ(texts(doc, p, "ppDBText17"), total.isEmpty() ? QStringList() : QStringList({total}));
            EXPECT_EQ(texts(doc, p, "ppDBText3"), texts(doc, pages.first(), "ppDBText3"));
        }
        sawContinuation = sawContinuation || pages.size() > 1;
    }
    EXPECT_TRUE(sawContinuation) << "no chamber of the sample ran over a page";
}

TEST_F(R08Report, RenderingHalvesPrintWhiteOnRed)
{
    const Document &doc = *line1;
    db::DataSet s = sections(kLine1);
    int red = 0;
    for (s.first(); !s.eof(); s.next()) {
        const QList<int> pages = chamberPages(doc, s.value("CAMARA").toString());
        db::DataSet h = halves(s.value("ID_CAMARA").toDouble(), kLine1);
        const std::vector<ListRow> rows = listRows(doc, pages);
        ASSERT_EQ(int(rows.size()), h.recordCount());
        h.first();
        for (const ListRow &row : rows) {
            const bool graxaria = h.value("GRAXARIA").toDouble() == 1;
            h.next();
            const double rowX = row.column ? kSecondColumnX : 0;
            for (const Item *cell : items(doc, row.page, "ppShape45")) {
                if (qAbs(cell->y - row.y) > 0.05 || (cell->x >= kSecondColumnX) != (rowX > 0))
                    continue;
                EXPECT_EQ(doc.style(cell->style).fill, graxaria ? qRgb(255, 0, 0) : qRgb(255, 255, 255)) << row.text.toStdString();
            }
            for (const Item *text : items(doc, row.page, "ppDBText4")) {
                if (text->y < row.y - 0.05 || text->y > row.y + 0.05 || (text->x >= kSecondColumnX) != (rowX > 0))
                    continue;
                EXPECT_EQ(doc.style(text->style).textColor, graxaria ? qRgb(255, 255, 255) : qRgb(0, 0, 0)) << row.text.toStdString();
            }
            red += graxaria;
        }
    }
    EXPECT_GT(red, 0) << "the sample's rendering halves are missing";
}

TEST_F(R08Report, HabilitationAndAnomalyCodesPrintWholeInsideTheirCells)
{
    // "HILTON" is wider than the habilitation's frame and a half with many anomalies has
    // more codes than its frame holds: both wrap inside their cell, nothing is cut. A
    // 15-digit SISBOV is wider than its frame at 7 pt: it prints whole in a smaller font.
    const Document &doc = *line1;
    struct Column
    {
        const char *element, *field, *cell;
        int longer; // a value longer than this is wider than the frame
    };
    const Column columns[] = {{"ppDBText28", "CLASSIFICACAO", "ppShapeCelula4", 20},
                              {"ppDBText6", "ANOMALIAS", "ppShapeCelula6", 20},
                              {"ppDBText29", "NUMERO_DIA", "ppShapeCelula5", 14}};
    db::DataSet s = sections(kLine1);
    for (const Column &c : columns) {
        bool sawLong = false;
        for (s.first(); !s.eof(); s.next()) {
            const QList<int> pages = chamberPages(doc, s.value("CAMARA").toString());
            db::DataSet h = halves(s.value("ID_CAMARA").toDouble(), kLine1);
            QString want;
            for (h.first(); !h.eof(); h.next()) {
                want += h.value(c.field).toString();
                sawLong = sawLong || h.value(c.field).toString() == "HILTON" || h.value(c.field).toString().size() > c.longer;
            }
            // Reading order: page, column, line.
            std::vector<std::tuple<int, int, double, QString>> printed;
            for (int p : pages) {
                const auto cells = items(doc, p, c.cell);
                for (const Item *item : items(doc, p, c.element)) {
                    const int column = item->x >= kSecondColumnX ? 1 : 0;
                    printed.emplace_back(p, column, item->y, item->text);
                    bool inside = false;
                    for (const Item *cell : cells)
                        inside = inside || (item->y >= cell->y - 0.01 && item->y + item->h <= cell->y + cell->h + 0.01
                                            && item->x >= cell->x - 0.01 && item->x + item->w <= cell->x + cell->w + 0.01);
                    EXPECT_TRUE(inside) << c.element << " '" << item->text.toStdString() << "' page " << p + 1;
                }
            }
            std::sort(printed.begin(), printed.end());
            QString got;
            for (const auto &t : printed)
                got += std::get<3>(t);
            EXPECT_EQ(got.toStdString(), want.toStdString()) << c.element << " " << s.value("CAMARA").toString().toStdString();
        }
        EXPECT_TRUE(sawLong) << c.field << ": the sample has no value wider than its frame";
    }
}

TEST_F(R08Report, LotTotalsFollowEachLotAndKeepTheirSpaceWhenHidden)
{
    auto check = [](const Document &doc, bool shown) {
        int totals = 0;
        for (int p = 0; p < doc.pageCount(); ++p) {
            totals += texts(doc, p, "ppLabel5").size();
            // Between two lots of a column, 3.2 mm: the lot footer, printed or not.
            std::map<int, std::vector<std::pair<double, QString>>> columns; // column -> (top, lot), by top
            std::map<int, std::vector<double>> bottoms;
            for (const Item *cell : items(doc, p, "ppShape45")) {
                const int column = cell->x >= kSecondColumnX ? 1 : 0;
                bottoms[column].push_back(cell->y + cell->h);
            }
            for (const Item *lot : items(doc, p, "ppDBText23"))
                columns[lot->x >= kSecondColumnX ? 1 : 0].push_back({lot->y, lot->text});
            for (auto &[column, tops] : columns) {
                std::sort(tops.begin(), tops.end());
                std::vector<double> &b = bottoms[column];
                std::sort(b.begin(), b.end());
                for (size_t i = 1; i < tops.size(); ++i) {
                    if (tops[i].second == tops[i - 1].second)
                        continue;
                    EXPECT_NEAR(tops[i].first - b[i - 1], 3.2, 0.05) << "page " << p + 1 << " lot " << tops[i].second.toStdString();
                }
            }
        }
        if (shown) {
            EXPECT_GT(totals, 0);
        } else {
            EXPECT_EQ(totals, 0);
        }
    };
    check(*line1, true);
    const auto hidden = print(kLine1, kDay, [](Window &w) { w.chkExibirConformePara()->setChecked(false); });
    ASSERT_TRUE(hidden);
    check(*hidden, false);

    // Hidden with the Conforme-Para switch: the summary's column and its legend; the
    // list's "Conforme Para" column stays.
    EXPECT_FALSE(allTexts(*line1, "ppLabel1").isEmpty());
    EXPECT_FALSE(allTexts(*line1, "ppLabel16").isEmpty());
    for (const char *gone : {"ppLabel1", "ppDbmStatus", "ppLabel16", "ppDBText1", "ppLabel5", "ppDBCalc1"})
        EXPECT_TRUE(allTexts(*hidden, gone).isEmpty()) << gone;
    EXPECT_FALSE(allTexts(*hidden, "ppLabel17").isEmpty());
    EXPECT_FALSE(allTexts(*hidden, "ppDBText4").isEmpty());
    EXPECT_EQ(allTexts(*hidden, "ppDBText33"), allTexts(*line1, "ppDBText33"));
}

TEST_F(R08Report, LotTotalCountsTheLotsHalves)
{
    const Document &doc = *line1;
    // Each "TOTAL:" line closes a lot: its count is the number of its rows printed
    // since the previous total in the same chamber.
    db::DataSet s = sections(kLine1);
    for (s.first(); !s.eof(); s.next()) {
        const QList<int> pages = chamberPages(doc, s.value("CAMARA").toString());
        db::DataSet h = halves(s.value("ID_CAMARA").toDouble(), kLine1);
        std::map<QString, int> perLot;
        for (h.first(); !h.eof(); h.next())
            perLot[h.value("SEQ_LOTE").toString()] += 1;
        QStringList printed;
        for (int p : pages)
            printed += texts(doc, p, "ppDBCalc1");
        QStringList want;
        for (const auto &[lot, count] : perLot)
            want << QString::number(count);
        EXPECT_EQ(printed, want) << s.value("CAMARA").toString().toStdString();
    }
}

TEST_F(R08Report, SummaryTotalsAreTheSumsOfItsRowsAndOfTheLists)
{
    const Document &doc = *line1;
    const int first = firstPageWith(doc, "ppLabel41");
    ASSERT_GE(first, 0);
    double total = 0, desclassificados = 0, classificados = 0;
    for (int p = first; p < doc.pageCount(); ++p) {
        std::map<int, std::map<QString, double>> rowsByY;
        for (const char *e : {"ppDBText33", "ppDBText34", "ppDBText35"})
            for (const Item *item : items(doc, p, e))
                rowsByY[int(qRound(item->y * 100))][e] = number(item->text);
        for (const auto &[y, row] : rowsByY) {
            ASSERT_EQ(row.size(), 3u);
            EXPECT_EQ(row.at("ppDBText33"), row.at("ppDBText34") + row.at("ppDBText35"));
            total += row.at("ppDBText33");
            desclassificados += row.at("ppDBText34");
            classificados += row.at("ppDBText35");
        }
    }
    EXPECT_EQ(allTexts(doc, "ppDBCalc4"), QStringList({QString::number(total)}));
    EXPECT_EQ(allTexts(doc, "ppDBCalc5"), QStringList({QString::number(desclassificados)}));
    EXPECT_EQ(allTexts(doc, "ppDBCalc6"), QStringList({QString::number(classificados)}));

    // Every half listed in the chamber sections is counted once in the summary.
    int listed = 0;
    for (int p = 0; p < first; ++p)
        listed += texts(doc, p, "ppDBText25").size();
    EXPECT_EQ(total, listed);
}

TEST_F(R08Report, LegendsListEachCodeOfTheSummaryOnce)
{
    auto window = openWindow();
    choose(*window, kLine1, kDay);
    ASSERT_TRUE(imprime(*window).document);
    // What the summary printed, read from its data set as the legends' rule reads it.
    db::DataSet &resumo = window->cds_Resumo();
    QSet<QString> habilitacoes, destinos, anomalias;
    for (resumo.first(); !resumo.eof(); resumo.next()) {
        habilitacoes << resumo.value("CLASSIFICACAO_RASTREABILIDADE").toString();
        for (const QString &item : reports::splitLegendItems(resumo.value("STATUS").toString()))
            destinos << item;
        for (const QString &item : reports::splitLegendItems(resumo.value("ANOMALIAS").toString()))
            anomalias << item;
    }
    const Document &doc = *line1;
    auto unique = [](const QStringList &l) { return QSet<QString>(l.begin(), l.end()).size() == l.size(); };

    const QStringList hab = allTexts(doc, "ppDBText36");
    EXPECT_TRUE(unique(hab));
    EXPECT_FALSE(hab.isEmpty());
    for (const QString &line : hab)
        EXPECT_TRUE(habilitacoes.contains(line.section(" - ", 0, 0))) << line.toStdString();

    const QStringList conforme = allTexts(doc, "ppDBText1");
    EXPECT_TRUE(unique(conforme));
    QSet<QString> conformeCodes;
    for (const QString &line : conforme) {
        conformeCodes << line.section(" - ", 0, 0);
        EXPECT_TRUE(destinos.contains(line.section(" - ", 0, 0))) << line.toStdString();
    }
    EXPECT_EQ(conforme.contains("GRAX - GRAXARIA"), destinos.contains("GRAX"));
    // A fragment left by the cut at 100 characters names no destination.
    EXPECT_TRUE(destinos.contains("ARG"));
    EXPECT_FALSE(conformeCodes.contains("ARG"));
    // Every destination code among the items is explained.
    const QStringList siglas = column("SELECT SIGLA FROM VORAN_PEC.DESTINO_ABATE");
    for (const QString &item : destinos) {
        if (siglas.contains(item) || item == "GRAX") {
            EXPECT_TRUE(conformeCodes.contains(item)) << item.toStdString();
        }
    }

    const QStringList anom = allTexts(doc, "ppDBText10");
    EXPECT_TRUE(unique(anom));
    EXPECT_FALSE(anom.isEmpty());
    for (const QString &line : anom)
        EXPECT_TRUE(anomalias.contains(line.section(" - ", 0, 0))) << line.toStdString();
}

TEST_F(R08Report, SignaturesOnlyWhenAskedAtTheFootOfTheSummary)
{
    EXPECT_TRUE(allTexts(*line1, "ppLabelAssinatura1").isEmpty());
    const auto signed_ = print(kLine1, kDay, [](Window &w) { w.chkExibirAssinatura()->setChecked(true); });
    ASSERT_TRUE(signed_);
    const int last = signed_->pageCount() - 1;
    EXPECT_EQ(texts(*signed_, last, "ppLabelAssinatura1"), QStringList({"Inspetor da Rastreabilidade"}));
    EXPECT_EQ(texts(*signed_, last, "ppLabel15"), QStringList({"Supervisor da Rastreabilidade"}));
    ASSERT_EQ(items(*signed_, last, "ppLineAssinatura1").size(), 1u);
    const double lineY = items(*signed_, last, "ppLineAssinatura1").front()->y;
    for (const char *legend : {"ppDBText36", "ppDBText1", "ppDBText10"})
        for (const Item *item : items(*signed_, last, legend))
            EXPECT_LT(item->y, lineY) << legend;
}

TEST_F(R08Report, HeaderShowsTheChosenFilters)
{
    const Document &all = *line1;
    EXPECT_EQ(texts(all, 0, "pplblProcedencia"), QStringList({"<Todas>"}));
    EXPECT_EQ(texts(all, 0, "pplblLote"), QStringList({"<Todas>"}));
    EXPECT_EQ(texts(all, 0, "pplblCamara"), QStringList({"<Todas>"}));
    EXPECT_EQ(texts(all, 0, "ppDBText5"), QStringList({"1 - Abate Bovinos - Linha 1"}));
    EXPECT_EQ(texts(all, 0, "ppDBText18"), QStringList({"Serviço de Inspeção Federal - 2937 - Barretos - SP"}));

    const QString lot = column("SELECT MIN(L.SEQUENCIA) FROM VORAN_PEC.LOTE_ABATE L JOIN VORAN_PEC.ORDEM_COMPRA_GADO OC"
                               " ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO WHERE OC.ID_LINHA_PRODUCAO = 1")
                            .value(0);
    const auto filtered = print(kLine1, kDay, [&lot](Window &w) {
        w.edtDestinos()->setPlainText("UE\n  \nMI");
        w.edtLote()->setPlainText(lot);
        w.edtCamara()->setPlainText("1004\n\n1001");
    });
    ASSERT_TRUE(filtered);
    for (int p = 0; p < filtered->pageCount(); ++p) {
        EXPECT_EQ(texts(*filtered, p, "pplblProcedencia"), QStringList({"UE, MI"}));
        EXPECT_EQ(texts(*filtered, p, "pplblLote"), QStringList({lot}));
        EXPECT_EQ(texts(*filtered, p, "pplblCamara"), QStringList({"1001,1004"}));
        for (const QString &h : texts(*filtered, p, "ppDBText28"))
            EXPECT_TRUE(h == "UE" || h == "MI") << h.toStdString();
        for (const QString &l : texts(*filtered, p, "ppDBText23"))
            EXPECT_EQ(l, lot);
    }
    const QStringList chambers = allTexts(*filtered, "ppDBText20");
    EXPECT_FALSE(chambers.isEmpty());
    for (const QString &c : chambers)
        EXPECT_TRUE(c.startsWith("1 - ") || c.startsWith("4 - ")) << c.toStdString();
}

TEST_F(R08Report, LongChamberListPrintsAsFarAsItIsKept)
{
    QStringList codes{"1001", "1004"};
    for (int code = 9000; code < 9040; ++code)
        codes << QString::number(code);
    const auto doc = print(kLine1, kDay, [&codes](Window &w) { w.edtCamara()->setPlainText(codes.join('\n')); });
    ASSERT_TRUE(doc);
    // Ascending, comma-joined, cut to 160 characters; nothing of that lost on paper.
    EXPECT_EQ(texts(*doc, 0, "pplblCamara"), QStringList({codes.join(',').left(160)}));
}

TEST_F(R08Report, LongDestinationAndLotListsStayInsideTheHeaderFrame)
{
    // Lists typed into the memos have no length limit: they wrap inside the filter frame
    // and push the rows below them down; nothing runs over the frame or is lost.
    const QStringList destinos = column("SELECT SIGLA FROM VORAN_PEC.DESTINO_ABATE ORDER BY SIGLA");
    QStringList lotes;
    for (int lot = 1; lot <= 90; ++lot)
        lotes << QString::number(lot);
    const auto doc = print(kLine1, kDay, [&](Window &w) {
        w.edtDestinos()->setPlainText(destinos.join('\n'));
        w.edtLote()->setPlainText(lotes.join('\n'));
    });
    ASSERT_TRUE(doc);
    auto squeezed = [](QString s) { return s.remove(QLatin1Char(' ')); };
    for (int p = 0; p < doc->pageCount(); ++p) {
        const auto frame = items(*doc, p, "ppShapeFiltros");
        ASSERT_EQ(frame.size(), 1u);
        const double frameRight = frame.front()->x + frame.front()->w;
        const double frameBottom = frame.front()->y + frame.front()->h;
        struct Row
        {
            const char *caption, *value;
            QString whole;
        };
        const Row rows[] = {{"ppLabel4", "pplblProcedencia", destinos.join(", ")},
                            {"ppLabel6", "pplblLote", lotes.join(", ")},
                            {"ppLabel3", "pplblCamara", "<Todas>"}};
        double above = 0; // bottom of the previous row's last line
        for (const Row &row : rows) {
            const auto caption = items(*doc, p, row.caption);
            const auto lines = items(*doc, p, row.value);
            ASSERT_EQ(caption.size(), 1u) << row.caption;
            ASSERT_FALSE(lines.empty()) << row.value;
            EXPECT_EQ(squeezed(texts(*doc, p, row.value).join(QString())), squeezed(row.whole)) << row.value;
            EXPECT_GE(caption.front()->y, above - 0.01) << row.caption << " page " << p + 1;
            for (const Item *line : lines) {
                EXPECT_GE(line->y, above - 0.01) << row.value << " page " << p + 1;
                EXPECT_LE(line->x + line->w, frameRight) << row.value << " page " << p + 1;
                EXPECT_LE(line->y + line->h, frameBottom + 0.01) << row.value << " page " << p + 1;
                above = std::max(above, double(line->y + line->h));
            }
        }
        // The SIF line and the report code stay below the filter rows, inside the frame.
        for (const char *e : {"ppDBText18", "ppLabel22"}) {
            ASSERT_EQ(items(*doc, p, e).size(), 1u) << e;
            const Item *item = items(*doc, p, e).front();
            EXPECT_GE(item->y, above - 0.01) << e << " page " << p + 1;
            EXPECT_LE(item->y + item->h, frameBottom + 0.01) << e << " page " << p + 1;
        }
    }
}

TEST_F(R08Report, IssueDateFollowsTheChosenLinesCompany)
{
    struct Case
    {
        double line;
        bool issueDate;
    };
    for (const Case c : {Case{kLine1, true}, Case{kLine5, false}, Case{kLine6, false}}) {
        auto window = openWindow();
        choose(*window, c.line, kDay);
        EXPECT_EQ(window->ImprimiDataEmissao(), c.issueDate) << c.line;
        const Run run = imprime(*window);
        ASSERT_TRUE(run.document) << c.line;
        for (int p = 0; p < run.document->pageCount(); ++p) {
            EXPECT_EQ(texts(*run.document, p, "ppLabel40").size(), c.issueDate ? 1 : 0) << c.line;
            EXPECT_EQ(texts(*run.document, p, "ppSystemVariable2").size(), c.issueDate ? 1 : 0) << c.line;
            EXPECT_EQ(texts(*run.document, p, "ppLabel37"), QStringList({"Usuário:"}));
            EXPECT_EQ(texts(*run.document, p, "ppSystemVariable4").size(), 1);
        }
    }
}

TEST_F(R08Report, WholeAnimalCompanyPrintsBandABOnlyAndAnEmptySideBChamber)
{
    const auto doc = print(kLine5);
    ASSERT_TRUE(doc);
    const QStringList printedBands = allTexts(*doc, "ppDBText7");
    const QSet<QString> bands(printedBands.begin(), printedBands.end());
    EXPECT_EQ(bands, QSet<QString>({"AB"}));
    // The chamber holding only side-B halves has its section: header, no total, no list.
    db::DataSet s = sections(kLine5);
    int emptySections = 0;
    for (s.first(); !s.eof(); s.next()) {
        const QList<int> pages = chamberPages(*doc, s.value("CAMARA").toString());
        ASSERT_FALSE(pages.isEmpty());
        if (listRows(*doc, pages).empty()) {
            ++emptySections;
            EXPECT_TRUE(texts(*doc, pages.first(), "ppDBText17").isEmpty());
            EXPECT_TRUE(texts(*doc, pages.first(), "ppLabel27").isEmpty());
        }
    }
    EXPECT_EQ(emptySections, 1);
}

TEST_F(R08Report, LogoOfTheWorkingCompanyIsLoadedOncePerWindow)
{
    auto window = openWindow();
    choose(*window, kLine1, kDay);
    report::Element &logo = window->ppRel().element("ppImage2");
    EXPECT_EQ(logo.tag(), 0);
    const Run run = imprime(*window);
    ASSERT_TRUE(run.document);
    EXPECT_EQ(logo.tag(), 1);
    EXPECT_FALSE(logo.picture().isNull());
    EXPECT_EQ(items(*run.document, 0, "ppImage2").size(), 1u);
}

TEST_F(R08Report, NothingFoundSaysSoAndPrintsNothing)
{
    auto window = openWindow();
    choose(*window, kLine1, QDate(2020, 1, 1));
    const Run run = imprime(*window);
    EXPECT_EQ(run.information, QStringList({"Nenhum Mapeamento Encontrado Nesta Data! "}));
    EXPECT_EQ(run.printDialogs, 0);
    EXPECT_FALSE(run.document);
}

TEST_F(R08Report, ChamberLineThatIsNoNumberStopsTheClick)
{
    auto window = openWindow();
    choose(*window, kLine1, kDay);
    window->edtDestinos()->setPlainText("UE");
    window->edtCamara()->setPlainText("1001\n 1002\n10x3\n1004");
    const Run run = imprime(*window);
    EXPECT_EQ(run.errors, QStringList({"'10x3' is not a valid integer value"}));
    EXPECT_EQ(run.printDialogs, 0);
    EXPECT_FALSE(run.document);
    // Lists 3 and 4 are written, list 1 up to the bad line.
    EXPECT_EQ(column("SELECT CARACTER FROM VORAN.CLAUSULA_IN WHERE CHAVE = 3"), QStringList({"UE"}));
    EXPECT_EQ(column("SELECT NUMERO FROM VORAN.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO"), QStringList({"1001", "1002"}));
    // The window stays usable.
    window->edtCamara()->setPlainText("1001");
    EXPECT_TRUE(imprime(*window).document);
}

TEST_F(R08Report, WindowOpensWithItsDefaults)
{
    auto window = openWindow();
    EXPECT_EQ(window->windowTitle(), QString("R08 - Mapeamento de Câmaras de Resfriamento"));
    EXPECT_EQ(window->size(), QSize(508, 435));
    EXPECT_EQ(window->cxDateEditDataAbate()->date(), QDate::currentDate());
    EXPECT_TRUE(window->chkExibirConformePara()->isChecked());
    EXPECT_FALSE(window->chkExibirAssinatura()->isChecked());
    // The first line of the session's company, and its issue-date switch.
    EXPECT_EQ(window->DBLookupComboBoxLinha()->keyValue().toDouble(), kLine1);
    EXPECT_EQ(window->DBLookupComboBoxLinha()->currentText(), QString("Abate Bovinos - Linha 1"));
    EXPECT_TRUE(window->ImprimiDataEmissao());
}

TEST_F(R08Report, PreviewBelongsToTheWindowAndIsReleasedAfterwards)
{
    auto window = openWindow();
    choose(*window, kLine1, kDay);
    framework::RecordingSeam seam;
    QPointer<QWidget> seen;
    int pagesShown = 0;
    bool outline = false;
    reports::setOutputObserver({{}, [&](QWidget *preview) {
                                    seen = preview;
                                    EXPECT_EQ(preview->parent(), window.get());
                                    auto *p = qobject_cast<framework::TCF_Preview7 *>(preview);
                                    ASSERT_NE(p, nullptr);
                                    // As on a screen: the preview becomes the active window,
                                    // its page box takes the focus and the report is laid out.
                                    QTimer::singleShot(0, p, [&, p] {
                                        p->activateWindow();
                                        QApplication::setActiveWindow(p);
                                        (void)QTest::qWaitForWindowActive(p); // offscreen may never say so
                                        QCoreApplication::processEvents();
                                        EXPECT_EQ(p->viewer()->report(), &window->ppRel());
                                        p->viewer()->finishGeneration();
                                        pagesShown = p->viewer()->pageCount();
                                        auto *panel = p->findChild<report::OutlinePanel *>();
                                        auto *tabs = p->findChild<QTabWidget *>();
                                        outline = panel && tabs && tabs->isVisible() && tabs->isTabVisible(tabs->indexOf(panel));
                                        p->B_SairClick();
                                    });
                                }});
    window->B_Visualiza()->click();
    reports::setOutputObserver({});
    EXPECT_TRUE(seam.messages().empty());
    EXPECT_EQ(pagesShown, line1->pageCount());
    EXPECT_TRUE(outline);
    ASSERT_TRUE(seen);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(seen);
    EXPECT_EQ(reports::currentPreview(), nullptr);

    // A preview that fails is released all the same, and the error is shown.
    reports::setOutputObserver({{}, [&](QWidget *preview) {
                                    seen = preview;
                                    throw std::runtime_error("falha ao abrir a visualização");
                                }});
    window->B_Visualiza()->click();
    reports::setOutputObserver({});
    EXPECT_EQ(seam.texts(framework::MessageKind::Error), QStringList({"falha ao abrir a visualização"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(seen);
}

TEST(R08LotNumbers, PrintEightToALineAndZeroBlank)
{
    QFile file(":/r08/template/r08_lotes.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray json = file.readAll();
    // Printed on its own: the template declares the pipeline the main report owns.
    json.replace("\"pipeline\": \"ppBDEPipeline5\"", "\"pipeline\": \"ppBDEPipeline5\", \"pipelines\": [\"ppBDEPipeline5\"]");
    auto lots = report::Report::fromJson(json);
    db::DataSet data;
    std::vector<db::FieldDef> fields(1);
    fields[0].name = "LOTE";
    fields[0].kind = db::Value::Kind::Int32;
    std::vector<db::Value> cells;
    for (int lot : {3, 0, 5, 7, 8, 9, 11, 12, 14, 16})
        cells.push_back(db::Value::fromInt32(lot));
    data.reset(fields, cells);
    lots->setPipeline("ppBDEPipeline5", &data);
    const auto doc = report::layout(*lots);
    std::vector<const Item *> printed;
    for (const Item &item : doc->page(0).items())
        if (doc->elementName(item.element) == "ppDBText3")
            printed.push_back(&item);
    ASSERT_EQ(printed.size(), 9u); // the zero prints blank
    const double columns[] = {3.8, 8.8, 13.9, 18.9, 23.9, 29.0, 34.0, 39.0};
    const QStringList want = {"3", "5", "7", "8", "9", "11", "12", "14", "16"};
    const int positions[] = {0, 2, 3, 4, 5, 6, 7, 8, 9}; // position among the ten rows
    for (size_t i = 0; i < printed.size(); ++i) {
        const int slot = positions[i];
        EXPECT_EQ(printed[i]->text, want[int(i)]);
        EXPECT_NEAR(printed[i]->y, slot < 8 ? 0.3 : 4.3, 0.01) << i;
        // Right-aligned in its column: the right edge at column + 0.8 + 3.2.
        EXPECT_NEAR(printed[i]->x + printed[i]->w, columns[slot % 8] + 4.0, 0.01) << i;
    }
}

} // namespace
