/*
 * Checks the dialog that returns one value from the current row of a query, and the search panel
 * it has in common with the multiple-choice dialog. Each test calls the fixture's open, which
 * starts the modal dialog and lets a ModalDriver run the script that plays the user; the value
 * comes back once the dialog closes. A null value stands for a cancelled dialog or a list without
 * rows. Searching and ordering both change the statement, and the tests check that neither undoes
 * the other.
 */
#include "searchfixture.h"

#include "platform/uiseam/uiseam.h"
#include "platform/db/dataset.h"
#include "search/C_PesquisaGlobal7.h"
#include "search/C_PesquisaGlobal7Report.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QRect>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace voran;
using search::TF_PesquisaGlobal7;

namespace {

// Type 'P' destinations by priority: CHN, MI, UE, RUS, EUA.
const QString kDestinos =
    QStringLiteral("select d.prioridade \"Prioridade\", d.sigla \"Sigla código\", d.descricao \"Descrição\" "
                   "from voran_pec.destino_abate d where d.tipo_destino = 'P' order by d.prioridade");

class SingleSearch : public ::testing::Test
{
protected:
    void SetUp() override { dialog = std::make_unique<TF_PesquisaGlobal7>(db.connection); }

    template<class T> T *child(const char *name) const
    {
        T *w = dialog->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QTableView *grid() const { return child<QTableView>("DBGrid1"); }

    // The result field is counted from 1 over the columns of the statement: with kDestinos, 1
    // returns the priority and 2 the code. The driver is created before Open because Open blocks
    // until the dialog closes.
    db::Value open(const std::function<void()> &script, int resultField = 2, search::pgStyle style = search::pgWordSearch,
                   const QString &orderField = QString(), const QString &sql = kDestinos)
    {
        ModalDriver driver(dialog.get(), script);
        db::Value v = dialog->Open(sql, resultField, 3, 3, style, orderField);
        ran = driver.ran();
        return v;
    }

    void search(const QString &text)
    {
        // Selecting everything first makes the typed text replace the old search text instead of
        // extending it, and Return then runs the search.
        QLineEdit *box = child<QLineEdit>("Word_Search");
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    SearchDatabase db;
    uiseam::RecordingSeam seam;
    std::unique_ptr<TF_PesquisaGlobal7> dialog;
    bool ran = false;
};

} // namespace

TEST_F(SingleSearch, ReturnsTheCurrentRowsValueTypedOrNull)
{
    db::Value first = open([&] {
        EXPECT_TRUE(child<QFrame>("Panel1")->isVisible());
        EXPECT_EQ(child<QComboBox>("ComboBox1")->currentText(), QStringLiteral("Descrição"));
        EXPECT_EQ(child<QComboBox>("ComboBox2")->currentText(), QStringLiteral("Contendo"));
        EXPECT_TRUE(child<QLineEdit>("Word_Search")->hasFocus());
        EXPECT_EQ(shownColumn(grid(), 1), (QStringList{"CHN", "MI", "UE", "RUS", "EUA"}));
        QTest::keyClick(child<QLineEdit>("Word_Search"), Qt::Key_F3); // empty text: every row
        QTest::keyClick(grid(), Qt::Key_Return);
    });
    EXPECT_EQ(first, db::Value::fromText(QStringLiteral("CHN")));

    // A double click on row 2 accepts UE at once. Asking for field 1 returns its priority 3, still
    // as an integer and not as the text shown in the grid.
    db::Value priority = open([&] { clickCell(grid(), 2, 2, true); }, 1);
    EXPECT_TRUE(priority.isInteger());
    EXPECT_EQ(priority.toInt64(), 3);

    EXPECT_TRUE(open([&] { QTest::keyClick(grid(), Qt::Key_Escape); }).isNull());
    EXPECT_FALSE(dialog->list().isOpen());

    // With no rows there is no current row to read, so pressing OK gives null and no message, the
    // same answer as Escape.
    const QString none = QStringLiteral("select d.sigla from voran_pec.destino_abate d where 1 = 0");
    EXPECT_TRUE(open([&] { child<QToolButton>("B_OK")->click(); }, 1, search::pgWordSearch, QString(), none).isNull());
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(SingleSearch, ASingleFoundRowClosesTheDialogAndSeveralKeepTheFirstCurrent)
{
    // "ina" is found inside China and leaves one row, so the dialog closes by itself and returns
    // CHN. "HILTON" matches two differently written descriptions when case is ignored and none
    // when the text must be identical.
    struct Case
    {
        const char *text;
        bool identical;
        QStringList rows;
    } cases[] = {
        {"ina", false, {"CHN"}},
        {"HILTON", false, {"MI", "UE"}},
        {"HILTON", true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QStringList shown;
        // The start value is -2 because -1 is a real answer here: the row index of a grid without
        // a current row.
        int current = -2;
        bool gridFocused = false;
        const db::Value v = open([&] {
            child<QRadioButton>(c.identical ? "RadioIdentico" : "RadioMaiuscula")->click();
            search(QString::fromUtf8(c.text));
            // A search that finds a single row has closed the dialog already, so there is no grid
            // left to inspect and no Cancel to press.
            if (!dialog->isVisible())
                return;
            shown = shownColumn(grid(), 1);
            current = grid()->currentIndex().row();
            gridFocused = grid()->hasFocus();
            child<QToolButton>("B_Cancela")->click();
        });
        if (c.rows.size() == 1) {
            EXPECT_EQ(v.toString(), c.rows.first());
        } else {
            EXPECT_TRUE(v.isNull());
            EXPECT_EQ(shown, c.rows);
            EXPECT_EQ(current, c.rows.isEmpty() ? -1 : 0);
            EXPECT_EQ(gridFocused, c.rows.isEmpty());
        }
    }
}

TEST_F(SingleSearch, PlainStyleHidesTheSearchAndF3DoesNothing)
{
    QStringList before, after;
    const db::Value v = open(
        [&] {
            EXPECT_FALSE(child<QFrame>("Panel1")->isVisible());
            EXPECT_FALSE(child<QToolButton>("B_Localiza")->isVisible());
            EXPECT_TRUE(grid()->hasFocus());
            // Comparing the whole statement shows that F3 builds no new query in this style. The
            // grid still takes the arrow keys, so Down moves from CHN to MI and Return accepts it.
            before = dialog->statement();
            QTest::keyClick(grid(), Qt::Key_F3);
            after = dialog->statement();
            QTest::keyClick(grid(), Qt::Key_Down);
            QTest::keyClick(grid(), Qt::Key_Return);
        },
        2, search::pgSingle);
    EXPECT_EQ(after, before);
    EXPECT_EQ(v.toString(), QStringLiteral("MI"));
}

TEST_F(SingleSearch, OrderingByATitleAndSearchingKeepEachOther)
{
    QStringList searched, orderedAfterSearch, searchedAfterOrder, lastLines;
    const db::Value v = open([&] {
        search(QStringLiteral("s")); // Rússia, Estados Unidos
        searched = shownColumn(grid(), 1);
        QHeaderView *header = grid()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
        orderedAfterSearch = shownColumn(grid(), 1);
        lastLines = dialog->statement().mid(dialog->statement().size() - 2);
        // The new text replaces the filter while the order chosen by the header click stays. By
        // priority the rows would be MI, UE, EUA; by code they come as EUA, MI, UE.
        search(QStringLiteral("o")); // mercado, Cota, Estados
        searchedAfterOrder = shownColumn(grid(), 1);
        child<QToolButton>("B_Cancela")->click();
    });
    EXPECT_TRUE(v.isNull());
    EXPECT_EQ(searched, (QStringList{"RUS", "EUA"}));
    EXPECT_EQ(orderedAfterSearch, (QStringList{"EUA", "RUS"}));
    EXPECT_EQ(lastLines, (QStringList{"/* Clausula ORDER BY */", "ORDER BY \"Sigla código\""}));
    EXPECT_EQ(searchedAfterOrder, (QStringList{"EUA", "MI", "UE"}));
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(SingleSearch, TheOrderFieldOrdersTheFirstList)
{
    QStringList shown;
    // The title is recognised despite the spaces around it, and the first list already comes
    // sorted by description, without a click on a header.
    open([&] { shown = shownColumn(grid(), 1); }, 2, search::pgSingle, QStringLiteral(" Descrição "));
    // Binary order, as the database sorts text: upper case before lower case.
    EXPECT_EQ(shown, (QStringList{"CHN", "UE", "EUA", "RUS", "MI"}));
}

TEST_F(SingleSearch, ARowIdColumnIsHiddenAndNotSearchableButCountsForTheResult)
{
    const QString withRowId = QStringLiteral("select d.id_destino_abate \"ROWID\", d.sigla \"Sigla\", d.descricao "
                                             "\"Descrição\" from voran_pec.destino_abate d "
                                             "where d.tipo_destino = 'P' order by d.prioridade");
    QStringList fields;
    bool hidden = false;
    // Field 2 is the code only if the hidden ROWID column is counted as field 1. If hidden columns
    // were left out of the count, the result would be the description of China instead of CHN.
    const db::Value v = open(
        [&] {
            QComboBox *box = child<QComboBox>("ComboBox1");
            for (int i = 0; i < box->count(); ++i)
                fields << box->itemText(i);
            hidden = grid()->isColumnHidden(0);
            QTest::keyClick(grid(), Qt::Key_Return);
        },
        2, search::pgWordSearch, QString(), withRowId);
    EXPECT_EQ(fields, (QStringList{"Sigla", "Descrição"}));
    EXPECT_TRUE(hidden);
    EXPECT_EQ(v.toString(), QStringLiteral("CHN"));
}

TEST_F(SingleSearch, AFailingStatementReachesTheCaller)
{
    // The exception leaves Open and reaches the caller without the dialog being shown. The
    // multiple-choice dialog behaves differently: there a statement that cannot be prepared gives
    // an empty result and no exception.
    EXPECT_ANY_THROW(open([] {}, 1, search::pgWordSearch, QString(), QStringLiteral("select x from voran.nao_existe")));
    EXPECT_FALSE(ran);
}

TEST(SearchPanel, SearchBoxAndCaseChoicesSitSideBySideInBothDialogs)
{
    SearchDatabase db;
    search::TF_PesquisaGlobal7 single(db.connection);
    search::TF_PesquisaGlobal7Report multiple(db.connection);
    for (QDialog *dialog : {static_cast<QDialog *>(&single), static_cast<QDialog *>(&multiple)}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->show(); // the layouts place the controls
        QApplication::processEvents();
        QWidget *panel = dialog->findChild<QWidget *>(QStringLiteral("Panel1"));
        ASSERT_NE(panel, nullptr);
        std::vector<QWidget *> widgets;
        // The order of the names matters: the three case choices come last, and the caption check
        // further down starts at index 3 to cover just those.
        for (const char *name :
             {"ComboBox1", "ComboBox2", "Word_Search", "RadioMaiuscula", "RadioMinuscula", "RadioIdentico"}) {
            QWidget *w = panel->findChild<QWidget *>(QString::fromLatin1(name));
            ASSERT_NE(w, nullptr) << name;
            widgets.push_back(w);
        }
        for (size_t i = 0; i < widgets.size(); ++i) {
            const QRect r = widgets[i]->geometry();
            EXPECT_LE(r.x() + r.width(), dialog->width()) << widgets[i]->objectName().toStdString();
            // Starting at i + 1 compares each pair once and never a control with itself; six
            // controls give fifteen pairs.
            for (size_t j = i + 1; j < widgets.size(); ++j)
                EXPECT_FALSE(r.intersects(widgets[j]->geometry()))
                    << widgets[i]->objectName().toStdString() << " covers " << widgets[j]->objectName().toStdString();
        }
        // The case choices show their whole caption with the indicator.
        for (size_t i = 3; i < widgets.size(); ++i)
            EXPECT_LE(widgets[i]->sizeHint().width(), widgets[i]->width()) << widgets[i]->objectName().toStdString();
    }
}
