// The report statements of R08 and R10, as the reports keep them, run on the
// sample plant: the schema must take every one of them and give rows.

#include "suitedbfixture.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/suitedb/sampleplant.h"

#include <QDir>
#include <QFile>

#include <set>

namespace voran::suitedb::test {
namespace {

// This day is both the plant's first date and the value bound to DATA_ABATE in run(). With one
// plant-day written, the two have to be the same for the statements to find slaughter rows.
const QDate kDay(2024, 3, 5);

// One sample file serves the whole suite, while each test gets its own connection in SetUp(). The
// tests go through run(), which loads a statement with statement(), asks opening() for matching
// chamber ids and binds one common set of parameters; column() then reduces a result column to its
// distinct values.
class ReportStatementTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        SamplePlantOptions options;
        options.days = 1;
        options.firstDate = kDay;
        SamplePlant::write(s_dir->filePath(QStringLiteral("sample.db")), options);
    }
    static void TearDownTestSuite()
    {
        // Destroying the QTemporaryDir also removes the directory and the database in it. That is
        // fine here because the last fixture object, and its m_conn with it, is gone before the
        // suite is torn down.
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        m_conn = openConnection(s_dir->filePath(QStringLiteral("sample.db")), QStringLiteral("VORAN"),
                                QStringLiteral("voran"));
        // All of this belongs to the session a test is about to use, so it is repeated for each
        // connection. CHAVE tells three lists apart: 5 has UE and CHINA with NUMERO 1, 6 has one
        // row without CARACTER and one with '8', and 7 has UE and GRAX without NUMERO. An empty
        // text from errorOf() means success; the first failure ends SetUp(), and GoogleTest then
        // skips the test body.
        for (const char *sql : {"BEGIN VORAN.SET_NLS_PARAMETERS; END;", "BEGIN VORAN.PKG_VORAN.SET_EMPRESA(1); END;",
                                "INSERT INTO VORAN.CLAUSULA_IN (CHAVE, CARACTER, NUMERO) VALUES (5, 'UE', 1)",
                                "INSERT INTO VORAN.CLAUSULA_IN (CHAVE, CARACTER, NUMERO) VALUES (5, 'CHINA', 1)",
                                "INSERT INTO VORAN.CLAUSULA_IN (CHAVE, NUMERO) VALUES (6, 1)",
                                "INSERT INTO VORAN.CLAUSULA_IN (CHAVE, CARACTER, NUMERO) VALUES (6, '8', 1)",
                                "INSERT INTO VORAN.CLAUSULA_IN (CHAVE, CARACTER) VALUES (7, 'UE')",
                                "INSERT INTO VORAN.CLAUSULA_IN (CHAVE, CARACTER) VALUES (7, 'GRAX')"})
            ASSERT_EQ(errorOf(*m_conn, QString::fromLatin1(sql)), QString()) << sql;
    }

    static QString statement(const QString &report, const QString &name)
    {
        // For r08 and Q_Lotes this gives src/reports/r08/sql/Q_Lotes.sql below VORAN_SOURCE_DIR.
        // An unset variable reads as empty, and the path is then relative to the working
        // directory.
        QFile f(QDir(qEnvironmentVariable("VORAN_SOURCE_DIR"))
                    .filePath(QStringLiteral("src/reports/%1/sql/%2.sql").arg(report, name)));
        // A file that can't be opened gives an empty text, which callers take to mean that the
        // statement is missing.
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(f.readAll());
    }

    // The first opening of the line on the day (its chamber and opening ids).
    std::pair<qint64, qint64> opening(int line)
    {
        db::Query q(*m_conn);
        // There is no condition on the date because the sample holds a single day. ORDER BY makes
        // the pick repeatable: the row with the lowest opening id.
        q.setSql(
            QStringLiteral("SELECT ID_CAMARA, ID_HISTORICO_ABERTURA_CAMARA FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA "
                           "WHERE ID_LINHA_PRODUCAO = :L ORDER BY ID_HISTORICO_ABERTURA_CAMARA"));
        q.setParam(QStringLiteral("L"), db::Value::fromInt32(line));
        db::DataSet ds = q.open();
        // A line without openings gives the pair 0, 0, and run() binds those zeros rather than
        // nulls.
        if (ds.isEmpty())
            return {0, 0};
        return {ds.value(0).toInt64(), ds.value(1).toInt64()};
    }

