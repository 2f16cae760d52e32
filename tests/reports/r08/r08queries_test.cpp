// The R08 statements on the sample plant: what each returns for the situations the
// report has to get right. The window and the report are left out here.
#include "r08fixture.h"

#include "reports/common/sqlresource.h"

#include "session/U_VORAN7.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"

#include <QRegularExpression>
#include <QSet>

using namespace voran;

namespace {

// The two flags the report queries receive.
struct Filters
{
    // 1 applies the session's list of destinations (key 3) or of lots (key 4), and 0 leaves that
    // list unread.
    double procedencia = 0;
    double lote = 0;
};

// Runs single statements of the report on the session's connection. Most tests take the day's
// chambers from Q_Relatorio and then query each chamber, the way the report's sections and their
// lists hang together.
class R08Queries : public R08Sample
{
protected:
    void SetUp() override
    {
        // The filter and legend lists live in the session, which outlasts a single test, so every
        // list filled below is emptied first. Key 1, the chamber list, has no flag to switch it
        // off: two chambers left there by one test would narrow Q_Relatorio for the next.
        for (int key : {1, 3, 4, 5, 6, 7})
            session::DeleteClausulaIn(connection(), key);
    }

    // Takes the text from the SQL resource by the statement's name, so the tests run that text and
    // not a copy of it. Binds go by name, and a statement without any gets an empty list.
    static db::DataSet run(const char *statement, const std::vector<std::pair<QString, db::Value>> &binds)
    {
        db::Query q(connection());
        q.setSql(reports::sqlLines(QStringLiteral(":/r08/sql/%1.sql").arg(QLatin1String(statement))));
        for (const auto &[name, value] : binds)
            q.setParam(name, value);
        return q.open();
    }
    // Only the two flags travel as binds. The values to filter by must already be in the session's
    // lists, put there with InsertClausulaIn.
    static db::DataSet relatorio(double line, const QDate &date = kDay, Filters f = {})
    {
        return run("Q_Relatorio",
                   {{"ID_LINHA_PRODUCAO", db::Value::fromDouble(line)},
                    {"DATA_ABATE", db::Value::fromDate(date)},
                    {"filtrarProcedencia", db::Value::fromDouble(f.procedencia)},
                    {"FILTRARLOTE", db::Value::fromDouble(f.lote)}});
    }
    // Q_Classificado or Q_Lotes for one chamber, with the values the group header uses.
    static db::DataSet chamber(const char *statement, double idCamara, double line, Filters f = {})
    {
        return run(statement,
                   {{"ID_CAMARA", db::Value::fromDouble(idCamara)},
                    {"ID_LINHA_PRODUCAO", db::Value::fromDouble(line)},
                    {"DATA_ABATE", db::Value::fromDate(kDay)},
                    {"filtrarProcedencia", db::Value::fromDouble(f.procedencia)},
                    {"FILTRARLOTE", db::Value::fromDouble(f.lote)}});
    }
    // Each chamber once, in the order Q_Relatorio first names it, even if several rows carry it.
    // It runs with both flags at 0, so only the chamber list of key 1 can narrow it.
    static QList<double> chambers(double line)
    {
        db::DataSet r = relatorio(line);
        QList<double> ids;
        for (r.first(); !r.eof(); r.next())
            if (!ids.contains(r.value("ID_CAMARA").toDouble()))
                ids << r.value("ID_CAMARA").toDouble();
        return ids;
    }
    // "lot/sequence/band" of every half a chamber lists.
    static QStringList halves(double idCamara, double line, Filters f = {})
    {
        db::DataSet r = chamber("Q_Classificado", idCamara, line, f);
        QStringList out;
        for (r.first(); !r.eof(); r.next())
            out << QStringLiteral("%1/%2/%3")
                       .arg(r.value("SEQ_LOTE").toString(), r.value("SEQUENCIA_ABATE").toString(),
                            r.value("BANDA").toString());
        return out;
    }
    // An invalid QVariant means that no row came back. Values arrive as text, so a caller compares
    // with "1" and not with 1, and a statement that must tell a null from a missing row has to
    // turn the null into a text itself.
    static QVariant one(const QString &sql, const std::vector<std::pair<QString, db::Value>> &binds = {})
    {
        const QStringList c = column(sql, binds);
        return c.isEmpty() ? QVariant() : QVariant(c.first());
    }
};

TEST_F(R08Queries, BandsFollowTheCompanysParameter)
{
    struct Case
    {
        double line;
        QSet<QString> bands;
    };
    const Case cases[] = {
        {kLine1, {"A", "B"}}, // UTILIZA_DESCLASSIFICACAO_BANDA = 1
        {kLine5, {"AB"}},     // 0
        {kLine6, {"AB"}},     // no parameters row
    };
    for (const Case &c : cases) {
        // Gathered over all chambers of the line and compared as a whole set, so a band that is
        // missing fails just as a wrong one does.
        QSet<QString> bands;
        QStringList animals;
        for (double id : chambers(c.line)) {
            db::DataSet r = chamber("Q_Classificado", id, c.line);
            for (r.first(); !r.eof(); r.next()) {
                bands << r.value("BANDA").toString();
                // The key leaves the band out, so two rows of one animal give the same text. That
                // is expected where the sides are apart, which is why the count below is checked
                // for "AB" only: there, a second row would make the list longer than its set.
                animals << QStringLiteral("%1/%2").arg(r.value("SEQ_LOTE").toString(),
                                                       r.value("SEQUENCIA_ABATE").toString());
            }
        }
        EXPECT_EQ(bands, c.bands) << "line " << c.line;
        if (c.bands == QSet<QString>{"AB"}) {
            // One row per animal, in the chamber of its side A.
            EXPECT_EQ(QSet<QString>(animals.begin(), animals.end()).size(), animals.size()) << "line " << c.line;
        }
    }
}

TEST_F(R08Queries, EachSideHangsWhereItsOwnAddressIs)
{
    // An animal of line 1 whose side B hangs in another chamber than side A, and one
    // whose side B has no address of its own.
    const QString sides = QStringLiteral(
        "SELECT L.SEQUENCIA, R.SEQUENCIA_ABATE, EA.ID_CAMARA, EB.ID_CAMARA"
        "  FROM VORAN_PEC.REGISTRO_ABATE R"
        "  JOIN VORAN_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE"
        "  JOIN VORAN_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
        "  JOIN VORAN_MAT.ENDERECO_ALMOXARIFADO EA ON EA.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO"
        "  JOIN VORAN_MAT.ENDERECO_ALMOXARIFADO EB"
        "    ON EB.ID_ENDERECO_ALMOXARIFADO = NVL(R.ID_ENDERECO_ALMOXARIFADO_B, R.ID_ENDERECO_ALMOXARIFADO)"
        " WHERE OC.ID_LINHA_PRODUCAO = 1 AND R.DATA_ABATE = :D AND R.ID_TIPIFICACAO IS NOT NULL"
        "   AND R.ID_TIPIFICACAO_B IS NOT NULL AND %1"
        " ORDER BY R.SEQUENCIA_ABATE");
    // %1 takes the condition that picks the kind of animal. The NVL in the join gives a side B
    // without an address the address of side A, so the second statement returns the same chamber
    // twice.
    db::DataSet apart = rows(sides.arg("EA.ID_CAMARA <> EB.ID_CAMARA"), {{"D", db::Value::fromDate(kDay)}});
    db::DataSet without = rows(sides.arg("R.ID_ENDERECO_ALMOXARIFADO_B IS NULL"), {{"D", db::Value::fromDate(kDay)}});
    // Without an animal of each kind in the sample, the checks below would have nothing to prove.
    ASSERT_FALSE(apart.isEmpty());
    ASSERT_FALSE(without.isEmpty());

    for (db::DataSet *animal : {&apart, &without}) {
        animal->first();
        // Read by position, because two of the columns are both named ID_CAMARA: 2 is side A's
        // chamber and 3 is side B's.
        const QString key = animal->value(0).toString() + QLatin1Char('/') + animal->value(1).toString();
        const double chamberA = animal->value(2).toDouble(), chamberB = animal->value(3).toDouble();
        const QList<double> listed = chambers(kLine1);
        EXPECT_TRUE(listed.contains(chamberA) && listed.contains(chamberB));
        EXPECT_TRUE(halves(chamberA, kLine1).contains(key + "/A")) << key.toStdString();
        EXPECT_TRUE(halves(chamberB, kLine1).contains(key + "/B")) << key.toStdString();
        // For the animal whose side B has no address both chambers are the same, and that one list
        // must hold both halves, so the absence checks apply only to the other animal.
        if (chamberA != chamberB) {
            EXPECT_FALSE(halves(chamberA, kLine1).contains(key + "/B")) << key.toStdString();
            EXPECT_FALSE(halves(chamberB, kLine1).contains(key + "/A")) << key.toStdString();
        }
    }
}

TEST_F(R08Queries, ChamberSectionsCarryTheirOpeningOfTheDay)
{
    db::DataSet r = relatorio(kLine1);
    ASSERT_FALSE(r.isEmpty());
    int withoutOpening = 0;
    for (r.first(); !r.eof(); r.next()) {
        // The expected value comes straight from the opening history. The newest opening is sorted
        // first, and that is the one taken. NVL turns a null MATURACAO into 'nulo', which keeps
        // "opened, without a value" apart from "never opened": the first still needs a closing
        // date below, the second must have none.
        const QVariant maturacao = one(
            "SELECT NVL(TO_CHAR(MATURACAO), 'nulo') FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA"
            " WHERE ID_CAMARA = :C AND DATA_ABATE = :D AND ID_LINHA_PRODUCAO = 1 ORDER BY DATA_ABERTURA_CAMARA DESC",
            {{"C", r.value("ID_CAMARA")}, {"D", db::Value::fromDate(kDay)}});
        const QString desc = r.value("DESC_MATURACAO").toString();
        if (!maturacao.isValid()) {
            ++withoutOpening;
            EXPECT_EQ(desc, QString("SEM MATURAÇÃO"));
            EXPECT_TRUE(r.value("DATA_FECHAMENTO_CAMARA").isNull());
        } else {
            // Only 1 means matured. 'nulo' and any other value give the same text as a chamber
            // without an opening.
            EXPECT_EQ(desc, maturacao.toString() == "1" ? QString("MATURAÇÃO") : QString("SEM MATURAÇÃO"));
            EXPECT_FALSE(r.value("DATA_FECHAMENTO_CAMARA").isNull());
        }
        EXPECT_EQ(r.value("SIF").toString(), QString("Serviço de Inspeção Federal - 2937 - Barretos - SP"));
        // SetUp emptied the chamber list, and this is the text the statement gives for an empty
        // one.
        EXPECT_EQ(r.value("DESCRICAOFILTROCAMARA").toString(), QString("<Todas>"));
        EXPECT_EQ(r.value("USUARIO").toString(), QString("VORAN"));
    }
    EXPECT_GE(withoutOpening, 1) << "the sample's chamber without an opening row is missing";
}

TEST_F(R08Queries, ChamberListFiltersAndIsPrintedInAscendingOrder)
{
    // Put in out of order and with 1001 twice: the description must come sorted and keeps the
    // repeat, while the chambers found are just the two.
    session::InsertClausulaIn(connection(), 1, db::Value::fromInt32(1004));
    session::InsertClausulaIn(connection(), 1, db::Value::fromInt32(1001));
    session::InsertClausulaIn(connection(), 1, db::Value::fromInt32(1001));
    db::DataSet r = relatorio(kLine1);
    ASSERT_FALSE(r.isEmpty());
    QSet<double> numbers;
    for (r.first(); !r.eof(); r.next()) {
        numbers << r.value("NUMERO_CAMARA").toDouble();
        EXPECT_EQ(r.value("DESCRICAOFILTROCAMARA").toString(), QString("1001,1001,1004"));
    }
    // The list holds chamber ids, the column the chamber's number: ids 1001 and 1004 are chambers
    // 1 and 4 of the sample.
    EXPECT_EQ(numbers, (QSet<double>{1, 4}));

    // A long list is cut to its first 160 characters.
    for (int i = 0; i < 60; ++i)
        session::InsertClausulaIn(connection(), 1, db::Value::fromInt32(5000 + i));
    r = relatorio(kLine1);
    r.first();
    const QString text = r.value("DESCRICAOFILTROCAMARA").toString();
    // The list now has 63 entries of four digits, which joined by commas make 63 * 4 + 62 = 314
    // characters. The cut at 160 therefore keeps 32 entries, each with its comma.
    EXPECT_EQ(text.size(), 160);
    EXPECT_TRUE(text.startsWith("1001,1001,1004,5000,5001,"));
}

TEST_F(R08Queries, DestinationAndLotFiltersNarrowEveryQuery)
{
    session::InsertClausulaIn(connection(), 3, db::Value::fromText("MI"));
    db::DataSet r = relatorio(kLine1, kDay, {1, 0});
    ASSERT_FALSE(r.isEmpty());
    // The main statement and the chamber's list get the same flags, so the sections and the halves
    // under them are narrowed alike.
    for (r.first(); !r.eof(); r.next()) {
        db::DataSet c = chamber("Q_Classificado", r.value("ID_CAMARA").toDouble(), kLine1, {1, 0});
        for (c.first(); !c.eof(); c.next())
            EXPECT_EQ(c.value("CLASSIFICACAO").toString(), QString("MI"));
    }
    // The flag is the switch: with it at 0 the list is not read.
    db::DataSet all = relatorio(kLine1, kDay, {0, 0});
    double filtered = 0, unfiltered = 0;
    for (r.first(); !r.eof(); r.next())
        filtered += r.value("TOTAL_CAMARA").toDouble();
    for (all.first(); !all.eof(); all.next())
        unfiltered += all.value("TOTAL_CAMARA").toDouble();
    // The MI list was still filled when the second result was opened, so the flag is the only
    // difference between the sums. Strictly less: a flag without effect would give equal sums, and
    // the sample needs halves outside MI for this to hold.
    EXPECT_LT(filtered, unfiltered);

    const QString firstLot =
        one("SELECT MIN(L.SEQUENCIA) FROM VORAN_PEC.LOTE_ABATE L JOIN VORAN_PEC.ORDEM_COMPRA_GADO OC"
            " ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO WHERE OC.ID_LINHA_PRODUCAO = 1")
            .toString();
    session::InsertClausulaIn(connection(), 4, db::Value::fromInt32(firstLot.toInt()));
    // chambers() does not filter by lot, so chambers without the chosen lot are visited too; their
    // lists come back empty and pass. The MI list is still there, but its flag is 0 now.
    for (double id : chambers(kLine1)) {
        // The slash closes the lot number: a filter on lot 1 must not let "12/340/A" through,
        // which starts with "1" but not with "1/".
        for (const QString &half : halves(id, kLine1, {0, 1}))
            EXPECT_TRUE(half.startsWith(firstLot + "/")) << half.toStdString();
        db::DataSet lots = chamber("Q_Lotes", id, kLine1, {0, 1});
        for (lots.first(); !lots.eof(); lots.next())
            EXPECT_EQ(lots.value("LOTE").toString(), firstLot);
    }
}

TEST_F(R08Queries, AnomalyCountsAgainstConformityOnlyBeforeTheChamber)
{
    // Half A of company 1 with NR/NE anomalies only at points of order 7 or more, and
    // half A with one at a point without order.
    const QString pick = QStringLiteral(
        "SELECT L.SEQUENCIA || '/' || R.SEQUENCIA_ABATE || '/A', MIN(E.ID_CAMARA)"
        "  FROM VORAN_PEC.REGISTRO_ABATE R"
        "  JOIN VORAN_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE"
        "  JOIN VORAN_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
        "  JOIN VORAN_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO"
        "  JOIN VORAN_PEC.HISTORICO_ANOMALIA H ON H.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE"
        " WHERE OC.ID_LINHA_PRODUCAO = 1 AND H.BANDA = 'A' AND H.RESULTADO_CLASSIFICACAO IN ('NR', 'NE')"
        "   AND H.PONTO_CONTROLE = :P"
        "   AND NOT EXISTS (SELECT 1 FROM VORAN_PEC.HISTORICO_ANOMALIA X"
        "                    LEFT JOIN VORAN_PEC.PONTO_CONTROLE PC ON PC.PONTO_CONTROLE = X.PONTO_CONTROLE"
        "                   WHERE X.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE AND X.BANDA = 'A'"
        "                     AND X.RESULTADO_CLASSIFICACAO IN ('NR', 'NE') AND X.PONTO_CONTROLE <> :P)"
        " GROUP BY L.SEQUENCIA, R.SEQUENCIA_ABATE");
    struct Case
    {
        const char *point;
        const char *tipo;
    };
    // The two points differ in their order. An anomaly at CAM leaves the half conforming, while
    // one at AUD, the point without an order, counts against it, so a missing order must not be
    // read as a late one.
    const Case cases[] = {{"CAM", "Carcaças Conforme"}, {"AUD", "Carcaças não Conforme"}};
    for (const Case &c : cases) {
        // :P stands twice in the statement and is bound once by name. The NOT EXISTS drops halves
        // with an NR or NE anomaly at another point, so the expected type depends on this point
        // alone. MIN only lets the chamber stand beside the GROUP BY.
        db::DataSet half = rows(pick, {{"P", db::Value::fromText(c.point)}});
        ASSERT_FALSE(half.isEmpty()) << c.point;
        half.first();
        db::DataSet list = chamber("Q_Classificado", half.value(1).toDouble(), kLine1);
        bool found = false;
        for (list.first(); !list.eof(); list.next()) {
            const QString key = QStringLiteral("%1/%2/%3")
                                    .arg(list.value("SEQ_LOTE").toString(), list.value("SEQUENCIA_ABATE").toString(),
                                         list.value("BANDA").toString());
            // The key is built like the one the picking statement returns, lot/sequence/band, and
            // that statement picks side A only.
            if (key == half.value(0).toString()) {
                found = true;
                EXPECT_EQ(list.value("TIPO").toString(), QString::fromUtf8(c.tipo)) << c.point;
            }
        }
        // Without this, a half missing from its chamber's list would pass with nothing compared.
        EXPECT_TRUE(found) << c.point;
    }
}

TEST_F(R08Queries, ChamberTotalsStatusAndAnomalyTexts)
{
    for (double line : {kLine1, kLine5}) {
        for (double id : chambers(line)) {
            db::DataSet c = chamber("Q_Classificado", id, line);
            for (c.first(); !c.eof(); c.next()) {
                // Every row repeats the chamber's total, and it must equal the number of halves
                // listed, not of animals.
                EXPECT_EQ(c.value("TOTAL_CAMARA").toInt64(), c.recordCount());
                // A destination list comes whole, however long; a condemnation text at
                // most 100 characters, cut after a word with "…"; anomaly codes whole.
                const QString status = c.value("STATUS").toString();
                // Tells a list of codes from a condemnation text by its shape: "CHINA,MI" or
                // "GRAX" matches and may have any length, while a text with blanks or small
                // letters does not and is held to 100 characters. An empty status does not match
                // either, but passes with length 0.
                static const QRegularExpression codes(QStringLiteral("^[A-Z]+(,[A-Z]+)*$"));
                if (!codes.match(status).hasMatch()) {
                    EXPECT_LE(status.size(), 100) << status.toStdString();
                }
                // chopped(1) takes the ellipsis off, so a blank left between the last word and the
                // mark shows up.
                if (status.endsWith(QChar(0x2026))) {
                    EXPECT_FALSE(status.chopped(1).endsWith(QLatin1Char(' '))) << status.toStdString();
                }
                // The outer group is optional because a half without anomalies has an empty text.
                // "7,12" passes; "7," and "7, 12" do not.
                static const QRegularExpression numbers(QStringLiteral("^([0-9]+(,[0-9]+)*)?$"));
                EXPECT_TRUE(numbers.match(c.value("ANOMALIAS").toString()).hasMatch())
                    << c.value("ANOMALIAS").toString().toStdString();
            }
        }
    }
}

TEST_F(R08Queries, ChamberWithOnlySideBOfAWholeAnimalCompanyHasAnEmptyList)
{
    const QList<double> listed = chambers(kLine5);
    int empty = 0;
    for (double id : listed) {
        // Where the sides are together, an animal has one row, in the chamber of its side A. A
        // chamber that holds only sides B is therefore named by Q_Relatorio but gets no row from
        // Q_Classificado, and the report must cope with such an empty section.
        if (halves(id, kLine5).isEmpty())
            ++empty;
    }
    EXPECT_EQ(empty, 1) << "line 5's spare chamber holds only side-B halves";
}

TEST_F(R08Queries, LotOfUnclassifiedAnimalsIsListedButHasNoLotNumber)
{
    // Relies on the sample giving its unclassified animals to the line's highest lot number.
    const QString lastLot =
        one("SELECT MAX(L.SEQUENCIA) FROM VORAN_PEC.LOTE_ABATE L JOIN VORAN_PEC.ORDEM_COMPRA_GADO OC"
            " ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO WHERE OC.ID_LINHA_PRODUCAO = 1")
            .toString();
    // Both flags are gathered over all chambers, since the lot's animals may hang in any of them.
    // One half is enough for the first, while a single row of Q_Lotes in any chamber fails the
    // second.
    bool listed = false, numbered = false;
    for (double id : chambers(kLine1)) {
        for (const QString &half : halves(id, kLine1))
            listed = listed || half.startsWith(lastLot + "/");
        db::DataSet lots = chamber("Q_Lotes", id, kLine1);
        for (lots.first(); !lots.eof(); lots.next())
            numbered = numbered || lots.value("LOTE").toString() == lastLot;
    }
    EXPECT_TRUE(listed);
    EXPECT_FALSE(numbered);
}

TEST_F(R08Queries, LegendsListEachListedCodeOnce)
{
    // Out of order, with UE twice and one code that no destination has. The legend must come
    // sorted, once per code, and pass over the unknown one without an error.
    for (const char *code : {"UE", "UE", "MI", "IND", "NAOEXISTE"})
        session::InsertClausulaIn(connection(), 5, db::Value::fromText(code));
    db::DataSet legenda = run("Q_Legenda", {});
    QStringList descricoes;
    for (legenda.first(); !legenda.eof(); legenda.next())
        descricoes << legenda.value("DESCRICAO").toString();
    // IND is an industrial destination (type I): not a habilitation.
    EXPECT_EQ(descricoes, QStringList({"MI - Mercado Interno", "UE - União Europeia"}));

    // The same for the anomaly codes: 5 is given twice and comes once, 1 moves ahead of it, and 99
    // gets no line.
    for (int code : {5, 1, 5, 99})
        session::InsertClausulaIn(connection(), 6, db::Value::fromInt32(code));
    db::DataSet anomalias = run("Q_LegendaAnomallias", {});
    QStringList codes;
    for (anomalias.first(); !anomalias.eof(); anomalias.next())
        codes << anomalias.value("CODIGO").toString();
    EXPECT_EQ(codes, QStringList({"1", "5"}));

    for (const char *code : {"CHINA", "ARG", "CHINA"})
        session::InsertClausulaIn(connection(), 7, db::Value::fromText(code));
    // A lambda because the statement is run twice, before and after the list grows.
    auto conformePara = [] {
        db::DataSet r = run("Q_ConformePara", {});
        QStringList out;
        for (r.first(); !r.eof(); r.next())
            out << r.value("DESCRICAO").toString();
        return out;
    };
    EXPECT_EQ(conformePara(), QStringList({"CHINA - China"}));
    // Added to the codes already there, as nothing empties the list in between. GRAX is the status
    // of a half sent to rendering and not a destination's code, so its line must appear only once
    // it is listed.
    session::InsertClausulaIn(connection(), 7, db::Value::fromText("GRAX"));
    EXPECT_EQ(conformePara(), QStringList({"CHINA - China", "GRAX - GRAXARIA"}));
}

TEST_F(R08Queries, LinesOfTheCurrentCompanyComeFirst)
{
    db::DataSet lines = run("Q_LinhaProducao", {});
    QStringList order;
    // The company in front makes the grouping visible. Company 3 stands before company 2 because
    // the others are sorted by the line's name, where "Araguaia" precedes "Rio Verde", and not by
    // company code.
    for (lines.first(); !lines.eof(); lines.next())
        order << lines.value("CODIGO_EMPRESA").toString() + ":" + lines.value("DESCRICAO").toString();
    // Company 1 (the session's) first, then the others the user may see, each by name;
    // only active slaughter lines; company 4 is not permitted.
    EXPECT_EQ(order,
              QStringList({"1:Abate Bovinos - Linha 1", "1:Abate Bovinos - Linha 2 Exportação",
                           "3:Abate Bovinos Araguaia", "2:Abate Bovinos Rio Verde"}));
}

} // namespace
