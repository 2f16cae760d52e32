// R08 on the sample plant's wide values: every half's status and anomaly codes read
// whole on the page, as the records give them, and the fit audit finds no fault.
#include "r08fixture.h"
#include "reports/r08/r08elements.h"

#include "platform/db/dataset.h"
#include "platform/engine/fitaudit.h"

#include <map>

using namespace voran;
using namespace voran::reports::r08;
using engine::Item;

namespace {

// Left edge of the half-carcass list's second column on the page.
constexpr double kSecondColumnX = 6.35 + 145.3 - 1.0;
const QChar kEllipsis(0x2026);

struct Expected
{
    QString status, anomalies;
};

using R08Fit = R08Line1;

// A long condemnation text as the page must show it: whole up to 100 characters, else
// its words that fit in 99 characters, then "…".
QString condemnation(const QString &text)
{
    if (text.size() <= 100)
        return text;
    const QString head = text.left(100);
    const qsizetype blank = head.lastIndexOf(QLatin1Char(' '));
    return text.left(blank > 0 ? blank : 99) + kEllipsis;
}

// What the records say of each half of line 1 on the day, by "lot/sequence/band", read
// from the tables the reports read, without the report's statements or package functions.
std::map<QString, Expected> expectedHalves()
{
    std::map<QString, Expected> out;
    db::DataSet regs = R08Sample::rows(
        "SELECT R.ID_REGISTRO_ABATE, L.SEQUENCIA, R.SEQUENCIA_ABATE, NVL(P.UTILIZA_DESCLASSIFICACAO_BANDA, 0) BANDAS,"
        "       R.GRAXARIA_CAMARA, R.GRAXARIA_CAMARA_B, TA.GRAXARIA GA, TA.MOTIVO_DESCLASSIFICACAO MA,"
        "       TB.GRAXARIA GB, TB.MOTIVO_DESCLASSIFICACAO MB"
        "  FROM VORAN_PEC.REGISTRO_ABATE R"
        "  JOIN VORAN_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE"
        "  JOIN VORAN_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
        "  LEFT JOIN VORAN_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = OC.CODIGO_EMPRESA"
        "  LEFT JOIN VORAN_PEC.TIPIFICACAO_GADO TA ON TA.ID_TIPIFICACAO_GADO = R.ID_TIPIFICACAO"
        "  LEFT JOIN VORAN_PEC.TIPIFICACAO_GADO TB ON TB.ID_TIPIFICACAO_GADO = R.ID_TIPIFICACAO_B"
        " WHERE OC.ID_LINHA_PRODUCAO = :L AND TRUNC(R.DATA_ABATE) = :D",
        {{"L", db::Value::fromDouble(R08Sample::kLine1)}, {"D", db::Value::fromDate(R08Sample::kDay)}});
    for (regs.first(); !regs.eof(); regs.next()) {
        const double id = regs.value("ID_REGISTRO_ABATE").toDouble();
        const bool apart = regs.value("BANDAS").toDouble() == 1;
        const QString key = regs.value("SEQUENCIA").toString() + '/' + regs.value("SEQUENCIA_ABATE").toString() + '/';
        auto destinations = [&](const char *side) {
            return R08Sample::column(
                       "SELECT DA.SIGLA FROM VORAN_PEC.CONFORMIDADE_DESTINO CD"
                       "  JOIN VORAN_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = CD.ID_DESTINO_ABATE"
                       " WHERE CD.ID_REGISTRO_ABATE = :R AND CD.CONFORME_CAMARA = 1"
                       "   AND (CD.BANDA = :S OR (:S = 'AB' AND CD.BANDA = 'A' AND EXISTS (SELECT 1"
                       "        FROM VORAN_PEC.CONFORMIDADE_DESTINO CB WHERE CB.ID_REGISTRO_ABATE = "
                       "CD.ID_REGISTRO_ABATE"
                       "         AND CB.BANDA = 'B' AND CB.ID_DESTINO_ABATE = CD.ID_DESTINO_ABATE"
                       "         AND CB.CONFORME_CAMARA = 1)))"
                       " ORDER BY DA.PRIORIDADE, DA.SIGLA",
                       {{"R", db::Value::fromDouble(id)}, {"S", db::Value::fromText(QString::fromLatin1(side))}})
                .join(',');
        };
        auto codes = [&](const char *band) {
            return R08Sample::column(
                       "SELECT DISTINCT CODIGO_MOTIVO FROM VORAN_PEC.HISTORICO_ANOMALIA"
                       " WHERE ID_REGISTRO_ABATE = :R AND PONTO_CONTROLE = 'CAM' AND BANDA = :B"
                       " ORDER BY CODIGO_MOTIVO",
                       {{"R", db::Value::fromDouble(id)}, {"B", db::Value::fromText(QString::fromLatin1(band))}})
                .join(',');
        };
        const bool graxA = regs.value("GRAXARIA_CAMARA").toDouble() == 1;
        const bool graxB = regs.value("GRAXARIA_CAMARA_B").toDouble() == 1;
        auto status = [&](const char *side, const char *typ, const char *motive, bool grax, bool other) {
            if (regs.value(typ).toDouble() == 1)
                return condemnation(regs.value(motive).toString());
            if (grax)
                return QStringLiteral("GRAX");
            return other ? QString() : destinations(side);
        };
        if (apart) {
            out[key + "A"] = {status("A", "GA", "MA", graxA, false), codes("A")};
            out[key + "B"] = {status("B", "GB", "MB", graxB, false), codes("B")};
        } else {
            out[key + "AB"] = {status("AB", "GA", "MA", graxA && graxB, graxA || graxB), codes("AB")};
            out[key + "B"] = {status("B", "GB", "MB", graxB, false), codes("AB")};
        }
    }
    return out;
}

struct PrintedRow
{
    QString key;
    QStringList status, anomalies;
};

// The list's rows in reading order, each with the lines its cells printed. A row starts
// where its band cell prints (never shrunk); a line belongs to the row whose top is the
// last above it in its column (a shrunk number sits a little lower, in the middle of its line).
std::vector<PrintedRow> printedRows(const engine::Document &doc)
{
    std::vector<PrintedRow> rows;
    for (int p = 0; p < doc.pageCount(); ++p) {
        std::map<std::pair<int, int>, size_t> rowAt; // (column, y in 1/100 mm) -> row
        std::vector<std::map<QString, QStringList>> cells;
        for (const Item *item : test::items(doc, p, kSideText)) {
            rowAt[{item->x >= kSecondColumnX ? 1 : 0, qRound(item->y * 100)}] = cells.size();
            cells.push_back({{kSideText, {item->text}}});
        }
        for (QLatin1StringView element :
             {kLotSequenceText, kSlaughterSequenceText, kHalfConformeParaText, kHalfAnomaliesText}) {
            for (const Item *item : test::items(doc, p, element)) {
                const int column = item->x >= kSecondColumnX ? 1 : 0;
                auto it = rowAt.upper_bound({column, qRound(item->y * 100)});
                if (it == rowAt.begin() || std::prev(it)->first.first != column) {
                    ADD_FAILURE() << element << " '" << item->text.toStdString() << "' outside any row, page " << p + 1;
                    continue;
                }
                cells[std::prev(it)->second][element] << item->text;
            }
        }
        for (const auto &[at, index] : rowAt) {
            std::map<QString, QStringList> &c = cells[index];
            rows.push_back({c[kLotSequenceText].join('|') + '/' + c[kSlaughterSequenceText].join('|') + '/'
                                + c[kSideText].join('|'),
                            c[kHalfConformeParaText], c[kHalfAnomaliesText]});
        }
    }
    return rows;
}

QString joined(const QStringList &lines) { return lines.join(QString()).remove(QLatin1Char(' ')); }

} // namespace

