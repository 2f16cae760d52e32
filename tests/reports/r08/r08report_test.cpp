// R08 printed through its window on the sample plant, read back from the page display
// list: what plant staff and inspectors sign.
#include "r08fixture.h"
#include "reports/r08/r08elements.h"
#include "suitefixture.h"
#include "groupsections.h"
#include "suitequery.h"

#include "reports/common/legenditems.h"
#include "reports/common/reportoutput.h"
#include "reports/common/sqlresource.h"
#include "reports/r08/U_RMapeamentoCamaraResfriamentoV6.h"

#include "framework/U_Preview7.h"
#include "framework/dateedit.h"
#include "framework/dblookupcombobox.h"
#include "platform/uiseam/uiseam.h"
#include "session/U_Global_Library.h"
#include "session/U_VORAN7.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/engine/element.h"
#include "platform/engine/layoutsession.h"
#include "platform/engine/report.h"
#include "platform/engine/viewer/outlinepanel.h"
#include "platform/engine/viewer/reportviewer.h"
#include "platform/suitedb/suiteadmin.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <set>

using namespace voran;
using namespace voran::reports::r08;
using engine::Item;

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

class R08Report : public R08Line1
{
public:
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
        session::DeleteClausulaIn(connection(), 1);
        return statement("Q_Relatorio",
                         {{"ID_LINHA_PRODUCAO", db::Value::fromDouble(line)},
                          {"DATA_ABATE", db::Value::fromDate(kDay)},
                          {"FILTRARPROCEDENCIA", db::Value::fromDouble(0)},
                          {"FILTRARLOTE", db::Value::fromDouble(0)}});
    }
    static db::DataSet halves(double idCamara, double line)
    {
        return statement("Q_Classificado",
                         {{"ID_CAMARA", db::Value::fromDouble(idCamara)},
                          {"ID_LINHA_PRODUCAO", db::Value::fromDouble(line)},
                          {"DATA_ABATE", db::Value::fromDate(kDay)},
                          {"FILTRARPROCEDENCIA", db::Value::fromDouble(0)},
                          {"FILTRARLOTE", db::Value::fromDouble(0)}});
    }

    // The chamber sections as printed, in order, with the pages that carry a chamber
    // header (the summary may share the last one's page).
    using PrintedSection = test::GroupSection;
    static std::vector<PrintedSection> printedSections(const Document &doc)
    {
        return test::groupSections(doc, [&doc](int p) { return !texts(doc, p, kChamberText).isEmpty(); });
    }
    // Pages of the section that the current row of sections() prints: rows and sections
    // come in one order, and two chambers may share a title.
    static QList<int> chamberPages(const Document &doc, const db::DataSet &section)
    {
        const std::vector<PrintedSection> printed = printedSections(doc);
        EXPECT_EQ(printed.size(), size_t(section.recordCount()));
        const size_t i = size_t(section.recNo() - 1);
        if (i >= printed.size())
            return {};
        EXPECT_EQ(printed[i].title, section.value("CAMARA").toString());
        return printed[i].pages;
    }
    // Pages whose chamber header names the chamber.
    static QList<int> chamberPages(const Document &doc, const QString &camara)
    {
        QList<int> pages;
        for (int p = 0; p < doc.pageCount(); ++p)
            if (texts(doc, p, kChamberText).contains(camara))
                pages << p;
        return pages;
    }

    // The half-carcass list rows on the pages, in reading order (page, column, top). A row
    // starts where its band prints; a lot or sequence shrunk to fit sits a little lower.
    static std::vector<ListRow> listRows(const Document &doc, const QList<int> &pages)
    {
        std::vector<ListRow> rows;
        for (int p : pages) {
            std::map<std::pair<int, int>, std::map<QString, QString>> byLine; // (column, y*100) -> element -> text
            for (const Item *item : items(doc, p, kSideText))
                byLine[{item->x >= kSecondColumnX ? 1 : 0, int(qRound(item->y * 100))}][kSideText] = item->text;
            for (QLatin1StringView element : {kLotSequenceText, kSlaughterSequenceText})
                for (const Item *item : items(doc, p, element)) {
                    auto it = byLine.upper_bound({item->x >= kSecondColumnX ? 1 : 0, int(qRound(item->y * 100))});
                    if (it != byLine.begin())
                        std::prev(it)->second[element] = item->text;
                }
            for (auto &[key, cells] : byLine)
                rows.push_back(
                    {p, key.first, key.second / 100.0,
                     QStringList({cells[kLotSequenceText], cells[kSlaughterSequenceText], cells[kSideText]}).join('/')});
        }
        return rows;
    }

    // A session on another suite file, opened as the library opens its own (company 1).
    static void openAsTheLibrary(db::Connection &session, const QString &path)
    {
        session.setAfterConnect(&session::TGlobal_Library::DBXConnectionAfterConnect);
        session.setParam("Database", "sqlite:" + path);
        session.setParam("User_Name", "VORAN");
        session.setParam("Password", "voran");
        session.setParam("DEFAULT COMPANY", "1");
        session.open();
    }

    static double number(const QString &printed)
    {
        QString plain = printed;
        plain.remove(QLatin1Char('.'));
        return plain.toDouble();
    }
};

