/*
 * Exercises the multiple-choice search dialog from opening to the list of codes it returns:
 * searching, sorting, ticking, the active and inactive boxes, painting, placement and failures. A
 * test fills parametrosPesquisa through the fixture's open, a ModalDriver runs its script while
 * the dialog is modal, and the outcome is read after Open returns. In the statements used, column
 * 0 (SEL) carries the check box, column 1 the code that is returned, and an ATIVO column brings up
 * the situation panel. The search text survives from one opening to the next, while the parameters
 * are cleared each time.
 */
#include "searchfixture.h"

#include "platform/uiseam/uiseam.h"
#include "platform/db/backend.h"
#include "platform/db/dataset.h"
#include "platform/db/embeddedbackend.h"
#include "search/C_PesquisaGlobal7Report.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace voran;
using search::TF_PesquisaGlobal7Report;
using uiseam::MessageKind;

namespace {

// Active destinations by priority: CHN, MI, UE, EUA; RUS is inactive (priority 4).
const QString kDestinos =
    QStringLiteral("select 0 SEL, d.sigla \"Destino\", d.descricao \"Descrição\", d.ativo ATIVO "
                   "from voran_pec.destino_abate d where d.tipo_destino = 'P' order by d.prioridade");

class MultiSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialog = std::make_unique<TF_PesquisaGlobal7Report>(db.connection);
        // The search box keeps its text between uses; every test starts from an empty one.
        child<QLineEdit>("Word_Search")->clear();
    }

    template<class T> T *child(const char *name) const
    {
        T *w = dialog->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QTableView *grid() const { return child<QTableView>("cxGrid1"); }
    QStringList shownCodes() const { return shownColumn(grid(), 1); }

    // Opens the destination list in multiple mode and runs script while it shows.
    std::optional<QStringList> open(const std::function<void()> &script, const QString &sql = kDestinos)
    {
        // Open clears its parameters before returning, whether the user confirms, cancels or the
        // preparation fails, so they are set again for every run. DefaultField and Params are not
        // touched here: a test that needs them sets them before calling open.
        dialog->parametrosPesquisa.Sql = sql;
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
        driver = std::make_unique<ModalDriver>(dialog.get(), script);
        // An empty optional means that the user cancelled or the list could not be prepared. A
        // list without entries is a different answer: the user confirmed, but chose nothing.
        std::optional<QStringList> result = dialog->Open();
        ran = driver->ran();
        leftOpen = driver->leftOpen();
        // The script refers to local variables of the calling test, so the driver that was given
        // it is dropped before this call ends.
        driver.reset();
        return result;
    }

    void search(const char *radio, const QString &text)
    {
        child<QRadioButton>(radio)->click();
        QLineEdit *box = child<QLineEdit>("Word_Search");
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    SearchDatabase db;
    uiseam::RecordingSeam seam;
    std::unique_ptr<TF_PesquisaGlobal7Report> dialog;
    std::unique_ptr<ModalDriver> driver;
    bool ran = false;
    bool leftOpen = false;
};

} // namespace

