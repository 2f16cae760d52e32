/*
 * Runs a report viewer without showing it and checks paging, status text, outline, thumbnails and
 * search. The report gets its data set first, then the viewer gets the report, and generate()
 * starts the layout. The report and its rows are declared before the viewer, which receives only a
 * raw pointer, so they outlive it.
 */
#include "previewfixture.h"

#include "platform/engine/document.h"
#include "platform/engine/viewer/outlinepanel.h"
#include "platform/engine/viewer/reportviewer.h"
#include "platform/engine/viewer/thumbnailstrip.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace voran;
using engine::ReportViewer;

TEST(ReportViewer, ShowsPageOneBeforeTheLastPageIsLaidOut)
{
    auto rep = test::listReport();
    db::DataSet rows = test::listRows(4999, 4999); // one chamber, 200 pages (24 rows under the group header on page 1)
    rep->setPipeline(QStringLiteral("main"), &rows);
    ReportViewer viewer;
    viewer.resize(800, 600);
    QSignalSpy status(&viewer, &ReportViewer::statusChanged);
    viewer.setReport(rep.get());
    viewer.generate();
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_TRUE(viewer.isGenerating());
    EXPECT_LT(viewer.pageCount(), 200);
    EXPECT_TRUE(status.first().first().toString().startsWith(QStringLiteral("Gerando página")));
    // The rest of the pages are laid out while this wait runs the event loop, for at most 60
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.isComplete(); }, 60000));
    EXPECT_EQ(viewer.pageCount(), 200);
    EXPECT_EQ(viewer.statusText(), QStringLiteral("Página 1 de 200"));
    // Page indexes start at 0, so 199 is the last page.
    EXPECT_EQ(viewer.document()->texts(199).last(), QStringLiteral("Página 200 de 200"));
}

TEST(ReportViewer, OutlineThumbnailsAndSearch)
{
    auto rep = test::listReport();
    db::DataSet rows = test::listRows(120, 40);
    rep->setPipeline(QStringLiteral("main"), &rows);
    ReportViewer viewer;
    viewer.resize(800, 600);
    engine::OutlinePanel outline(&viewer);
    engine::ThumbnailStrip thumbs(&viewer);
    viewer.setReport(rep.get());
    viewer.generate();
    // Completes the layout at once, so the counts below need no waiting.
    viewer.finishGeneration();

    EXPECT_EQ(thumbs.count(), 6);
    // A node per page, and per group under it.
    QStringList titles;
    QTreeWidgetItemIterator it(&outline);
    for (; *it; ++it)
        titles << (*it)->text(0);
    EXPECT_TRUE(titles.contains(QStringLiteral("Câmara 2"))) << titles.join(QLatin1Char('|')).toStdString();
    QTreeWidgetItem *chamber3 = nullptr;
    for (QTreeWidgetItemIterator j(&outline); *j; ++j)
        if ((*j)->text(0) == QStringLiteral("Câmara 3"))
            chamber3 = *j;
    ASSERT_NE(chamber3, nullptr);
    emit outline.itemClicked(chamber3, 0);
    EXPECT_EQ(viewer.absolutePageNo(), 5);

    viewer.firstPage();
    ASSERT_TRUE(viewer.findNext(QStringLiteral("carcaça 100")));
    // Three chambers of 40 rows take two pages each, so chamber 3 starts on page 5, and its 20th
    // row, number 100, is still there.
    EXPECT_EQ(viewer.absolutePageNo(), 5);
    EXPECT_FALSE(viewer.foundRect().isEmpty());
    ASSERT_TRUE(viewer.findPrevious(QStringLiteral("CARCAÇA 2"))); // case-insensitive, backwards
    EXPECT_LT(viewer.absolutePageNo(), 5);
    EXPECT_FALSE(viewer.findNext(QStringLiteral("boi gordo")));
    // A failed search must also clear the rectangle left by the previous match.
    EXPECT_TRUE(viewer.foundRect().isEmpty());
}
