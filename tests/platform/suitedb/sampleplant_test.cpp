// The generated sample plant: every situation the reports must show is in it, on
// its first day, and the same options give the same rows.

#include "suitedbfixture.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/suitedb/sampleplant.h"
#include "platform/suitedb/suitedb.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>

#include <sqlite3.h>

namespace voran::suitedb::test {
namespace {

// One generated file is shared by the suite, and each test reads it through its own connection
// from SetUp(). The tests look at the plant with SQL alone, mostly through count(), so they see
// what the reports' statements would see and not the generator's own structures.
class SamplePlantTest : public ::testing::Test
{
protected:
    // One plant-day: whatever it holds is on the first day of any sample.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        // Only the number of days is set. The tests below lean on the other defaults: 300 head a
        // day, 2024-03-05 as first date, and the default user and passwords.
        SamplePlantOptions options;
        options.days = 1;
        SamplePlant::write(path(), options);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static QString path() { return s_dir->filePath(QStringLiteral("sample.db")); }

    void SetUp() override
    {
        m_conn = openConnection(path(), QStringLiteral("VORAN"), QStringLiteral("voran"));
        // Session settings have to be in place before the tests turn numbers into text. The query
        // for the 24:30 opening, for one, formats with the session's decimal mark and then
        // replaces a comma by a colon; with a point as the mark it would match nothing.
        ASSERT_EQ(errorOf(*m_conn, QStringLiteral("BEGIN VORAN.SET_NLS_PARAMETERS; END;")), QString());
    }

    // The query must give a single number. Text that isn't a whole number becomes 0 in
    // toLongLong().
    qint64 count(const QString &sql) { return scalarText(*m_conn, sql).toLongLong(); }

