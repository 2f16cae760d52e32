// R10 printed from its window on the sample plant, read back from the page display list.
#include "r10fixture.h"
#include "reports/r10/r10elements.h"
#include "groupsections.h"
#include "suitefixture.h"

#include "reports/common/legenditems.h"

#include "platform/db/dataset.h"
#include "platform/engine/document.h"
#include "platform/engine/layoutsession.h"
#include "platform/engine/report.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace voran;
using namespace voran::reports::r10;

namespace {

constexpr QRgb kRed = 0xffff0000;
constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kBlack = 0xff000000;

db::Value day(const QDate &d) { return db::Value::fromDate(d); }

// A status as the totals print it: a list of destination codes whole, a condemnation text
// (words, not codes) over 100 characters after its last word within 99 characters, then "…".
QString printedStatus(const QString &status)
{
    if (status.size() <= 100 || !status.contains(QLatin1Char(' ')))
        return status;
    const qsizetype blank = status.left(100).lastIndexOf(QLatin1Char(' '));
    return status.left(blank > 0 ? blank : 99) + QChar(0x2026);
}

// "lote/seq/banda" of every printed half.
QStringList printedHalves(const PrintedReport &report)
{
    QStringList out;
    for (const PrintedHalf &h : halvesOf(report))
        out << h.lote + QLatin1Char('/') + h.seq + QLatin1Char('/') + h.banda;
    return out;
}

// Per page, the chamber whose group header prints there.
std::vector<QString> chamberOfPage(const PrintedReport &report)
{
    std::vector<QString> out(size_t(report.pageCount()));
    for (const PrintedText &t : report.texts(kChamberText))
        out[size_t(t.page)] = t.text;
    return out;
}

// The chamber sections in print order (two chambers may share a title).
using Section = test::GroupSection;
std::vector<Section> sectionsOf(const PrintedReport &report) { return test::groupSections(report.document()); }

} // namespace

// Which halves each "Situação" keeps, against the slaughter records' classification:
// a null result passes neither "Conforme" nor "Não Conforme". Line 5 holds halves of
// every result, null included.
TEST(R10Report, SituationKeepsTheRecordsItNames)
{
    struct Case
    {
        int situacao;
        const char *caption;
        const char *condition;
    };
    const Case cases[] = {
        {0, "Conforme", "R.RESULTADO_CLASSIFICACAO = 'EX'"},
        {1, "Não Conforme", "R.RESULTADO_CLASSIFICACAO <> 'EX'"},
        {2, "Todas", "1 = 1"},
    };
    R10Session session;
    const auto halvesWhere = [&session](const char *condition) {
        QStringList rows = session.column(
            QStringLiteral(
                "SELECT DISTINCT LO.SEQUENCIA || '/' || R.SEQUENCIA_ABATE || '/' || DECODE(I.BANDA, 1, 'A', 'B') "
                "FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H "
                "JOIN VORAN_MAT.CAMARA C ON C.ID_CAMARA = H.ID_CAMARA "
                "JOIN VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I ON I.ID_HISTORICO_ABERTURA_CAMARA = "
                "H.ID_HISTORICO_ABERTURA_CAMARA "
                "JOIN VORAN_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE "
                "JOIN VORAN_PEC.LOTE_ABATE LO ON LO.ID_LOTE_ABATE = R.ID_LOTE_ABATE "
                "WHERE H.ID_LINHA_PRODUCAO = 5 AND H.DATA_ABATE = :D AND C.ATIVO = 1 AND C.TIPO_CAMARA = 'C' AND ")
                + QLatin1String(condition),
            {{QStringLiteral("D"), day(R10Sample::kDay)}});
        rows.sort();
        return rows;
    };
    const QStringList unclassified = halvesWhere("R.RESULTADO_CLASSIFICACAO IS NULL");
    ASSERT_FALSE(unclassified.isEmpty()) << "the sample lost its unclassified halves";

    std::map<int, QStringList> printedBy;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        const QStringList expected = halvesWhere(c.condition);
        ASSERT_FALSE(expected.isEmpty());

        R10Window w(session);
        w.choose(5, R10Sample::kDay, c.situacao);
        QStringList messages;
        const PrintedReport report = w.print(&messages);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        QStringList printed = printedHalves(report);
        printed.sort();
        EXPECT_EQ(printed, expected);
        for (const QString &shown : report.strings(kSituacaoText))
            EXPECT_EQ(shown, QString::fromUtf8(c.caption));
        printedBy[c.situacao] = printed;
    }
    for (const QString &half : unclassified) {
        EXPECT_FALSE(printedBy[0].contains(half));
        EXPECT_FALSE(printedBy[1].contains(half));
        EXPECT_TRUE(printedBy[2].contains(half));
    }
}

// A chamber with more halves than a page holds: the list runs down the left column, then
// the right one, then on under the repeated group header, in the order of lot, sequence
// and side.
TEST(R10Report, ChamberOverPagesFillsLeftColumnThenRight)
{
    R10Session session;
    R10Window w(session);
    w.choose(R10Sample::kLine, R10Sample::kDay);
    const PrintedReport report = w.print();
    const std::vector<QString> chambers = chamberOfPage(report);
    const QString first = chambers.at(0);
    ASSERT_EQ(first, QStringLiteral("1 - Câmara de Resfriamento 01"));

    std::vector<PrintedHalf> halves;
    for (const PrintedHalf &h : halvesOf(report))
        if (chambers[size_t(h.page)] == first)
            halves.push_back(h);
    ASSERT_EQ(halves.size(), 64u);

    // Printed order is the statement's: lot, sequence, side.
    for (size_t i = 1; i < halves.size(); ++i) {
        const PrintedHalf &a = halves[i - 1], &b = halves[i];
        const auto key = [](const PrintedHalf &h) { return std::tuple(h.lote.toInt(), h.seq.toInt(), h.banda); };
        EXPECT_LT(key(a), key(b)) << i;
    }
    // The right column of a page starts only once the left one is full, at the same height.
    std::map<int, std::array<int, 2>> perPage;
    for (const PrintedHalf &h : halves)
        ++perPage[h.page][size_t(h.column)];
    ASSERT_GE(perPage.size(), 2u) << "the chamber fits one page: the sample changed";
    const int fullColumn = perPage.begin()->second[0];
    for (auto it = perPage.begin(); it != perPage.end(); ++it) {
        const bool lastPage = std::next(it) == perPage.end();
        if (!lastPage) {
            EXPECT_EQ(it->second[0], fullColumn);
            EXPECT_EQ(it->second[1], fullColumn);
        } else if (it->second[1] > 0) {
            EXPECT_EQ(it->second[0], fullColumn);
        }
    }
    double leftTop = 1e9, rightTop = 1e9;
    for (const PrintedHalf &h : halves)
        if (h.page == halves.front().page)
            (h.column == 0 ? leftTop : rightTop) = std::min(h.column == 0 ? leftTop : rightTop, h.y);
    EXPECT_DOUBLE_EQ(leftTop, rightTop);
    // Every page of the chamber repeats its header with its opening's data.
    for (const PrintedHalf &h : halves)
        EXPECT_EQ(chambers[size_t(h.page)], first);
}

// A list too long for any page is not moved off the chamber's first page: it starts
// under the first group header (a new page would repeat that header above it).
TEST(R10Report, LongListStartsUnderTheChambersFirstHeader)
{
    R10Session session;
    R10Window w(session);
    w.choose(R10Sample::kLine, R10Sample::kDay);
    const PrintedReport report = w.print();
    const std::vector<PrintedHalf> halves = halvesOf(report);
    ASSERT_FALSE(halves.empty());
    EXPECT_EQ(halves.front().page, 0);
}

