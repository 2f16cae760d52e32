#include "previewfixture.h"

#include "framework/U_Preview7.h"
#include "framework/C_Print_Form7.h"
#include "framework/numedit.h"
#include "platform/uiseam/uiseam.h"
#include "platform/engine/document.h"
#include "platform/engine/viewer/reportviewer.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QToolButton>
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
            EXPECT_TRUE(QTest::qWaitForWindowActive(&preview)) << "the preview never became the active window";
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
    // What a person's keyboard does: the key goes to the control that has the focus, or
    // to the open pop-up, which takes the keyboard while it is open.
    static void typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focused = QApplication::focusWidget();
        if (QWidget *popup = QApplication::activePopupWidget())
            focused = popup->focusWidget() ? popup->focusWidget() : popup;
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key, modifiers);
    }
    static void typeText(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    static void waitForAllPages(TCF_Preview7 &p)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.viewer()->isComplete(); }, 10000));
    }

    std::unique_ptr<engine::Report> report;
    db::DataSet rows;
    int generations = 0;
    uiseam::RecordingSeam seam;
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
        ASSERT_FALSE(seam.texts(uiseam::MessageKind::Error).isEmpty());
        EXPECT_EQ(seam.texts(uiseam::MessageKind::Error).first(),
                  QStringLiteral("'99999999999' não é um valor inteiro válido"));
        EXPECT_EQ(pageBox(p)->Value(), 2.0) << "the box shows the page on screen again";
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

// Each shortcut typed into each control that can hold the focus; the page box has it
// when the preview opens and after every zoom change.
TEST_F(Preview, MenuShortcutsWorkFromEveryControl)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    seam.setPrintAnswer({true, pdf, 0, 0});
    for (const char *control : {"NumEdit1", "AdrockComboBox1", "edtLocalizar"}) {
        SCOPED_TRACE(control);
        seam.clear();
        QFile::remove(pdf);
        runInPreview([&](TCF_Preview7 &p) {
            auto *zoom = p.findChild<QComboBox *>(QStringLiteral("AdrockComboBox1"));
            auto *from = p.findChild<QWidget *>(QLatin1String(control));
            ASSERT_NE(from, nullptr);
            from->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), from);

            typeKey(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(QApplication::focusWidget(), zoom) << "Ctrl+Z puts the focus in the zoom box";
            from->setFocus();
            typeKey(Qt::Key_G, Qt::ControlModifier);
            EXPECT_EQ(QApplication::focusWidget(), pageBox(p)) << "Ctrl+G puts the focus in the page box";
            from->setFocus();
            typeKey(Qt::Key_P, Qt::ControlModifier);
            ASSERT_EQ(seam.printDialogs().size(), 1u) << "Ctrl+P prints";
            EXPECT_EQ(seam.printDialogs().front().maxPage, 6);
            EXPECT_GT(QFileInfo(pdf).size(), 0);
            from->setFocus();
            typeKey(Qt::Key_Escape);
            EXPECT_FALSE(p.isVisible()) << "Esc closes";
        });
    }
    EXPECT_TRUE(seam.texts(uiseam::MessageKind::Error).isEmpty());
}

// An open pop-up takes Esc for itself: the list closes, the preview stays.
TEST_F(Preview, EscOnAnOpenZoomListClosesOnlyTheList)
{
    enum How { Mouse, AltDown, ContextMenu };
    const struct
    {
        const char *how;
        How opened;
    } cases[] = {{"list opened by the mouse", Mouse},
                 {"list opened with Alt+Down", AltDown},
                 {"the window's context menu", ContextMenu}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        runInPreview([&](TCF_Preview7 &p) {
            auto *zoom = p.findChild<QComboBox *>(QStringLiteral("AdrockComboBox1"));
            zoom->setFocus(Qt::TabFocusReason);
            if (c.opened == AltDown)
                typeKey(Qt::Key_Down, Qt::AltModifier);
            else if (c.opened == Mouse)
                QTest::mouseClick(zoom, Qt::LeftButton);
            else
                emit p.customContextMenuRequested(QPoint(10, 10));
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000))
                << "the pop-up did not open";
            typeKey(Qt::Key_Escape);
            EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5000))
                << "the pop-up is still open";
            EXPECT_TRUE(p.isVisible()) << "Esc on the pop-up closed the preview";
            EXPECT_EQ(zoom->currentText(), QStringLiteral("Largura da Página"));
            typeKey(Qt::Key_Escape); // with the list closed, Esc closes the window again
            EXPECT_FALSE(p.isVisible());
        });
    }
}