    // Made anew in SetUp() for each test, so session settings made by one test don't carry over to
    // the next.
    std::unique_ptr<db::Connection> m_conn;
    static QTemporaryDir *s_dir;
};

QTemporaryDir *SamplePlantTest::s_dir = nullptr;

// A situation counts as present when its query finds at least one row; how often it occurs is left
// open. To add one, write a query whose count is positive exactly when the sample holds it. Where
// a situation is the absence of a row, such as a company without parameters, the query needs NOT
// EXISTS, because an inner join would drop the very rows it looks for.
TEST_F(SamplePlantTest, HoldsEverySituationTheReportsShow)
{
    struct Situation
    {
        // Printed when the count is 0, so it should tell a reader what the generator no longer
        // produces.
        const char *name;
        // Must give one number that is greater than 0 when the situation is there. The query on
        // the results EX, NE and NR subtracts 2 for this reason: three distinct results give 1 and
        // pass, two give 0 and fail. COUNT(DISTINCT) passes over nulls, so unclassified
        // registrations don't help it along.
        const char *sql;
    };
    // Nulls decide several of these. NVL(..., 0) <> 1 takes in a company whose parameter is null
    // as well as one where it is 0. In the chamber opened by two lines, NVL(..., -1) lets a null
    // maturation differ from 0 and 1, and H2's greater line id counts each pair once and never a
    // row with itself. For the 24:30 opening, the number being formatted has to be 24.30, hours
    // with the minutes as decimals; 24.5 would come out as 24:50.
    const Situation situations[] = {
        {"company classifying halves apart (parameter 1) with slaughter",
         "SELECT COUNT(*) FROM VORAN_PEC.REGISTRO_ABATE R JOIN VORAN_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = "
         "R.CODIGO_EMPRESA "
         "WHERE P.UTILIZA_DESCLASSIFICACAO_BANDA = 1"},
        {"company with the parameter not 1, with slaughter",
         "SELECT COUNT(*) FROM VORAN_PEC.REGISTRO_ABATE R JOIN VORAN_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = "
         "R.CODIGO_EMPRESA "
         "WHERE NVL(P.UTILIZA_DESCLASSIFICACAO_BANDA, 0) <> 1 AND VORAN.PERMISSAO_EMPRESA(R.CODIGO_EMPRESA) = 1"},
        {"company without a parameters row, with slaughter",
         "SELECT COUNT(*) FROM VORAN_PEC.REGISTRO_ABATE R "
         "WHERE NOT EXISTS (SELECT 1 FROM VORAN_PEC.PARAMETROS P WHERE P.CODIGO_EMPRESA = R.CODIGO_EMPRESA)"},
        {"side B in another chamber than side A",
         "SELECT COUNT(*) FROM VORAN_PEC.REGISTRO_ABATE R "
         "JOIN VORAN_MAT.ENDERECO_ALMOXARIFADO EA ON EA.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO "
         "JOIN VORAN_MAT.ENDERECO_ALMOXARIFADO EB ON EB.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO_B "
         "WHERE EA.ID_CAMARA <> EB.ID_CAMARA AND R.CODIGO_EMPRESA = 1"},
        {"side B without an address of its own",
         "SELECT COUNT(*) FROM VORAN_PEC.REGISTRO_ABATE R WHERE R.ID_ENDERECO_ALMOXARIFADO_B IS NULL AND "
         "R.CODIGO_EMPRESA = 1"},
        {"active cooling chamber with halves but no opening row for the date",
         "SELECT COUNT(*) FROM VORAN_PEC.REGISTRO_ABATE R "
         "JOIN VORAN_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO "
         "JOIN VORAN_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA "
         "WHERE C.TIPO_CAMARA = 'C' AND C.ATIVO = 1 AND NOT EXISTS (SELECT 1 FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA "
         "H "
         "WHERE H.ID_CAMARA = C.ID_CAMARA AND H.DATA_ABATE = R.DATA_ABATE)"},
        {"chamber holding only side-B halves of a company not classifying halves apart",
         "SELECT COUNT(*) FROM VORAN_PEC.REGISTRO_ABATE R "
         "JOIN VORAN_MAT.ENDERECO_ALMOXARIFADO EB ON EB.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO_B "
         "JOIN VORAN_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = R.CODIGO_EMPRESA "
         "WHERE NVL(P.UTILIZA_DESCLASSIFICACAO_BANDA, 0) <> 1 AND NOT EXISTS (SELECT 1 FROM VORAN_PEC.REGISTRO_ABATE "
         "R2 "
         "JOIN VORAN_MAT.ENDERECO_ALMOXARIFADO EA ON EA.ID_ENDERECO_ALMOXARIFADO = R2.ID_ENDERECO_ALMOXARIFADO "
         "WHERE EA.ID_CAMARA = EB.ID_CAMARA AND R2.DATA_ABATE = R.DATA_ABATE)"},
        {"rendering-plant typification of a whole animal",
         "SELECT COUNT(*) FROM VORAN_PEC.REGISTRO_ABATE R JOIN VORAN_PEC.TIPIFICACAO_GADO T ON T.ID_TIPIFICACAO_GADO = "
         "R.ID_TIPIFICACAO "
         "JOIN VORAN_PEC.TIPIFICACAO_GADO TB ON TB.ID_TIPIFICACAO_GADO = R.ID_TIPIFICACAO_B WHERE T.GRAXARIA = 1 AND "
         "TB.GRAXARIA = 1"},
        {"rendering-plant typification of side B only",
         "SELECT COUNT(*) FROM VORAN_PEC.REGISTRO_ABATE R JOIN VORAN_PEC.TIPIFICACAO_GADO T ON T.ID_TIPIFICACAO_GADO = "
         "R.ID_TIPIFICACAO "
         "JOIN VORAN_PEC.TIPIFICACAO_GADO TB ON TB.ID_TIPIFICACAO_GADO = R.ID_TIPIFICACAO_B WHERE T.GRAXARIA = 0 AND "
         "TB.GRAXARIA = 1"},
        {"rendering reason longer than 100 characters in use",
         "SELECT COUNT(*) FROM VORAN_PEC.REGISTRO_ABATE R JOIN VORAN_PEC.TIPIFICACAO_GADO T ON T.ID_TIPIFICACAO_GADO = "
         "R.ID_TIPIFICACAO "
         "WHERE T.GRAXARIA = 1 AND LENGTH(T.MOTIVO_DESCLASSIFICACAO) > 100"},
        {"NR anomaly at a control point of order < 7",
         "SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ANOMALIA H JOIN VORAN_PEC.V_DESCRICAO_PONTO_CONTROLE VP ON "
         "VP.PONTO_CONTROLE = H.PONTO_CONTROLE "
         "WHERE H.RESULTADO_CLASSIFICACAO = 'NR' AND VP.ORDEM < 7"},
        {"NE anomaly at a control point of order < 7",
         "SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ANOMALIA H JOIN VORAN_PEC.V_DESCRICAO_PONTO_CONTROLE VP ON "
         "VP.PONTO_CONTROLE = H.PONTO_CONTROLE "
         "WHERE H.RESULTADO_CLASSIFICACAO = 'NE' AND VP.ORDEM < 7"},
        {"NR or NE anomaly at a control point of order >= 7",
         "SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ANOMALIA H JOIN VORAN_PEC.V_DESCRICAO_PONTO_CONTROLE VP ON "
         "VP.PONTO_CONTROLE = H.PONTO_CONTROLE "
         "WHERE H.RESULTADO_CLASSIFICACAO IN ('NR', 'NE') AND VP.ORDEM >= 7"},
        {"NR or NE anomaly at a control point without order",
         "SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ANOMALIA H JOIN VORAN_PEC.V_DESCRICAO_PONTO_CONTROLE VP ON "
         "VP.PONTO_CONTROLE = H.PONTO_CONTROLE "
         "WHERE H.RESULTADO_CLASSIFICACAO IN ('NR', 'NE') AND VP.ORDEM IS NULL"},
        {"NR or NE anomaly at a control point missing from the view",
         "SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ANOMALIA H WHERE H.RESULTADO_CLASSIFICACAO IN ('NR', 'NE') "
         "AND NOT EXISTS (SELECT 1 FROM VORAN_PEC.V_DESCRICAO_PONTO_CONTROLE VP WHERE VP.PONTO_CONTROLE = "
         "H.PONTO_CONTROLE)"},
        {"whole-animal anomaly (band AB) of a company not classifying halves apart",
         "SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ANOMALIA H WHERE H.BANDA = 'AB' AND H.RESULTADO_CLASSIFICACAO IN "
         "('NR', 'NE')"},
        {"anomaly code missing from the reasons",
         "SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ANOMALIA H "
         "WHERE NOT EXISTS (SELECT 1 FROM VORAN_PEC.MOTIVO_DESCLASSIFICACAO M WHERE M.CODIGO = H.CODIGO_MOTIVO)"},
        {"registration with a null classification result",
         "SELECT COUNT(*) FROM VORAN_PEC.REGISTRO_ABATE R WHERE R.RESULTADO_CLASSIFICACAO IS NULL"},
        {"lot whose halves all have a null result",
         "SELECT COUNT(*) FROM VORAN_PEC.LOTE_ABATE L WHERE NOT EXISTS (SELECT 1 FROM VORAN_PEC.REGISTRO_ABATE R "
         "WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE AND R.RESULTADO_CLASSIFICACAO IS NOT NULL)"},
        {"registrations classified EX, NE and NR",
         "SELECT COUNT(DISTINCT R.RESULTADO_CLASSIFICACAO) - 2 FROM VORAN_PEC.REGISTRO_ABATE R"},
        {"half measured against a destination with a traceability classification",
         "SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM HA JOIN VORAN_PEC.DESTINO_ABATE A "
         "ON A.ID_DESTINO_ABATE = HA.ID_DESTINO_ABATE WHERE A.CLASSIFICACAO_RASTREABILIDADE IS NOT NULL"},
        {"half measured against a destination without a traceability classification",
         "SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM HA JOIN VORAN_PEC.DESTINO_ABATE A "
         "ON A.ID_DESTINO_ABATE = HA.ID_DESTINO_ABATE WHERE A.CLASSIFICACAO_RASTREABILIDADE IS NULL"},
        {"destination in use with both pH bounds",
         "SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM HA JOIN VORAN_PEC.DESTINO_ABATE A "
         "ON A.ID_DESTINO_ABATE = HA.ID_DESTINO_ABATE WHERE A.MINIMO_PH IS NOT NULL AND A.LIMITE_PH IS NOT NULL"},
        {"destination in use with only the upper pH bound",
         "SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM HA JOIN VORAN_PEC.DESTINO_ABATE A "
         "ON A.ID_DESTINO_ABATE = HA.ID_DESTINO_ABATE WHERE A.MINIMO_PH IS NULL AND A.LIMITE_PH IS NOT NULL"},
        {"destination in use with only the lower pH bound",
         "SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM HA JOIN VORAN_PEC.DESTINO_ABATE A "
         "ON A.ID_DESTINO_ABATE = HA.ID_DESTINO_ABATE WHERE A.MINIMO_PH IS NOT NULL AND A.LIMITE_PH IS NULL"},
        {"destination in use without pH bounds",
         "SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM HA JOIN VORAN_PEC.DESTINO_ABATE A "
         "ON A.ID_DESTINO_ABATE = HA.ID_DESTINO_ABATE WHERE A.MINIMO_PH IS NULL AND A.LIMITE_PH IS NULL"},
        {"opening without maturation (0)",
         "SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H WHERE H.MATURACAO = 0"},
        {"opening with maturation (1)",
         "SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H WHERE H.MATURACAO = 1"},
        {"opening with null maturation",
         "SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H WHERE H.MATURACAO IS NULL"},
        {"opening of 24:30 hours",
         "SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H WHERE "
         "REPLACE(TO_CHAR(VORAN.HORAS(VORAN.DIFERENCA_DATA_HORA("
         "H.DATA_ABERTURA_CAMARA, H.DATA_FECHAMENTO_CAMARA)), 'FM999900D00'), ',', ':') = '24:30'"},
        {"status text longer than 100 characters",
         "SELECT COUNT(*) FROM VORAN_PEC.REGISTRO_ABATE R "
         "WHERE LENGTH(VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(R.ID_REGISTRO_ABATE, 'A')) > 100"},
        {"status of a half condemned at the chamber (GRAX)",
         "SELECT COUNT(*) FROM VORAN_PEC.REGISTRO_ABATE R "
         "WHERE VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(R.ID_REGISTRO_ABATE, 'B') = 'GRAX'"},
        {"chamber anomaly text longer than 40 characters",
         "SELECT COUNT(*) FROM VORAN_PEC.REGISTRO_ABATE R WHERE LENGTH("
         "VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'CAM', 0, 0, 'A')) > "
         "40"},
        {"pH anomaly text longer than 40 characters",
         "SELECT COUNT(*) FROM VORAN_PEC.REGISTRO_ABATE R WHERE LENGTH("
         "VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'PH', 0, 0, 'A')) > 40"},
        {"inactive production line", "SELECT COUNT(*) FROM VORAN_PCP.LINHA_PRODUCAO L WHERE L.ATIVA = 0"},
        {"line of a process type other than M",
         "SELECT COUNT(*) FROM VORAN_PCP.LINHA_PRODUCAO L WHERE L.ATIVA = 1 AND L.TIPO_PROCESSO <> 'M'"},
        {"active slaughter line of a company the user may not see",
         "SELECT COUNT(*) FROM VORAN_PCP.LINHA_PRODUCAO L WHERE L.ATIVA = 1 AND L.TIPO_PROCESSO = 'M' "
         "AND VORAN.PERMISSAO_EMPRESA(L.CODIGO_EMPRESA) = 0"},
        {"inactive cooling chamber holding halves",
         "SELECT COUNT(*) FROM VORAN_PEC.REGISTRO_ABATE R "
         "JOIN VORAN_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO "
         "JOIN VORAN_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA WHERE C.TIPO_CAMARA = 'C' AND C.ATIVO = 0"},
        {"chamber of another type holding halves",
         "SELECT COUNT(*) FROM VORAN_PEC.REGISTRO_ABATE R "
         "JOIN VORAN_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO "
         "JOIN VORAN_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA WHERE C.TIPO_CAMARA <> 'C'"},
        {"destination of a type other than P",
         "SELECT COUNT(*) FROM VORAN_PEC.DESTINO_ABATE D WHERE D.TIPO_DESTINO <> 'P'"},
        {"inactive destination", "SELECT COUNT(*) FROM VORAN_PEC.DESTINO_ABATE D WHERE D.ATIVO = 0"},
        {"lot without a rural property",
         "SELECT COUNT(*) FROM VORAN_PEC.LOTE_ABATE L WHERE L.ID_PROPRIEDADE_RURAL IS NULL"},
        {"registration without a DIA (ear tag instead)",
         "SELECT COUNT(*) FROM VORAN_PEC.REGISTRO_ABATE R WHERE R.ID_DIA IS NULL AND R.NUMERO_BRINCO IS NOT NULL"},
        {"opening without an employee",
         "SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H WHERE H.ID_ENTIDADE_FUNCIONARIO IS NULL"},
        {"lots of the day dated with a time of day",
         "SELECT COUNT(*) FROM VORAN_PEC.LOTE_ABATE L WHERE L.DATA <> TRUNC(L.DATA) "
         "AND EXISTS (SELECT 1 FROM VORAN_PEC.REGISTRO_ABATE R WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE AND "
         "R.DATA_ABATE = TRUNC(L.DATA))"},
        {"chamber opened by two lines on one slaughter day, closed at other times, with other maturation",
         "SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H1 JOIN VORAN_PEC.HISTORICO_ABERTURA_CAMARA H2 "
         "ON H2.ID_CAMARA = H1.ID_CAMARA AND H2.DATA_ABATE = H1.DATA_ABATE AND H2.ID_LINHA_PRODUCAO > "
         "H1.ID_LINHA_PRODUCAO "
         "WHERE H2.DATA_FECHAMENTO_CAMARA <> H1.DATA_FECHAMENTO_CAMARA AND NVL(H2.MATURACAO, -1) <> NVL(H1.MATURACAO, "
         "-1)"},
        {"company without a parameters row with measured halves",
         "SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I JOIN VORAN_PEC.REGISTRO_ABATE R "
         "ON R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE WHERE I.VALOR_PH IS NOT NULL "
         "AND NOT EXISTS (SELECT 1 FROM VORAN_PEC.PARAMETROS P WHERE P.CODIGO_EMPRESA = R.CODIGO_EMPRESA)"},
    };
    // EXPECT rather than ASSERT, so that a single run lists all the situations that are missing.
    for (const Situation &s : situations)
        EXPECT_GT(count(QString::fromUtf8(s.sql)), 0) << s.name;
}

TEST_F(SamplePlantTest, IsARealisticBeefPlant)
{
    EXPECT_GE(count(QStringLiteral("SELECT COUNT(*) FROM VORAN_FIS.EMPRESA")), 3);
    // Two active slaughter lines in company 1 are the least that allows a chamber to be opened by
    // two lines of the same company.
    EXPECT_GE(count(QStringLiteral("SELECT COUNT(*) FROM VORAN_PCP.LINHA_PRODUCAO WHERE CODIGO_EMPRESA = 1 AND "
                                   "TIPO_PROCESSO = 'M' AND ATIVA = 1")),
              2);
    // Exactly one row for each: a second destination with the same SIGLA would fail here just as a
    // missing one would.
    for (const char *sigla : {"UE", "CHINA", "HILTON", "MI"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VORAN_PEC.DESTINO_ABATE WHERE SIGLA = '%1'")
                            .arg(QLatin1String(sigla))),
                  1)
            << sigla;
    // Lots of about 20 to 40 head; pH between 5.3 and 6.4.
    const qint64 lots = count(QStringLiteral("SELECT COUNT(*) FROM VORAN_PEC.LOTE_ABATE"));
    // At least 80 % of the lots, written in whole numbers to avoid a division. With 10 lots, 8 in
    // range give 80 >= 80 and pass, while 7 give 70 and fail. BETWEEN includes both 20 and 40.
    EXPECT_GE(
        count(QStringLiteral("SELECT COUNT(*) FROM VORAN_PEC.LOTE_ABATE WHERE QUANTIDADE_CABECAS BETWEEN 20 AND 40")) * 10,
        lots * 8);
    // (but for the one mistyped reading of 14 among the wide values below)
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM"
                                   " WHERE (VALOR_PH < 5.3 OR VALOR_PH > 6.4) AND VALOR_PH <> 14")),
              0);
    // This check and the next ask for readings near both ends of the range. Without them, a
    // generator that gave every half the same middling pH would pass the check above.
    EXPECT_GT(
        count(QStringLiteral("SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM WHERE VALOR_PH < 5.45")), 0);
    EXPECT_GT(
        count(QStringLiteral("SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM WHERE VALOR_PH > 6.1")), 0);
    // Each lot's head are its registrations; each registration has two halves in openings
    // unless its chamber has no opening row.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM VORAN_PEC.LOTE_ABATE L WHERE L.QUANTIDADE_CABECAS <> "
                  "(SELECT COUNT(*) FROM VORAN_PEC.REGISTRO_ABATE R WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE)")),
              0);
    // The default 300 head on the single day. A fixed number is also a guard for the checks above
    // that expect 0, which an empty table of registrations would satisfy too.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VORAN_PEC.REGISTRO_ABATE")), 300);
}