TEST_F(R08Report, EachChamberStartsOnANewPageAndTheSummaryFollows)
{
    const Document &doc = *line1;
    db::DataSet s = sections(kLine1);
    int lastStart = -1;
    for (s.first(); !s.eof(); s.next()) {
        const QList<int> pages = chamberPages(doc, s);
        ASSERT_FALSE(pages.isEmpty()) << s.value("CAMARA").toString().toStdString();
        EXPECT_GT(pages.first(), lastStart);
        for (int p : pages) // no other chamber shares its pages
            EXPECT_EQ(texts(doc, p, kChamberText), QStringList({s.value("CAMARA").toString()}));
        lastStart = pages.last();
    }
    const int summary = firstPageWith(doc, kSummaryChamberLabel);
    EXPECT_GT(summary, lastStart);
    EXPECT_TRUE(texts(doc, summary, kChamberText).isEmpty());
    for (int p = 0; p < doc.pageCount(); ++p) {
        EXPECT_EQ(texts(doc, p, kTitleLabel), QStringList({"Mapeamento de Câmaras de Resfriamento"}));
        EXPECT_EQ(texts(doc, p, kReportCodeLabel), QStringList({"R08"}));
        EXPECT_EQ(texts(doc, p, kSlaughterDateText), QStringList({"05/03/2024"}));
        EXPECT_EQ(texts(doc, p, kUserText), QStringList({"VORAN"}));
        EXPECT_EQ(texts(doc, p, kPageNumberVariable),
                  QStringList({QStringLiteral("Página %1 de %2").arg(p + 1).arg(doc.pageCount())}));
    }
    // The viewer's outline: a node per page and one per chamber.
    int chambers = 0, pageNodes = 0;
    for (const engine::OutlineEntry &e : doc.outline())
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
        const QList<int> pages = chamberPages(doc, s);
        db::DataSet expected = halves(s.value("ID_CAMARA").toDouble(), kLine1);
        QStringList want;
        for (expected.first(); !expected.eof(); expected.next())
            want << QStringLiteral("%1/%2/%3")
                        .arg(expected.value("SEQ_LOTE").toString(), expected.value("SEQUENCIA_ABATE").toString(),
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
            printed += texts(doc, p, kSisbovText);
        sisbov.removeAll(QString());
        EXPECT_EQ(printed, sisbov) << s.value("CAMARA").toString().toStdString();

        const QString total = want.isEmpty() ? QString() : QString::number(want.size());
        for (int p : pages) {
            // The header, its total and its lot numbers on every page of the chamber.
            EXPECT_EQ(texts(doc, p, kLotsCaptionLabel), QStringList({"Identificação dos Lotes:"}));
            EXPECT_EQ(texts(doc, p, kChamberHalvesText), total.isEmpty() ? QStringList() : QStringList({total}));
            EXPECT_EQ(texts(doc, p, kLotText), texts(doc, pages.first(), kLotText));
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
        const QList<int> pages = chamberPages(doc, s);
        db::DataSet h = halves(s.value("ID_CAMARA").toDouble(), kLine1);
        const std::vector<ListRow> rows = listRows(doc, pages);
        ASSERT_EQ(int(rows.size()), h.recordCount());
        h.first();
        for (const ListRow &row : rows) {
            const bool graxaria = h.value("GRAXARIA").toDouble() == 1;
            h.next();
            const double rowX = row.column ? kSecondColumnX : 0;
            for (const Item *cell : items(doc, row.page, kHalfConformeParaShape)) {
                if (qAbs(cell->y - row.y) > 0.05 || (cell->x >= kSecondColumnX) != (rowX > 0))
                    continue;
                EXPECT_EQ(doc.style(cell->style).fill, graxaria ? qRgb(255, 0, 0) : qRgb(255, 255, 255))
                    << row.text.toStdString();
            }
            for (const Item *text : items(doc, row.page, kHalfConformeParaText)) {
                if (text->y < row.y - 0.05 || text->y > row.y + 0.05 || (text->x >= kSecondColumnX) != (rowX > 0))
                    continue;
                EXPECT_EQ(doc.style(text->style).textColor, graxaria ? qRgb(255, 255, 255) : qRgb(0, 0, 0))
                    << row.text.toStdString();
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
        QLatin1StringView element;
        const char *field;
        QLatin1StringView cell;
        int longer; // a value longer than this is wider than the frame
    };
    const Column columns[] = {{kHabilitacaoText, "CLASSIFICACAO", kHabilitacaoCellShape, 20},
                              {kHalfAnomaliesText, "ANOMALIAS", kAnomaliesCellShape, 20},
                              {kSisbovText, "NUMERO_DIA", kSisbovCellShape, 14}};
    db::DataSet s = sections(kLine1);
    for (const Column &c : columns) {
        bool sawLong = false;
        for (s.first(); !s.eof(); s.next()) {
            const QList<int> pages = chamberPages(doc, s);
            db::DataSet h = halves(s.value("ID_CAMARA").toDouble(), kLine1);
            QString want;
            for (h.first(); !h.eof(); h.next()) {
                want += h.value(c.field).toString();
                sawLong =
                    sawLong || h.value(c.field).toString() == "HILTON" || h.value(c.field).toString().size() > c.longer;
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
                        inside = inside
                            || (item->y >= cell->y - 0.01 && item->y + item->h <= cell->y + cell->h + 0.01
                                && item->x >= cell->x - 0.01 && item->x + item->w <= cell->x + cell->w + 0.01);
                    EXPECT_TRUE(inside) << c.element << " '" << item->text.toStdString() << "' page " << p + 1;
                }
            }
            std::sort(printed.begin(), printed.end());
            QString got;
            for (const auto &t : printed)
                got += std::get<3>(t);
            EXPECT_EQ(got.toStdString(), want.toStdString())
                << c.element << " " << s.value("CAMARA").toString().toStdString();
        }
        EXPECT_TRUE(sawLong) << c.field << ": the sample has no value wider than its frame";
    }
}

TEST_F(R08Report, LotTotalsFollowEachLotAndKeepTheirSpaceWhenHidden)
{
    auto check = [](const Document &doc, bool shown) {
        int totals = 0;
        for (int p = 0; p < doc.pageCount(); ++p) {
            totals += texts(doc, p, kLotTotalCaptionLabel).size();
            // Between two lots of a column, 3.2 mm: the lot footer, printed or not.
            std::map<int, std::vector<std::pair<double, QString>>> columns; // column -> (top, lot), by top
            std::map<int, std::vector<double>> bottoms;
            for (const Item *cell : items(doc, p, kHalfConformeParaShape)) {
                const int column = cell->x >= kSecondColumnX ? 1 : 0;
                bottoms[column].push_back(cell->y + cell->h);
            }
            for (const Item *lot : items(doc, p, kLotSequenceText))
                columns[lot->x >= kSecondColumnX ? 1 : 0].push_back({lot->y, lot->text});
            for (auto &[column, tops] : columns) {
                std::sort(tops.begin(), tops.end());
                std::vector<double> &b = bottoms[column];
                std::sort(b.begin(), b.end());
                for (size_t i = 1; i < tops.size(); ++i) {
                    if (tops[i].second == tops[i - 1].second)
                        continue;
                    EXPECT_NEAR(tops[i].first - b[i - 1], 3.2, 0.05)
                        << "page " << p + 1 << " lot " << tops[i].second.toStdString();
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
    EXPECT_FALSE(allTexts(*line1, kSummaryConformeParaLabel).isEmpty());
    EXPECT_FALSE(allTexts(*line1, kConformeParaLegendTitleLabel).isEmpty());
    for (QLatin1StringView gone : {kSummaryConformeParaLabel, kSummaryConformeParaMemo, kConformeParaLegendTitleLabel,
                                   kConformeParaLegendText, kLotTotalCaptionLabel, kLotTotalCalc})
        EXPECT_TRUE(allTexts(*hidden, gone).isEmpty()) << gone;
    EXPECT_FALSE(allTexts(*hidden, kConformeParaColumnLabel).isEmpty());
    EXPECT_FALSE(allTexts(*hidden, kHalfConformeParaText).isEmpty());
    EXPECT_EQ(allTexts(*hidden, kSummaryTotalText), allTexts(*line1, kSummaryTotalText));
}

TEST_F(R08Report, LotTotalCountsTheLotsHalves)
{
    const Document &doc = *line1;
    // Each "TOTAL:" line closes a lot: its count is the number of its rows printed
    // since the previous total in the same chamber.
    db::DataSet s = sections(kLine1);
    for (s.first(); !s.eof(); s.next()) {
        const QList<int> pages = chamberPages(doc, s);
        db::DataSet h = halves(s.value("ID_CAMARA").toDouble(), kLine1);
        std::map<QString, int> perLot;
        for (h.first(); !h.eof(); h.next())
            perLot[h.value("SEQ_LOTE").toString()] += 1;
        QStringList printed;
        for (int p : pages)
            printed += texts(doc, p, kLotTotalCalc);
        QStringList want;
        for (const auto &[lot, count] : perLot)
            want << QString::number(count);
        EXPECT_EQ(printed, want) << s.value("CAMARA").toString().toStdString();
    }
}

TEST_F(R08Report, SummaryTotalsAreTheSumsOfItsRowsAndOfTheLists)
{
    const Document &doc = *line1;
    const int first = firstPageWith(doc, kSummaryChamberLabel);
    ASSERT_GE(first, 0);
    double total = 0, desclassificados = 0, classificados = 0;
    for (int p = first; p < doc.pageCount(); ++p) {
        std::map<int, std::map<QString, double>> rowsByY;
        for (QLatin1StringView e : {kSummaryTotalText, kSummaryDeclassifiedText, kSummaryClassifiedText})
            for (const Item *item : items(doc, p, e))
                rowsByY[int(qRound(item->y * 100))][e] = number(item->text);
        for (const auto &[y, row] : rowsByY) {
            ASSERT_EQ(row.size(), 3u);
            EXPECT_EQ(row.at(kSummaryTotalText), row.at(kSummaryDeclassifiedText) + row.at(kSummaryClassifiedText));
            total += row.at(kSummaryTotalText);
            desclassificados += row.at(kSummaryDeclassifiedText);
            classificados += row.at(kSummaryClassifiedText);
        }
    }
    EXPECT_EQ(allTexts(doc, kGrandTotalCalc), QStringList({QString::number(total)}));
    EXPECT_EQ(allTexts(doc, kGrandDeclassifiedCalc), QStringList({QString::number(desclassificados)}));
    EXPECT_EQ(allTexts(doc, kGrandClassifiedCalc), QStringList({QString::number(classificados)}));

    // Every half listed in the chamber sections is counted once in the summary.
    int listed = 0;
    for (int p = 0; p < first; ++p)
        listed += texts(doc, p, kSlaughterSequenceText).size();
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

    const QStringList hab = allTexts(doc, kHabilitacoesLegendText);
    EXPECT_TRUE(unique(hab));
    EXPECT_FALSE(hab.isEmpty());
    for (const QString &line : hab)
        EXPECT_TRUE(habilitacoes.contains(line.section(" - ", 0, 0))) << line.toStdString();

    const QStringList conforme = allTexts(doc, kConformeParaLegendText);
    EXPECT_TRUE(unique(conforme));
    QSet<QString> conformeCodes;
    for (const QString &line : conforme) {
        conformeCodes << line.section(" - ", 0, 0);
        EXPECT_TRUE(destinos.contains(line.section(" - ", 0, 0))) << line.toStdString();
    }
    EXPECT_EQ(conforme.contains("GRAX - GRAXARIA"), destinos.contains("GRAX"));
    // The lists come whole: no fragment of a code cut at 100 characters, and the sample's
    // lists over 100 characters end with destinations the legend explains.
    EXPECT_FALSE(destinos.contains("ARG"));
    EXPECT_TRUE(destinos.contains("MI"));
    EXPECT_TRUE(conformeCodes.contains("MI"));
    // Every destination code among the items is explained.
    const QStringList siglas = column("SELECT SIGLA FROM VORAN_PEC.DESTINO_ABATE");
    for (const QString &item : destinos) {
        if (siglas.contains(item) || item == "GRAX") {
            EXPECT_TRUE(conformeCodes.contains(item)) << item.toStdString();
        }
    }

    const QStringList anom = allTexts(doc, kAnomaliesLegendText);
    EXPECT_TRUE(unique(anom));
    EXPECT_FALSE(anom.isEmpty());
    for (const QString &line : anom) {
        if (!line.contains(" - "))
            continue; // the second line of a description that wraps
        EXPECT_TRUE(anomalias.contains(line.section(" - ", 0, 0))) << line.toStdString();
    }
}

TEST_F(R08Report, SignaturesOnlyWhenAskedAtTheFootOfTheSummary)
{
    EXPECT_TRUE(allTexts(*line1, kInspectorSignatureLabel).isEmpty());
    const auto signed_ = print(kLine1, kDay, [](Window &w) { w.chkExibirAssinatura()->setChecked(true); });
    ASSERT_TRUE(signed_);
    const int last = signed_->pageCount() - 1;
    EXPECT_EQ(texts(*signed_, last, kInspectorSignatureLabel), QStringList({"Inspetor da Rastreabilidade"}));
    EXPECT_EQ(texts(*signed_, last, kSupervisorSignatureLabel), QStringList({"Supervisor da Rastreabilidade"}));
    ASSERT_EQ(items(*signed_, last, kInspectorSignatureLine).size(), 1u);
    const double lineY = items(*signed_, last, kInspectorSignatureLine).front()->y;
    for (QLatin1StringView legend : {kHabilitacoesLegendText, kConformeParaLegendText, kAnomaliesLegendText})
        for (const Item *item : items(*signed_, last, legend))
            EXPECT_LT(item->y, lineY) << legend;
}

TEST_F(R08Report, HeaderShowsTheChosenFilters)
{
    const Document &all = *line1;
    EXPECT_EQ(texts(all, 0, kDestinosFilterLabel), QStringList({"<Todas>"}));
    EXPECT_EQ(texts(all, 0, kLotsFilterLabel), QStringList({"<Todas>"}));
    EXPECT_EQ(texts(all, 0, kChambersFilterText), QStringList({"<Todas>"}));
    EXPECT_EQ(texts(all, 0, kLineText), QStringList({"1 - Abate Bovinos - Linha 1"}));
    EXPECT_EQ(texts(all, 0, kSifText), QStringList({"Serviço de Inspeção Federal - 2937 - Barretos - SP"}));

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
        EXPECT_EQ(texts(*filtered, p, kDestinosFilterLabel), QStringList({"UE, MI"}));
        EXPECT_EQ(texts(*filtered, p, kLotsFilterLabel), QStringList({lot}));
        EXPECT_EQ(texts(*filtered, p, kChambersFilterText), QStringList({"1001,1004"}));
        for (const QString &h : texts(*filtered, p, kHabilitacaoText))
            EXPECT_TRUE(h == "UE" || h == "MI") << h.toStdString();
        for (const QString &l : texts(*filtered, p, kLotSequenceText))
            EXPECT_EQ(l, lot);
    }
    const QStringList chambers = allTexts(*filtered, kChamberText);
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
    EXPECT_EQ(texts(*doc, 0, kChambersFilterText), QStringList({codes.join(',').left(160)}));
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
        const auto frame = items(*doc, p, kFiltersShape);
        ASSERT_EQ(frame.size(), 1u);
        const double frameRight = frame.front()->x + frame.front()->w;
        const double frameBottom = frame.front()->y + frame.front()->h;
        struct Row
        {
            QLatin1StringView caption, value;
            QString whole;
        };
        const Row rows[] = {{kHabilitacaoCaptionLabel, kDestinosFilterLabel, destinos.join(", ")},
                            {kLotCaptionLabel, kLotsFilterLabel, lotes.join(", ")},
                            {kChamberCaptionLabel, kChambersFilterText, "<Todas>"}};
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
        for (QLatin1StringView e : {kSifText, kReportCodeLabel}) {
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
            EXPECT_EQ(texts(*run.document, p, kIssuedCaptionLabel).size(), c.issueDate ? 1 : 0) << c.line;
            EXPECT_EQ(texts(*run.document, p, kIssuedVariable).size(), c.issueDate ? 1 : 0) << c.line;
            EXPECT_EQ(texts(*run.document, p, kUserCaptionLabel), QStringList({"Usuário:"}));
            EXPECT_EQ(texts(*run.document, p, kPageNumberVariable).size(), 1);
        }
    }
}

TEST_F(R08Report, WholeAnimalCompanyPrintsBandABOnlyAndAnEmptySideBChamber)
{
    const auto doc = print(kLine5);
    ASSERT_TRUE(doc);
    const QStringList printedBands = allTexts(*doc, kSideText);
    const QSet<QString> bands(printedBands.begin(), printedBands.end());
    EXPECT_EQ(bands, QSet<QString>({"AB"}));
    // The chamber holding only side-B halves has its section: header, no total, no list.
    db::DataSet s = sections(kLine5);
    int emptySections = 0;
    for (s.first(); !s.eof(); s.next()) {
        const QList<int> pages = chamberPages(*doc, s);
        ASSERT_FALSE(pages.isEmpty());
        if (listRows(*doc, pages).empty()) {
            ++emptySections;
            EXPECT_TRUE(texts(*doc, pages.first(), kChamberHalvesText).isEmpty());
            EXPECT_TRUE(texts(*doc, pages.first(), kLotColumnLabel).isEmpty());
        }
    }
    EXPECT_EQ(emptySections, 1);
}

TEST_F(R08Report, LogoOfTheWorkingCompanyIsLoadedOncePerWindow)
{
    auto window = openWindow();
    choose(*window, kLine1, kDay);
    engine::Element &logo = window->ppRel().element(kLogoImage);
    EXPECT_EQ(logo.tag(), 0);
    const Run run = imprime(*window);
    ASSERT_TRUE(run.document);
    EXPECT_EQ(logo.tag(), 1);
    EXPECT_FALSE(logo.picture().isNull());
    EXPECT_EQ(items(*run.document, 0, kLogoImage).size(), 1u);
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
    EXPECT_EQ(column("SELECT NUMERO FROM VORAN.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO"),
              QStringList({"1001", "1002"}));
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
    uiseam::RecordingSeam seam;
    QPointer<QWidget> seen;
    int pagesShown = 0;
    bool outline = false;
    seam.setPreviewHandler([&](QWidget *preview) {
        seen = preview;
        EXPECT_EQ(preview->parent(), window.get());
        auto *p = qobject_cast<framework::TCF_Preview7 *>(preview);
        ASSERT_NE(p, nullptr);
        // As on a screen: the preview becomes the active window,
        // its page box takes the focus and the report is laid out.
        QTimer::singleShot(0, p, [&, p] {
            p->activateWindow();
            QApplication::setActiveWindow(p);
            EXPECT_TRUE(QTest::qWaitForWindowActive(p)) << "the preview never became active";
            QCoreApplication::processEvents();
            EXPECT_EQ(p->viewer()->report(), &window->ppRel());
            p->viewer()->finishGeneration();
            pagesShown = p->viewer()->pageCount();
            auto *panel = p->findChild<engine::OutlinePanel *>();
            auto *tabs = p->findChild<QTabWidget *>();
            outline = panel && tabs && tabs->isVisible() && tabs->isTabVisible(tabs->indexOf(panel));
            p->B_SairClick();
        });
    });
    window->B_Visualiza()->click();
    EXPECT_TRUE(seam.messages().empty());
    EXPECT_EQ(pagesShown, line1->pageCount());
    EXPECT_TRUE(outline);
    ASSERT_TRUE(seen);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(seen);
    EXPECT_EQ(reports::currentPreview(), nullptr);

    // A preview that fails is released all the same, and the error is shown.
    seam.setPreviewHandler([&](QWidget *preview) {
        seen = preview;
        throw std::runtime_error("falha ao abrir a visualização");
    });
    window->B_Visualiza()->click();
    EXPECT_EQ(seam.texts(uiseam::MessageKind::Error), QStringList({"falha ao abrir a visualização"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(seen);
}

// The inspection-service line takes the line's SIF and place when it has both, else the
// company's SIF with the line's place, or else the company's city.
TEST_F(R08Report, InspectionServiceLineHasThreeSources)
{
    struct Case
    {
        double line;
        const char *sif;
    };
    const Case cases[] = {
        {kLine1, "Serviço de Inspeção Federal - 2937 - Barretos - SP"},
        {kLine5, "Serviço de Inspeção Federal - 4267 - Unidade Rio Verde"},
        {kLine6, "Serviço de Inspeção Federal - 1811 - Barra do Garças-MT"},
    };
    for (const Case &c : cases) {
        const auto doc = c.line == kLine1 ? line1 : print(c.line);
        ASSERT_TRUE(doc);
        for (int p = 0; p < doc->pageCount(); ++p)
            EXPECT_EQ(texts(*doc, p, kSifText), QStringList({QString::fromUtf8(c.sif)})) << c.line << " page " << p + 1;
    }
    // Line 1's company prints the issue date and time of printing: a minute between the
    // moments before and after this print.
    const QDateTime before = QDateTime::currentDateTime();
    const auto printed = print(kLine1);
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_TRUE(printed);
    const QStringList issued = texts(*printed, 0, kIssuedVariable);
    ASSERT_EQ(issued.size(), 1);
    EXPECT_TRUE(QRegularExpression("^\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}$").match(issued.first()).hasMatch())
        << issued.first().toStdString();
    const QDateTime at = QDateTime::fromString(issued.first(), QStringLiteral("dd/MM/yyyy hh:mm"));
    ASSERT_TRUE(at.isValid()) << issued.first().toStdString();
    EXPECT_GE(at, QDateTime(before.date(), QTime(before.time().hour(), before.time().minute())))
        << issued.first().toStdString();
    EXPECT_LE(at, after) << issued.first().toStdString();
}

// ---- Every chamber of a line, derived from the slaughter records themselves -------------

// One half as the records place it: its chamber (by its side's address), lot, sequence and
// band, the destination it is listed under and the one it was classified for.
struct PlacedHalf
{
    QString camara;   // "number - description"
    int codigo = 0;   // CODIGO_CAMARA
    int idCamara = 0; // two chambers may share number and description
    int numero = 0;
    bool active = false; // an active cooling chamber
    bool listed = false; // side A, or side B of a company classifying sides apart
    QString lot, seq, band;
    QString sigla, siglaClasse, resultado;
    QString key() const { return lot + QLatin1Char('/') + seq + QLatin1Char('/') + band; }
};

std::vector<PlacedHalf> placedHalves(double line, const QDate &date)
{
    const QString sql = QStringLiteral(
        "SELECT C.NUMERO_CAMARA || ' - ' || C.DESCRICAO, C.CODIGO_CAMARA,"
        "       CASE WHEN C.ATIVO = 1 AND C.TIPO_CAMARA = 'C' THEN 1 ELSE 0 END,"
        "       CASE WHEN X.LADO = 'A' OR NVL(P.UTILIZA_DESCLASSIFICACAO_BANDA, 0) = 1 THEN 1 ELSE 0 END,"
        "       L.SEQUENCIA, R.SEQUENCIA_ABATE,"
        "       CASE WHEN NVL(P.UTILIZA_DESCLASSIFICACAO_BANDA, 0) = 1 THEN X.LADO ELSE 'AB' END,"
        "       DL.SIGLA, DC.SIGLA, NVL(R.RESULTADO_CLASSIFICACAO, '-'), C.ID_CAMARA, C.NUMERO_CAMARA"
        "  FROM (SELECT 'A' LADO, R.ID_REGISTRO_ABATE, R.ID_ENDERECO_ALMOXARIFADO ENDERECO,"
        "               NVL(R.PROCEDENCIA_CAMARA, R.PROCEDENCIA_CLASSFINAL) DESTINO, R.PROCEDENCIA_CLASSFINAL CLASSE"
        "          FROM VORAN_PEC.REGISTRO_ABATE R"
        "        UNION ALL"
        "        SELECT 'B', R.ID_REGISTRO_ABATE, NVL(R.ID_ENDERECO_ALMOXARIFADO_B, R.ID_ENDERECO_ALMOXARIFADO),"
        "               NVL(R.PROCEDENCIA_CAMARA_B, R.PROCEDENCIA_CLASSFINAL_B), R.PROCEDENCIA_CLASSFINAL_B"
        "          FROM VORAN_PEC.REGISTRO_ABATE R) X"
        "  JOIN VORAN_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = X.ID_REGISTRO_ABATE"
        "  JOIN VORAN_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE"
        "  JOIN VORAN_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
        "  JOIN VORAN_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = X.ENDERECO"
        "  JOIN VORAN_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA"
        "  JOIN VORAN_PEC.DESTINO_ABATE DL ON DL.ID_DESTINO_ABATE = NVL(X.DESTINO, L.ID_DESTINO_ABATE)"
        "  JOIN VORAN_PEC.DESTINO_ABATE DC ON DC.ID_DESTINO_ABATE = NVL(X.CLASSE, L.ID_DESTINO_ABATE)"
        "  LEFT JOIN VORAN_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = R.CODIGO_EMPRESA"
        " WHERE OC.ID_LINHA_PRODUCAO = :L AND TRUNC(R.DATA_ABATE) = :D"
        " ORDER BY C.NUMERO_CAMARA, C.ID_CAMARA, L.SEQUENCIA, R.SEQUENCIA_ABATE, 7");
    db::DataSet r = R08Sample::rows(sql, {{"L", db::Value::fromDouble(line)}, {"D", db::Value::fromDate(date)}});
    std::vector<PlacedHalf> out;
    for (r.first(); !r.eof(); r.next()) {
        PlacedHalf h;
        h.camara = r.value(0).toString();
        h.codigo = r.value(1).toString().toInt();
        h.active = r.value(2).toString() == "1";
        h.listed = r.value(3).toString() == "1";
        h.lot = r.value(4).toString();
        h.seq = r.value(5).toString();
        h.band = r.value(6).toString();
        h.sigla = r.value(7).toString();
        h.siglaClasse = r.value(8).toString();
        h.resultado = r.value(9).toString();
        h.idCamara = r.value(10).toString().toInt();
        h.numero = r.value(11).toString().toInt();
        out.push_back(h);
    }
    return out;
}

// The filters a case sets in the window, applied to placed halves.
struct Choice
{
    QStringList destinos, lotes;
    QList<int> camaras;
    bool keeps(const PlacedHalf &h) const
    {
        return h.active && (destinos.isEmpty() || destinos.contains(h.sigla))
            && (lotes.isEmpty() || lotes.contains(h.lot)) && (camaras.isEmpty() || camaras.contains(h.codigo));
    }
    void setUp(R08Sample::Window &w) const
    {
        QStringList c;
        for (int code : camaras)
            c << QString::number(code);
        w.edtDestinos()->setPlainText(destinos.join('\n'));
        w.edtLote()->setPlainText(lotes.join('\n'));
        w.edtCamara()->setPlainText(c.join('\n'));
    }
};

// Summary rows printed: chamber -> sum of its "Total" cells, and the habilitations shown.
std::map<QString, int> summaryTotals(const engine::Document &doc, QSet<QString> *habilitacoes = nullptr)
{
    std::map<QString, int> totals;
    for (int p = test::firstPageWith(doc, kSummaryChamberLabel); p >= 0 && p < doc.pageCount(); ++p) {
        // A row starts at its total; a long chamber title wraps onto the lines below it.
        std::map<int, std::map<QString, QString>> rowsByY;
        for (const Item *item : test::items(doc, p, kSummaryTotalText))
            rowsByY[int(qRound(item->y * 100))][kSummaryTotalText] = item->text;
        for (QLatin1StringView e : {kSummaryChamberText, kSummaryHabilitacaoText})
            for (const Item *item : test::items(doc, p, e)) {
                auto it = rowsByY.upper_bound(int(qRound(item->y * 100)));
                if (it == rowsByY.begin())
                    continue;
                QString &text = std::prev(it)->second[e];
                text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + item->text;
            }
        for (auto &[y, row] : rowsByY) {
            totals[row[kSummaryChamberText]] += row[kSummaryTotalText].toInt();
            if (habilitacoes)
                *habilitacoes << row[kSummaryHabilitacaoText];
        }
    }
    return totals;
}

// What a printed R08 must show for a line and a choice, all of it from the records:
// one section per active cooling chamber holding a half that passes the filters (two
// chambers sharing number and description are two sections), its list of the listed
// halves once, the header total, a "TOTAL:" per lot, the summary's count by chamber
// title, and none of the chambers that are inactive or of another type.
void expectChambersAgree(const engine::Document &doc, double line, const Choice &choice,
                         const QDate &date = R08Sample::kDay)
{
    const std::vector<PlacedHalf> placed = placedHalves(line, date);
    std::map<std::pair<int, int>, QString> sections; // (number, id) -> title, in print order
    std::map<int, QStringList> lists;                // chamber id -> listed halves, in print order
    std::map<int, std::map<int, int>> perLot;
    std::map<QString, int> perTitle;
    QSet<QString> elsewhere;
    for (const PlacedHalf &h : placed) {
        if (!h.active) {
            elsewhere << h.camara;
            continue;
        }
        if (!choice.keeps(h))
            continue;
        sections[{h.numero, h.idCamara}] = h.camara;
        if (h.listed) {
            lists[h.idCamara] << h.key();
            ++perLot[h.idCamara][h.lot.toInt()];
            ++perTitle[h.camara];
        }
    }
    ASSERT_FALSE(sections.empty());
    const std::vector<R08Report::PrintedSection> printed = R08Report::printedSections(doc);
    QStringList wantTitles, gotTitles;
    for (const auto &[key, title] : sections)
        wantTitles << title;
    for (const R08Report::PrintedSection &p : printed)
        gotTitles << p.title;
    ASSERT_EQ(gotTitles, wantTitles);
    const QStringList headers = test::allTexts(doc, kChamberText);
    for (const QString &c : elsewhere)
        EXPECT_FALSE(headers.contains(c)) << c.toStdString();

    const std::map<QString, int> summary = summaryTotals(doc);
    for (const auto &[name, s] : summary)
        EXPECT_TRUE(perTitle.count(name)) << "summary row of " << name.toStdString();
    size_t i = 0;
    for (const auto &[key, camara] : sections) {
        const R08Report::PrintedSection &section = printed[i++];
        const int id = key.second;
        SCOPED_TRACE((camara + QStringLiteral(" (id %1)").arg(id)).toStdString());
        for (int p : section.pages)
            EXPECT_EQ(test::texts(doc, p, kChamberText), QStringList{camara}) << "page " << p + 1;
        QStringList got;
        for (const ListRow &r : R08Report::listRows(doc, section.pages))
            got << r.text;
        const QStringList want = lists[id];
        EXPECT_EQ(got, want);
        const QStringList total = want.isEmpty() ? QStringList() : QStringList({QString::number(want.size())});
        for (int p : section.pages)
            EXPECT_EQ(test::texts(doc, p, kChamberHalvesText), total) << "page " << p + 1;
        QStringList lotTotals, wantLots;
        for (int p : section.pages)
            lotTotals += test::texts(doc, p, kLotTotalCalc);
        for (const auto &[lot, n] : perLot[id])
            wantLots << QString::number(n);
        EXPECT_EQ(lotTotals, wantLots);
        EXPECT_EQ(summary.count(camara) ? summary.at(camara) : 0, perTitle[camara]);
    }
}

TEST_F(R08Report, EveryChamberListsItsHalvesOnceAndItsTotalsAgree)
{
    struct Case
    {
        double line;
        const char *shape;
    };
    const Case cases[] = {
        {kLine1,
         "a chamber opened by lines 1 and 2, a chamber of sequestration holding halves, a lot dated the "
         "day before, twin chambers, a registration at 14:30"},
        {2, "an inactive cooling chamber holding halves"},
        {kLine5, "lots dated with a time of day; a chamber of side-B halves only"},
        {kLine6, "lots dated with a time of day; no parameters row"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("line %1: %2").arg(c.line).arg(QLatin1String(c.shape)).toStdString());
        const auto doc = c.line == kLine1 ? line1 : print(c.line);
        ASSERT_TRUE(doc);
        expectChambersAgree(*doc, c.line, {});
        for (int p = 0; p < doc->pageCount(); ++p)
            EXPECT_EQ(texts(*doc, p, kSlaughterDateText), QStringList({"05/03/2024"})) << "page " << p + 1;
    }
    // The shapes are in the sample: lines 1 and 2 have halves in chambers the report
    // leaves out, lines 5 and 6 lots dated with a time of day.
    int left = 0;
    for (double line : {kLine1, 2.0})
        for (const PlacedHalf &h : placedHalves(line, kDay))
            left += !h.active;
    EXPECT_GT(left, 0);
    EXPECT_EQ(column("SELECT COUNT(*) FROM VORAN_PEC.LOTE_ABATE L JOIN VORAN_PEC.ORDEM_COMPRA_GADO OC"
                     " ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
                     " WHERE OC.ID_LINHA_PRODUCAO IN (5, 6) AND L.DATA <> TRUNC(L.DATA)"),
              column("SELECT COUNT(*) FROM VORAN_PEC.LOTE_ABATE L JOIN VORAN_PEC.ORDEM_COMPRA_GADO OC"
                     " ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO WHERE OC.ID_LINHA_PRODUCAO IN (5, 6)"));
    // Line 1: a lot dated the day before its animals, a registration dated at 14:30, and two
    // active chambers sharing number and description.
    const QString lineDay = QStringLiteral(
        " FROM VORAN_PEC.REGISTRO_ABATE R JOIN VORAN_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE"
        " JOIN VORAN_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
        " WHERE OC.ID_LINHA_PRODUCAO = 1 AND TRUNC(R.DATA_ABATE) = DATE '2024-03-05'");
    EXPECT_EQ(column("SELECT TO_CHAR(MIN(L.DATA), 'DD/MM/YYYY')" + lineDay), QStringList{"04/03/2024"});
    EXPECT_EQ(column("SELECT TO_CHAR(R.DATA_ABATE, 'HH24:MI')" + lineDay + " AND R.DATA_ABATE <> TRUNC(R.DATA_ABATE)"),
              QStringList{"14:30"});
    std::map<QString, std::set<int>> idsByTitle;
    for (const PlacedHalf &h : placedHalves(kLine1, kDay))
        if (h.active)
            idsByTitle[h.camara].insert(h.idCamara);
    EXPECT_TRUE(std::any_of(idsByTitle.begin(), idsByTitle.end(), [](const auto &t) { return t.second.size() == 2; }));
}

TEST_F(R08Report, SummaryAndSectionsObeyTheFilters)
{
    const std::vector<PlacedHalf> placed = placedHalves(kLine1, kDay);
    const QString firstLot = placed.front().lot;
    QString otherLot;
    for (const PlacedHalf &h : placed)
        if (h.lot != firstLot && h.active)
            otherLot = h.lot;
    const Choice cases[] = {
        {{"MI", "UE"}, {}, {}},
        {{}, {firstLot, otherLot}, {}},
        {{}, {}, {1001, 1004}},
        {{"UE"}, {firstLot}, {1001, 1002}},
    };
    for (const Choice &c : cases) {
        SCOPED_TRACE(
            (c.destinos.join(',') + " | " + c.lotes.join(',') + " | " + QString::number(c.camaras.size())).toStdString());
        const auto doc = print(kLine1, kDay, [&c](Window &w) { c.setUp(w); });
        ASSERT_TRUE(doc);
        expectChambersAgree(*doc, kLine1, c);
        QSet<QString> habilitacoes;
        summaryTotals(*doc, &habilitacoes);
        for (const QString &h : habilitacoes)
            EXPECT_TRUE(c.destinos.isEmpty() || c.destinos.contains(h)) << h.toStdString();
    }
}

// One window run twice with the same binds (one chamber, a lot filter) but another lot:
// the second run lists its own lot's halves and lot number, never the rows the first run
// fetched.
TEST_F(R08Report, SecondRunOfOneWindowListsWhatItsNewFilterKeeps)
{
    std::map<int, QStringList> lotsByChamber;
    for (const PlacedHalf &h : placedHalves(kLine1, kDay))
        if (h.active && h.listed && h.resultado != "-" && !lotsByChamber[h.codigo].contains(h.lot))
            lotsByChamber[h.codigo] << h.lot;
    int chamber = 0;
    for (const auto &[code, lots] : lotsByChamber)
        if (lots.size() >= 2)
            chamber = code;
    ASSERT_NE(chamber, 0) << "no chamber of the sample holds two lots";
    const QStringList &lots = lotsByChamber[chamber];
    auto window = openWindow();
    ASSERT_TRUE(window);
    choose(*window, kLine1, kDay);
    for (const QString &lot : {lots.front(), lots.back()}) {
        SCOPED_TRACE(lot.toStdString());
        const Choice c{{}, {lot}, {chamber}};
        c.setUp(*window);
        const Run run = imprime(*window);
        ASSERT_TRUE(run.document);
        expectChambersAgree(*run.document, kLine1, c);
        // The header's "Identificação dos Lotes" is this run's too: the one lot, classified.
        const std::vector<PrintedSection> sections = printedSections(*run.document);
        ASSERT_EQ(sections.size(), 1u);
        for (int p : sections.front().pages)
            EXPECT_EQ(texts(*run.document, p, kLotText), QStringList{lot}) << "page " << p + 1;
    }
}

// The lot numbers in a chamber's header: the lots of its classified halves (a null result
// counts for none), by the destination they were classified for, under the filters.
TEST_F(R08Report, LotNumbersFollowTheClassificationAndTheFilters)
{
    const std::vector<PlacedHalf> placed = placedHalves(kLine1, kDay);
    // Lots per chamber of the classified halves under a destination filter, read from the
    // destination they were classified for or from the one they hang under.
    const auto lotsBy = [&placed](const QString &sigla, bool byClass) {
        std::map<QString, std::set<QString>> lots;
        for (const PlacedHalf &h : placed)
            if (h.active && h.listed && h.resultado != "-" && (byClass ? h.siglaClasse : h.sigla) == sigla)
                lots[h.camara].insert(h.lot);
        return lots;
    };
    // A destination whose lot numbers differ between the two readings.
    QString telling;
    for (const PlacedHalf &h : placed)
        if (telling.isEmpty() && lotsBy(h.sigla, true) != lotsBy(h.sigla, false))
            telling = h.sigla;
    ASSERT_FALSE(telling.isEmpty()) << "no destination tells the classification from the chamber's";
    const Choice cases[] = {{}, {{"MI"}, {}, {}}, {{"UE", "CHINA"}, {}, {}}, {{telling}, {}, {}}};
    for (const Choice &c : cases) {
        SCOPED_TRACE(c.destinos.join(',').toStdString());
        const auto doc = print(kLine1, kDay, [&c](Window &w) { c.setUp(w); });
        ASSERT_TRUE(doc);
        std::map<int, std::set<int>> want;         // chamber id -> lot numbers
        std::set<std::pair<int, int>> sectionKeys; // (number, id): the sections' order
        for (const PlacedHalf &h : placed) {
            if (h.active && c.keeps(h))
                sectionKeys.insert({h.numero, h.idCamara});
            if (!h.active || !h.listed || h.resultado == "-")
                continue;
            // Sections come from the chamber destination, lot numbers from the classification.
            PlacedHalf classified = h;
            classified.sigla = h.siglaClasse;
            if (c.keeps(classified))
                want[h.idCamara].insert(h.lot.toInt());
        }
        const std::vector<PrintedSection> sections = printedSections(*doc);
        ASSERT_EQ(sections.size(), sectionKeys.size());
        size_t i = 0;
        for (const auto &[numero, id] : sectionKeys) {
            const PrintedSection &section = sections[i++];
            QStringList wantText;
            for (int lot : want[id])
                wantText << QString::number(lot);
            EXPECT_EQ(texts(*doc, section.pages.first(), kLotText), wantText) << section.title.toStdString();
        }
    }
    // The unclassified last lot of the line is listed but never numbered.
    EXPECT_TRUE(std::any_of(placed.begin(), placed.end(), [](const PlacedHalf &h) { return h.resultado == "-"; }));
}

// A chamber opened more than once for the day: the section shows the opening of the
// report's own line, its latest when it has several, and lists its halves once.
TEST_F(R08Report, ChamberHeaderShowsTheLatestOpeningOfTheReportsLine)
{
    struct Case
    {
        const char *shape;
        const char *change; // on a copy of the sample
    };
    // Line 1's second chamber (id 2) is also opened by line 2 in the sample; the second
    // case adds a later opening of it by line 1, closed at another time, with no maturation.
    const Case cases[] = {
        {"opened by lines 1 and 2", ""},
        {"opened twice by line 1",
         "INSERT INTO \"VORAN_PEC.HISTORICO_ABERTURA_CAMARA\" (ID_HISTORICO_ABERTURA_CAMARA, ID_CAMARA, "
         "ID_LINHA_PRODUCAO,"
         " DATA_ABATE, DATA_FECHAMENTO_CAMARA, DATA_ABERTURA_CAMARA, MATURACAO)"
         " SELECT 9001, 2, 1, DATA_ABATE, '2024-03-05 21:07:00', '2024-03-09 06:00:00', 0"
         "   FROM \"VORAN_PEC.HISTORICO_ABERTURA_CAMARA\" WHERE ID_CAMARA = 2 AND ID_LINHA_PRODUCAO = 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shape);
        QTemporaryDir copy;
        const QString path = copy.filePath("plant.db");
        ASSERT_TRUE(QFile::copy(dir->filePath("plant.db"), path));
        if (*c.change)
            suitedb::SuiteAdmin(path).execute(QString::fromUtf8(c.change));
        db::Connection session;
        openAsTheLibrary(session, path);

        auto sql = [&session](const QString &text) {
            db::Query q(session);
            q.setSql(text);
            return q.open();
        };
        db::DataSet openings =
            sql("SELECT COUNT(DISTINCT ID_LINHA_PRODUCAO), COUNT(*) FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA"
                " WHERE ID_CAMARA = 2 AND DATA_ABATE = TO_DATE('05/03/2024', 'DD/MM/YYYY')");
        ASSERT_GE(openings.value(1).toInt64(), 2) << "the chamber is opened once only";
        // Line 1's openings of the chamber, latest first.
        db::DataSet own =
            sql("SELECT TO_CHAR(DATA_FECHAMENTO_CAMARA, 'DD/MM/YYYY HH24:MI'),"
                "       DECODE(MATURACAO, 1, 'MATURAÇÃO', 'SEM MATURAÇÃO'), C.NUMERO_CAMARA || ' - ' || C.DESCRICAO"
                "  FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H JOIN VORAN_MAT.CAMARA C ON C.ID_CAMARA = H.ID_CAMARA"
                " WHERE H.ID_CAMARA = 2 AND H.ID_LINHA_PRODUCAO = 1"
                "   AND H.DATA_ABATE = TO_DATE('05/03/2024', 'DD/MM/YYYY')"
                " ORDER BY H.DATA_ABERTURA_CAMARA DESC");
        own.first();
        const QString camara = own.value(2).toString();

        Window window(nullptr, &session);
        window.show();
        choose(window, kLine1, kDay);
        const Run run = imprime(window);
        ASSERT_TRUE(run.document);
        const Document &doc = *run.document;
        const QList<int> pages = chamberPages(doc, camara);
        ASSERT_FALSE(pages.isEmpty());
        for (int p : pages) {
            EXPECT_EQ(texts(doc, p, kChamberClosedText), QStringList({own.value(0).toString()})) << "page " << p + 1;
            EXPECT_EQ(texts(doc, p, kMaturationText), QStringList({own.value(1).toString()})) << "page " << p + 1;
        }
        // Once: as many rows as the chamber's halves, as many totals as its lots.
        const std::vector<ListRow> rows = listRows(doc, pages);
        QSet<QString> distinct;
        for (const ListRow &r : rows)
            distinct << r.text;
        EXPECT_EQ(int(distinct.size()), int(rows.size()));
        ASSERT_FALSE(texts(doc, pages.first(), kChamberHalvesText).isEmpty());
        EXPECT_EQ(texts(doc, pages.first(), kChamberHalvesText).first().toInt(), int(rows.size()));
    }
}

TEST(R08LotNumbers, PrintEightToALineAndZeroBlank)
{
    QFile file(":/r08/template/r08_lotes.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray json = file.readAll();
    // Printed on its own: the template declares the pipeline the main report owns.
    const QByteArray pipeline = "\"pipeline\": \"" + QByteArray(kLotsPipeline.data()) + '"';
    json.replace(pipeline, pipeline + ", \"pipelines\": [\"" + kLotsPipeline.data() + "\"]");
    auto lots = engine::Report::fromJson(json);
    db::DataSet data;
    std::vector<db::FieldDef> fields(1);
    fields[0].name = "LOTE";
    fields[0].kind = db::Value::Kind::Int32;
    std::vector<db::Value> cells;
    for (int lot : {3, 0, 5, 7, 8, 9, 11, 12, 14, 16})
        cells.push_back(db::Value::fromInt32(lot));
    data.reset(fields, cells);
    lots->setPipeline(kLotsPipeline, &data);
    const auto doc = engine::layout(*lots);
    std::vector<const Item *> printed;
    for (const Item &item : doc->page(0).items())
        if (doc->elementName(item.element) == kLotText)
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

// The plant's zone skipped local midnight on 04/11/2018 (daylight saving began at 00:00).
// The day's registrations, the header's date and a chamber closed at 00:30 that night are
// calendar dates and wall-clock times: none may pass through the machine's local time.
TEST_F(R08Report, DaylightSavingDayPrintsItsChambersAndTheNightsClosingTime)
{
    PlantTimeZone zone;
    QTemporaryDir copy;
    const QString path = copy.filePath("plant.db");
    writeDaylightSavingPlant(path);
    db::Connection session;
    openAsTheLibrary(session, path);

    for (const QDate &date : {kDaylightSavingDay.addDays(-1), kDaylightSavingDay}) {
        const QString shown = date.toString("dd/MM/yyyy");
        SCOPED_TRACE(shown.toStdString());
        // Line 1's halves by active cooling chamber, each side by its own address (company 1
        // lists both sides).
        const QStringList want = test::columnTexts(
            session,
            "SELECT C.NUMERO_CAMARA || ' - ' || C.DESCRICAO || '|' || COUNT(*)"
            "  FROM (SELECT R.ID_LOTE_ABATE, R.DATA_ABATE, R.ID_ENDERECO_ALMOXARIFADO ENDERECO"
            "          FROM VORAN_PEC.REGISTRO_ABATE R"
            "        UNION ALL"
            "        SELECT R.ID_LOTE_ABATE, R.DATA_ABATE, NVL(R.ID_ENDERECO_ALMOXARIFADO_B, "
            "R.ID_ENDERECO_ALMOXARIFADO)"
            "          FROM VORAN_PEC.REGISTRO_ABATE R) X"
            "  JOIN VORAN_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = X.ID_LOTE_ABATE"
            "  JOIN VORAN_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
            "  JOIN VORAN_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = X.ENDERECO"
            "  JOIN VORAN_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA"
            " WHERE OC.ID_LINHA_PRODUCAO = 1 AND TO_CHAR(X.DATA_ABATE, 'DD/MM/YYYY') = :D"
            "   AND C.ATIVO = 1 AND C.TIPO_CAMARA = 'C'"
            " GROUP BY C.ID_CAMARA, C.NUMERO_CAMARA, C.DESCRICAO ORDER BY C.NUMERO_CAMARA, C.ID_CAMARA",
            {{"D", db::Value::fromText(shown)}});
        ASSERT_FALSE(want.isEmpty());

        Window window(nullptr, &session);
        window.show();
        choose(window, kLine1, date);
        const Run run = imprime(window);
        EXPECT_TRUE(run.information.isEmpty()) << run.information.join('\n').toStdString();
        ASSERT_TRUE(run.document);
        const Document &doc = *run.document;
        QStringList got;
        for (const PrintedSection &s : printedSections(doc))
            got << s.title + "|" + QString::number(listRows(doc, s.pages).size());
        EXPECT_EQ(got, want);
        for (int p = 0; p < doc.pageCount(); ++p)
            EXPECT_EQ(texts(doc, p, kSlaughterDateText), QStringList{shown}) << "page " << p + 1;
        if (date < kDaylightSavingDay) {
            const std::vector<PrintedSection> sections = printedSections(doc);
            ASSERT_FALSE(sections.empty());
            EXPECT_EQ(sections.front().title, "1 - Câmara de Resfriamento 01");
            EXPECT_EQ(texts(doc, sections.front().pages.first(), kChamberClosedText), QStringList{"04/11/2018 00:30"});
        }
    }
}
