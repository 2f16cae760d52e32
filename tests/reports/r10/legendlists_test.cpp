// Filter lists 5 and 6 as the R10 run leaves them: one row per half carcass (its
// destination) and per anomaly code shown for it, NUMERO 1, whatever way they are written.
#include "r10fixture.h"

#include "reports/r10/U_RMapaRegistroPHV6.h"
#include "reports/r10/legendlists.h"

#include "platform/db/embeddedbackend.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace voran;
using reports::r10::AnomalyFilter;
using reports::r10::LegendLists;

namespace {

AnomalyFilter line1()
{
    AnomalyFilter f;
    f.idLinhaProducao = R10Sample::kLine;
    f.dataAbate = R10Sample::kDay;
    return f;
}

// The rows the lists must hold, worked out from the slaughter records directly:
// key 5 the pH destination of every half, key 6 every code of its pH anomaly list
// (its side's codes, ascending, comma-joined, cut to 40 characters).
struct Expected
{
    QStringList key5, key6;
};

Expected expectedLists(R10Session &session)
{
    const QString from = QStringLiteral(R"SQL(
  FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H
  JOIN VORAN_MAT.CAMARA C ON C.ID_CAMARA = H.ID_CAMARA
  JOIN VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I ON I.ID_HISTORICO_ABERTURA_CAMARA = H.ID_HISTORICO_ABERTURA_CAMARA
  JOIN VORAN_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE
  JOIN VORAN_PEC.LOTE_ABATE LO ON LO.ID_LOTE_ABATE = R.ID_LOTE_ABATE
  JOIN VORAN_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_PH, LO.ID_DESTINO_ABATE)
 WHERE H.ID_LINHA_PRODUCAO = 1 AND H.DATA_ABATE = :D AND C.ATIVO = 1 AND C.TIPO_CAMARA = 'C')SQL");
    const std::vector<std::pair<QString, db::Value>> day{{QStringLiteral("D"), db::Value::fromDate(R10Sample::kDay)}};
    Expected e;
    for (const QString &sigla : session.column(QStringLiteral("SELECT DA.SIGLA") + from, day))
        e.key5 << sigla + QStringLiteral("|1");
    const QStringList lists = session.column(QStringLiteral(R"SQL(
SELECT (SELECT LISTAGG(X.CODIGO_MOTIVO, ',') WITHIN GROUP (ORDER BY X.CODIGO_MOTIVO)
          FROM (SELECT DISTINCT A.CODIGO_MOTIVO FROM VORAN_PEC.HISTORICO_ANOMALIA A
                 WHERE A.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE AND A.PONTO_CONTROLE = 'PH'
                   AND A.BANDA = DECODE(I.BANDA, 1, 'A', 'B')) X))SQL")
                                                 + from,
                                             day);
    for (const QString &list : lists)
        for (const QString &code : list.left(40).split(QLatin1Char(','), Qt::SkipEmptyParts))
            e.key6 << code + QStringLiteral("|1");
    e.key5.sort();
    e.key6.sort();
    return e;
}

void exec(db::Connection &connection, const char *sql)
{
    auto *backend = dynamic_cast<db::EmbeddedBackend *>(connection.backend());
    ASSERT_NE(backend, nullptr);
    char *error = nullptr;
    ASSERT_EQ(sqlite3_exec(backend->handle(), sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
}

} // namespace

TEST(R10LegendLists, AReportRunLeavesOneRowPerHalfAndPerCode)
{
    R10Session session;
    const Expected expected = expectedLists(session);
    ASSERT_GT(expected.key5.size(), 100);
    ASSERT_GT(expected.key6.size(), 10);

    R10Window w(session);
    w.choose(R10Sample::kLine, R10Sample::kDay);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        w.print();
        EXPECT_EQ(session.clausulaIn(5), expected.key5);
        EXPECT_EQ(session.clausulaIn(6), expected.key6);
    }
}

// Every chamber's totals ask for the lists again; within one run they are written at
// the first request only, in a few batched statements, and again in the next run.
TEST(R10LegendLists, WrittenOncePerRunInBatches)
{
    R10Session session;
    // The rows from the slaughter records, not from the lists written: two deletes, one
    // read of the anomalies, then one insert per batch begun.
    const Expected rowsOfLine1 = expectedLists(session);
    const int rows = int(rowsOfLine1.key5.size() + rowsOfLine1.key6.size());
    ASSERT_GT(rows, 100);
    for (const int batch : {200, 7, rows - 1, rows, rows + 1}) {
        LegendLists sized(session.connection);
        if (batch != 200)
            sized.setBatchSize(batch);
        sized.startRun();
        EXPECT_TRUE(sized.rebuild(line1()));
        EXPECT_EQ(sized.statementsOfLastRebuild(), 3 + (rows + batch - 1) / batch) << "batch of " << batch;
    }

    LegendLists lists(session.connection);
    lists.startRun();
    EXPECT_TRUE(lists.rebuild(line1()));
    EXPECT_EQ(lists.statementsOfLastRebuild(), 3 + (rows + 199) / 200);
    EXPECT_FALSE(lists.rebuild(line1()));

    AnomalyFilter conforme = line1();
    conforme.situacao = 0;
    EXPECT_TRUE(lists.rebuild(conforme)) << "another filter is another list";
    EXPECT_LT(session.clausulaIn(5).size(), rows);

    lists.startRun();
    EXPECT_TRUE(lists.rebuild(line1()));
    const Expected expected = expectedLists(session);
    EXPECT_EQ(session.clausulaIn(5), expected.key5);
    EXPECT_EQ(session.clausulaIn(6), expected.key6);
}

// A batch the database refuses is written again row by row: a code that cannot be
// written is lost alone, while a destination that cannot be written ends the rebuild
// with its error, the rows before it kept.
TEST(R10LegendLists, ARefusedBatchEndsAsRowByRowInsertsWould)
{
    R10Session session;
    const Expected expected = expectedLists(session);
    ASSERT_TRUE(expected.key6.contains(QStringLiteral("16|1")));

    exec(session.connection,
         "CREATE TEMP TRIGGER refuse_code BEFORE INSERT ON \"VORAN.CLAUSULA_IN\" "
         "WHEN NEW.CHAVE = 6 AND NEW.CARACTER = '16' BEGIN SELECT RAISE(ABORT, 'code refused'); END");
    LegendLists lists(session.connection);
    lists.setBatchSize(7);
    lists.startRun();
    ASSERT_TRUE(lists.rebuild(line1()));
    EXPECT_EQ(session.clausulaIn(5), expected.key5);
    QStringList withoutRefused = expected.key6;
    withoutRefused.removeAll(QStringLiteral("16|1"));
    EXPECT_EQ(session.clausulaIn(6), withoutRefused);

    exec(session.connection,
         "CREATE TEMP TRIGGER refuse_destination BEFORE INSERT ON \"VORAN.CLAUSULA_IN\" "
         "WHEN NEW.CHAVE = 5 AND NEW.CARACTER = 'IND' BEGIN SELECT RAISE(ABORT, 'destination refused'); END");
    lists.startRun();
    try {
        lists.rebuild(line1());
        FAIL() << "a destination that cannot be written must end the rebuild";
    } catch (const std::exception &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("destination refused")), -1) << e.what();
    }
    const QStringList kept = session.clausulaIn(5);
    EXPECT_FALSE(kept.isEmpty());
    EXPECT_LT(kept.size(), expected.key5.size());
    EXPECT_FALSE(kept.contains(QStringLiteral("IND|1")));
}
