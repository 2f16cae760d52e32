#include "previewfixture.h"

#include "framework/U_Preview7.h"
#include "framework/numedit.h"
#include "framework/uiseam.h"
#include "platform/report/document.h"
#include "platform/report/viewer/reportviewer.h"

#include <QComboBox>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace voran;
using framework::TCF_Preview7;
using framework::TNumEdit;

namespace {

// Shows the preview the way a report window does (Execute, modal) and runs the
// test body inside its modal loop.
class Preview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        report = test::listReport();
        rows = test::listRows(120, 40); // 3 chambers, 2 pages each
        report->setPipeline(QStringLiteral("main"), &rows);
        report->setBeforePrint([this] { ++generations; });
    }

    void runInPreview(const std::function<void(TCF_Preview7 &)> &body)
    {
        TCF_Preview7 preview;
        preview.resize(900, 700);
        bool ran = false;
        QTimer::singleShot(0, &preview, [&] {
            preview.activateWindow();
            QApplication::setActiveWindow(&preview);
            // The offscreen platform may never report the window active; the body runs anyway.
            (void)QTest::qWaitForWindowActive(&preview);
            QCoreApplication::processEvents();
            body(preview);
            ran = true;
            if (preview.isVisible())
                preview.close();
        });
        preview.Execute(report.get());
        EXPECT_TRUE(ran);
    }

    static TNumEdit *pageBox(TCF_Preview7 &p) { return p.findChild<TNumEdit *>(QStringLiteral("NumEdit1")); }
    static void typePage(TCF_Preview7 &p, const QString &digits)
    {
        TNumEdit *box = pageBox(p);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, digits);
        QTest::keyClick(box, Qt::Key_Return);
    }
    static void waitForAllPages(TCF_Preview7 &p)
    {
        QTRY_VERIFY_WITH_TIMEOUT(p.viewer()->isComplete(), 10000);
    }

    std::unique_ptr<report::Report> report;
    db::DataSet rows;
    int generations = 0;
    framework::RecordingSeam seam;
};

} // namespace

TEST_F(Preview, GeneratesOnceWhenThePageBoxFirstTakesTheFocus)
{
    runInPreview([&](TCF_Preview7 &p) {
        EXPECT_TRUE(pageBox(p)->hasFocus());
        EXPECT_TRUE(p.Executed());
        EXPECT_EQ(generations, 1);
        auto *zoom = p.findChild<QComboBox *>(QStringLiteral("AdrockComboBox1"));
        EXPECT_EQ(zoom->currentText(), QStringLiteral("Largura da Página"));
        zoom->setFocus();
        pageBox(p)->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(generations, 1); // later entries do not generate again
        waitForAllPages(p);
        EXPECT_EQ(p.viewer()->pageCount(), 6);
    });
}

TEST_F(Preview, TypedPageAndEnterShowsThatPage)
{
    runInPreview([&](TCF_Preview7 &p) {
        waitForAllPages(p);
        typePage(p, QStringLiteral("3"));
        EXPECT_EQ(p.viewer()->absolutePageNo(), 3);
        EXPECT_EQ(pageBox(p)->Value(), 3.0);
        p.viewer()->nextPage(); // the box follows the page on screen
        EXPECT_EQ(pageBox(p)->Value(), 4.0);
    });
}

TEST_F(Preview, PageNumberTooLargeForAnIntegerIsAConversionError)
{
    runInPreview([&](TCF_Preview7 &p) {
        waitForAllPages(p);
        typePage(p, QStringLiteral("2"));
        seam.clear();
        // The narrow box refuses digits past its width; the value can still be set.
        pageBox(p)->setValue(99999999999.0);
        QTest::keyClick(pageBox(p), Qt::Key_Return);
        EXPECT_EQ(p.viewer()->absolutePageNo(), 2);
        ASSERT_FALSE(seam.texts(framework::MessageKind::Error).isEmpty());
        EXPECT_EQ(seam.texts(framework::MessageKind::Error).first(), QStringLiteral("'99999999999' is not a valid integer value"));
    });
}