TEST_F(SamplePlantTest, HoldsValuesWiderThanThePrintedCells)
{
    // A tail for queries that select from REGISTRO_ABATE under the alias R. It adds the joins to
    // the lot and its purchase order, which carries the line, and ends inside the WHERE clause, so
    // whatever follows it must begin with AND. The aliases L and OC are taken. The date is the
    // default first date, as the fixture sets none.
    const char *line1Day1 = " JOIN VORAN_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE"
                            " JOIN VORAN_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
                            " WHERE OC.ID_LINHA_PRODUCAO = 1 AND R.DATA_ABATE = DATE '2024-03-05'";
    struct Case
    {
        const char *what;
        QString sql;
    };
    // In the queries that take the tail, %1 stands directly after the last join or table alias,
    // since the tail begins with joins of its own. The reason codes are counted by registration
    // and control point, for side A alone, and with DISTINCT, so that a code noted twice doesn't
    // help to reach 22.
    const Case cases[] = {
        {"lots of three digits with sequences of five",
         QStringLiteral("SELECT COUNT(DISTINCT L.ID_LOTE_ABATE) FROM VORAN_PEC.REGISTRO_ABATE R%1"
                        " AND L.SEQUENCIA >= 900 AND R.SEQUENCIA_ABATE >= 10000")
             .arg(QLatin1String(line1Day1))},
        {"a pH of 14",
         QStringLiteral("SELECT COUNT(*) FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I"
                        " JOIN VORAN_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE%1"
                        " AND I.VALOR_PH = 14")
             .arg(QLatin1String(line1Day1))},
        {"22 reason codes on one half at CAM and at PH",
         QStringLiteral(
             "SELECT COUNT(*) FROM (SELECT H.ID_REGISTRO_ABATE, H.PONTO_CONTROLE"
             " FROM VORAN_PEC.HISTORICO_ANOMALIA H WHERE H.BANDA = 'A' AND H.PONTO_CONTROLE IN ('CAM', 'PH')"
             " GROUP BY H.ID_REGISTRO_ABATE, H.PONTO_CONTROLE HAVING COUNT(DISTINCT H.CODIGO_MOTIVO) = 22)")},
        {"a condemnation text of 250 characters",
         QStringLiteral("SELECT COUNT(*) FROM VORAN_PEC.TIPIFICACAO_GADO WHERE GRAXARIA = 1"
                        " AND LENGTH(MOTIVO_DESCLASSIFICACAO) = 250")},
        {"a chamber title of 57 characters",
         QStringLiteral("SELECT COUNT(*) FROM VORAN_MAT.CAMARA WHERE LENGTH(DESCRICAO) = 57")},
    };
    // One example of each wide value is enough here; the number of halves with 22 codes is pinned
    // down separately below.
    for (const Case &c : cases)
        EXPECT_GE(count(c.sql), 1) << c.what;
    // The same grouping without the condition on the band, now with an exact count. A registration
    // with 22 codes at both CAM and PH forms two groups, hence 2; a further registration with as
    // many codes would raise the count to 3 or more.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM (SELECT H.ID_REGISTRO_ABATE FROM VORAN_PEC.HISTORICO_ANOMALIA H"
                             " WHERE H.PONTO_CONTROLE IN ('CAM', 'PH') GROUP BY H.ID_REGISTRO_ABATE, H.PONTO_CONTROLE"
                             " HAVING COUNT(DISTINCT H.CODIGO_MOTIVO) = 22)")),
        2)
        << "one half, at both points";
}