// Clicking into the page box selects its number, so typing a page replaces it; so does Ctrl+A.
TEST_F(Preview, ClickAndCtrlASelectThePageNumber)
{
    runInPreview([&](TCF_Preview7 &p) {
        waitForAllPages(p);
        TNumEdit *box = pageBox(p);
        ASSERT_EQ(QApplication::focusWidget(), box);
        ASSERT_EQ(box->text(), QStringLiteral("1"));
        box->deselect();
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
        EXPECT_EQ(box->selectedText(), QStringLiteral("1"));
        typeText(QStringLiteral("4"));
        typeKey(Qt::Key_Return);
        EXPECT_EQ(p.viewer()->absolutePageNo(), 4) << "typed 4 after clicking should go to page 4";

        box->deselect();
        box->setCursorPosition(box->text().size());
        typeKey(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(box->selectedText(), QStringLiteral("4"));
        typeText(QStringLiteral("2"));
        typeKey(Qt::Key_Return);
        EXPECT_EQ(p.viewer()->absolutePageNo(), 2);
        EXPECT_TRUE(seam.messages().empty());
    });
}

// What Exporta suggests: safe in a file name on every desktop, sorting by day.
TEST(PreviewExportName, ReportLineAndDay)
{
    const struct
    {
        const char *report, *line;
        QDate day;
        const char *name;
    } cases[] = {
        {"R08", "Abate Bovinos - Linha 1", QDate(2024, 3, 5), "R08-Abate_Bovinos-Linha_1-2024-03-05"},
        {"R10", " Linha 2/3: Câmara\\Fria* ", QDate(2026, 12, 31), "R10-Linha_2_3_Câmara_Fria-2026-12-31"},
        {"R08", "", QDate(), "R08"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TCF_Preview7::exportBaseName(QString::fromUtf8(c.report), QString::fromUtf8(c.line), c.day),
                  QString::fromUtf8(c.name))
            << c.line;
}

// A page past the end or below the first: the viewer shows the nearest page, and after
// Enter or leaving the box the box shows that page, never the typed number.
TEST_F(Preview, OutOfRangePageNumbersLeaveTheBoxShowingThePageOnScreen)
{
    const struct
    {
        const char *typed;
        int from;
        int shown;
        bool byEnter;
    } cases[] = {
        {"99", 6, 6, true},  {"99", 2, 6, false}, {"-3", 4, 1, true},
        {"-3", 4, 1, false}, {"0", 3, 1, true},   {"7", 1, 6, true},
    };
    runInPreview([&](TCF_Preview7 &p) {
        waitForAllPages(p);
        auto *zoom = p.findChild<QComboBox *>(QStringLiteral("AdrockComboBox1"));
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.typed) + " from page " + std::to_string(c.from)
                         + (c.byEnter ? " by Enter" : " by Tab"));
            p.viewer()->gotoPage(c.from);
            TNumEdit *box = pageBox(p);
            box->setFocus();
            box->selectAll();
            typeText(QString::fromLatin1(c.typed));
            ASSERT_EQ(box->text(), QString::fromLatin1(c.typed));
            if (c.byEnter)
                typeKey(Qt::Key_Return);
            else
                zoom->setFocus(Qt::TabFocusReason);
            EXPECT_EQ(p.viewer()->absolutePageNo(), c.shown);
            EXPECT_EQ(box->Value(), double(c.shown));
            EXPECT_EQ(box->paintedText(), QString::number(c.shown));
        }
    });
}

TEST_F(Preview, PageUpAndPageDownStopAtTheFirstAndLastPage)
{
    runInPreview([&](TCF_Preview7 &p) {
        waitForAllPages(p);
        auto *zoom = p.findChild<QComboBox *>(QStringLiteral("AdrockComboBox1"));
        zoom->setCurrentText(QStringLiteral("150%")); // taller than the view: the page scrolls
        emit zoom->activated(zoom->currentIndex());
        QScrollBar *v = p.viewer()->verticalScrollBar();
        ASSERT_GT(v->maximum(), 0);
        ASSERT_EQ(QApplication::focusWidget(), pageBox(p));

        typeKey(Qt::Key_Home, Qt::ControlModifier);
        ASSERT_EQ(p.viewer()->absolutePageNo(), 1);
        ASSERT_EQ(v->value(), 0);
        typeKey(Qt::Key_PageUp); // top of the first page
        EXPECT_EQ(p.viewer()->absolutePageNo(), 1);
        EXPECT_EQ(v->value(), 0);
        EXPECT_EQ(pageBox(p)->Value(), 1.0);

        typeKey(Qt::Key_End, Qt::ControlModifier);
        typeKey(Qt::Key_End); // bottom of the last page
        ASSERT_EQ(p.viewer()->absolutePageNo(), 6);
        ASSERT_EQ(v->value(), v->maximum());
        typeKey(Qt::Key_PageDown);
        EXPECT_EQ(p.viewer()->absolutePageNo(), 6);
        EXPECT_EQ(v->value(), v->maximum());
        EXPECT_EQ(pageBox(p)->Value(), 6.0);
    });
}