TEST_F(MultiSearch, ShowsTheListReadyToSearchAndReturnsTickedCodesInStatementOrderEvenWhenSorted)
{
    const auto result = open([&] {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Pesquisa "));
        QComboBox *fields = child<QComboBox>("ComboBox1");
        // The statement has four columns, but the check column SEL and the hidden ATIVO are not
        // offered for searching, which leaves the code and the description.
        ASSERT_EQ(fields->count(), 2);
        EXPECT_EQ(fields->itemText(0), QStringLiteral("Destino"));
        EXPECT_EQ(fields->currentText(), QStringLiteral("Descrição"));
        EXPECT_EQ(child<QComboBox>("ComboBox2")->currentText(), QStringLiteral("Contendo"));
        EXPECT_TRUE(child<QFrame>("pnlAtivo")->isVisible());
        EXPECT_TRUE(child<QFrame>("pnlMultiplasSelecao")->isVisible());
        EXPECT_TRUE(child<QLineEdit>("Word_Search")->hasFocus());

        QTableView *view = grid();
        EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), QString());
        EXPECT_EQ(view->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Descrição"));
        EXPECT_TRUE(view->isColumnHidden(3)); // ATIVO
        EXPECT_EQ(shownCodes(), (QStringList{"CHN", "MI", "UE", "EUA"}));
        EXPECT_EQ(view->currentIndex().row(), 0);

        // The user sorts by code: EUA, MI come first; ticks them, confirms with Enter.
        QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(view->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
        ASSERT_EQ(shownCodes(), (QStringList{"CHN", "EUA", "MI", "UE"}));
        // Clicking the box of EUA in row 1 also makes that row current, so the Down key that
        // follows lands on MI in row 2.
        clickCheckBox(view, 1);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Down); // onto MI
        QTest::keyClick(view, Qt::Key_Space);
        EXPECT_EQ(view->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
        EXPECT_EQ(view->model()->index(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
        QTest::keyClick(view, Qt::Key_Return);
    });
    ASSERT_TRUE(ran);
    EXPECT_FALSE(leftOpen);
    ASSERT_TRUE(result.has_value());
    // The grid shows EUA above MI after the sort, yet MI comes back first, because the result
    // follows the order of the statement, which is by priority.
    EXPECT_EQ(*result, (QStringList{"MI", "EUA"}));
    // The parameters describe one use only. Clearing them keeps a later caller from inheriting
    // this statement or the multiple mode by accident.
    EXPECT_TRUE(dialog->parametrosPesquisa.Sql.isEmpty());
    EXPECT_FALSE(dialog->parametrosPesquisa.utilizaMultiplasSelecao);
    EXPECT_FALSE(dialog->list().isOpen());
}

TEST_F(MultiSearch, SearchFollowsTheCaseChoiceAndASingleRowClosesTheDialog)
{
    // RadioMaiuscula and RadioMinuscula both ignore case, whichever way the text is typed, so each
    // finds MI and UE. Only RadioIdentico tells "hilton" in MI from "Hilton" in UE, and "HILTON"
    // then matches neither.
    struct Case
    {
        const char *radio;
        const char *text;
        QStringList rows;
    } cases[] = {
        {"RadioMaiuscula", "hilton", {"MI", "UE"}},
        {"RadioMinuscula", "HILTON", {"MI", "UE"}},
        {"RadioIdentico", "hilton", {"MI"}},
        {"RadioIdentico", "Hilton", {"UE"}},
        {"RadioIdentico", "HILTON", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.radio) + " " + c.text);
        QStringList shown;
        bool gridFocused = false;
        int current = -2;
        const auto result = open([&] {
            search(c.radio, QString::fromUtf8(c.text));
            // One row found by a typed search closes the dialog at once, so the remaining steps,
            // Escape among them, apply only when none or several rows were found.
            if (!dialog->isVisible())
                return;
            shown = shownCodes();
            gridFocused = grid()->hasFocus();
            current = grid()->currentIndex().row();
            QTest::keyClick(grid(), Qt::Key_Escape);
        });
        ASSERT_TRUE(ran);
        if (c.rows.size() == 1) {
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(*result, c.rows); // returned although nobody ticked it
        } else {
            EXPECT_FALSE(result.has_value());
            EXPECT_EQ(shown, c.rows);
            // An empty result leaves the user in the grid; two or more keep the search box.
            EXPECT_EQ(gridFocused, c.rows.isEmpty());
            EXPECT_EQ(current, c.rows.isEmpty() ? -1 : 0);
        }
    }
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(MultiSearch, TheSearchAtShowTimeNeverClosesTheDialogAndASingleRowIsReturnedUnticked)
{
    // The first use leaves "China" in the search box (cancelled before searching).
    open([&] {
        QTest::keyClicks(child<QLineEdit>("Word_Search"), QStringLiteral("China"));
        QTest::keyClick(child<QLineEdit>("Word_Search"), Qt::Key_Escape);
    });
    EXPECT_EQ(child<QLineEdit>("Word_Search")->text(), QStringLiteral("China"));

    QStringList shown;
    // This time nothing is typed: the text left over from the first use has already narrowed the
    // list to CHN when the script starts. A typed search with one hit would have closed the
    // dialog, but the one made while showing must not, or the user would never see it.
    const auto result = open([&] {
        shown = shownCodes();
        EXPECT_TRUE(child<QToolButton>("B_Localiza")->isEnabled());
        child<QToolButton>("B_OK")->click();
    });
    ASSERT_TRUE(ran);
    EXPECT_FALSE(leftOpen);
    EXPECT_EQ(shown, QStringList{"CHN"});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, QStringList{"CHN"});
}

TEST_F(MultiSearch, ConfirmingSeveralRowsWithoutTicksReturnsAnEmptyListAndCancellingReturnsNothing)
{
    // Four rows are listed and none is ticked, so there is no single row to fall back on and the
    // confirmed list is empty.
    auto confirmed = open([&] { QTest::keyClick(grid(), Qt::Key_Return); });
    ASSERT_TRUE(confirmed.has_value());
    EXPECT_TRUE(confirmed->isEmpty());

    // DefaultField picks the field that is preselected for searching: 1 is the code, and 2, the
    // value it returns to after each use, is the description. It is reset even though this run is
    // cancelled.
    dialog->parametrosPesquisa.DefaultField = 1;
    auto cancelled = open([&] {
        EXPECT_EQ(child<QComboBox>("ComboBox1")->currentText(), QStringLiteral("Destino"));
        // Every row is ticked before cancelling, which shows that ticks alone return nothing
        // without a confirmation.
        child<QToolButton>("b_SelecionarTodos")->click();
        child<QToolButton>("B_Cancela")->click();
    });
    EXPECT_FALSE(cancelled.has_value());
    EXPECT_EQ(dialog->parametrosPesquisa.DefaultField, 2);
    EXPECT_TRUE(dialog->parametrosPesquisa.Sql.isEmpty());

    auto closed = open([&] { dialog->close(); });
    EXPECT_FALSE(closed.has_value());
}

TEST_F(MultiSearch, SituationBoxesFilterRowsWithoutClosingAndNeitherTickedRunsNoQuery)
{
    QStringList inactiveOnly, both, afterRefusal;
    QStringList statementBefore, statementAfter;
    const auto result = open([&] {
        QCheckBox *ativos = child<QCheckBox>("chkAtivos");
        QCheckBox *inativos = child<QCheckBox>("chkInativos");
        EXPECT_TRUE(ativos->isChecked());
        EXPECT_FALSE(inativos->isChecked());

        // The inactive box is ticked before the active one is unticked, so at least one stays
        // ticked throughout and no refusal appears yet. RUS is then the only row left, but a list
        // narrowed by these boxes does not close the dialog as a typed search does.
        QTest::mouseClick(inativos, Qt::LeftButton);
        QTest::mouseClick(ativos, Qt::LeftButton);
        inactiveOnly = shownCodes(); // one row, and the dialog stays open

        QTest::mouseClick(ativos, Qt::LeftButton);
        both = shownCodes();

        QTest::mouseClick(ativos, Qt::LeftButton);
        // The statement is saved while only the inactive box is ticked. Unticking that box and
        // pressing F3 must both leave it unchanged, and the grid keeps showing RUS from the last
        // query that ran.
        statementBefore = dialog->statement();
        EXPECT_TRUE(seam.texts(MessageKind::Information).isEmpty());
        QTest::mouseClick(inativos, Qt::LeftButton);
        QTest::keyClick(child<QLineEdit>("Word_Search"), Qt::Key_F3);
        statementAfter = dialog->statement();
        afterRefusal = shownCodes();
        QTest::keyClick(grid(), Qt::Key_Escape);
    });
    ASSERT_TRUE(ran);
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(inactiveOnly, QStringList{"RUS"});
    EXPECT_EQ(both, (QStringList{"CHN", "MI", "UE", "RUS", "EUA"}));
    // The untick of the last box refreshes too, and so does F3: two refusals, no query.
    EXPECT_EQ(seam.texts(MessageKind::Information),
              (QStringList{"Informe uma das situações, \"Ativo\" ou \"Inativo\" !",
                           "Informe uma das situações, \"Ativo\" ou \"Inativo\" !"}));
    EXPECT_EQ(statementAfter, statementBefore);
    EXPECT_EQ(afterRefusal, QStringList{"RUS"});
}

TEST_F(MultiSearch, CellColoursMarkTheCurrentRowAndInactiveRows)
{
    struct Pixels
    {
        int current = 0;
        int red = 0;
    };
    // Paints the grid into an image and counts pixels over the code and description cells of one
    // row. The check column is left out, and so is a one-pixel border, where grid lines could be
    // counted by mistake.
    auto measure = [&](int row) {
        QTableView *view = grid();
        const QImage image = view->viewport()->grab().toImage();
        const QRect cells =
            view->visualRect(view->model()->index(row, 1)).united(view->visualRect(view->model()->index(row, 2)));
        Pixels p;
        // Cell rectangles are in logical pixels while the image holds device pixels; at a ratio of
        // 2, for example, x = 10 has to be read at 20.
        const qreal scale = image.devicePixelRatio();
        for (int y = cells.top() + 1; y < cells.bottom(); ++y) {
            for (int x = cells.left() + 1; x < cells.right(); ++x) {
                const QColor c = image.pixelColor(int(x * scale), int(y * scale));
                p.current += c == QColor(10, 36, 106);
                // The limits are loose because smoothed letters are drawn in many shades of red.
                // White fails on green and blue, and the dark blue of the current row fails on its
                // red value of 10.
                p.red += c.red() > 150 && c.green() < 90 && c.blue() < 90;
            }
        }
        return p;
    };
    std::vector<Pixels> rows;
    std::vector<Pixels> withoutSituation;
    open([&] {
        QTest::mouseClick(child<QCheckBox>("chkInativos"), Qt::LeftButton);
        ASSERT_EQ(shownCodes(), (QStringList{"CHN", "MI", "UE", "RUS", "EUA"}));
        for (int r = 0; r < 5; ++r)
            rows.push_back(measure(r));
        clickCell(grid(), 3, 2); // RUS becomes current: no longer red
        rows.push_back(measure(3));
    });
    // Entries 0 to 4 are the five rows while CHN is current; entry 5 is RUS measured again after
    // the click has made it current.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_GT(rows[0].current, 100); // current row on the dark blue
    EXPECT_EQ(rows[0].red, 0);
    for (int r : {1, 2, 4}) {
        EXPECT_EQ(rows[size_t(r)].current, 0) << r;
        EXPECT_EQ(rows[size_t(r)].red, 0) << r;
    }
    // Thin letters cover few pixels, so a handful is enough for the red text, while the filled
    // background of a current row must give more than a hundred.
    EXPECT_GT(rows[3].red, 5); // inactive: red text
    EXPECT_GT(rows[5].current, 100);
    EXPECT_EQ(rows[5].red, 0);

    // Without the situation panel an inactive row is drawn like any other.
    const QString noActiveColumn =
        QStringLiteral("select 0 SEL, d.sigla \"Destino\", d.descricao \"Descrição\" from voran_pec.destino_abate d "
                       "where d.sigla in ('RUS', 'CHN') order by d.prioridade");
    open(
        [&] {
            EXPECT_FALSE(child<QFrame>("pnlAtivo")->isVisible());
            withoutSituation = {measure(0), measure(1)};
        },
        noActiveColumn);
    // Without an ATIVO column nothing filters the list, so RUS appears as row 1 after CHN, and the
    // grid has nothing by which to mark it as inactive.
    ASSERT_EQ(withoutSituation.size(), 2u);
    EXPECT_EQ(withoutSituation[1].red, 0);
}

// Space ticks and unticks the current row whatever column is current, exactly once, and
// the current cell stays where it was.
TEST_F(MultiSearch, SpaceTicksTheCurrentRowFromAnyColumn)
{
    auto ticks = [&] {
        QString ticked;
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            ticked += grid()->model()->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked ? 'x' : '-';
        return ticked;
    };
    auto typeKey = [](Qt::Key key) {
        // Keys go to whichever widget really has the focus, as they would for a user. Sending them
        // straight to the grid would hide a case where the focus had moved elsewhere.
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key);
    };
    QStringList states;
    QList<int> columns;
    const auto result = open([&] {
        clickCell(grid(), 1, 2); // MI, on its description
        ASSERT_EQ(QApplication::focusWidget(), grid());
        typeKey(Qt::Key_Space);
        states << ticks();
        columns << grid()->currentIndex().column();
        typeKey(Qt::Key_Space);
        states << ticks();
        typeKey(Qt::Key_Down); // UE
        typeKey(Qt::Key_Space);
        states << ticks();
        typeKey(Qt::Key_Down); // EUA: to its code, then to the check column itself
        typeKey(Qt::Key_Left);
        columns << grid()->currentIndex().column();
        typeKey(Qt::Key_Space);
        states << ticks();
        // The check column is the delicate one: an item view may toggle a checkable cell on Space
        // by itself, and a second toggle by the dialog would cancel it. The two presses here must
        // therefore untick EUA and then tick it again.
        typeKey(Qt::Key_Left);
        columns << grid()->currentIndex().column();
        typeKey(Qt::Key_Space);
        states << ticks();
        typeKey(Qt::Key_Space);
        states << ticks();
        typeKey(Qt::Key_Return);
    });
    // One character per row, in the order CHN, MI, UE, EUA. MI is ticked and unticked, UE is
    // ticked and stays so, and EUA goes on, off and on again, which leaves UE and EUA for the
    // result.
    EXPECT_EQ(states, (QStringList{"-x--", "----", "--x-", "--xx", "--x-", "--xx"}));
    EXPECT_EQ(columns, (QList<int>{2, 1, 0}));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, (QStringList{"UE", "EUA"}));
}