TEST_F(SamplePlantTest, CompanyLogosAreBmpMissingAndBroken)
{
    // Three states of a logo that a report can meet. The two flags are separate because stored
    // bytes don't have to be an image: the last company has bytes that must not decode, the second
    // has none at all.
    struct Case
    {
        int company;
        bool hasBytes;
        bool decodes;
    };
    const Case cases[] = {
        {SamplePlant::kCompanyWithBands, true, true},
        {SamplePlant::kCompanyWithoutBands, false, false},
        {SamplePlant::kCompanyWithoutParameters, true, false},
    };
    for (const Case &c : cases) {
        db::Query q(*m_conn);
        q.setSql(QStringLiteral("SELECT LOGOTIPO FROM VORAN_FIS.EMPRESA WHERE CODIGO_EMPRESA = :C"));
        q.setParam(QStringLiteral("C"), db::Value::fromInt32(c.company));
        db::DataSet ds = q.open();
        // Fatal, because the value read next needs a current row.
        ASSERT_EQ(ds.recordCount(), 1);
        const QByteArray bytes = ds.value(0).toBlob();
        // A company without a logo must come back as an empty array, not as an error.
        EXPECT_EQ(!bytes.isEmpty(), c.hasBytes) << c.company;
        // Decoding is tried twice, with BMP named and then without a format. The broken logo has
        // to fail both ways, so its bytes must not pass for some other image format either.
        EXPECT_EQ(!QImage::fromData(bytes, "BMP").isNull(), c.decodes) << c.company;
        EXPECT_EQ(!QImage::fromData(bytes).isNull(), c.decodes) << c.company;
    }
}

