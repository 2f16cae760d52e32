// voran-bench-report r08|r10 --db PATH [--user U --password P] [--line ID --date DD/MM/YYYY] [--repeat N]
//                   [--statements]
//
// Runs a report the user's way (window, Imprime, PDF) for the busiest line and date of
// an embedded database (or the ones given) and prints, one "name: value" per line:
//   whole_ms        the Imprime click until the last page is printed to PDF
//   data_floor_ms   the same statements with the same parameters, run and fetched alone
//   data_floor_cpu_ms  the same, as CPU time of the thread (a busy machine does not inflate it)
//   paint_floor_ms  printing the finished document to PDF again
//   first_page_ms   the Visualiza click until the preview shows page 1
//   peak_mb         the process's peak resident memory
//   pages           pages of the report
//   ratio           whole / (data floor + paint floor), last
// Each figure is the median of N rounds (default 5); the ratio is the median of the
// rounds' own ratios. With --statements a table follows: one line per distinct statement
// of the data floor (its resource name), its runs, rows fetched and milliseconds (median
// of the rounds; cpu_ms as CPU time), slowest first. A first run warms caches (fonts,
// prepared statements) and is not counted. The application role's password comes from
// VORAN_ROLE_PASSWORD, as for the library.
#include "tooling/headlessrunner.h"
#include "tooling/headlessreport.h"
#include "tooling/quiettool.h"
#include "reports/common/sqlresource.h"
#include "tooling/statementlog.h"

#include "framework/C_Print_Form7.h"
#include "session/U_Global_Library.h"
#include "app/lifecycle.h"
#include "app/startlibrary.h"
#include "platform/engine/document.h"
#include "platform/engine/output.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QHash>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>

#include <time.h>

