// voran-bench-report r08|r10 --db PATH [--user U --password P] [--line ID --date DD/MM/YYYY]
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
// A first run warms caches (fonts, prepared statements) and is not counted. The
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

    const QStringList args = app.arguments().mid(1);
    const voran::reports::HeadlessReport *report = args.isEmpty() ? nullptr : voran::reports::findHeadlessReport(args.first());
    if (!report) {
        write(stderr, QStringLiteral("usage: voran-bench-report %1 --db PATH [--user U --password P] [--line ID --date DD/MM/YYYY]\n")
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

        voran::reports::StatementLog::start();
        const voran::reports::HeadlessResult whole = voran::reports::printHeadless(*window, options);
        const std::vector<voran::reports::LoggedStatement> statements = voran::reports::StatementLog::stop();
        if (whole.exitCode != 0)
            throw std::runtime_error(whole.messages.join(QLatin1Char('\n')).toStdString());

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

        QStringList previewMessages;
        const double firstPage = voran::reports::previewFirstPageMs(*window, &previewMessages);
        if (firstPage < 0)
            throw std::runtime_error(("the preview showed no page: " + previewMessages.join(QLatin1Char('\n'))).toStdString());
        window.reset();

        auto line = [](const char *name, double value, int decimals) {
            write(stdout, QStringLiteral("%1: %2\n").arg(QLatin1String(name)).arg(value, 0, 'f', decimals));
        };
        line("whole_ms", whole.clickMs, 1);
        line("data_floor_ms", dataFloor, 1);
        line("paint_floor_ms", paintFloor, 1);
        line("first_page_ms", firstPage, 1);
        line("peak_mb", peakMb(), 1);
        line("pages", whole.document->pageCount(), 0);
        line("statements", double(statements.size()), 0);
        line("ratio", whole.clickMs / (dataFloor + paintFloor), 2);
    } catch (const std::exception &e) {
        write(stderr, QStringLiteral("voran-bench-report: %1\n").arg(QString::fromUtf8(e.what())));
        status = 1;
    }
    voran::library::LibExit();
    return status;
}
