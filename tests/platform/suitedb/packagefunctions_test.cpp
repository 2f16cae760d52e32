// The suite's package functions on a small hand-made plant.

#include "suitedbfixture.h"

#include "platform/db/dataset.h"
#include "platform/db/embeddedbackend.h"
#include "platform/db/error.h"

#include <sqlite3.h>

namespace voran::suitedb::test {
namespace {

// Registration 1 (lot 1, line 10) is the main case. Its conformity: side A conforms
// for UE, CHINA and MI at the chamber (HILTON only after classification) and, after
// the pH, for UE and MI; side B for UE, CHINA, MI at the chamber and CHINA, MI after.
// Registration 2 has side A condemned at the chamber; registration 6 both sides.
const char *const kPlant = R"SQL(
INSERT INTO "VORAN_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Frigorífico Teste');
INSERT INTO "VORAN_PCP.LINHA_PRODUCAO" (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, TIPO_PROCESSO, ATIVA)
  VALUES (10, 1, 'Linha 1', 'M', 1), (11, 1, 'Linha 2', 'M', 1);
INSERT INTO "VORAN_VEN.ENTIDADE" (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, TIPO_PESSOA, PECUARISTA, FUNCIONARIO)
  VALUES (1, 1001, 'João Batista Ferreira', 'F', 1, 0), (2, 1002, 'Agropecuária Santa Fé Ltda', 'J', 1, 0);
INSERT INTO "VORAN_PEC.PROPRIEDADE_RURAL" VALUES
  (1, 1, 'Fazenda Santa Luzia', 'Barretos', 'SP', 'ERAS-000001'), (2, 2, 'Sítio Boa Vista', NULL, NULL, NULL);
INSERT INTO "VORAN_PEC.ORDEM_COMPRA_GADO" VALUES
  (1, 1, 10, 5001, '2024-03-01 00:00:00', '2024-03-05 00:00:00', 1, 90),
  (2, 1, 11, 5002, '2024-03-01 00:00:00', '2024-03-05 00:00:00', 2, 10);
INSERT INTO "VORAN_PEC.LOTE_ABATE" VALUES
  (1, 1, 1, '2024-03-05 00:00:00', 1, NULL, 1, 30, 0),
  (2, 1, 2, '2024-03-05 00:00:00', 1, 2, 2, 30, 0),
  (3, 1, 3, '2024-03-05 00:00:00', 3, NULL, NULL, 30, 0),
  (4, 2, 1, '2024-03-05 00:00:00', 3, NULL, 2, 10, 0);
INSERT INTO "VORAN_PEC.DESTINO_ABATE" (ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO, ATIVO, PRIORIDADE) VALUES
  (1, 'UE', 'União Europeia', 'P', 1, 1), (2, 'CHINA', 'China', 'P', 1, 3),
  (3, 'MI', 'Mercado Interno', 'P', 1, 90), (4, 'HILTON', 'Cota Hilton', 'P', 1, 2);
INSERT INTO "VORAN_PEC.DIA" VALUES
  (1, '105350000000001', 0, NULL, 1), (2, '105350000000002', 1, NULL, 1), (3, '105350000000003', 0, NULL, 1),
  (4, '105350000000004', 0, NULL, 2), (5, '105350000000005', 0, NULL, 1);
INSERT INTO "VORAN_PEC.REGISTRO_ABATE" (ID_REGISTRO_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, DATA_ABATE, SEQUENCIA_ABATE,
    ID_DIA, GRAXARIA_CAMARA, GRAXARIA_CAMARA_B) VALUES
  (1, 1, 1, '2024-03-05 00:00:00', 1, 1, 0, 0),
  (2, 1, 1, '2024-03-05 00:00:00', 2, 2, 1, 0),
  (3, 1, 2, '2024-03-05 00:00:00', 3, NULL, 0, 0),
  (4, 1, 1, '2024-03-06 00:00:00', 1, 3, 0, 0),
  (5, 1, 4, '2024-03-05 00:00:00', 1, 4, 0, 0),
  (6, 1, 1, '2024-03-05 00:00:00', 4, 5, 1, 1);
INSERT INTO "VORAN_PEC.CONFORMIDADE_DESTINO" VALUES
  (1, 'A', 1, 1, 1), (1, 'A', 2, 1, 0), (1, 'A', 3, 1, 1), (1, 'A', 4, 0, 0),
  (1, 'B', 1, 1, 0), (1, 'B', 2, 1, 1), (1, 'B', 3, 1, 1),
  (2, 'A', 3, 1, 1), (2, 'B', 3, 1, 1);
INSERT INTO "VORAN_PEC.PONTO_CONTROLE" VALUES
  ('ESF', 'Esfola', 3), ('CAM', 'Câmara', 7), ('PH', 'pH', 8), ('DES', 'Desossa', 9), ('AUD', 'Auditoria', NULL);
INSERT INTO "VORAN_PEC.HISTORICO_ANOMALIA" (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, BANDA, PONTO_CONTROLE, CODIGO_MOTIVO,
    RESULTADO_CLASSIFICACAO, DATA_HORA) VALUES
  (1, 1, 'A', 'CAM', 12, 'NE', '2024-03-05 18:00:00'), (2, 1, 'A', 'CAM', 12, 'NE', '2024-03-05 18:00:00'),
  (3, 1, 'A', 'CAM', 5, 'EX', '2024-03-05 18:00:00'), (4, 1, 'B', 'CAM', 7, 'NR', '2024-03-05 18:00:00'),
  (5, 1, 'AB', 'CAM', 9, 'NE', '2024-03-05 18:00:00'), (6, 1, 'A', 'PH', 8, 'NE', '2024-03-06 18:00:00'),
  (7, 1, 'A', 'DES', 3, 'EX', '2024-03-07 08:00:00'), (8, 1, 'A', 'DES', 8, 'EX', '2024-03-07 08:00:00'),
  (9, 1, 'A', 'ESF', 1, 'NE', '2024-03-05 08:00:00'), (10, 1, 'A', 'AUD', 2, 'NE', '2024-03-05 09:00:00');
INSERT INTO "VORAN_PEC.HISTORICO_ABERTURA_CAMARA" (ID_HISTORICO_ABERTURA_CAMARA, ID_CAMARA, ID_LINHA_PRODUCAO, DATA_ABATE,
    DATA_FECHAMENTO_CAMARA, DATA_ABERTURA_CAMARA) VALUES
  (1, 1, 10, '2024-03-05 00:00:00', '2024-03-05 18:00:00', '2024-03-06 18:30:00'),
  (2, 1, 10, '2024-03-05 00:00:00', '2024-03-05 18:00:00', '2024-03-05 20:00:59'),
  (3, 1, 10, '2024-03-05 00:00:00', '2024-03-05 18:00:00', NULL),
  (4, 1, 10, '2024-03-05 00:00:00', '2024-03-05 18:00:00', '2024-03-05 16:45:00'),
  (5, 1, 10, '2024-03-05 00:00:00', '2024-03-05 18:00:00', '2024-03-09 22:05:00');
)SQL";

// Each test starts from a freshly loaded plant and uses two connections. admin() takes SQLite
// text, where a name such as "VORAN_PEC.DIA" is a single quoted identifier, while m_conn takes
// Oracle text and calls the package functions under test. Having both lets a test change data
// behind the back of the session that reads it.
class PackageFunctionTest : public SuiteDbTest
{
protected:
    void SetUp() override
    {
        // The base class must go first, since admin() and connect() belong to it.
        SuiteDbTest::SetUp();
        admin().execute(QString::fromUtf8(kPlant));
        m_conn = connect();
    }
    // Evaluates one expression in a statement that reads no table, so whatever data the result
    // depends on is read by the function itself. Where a function has nothing to give, the tests
    // expect an empty string.
    QString value(const QString &expression)
    {
        return scalar(*m_conn, QStringLiteral("SELECT ") + expression + QStringLiteral(" FROM DUAL"));
    }
    // Open for the whole test, so results kept by the session carry over from one call to the
    // next.
    std::unique_ptr<db::Connection> m_conn;
};

// The chamber function reads the first flag of each conformity row, the other function the second,
// and both list the codes by ascending PRIORIDADE. For side A after the pH the flags are UE 1,
// CHINA 0, MI 1, HILTON 0, which gives UE,MI. A row with flag 0 therefore counts the same as no
// row.
TEST_F(PackageFunctionTest, DestinationsOfAHalfCarcass)
{
    struct Case
    {
        const char *expression;
        const char *expected;
    };
    // 'AB' keeps what both sides share: UE,MI and CHINA,MI leave MI. Condemnation replaces a
    // side's list with GRAX even where a conformity row exists, as on side A of registration 2,
    // and GRAX has nothing in common with the MI of side B. An unknown registration, an unknown
    // side or NULL gives an empty result and no error, and the text '1' works as a number.
    const Case cases[] = {
        {"VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(1, 'A')",
         "UE,CHINA,MI"}, // by priority, HILTON not at the chamber
        {"VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(1, 'B')", "UE,CHINA,MI"},
        {"VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(1, 'AB')", "UE,CHINA,MI"},
        {"VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(1, 'A')", "UE,MI"},
        {"VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(1, 'B')", "CHINA,MI"},
        {"VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(1, 'AB')", "MI"},         // both halves
        {"VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(1)", "MI"},               // one argument: the whole animal
        {"VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(2, 'A')", "GRAX"}, // condemned at the chamber
        {"VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(2, 'B')", "MI"},
        {"VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(2, 'AB')", ""}, // no destination in common
        {"VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(6)", "GRAX"},
        {"VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(3, 'A')", ""}, // no conformity recorded
        {"VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(99, 'A')", ""},
        {"VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(1, 'X')", ""},
        {"VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(NULL, 'A')", ""},
        {"VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA('1', 'A')", "UE,CHINA,MI"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(value(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected)) << c.expression;
}

// The arguments are registration, control point, a flag that keeps only NR and NE results, a flag
// that puts the point before each code, and the side. The side is compared with the stored one:
// 'AB' finds only the row recorded as 'AB' (code 9), not those of A and B together, while NULL
// takes every side.
TEST_F(PackageFunctionTest, AnomalyCodesOfAHalfCarcass)
{
    struct Case
    {
        const char *expression;
        const char *expected;
    };
    // At CAM, side A has 12 twice and 5 once, hence 5,12. CONCAT_ANOMALIAS_MAIOR_Q_PONTO takes the
    // points whose order is above the given one: after CAM (7) come PH (8) with code 8 and DES (9)
    // with 3 and 8. With the prefix all three differ; without it the second 8 is dropped, leaving
    // 8,3. Codes are thus sorted within a point, not across points. AUD has no order, so nothing
    // follows it and it follows nothing.
    const Case cases[] = {
        {"VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(1, 'CAM', 0, 0, 'A')",
         "5,12"}, // distinct, ascending
        {"VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(1, 'CAM', 1, 0, 'A')", "12"}, // only NR/NE
        {"VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(1, 'CAM', 0, 1, 'A')", "CAM:5,CAM:12"},
        {"VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(1, 'CAM', 0, 0, 'B')", "7"},
        {"VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(1, 'CAM', 0, 0, 'AB')", "9"},
        {"VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(1, 'CAM', 0, 0, NULL)", "5,7,9,12"},
        {"VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(1, 'PH', 0, 0, 'A')", "8"},
        {"VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(1, 'PH', 0, 0, 'B')", ""},
        {"VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(99, 'CAM', 0, 0, 'A')", ""},
        {"VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCAT_ANOMALIAS_MAIOR_Q_PONTO(1, 'CAM', 0, 1, 'A')", "PH:8,DES:3,DES:8"},
        {"VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCAT_ANOMALIAS_MAIOR_Q_PONTO(1, 'CAM', 0, 0, 'A')", "8,3"}, // each code once
        {"VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCAT_ANOMALIAS_MAIOR_Q_PONTO(1, 'ESF', 0, 0, 'A')", "5,12,8,3"},
        {"VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCAT_ANOMALIAS_MAIOR_Q_PONTO(1, 'ESF', 1, 0, 'A')", "12,8"},
        {"VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCAT_ANOMALIAS_MAIOR_Q_PONTO(1, 'AUD', 0, 0, 'A')", ""}, // point without order
        {"VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCAT_ANOMALIAS_MAIOR_Q_PONTO(1, 'XYZ', 0, 0, 'A')", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(value(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected)) << c.expression;
}

// The per-row functions keep their results while the data is unchanged: a change by this
// session, by another connection, or one that a statement makes halfway, is seen at once.
TEST_F(PackageFunctionTest, KeptResultsFollowEveryChangeOfTheData)
{
    const QString destinos = QStringLiteral("VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(1, 'A')");
    const QString anomalias =
        QStringLiteral("VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(1, 'CAM', 0, 0, 'B')");
    const QString dono = QStringLiteral("VORAN_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(2)");
    // These first calls give the session something to keep. They are assertions because the later
    // comparisons mean nothing without a known starting point.
    ASSERT_EQ(value(destinos), QStringLiteral("UE,CHINA,MI"));
    ASSERT_EQ(value(anomalias), QStringLiteral("7"));
    ASSERT_EQ(value(dono), QStringLiteral("Agropecuária Santa Fé Ltda"));

    // This session writes (through the report layer's own path: Oracle DML).
    db::Query q(*m_conn);
    q.setSql(QStringLiteral("UPDATE VORAN_PEC.CONFORMIDADE_DESTINO SET CONFORME_CAMARA = 0 WHERE ID_REGISTRO_ABATE = 1 "
                            "AND BANDA = 'A' AND ID_DESTINO_ABATE = 2"));
    // Exactly one row must change; if none matched, the next check would fail for a reason that
    // has nothing to do with kept results.
    ASSERT_EQ(q.execSql(), 1);
    // CHINA drops out because its chamber flag for side A is now 0. The later steps of this test
    // build on that state.
    EXPECT_EQ(value(destinos), QStringLiteral("UE,MI"));

    // Another connection writes; this session's next statement sees it.
    admin().execute(QStringLiteral(
        R"(INSERT INTO "VORAN_PEC.HISTORICO_ANOMALIA" (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, BANDA, )"
        R"(PONTO_CONTROLE, CODIGO_MOTIVO, RESULTADO_CLASSIFICACAO, DATA_HORA) VALUES )"
        R"((11, 1, 'B', 'CAM', 4, 'NE', '2024-03-05 18:00:00'))"));
    // Code 4 was added last but is listed first, as codes are sorted by number.
    EXPECT_EQ(value(anomalias), QStringLiteral("4,7"));
    admin().execute(
        QStringLiteral(R"(UPDATE "VORAN_VEN.ENTIDADE" SET NOME = 'Agropecuária Santa Fé S.A.' WHERE ID_ENTIDADE = 2)"));
    EXPECT_EQ(value(dono), QStringLiteral("Agropecuária Santa Fé S.A."));

    // A change not committed yet (inside a transaction of this connection) is seen too,
    // and so is its rollback.
    sqlite3 *handle = static_cast<db::EmbeddedBackend *>(m_conn->backend())->handle();
    // Sent straight to SQLite, past the translator, hence the quoted table name. The transaction
    // stays open after the DELETE, so a check that looked only at commits would miss this change.
    ASSERT_EQ(
        sqlite3_exec(
            handle,
            R"(BEGIN; DELETE FROM "VORAN_PEC.CONFORMIDADE_DESTINO" WHERE ID_REGISTRO_ABATE = 1 AND BANDA = 'A' AND ID_DESTINO_ABATE = 3)",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    // MI has just been deleted and CHINA was switched off above, which leaves UE.
    EXPECT_EQ(value(destinos), QStringLiteral("UE"));
    // The rollback brings MI back without any commit, so the answer UE kept during the transaction
    // must be dropped again.
    ASSERT_EQ(sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(value(destinos), QStringLiteral("UE,MI"));

    // Within one statement the same call gives the same text on every row.
    db::Query rows(*m_conn);
    rows.setSql(QStringLiteral("SELECT ") + destinos + QStringLiteral(" D FROM VORAN_PEC.REGISTRO_ABATE"));
    const db::DataSet all = rows.open();
    // All six registrations must be present, otherwise the loop below would check fewer rows than
    // intended or none.
    ASSERT_EQ(all.recordCount(), 6);
    for (int r = 0; r < all.recordCount(); ++r)
        EXPECT_EQ(all.valueAt(r, 0).toString(), QStringLiteral("UE,MI")) << r;
}

// A statement that reads no table (SELECT f(...) FROM DUAL) takes no read lock, so the data
// version it sees can be older than another connection's commit: the call must not answer
// from what it kept before that commit.
TEST_F(PackageFunctionTest, ACallFromDualSeesAnotherConnectionsCommit)
{
    const QString dono = QStringLiteral("VORAN_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(2)");
    ASSERT_EQ(value(dono), QStringLiteral("Agropecuária Santa Fé Ltda"));
    // The second read can be served from the kept result; the commit that follows must invalidate
    // exactly that.
    ASSERT_EQ(value(dono), QStringLiteral("Agropecuária Santa Fé Ltda")); // read again: no write between
    admin().execute(
        QStringLiteral(R"(UPDATE "VORAN_VEN.ENTIDADE" SET NOME = 'Agropecuária Santa Fé S.A.' WHERE ID_ENTIDADE = 2)"));
    EXPECT_EQ(value(dono), QStringLiteral("Agropecuária Santa Fé S.A."));
    // A second change shows that the renewed result is not kept for good either.
    admin().execute(QStringLiteral(R"(UPDATE "VORAN_VEN.ENTIDADE" SET NOME = 'Outro Dono' WHERE ID_ENTIDADE = 2)"));
    EXPECT_EQ(value(dono), QStringLiteral("Outro Dono"));
}

// The owner comes from the lot when it has one and otherwise from its purchase order. The farm
// comes from the lot alone. The names are written in lower case here, which must find the same
// functions.
TEST_F(PackageFunctionTest, OwnerAndFarmOfALot)
{
    struct Case
    {
        const char *expression;
        const char *expected;
    };
    // Lot 1 has no owner of its own, so the owner of order 1 is given; lot 2 names owner 2. Farm 2
    // has no town or state, so the parentheses are left out as well. Lot 3 has no farm, and the
    // concatenation still keeps its other parts, because in Oracle a NULL joins as an empty
    // string, whereas SQLite would make the whole text NULL.
    const Case cases[] = {
        {"voran_pec.pkg_lote_abate.nome_pecuarista_lote(1)", "João Batista Ferreira"},      // the order's owner
        {"voran_pec.pkg_lote_abate.nome_pecuarista_lote(2)", "Agropecuária Santa Fé Ltda"}, // the lot's own owner
        {"voran_pec.pkg_lote_abate.nome_pecuarista_lote(99)", ""},
        {"voran_pec.pkg_lote_abate.propriedade_rural_lote(1)", "Fazenda Santa Luzia (Barretos/SP)"},
        {"voran_pec.pkg_lote_abate.propriedade_rural_lote(2)", "Sítio Boa Vista"},
        {"voran_pec.pkg_lote_abate.propriedade_rural_lote(3)", ""},
        {"'( '||3||' )'||voran_pec.pkg_lote_abate.nome_pecuarista_lote(3)||' - "
         "'||voran_pec.pkg_lote_abate.propriedade_rural_lote(3)",
         "( 3 )João Batista Ferreira - "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(value(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected)) << c.expression;
}

// A registration counts when it has a DIA that is not disqualified; its line is found through the
// lot and the purchase order. Condemnation plays no part, as registration 6 is condemned on both
// sides and still counts. The closing query must give 1/6: a single distinct count over six rows.
TEST_F(PackageFunctionTest, TracedHeadOfALineAndDay)
{
    const QString sql =
        QStringLiteral("SELECT VORAN_PEC.PKG_ORDEM_COMPRA_GADO.TOTAL_ABATIDO_RASTREADO(:LINHA, :DATA_ABATE) FROM DUAL");
    struct Case
    {
        int line;
        QDate date;
        const char *expected;
    };
    const Case cases[] = {
        {10, QDate(2024, 3, 5), "2"}, // registrations 1 and 6; 2 has a disqualified DIA, 3 none
        {10, QDate(2024, 3, 6), "1"},
        {11, QDate(2024, 3, 5), "1"},
        {12, QDate(2024, 3, 5), "0"},
    };
    for (const Case &c : cases) {
        // The line is bound as a double here and as an integer in the query after the loop; both
        // must find the same line.
        EXPECT_EQ(scalar(*m_conn, sql,
                         {{QStringLiteral("LINHA"), db::Value::fromDouble(c.line)},
                          {QStringLiteral("DATA_ABATE"), db::Value::fromDate(c.date)}}),
                  QString::fromLatin1(c.expected))
            << c.line << ' ' << qPrintable(c.date.toString());
    }
    // Called on every row of a report query: the count is the same on each.
    EXPECT_EQ(scalar(*m_conn,
                     QStringLiteral(
                         "SELECT COUNT(DISTINCT VORAN_PEC.PKG_ORDEM_COMPRA_GADO.TOTAL_ABATIDO_RASTREADO(:LINHA, :D)) "
                         "|| '/' || COUNT(*) FROM VORAN_PEC.REGISTRO_ABATE"),
                     {{QStringLiteral("LINHA"), db::Value::fromInt32(10)},
                      {QStringLiteral("D"), db::Value::fromDate(QDate(2024, 3, 5))}}),
              QStringLiteral("1/6"));
}

// DIFERENCA_DATA_HORA gives days, and HORAS turns them into hours with the minutes in the two
// decimals. An interval of 24 and a half hours is therefore 24.5 when the days are multiplied by
// 24, but 24.30 from HORAS, shown as 24:30.
TEST_F(PackageFunctionTest, HoursBetweenOpeningAndClosingAsHoursAndMinutes)
{
    // Must run before the query: the D in the number format is the decimal character of the
    // session, and REPLACE looks for a comma. With a point in its place no colon would appear. An
    // empty string from errorOf means that the block succeeded.
    ASSERT_EQ(errorOf(*m_conn, QStringLiteral("BEGIN VORAN.SET_NLS_PARAMETERS; END;")), QString());
    db::Query q(*m_conn);
    q.setSql(QStringLiteral("SELECT H.ID_HISTORICO_ABERTURA_CAMARA ID, "
                            "REPLACE(TO_CHAR(VORAN.HORAS(VORAN.DIFERENCA_DATA_HORA(H.DATA_ABERTURA_CAMARA, "
                            "H.DATA_FECHAMENTO_CAMARA)), 'FM999900D00'), ',', ':') TOTAL_HORAS "
                            "FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H ORDER BY 1"));
    db::DataSet ds = q.open();
    // All closings are at 18:00 on 5 March. Opening at 18:30 the next day gives 24:30; 20:00:59
    // gives 02:00, as seconds are cut off; no opening time gives no value; 16:45 lies before the
    // closing and gives -01:15; 22:05 on 9 March is 4 days, 4 hours and 5 minutes, so 96 + 4 = 100
    // hours, not wrapped at a day.
    const QStringList expected = {QStringLiteral("24:30"), QStringLiteral("02:00"), QString(), QStringLiteral("-01:15"),
                                  QStringLiteral("100:05")};
    // Stops the test on a mismatch, since the loop uses the row number as index into expected.
    ASSERT_EQ(ds.recordCount(), expected.size());
    for (int row = 0; row < ds.recordCount(); ++row)
        EXPECT_EQ(ds.valueAt(row, 1).toString(), expected.at(row)) << "opening " << row + 1;

    // The difference itself is a day count, as Oracle's date arithmetic gives it.
    EXPECT_EQ(
        scalar(*m_conn,
               QStringLiteral(
                   "SELECT ROUND(VORAN.DIFERENCA_DATA_HORA(H.DATA_ABERTURA_CAMARA, H.DATA_FECHAMENTO_CAMARA) * 24, 6) "
                   "FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H WHERE H.ID_HISTORICO_ABERTURA_CAMARA = 1")),
        QStringLiteral("24.5"));
}

TEST_F(PackageFunctionTest, BadArgumentsFailWithAClearError)
{
    // Text that is no number must raise Oracle's own error number rather than count as 0, which is
    // what SQLite's conversion would make of it.
    EXPECT_TRUE(
        errorOf(*m_conn, QStringLiteral("SELECT VORAN.HORAS('muitas') FROM DUAL")).contains(QStringLiteral("ORA-01722")));
    // The text '1' is accepted as a registration in the destinations test; 'abc' cannot be
    // converted and must fail instead of giving an empty list.
    EXPECT_TRUE(errorOf(*m_conn, QStringLiteral("SELECT VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO('abc') FROM DUAL"))
                    .contains(QStringLiteral("ORA-01722")));
    // The message quotes the rejected value, so the reader can tell which of the two dates was
    // wrong.
    EXPECT_TRUE(
        errorOf(*m_conn, QStringLiteral("SELECT VORAN.DIFERENCA_DATA_HORA('ontem', '2024-03-05 00:00:00') FROM DUAL"))
            .contains(QStringLiteral("'ontem' is not a date")));
}

} // namespace
} // namespace voran::suitedb::test