TEST_F(R08Fit, EveryHalfPrintsItsConformingListAndAnomalyCodesAsRecorded)
{
    const std::map<QString, Expected> want = expectedHalves();
    const std::vector<PrintedRow> rows = printedRows(*line1);
    ASSERT_FALSE(rows.empty());
    int longLists = 0, sidesDiffer = 0, manyCodes = 0, cutReasons = 0;
    std::map<QString, QString> statusOf;
    for (const PrintedRow &row : rows) {
        SCOPED_TRACE(row.key.toStdString());
        auto it = want.find(row.key);
        ASSERT_NE(it, want.end()) << "a printed half the records do not have";
        // Blanks are not compared: a wrapped line drops the blank it broke at.
        EXPECT_EQ(joined(row.status), QString(it->second.status).remove(' '));
        EXPECT_EQ(joined(row.anomalies), it->second.anomalies);
        longLists += it->second.status.size() > 100 && !it->second.status.endsWith(kEllipsis);
        cutReasons += it->second.status.endsWith(kEllipsis);
        manyCodes += it->second.anomalies.count(',') >= 21;
        statusOf[row.key] = it->second.status;
    }
    for (const auto &[key, status] : statusOf)
        if (key.endsWith("/A") && statusOf.count(key.chopped(1) + "B"))
            sidesDiffer += statusOf.at(key.chopped(1) + "B") != status;
    // The shapes the page must carry are in the sample.
    EXPECT_GT(longLists, 0) << "no destination list over 100 characters";
    EXPECT_GT(sidesDiffer, 0) << "no half whose sides conform for different destinations";
    EXPECT_GT(manyCodes, 0) << "no half with 22 anomaly codes";
    EXPECT_GT(cutReasons, 0) << "no condemnation text over 100 characters";
}