// Two openings of one chamber on one date (line 1's chamber 4 opening moved into chamber
// 1): one group header with the first printed opening's dates, a list per opening, the
// totals of the opening printed last and the head count of both.
TEST(R10Report, TwoOpeningsOfOneChamberShareOneHeader)
{
    QTemporaryDir dir;
    const QString path = R10Sample::copy(dir);
    R10Sample::change(path,
                      QStringLiteral("UPDATE \"VORAN_PEC.HISTORICO_ABERTURA_CAMARA\" SET ID_CAMARA = 1 "
                                     "WHERE ID_HISTORICO_ABERTURA_CAMARA = 4"));
    R10Session session(path);
    R10Window w(session);
    w.choose(R10Sample::kLine, R10Sample::kDay);
    const PrintedReport report = w.print();
    const std::vector<QString> chambers = chamberOfPage(report);
    const QString chamber = QStringLiteral("1 - Câmara de Resfriamento 01");

    // Opening 4 holds two halves of lot 902 (sequences 10050 and 10051, side B).
    std::vector<PrintedHalf> halves;
    for (const PrintedHalf &h : halvesOf(report))
        if (chambers[size_t(h.page)] == chamber)
            halves.push_back(h);
    ASSERT_EQ(halves.size(), 66u);
    const auto inOpening4 = [](const PrintedHalf &h) {
        return h.lote == QLatin1String("902") && (h.seq == QLatin1String("10050") || h.seq == QLatin1String("10051"));
    };
    const bool opening4First = inOpening4(halves.front());
    EXPECT_EQ(opening4First ? inOpening4(halves[1]) && !inOpening4(halves[2])
                            : inOpening4(halves[64]) && inOpening4(halves[65]),
              true)
        << "each opening prints its own list, one after the other";

    // The chamber's first header shows the first printed opening's closing time.
    const QString firstClosing =
        opening4First ? QStringLiteral("05/03/2024 11:20:00") : QStringLiteral("05/03/2024 09:50:00");
    QStringList closings;
    for (const PrintedText &t : report.texts(kChamberClosedText))
        if (chambers[size_t(t.page)] == chamber)
            closings << t.text;
    ASSERT_GE(closings.size(), 2);
    EXPECT_EQ(closings.front(), firstClosing);
    for (const PrintedText &t : report.texts(kChamberHeadsText))
        if (chambers[size_t(t.page)] == chamber) {
            EXPECT_EQ(t.text, QStringLiteral("33"));
        }

    // Totals of the last opening only.
    QStringList sums;
    for (const PrintedText &t : report.texts(kTotalsSumCalc))
        if (chambers[size_t(t.page)] == chamber)
            sums << t.text;
    EXPECT_EQ(sums, QStringList{opening4First ? QStringLiteral("64") : QStringLiteral("2")});
}

// The head count of a chamber is half its halves, so an odd number of halves shows a
// half (line 5, company 2: 63 and 3 halves).
TEST(R10Report, HeadCountOfAnOddNumberOfHalvesShowsTheHalf)
{
    R10Session session;
    R10Window w(session);
    w.choose(5, R10Sample::kDay);
    const PrintedReport report = w.print();
    std::set<QString> counts;
    for (const QString &s : report.strings(kChamberHeadsText))
        counts.insert(s);
    EXPECT_EQ(counts, (std::set<QString>{QStringLiteral("31,5"), QStringLiteral("30"), QStringLiteral("1,5")}));
}

// The legend under each chamber's totals: the destinations with a traceability
// classification measured in the opening, by classification; "pH Aceito" and the
// ordinary ranges for maturation 0, "pH Aceito Maturacao" and the maturation ranges for
// any other value, null included; a destination with only a minimum shows ">= ".
TEST(R10Report, LegendFollowsTheOpeningsMaturation)
{
    struct Case
    {
        int line;
        const char *chamber;
        const char *header;
        QStringList rows;
    };
    const Case cases[] = {
        // opening 7, maturation 0
        {2,
         "6 - Câmara de Resfriamento 06",
         "pH Aceito",
         {"CHILE - Chile|>= 5,40 E <= 5,90", "HILTON - Cota Hilton (União Europeia)|>= 5,50 E <= 5,80",
          "UE - União Europeia|<= 6,00"}},
        // opening 5, maturation null
        {2,
         "5 - Câmara de Resfriamento 05",
         "pH Aceito Maturacao",
         {"HILTON - Cota Hilton (União Europeia)|>= 5,50 E <= 5,90", "UE - União Europeia|<= 5,80"}},
        // opening 3, maturation 1
        {1, "2 - Câmara de Resfriamento 02", "pH Aceito Maturacao", {"UE - União Europeia|<= 5,80"}},
        // company 3's opening 12: Russia has only a minimum
        {6, "1 - Câmara de Resfriamento 01", "pH Aceito", {"RUSSIA - Rússia|>= 5,30"}},
    };
    R10Session session;
    std::map<int, std::unique_ptr<PrintedReport>> reports;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("line %1, %2").arg(c.line).arg(QString::fromUtf8(c.chamber)).toStdString());
        auto &report = reports[c.line];
        if (!report) {
            R10Window w(session);
            w.choose(c.line, R10Sample::kDay);
            report = std::make_unique<PrintedReport>(w.print());
        }
        const std::vector<QString> chambers = chamberOfPage(*report);
        QStringList headers, rows;
        for (const PrintedText &t : report->texts(kPhLegendTitleText))
            if (chambers[size_t(t.page)] == QString::fromUtf8(c.chamber))
                headers << t.text;
        const std::vector<PrintedText> names = report->texts(kPhLegendText);
        const std::vector<PrintedText> ranges = report->texts(kPhLegendValueText);
        for (const PrintedText &n : names) {
            if (chambers[size_t(n.page)] != QString::fromUtf8(c.chamber))
                continue;
            QString range;
            for (const PrintedText &r : ranges)
                if (r.page == n.page && qAbs(r.y - n.y) < 0.01)
                    range = r.text;
            rows << n.text + QLatin1Char('|') + range;
        }
        EXPECT_EQ(headers, QStringList{QString::fromUtf8(c.header)});
        EXPECT_EQ(rows, c.rows);
    }
}