TEST_F(SamplePlantTest, SampleUserAndRolePasswordAreTheDocumentedDefaults)
{
    // The name comes back in upper case, as the connection gave it.
    EXPECT_EQ(scalarText(*m_conn, QStringLiteral("SELECT USER FROM DUAL")), QStringLiteral("VORAN"));
    // Cleared so that the empty argument in the next line has to lead to the built-in default,
    // whatever the shell had set. The variable stays cleared for the rest of the test process.
    qunsetenv("VORAN_ROLE_PASSWORD");
    EXPECT_EQ(SamplePlant::resolveRolePassword(QString()), QLatin1String(SamplePlant::kDevelopmentRolePassword));
    // The command line test expects the same length from --print-default-role-password, so a new
    // default of another length needs a change in both tests.
    EXPECT_EQ(QString::fromLatin1(SamplePlant::kDevelopmentRolePassword).size(), 29);
    // Shows that the constant is also the password stored in the sample, not just the one the
    // function returns.
    EXPECT_EQ(errorOf(*m_conn,
                      QStringLiteral("SET ROLE VORAN_USER IDENTIFIED BY %1")
                          .arg(QLatin1String(SamplePlant::kDevelopmentRolePassword))),
              QString());
    // The right user with the password in capitals must be refused: unlike user names, passwords
    // are compared with their case.
    EXPECT_THROW(openConnection(path(), QStringLiteral("VORAN"), QStringLiteral("VORAN")), db::Error);
}