TEST_F(R08Fit, WideNumbersPrintWholeInTheirCells)
{
    // Every lot and sequence printed is one of the records', digit for digit; the sample's
    // lots >= 100 and sequences >= 10000 are among them.
    const QStringList recorded =
        column("SELECT L.SEQUENCIA || '/' || R.SEQUENCIA_ABATE FROM VORAN_PEC.REGISTRO_ABATE R"
               "  JOIN VORAN_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE"
               "  JOIN VORAN_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
               " WHERE OC.ID_LINHA_PRODUCAO = :L AND TRUNC(R.DATA_ABATE) = :D",
               {{"L", db::Value::fromDouble(kLine1)}, {"D", db::Value::fromDate(kDay)}});
    const QSet<QString> known(recorded.begin(), recorded.end());
    int wideLots = 0, wideSequences = 0;
    for (const PrintedRow &row : printedRows(*line1)) {
        const QString half = row.key.section('/', 0, 1);
        EXPECT_TRUE(known.contains(half)) << half.toStdString() << " is no recorded lot and sequence";
        wideLots += row.key.section('/', 0, 0).toInt() >= 100;
        wideSequences += row.key.section('/', 1, 1).toInt() >= 10000;
    }
    EXPECT_GT(wideLots, 0);
    EXPECT_GT(wideSequences, 0);
    // The chamber headers' lot numbers too.
    const QStringList lots = column("SELECT DISTINCT L.SEQUENCIA FROM VORAN_PEC.LOTE_ABATE L"
                                    "  JOIN VORAN_PEC.REGISTRO_ABATE R ON R.ID_LOTE_ABATE = L.ID_LOTE_ABATE"
                                    "  JOIN VORAN_PEC.ORDEM_COMPRA_GADO OC"
                                    "    ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
                                    " WHERE OC.ID_LINHA_PRODUCAO = :L AND TRUNC(R.DATA_ABATE) = :D",
                                    {{"L", db::Value::fromDouble(kLine1)}, {"D", db::Value::fromDate(kDay)}});
    int wideHeaderLots = 0;
    for (int p = 0; p < line1->pageCount(); ++p)
        for (const QString &lot : texts(*line1, p, kLotText)) {
            EXPECT_TRUE(lots.contains(lot)) << "lot '" << lot.toStdString() << "' page " << p + 1;
            wideHeaderLots += lot.toInt() >= 100;
        }
    EXPECT_GT(wideHeaderLots, 0);
}