TEST_F(Preview, PageKeysCrossPageBoundaries)
{
    runInPreview([&](TCF_Preview7 &p) {
        waitForAllPages(p);
        auto *zoom = p.findChild<QComboBox *>(QStringLiteral("AdrockComboBox1"));
        zoom->setCurrentText(QStringLiteral("150%")); // taller than the view: the page scrolls
        emit zoom->activated(zoom->currentIndex());
        typePage(p, QStringLiteral("2"));
        QScrollBar *v = p.viewer()->verticalScrollBar();
        ASSERT_GT(v->maximum(), 0);
        TNumEdit *box = pageBox(p);

        QTest::keyClick(box, Qt::Key_End); // bottom of page 2
        EXPECT_EQ(v->value(), v->maximum());
        EXPECT_EQ(p.viewer()->absolutePageNo(), 2);
        QTest::keyClick(box, Qt::Key_PageDown);
        EXPECT_EQ(p.viewer()->absolutePageNo(), 3);
        EXPECT_EQ(v->value(), 0);

        QTest::keyClick(box, Qt::Key_PageUp); // at the top of page 3
        EXPECT_EQ(p.viewer()->absolutePageNo(), 2);
        EXPECT_EQ(v->value(), v->maximum());

        QTest::keyClick(box, Qt::Key_PageUp); // not at the top: scrolls 10 steps
        EXPECT_EQ(p.viewer()->absolutePageNo(), 2);
        EXPECT_EQ(v->value(), qMax(0, v->maximum() - 10 * v->singleStep()));

        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(p.viewer()->absolutePageNo(), 2); // Ctrl+Shift+End only scrolls
        EXPECT_EQ(v->value(), v->maximum());
        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(p.viewer()->absolutePageNo(), 6);
        QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(p.viewer()->absolutePageNo(), 1);
        QTest::keyClick(box, Qt::Key_Down);
        EXPECT_EQ(v->value(), v->singleStep());
    });
}

TEST_F(Preview, ZoomEntries)
{
    runInPreview([&](TCF_Preview7 &p) {
        auto *zoom = p.findChild<QComboBox *>(QStringLiteral("AdrockComboBox1"));
        auto choose = [&](const QString &entry) {
            zoom->setCurrentText(entry);
            emit zoom->activated(zoom->currentIndex());
            return p.viewer()->zoomFactor();
        };
        const double normal = choose(QStringLiteral("Tamanho Normal"));
        EXPECT_DOUBLE_EQ(normal, choose(QStringLiteral("100%")));
        EXPECT_DOUBLE_EQ(choose(QStringLiteral("50%")), 0.5);
        EXPECT_TRUE(pageBox(p)->hasFocus()); // the focus returns to the page box
        const double width = choose(QStringLiteral("Largura da Página"));
        const double whole = choose(QStringLiteral("Página Inteira"));
        EXPECT_LT(whole, width); // a portrait page: fitting its height shrinks it more
    });
}

TEST_F(Preview, MenuShortcutsWorkAnywhereInTheWindow)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    seam.setPrintAnswer({true, pdf, 0, 0});
    runInPreview([&](TCF_Preview7 &p) {
        auto *zoom = p.findChild<QComboBox *>(QStringLiteral("AdrockComboBox1"));
        QTest::keyClick(&p, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(zoom->hasFocus());
        QTest::keyClick(&p, Qt::Key_G, Qt::ControlModifier);
        EXPECT_TRUE(pageBox(p)->hasFocus());
        QTest::keyClick(&p, Qt::Key_P, Qt::ControlModifier);
        ASSERT_EQ(seam.printDialogs().size(), 1u);
        EXPECT_EQ(seam.printDialogs().front().maxPage, 6);
        EXPECT_TRUE(QFileInfo(pdf).size() > 0);
        QTest::keyClick(&p, Qt::Key_Escape);
        EXPECT_FALSE(p.isVisible());
    });
}

TEST_F(Preview, GenerationErrorIsShownAndTheNextEntryGeneratesAgain)
{
    int failures = 1;
    report->setBeforePrint([&] {
        ++generations;
        if (failures-- > 0)
            throw std::runtime_error("ORA-00942: table or view does not exist");
    });
    runInPreview([&](TCF_Preview7 &p) {
        EXPECT_FALSE(p.Executed());
        EXPECT_EQ(seam.texts(framework::MessageKind::Error), QStringList{QStringLiteral("ORA-00942: table or view does not exist")});
        auto *zoom = p.findChild<QComboBox *>(QStringLiteral("AdrockComboBox1"));
        zoom->setFocus();
        pageBox(p)->setFocus();
        QCoreApplication::processEvents();
        EXPECT_TRUE(p.Executed());
        EXPECT_EQ(generations, 2);
    });
}
