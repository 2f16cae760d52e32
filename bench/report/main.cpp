// voran-bench-report r08|r10 --db PATH [--user U --password P] [--line ID --date DD/MM/YYYY] [--repeat N]
//
// Runs a report the user's way (window, Imprime, PDF) for the busiest line and date of
// an embedded database (or the ones given) and prints, one "name: value" per line:
//   whole_ms        the Imprime click until the last page is printed to PDF
//   data_floor_ms   the same statements with the same parameters, run and fetched alone
//   paint_floor_ms  printing the finished document to PDF again
//   first_page_ms   the Visualiza click until the preview shows page 1
//   peak_mb         the process's peak resident memory
//   pages           pages of the report
//   ratio           whole / (data floor + paint floor), last
// Each figure is the median of N rounds (default 5); the ratio is the median of the
// rounds' own ratios. A first run warms caches (fonts, prepared statements) and is not counted. The
// application role's password comes from VORAN_ROLE_PASSWORD, as for the library.
#include "reports/common/headlessreport.h"
#include "reports/common/statementlog.h"

#include "framework/c_print_form7.h"
#include "library/U_Global_Library.h"
#include "library/lifecycle.h"
#include "library/windowfactories.h"
#include "platform/report/document.h"
#include "platform/report/output.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

void write(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

double msSince(const QElapsedTimer &clock) { return double(clock.nsecsElapsed()) / 1e6; }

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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    voran::reports::r08::registerHeadlessReport();
#ifdef VORAN_HAVE_R10
    voran::reports::r10::registerHeadlessReport();
#endif

    QStringList args = app.arguments().mid(1);
    const int repeat = takeRepeat(args);
    if (repeat < 0) {
        write(stderr, QStringLiteral("voran-bench-report: --repeat takes a number of rounds from 1 to 50\n"));
        return 2;
    }
    const voran::reports::HeadlessReport *report = args.isEmpty() ? nullptr : voran::reports::findHeadlessReport(args.first());
    if (!report) {
        write(stderr, QStringLiteral("usage: voran-bench-report %1 --db PATH [--user U --password P] [--line ID --date DD/MM/YYYY] [--repeat N]\n")
                          .arg(voran::reports::headlessReportNames().join(QLatin1Char('|'))));
        return 2;
    }
    voran::reports::RenderOptions options;
    voran::reports::RenderSyntax syntax;
    syntax.reportOptions = report->options;
    syntax.needUser = false;
    syntax.needOutput = false;
    syntax.needLineAndDate = false;
    if (const QString error = voran::reports::parseRenderOptions(args, syntax, options); !error.isEmpty()) {
        write(stderr, QStringLiteral("voran-bench-report: %1\n").arg(error));
        return 2;
    }
    if (options.user.isEmpty()) { // the sample's default user
        options.user = QStringLiteral("VORAN");
        options.password = QStringLiteral("voran");
    }

    int status = 0;
    try {
        voran::library::installWindowFactories();
        voran::library::initialise();
        QTemporaryDir scratch;
        options.pdf = scratch.filePath(QStringLiteral("whole.pdf"));

        auto window = voran::reports::openHeadlessWindow(*report, options);
        const voran::reports::HeadlessResult warm = voran::reports::printHeadless(*window, options);
        if (warm.exitCode != 0)
            throw std::runtime_error(warm.messages.join(QLatin1Char('\n')).toStdString());

        // Rounds of (whole, data floor, paint floor) back to back: the ratio of each round
        // compares runs made moments apart, so a machine that changes speed between rounds
        // moves all three together; the medians are printed.
        std::vector<double> wholes, dataFloors, paintFloors, ratios, firstPages;
        std::vector<voran::reports::LoggedStatement> statements;
        int pages = 0;
        for (int round = 0; round < repeat; ++round) {
            voran::reports::StatementLog::start();
            const voran::reports::HeadlessResult whole = voran::reports::printHeadless(*window, options);
            statements = voran::reports::StatementLog::stop();
            if (whole.exitCode != 0)
                throw std::runtime_error(whole.messages.join(QLatin1Char('\n')).toStdString());
            pages = whole.document->pageCount();

            QElapsedTimer clock;
            clock.start();
            voran::reports::StatementLog::replay(voran::library::mainConnection(), statements);
            const double dataFloor = msSince(clock);

            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(scratch.filePath(QStringLiteral("again.pdf")));
            clock.restart();
            voran::report::print(*whole.document, printer);
            const double paintFloor = msSince(clock);

            wholes.push_back(whole.clickMs);
            dataFloors.push_back(dataFloor);
            paintFloors.push_back(paintFloor);
            ratios.push_back(whole.clickMs / (dataFloor + paintFloor));

            QStringList previewMessages;
            const double firstPage = voran::reports::previewFirstPageMs(*window, &previewMessages);
            if (firstPage < 0)
                throw std::runtime_error(("the preview showed no page: " + previewMessages.join(QLatin1Char('\n'))).toStdString());
            firstPages.push_back(firstPage);
        }
        window.reset();

        auto line = [](const char *name, double value, int decimals) {
            write(stdout, QStringLiteral("%1: %2\n").arg(QLatin1String(name)).arg(value, 0, 'f', decimals));
        };
        line("rounds", repeat, 0);
        line("whole_ms", median(wholes), 1);
        line("data_floor_ms", median(dataFloors), 1);
        line("paint_floor_ms", median(paintFloors), 1);
        line("first_page_ms", median(firstPages), 1);
        line("peak_mb", peakMb(), 1);
        line("pages", pages, 0);
        line("statements", double(statements.size()), 0);
        line("ratio", median(ratios), 2);
    } catch (const std::exception &e) {
        write(stderr, QStringLiteral("voran-bench-report: %1\n").arg(QString::fromUtf8(e.what())));
        status = 1;
    }
    voran::library::LibExit();
    return status;
}