TEST_F(R08Fit, AuditFindsNoNumberCutNoUnmarkedCutNoSplitCode)
{
    for (double line : {kLine1, 2.0, kLine5, kLine6}) {
        SCOPED_TRACE(line);
        const auto doc = line == kLine1 ? line1 : print(line);
        ASSERT_TRUE(doc);
        for (const engine::FitFinding &f : engine::auditFit(*doc))
            EXPECT_FALSE(f.fault) << engine::describe(f).toStdString();
        // Independently of the audit's notes: no number on a page lost a digit to "…".
        for (int p = 0; p < doc->pageCount(); ++p)
            for (QLatin1StringView element :
                 {kLotSequenceText, kSlaughterSequenceText, kLotText, kLotTotalCalc, kChamberHalvesText,
                  kSummaryTotalText, kSummaryDeclassifiedText, kSummaryClassifiedText, kGrandTotalCalc,
                  kGrandDeclassifiedCalc, kGrandClassifiedCalc})
                for (const Item *item : items(*doc, p, element))
                    EXPECT_FALSE(item->text.contains(kEllipsis) || item->text.contains('#'))
                        << element << " '" << item->text.toStdString() << "' page " << p + 1;
    }
}

TEST_F(R08Fit, LongTitlesAndSummaryTextsReadWholeInsideTheirColumns)
{
    const QString title = column("SELECT C.NUMERO_CAMARA || ' - ' || C.DESCRICAO FROM VORAN_MAT.CAMARA C"
                                 " WHERE LENGTH(C.DESCRICAO) = 57")
                              .value(0);
    ASSERT_FALSE(title.isEmpty()) << "the sample has no long chamber title";
    const Document &doc = *line1;
    // The chamber header prints it whole, smaller if need be.
    EXPECT_NE(firstPageWith(doc, kChamberText), -1);
    bool header = false;
    for (int p = 0; p < doc.pageCount(); ++p)
        header = header || texts(doc, p, kChamberText).contains(title);
    EXPECT_TRUE(header) << title.toStdString();
    // The summary: each text stays left of its column's rule, the title reads whole.
    const int summary = firstPageWith(doc, kSummaryChamberLabel);
    ASSERT_GE(summary, 0);
    struct Column
    {
        QLatin1StringView element;
        double rightRule; // mm from the page's left edge
    };
    const Column columns[] = {{kSummaryChamberText, 6.35 + 55.0},
                              {kSummaryConformeParaMemo, 6.35 + 147.4},
                              {kSummaryAnomaliesMemo, 6.35 + 188.6}};
    QString summaryTitle;
    for (int p = summary; p < doc.pageCount(); ++p) {
        for (const Column &c : columns)
            for (const Item *item : items(doc, p, c.element))
                EXPECT_LE(item->x + item->w, c.rightRule + 0.01) << c.element << " '" << item->text.toStdString() << "'";
        for (const Item *item : items(doc, p, kSummaryChamberText))
            summaryTitle += item->text + ' ';
    }
    EXPECT_NE(summaryTitle.indexOf(title), -1) << summaryTitle.toStdString();
}

TEST_F(R08Fit, SummaryRepeatsItsCaptionsAndNoLotTotalStandsAlone)
{
    const Document &doc = *line1;
    // Every page with summary rows shows the summary's captions above them.
    int summaryPages = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const auto rows = items(doc, p, kSummaryTotalText);
        if (rows.empty())
            continue;
        ++summaryPages;
        const auto caption = items(doc, p, kSummaryChamberLabel);
        ASSERT_EQ(caption.size(), 1u) << "page " << p + 1;
        EXPECT_LT(caption.front()->y, rows.front()->y) << "page " << p + 1;
    }
    EXPECT_GT(summaryPages, 1) << "the sample's summary no longer runs onto a second page";
    // A lot's "TOTAL:" always follows a row of the list in its column on its page.
    int totals = 0;
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const Item *total : items(doc, p, kLotTotalCaptionLabel)) {
            ++totals;
            const bool second = total->x >= kSecondColumnX;
            bool rowAbove = false;
            for (const Item *row : items(doc, p, kSideText))
                rowAbove = rowAbove || ((row->x >= kSecondColumnX) == second && row->y < total->y);
            EXPECT_TRUE(rowAbove) << "a TOTAL: alone at the top of its column, page " << p + 1;
        }
    }
    EXPECT_GT(totals, 0);
}
