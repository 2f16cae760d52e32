// voran-bench-suitedb: writing a large plant-day and running the suite's per-row
// package functions over all of it. Prints one "name: value" line per figure.

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/suitedb/sampleplant.h"
#include "platform/suitedb/suitedb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace voran;

namespace {

// Builds a sample plant database in a temporary directory, then times work against it over one
// connection. The row count and a baseline pass come first, because the cost per row of a package
// function is its pass time less that baseline. The report statements, read from the source tree,
// run last with the same day and production line. The logon is timed once, the other timed steps
// as the median of kRuns runs.
constexpr int kRuns = 3;

// Times every run separately and returns the middle one, so one slow run, such as a first run with
// cold caches, does not move the figure. An exception from work passes straight through to the
// caller.
double medianMs(const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With three runs this is index 1 of the sorted times; an even count would give the upper of
    // the two middle values.
    return times[times.size() / 2];
}

qint64 scalar(db::Connection &c, const QString &sql, const QDate &day = QDate())
{
    db::Query q(c);
    q.setSql(sql);
    if (day.isValid()) {
        q.setParam(QStringLiteral("DATA_ABATE"), db::Value::fromDate(day));
        q.setParam(QStringLiteral("ID_LINHA_PRODUCAO"), db::Value::fromDouble(1));
    }
    db::DataSet ds = q.open();
    return ds.isEmpty() ? 0 : ds.value(0).toInt64();
}

// The format must hold exactly one conversion for a double, since counts are converted to double
// on the way in. The flush makes a figure visible before the next long step, even when stdout is a
// pipe.
void print(const char *name, double value, const char *format = "%.1f")
{
    std::printf("%s: ", name);
    std::printf(format, value);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared outside the try block, so the connection inside it is destroyed before the
    // directory is removed.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plant.db"));
    suitedb::SamplePlantOptions options;
    options.head = 4000;
    options.days = 1;

    try {
        suitedb::SamplePlantSummary summary;
        // Each run assigns summary again, so the counts printed below are those of the last run.
        print("generate_head4000_ms", medianMs([&] { summary = suitedb::SamplePlant::write(file, options); }));
        print("registrations", summary.registrations, "%.0f");
        print("half_carcasses", summary.halves, "%.0f");
        print("chamber_openings", summary.openings, "%.0f");
        print("file_mb", double(QFile(file).size()) / (1024.0 * 1024.0), "%.2f");

        suitedb::registerEmbeddedExtension();
        db::Connection c;
        c.setParam(QStringLiteral("Database"), QStringLiteral("sqlite:") + file);
        c.setParam(QStringLiteral("User_Name"), QStringLiteral("VORAN"));
        c.setParam(QStringLiteral("Password"), QStringLiteral("voran"));
        QElapsedTimer logon;
        logon.start();
        c.open();
        print("logon_ms", double(logon.nsecsElapsed()) / 1e6, "%.2f");
        // Runs after logon_ms is printed, so that figure covers the open alone.
        db::Query nls(c);
        nls.setSql(QStringLiteral("BEGIN VORAN.SET_NLS_PARAMETERS; END;"));
        nls.execSql();

        // One row per half carcass in an opening, as R10 prints them; the side is the item's band.
        const QString halves =
            QStringLiteral(" FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM HI JOIN VORAN_PEC.REGISTRO_ABATE R ON "
                           "R.ID_REGISTRO_ABATE = HI.ID_REGISTRO_ABATE");
        // This count is the divisor for the per-row figures, so it must use the same join as the
        // passes below.
        const double rows = double(scalar(c, QStringLiteral("SELECT COUNT(*)") + halves));
        print("rows_per_pass", rows, "%.0f");
        // Walks the same join with only a cheap DECODE per row, which gives the cost of the scan
        // without a package function.
        const double baseline =
            medianMs([&] { scalar(c, QStringLiteral("SELECT COUNT(DECODE(HI.BANDA, 1, 'A', 'B'))") + halves); });
        print("baseline_pass_ms", baseline, "%.2f");

        struct Function
        {
            const char *name;
            const char *expression;
        };
        // COUNT needs the value of its argument for each row, so the function results are computed
        // but never sent back. The last entry takes bind parameters instead of row columns, which
        // is why the passes below hand a day to scalar.
        const Function functions[] = {
            {"concatena_destino_camara", "VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(R.ID_REGISTRO_ABATE, DECODE(HI.BANDA, 1, 'A', 'B'))"},
            {"concatena_destino",
             "VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(R.ID_REGISTRO_ABATE, DECODE(HI.BANDA, 1, 'A', 'B'))"},
            {"concatena_destino_1arg", "VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(R.ID_REGISTRO_ABATE)"},
            {"concatena_anomalias_ponto_ctrl",
             "VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'PH', 0, 0, "
             "DECODE(HI.BANDA, 1, 'A', 'B'))"},
            {"concat_anomalias_maior_q_ponto",
             "VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCAT_ANOMALIAS_MAIOR_Q_PONTO(R.ID_REGISTRO_ABATE, 'CAM', 0, 1, "
             "DECODE(HI.BANDA, 1, 'A', 'B'))"},
            {"nome_pecuarista_lote", "voran_pec.pkg_lote_abate.nome_pecuarista_lote(R.ID_LOTE_ABATE)"},
            {"propriedade_rural_lote", "voran_pec.pkg_lote_abate.propriedade_rural_lote(R.ID_LOTE_ABATE)"},
            {"permissao_empresa", "VORAN.PERMISSAO_EMPRESA(R.CODIGO_EMPRESA)"},
            {"total_abatido_rastreado",
             "VORAN_PEC.PKG_ORDEM_COMPRA_GADO.TOTAL_ABATIDO_RASTREADO(:ID_LINHA_PRODUCAO, :DATA_ABATE)"},
        };
        for (const Function &f : functions) {
            const QString sql = QStringLiteral("SELECT COUNT(%1)").arg(QLatin1String(f.expression)) + halves;
            const double ms = medianMs([&] { scalar(c, sql, options.firstDate); });
            const QByteArray name = QByteArray(f.name);
            // The joined name is a temporary that lives until the end of the full expression, so
            // its pointer stays valid throughout print.
            print((name + "_pass_ms").constData(), ms, "%.2f");
            // Milliseconds over the baseline become microseconds per row: a 100 ms pass over a 20
            // ms baseline and 8000 rows gives 80 * 1000 / 8000 = 10. Timing noise can put a pass
            // below the baseline, hence the floor at 0, and the floor of 1 row avoids dividing by
            // zero.
            print((name + "_us_per_row").constData(), std::max(0.0, ms - baseline) * 1000.0 / std::max(rows, 1.0),
                  "%.2f");
        }

        // The heaviest report statements, for the main line of the day.
        const QString sqlDir = QStringLiteral(VORAN_SOURCE_DIR "/src/reports");
        const std::pair<const char *, const char *> statements[] = {
            {"r08_q_relatorio_ms", "r08/sql/Q_Relatorio.sql"},
            {"r08_q_resumo_ms", "r08/sql/Q_Resumo.sql"},
            {"r10_q_relatorio_ms", "r10/sql/Q_Relatorio.sql"},
            {"r10_q_anomalias_ms", "r10/sql/Q_Anomalias.sql"},
        };
        for (const auto &[name, path] : statements) {
            QFile f(QDir(sqlDir).filePath(QLatin1String(path)));
            // A statement file that cannot be opened is skipped, and its figure is absent from the
            // output.
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString sql = QString::fromUtf8(f.readAll());
            // The query is built anew in each run, so setting the text and the parameters is timed
            // too, while reading the file is not.
            const double ms = medianMs([&] {
                db::Query q(c);
                q.setSql(sql);
                q.setParam(QStringLiteral("ID_LINHA_PRODUCAO"), db::Value::fromDouble(1));
                q.setParam(QStringLiteral("DATA_ABATE"), db::Value::fromDate(options.firstDate));
                for (const char *flag : {"FILTRARPROCEDENCIA", "FILTRARLOTE", "FILTRARCAMARA"})
                    q.setParam(QLatin1String(flag), db::Value::fromInt32(0));
                q.setParam(QStringLiteral("SITUACAO"), db::Value::fromInt32(2));
                q.open();
            });
            print(name, ms, "%.1f");
        }
    } catch (const db::Error &e) {
        // Errors go to stderr to keep stdout to figures; those printed before the failure remain.
        std::fprintf(stderr, "voran-bench-suitedb: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