// The reasons section counts every anomaly code of every half in the report from the
// pH control point's list as the report shows it: at most 40 characters, so a code cut
// in two counts as its visible part. Codes without a reason are not listed. Rows with
// an anomaly print their "Conforme Para" white on red, the others black on white.
TEST(R10Report, ReasonsCountTheCodesAsTheListShowsThem)
{
    // Lot 1's first animal gets, on side A, the pH anomalies 10 to 22 and 99: a list of 41
    // characters, so 99 (no reason) shows as 9 (a reason).
    QTemporaryDir dir;
    const QString path = R10Sample::copy(dir);
    R10Sample::change(path, QStringLiteral(R"SQL(
WITH A AS (SELECT R.ID_REGISTRO_ABATE FROM "VORAN_PEC.REGISTRO_ABATE" R
             JOIN "VORAN_PEC.LOTE_ABATE" L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
            WHERE L.DATA = '2024-03-05 00:00:00' AND L.SEQUENCIA = 1 AND R.SEQUENCIA_ABATE = 1
              AND R.CODIGO_EMPRESA = 1)
DELETE FROM "VORAN_PEC.HISTORICO_ANOMALIA" WHERE PONTO_CONTROLE = 'PH' AND ID_REGISTRO_ABATE IN (SELECT * FROM A);
WITH A AS (SELECT R.ID_REGISTRO_ABATE FROM "VORAN_PEC.REGISTRO_ABATE" R
             JOIN "VORAN_PEC.LOTE_ABATE" L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
            WHERE L.DATA = '2024-03-05 00:00:00' AND L.SEQUENCIA = 1 AND R.SEQUENCIA_ABATE = 1
              AND R.CODIGO_EMPRESA = 1),
     K(C) AS (VALUES (10), (11), (12), (13), (14), (15), (16), (17), (18), (19), (20), (21), (22), (99))
INSERT INTO "VORAN_PEC.HISTORICO_ANOMALIA" (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, BANDA, PONTO_CONTROLE,
                                            CODIGO_MOTIVO, RESULTADO_CLASSIFICACAO, DATA_HORA)
SELECT 900000 + K.C, A.ID_REGISTRO_ABATE, 'A', 'PH', K.C, 'NE', '2024-03-06 10:30:00' FROM A, K;
)SQL"));
    R10Session session(path);
    R10Window w(session);
    w.choose(R10Sample::kLine, R10Sample::kDay);
    const PrintedReport report = w.print();

    // The anomaly lists written independently: distinct codes at "PH" for the half's side
    // (company 1 classifies sides apart), ascending, joined by commas, cut to 40.
    const QStringList lists = session.column(QStringLiteral(R"SQL(
SELECT (SELECT LISTAGG(X.CODIGO_MOTIVO, ',') WITHIN GROUP (ORDER BY X.CODIGO_MOTIVO)
          FROM (SELECT DISTINCT A.CODIGO_MOTIVO FROM VORAN_PEC.HISTORICO_ANOMALIA A
                 WHERE A.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE AND A.PONTO_CONTROLE = 'PH'
                   AND A.BANDA = DECODE(I.BANDA, 1, 'A', 'B')) X)
  FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H
  JOIN VORAN_MAT.CAMARA C ON C.ID_CAMARA = H.ID_CAMARA
  JOIN VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I ON I.ID_HISTORICO_ABERTURA_CAMARA = H.ID_HISTORICO_ABERTURA_CAMARA
 WHERE H.ID_LINHA_PRODUCAO = 1 AND H.DATA_ABATE = :D AND C.ATIVO = 1 AND C.TIPO_CAMARA = 'C')SQL"),
                                             {{QStringLiteral("D"), day(R10Sample::kDay)}});
    const QStringList known =
        session.column(QStringLiteral("SELECT TO_CHAR(CODIGO) FROM VORAN_PEC.MOTIVO_DESCLASSIFICACAO"));
    std::map<int, int> expected, uncut;
    bool someCut = false;
    for (const QString &full : lists) {
        const QString shown = full.left(40);
        someCut = someCut || shown != full;
        for (const QString &code : shown.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (known.contains(code))
                ++expected[code.toInt()];
        for (const QString &code : full.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (known.contains(code))
                ++uncut[code.toInt()];
    }
    ASSERT_TRUE(someCut);
    ASSERT_GT(expected[9], uncut[9]) << "the cut code is not counted as its visible part";

    std::map<int, int> printed;
    const std::vector<PrintedText> codes = report.texts(kReasonCodeText);
    const std::vector<PrintedText> counts = report.texts(kReasonQuantityText);
    ASSERT_EQ(codes.size(), counts.size());
    int total = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        printed[codes[i].text.toInt()] = counts[i].text.toInt();
        total += counts[i].text.toInt();
    }
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(report.strings(kReasonsSumCalc), QStringList{QString::number(total)});
    EXPECT_EQ(report.strings(kReasonsTitleLabel), QStringList{QStringLiteral("Motivo Desclassificações")});

    int red = 0;
    for (const PrintedHalf &h : halvesOf(report)) {
        const bool anomaly = !h.anomalias.trimmed().isEmpty();
        red += anomaly;
        EXPECT_EQ(h.conformeFill, anomaly ? kRed : kWhite) << h.lote.toStdString() << "/" << h.seq.toStdString();
        if (!h.conformePara.isEmpty()) {
            EXPECT_EQ(h.conformeColor, anomaly ? kWhite : kBlack);
        }
    }
    EXPECT_GT(red, 0);
}

// Without any anomaly at the pH control point there is no reasons section at all, and
// no row prints red.
TEST(R10Report, NoAnomaliesNoReasonsSection)
{
    QTemporaryDir dir;
    const QString path = R10Sample::copy(dir);
    R10Sample::change(path, QStringLiteral("DELETE FROM \"VORAN_PEC.HISTORICO_ANOMALIA\" WHERE PONTO_CONTROLE = 'PH'"));
    R10Session session(path);
    R10Window w(session);
    w.choose(R10Sample::kLine, R10Sample::kDay);
    const PrintedReport report = w.print();
    EXPECT_TRUE(report.strings(kReasonsTitleLabel).isEmpty());
    EXPECT_TRUE(report.strings(kReasonsSumCalc).isEmpty());
    EXPECT_TRUE(report.rects(kReasonShape).empty());
    const std::vector<PrintedHalf> halves = halvesOf(report);
    ASSERT_FALSE(halves.empty());
    for (const PrintedHalf &h : halves)
        EXPECT_EQ(h.conformeFill, kWhite);
}

// The totals count halves by their final destination, the list by their pH destination.
// Line 1's two "IND" halves (pH destination "IND", final destination "UE", no pH anomaly)
// filtered alone print no totals anywhere. The reasons section must still be this run's,
// not what the earlier run left in filter lists 5 and 6.
TEST(R10Report, ReasonsAreThisRunsEvenWhenNoTotalsPrint)
{
    R10Session session;
    R10Window w(session);
    w.choose(R10Sample::kLine, R10Sample::kDay);
    ASSERT_FALSE(w.print().strings(kReasonsTitleLabel).isEmpty()) << "the unfiltered run has reasons";

    w.setFilters(QStringLiteral("IND"), QString(), QString());
    const PrintedReport report = w.print();
    ASSERT_EQ(halvesOf(report).size(), 2u) << "the sample changed";
    ASSERT_TRUE(report.strings(kTotalsTitleLabel).isEmpty()) << "the sample prints totals for IND now";
    EXPECT_EQ(session.clausulaIn(5), QStringList(2, QStringLiteral("IND|1")));
    EXPECT_TRUE(session.clausulaIn(6).isEmpty());
    EXPECT_TRUE(report.strings(kReasonsTitleLabel).isEmpty());
    EXPECT_TRUE(report.strings(kReasonCodeText).isEmpty());
}

// The page header: the filters as chosen ("<Todas>" when blank), only the chosen
// chambers, lots and destinations; the footer's issue date only for a company whose
// parameter says so.
TEST(R10Report, HeaderShowsFiltersAndTheIssueDateSwitch)
{
    R10Session session;
    {
        R10Window w(session);
        w.choose(R10Sample::kLine, R10Sample::kDay);
        const PrintedReport report = w.print();
        for (QLatin1StringView e : {kDestinosFilterLabel, kLotsFilterLabel, kChambersFilterLabel})
            for (const QString &s : report.strings(QLatin1String(e)))
                EXPECT_EQ(s, QStringLiteral("<Todas>")) << e;
        EXPECT_EQ(report.strings(kIssuedCaptionLabel).size(), size_t(report.pageCount()));
        EXPECT_EQ(report.strings(kIssuedVariable).size(), size_t(report.pageCount()));
    }
    {
        R10Window w(session);
        w.choose(R10Sample::kLine, R10Sample::kDay);
        w.setFilters(QStringLiteral("UE\n\nMI"), QStringLiteral(" 1"), QStringLiteral("1002"));
        const PrintedReport report = w.print();
        ASSERT_GT(report.pageCount(), 0);
        EXPECT_EQ(report.strings(kDestinosFilterLabel).value(0), QStringLiteral("UE, MI"));
        EXPECT_EQ(report.strings(kLotsFilterLabel).value(0), QStringLiteral(" 1"));
        EXPECT_EQ(report.strings(kChambersFilterLabel).value(0), QStringLiteral("1002"));
        for (const PrintedText &t : report.texts(kChamberText))
            EXPECT_EQ(t.text, QStringLiteral("2 - Câmara de Resfriamento 02"));
        const std::vector<PrintedHalf> halves = halvesOf(report);
        ASSERT_FALSE(halves.empty());
        for (const PrintedHalf &h : halves) {
            EXPECT_EQ(h.lote, QStringLiteral("1"));
            EXPECT_TRUE(h.habilitacao == QLatin1String("UE") || h.habilitacao == QLatin1String("MI"));
        }
    }
    {
        // Line 5 is company 2, whose parameter does not print the issue date.
        R10Window w(session);
        w.choose(5, R10Sample::kDay);
        const PrintedReport report = w.print();
        EXPECT_TRUE(report.strings(kIssuedCaptionLabel).isEmpty());
        EXPECT_TRUE(report.strings(kIssuedVariable).isEmpty());
        EXPECT_EQ(report.strings(kUserText).value(0), QStringLiteral("VORAN"));
    }
}

// The company logo is read at a window's first run only: a logo changed afterwards shows
// in a new window; one that is not a BMP picture prints no image and no message.
TEST(R10Report, LogoIsReadOncePerWindow)
{
    const auto bmpLiteral = [](const QSize &size, const char *format) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkRed);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, format);
        return QStringLiteral("X'%1'").arg(QString::fromLatin1(bytes.toHex()));
    };
    // Sizes of the pictures the page header printed, one per page.
    const auto logos = [](const PrintedReport &report) {
        std::set<std::pair<int, int>> sizes;
        for (int p = 0; p < report.pageCount(); ++p)
            for (const engine::Item &item : report.document().page(p).items())
                if (item.kind == engine::Item::Image) {
                    const QSize s = report.document().image(item.style).size();
                    sizes.insert({s.width(), s.height()});
                }
        return sizes;
    };
    const auto setLogo = [](const QString &path, const QString &literal) {
        R10Sample::change(
            path, QStringLiteral("UPDATE \"VORAN_FIS.EMPRESA\" SET LOGOTIPO = %1 WHERE CODIGO_EMPRESA = 1").arg(literal));
    };
    QTemporaryDir dir;
    const QString path = R10Sample::copy(dir);
    setLogo(path, bmpLiteral(QSize(30, 60), "BMP"));
    R10Session session(path);

    R10Window first(session);
    first.choose(R10Sample::kLine, R10Sample::kDay);
    using Sizes = std::set<std::pair<int, int>>;
    EXPECT_EQ(logos(first.print()), (Sizes{{30, 60}}));
    setLogo(path, bmpLiteral(QSize(50, 20), "BMP"));
    EXPECT_EQ(logos(first.print()), (Sizes{{30, 60}})) << "read again in the same window";

    R10Window second(session);
    second.choose(R10Sample::kLine, R10Sample::kDay);
    EXPECT_EQ(logos(second.print()), (Sizes{{50, 20}}));

    setLogo(path, bmpLiteral(QSize(50, 20), "PNG"));
    R10Window third(session);
    third.choose(R10Sample::kLine, R10Sample::kDay);
    QStringList messages;
    EXPECT_TRUE(logos(third.print(&messages)).empty());
    EXPECT_TRUE(messages.isEmpty());
}