// Every row of every suite table, in storage order: equal dumps mean equal data.
QByteArray dataDigest(const QString &file)
{
    sqlite3 *db = nullptr;
    // Opened with SQLite itself instead of openConnection(), so the digest covers the stored
    // tables directly, without going through the SQL layer under test. Read-only, so that taking a
    // digest can't alter the file.
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<std::string> tables;
    // ORDER BY fixes the sequence in which tables enter the hash, so the order of their creation
    // plays no part. Tables whose names start with SUITEDB. or sqlite are left out, and a
    // difference that lies only in those goes unnoticed.
    sqlite3_exec(
        db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'SUITEDB.%' AND name NOT LIKE 'sqlite%' ORDER BY name",
        [](void *out, int, char **values, char **) {
            // The callback is a plain C function pointer, so the lambda can't capture anything;
            // the vector reaches it through the void pointer passed after it. The name is copied
            // because SQLite's buffer lasts only for the call.
            static_cast<std::vector<std::string> *>(out)->push_back(values[0]);
            // Any other value than 0 would make sqlite3_exec stop before the remaining rows.
            return 0;
        },
        &tables, nullptr);
    for (const std::string &t : tables) {
        // The name is quoted because it may hold characters, such as a dot, that a bare identifier
        // can't. There is no ORDER BY, so two files with the same rows stored in another order
        // give different digests: the generator has to repeat its order too.
        const std::string sql = "SELECT * FROM \"" + t + "\"";
        sqlite3_exec(
            db, sql.c_str(),
            [](void *h, int n, char **values, char **) {
                auto *hash = static_cast<QCryptographicHash *>(h);
                for (int i = 0; i < n; ++i) {
                    // SQLite passes a null as a null pointer, which must not be read as text. The
                    // marker also keeps a null apart from an empty text.
                    hash->addData(QByteArrayView(values[i] ? values[i] : "<null>"));
                    // The separator keeps the column borders in the hash. Without it, the values
                    // 'ab', 'c' and 'a', 'bc' would both be hashed as 'abc'; with it they are
                    // 'ab|c|' and 'a|bc|'.
                    hash->addData("|");
                }
                // Ends the row in the same way, so that values can't move from one row to the next
                // unnoticed.
                hash->addData("\n");
                return 0;
            },
            &hash, nullptr);
    }
    // Needed even if opening failed, since SQLite usually hands out a handle in that case as well;
    // closing a null one does nothing.
    sqlite3_close_v2(db);
    // If no table could be read, the digest would be that of empty input and two such files would
    // seem equal.
    EXPECT_FALSE(tables.empty());
    return hash.result();
}