// The clipboard keys are the only control characters the box lets through.
TEST_F(Preview, PasteAndCutInThePageBox)
{
    runInPreview([&](TCF_Preview7 &p) {
        waitForAllPages(p);
        TNumEdit *box = pageBox(p);
        QClipboard *clipboard = QApplication::clipboard();

        clipboard->setText(QStringLiteral("5"));
        box->selectAll();
        typeKey(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->text(), QStringLiteral("5"));
        typeKey(Qt::Key_Return);
        EXPECT_EQ(p.viewer()->absolutePageNo(), 5);

        // On the first page letters and an emptied box both go to page 0: the viewer stays
        // on page 1, and the box must still show 1.
        p.viewer()->firstPage();
        clipboard->setText(QStringLiteral("página"));
        box->selectAll();
        typeKey(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->text(), QStringLiteral("página"));
        EXPECT_EQ(box->Value(), 0.0) << "letters read as 0";
        typeKey(Qt::Key_Return);
        EXPECT_EQ(p.viewer()->absolutePageNo(), 1);
        EXPECT_EQ(box->text(), QStringLiteral("1"));

        box->selectAll();
        typeKey(Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(clipboard->text(), QStringLiteral("1"));
        EXPECT_EQ(box->text(), QString());
        p.findChild<QComboBox *>(QStringLiteral("AdrockComboBox1"))->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(p.viewer()->absolutePageNo(), 1);
        EXPECT_EQ(box->text(), QStringLiteral("1"));
        EXPECT_TRUE(seam.messages().empty());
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
        EXPECT_EQ(seam.texts(uiseam::MessageKind::Error),
                  QStringList{QStringLiteral("ORA-00942: table or view does not exist")});
        auto *zoom = p.findChild<QComboBox *>(QStringLiteral("AdrockComboBox1"));
        zoom->setFocus();
        pageBox(p)->setFocus();
        QCoreApplication::processEvents();
        EXPECT_TRUE(p.Executed());
        EXPECT_EQ(generations, 2);
    });
}

namespace {

// A report window whose Visualiza previews the report through the base window.
class PreviewingWindow : public framework::TCF_Print_Form7
{
public:
    explicit PreviewingWindow(QWidget *owner, engine::Report &report)
        : framework::TCF_Print_Form7(owner)
        , m_report(report)
    {
        setWindowFlag(Qt::Window, true);
    }

protected:
    void B_VisualizaClick(QObject *sender) override { Preview(sender, m_report); }

private:
    engine::Report &m_report;
};

} // namespace

TEST_F(Preview, BaseWindowPreviewShowsTheReportModallyOwnedByTheWindowsOwner)
{
    QWidget owner; // stands for the library's application window
    PreviewingWindow window(&owner, *report);
    window.show();
    QPointer<TCF_Preview7> seen;
    bool wasModal = false;
    int pages = 0;
    QTimer::singleShot(0, [&] {
        seen = qobject_cast<TCF_Preview7 *>(QApplication::activeModalWidget());
        if (!seen)
            return;
        wasModal = seen->isModal();
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen->viewer()->isComplete(); }, 10000));
        pages = seen->viewer()->pageCount();
        seen->close();
    });
    window.B_Visualiza()->click();
    ASSERT_FALSE(seen.isNull()) << "the preview was up while Visualiza ran and is released only afterwards";
    EXPECT_EQ(seen->parentWidget(), &owner);
    EXPECT_TRUE(wasModal);
    EXPECT_TRUE(seen->Executed());
    EXPECT_EQ(pages, 6);
    EXPECT_EQ(generations, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(seen.isNull()) << "released once control is back in the event loop";
    EXPECT_TRUE(seam.messages().empty());
}