// On the current (navy) row the check box still reads plainly: a dark tick on a light box.
TEST_F(MultiSearch, TheTickIsPlainOnTheCurrentRow)
{
    auto darkPixels = [&](int row) {
        QTableView *view = grid();
        const QImage image = view->viewport()->grab().toImage();
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        const qreal scale = image.devicePixelRatio();
        int dark = 0;
        for (int y = cell.top() + 1; y < cell.bottom(); ++y)
            for (int x = cell.left() + 1; x < cell.right(); ++x) {
                const QColor c = image.pixelColor(int(x * scale), int(y * scale));
                // All three channels must be below 60. The navy of the current row, 10, 36, 106,
                // fails on blue, so its background does not count as part of the tick.
                dark += c.red() < 60 && c.green() < 60 && c.blue() < 60; // black, not the navy row
            }
        return dark;
    };
    int tickedCurrent = -1, untickedCurrent = -1, tickedOther = -1;
    open([&] {
        clickCheckBox(grid(), 0); // CHN ticked and current
        clickCheckBox(grid(), 2); // UE ticked
        // Ticking UE made its row current. This click on the description of CHN moves the cursor
        // back without touching the box, so CHN is measured while both ticked and current.
        clickCell(grid(), 0, 2);
        ASSERT_EQ(grid()->currentIndex().row(), 0);
        tickedCurrent = darkPixels(0);
        tickedOther = darkPixels(2);
        clickCheckBox(grid(), 0); // CHN unticked, still current
        ASSERT_EQ(grid()->currentIndex().row(), 0);
        untickedCurrent = darkPixels(0);
    });
    EXPECT_GT(tickedOther, 5) << "a ticked row off the cursor shows a dark tick";
    // The unticked box on the same row is the baseline, since its outline may hold dark pixels
    // too; what goes beyond that count is the tick itself.
    EXPECT_GT(tickedCurrent, untickedCurrent + 5) << "the tick on the current row must show as plainly";
}