// The footer's page number with the page count, ending at the printable edge.
TEST(R10Report, FooterPrintsPageOfPages)
{
    R10Session session;
    R10Window w(session);
    w.choose(5, R10Sample::kDay);
    const PrintedReport report = w.print();
    const QStringList numbers = report.strings(kPageNumberVariable);
    ASSERT_EQ(numbers.size(), report.pageCount());
    for (int p = 0; p < report.pageCount(); ++p)
        EXPECT_EQ(numbers[p], QStringLiteral("Página %1 de %2").arg(p + 1).arg(report.pageCount()));
    // Sized to its text once the count is known, growing leftwards from the right edge of
    // its 11.1 mm frame: never cut.
    for (const PrintedText &t : report.texts(kPageNumberVariable)) {
        EXPECT_NEAR(t.x + t.w, 6.35 + 268.6 + 11.1, 0.05);
        EXPECT_GT(t.w, 11.1);
    }
}

// Nothing to report: no message, one blank page.
TEST(R10Report, NothingFoundPrintsOneBlankPage)
{
    R10Session session;
    R10Window w(session);
    w.choose(R10Sample::kLine, QDate(2023, 1, 2));
    QStringList messages;
    const PrintedReport report = w.print(&messages);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(report.pageCount(), 1);
    EXPECT_TRUE(report.strings(kChamberText).isEmpty());
    EXPECT_TRUE(halvesOf(report).empty());
}

namespace {

// One measured half of a line's openings as the records hold it, with what its row must
// print: the side as "A"/"B", the pH destination, the SISBOV number or else the ear tag,
// the pH with two decimals and what the half conforms for (its side's destinations when
// the company classifies sides apart, the whole animal's otherwise, a missing parameters
// row included; the rendering reason for a rendering typification).
struct RecordedHalf
{
    QString camara, lote, seq, banda, habilitacao, sisbov, ph, conformePara, resultado, earTagOnly;
    QString key() const { return lote + QLatin1Char('/') + seq + QLatin1Char('/') + banda; }
};

std::vector<RecordedHalf> recordedHalves(R10Session &session, int line)
{
    const QStringList rows =
        session.column(QStringLiteral(R"SQL(
SELECT C.NUMERO_CAMARA || ' - ' || C.DESCRICAO || '|' || LO.SEQUENCIA || '|' || R.SEQUENCIA_ABATE || '|' ||
       DECODE(I.BANDA, 1, 'A', 'B') || '|' || DA.SIGLA || '|' || NVL(D.NUMERO_DIA, R.NUMERO_BRINCO) || '|' ||
       TO_CHAR(I.VALOR_PH, 'FM990D00') || '|' ||
       SUBSTR(CASE WHEN T.GRAXARIA = 1 THEN T.MOTIVO_DESCLASSIFICACAO
                   ELSE VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(R.ID_REGISTRO_ABATE,
                          CASE WHEN P.UTILIZA_DESCLASSIFICACAO_BANDA = 1 THEN DECODE(I.BANDA, 1, 'A', 'B') ELSE 'AB' END)
              END, 1, 100) || '|' || NVL(R.RESULTADO_CLASSIFICACAO, '-') || '|' || CASE WHEN D.NUMERO_DIA IS NULL THEN 'x' END
  FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H
  JOIN VORAN_MAT.CAMARA C ON C.ID_CAMARA = H.ID_CAMARA
  JOIN VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I ON I.ID_HISTORICO_ABERTURA_CAMARA = H.ID_HISTORICO_ABERTURA_CAMARA
  JOIN VORAN_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE
  JOIN VORAN_PEC.LOTE_ABATE LO ON LO.ID_LOTE_ABATE = R.ID_LOTE_ABATE
  JOIN VORAN_PEC.TIPIFICACAO_GADO T ON T.ID_TIPIFICACAO_GADO = R.ID_TIPIFICACAO
  JOIN VORAN_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_PH, LO.ID_DESTINO_ABATE)
  LEFT JOIN VORAN_PEC.DIA D ON D.ID_DIA = R.ID_DIA
  LEFT JOIN VORAN_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = R.CODIGO_EMPRESA
 WHERE H.ID_LINHA_PRODUCAO = :L AND H.DATA_ABATE = :D AND C.ATIVO = 1 AND C.TIPO_CAMARA = 'C')SQL"),
                       {{QStringLiteral("L"), db::Value::fromInt32(line)}, {QStringLiteral("D"), day(R10Sample::kDay)}});
    std::vector<RecordedHalf> out;
    for (const QString &row : rows) {
        const QStringList f = row.split(QLatin1Char('|'));
        out.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9]});
    }
    return out;
}

QString squeezed(QString s) { return s.remove(QLatin1Char(' ')); }

} // namespace

// Every measured half of a line prints once, under its chamber, with each of its fields:
// a company that classifies sides apart (line 1), one that does not (line 5) and one
// without a parameters row (line 6), whose halves print all the same.
TEST(R10Report, EveryHalfPrintsWithItsFieldsWhateverTheCompanysParameters)
{
    R10Session session;
    bool sawEarTag = false;
    for (const int line : {1, 5, 6}) {
        SCOPED_TRACE(line);
        std::vector<RecordedHalf> recorded = recordedHalves(session, line);
        ASSERT_FALSE(recorded.empty());
        R10Window w(session);
        w.choose(line, R10Sample::kDay);
        QStringList messages;
        const PrintedReport report = w.print(&messages);
        EXPECT_TRUE(messages.isEmpty());
        const std::vector<QString> chambers = chamberOfPage(report);

        // The "Conforme Para" cell shows one line of its text: what it shows must be the
        // start of the half's own status (a cut list ends with "…").
        QStringList want, got;
        std::map<QString, QString> conforme;
        for (const RecordedHalf &h : recorded) {
            const QString key = QStringList({h.camara, h.key(), h.habilitacao, h.sisbov, h.ph}).join(QLatin1Char('|'));
            want << key;
            conforme[key] = squeezed(h.conformePara);
            sawEarTag = sawEarTag || !h.earTagOnly.isEmpty();
        }
        for (const PrintedHalf &h : halvesOf(report)) {
            const QString key =
                QStringList({chambers[size_t(h.page)], h.lote + QLatin1Char('/') + h.seq + QLatin1Char('/') + h.banda,
                             h.habilitacao, h.sisbov, h.ph})
                    .join(QLatin1Char('|'));
            got << key;
            // Whole, or cut after a whole code and marked with "…".
            QString shown = squeezed(h.conformePara);
            const QString status = conforme[key];
            const bool cut = shown.endsWith(QChar(0x2026));
            if (cut)
                shown.chop(1);
            EXPECT_TRUE(cut ? status.startsWith(shown) && shown.size() < status.size() && shown.size() >= 20 : shown == status)
                << key.toStdString() << ": " << shown.toStdString() << " for " << status.toStdString();
        }
        want.sort();
        got.sort();
        EXPECT_EQ(got, want);
    }
    EXPECT_TRUE(sawEarTag) << "the sample has no measured half without a DIA";
}