// The large plant of the benchmarks (4000 head a day): its busiest line fills more than
// nine cooling chambers, so their titles no longer sort by number as text.
TEST(SamplePlantGeneration, LargePlantHasMoreThanNineChambersOnALine)
{
    QTemporaryDir dir;
    SamplePlantOptions options;
    // The shared sample is too small for this, so the test writes a plant of its own into its own
    // directory.
    options.head = 4000;
    options.days = 1;
    const QString file = dir.filePath(QStringLiteral("large.db"));
    SamplePlant::write(file, options);
    auto conn = openConnection(file, QStringLiteral("VORAN"), QStringLiteral("voran"));
    // The condition is on chamber number 10 because that is where sorting as text goes wrong: '10'
    // comes before '2'. Joining on either address takes in both sides of an animal, and a chamber
    // reached through both is still counted once thanks to DISTINCT. Only active chambers of type
    // C count.
    const qint64 chambers =
        scalarText(
            *conn,
            QStringLiteral(
                "SELECT COUNT(DISTINCT E.ID_CAMARA) FROM VORAN_PEC.REGISTRO_ABATE R "
                "JOIN VORAN_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE "
                "JOIN VORAN_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO "
                "JOIN VORAN_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO IN (R.ID_ENDERECO_ALMOXARIFADO, "
                "R.ID_ENDERECO_ALMOXARIFADO_B) "
                "JOIN VORAN_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA "
                "WHERE OC.ID_LINHA_PRODUCAO = 1 AND C.ATIVO = 1 AND C.TIPO_CAMARA = 'C' AND C.NUMERO_CAMARA >= 10"))
            .toLongLong();
    EXPECT_GE(chambers, 1) << "no chamber numbered 10 or more holds halves of line 1";
}

