// voran-render r08|r10 --server S --user U [--password-file F | --password P] [--company N]
//              (--line ID --date DD/MM/YYYY | --busiest) [filters] [report options]
//              [--pdf FILE [--pdfa]] [--dump FILE] [--xlsx FILE] [--png DIR [--dpi N]] [--check-fit]
// Runs a report without a screen through the library's session and the report's real
// window: its controls are set, Imprime is pressed and the print dialog is answered with
// a PDF file; --xlsx writes the run's workbook. Every file is written whole or not at
// all. An empty result exits with 1 and the window's message on standard error.
// --check-fit lists every text that was cut, overflowed or split, and exits with 3
// when one of them is a fault (a number not printed whole, a cut without its mark).
#include "tooling/headlessrunner.h"
#include "tooling/headlessreport.h"
#include "tooling/quiettool.h"
#include "tooling/toolpassword.h"

#include "app/lifecycle.h"
#include "app/startlibrary.h"
#include "platform/engine/fitaudit.h"
#include "platform/engine/output.h"
#include "platform/engine/outputfiles.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <exception>

#if defined(Q_OS_UNIX)
#    include <csignal>
#    include <pthread.h>
#    include <thread>
#    include <unistd.h>
#endif

namespace {

void write(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

QString usage()
{
    QString text = QStringLiteral("usage: voran-render REPORT --server S --user U [--password-file F] [--company N]\n"
                                  "                    (--line ID --date DD/MM/YYYY | --busiest) [options] [--pdf FILE "
                                  "[--pdfa]] [--dump FILE] [--xlsx FILE]\n");
    text += voran::tooling::commonRenderUsage();
    text += QStringLiteral("  --png DIR [--dpi N]                each page as DIR/page-001.png ..., painted as the "
                           "preview paints it (150 dpi)\n");
    text += QStringLiteral("  --check-fit                        list every text cut, overflowing or split, with page, "
                           "element and whole value; exit 3 on a number not printed whole or a cut without \"…\"\n");
    for (const QString &name : voran::tooling::headlessReportNames()) {
        const voran::tooling::HeadlessReport *r = voran::tooling::findHeadlessReport(name);
        text += QStringLiteral("%1: %2\n").arg(name, r->title);
        for (const voran::tooling::ReportOption &o : r->options)
            text += QStringLiteral("  --%1%2  %3\n")
                        .arg(o.name, o.valueName.isEmpty() ? QString() : QLatin1Char(' ') + o.valueName, o.help);
    }
    return text;
}

#if defined(Q_OS_UNIX)
// SIGTERM and SIGINT are taken by a thread of their own (blocked everywhere else, so
// every thread started later inherits that): it removes the temporaries the writers
// have registered and ends the run as the signal would have.
void removeTemporariesOnStopSignals()
{
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    if (pthread_sigmask(SIG_BLOCK, &stops, nullptr) != 0)
        return;
    std::thread([stops] {
        int received = 0;
        if (sigwait(&stops, &received) != 0)
            return;
        voran::engine::removeRegisteredTemporaries();
        _exit(128 + received);
    }).detach();
}
#endif

// What killed runs (SIGKILL, a power cut) left behind: this tool's temporaries older
// than a day in the shared temporary folder and beside this run's targets.
void removeStaleTemporaries(const QStringList &files, const QString &pngDir)
{
    QStringList folders{QDir::tempPath()};
    for (const QString &file : files)
        if (!file.isEmpty())
            folders << QFileInfo(file).absolutePath();
    if (!pngDir.isEmpty())
        folders << QFileInfo(pngDir).absoluteFilePath() << QFileInfo(pngDir).absolutePath();
    folders.removeDuplicates();
    for (const QString &folder : std::as_const(folders))
        voran::engine::removeStaleTemporaries(folder, voran::engine::temporaryPrefix());
    // The folders earlier versions made in the shared temporary folder.
    voran::engine::removeStaleTemporaries(QDir::tempPath(), QStringLiteral("voran-render-"));
}

} // namespace

int main(int argc, char **argv)
{
#if defined(Q_OS_UNIX)
    removeTemporariesOnStopSignals();
#endif
    voran::tooling::prepareQuietTool();
    QApplication app(argc, argv);

    voran::app::startLibrary();

    QStringList args = app.arguments().mid(1);
    const bool checkFit = args.removeAll(QStringLiteral("--check-fit")) > 0;
    QString pngDir;
    double pngDpi = 150;
    bool dpiGiven = false;
    for (qsizetype at = 0; at < args.size(); ++at) {
        const bool png = args.at(at) == QLatin1String("--png");
        if (!png && args.at(at) != QLatin1String("--dpi"))
            continue;
        const QString value = at + 1 < args.size() ? args.at(at + 1) : QString();
        bool ok = !value.isEmpty() && !value.startsWith(QLatin1String("--"));
        if (png) {
            pngDir = value;
        } else {
            pngDpi = value.toDouble(&ok);
            ok = ok && pngDpi >= 10 && pngDpi <= 2400;
            dpiGiven = true;
        }
        if (!ok) {
            write(stderr,
                  png ? QStringLiteral("voran-render: --png needs a directory\n")
                      : QStringLiteral("voran-render: --dpi needs a resolution from 10 to 2400\n"));
            return 2;
        }
        args.remove(at, 2);
        --at;
    }
    if (dpiGiven && pngDir.isEmpty()) {
        write(stderr, QStringLiteral("voran-render: --dpi goes with --png\n"));
        return 2;
    }
    if (args.isEmpty() || args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        write(args.isEmpty() ? stderr : stdout, usage());
        return args.isEmpty() ? 2 : 0;
    }
    const voran::tooling::HeadlessReport *report = voran::tooling::findHeadlessReport(args.first());
    if (!report) {
        write(stderr,
              QStringLiteral("voran-render: unknown report \"%1\" (known: %2)\n")
                  .arg(args.first(), voran::tooling::headlessReportNames().join(QStringLiteral(", "))));
        return 2;
    }
    voran::tooling::RenderOptions options;
    voran::tooling::RenderSyntax syntax;
    syntax.reportOptions = report->options;
    syntax.needOutput = pngDir.isEmpty() && !checkFit;
    const QString error = voran::tooling::parseRenderOptions(
        args, syntax, options, [] { return voran::tooling::askPasswordOnTerminal(QStringLiteral("Password: ")); });
    if (!error.isEmpty()) {
        write(stderr, QStringLiteral("voran-render: %1\n").arg(error));
        return 2;
    }

    // A target that may not be replaced stops the run before anything is done.
    try {
        for (const QString &file : {options.pdf, options.dump, options.xlsx})
            if (!file.isEmpty())
                voran::engine::outputTarget(file);
        if (!pngDir.isEmpty())
            voran::engine::outputFolder(pngDir);
    } catch (const std::exception &e) {
        write(stderr, QStringLiteral("voran-render: %1\n").arg(QString::fromUtf8(e.what())));
        return 1;
    }
    removeStaleTemporaries({options.pdf, options.dump, options.xlsx}, pngDir);

    int status = 0;
    try {
        const voran::tooling::HeadlessResult result = voran::tooling::runHeadlessReport(*report, options);
        for (const QString &message : result.messages)
            write(stderr, message + QLatin1Char('\n'));
        status = result.exitCode;
        if (status == 0 && !pngDir.isEmpty())
            voran::engine::exportPng(*result.document, pngDir, pngDpi);
        if (status == 0 && checkFit) {
            int faults = 0;
            const auto findings = voran::engine::auditFit(*result.document);
            for (const voran::engine::FitFinding &f : findings) {
                write(stdout, voran::engine::describe(f) + QLatin1Char('\n'));
                faults += f.fault ? 1 : 0;
            }
            write(stdout,
                  QStringLiteral("check-fit: %1 page(s), %2 text(s) not printed whole, %3 fault(s)\n")
                      .arg(result.document->pageCount())
                      .arg(findings.size())
                      .arg(faults));
            if (faults > 0)
                status = 3;
        }
    } catch (const std::exception &e) {
        write(stderr, QStringLiteral("voran-render: %1\n").arg(QString::fromUtf8(e.what())));
        status = 1;
    }
    voran::app::LibExit();
    return status;
}
