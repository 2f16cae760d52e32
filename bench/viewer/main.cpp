// How soon the viewer shows page 1 of a long report, against laying out all of it.
#include "previewfixture.h"

#include "platform/engine/viewer/reportviewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

// Times generate() and then finishGeneration() on a list report, and exits with 1 if the page
// count differs from the one asked for.
int main(int argc, char **argv)
{
    // QApplication picks its platform plugin when constructed, so the default has to be in the
    // environment before that.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    int pages = 200;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--pages"));
    if (at > 0 && at + 1 < args.size())
        pages = args.at(at + 1).toInt();

    auto report = voran::test::listReport();
    // The row count is chosen to fill exactly the wanted pages: 200 pages take 4999 rows.
    voran::db::DataSet rows = voran::test::listRows(pages * 25 - 1, pages * 25 - 1);
    report->setPipeline(QStringLiteral("main"), &rows);
    voran::engine::ReportViewer viewer;
    viewer.resize(1000, 700);
    viewer.setReport(report.get());

    QElapsedTimer clock;
    clock.start();
    viewer.generate();
    const double firstPage = clock.nsecsElapsed() / 1e6;
    viewer.finishGeneration();
    // The clock is not restarted, so this time includes the first page.
    const double all = clock.nsecsElapsed() / 1e6;

    std::printf("pages: %d\n", viewer.pageCount());
    std::printf("first_page_ms: %.1f\n", firstPage);
    std::printf("all_pages_ms: %.1f\n", all);
    std::printf("first_page_share: %.4f\n", firstPage / all);
    return viewer.pageCount() == pages ? 0 : 1;
}