// The dialog belongs to the library's hidden window: it must come up over the window that
// opens it, kept on the screen when that window sits in a corner.
TEST_F(MultiSearch, OpensCentredOverTheWindowThatOpensIt)
{
    const struct
    {
        QRect opener;
        bool centred; // false: too close to the corner to centre, kept on the screen
    } cases[] = {{QRect(250, 190, 560, 400), true}, {QRect(0, 0, 200, 120), false}};
    for (const auto &c : cases) {
        QWidget opener;
        opener.setWindowTitle(QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento"));
        opener.setGeometry(c.opener);
        opener.show();
        // Open is given no parent window, so the opener has to be the active window before the
        // dialog is asked for.
        opener.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
        QRect shown, screen;
        open([&] {
            // Both rectangles are read while the dialog is on the screen, and the frame is
            // included so that the title bar must fit within the available area as well.
            shown = dialog->frameGeometry();
            screen = dialog->screen()->availableGeometry();
        });
        ASSERT_TRUE(ran);
        SCOPED_TRACE(QStringLiteral("opener at %1,%2; dialog at %3,%4")
                         .arg(c.opener.x())
                         .arg(c.opener.y())
                         .arg(shown.x())
                         .arg(shown.y())
                         .toStdString());
        EXPECT_TRUE(screen.contains(shown));
        if (c.centred) {
            // A difference of two pixels is allowed, because halving odd widths and heights rounds
            // the centre.
            EXPECT_LE(std::abs(shown.center().x() - opener.frameGeometry().center().x()), 2);
            EXPECT_LE(std::abs(shown.center().y() - opener.frameGeometry().center().y()), 2);
        }
    }
}

// Columns are as wide as their titles and contents: a short code gets a narrow column,
// a long description its whole text, scrolling when it is wider than the grid.
TEST_F(MultiSearch, ColumnsAreSizedToTheirContent)
{
    const QString longText = QStringLiteral(
        "Estados Unidos da América - cota de carne bovina resfriada sem osso, embarque pelo porto de Santos");
    db.execute(QStringLiteral("update voran_pec.destino_abate set descricao = '%1' where sigla = 'EUA'").arg(longText));
    const QString noActiveColumn =
        QStringLiteral("select 0 SEL, d.sigla \"Destino\", d.descricao \"Descrição\" from voran_pec.destino_abate d "
                       "where d.tipo_destino = 'P' order by d.prioridade");
    int codeWidth = -1, textWidth = -1, codeNeeds = -1, textNeeds = -1, scrollRange = -1;
    bool wraps = true;
    open(
        [&] {
            QTableView *view = grid();
            codeWidth = view->columnWidth(1);
            textWidth = view->columnWidth(2);
            // The width a code column needs is the larger of its title and its widest code. The
            // upper limit tested below is 20 pixels above that need, or above 50 when the need is
            // smaller.
            codeNeeds = view->horizontalHeader()->sectionSizeHint(1);
            for (const QString &code : shownColumn(view, 1))
                codeNeeds = std::max(codeNeeds, view->fontMetrics().horizontalAdvance(code));
            textNeeds = view->fontMetrics().horizontalAdvance(longText);
            QCoreApplication::processEvents(); // the scroll bar follows the columns' widths
            // A maximum above zero means the columns together are wider than the visible part of
            // the grid, so the long description is reached by scrolling and not cut short or
            // wrapped.
            scrollRange = view->horizontalScrollBar()->maximum();
            wraps = view->wordWrap();
        },
        noActiveColumn);
    ASSERT_TRUE(ran);
    EXPECT_GE(codeWidth, codeNeeds);
    EXPECT_LE(codeWidth, std::max(50, codeNeeds) + 20) << "a three-letter code needs no wide column";
    EXPECT_GE(textWidth, textNeeds) << "the description is shown whole";
    EXPECT_GT(scrollRange, 0) << "wider than the grid: the grid scrolls";
    EXPECT_FALSE(wraps);
}

TEST_F(MultiSearch, TickOperationsAndDoubleClick)
{
    auto ticks = [&] {
        QStringList ticked;
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            ticked << (grid()->model()->index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked ? "x" : "-");
        return ticked.join(QString());
    };
    QStringList states;
    int currentAfter = -1;
    const auto result = open([&] {
        clickCell(grid(), 2, 2); // UE current
        child<QToolButton>("b_SelecionarTodos")->click();
        states << ticks();
        child<QToolButton>("b_DesmarcarTodos")->click();
        states << ticks();
        // Ticking rows 0 and 3 gives "x--x", which the inversion turns into "-xx-". The click on
        // UE in between makes row 2 current again, so that currentAfter can show that inverting
        // leaves the cursor alone.
        clickCheckBox(grid(), 0);
        clickCheckBox(grid(), 3);
        clickCell(grid(), 2, 2);
        child<QToolButton>("b_InverterSelecao")->click();
        states << ticks();
        currentAfter = grid()->currentIndex().row();
        child<QToolButton>("b_InverterSelecao")->click();
        // A search drops every tick; then tick EUA and double-click unticked UE.
        QTest::keyClick(child<QLineEdit>("Word_Search"), Qt::Key_Return);
        states << ticks();
        clickCheckBox(grid(), 3);
        // The double click confirms and also takes its own row along: UE was not ticked, yet it is
        // returned with the ticked EUA.
        clickCell(grid(), 2, 2, true);
    });
    EXPECT_EQ(states, (QStringList{"xxxx", "----", "-xx-", "----"}));
    EXPECT_EQ(currentAfter, 2);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, (QStringList{"UE", "EUA"}));
}