TEST(SamplePlantGeneration, SameOptionsGiveTheSameRows)
{
    QTemporaryDir dir;
    SamplePlantOptions options;
    // Values of its own for seed, head and days, so repeatability is also tried away from the
    // defaults and across more than one day.
    options.seed = 7;
    options.head = 90;
    options.days = 2;
    const QString a = dir.filePath(QStringLiteral("a.db")), b = dir.filePath(QStringLiteral("b.db")),
                  c = dir.filePath(QStringLiteral("c.db"));
    const SamplePlantSummary summary = SamplePlant::write(a, options);
    // 90 head on each of 2 days.
    EXPECT_EQ(summary.registrations, 180);
    SamplePlant::write(b, options);
    // The counter-check: only the seed changes. If the generator ignored it, or the digest saw no
    // data, the comparison of a and b would hold for the wrong reason, but the one of a and c
    // would fail.
    options.seed = 8;
    SamplePlant::write(c, options);
    EXPECT_EQ(dataDigest(a), dataDigest(b));
    EXPECT_NE(dataDigest(a), dataDigest(c));
}

TEST(SamplePlantGeneration, ReplacesAnEarlierSampleButNoOtherFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes.txt"));
    {
        // The inner block closes this file at its end, so the text is written out before
        // SamplePlant::write() finds it there.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("minhas anotações");
    }
    SamplePlantOptions options;
    options.head = 60;
    // Written out instead of EXPECT_THROW because the message matters: it must be the refusal to
    // replace the file, not some other error. ADD_FAILURE doesn't throw, so it can't end up in the
    // handler.
    try {
        SamplePlant::write(file, options);
        ADD_FAILURE() << "overwrote a file that is not a suite database";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Refusing to replace"))) << qPrintable(e.message());
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The refusal has to come before anything is written: the text must still be there byte for
    // byte.
    EXPECT_EQ(f.readAll(), QByteArray("minhas anotações"));

    const QString sample = dir.filePath(QStringLiteral("sample.db"));
    SamplePlant::write(sample, options);
    options.head = 80;
    // The second write meets a sample from the first and must replace it. 80 head over the default
    // of 2 days make 160 registrations; the first write, with 60 head, made 120.
    EXPECT_EQ(SamplePlant::write(sample, options).registrations, 160);
    // No file of this name may be left beside the sample after a successful write.
    EXPECT_FALSE(QFile::exists(sample + QStringLiteral(".partial")));
}

TEST(SamplePlantGeneration, RefusesBadOptions)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.db"));
    // Holds a complete set of options, so a case can spoil any of them.
    struct Case
    {
        const char *what;
        SamplePlantOptions options;
    };
    // The size must match the cases filled in below. An entry left over would carry the default
    // options, which are valid, and would therefore write a sample instead of throwing.
    std::vector<Case> cases(5);
    // The empty braces start each case from the defaults, and the line after it spoils a single
    // field. The error can then only come from that field.
    cases[0] = {"too few head", {}};
    // Derived from the limit itself, so the case stays one below it if the limit changes.
    cases[0].options.head = SamplePlant::kMinimumHead - 1;
    cases[1] = {"no days", {}};
    cases[1].options.days = 0;
    cases[2] = {"invalid date", {}};
    // A default-constructed QDate is null and thus not valid.
    cases[2].options.firstDate = QDate();
    cases[3] = {"invalid user", {}};
    // Begins with a digit and contains a space, neither of which fits a plain SQL identifier.
    cases[3].options.user = QStringLiteral("1 drop");
    cases[4] = {"empty password", {}};
    cases[4].options.password.clear();
    for (const Case &c : cases) {
        EXPECT_THROW(SamplePlant::write(file, c.options), db::Error) << c.what;
        // A refused call must leave nothing at the target path. The cases share that path, so a
        // file left by one would show up in the later ones too.
        EXPECT_FALSE(QFile::exists(file)) << c.what;
    }
}

} // namespace
} // namespace voran::suitedb::test