namespace {

void write(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

double msSince(const QElapsedTimer &clock) { return double(clock.nsecsElapsed()) / 1e6; }

// CPU time of the calling thread in ms: on a shared machine, what the work itself cost.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Peak resident set (VmHWM) in MB; 0 where /proc is not there.
double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// "--repeat N" (rounds, 1..50; default 5), taken out of the arguments; -1 when malformed.
int takeRepeat(QStringList &args)
{
    const int at = args.indexOf(QStringLiteral("--repeat"));
    if (at < 0)
        return 5;
    bool ok = false;
    const int n = args.value(at + 1).toInt(&ok);
    args.remove(at, std::min<qsizetype>(2, args.size() - at));
    return ok && n >= 1 && n <= 50 ? n : -1;
}

bool takeFlag(QStringList &args, const QString &flag) { return args.removeAll(flag) > 0; }

// Statement text -> the name of the resource it was read from ("r08/Q_Relatorio"): the
// report windows keep every statement as a resource ":/<report>/sql/<name>.sql".
QHash<QString, QString> statementNames()
{
    QHash<QString, QString> names;
    QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.sql")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString name = path.mid(2);
        name.replace(QLatin1String("/sql/"), QLatin1String("/"));
        name.chop(4);
        names.insert(voran::reports::sqlLines(path).join(QLatin1Char('\n')), name);
    }
    return names;
}

struct StatementFigures
{
    int runs = 0;
    qint64 rows = 0;
    double ms = 0;
    double cpuMs = 0;
};

// Runs the logged statements again and fetches their rows (the data floor), timing each;
// the figures are added up per statement name.
void replay(voran::db::Connection &connection, const std::vector<voran::tooling::LoggedStatement> &statements,
            const QHash<QString, QString> &names, std::map<QString, StatementFigures> &figures)
{
    QElapsedTimer clock;
    for (const voran::tooling::LoggedStatement &s : statements) {
        clock.start();
        const double cpuStart = threadCpuMs();
        voran::db::Query query(connection);
        query.setSql(s.sql);
        for (const auto &[name, value] : s.params)
            query.setParam(name, value);
        const voran::db::DataSet data = query.open();
        const double ms = msSince(clock);
        const double cpuMs = threadCpuMs() - cpuStart;
        const QString text = s.sql.join(QLatin1Char('\n'));
        const QString name = names.value(text, s.sql.value(0).simplified().left(40));
        StatementFigures &f = figures[name];
        ++f.runs;
        f.rows += data.recordCount();
        f.ms += ms;
        f.cpuMs += cpuMs;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    voran::tooling::prepareQuietTool(); // the figures without the offscreen platform's notices
    QApplication app(argc, argv);

    voran::app::startLibrary();

    QStringList args = app.arguments().mid(1);
    const int repeat = takeRepeat(args);
    const bool perStatement = takeFlag(args, QStringLiteral("--statements"));
    if (repeat < 0) {
        write(stderr, QStringLiteral("voran-bench-report: --repeat takes a number of rounds from 1 to 50\n"));
        return 2;
    }
    const voran::tooling::HeadlessReport *report =
        args.isEmpty() ? nullptr : voran::tooling::findHeadlessReport(args.first());
    if (!report) {
        write(stderr,
              QStringLiteral("usage: voran-bench-report %1 --db PATH [--user U --password P] [--line ID --date "
                             "DD/MM/YYYY] [--repeat N] [--statements]\n")
                  .arg(voran::tooling::headlessReportNames().join(QLatin1Char('|'))));
        return 2;
    }
    voran::tooling::RenderOptions options;
    voran::tooling::RenderSyntax syntax;
    syntax.reportOptions = report->options;
    syntax.needUser = false;
    syntax.needOutput = false;
    syntax.needLineAndDate = false;
    if (const QString error = voran::tooling::parseRenderOptions(args, syntax, options); !error.isEmpty()) {
        write(stderr, QStringLiteral("voran-bench-report: %1\n").arg(error));
        return 2;
    }
    if (options.user.isEmpty()) { // the sample's default user
        options.user = QStringLiteral("VORAN");
        options.password = QStringLiteral("voran");
    }

    int status = 0;
    try {
        QTemporaryDir scratch;
        options.pdf = scratch.filePath(QStringLiteral("whole.pdf"));

        auto window = voran::tooling::openHeadlessWindow(*report, options);
        const voran::tooling::HeadlessResult warm = voran::tooling::printHeadless(*window, options);
        if (warm.exitCode != 0)
            throw std::runtime_error(warm.messages.join(QLatin1Char('\n')).toStdString());

        // Rounds of (whole, data floor, paint floor) back to back: the ratio of each round
        // compares runs made moments apart, so a machine that changes speed between rounds
        // moves all three together; the medians are printed.
        std::vector<double> wholes, dataFloors, dataFloorsCpu, paintFloors, ratios, firstPages;
        std::vector<voran::tooling::LoggedStatement> statements;
        const QHash<QString, QString> names = statementNames();
        std::vector<std::map<QString, StatementFigures>> roundFigures;
        int pages = 0;
        for (int round = 0; round < repeat; ++round) {
            voran::tooling::StatementLog log(voran::session::mainConnection());
            const voran::tooling::HeadlessResult whole = voran::tooling::printHeadless(*window, options);
            statements = log.stop();
            if (whole.exitCode != 0)
                throw std::runtime_error(whole.messages.join(QLatin1Char('\n')).toStdString());
            pages = whole.document->pageCount();

            QElapsedTimer clock;
            clock.start();
            const double cpuStart = threadCpuMs();
            replay(voran::session::mainConnection(), statements, names, roundFigures.emplace_back());
            const double dataFloor = msSince(clock);
            dataFloorsCpu.push_back(threadCpuMs() - cpuStart);

            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(scratch.filePath(QStringLiteral("again.pdf")));
            clock.restart();
            voran::engine::print(*whole.document, printer);
            const double paintFloor = msSince(clock);

            wholes.push_back(whole.clickMs);
            dataFloors.push_back(dataFloor);
            paintFloors.push_back(paintFloor);
            ratios.push_back(whole.clickMs / (dataFloor + paintFloor));

            QStringList previewMessages;
            const double firstPage = voran::tooling::previewFirstPageMs(*window, &previewMessages);
            if (firstPage < 0)
                throw std::runtime_error(
                    ("the preview showed no page: " + previewMessages.join(QLatin1Char('\n'))).toStdString());
            firstPages.push_back(firstPage);
        }
        window.reset();

        auto line = [](const char *name, double value, int decimals) {
            write(stdout, QStringLiteral("%1: %2\n").arg(QLatin1String(name)).arg(value, 0, 'f', decimals));
        };
        line("rounds", repeat, 0);
        line("whole_ms", median(wholes), 1);
        line("data_floor_ms", median(dataFloors), 1);
        line("data_floor_cpu_ms", median(dataFloorsCpu), 1);
        line("paint_floor_ms", median(paintFloors), 1);
        line("first_page_ms", median(firstPages), 1);
        line("peak_mb", peakMb(), 1);
        line("pages", pages, 0);
        line("statements", double(statements.size()), 0);
        line("ratio", median(ratios), 2);

        if (perStatement) {
            struct Row
            {
                QString name;
                StatementFigures f;
            };
            std::vector<Row> rows;
            for (const auto &[name, last] : roundFigures.back()) {
                std::vector<double> ms, cpuMs;
                for (const auto &round : roundFigures) {
                    ms.push_back(round.count(name) ? round.at(name).ms : 0.0);
                    cpuMs.push_back(round.count(name) ? round.at(name).cpuMs : 0.0);
                }
                rows.push_back({name, {last.runs, last.rows, median(ms), median(cpuMs)}});
            }
            std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.f.ms > b.f.ms; });
            qsizetype width = 9;
            for (const Row &r : rows)
                width = std::max(width, r.name.size());
            write(stdout,
                  QStringLiteral("\n%1 %2 %3 %4 %5\n")
                      .arg(QStringLiteral("statement"), -int(width))
                      .arg(QStringLiteral("runs"), 6)
                      .arg(QStringLiteral("rows"), 9)
                      .arg(QStringLiteral("ms"), 9)
                      .arg(QStringLiteral("cpu_ms"), 9));
            for (const Row &r : rows)
                write(stdout,
                      QStringLiteral("%1 %2 %3 %4 %5\n")
                          .arg(r.name, -int(width))
                          .arg(r.f.runs, 6)
                          .arg(r.f.rows, 9)
                          .arg(r.f.ms, 9, 'f', 1)
                          .arg(r.f.cpuMs, 9, 'f', 1));
        }
    } catch (const std::exception &e) {
        write(stderr, QStringLiteral("voran-bench-report: %1\n").arg(QString::fromUtf8(e.what())));
        status = 1;
    }
    voran::app::LibExit();
    return status;
}