TEST_F(MultiSearch, APreparationFailureReturnsNothingSilently)
{
    // The parameter is there to show the clean-up: after a failed preparation Params must be empty
    // again, just as Sql is, and no message is shown. The caller learns of the failure only
    // through the empty optional.
    dialog->parametrosPesquisa.Params = {{QStringLiteral("X"), db::Value::fromInt32(1)}};
    const auto result = open([] {}, QStringLiteral("select 0 SEL, nada from voran_pec.tabela_que_nao_existe"));
    EXPECT_FALSE(result.has_value());
    EXPECT_FALSE(ran); // never shown
    EXPECT_TRUE(seam.messages().empty());
    EXPECT_TRUE(dialog->parametrosPesquisa.Sql.isEmpty());
    EXPECT_TRUE(dialog->parametrosPesquisa.Params.empty());
}

TEST_F(MultiSearch, ASearchFailureIsShownAndTheDialogStays)
{
    bool stillOpen = false;
    QStringList shownAfter;
    const auto result = open([&] {
        // The table is renamed behind the dialog's back, once the first list has loaded, so that
        // the next search fails while the dialog is showing. This needs the raw SQLite handle,
        // hence the cast to EmbeddedBackend.
        auto *backend = dynamic_cast<db::EmbeddedBackend *>(db.connection.backend());
        ASSERT_NE(backend, nullptr);
        ASSERT_EQ(sqlite3_exec(backend->handle(), "ALTER TABLE \"VORAN_PEC.DESTINO_ABATE\" RENAME TO GONE", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        QTest::keyClick(child<QLineEdit>("Word_Search"), Qt::Key_Return);
        stillOpen = dialog->isVisible();
        clickCell(grid(), 0, 1); // the window is still usable
        child<QToolButton>("B_Cancela")->click();
    });
    // Unlike a failure before the dialog shows, one during a search is reported in a message,
    // once, and the dialog remains usable until the user cancels.
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(result.has_value());
    ASSERT_EQ(seam.texts(MessageKind::Error).size(), 1);
}

// Quotes typed into the search box are searched for as text: they end no literal and
// add no condition, and the rows returned are exactly those holding the text.
TEST_F(MultiSearch, SearchTextWithQuotesFindsExactlyTheRowsHoldingIt)
{
    // The doubled quotes are SQL notation for one quote, so the stored text is Cota d'Oeste. With
    // priorities 6 and 7, DOE is listed before ANG.
    db.execute(QStringLiteral(
        "INSERT INTO VORAN_PEC.DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO, ATIVO, PRIORIDADE) "
        "VALUES (7, 'DOE', 'Cota d''Oeste', 'P', 1, 6)"));
    db.execute(QStringLiteral(
        "INSERT INTO VORAN_PEC.DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO, ATIVO, PRIORIDADE) "
        "VALUES (8, 'ANG', 'Boi d''Angola \"Premium\"', 'P', 1, 7)"));
    // A lone quote finds both new rows, and "d'A" finds only ANG because case counts in this mode.
    // The last three texts would list further rows if a quote could end the literal and let the
    // rest act as a condition; taken as plain text they match nothing.
    struct Case
    {
        const char *text;
        QStringList rows;
    } cases[] = {
        {"d'Oeste", {"DOE"}}, {"'", {"DOE", "ANG"}}, {"\"Premium\"", {"ANG"}},  {"d'A", {"ANG"}},
        {"x' OR '1'='1", {}}, {"' OR 1=1 --", {}},   {"\") OR (\"1\"=\"1", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QStringList shown;
        const auto result = open([&] {
            // The text of the previous case is still in the box when the dialog shows again, so
            // the list may start out narrowed; search replaces that text before it runs.
            search("RadioIdentico", QString::fromUtf8(c.text));
            if (!dialog->isVisible())
                return;
            shown = shownCodes();
            QTest::keyClick(grid(), Qt::Key_Escape);
        });
        ASSERT_TRUE(ran);
        if (c.rows.size() == 1) {
            ASSERT_TRUE(result.has_value()) << "one row closes the dialog and is returned";
            EXPECT_EQ(*result, c.rows);
        } else {
            EXPECT_FALSE(result.has_value());
            EXPECT_EQ(shown, c.rows);
        }
    }
    // A statement broken by a quote would show up here as an error message, even in the cases
    // where an empty list is the expected result.
    EXPECT_TRUE(seam.messages().empty()) << seam.texts(MessageKind::Error).join(u'|').toStdString();
    // The rows are still there: the texts changed nothing.
    EXPECT_EQ(db.column(QStringLiteral("SELECT COUNT(*) FROM VORAN_PEC.DESTINO_ABATE")),
              QStringList{QStringLiteral("8")});
}
