// The bench's statement log: what a report's click ran on the library's connection, with
// its binds, so the same statements can be run again without the report.
#include "librarysampleplant.h"

#include "tooling/headlessreport.h"
#include "tooling/headlessrunner.h"
#include "tooling/statementlog.h"

#include "framework/C_Print_Form7.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "reports/common/sqlresource.h"
#include "session/U_Global_Library.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace voran;

namespace {

class StatementLogOnPlant : public LibraryOnSamplePlant
{
protected:
    static tooling::RenderOptions optionsFor(const QString &report)
    {
        tooling::RenderOptions options;
        options.report = report;
        options.server = db::embeddedServer(dir->filePath(QStringLiteral("plant.db")));
        options.user = QStringLiteral("VORAN");
        options.password = QStringLiteral("voran");
        options.company = QStringLiteral("1");
        options.busiest = true;
        options.pdf = dir->filePath(report + QStringLiteral(".pdf"));
        return options;
    }

    // The texts of the statements a print of `report` ran, as the log noted them.
    static std::set<QString> statementsOfAPrint(const QString &report)
    {
        const tooling::RenderOptions options = optionsFor(report);
        auto window = tooling::openHeadlessWindow(*tooling::findHeadlessReport(report), options);
        tooling::StatementLog log(session::mainConnection());
        const tooling::HeadlessResult result = tooling::printHeadless(*window, options);
        const std::vector<tooling::LoggedStatement> logged = log.stop();
        EXPECT_EQ(result.exitCode, 0) << result.messages.join(QLatin1Char('\n')).toStdString();
        std::set<QString> texts;
        for (const tooling::LoggedStatement &s : logged)
            texts.insert(s.sql.join(QLatin1Char('\n')));
        return texts;
    }

    static QString resource(const QString &path) { return reports::sqlLines(path).join(QLatin1Char('\n')); }
};

} // namespace

TEST_F(StatementLogOnPlant, NotesEachFetchWithItsBindsUntilStopped)
{
    db::Connection &connection = session::mainConnection();
    const QStringList sql{QStringLiteral("SELECT :VALOR + 1 AS X"), QStringLiteral("FROM DUAL")};
    std::vector<tooling::LoggedStatement> logged;
    {
        tooling::StatementLog log(connection);
        db::Query query(connection);
        query.setSql(sql);
        query.setParam(QStringLiteral("valor"), db::Value::fromInt32(41));
        EXPECT_EQ(query.open().value(0).toInt64(), 42);
        query.setParam(QStringLiteral("valor"), db::Value::fromInt32(1));
        query.open();
        logged = log.stop();

        query.open(); // after stop: not noted
        EXPECT_TRUE(log.stop().empty());
    }
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0].sql, sql);
    ASSERT_EQ(logged[0].params.size(), 1u);
    EXPECT_EQ(logged[0].params[0].first, QStringLiteral("VALOR"));
    EXPECT_EQ(logged[0].params[0].second.toInt64(), 41);
    EXPECT_EQ(logged[1].params[0].second.toInt64(), 1);

    // A log that ended without stop leaves nothing behind on the connection.
    {
        tooling::StatementLog forgotten(connection);
    }
    EXPECT_FALSE(connection.statementTrace());
    db::Query after(connection);
    after.setSql(QStringLiteral("SELECT 1 FROM DUAL"));
    EXPECT_EQ(after.open().recordCount(), 1);
}

// Every statement of the report's own run is in the log: the data sets reopened for the
// run and, for R10, the legend lists' statement run once per list.
TEST_F(StatementLogOnPlant, HoldsEveryStatementOfAReportsPrint)
{
    struct Case
    {
        QString report;
        QStringList statements;
    };
    const Case cases[] = {
        {QStringLiteral("r08"),
         {QStringLiteral("Q_Relatorio"), QStringLiteral("Q_Resumo"), QStringLiteral("Q_Legenda"),
          QStringLiteral("Q_LegendaAnomallias"), QStringLiteral("Q_ConformePara")}},
        {QStringLiteral("r10"),
         {QStringLiteral("Q_Relatorio"), QStringLiteral("Q_RelatorioItem"), QStringLiteral("Q_Total"),
          QStringLiteral("Q_Lotes"), QStringLiteral("Q_Legenda"), QStringLiteral("qLegendaAnomalias"),
          QStringLiteral("Q_Anomalias")}},
    };
    for (const Case &c : cases) {
        const std::set<QString> ran = statementsOfAPrint(c.report);
        for (const QString &name : c.statements)
            EXPECT_TRUE(ran.count(resource(QStringLiteral(":/%1/sql/%2.sql").arg(c.report, name))))
                << c.report.toStdString() << " " << name.toStdString() << " is not in the log";
    }
}