// The page header's inspection-service line takes the line's SIF and place when it has
// both, else the company's SIF with the line's place, or else the company's city.
TEST(R10Report, InspectionServiceLineHasThreeSources)
{
    struct Case
    {
        int line;
        const char *sif;
    };
    const Case cases[] = {
        {1, "Serviço de Inspeção Federal - 2937 - Barretos - SP"},      // the line's SIF and place
        {5, "Serviço de Inspeção Federal - 4267 - Unidade Rio Verde"},  // the company's SIF, the line's place
        {6, "Serviço de Inspeção Federal - 1811 - Barra do Garças-MT"}, // the company's SIF and city
    };
    R10Session session;
    for (const Case &c : cases) {
        R10Window w(session);
        w.choose(c.line, R10Sample::kDay);
        const QDate before = QDate::currentDate();
        const PrintedReport report = w.print();
        const QDate after = QDate::currentDate();
        const QStringList sif = report.strings(kSifText);
        ASSERT_EQ(sif.size(), report.pageCount()) << c.line;
        for (const QString &s : sif)
            EXPECT_EQ(s, QString::fromUtf8(c.sif)) << c.line;
        if (c.line == 1) { // its company prints the issue date: the day of the print
            const QStringList dates = report.strings(kIssuedVariable);
            EXPECT_FALSE(dates.isEmpty());
            for (const QString &d : dates)
                EXPECT_TRUE(d == before.toString(QStringLiteral("dd/MM/yyyy"))
                            || d == after.toString(QStringLiteral("dd/MM/yyyy")))
                    << d.toStdString();
        }
    }
}

// Each chamber's group header: the opening's dates to the second, its hours open written
// hours:minutes, its maturation box (a null maturation reads as none) and the slaughter
// date; and under the chamber its totals, one row per classification result and status
// text, counted by the halves' final destination.
TEST(R10Report, ChamberHeaderAndTotalsRowByRow)
{
    R10Session session;
    bool sawNullMaturation = false, saw2430 = false;
    for (const int line : {1, 2, 5}) {
        SCOPED_TRACE(line);
        R10Window w(session);
        w.choose(line, R10Sample::kDay);
        const PrintedReport report = w.print();
        const std::vector<QString> chambers = chamberOfPage(report);
        const QStringList openings = session.column(
            QStringLiteral(R"SQL(
SELECT C.NUMERO_CAMARA || ' - ' || C.DESCRICAO || '|' || H.ID_HISTORICO_ABERTURA_CAMARA || '|' ||
       TO_CHAR(H.DATA_FECHAMENTO_CAMARA, 'DD/MM/YYYY HH24:MI:SS') || '|' || TO_CHAR(H.DATA_ABERTURA_CAMARA, 'DD/MM/YYYY HH24:MI:SS') || '|' ||
       TO_CHAR(H.DATA_INICIO_COLETA, 'DD/MM/YYYY HH24:MI:SS') || '|' || TO_CHAR(H.DATA_FIM_COLETA, 'DD/MM/YYYY HH24:MI:SS') || '|' ||
       NVL(TO_CHAR(H.MATURACAO), 'nulo') || '|' ||
       ROUND((H.DATA_ABERTURA_CAMARA - H.DATA_FECHAMENTO_CAMARA) * 1440)
  FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H JOIN VORAN_MAT.CAMARA C ON C.ID_CAMARA = H.ID_CAMARA
 WHERE H.ID_LINHA_PRODUCAO = :L AND H.DATA_ABATE = :D AND C.ATIVO = 1 AND C.TIPO_CAMARA = 'C'
   AND EXISTS (SELECT 1 FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I
                WHERE I.ID_HISTORICO_ABERTURA_CAMARA = H.ID_HISTORICO_ABERTURA_CAMARA))SQL"),
            {{QStringLiteral("L"), db::Value::fromInt32(line)}, {QStringLiteral("D"), day(R10Sample::kDay)}});
        ASSERT_FALSE(openings.isEmpty());
        for (const QString &row : openings) {
            const QStringList f = row.split(QLatin1Char('|'));
            const QString &camara = f[0];
            SCOPED_TRACE(camara.toStdString());
            const int minutes = f[7].toInt();
            const QString hours =
                QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
            saw2430 = saw2430 || hours == QLatin1String("24:30");
            sawNullMaturation = sawNullMaturation || f[6] == QLatin1String("nulo");
            const QString box =
                f[6] == QLatin1String("1") ? QStringLiteral("MATURAÇÃO") : QStringLiteral("SEM MATURAÇÃO");
            struct Field
            {
                QLatin1StringView element;
                QString text;
            };
            const Field fields[] = {{kChamberClosedText, f[2]},
                                    {kChamberOpenedText, f[3]},
                                    {kReadingStartText, f[4]},
                                    {kReadingEndText, f[5]},
                                    {kHoursText, hours},
                                    {kMaturationText, box},
                                    {kSlaughterDateText, QStringLiteral("05/03/2024")}};
            int pages = 0;
            for (int p = 0; p < report.pageCount(); ++p) {
                if (chambers[size_t(p)] != camara)
                    continue;
                ++pages;
                for (const Field &field : fields) {
                    QStringList shown;
                    for (const PrintedText &t : report.textsOnPage(p, QLatin1String(field.element)))
                        shown << t.text;
                    EXPECT_EQ(shown, QStringList{field.text}) << field.element << " page " << p + 1;
                }
            }
            EXPECT_GT(pages, 0);

            // The totals: halves of the opening by result and status, the status being the
            // rendering reason or what the whole animal conforms for.
            QStringList want = session.column(QStringLiteral(R"SQL(
SELECT NVL(S.STATUS, '') || '|' || COUNT(*)
  FROM (SELECT I.RESULTADO_CLASSIFICACAO RESULTADO,
               CASE WHEN T.GRAXARIA = 1 THEN T.MOTIVO_DESCLASSIFICACAO
                    ELSE VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(R.ID_REGISTRO_ABATE, 'AB') END STATUS
          FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I
          JOIN VORAN_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE
          JOIN VORAN_PEC.TIPIFICACAO_GADO T ON T.ID_TIPIFICACAO_GADO = R.ID_TIPIFICACAO
         WHERE I.ID_HISTORICO_ABERTURA_CAMARA = :H) S
 GROUP BY S.RESULTADO, S.STATUS)SQL"),
                                              {{QStringLiteral("H"), db::Value::fromInt32(f[1].toInt())}});
            // Each printed row matches one row of its own: the count, and the whole status,
            // wrapped in its cell (blanks aside: a wrapped line drops the blank it broke at).
            int sum = 0, rowsPrinted = 0;
            const std::vector<PrintedText> statuses = report.texts(kTotalDestinationText);
            const std::vector<PrintedText> counts = report.texts(kTotalQuantityText);
            for (size_t k = 0; k < counts.size(); ++k) {
                const PrintedText &n = counts[k];
                if (chambers[size_t(n.page)] != camara)
                    continue;
                const bool last = k + 1 == counts.size() || counts[k + 1].page != n.page;
                const double nextY = last ? 1e9 : counts[k + 1].y;
                QString status;
                for (const PrintedText &s : statuses)
                    if (s.page == n.page && s.y > n.y - 0.01 && s.y < nextY - 0.01) {
                        status += s.text;
                        EXPECT_LE(s.x + s.w, 6.35 + 41.5 + 0.01) << "'" << s.text.toStdString() << "' crosses its cell";
                    }
                status.remove(QLatin1Char(' '));
                ++rowsPrinted;
                sum += n.text.toInt();
                const auto match = std::find_if(want.begin(), want.end(), [&](const QString &w) {
                    return w.section(QLatin1Char('|'), 1) == n.text
                        && printedStatus(w.section(QLatin1Char('|'), 0, 0)).remove(QLatin1Char(' ')) == status;
                });
                EXPECT_NE(match, want.end()) << status.toStdString() << "|" << n.text.toStdString();
                if (match != want.end())
                    want.erase(match);
            }
            EXPECT_GT(rowsPrinted, 0);
            EXPECT_TRUE(want.isEmpty()) << want.join(QLatin1Char('\n')).toStdString();
            QStringList sums;
            for (const PrintedText &t : report.texts(kTotalsSumCalc))
                if (chambers[size_t(t.page)] == camara)
                    sums << t.text;
            EXPECT_EQ(sums, QStringList{QString::number(sum)});
        }
    }
    EXPECT_TRUE(saw2430 && sawNullMaturation) << "the sample lost its 24:30 opening or its null maturation";
}