    db::DataSet run(const QString &report, const QString &name, int line)
    {
        const QString sql = statement(report, name);
        // A missing statement gives a default DataSet without touching the database, so a caller
        // that must tell it from a result without rows has to ask statement() first.
        if (sql.isEmpty())
            return db::DataSet();
        const auto [chamber, openingId] = opening(line);
        db::Query q(*m_conn);
        q.setSql(sql);
        // The same eight parameters are bound for each statement, so a parameter that a report
        // statement newly needs has to be added here. The ids from opening() pass through double,
        // which holds whole numbers exactly up to 2^53.
        q.setParam(QStringLiteral("ID_LINHA_PRODUCAO"), db::Value::fromDouble(line));
        q.setParam(QStringLiteral("DATA_ABATE"), db::Value::fromDate(kDay));
        q.setParam(QStringLiteral("SITUACAO"), db::Value::fromInt32(2));
        q.setParam(QStringLiteral("FILTRARCAMARA"), db::Value::fromInt32(0));
        q.setParam(QStringLiteral("FILTRARPROCEDENCIA"), db::Value::fromDouble(0));
        q.setParam(QStringLiteral("FILTRARLOTE"), db::Value::fromDouble(0));
        q.setParam(QStringLiteral("ID_CAMARA"), db::Value::fromDouble(double(chamber)));
        q.setParam(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"), db::Value::fromDouble(double(openingId)));
        return q.open();
    }

    static std::set<QString> column(const db::DataSet &ds, const QString &name)
    {
        std::set<QString> values;
        const int field = ds.fieldIndex(name);
        // The field test sits in the loop condition: a column that isn't in the result has a
        // negative index, no row is read and the set stays empty, so a check for a value in it
        // fails.
        for (int row = 0; row < ds.recordCount() && field >= 0; ++row)
            values.insert(ds.valueAt(row, field).toString());
        return values;
    }

    std::unique_ptr<db::Connection> m_conn;
    static QTemporaryDir *s_dir;
};

QTemporaryDir *ReportStatementTest::s_dir = nullptr;

TEST_F(ReportStatementTest, EveryReportStatementRunsAndGivesRows)
{
    // The names become file names, so their spelling must match the .sql files, including case
    // where the file system minds it.
    const std::pair<const char *, QStringList> statements[] = {
        {"r08",
         {"Q_LinhaProducao", "Q_Relatorio", "Q_Classificado", "Q_Lotes", "Q_Resumo", "Q_Legenda", "Q_LegendaAnomallias",
          "Q_ConformePara"}},
        {"r10",
         {"Q_LinhaProducao", "Q_Relatorio", "Q_RelatorioItem", "Q_Total", "Q_Lotes", "Q_Legenda", "qLegendaAnomalias",
          "Q_Anomalias"}},
    };
    for (const auto &[report, names] : statements) {
        for (const QString &name : names) {
            const QString where = QLatin1String(report) + QLatin1Char('/') + name;
            // Asked before run(), since a missing file would otherwise only show up there as a
            // result with no rows.
            if (statement(QLatin1String(report), name).isEmpty()) {
                ADD_FAILURE() << "missing statement " << qPrintable(where);
                continue;
            }
            // Caught inside the loop, so that one rejected statement is reported by name and the
            // remaining ones still run.
            try {
                const db::DataSet ds = run(QLatin1String(report), name, SamplePlant::kMainLine);
                EXPECT_GT(ds.recordCount(), 0) << qPrintable(where);
            } catch (const db::Error &e) {
                ADD_FAILURE() << qPrintable(where) << ": " << qPrintable(e.message());
            }
        }
    }
}

TEST_F(ReportStatementTest, ChamberSectionsShowMaturationStatesAndTheMissingOpening)
{
    const db::DataSet r08 = run(QStringLiteral("r08"), QStringLiteral("Q_Relatorio"), SamplePlant::kMainLine);
    const auto states = column(r08, QStringLiteral("DESC_MATURACAO"));
    EXPECT_TRUE(states.count(QStringLiteral("MATURAÇÃO")));
    EXPECT_TRUE(states.count(QStringLiteral("SEM MATURAÇÃO")));
    EXPECT_TRUE(column(r08, QStringLiteral("DATA_FECHAMENTO_CAMARA")).count(QString())); // chamber without an opening row

    const db::DataSet r10 = run(QStringLiteral("r10"), QStringLiteral("Q_Relatorio"), SamplePlant::kMainLine);
    // 24:30 is a duration of one day and half an hour. Formatted as a time of day it would wrap
    // around to 00:30, so this value shows that hours go on counting past 24.
    EXPECT_TRUE(column(r10, QStringLiteral("TOTAL_HORAS")).count(QStringLiteral("24:30")));
}

TEST_F(ReportStatementTest, BandsFollowTheCompanyParameter)
{
    // Company 1 classifies halves apart; company 2 does not (one "AB" row per animal).
    EXPECT_EQ(column(run(QStringLiteral("r08"), QStringLiteral("Q_Classificado"), SamplePlant::kMainLine),
                     QStringLiteral("BANDA")),
              (std::set<QString>{QStringLiteral("A"), QStringLiteral("B")}));
    // This call differs from the one above only in the line and in the ids opening() finds for it;
    // the session still has company 1 from SetUp(). Whole sets are compared, so a stray third band
    // would fail as well as a missing one.
    EXPECT_EQ(column(run(QStringLiteral("r08"), QStringLiteral("Q_Classificado"), 5), QStringLiteral("BANDA")),
              (std::set<QString>{QStringLiteral("AB")}));
}

} // namespace
} // namespace voran::suitedb::test