// The reasons section of companies that do not classify sides apart: each half carcass
// counts the whole animal's codes at the pH control point.
TEST(R10Report, ReasonsOfAWholeAnimalCompany)
{
    R10Session session;
    bool sawReasons = false;
    for (const int line : {5, 6}) {
        SCOPED_TRACE(line);
        const QStringList lists = session.column(
            QStringLiteral(R"SQL(
SELECT (SELECT LISTAGG(X.CODIGO_MOTIVO, ',') WITHIN GROUP (ORDER BY X.CODIGO_MOTIVO)
          FROM (SELECT DISTINCT A.CODIGO_MOTIVO FROM VORAN_PEC.HISTORICO_ANOMALIA A
                 WHERE A.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE AND A.PONTO_CONTROLE = 'PH' AND A.BANDA = 'AB') X)
  FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H
  JOIN VORAN_MAT.CAMARA C ON C.ID_CAMARA = H.ID_CAMARA
  JOIN VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I ON I.ID_HISTORICO_ABERTURA_CAMARA = H.ID_HISTORICO_ABERTURA_CAMARA
 WHERE H.ID_LINHA_PRODUCAO = :L AND H.DATA_ABATE = :D AND C.ATIVO = 1 AND C.TIPO_CAMARA = 'C')SQL"),
            {{QStringLiteral("L"), db::Value::fromInt32(line)}, {QStringLiteral("D"), day(R10Sample::kDay)}});
        const QStringList known =
            session.column(QStringLiteral("SELECT TO_CHAR(CODIGO) FROM VORAN_PEC.MOTIVO_DESCLASSIFICACAO"));
        std::map<QString, int> expected;
        for (const QString &list : lists)
            for (const QString &code : list.left(40).split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (known.contains(code))
                    ++expected[code];
        sawReasons = sawReasons || !expected.empty();

        R10Window w(session);
        w.choose(line, R10Sample::kDay);
        const PrintedReport report = w.print();
        std::map<QString, int> printed;
        const std::vector<PrintedText> codes = report.texts(kReasonCodeText);
        const std::vector<PrintedText> counts = report.texts(kReasonQuantityText);
        ASSERT_EQ(codes.size(), counts.size());
        for (size_t i = 0; i < codes.size(); ++i)
            printed[codes[i].text] = counts[i].text.toInt();
        EXPECT_EQ(printed, expected);
        EXPECT_EQ(report.strings(kReasonsTitleLabel).isEmpty(), expected.empty());
    }
    EXPECT_TRUE(sawReasons) << "no pH anomaly on lines 5 and 6";
}

// The lots of a chamber's header under the situation and the destination and lot
// filters: the lots of its first opening's halves that pass them.
TEST(R10Report, LotNumbersFollowTheSituationAndTheFilters)
{
    struct Case
    {
        int situacao;
        QString destinos, lotes;
        QString condition; // on R, LO and DA
    };
    R10Session session;
    // A destination some of line 5's halves were measured against, and its second lot.
    const QString sigla =
        session
            .column(QStringLiteral(
                "SELECT MIN(DA.SIGLA) FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H"
                "  JOIN VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I ON I.ID_HISTORICO_ABERTURA_CAMARA = "
                "H.ID_HISTORICO_ABERTURA_CAMARA"
                "  JOIN VORAN_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE"
                "  JOIN VORAN_PEC.LOTE_ABATE LO ON LO.ID_LOTE_ABATE = R.ID_LOTE_ABATE"
                "  JOIN VORAN_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_PH, LO.ID_DESTINO_ABATE)"
                " WHERE H.ID_LINHA_PRODUCAO = 5"))
            .value(0);
    ASSERT_FALSE(sigla.isEmpty());
    const Case cases[] = {
        {2, {}, {}, QStringLiteral("1 = 1")},
        {0, {}, {}, QStringLiteral("R.RESULTADO_CLASSIFICACAO = 'EX'")},
        {1, {}, {}, QStringLiteral("R.RESULTADO_CLASSIFICACAO <> 'EX'")},
        {2, sigla + QStringLiteral("\nIND"), {}, QStringLiteral("DA.SIGLA IN ('%1', 'IND')").arg(sigla)},
        {2, {}, QStringLiteral("2\n9"), QStringLiteral("LO.SEQUENCIA IN (2, 9)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.condition.toStdString());
        R10Window w(session);
        w.choose(5, R10Sample::kDay, c.situacao);
        w.setFilters(c.destinos, c.lotes, QString());
        const PrintedReport report = w.print();
        const std::vector<QString> chambers = chamberOfPage(report);
        // Read on each chamber's first page (a following page repeats its header).
        std::map<QString, QStringList> printed;
        std::set<QString> done;
        for (int p = 0; p < report.pageCount(); ++p) {
            const QString &camara = chambers[size_t(p)];
            if (!done.insert(camara).second)
                continue;
            for (const PrintedText &t : report.textsOnPage(p, kLotText))
                printed[camara] << t.text;
        }
        std::map<QString, QStringList> expected;
        const QStringList rows = session.column(QStringLiteral(R"SQL(
SELECT DISTINCT C.NUMERO_CAMARA || ' - ' || C.DESCRICAO || '|' || LPAD(LO.SEQUENCIA, 6, '0')
  FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H
  JOIN VORAN_MAT.CAMARA C ON C.ID_CAMARA = H.ID_CAMARA
  JOIN VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I ON I.ID_HISTORICO_ABERTURA_CAMARA = H.ID_HISTORICO_ABERTURA_CAMARA
  JOIN VORAN_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE
  JOIN VORAN_PEC.LOTE_ABATE LO ON LO.ID_LOTE_ABATE = R.ID_LOTE_ABATE
  JOIN VORAN_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_PH, LO.ID_DESTINO_ABATE)
 WHERE H.ID_LINHA_PRODUCAO = 5 AND H.DATA_ABATE = :D AND C.ATIVO = 1 AND C.TIPO_CAMARA = 'C' AND )SQL")
                                                    + c.condition,
                                                {{QStringLiteral("D"), day(R10Sample::kDay)}});
        for (const QString &row : rows)
            expected[row.section(QLatin1Char('|'), 0, 0)] << QString::number(row.section(QLatin1Char('|'), 1).toInt());
        for (auto &[camara, lots] : expected)
            std::sort(lots.begin(), lots.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(printed, expected);
    }
}

// A chamber's lot numbers print seven to a row, left to right, right-aligned in their
// 5.6 mm columns; a zero prints blank.
TEST(R10LotNumbers, PrintSevenToARowAndZeroBlank)
{
    QFile file(QStringLiteral(":/r10/template/r10_lotes.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray json = file.readAll();
    // Printed on its own: the template declares the pipeline the main report owns.
    const QByteArray pipeline = "\"pipeline\": \"" + QByteArray(kLotsPipeline.data()) + '"';
    json.replace(pipeline, pipeline + ", \"pipelines\": [\"" + kLotsPipeline.data() + "\"]");
    auto lots = engine::Report::fromJson(json);
    db::DataSet data;
    std::vector<db::FieldDef> fields(1);
    fields[0].name = QStringLiteral("LOTE");
    fields[0].kind = db::Value::Kind::Int32;
    std::vector<db::Value> cells;
    for (int lot : {2, 0, 4, 6, 7, 9, 10, 13, 21})
        cells.push_back(db::Value::fromInt32(lot));
    data.reset(fields, cells);
    lots->setPipeline(kLotsPipeline, &data);
    const auto doc = engine::layout(*lots);
    std::vector<const engine::Item *> printed;
    for (const engine::Item &item : doc->page(0).items())
        if (doc->elementName(item.element) == kLotText && item.kind == engine::Item::Text)
            printed.push_back(&item);
    const QStringList want = {QStringLiteral("2"), QStringLiteral("4"),  QStringLiteral("6"),  QStringLiteral("7"),
                              QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("13"), QStringLiteral("21")};
    ASSERT_EQ(printed.size(), size_t(want.size()));
    const int positions[] = {0, 2, 3, 4, 5, 6, 7, 8}; // position among the nine rows
    for (size_t i = 0; i < printed.size(); ++i) {
        const int slot = positions[i];
        EXPECT_EQ(printed[i]->text, want[int(i)]);
        EXPECT_NEAR(printed[i]->y, 6.35 + (slot / 7) * 4.8 + 0.5, 0.01) << i;
        EXPECT_NEAR(printed[i]->x + printed[i]->w, 3.8 + (slot % 7) * 5.588 + 0.8 + 3.2, 0.01) << i;
    }
}

// The half-carcass list keeps every cell's text inside its cell: the SISBOV whole (in
// a smaller font when needed), the anomaly codes from the first one and, where a cell
// cannot hold its list, a cut after a whole code marked with "…"; 30 rows a column.
TEST(R10Report, CellsPrintCodesWholeAndMarkWhatTheyCannotHold)
{
    // Lot 1's first animal gets, on side A, the pH anomalies 10 to 22 and 99, more
    // than its cell holds.
    QTemporaryDir dir;
    const QString path = R10Sample::copy(dir);
    R10Sample::change(path, QStringLiteral(R"SQL(
WITH A AS (SELECT R.ID_REGISTRO_ABATE FROM "VORAN_PEC.REGISTRO_ABATE" R
             JOIN "VORAN_PEC.LOTE_ABATE" L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
            WHERE L.DATA = '2024-03-05 00:00:00' AND L.SEQUENCIA = 1 AND R.SEQUENCIA_ABATE = 1
              AND R.CODIGO_EMPRESA = 1),
     K(C) AS (VALUES (10), (11), (12), (13), (14), (15), (16), (17), (18), (19), (20), (21), (22), (99))
INSERT INTO "VORAN_PEC.HISTORICO_ANOMALIA" (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, BANDA, PONTO_CONTROLE,
                                            CODIGO_MOTIVO, RESULTADO_CLASSIFICACAO, DATA_HORA)
SELECT 910000 + K.C, A.ID_REGISTRO_ABATE, 'A', 'PH', K.C, 'NE', '2024-03-06 10:30:00' FROM A, K;
)SQL"));
    R10Session session(path);
    R10Window w(session);
    w.choose(R10Sample::kLine, R10Sample::kDay);
    const PrintedReport report = w.print();
    const engine::Document &doc = report.document();
    const QChar ellipsis(0x2026);

    // Each text lies inside the cell drawn around it in its row (cells as the template
    // draws them: x from, x to).
    struct Cell
    {
        QLatin1StringView text, shape;
    };
    const Cell cells[] = {{kSisbovText, kSisbovCellShape},
                          {kHalfConformeParaText, kHalfConformeParaShape},
                          {kHalfAnomaliesText, kAnomaliesCellShape}};
    for (const Cell &c : cells) {
        const std::vector<PrintedRect> shapes = report.rects(QString::fromLatin1(c.shape));
        const std::vector<PrintedText> texts = report.texts(QString::fromLatin1(c.text));
        ASSERT_FALSE(texts.empty()) << c.text;
        for (const PrintedText &t : texts) {
            const PrintedRect *cell = nullptr;
            for (const PrintedRect &r : shapes)
                if (r.page == t.page && t.y >= r.y - 0.01 && t.y < r.y + r.h && t.x >= r.x - 1 && t.x < r.x + r.w)
                    cell = &r;
            ASSERT_TRUE(cell) << c.text << " \"" << t.text.toStdString() << "\" has no cell";
            EXPECT_GE(t.x, cell->x) << c.text << " \"" << t.text.toStdString() << "\"";
            EXPECT_LE(t.x + t.w, cell->x + cell->w) << c.text << " \"" << t.text.toStdString() << "\"";
            EXPECT_LE(t.y + t.h, cell->y + cell->h + 0.01) << c.text << " \"" << t.text.toStdString() << "\"";
        }
    }

    // SISBOV: every printed number is a whole one of the halves printed, read apart.
    const QStringList numbers = session.column(QStringLiteral(R"SQL(
SELECT NVL(D.NUMERO_DIA, R.NUMERO_BRINCO)
  FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H
  JOIN VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I ON I.ID_HISTORICO_ABERTURA_CAMARA = H.ID_HISTORICO_ABERTURA_CAMARA
  JOIN VORAN_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE
  LEFT JOIN VORAN_PEC.DIA D ON D.ID_DIA = R.ID_DIA
 WHERE H.ID_LINHA_PRODUCAO = 1 AND H.DATA_ABATE = :D)SQL"),
                                               {{QStringLiteral("D"), day(R10Sample::kDay)}});
    const std::set<QString> known(numbers.begin(), numbers.end());
    int shrunk = 0;
    for (const PrintedText &t : report.texts(kSisbovText)) {
        EXPECT_TRUE(known.count(t.text)) << "\"" << t.text.toStdString() << "\" is not a whole SISBOV";
        for (const engine::Item &item : doc.page(t.page).items())
            if (doc.elementName(item.element) == kSisbovText && item.text == t.text && item.y == float(t.y)) {
                const double size = doc.font(doc.style(item.style).font).pointSize;
                EXPECT_GE(size, 5.0);
                shrunk += size < 7.0;
            }
    }
    EXPECT_GT(shrunk, 0) << "the sample's 15-digit numbers need a smaller font";

    // The long anomaly list: from its first code, cut after a whole code, then "…".
    const QString full = QStringLiteral("10,11,12,13,14,15,16,17,18,19,20,21,22,99").left(40);
    bool seen = false;
    for (const PrintedHalf &h : halvesOf(report)) {
        if (!h.anomalias.startsWith(QLatin1String("10,")))
            continue;
        seen = true;
        ASSERT_TRUE(h.anomalias.endsWith(ellipsis)) << h.anomalias.toStdString();
        const QString kept = h.anomalias.chopped(1);
        EXPECT_TRUE(full.startsWith(kept)) << kept.toStdString();
        EXPECT_TRUE(kept.endsWith(QLatin1Char(','))) << kept.toStdString();
    }
    EXPECT_TRUE(seen);
    // Every cut "Conforme Para" ends after a whole code; short ones print whole.
    for (const PrintedHalf &h : halvesOf(report)) {
        EXPECT_FALSE(h.conformePara.startsWith(QLatin1Char(','))) << h.conformePara.toStdString();
        if (h.conformePara.endsWith(ellipsis)) {
            // A list of codes is cut after its separator; a sentence after a whole word.
            const QString kept = h.conformePara.chopped(1);
            EXPECT_FALSE(kept.endsWith(QLatin1Char(' '))) << h.conformePara.toStdString();
            if (!kept.contains(QLatin1Char(' '))) {
                EXPECT_TRUE(kept.endsWith(QLatin1Char(',')) || kept.endsWith(QLatin1Char('/'))
                            || kept.endsWith(QLatin1Char('-')))
                    << h.conformePara.toStdString();
            }
        }
    }
    // Still 30 rows a column on a full page.
    std::map<std::pair<int, int>, int> perColumn;
    for (const PrintedHalf &h : halvesOf(report))
        ++perColumn[{h.page, h.column}];
    int most = 0;
    for (const auto &[where, n] : perColumn)
        most = std::max(most, n);
    EXPECT_LE(most, 30);
}

// Halves alike in all but their lot and sequence still count apart when the lot has three
// digits and the sequence five: the totals key each half by both, printed in full.
TEST(R10Report, TotalsCountHalvesOfWideLotsAndSequencesApart)
{
    QTemporaryDir dir;
    const QString path = R10Sample::copy(dir);
    // Every half of lot 902 without a DIA and with the same pH: only lot and sequence
    // tell them apart.
    R10Sample::change(path, QStringLiteral(R"SQL(
UPDATE "VORAN_PEC.REGISTRO_ABATE" SET ID_DIA = NULL
 WHERE ID_LOTE_ABATE IN (SELECT ID_LOTE_ABATE FROM "VORAN_PEC.LOTE_ABATE" WHERE SEQUENCIA = 902);
UPDATE "VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM" SET VALOR_PH = 5.55, RESULTADO_CLASSIFICACAO = 'EX'
 WHERE ID_REGISTRO_ABATE IN (SELECT R.ID_REGISTRO_ABATE FROM "VORAN_PEC.REGISTRO_ABATE" R
                              JOIN "VORAN_PEC.LOTE_ABATE" L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
                             WHERE L.SEQUENCIA = 902))SQL"));
    R10Session session(path);
    R10Window w(session);
    w.choose(R10Sample::kLine, R10Sample::kDay);
    const PrintedReport report = w.print();
    const std::vector<QString> chambers = chamberOfPage(report);
    // Each chamber that one opening of line 1 fills: its total is the opening's halves.
    const QStringList openings = session.column(QStringLiteral(R"SQL(
SELECT C.NUMERO_CAMARA || ' - ' || C.DESCRICAO || '|' || COUNT(*)
  FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H
  JOIN VORAN_MAT.CAMARA C ON C.ID_CAMARA = H.ID_CAMARA
  JOIN VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I ON I.ID_HISTORICO_ABERTURA_CAMARA = H.ID_HISTORICO_ABERTURA_CAMARA
 WHERE H.ID_LINHA_PRODUCAO = 1 AND H.DATA_ABATE = :D
   AND (SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H2
         WHERE H2.ID_CAMARA = H.ID_CAMARA AND H2.DATA_ABATE = H.DATA_ABATE
           AND H2.ID_LINHA_PRODUCAO = H.ID_LINHA_PRODUCAO) = 1
   AND EXISTS (SELECT 1 FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I2
                JOIN VORAN_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = I2.ID_REGISTRO_ABATE
                JOIN VORAN_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
               WHERE I2.ID_HISTORICO_ABERTURA_CAMARA = H.ID_HISTORICO_ABERTURA_CAMARA AND L.SEQUENCIA = 902)
 GROUP BY C.NUMERO_CAMARA || ' - ' || C.DESCRICAO)SQL"),
                                                {{QStringLiteral("D"), day(R10Sample::kDay)}});
    ASSERT_FALSE(openings.isEmpty()) << "no opening holds halves of lot 902";
    for (const QString &o : openings) {
        const QString camara = o.section(QLatin1Char('|'), 0, 0);
        QStringList sums;
        for (const PrintedText &t : report.texts(kTotalsSumCalc))
            if (chambers[size_t(t.page)] == camara)
                sums << t.text;
        EXPECT_EQ(sums, QStringList{o.section(QLatin1Char('|'), 1)}) << camara.toStdString();
    }
}

// Two chambers of line 1 share number and description (line 1's second chamber renamed as
// its first, on a copy): each prints the head count of its own halves, from the records,
// not the sum of both.
TEST(R10Report, TwinChambersCountTheirOwnHalves)
{
    QTemporaryDir dir;
    const QString path = R10Sample::copy(dir);
    R10Sample::change(path,
                      QStringLiteral("UPDATE \"VORAN_MAT.CAMARA\" SET NUMERO_CAMARA = 1, DESCRICAO = "
                                     "(SELECT DESCRICAO FROM \"VORAN_MAT.CAMARA\" WHERE ID_CAMARA = 1) "
                                     "WHERE ID_CAMARA = 2"));
    R10Session session(path);
    const QStringList counts = session.column(QStringLiteral(R"SQL(
SELECT C.NUMERO_CAMARA || ' - ' || C.DESCRICAO || '|' || COUNT(*)
  FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I
  JOIN VORAN_PEC.HISTORICO_ABERTURA_CAMARA H ON H.ID_HISTORICO_ABERTURA_CAMARA = I.ID_HISTORICO_ABERTURA_CAMARA
  JOIN VORAN_MAT.CAMARA C ON C.ID_CAMARA = H.ID_CAMARA
 WHERE H.ID_LINHA_PRODUCAO = 1 AND H.DATA_ABATE = :D AND C.ATIVO = 1 AND C.TIPO_CAMARA = 'C'
 GROUP BY C.ID_CAMARA, C.NUMERO_CAMARA, C.DESCRICAO)SQL"),
                                              {{QStringLiteral("D"), day(R10Sample::kDay)}});
    QStringList want;
    std::map<QString, int> perTitle;
    for (const QString &row : counts) {
        const int halves = row.section(QLatin1Char('|'), 1).toInt();
        const QString title = row.section(QLatin1Char('|'), 0, 0);
        want << title + QLatin1Char('|')
                + (halves % 2 ? QStringLiteral("%1,5").arg(halves / 2) : QString::number(halves / 2));
        ++perTitle[title];
    }
    ASSERT_TRUE(std::any_of(perTitle.begin(), perTitle.end(), [](const auto &t) { return t.second == 2; }))
        << "no twin chambers";

    R10Window w(session);
    w.choose(R10Sample::kLine, R10Sample::kDay);
    const PrintedReport report = w.print();
    QStringList got;
    for (const Section &s : sectionsOf(report)) {
        const QStringList shown = test::texts(report.document(), s.pages, kChamberHeadsText);
        ASSERT_FALSE(shown.isEmpty()) << s.title.toStdString();
        EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), 1) << s.title.toStdString();
        got << s.title + QLatin1Char('|') + shown.front();
    }
    want.sort();
    got.sort();
    EXPECT_EQ(got, want);
}

// Sequences of 10000 and more, without a DIA: every half listed is counted once in its
// chamber's totals (lot numbers and sequences formatted as text look alike from there on).
TEST(R10Report, TotalsCountEveryHalfListedWhateverItsSequence)
{
    QTemporaryDir dir;
    const QString path = R10Sample::copy(dir);
    R10Sample::change(path,
                      QStringLiteral("UPDATE \"VORAN_PEC.REGISTRO_ABATE\" SET SEQUENCIA_ABATE = "
                                     "SEQUENCIA_ABATE + 10000, ID_DIA = NULL WHERE CODIGO_EMPRESA = 1"));
    R10Session session(path);
    const QStringList items = session.column(QStringLiteral(R"SQL(
SELECT COUNT(*)
  FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I
  JOIN VORAN_PEC.HISTORICO_ABERTURA_CAMARA H ON H.ID_HISTORICO_ABERTURA_CAMARA = I.ID_HISTORICO_ABERTURA_CAMARA
  JOIN VORAN_MAT.CAMARA C ON C.ID_CAMARA = H.ID_CAMARA
 WHERE H.ID_LINHA_PRODUCAO = 1 AND H.DATA_ABATE = :D AND C.ATIVO = 1 AND C.TIPO_CAMARA = 'C')SQL"),
                                             {{QStringLiteral("D"), day(R10Sample::kDay)}});
    R10Window w(session);
    w.choose(R10Sample::kLine, R10Sample::kDay);
    const PrintedReport report = w.print();
    const std::vector<PrintedHalf> halves = halvesOf(report);
    ASSERT_EQ(QStringList{QString::number(halves.size())}, items);
    int sum = 0;
    for (const Section &s : sectionsOf(report)) {
        SCOPED_TRACE(s.title.toStdString());
        const auto listed =
            std::count_if(halves.begin(), halves.end(), [&s](const PrintedHalf &h) { return s.pages.contains(h.page); });
        // One opening of line 1 per chamber in the sample: its totals are the chamber's.
        EXPECT_EQ(test::texts(report.document(), s.pages, kTotalsSumCalc), QStringList{QString::number(listed)});
        for (const QString &n : test::texts(report.document(), s.pages, kTotalQuantityText))
            sum += n.toInt();
    }
    EXPECT_EQ(sum, int(halves.size()));
}

// The plant's zone skipped local midnight on 04/11/2018 (daylight saving began at 00:00):
// the day's openings print their halves, and a closing at 00:30 that night prints whole.
TEST(R10Report, DaylightSavingDayPrintsItsHalvesAndTheNightsClosingTime)
{
    PlantTimeZone zone;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plant.db"));
    writeDaylightSavingPlant(path);
    R10Session session(path);
    for (const QDate &date : {kDaylightSavingDay.addDays(-1), kDaylightSavingDay}) {
        const QString shown = date.toString(QStringLiteral("dd/MM/yyyy"));
        SCOPED_TRACE(shown.toStdString());
        const QStringList items = session.column(QStringLiteral(R"SQL(
SELECT COUNT(*)
  FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I
  JOIN VORAN_PEC.HISTORICO_ABERTURA_CAMARA H ON H.ID_HISTORICO_ABERTURA_CAMARA = I.ID_HISTORICO_ABERTURA_CAMARA
  JOIN VORAN_MAT.CAMARA C ON C.ID_CAMARA = H.ID_CAMARA
 WHERE H.ID_LINHA_PRODUCAO = 1 AND TO_CHAR(H.DATA_ABATE, 'DD/MM/YYYY') = :D AND C.ATIVO = 1 AND C.TIPO_CAMARA = 'C')SQL"),
                                                 {{QStringLiteral("D"), db::Value::fromText(shown)}});
        ASSERT_NE(items, QStringList{QStringLiteral("0")});
        R10Window w(session);
        w.choose(R10Sample::kLine, date);
        QStringList messages;
        const PrintedReport report = w.print(&messages);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(QStringList{QString::number(halvesOf(report).size())}, items);
        for (int p = 0; p < report.pageCount(); ++p)
            EXPECT_EQ(test::texts(report.document(), {p}, kSlaughterDateText), QStringList{shown}) << "page " << p + 1;
        if (date < kDaylightSavingDay) {
            const std::vector<Section> sections = sectionsOf(report);
            ASSERT_FALSE(sections.empty());
            EXPECT_EQ(sections.front().title, QStringLiteral("1 - Câmara de Resfriamento 01"));
            const QStringList closings = test::texts(report.document(), sections.front().pages, kChamberClosedText);
            ASSERT_FALSE(closings.isEmpty());
            for (const QString &c : closings)
                EXPECT_EQ(c, QStringLiteral("04/11/2018 00:30:00"));
        }
    }
}
