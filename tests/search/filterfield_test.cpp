/*
 * Drives a FilterField with real mouse and key events and checks where its work shows: the memo,
 * the label beside it, and the rows stored under a numeric key, read back with clausulaIn. In the
 * dialog tests, make builds the field for one configuration and searchWith clicks its button while
 * a ModalDriver runs a script inside the modal dialog. A search first rewrites the key rows from
 * the memo, then shows the dialog, and appends codes to the memo only after a confirmation. The
 * fill tests call fill directly and skip the dialog.
 */
#include "searchfixture.h"

#include "platform/uiseam/uiseam.h"
#include "session/U_VORAN7.h"
#include "search/C_PesquisaGlobal7Report.h"
#include "search/filterfield.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace voran;
using search::FilterField;
using uiseam::MessageKind;

namespace {

// A window with one filter field, a line edit to move the focus to, and the
// report-window state the field reads (slaughter date, company) and fills.
class FilterFields : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialog = std::make_unique<search::TF_PesquisaGlobal7Report>(db.connection);
        dialog->findChild<QLineEdit *>(QStringLiteral("Word_Search"))->clear();
        other = new QLineEdit(&window);
        other->setObjectName(QStringLiteral("cxDateEditDataAbate"));
        other->setGeometry(10, 10, 100, 20);
        window.resize(400, 200);
    }

    void make(const FilterField::Config &config)
    {
        memo = new QPlainTextEdit(&window);
        memo->setGeometry(115, 40, 81, 72);
        button = new QToolButton(&window);
        button->setGeometry(198, 40, 23, 23);
        label = new QLabel(&window);
        label->setGeometry(223, 43, 50, 13);
        FilterField::Context context;
        context.connection = &db.connection;
        context.dialog = dialog.get();
        // Both callbacks read the members when the field asks, not when it is built, so a test can
        // change date or company after make and the next search follows.
        context.slaughterDate = [this] { return date; };
        context.company = [this] { return company; };
        field = new FilterField(memo, button, label, config, context, &window);
        for (QWidget *w : {static_cast<QWidget *>(memo), static_cast<QWidget *>(button), static_cast<QWidget *>(label)})
            w->show(); // added to a window that may already show
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Clicks the search button and runs script while the dialog shows.
    void searchWith(const std::function<void()> &script)
    {
        // The driver has to exist before the click, because the click does not return until the
        // modal dialog has closed. When the field refuses to search, no dialog appears, the script
        // does not run and ran becomes false.
        ModalDriver driver(dialog.get(), script);
        QTest::mouseClick(button, Qt::LeftButton);
        ran = driver.ran();
    }

    template<class T> T *inDialog(const char *name) const { return dialog->findChild<T *>(QString::fromLatin1(name)); }
    QStringList offered() const { return shownColumn(inDialog<QTableView>("cxGrid1"), 1); }
    void confirm() { inDialog<QToolButton>("B_OK")->click(); }
    void cancel() { inDialog<QToolButton>("B_Cancela")->click(); }

    // Members are destroyed in reverse order: window goes first and takes field and its widgets
    // along, then dialog, and db last. The field's pointers to the dialog and the connection
    // therefore stay valid for its whole life.
    SearchDatabase db;
    uiseam::RecordingSeam seam;
    std::unique_ptr<search::TF_PesquisaGlobal7Report> dialog;
    QWidget window;
    QLineEdit *other = nullptr;
    QPlainTextEdit *memo = nullptr;
    QToolButton *button = nullptr;
    QLabel *label = nullptr;
    FilterField *field = nullptr;
    QDate date = SearchDatabase::kDay;
    db::Value company = db::Value::fromInt32(1);
    // The values -1 and "antes" differ from everything the fill cases expect to be written, so an
    // untouched flag or header can be told from one that was set.
    qint16 flag = -1;
    QString header = QStringLiteral("antes");
    bool ran = false;
};

} // namespace

TEST_F(FilterFields, DestinationSearchOffersOnlyCodesNotListedAndAppendsTheChosenOnes)
{
    make(FilterField::destinos(&flag, &header));
    EXPECT_EQ(label->text(), QStringLiteral("<Todas>"));
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("CHN"));

    QStringList first;
    searchWith([&] {
        first = offered();
        EXPECT_TRUE(inDialog<QFrame>("pnlAtivo")->isVisible());
        EXPECT_EQ(inDialog<QComboBox>("ComboBox1")->currentText(), QStringLiteral("Descrição"));
        clickCheckBox(inDialog<QTableView>("cxGrid1"), 1); // UE
        confirm();
    });
    ASSERT_TRUE(ran);
    // CHN is missing because the memo lists it already. Row 1 of what remains is UE, which
    // confirming adds on its own line after CHN.
    EXPECT_EQ(first, (QStringList{"MI", "UE", "EUA"}));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("CHN\nUE"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return memo->hasFocus(); }, 2000));
    EXPECT_EQ(label->text(), QString());
    // Only CHN is stored: the key was written from the memo before the dialog opened, and UE
    // joined the memo afterwards.
    EXPECT_EQ(db.clausulaIn(3, "CARACTER"), QStringList{"CHN"});

    // The second search no longer offers UE; cancelling leaves the memo as it was, but
    // the search key was rewritten from it all the same.
    QStringList second;
    searchWith([&] {
        second = offered();
        cancel();
    });
    EXPECT_EQ(second, (QStringList{"MI", "EUA"}));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("CHN\nUE"));
    EXPECT_EQ(db.clausulaIn(3, "CARACTER"), (QStringList{"CHN", "UE"}));
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(FilterFields, LotSearchNeedsASlaughterDate)
{
    make(FilterField::lotes(&flag, &header));
    // The seeded 99 shows the order of the steps: the date is checked before the key is cleared,
    // so a refused search leaves earlier rows in place.
    session::InsertClausulaIn(db.connection, 4, db::Value::fromInt32(99));
    date = QDate();
    searchWith([] {});
    EXPECT_FALSE(ran);
    EXPECT_EQ(seam.texts(MessageKind::Warning),
              QStringList{"Atenção! Informe a Data do Abate antes de informar o Lote. "});
    EXPECT_EQ(db.clausulaIn(4, "NUMERO"), QStringList{"99"}); // nothing written
}

TEST_F(FilterFields, LotSearchOffersTheDaysLotsOfTheCompany)
{
    make(FilterField::lotes(&flag, &header));
    // The leading space and the empty lines are accepted: the text reads as lots 1 and 2, and the
    // day's lots 1, 2, 3 and 12 shrink to 3 and 12.
    memo->setPlainText(QStringLiteral("1\n 2\n\n"));
    QStringList lots, owners;
    bool situation = true;
    QString searchField;
    searchWith([&] {
        lots = offered();
        owners = shownColumn(inDialog<QTableView>("cxGrid1"), 2);
        situation = inDialog<QFrame>("pnlAtivo")->isVisible();
        searchField = inDialog<QComboBox>("ComboBox1")->currentText();
        confirm(); // two rows, none ticked: nothing appended
    });
    EXPECT_EQ(lots, (QStringList{"3", "12"}));
    ASSERT_EQ(owners.size(), 2);
    EXPECT_EQ(owners.at(0), QStringLiteral("( 3 )João Pecuarista - Fazenda Boa Vista (Barretos/SP)"));
    EXPECT_FALSE(situation);
    EXPECT_EQ(searchField, QStringLiteral("Propriedade Rural"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("1\n 2\n\n"));
    EXPECT_EQ(db.clausulaIn(4, "NUMERO"), (QStringList{"1", "2"}));
}

TEST_F(FilterFields, ConfirmingWithNothingTickedStillRefreshesTheLabel)
{
    make(FilterField::lotes(&flag, &header));
    EXPECT_EQ(label->text(), QStringLiteral("<Todas>")); // until the first refresh
    searchWith([&] { confirm(); });
    ASSERT_TRUE(ran);
    EXPECT_EQ(memo->toPlainText(), QString());
    EXPECT_EQ(label->text(), QStringLiteral("<Todos>"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return memo->hasFocus(); }, 2000));
}

TEST_F(FilterFields, ASingleOfferedRowIsAppendedEvenUnticked)
{
    make(FilterField::lotes(&flag, &header));
    // Listing 1, 2 and 3 leaves 12 as the only row. A lone row counts as chosen when Return
    // confirms, whereas two unticked rows append nothing.
    memo->setPlainText(QStringLiteral("1\n2\n3"));
    searchWith([&] { QTest::keyClick(inDialog<QTableView>("cxGrid1"), Qt::Key_Return); });
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("1\n2\n3\n12"));
}

TEST_F(FilterFields, ALineThatIsNotAWholeNumberStopsTheSearchKeepingTheRowsWritten)
{
    // Lines are converted and stored one at a time, so "1, abc, 2" stores 1 and never reaches 2.
    // Space before a number and a sign are accepted, space after it is not, and 99999999999 is
    // beyond the 32-bit range. The third case also shows that old rows go first, since the 3
    // stored by the second is gone.
    struct Case
    {
        const char *memo;
        QStringList written;
        const char *error;
    } cases[] = {
        {"1\nabc\n2", {"1"}, "'abc' is not a valid integer value"},
        {"3\n12 ", {"3"}, "'12 ' is not a valid integer value"},
        {"99999999999", {}, "'99999999999' is not a valid integer value"},
        {" 12\n+3\n-1", {"12", "3", "-1"}, nullptr},
    };
    make(FilterField::lotes(&flag, &header));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.memo);
        seam.clear();
        memo->setPlainText(QString::fromUtf8(c.memo));
        QStringList shown;
        searchWith([&] {
            shown = offered();
            cancel();
        });
        EXPECT_EQ(db.clausulaIn(4, "NUMERO"), c.written);
        if (c.error) {
            EXPECT_FALSE(ran);
            EXPECT_EQ(seam.texts(MessageKind::Error), QStringList{QString::fromUtf8(c.error)});
        } else {
            EXPECT_TRUE(ran);
            EXPECT_EQ(shown, (QStringList{"1", "2"}));
            EXPECT_TRUE(seam.messages().empty());
        }
    }
}

TEST_F(FilterFields, ChamberSearchOffersTheCompanysChambersOpenedOnTheDate)
{
    make(FilterField::camarasR08());
    // For company 1 on kDay, 101 and 102 are active and 103 is inactive; 105 belongs to company 2
    // and 106 to another day. A missing date is not refused as it is for lots: the dialog opens
    // with an empty grid.
    struct Case
    {
        QDate day;
        int company;
        const char *memo;
        bool inactive;
        QStringList chambers;
    } cases[] = {
        {SearchDatabase::kDay, 1, "", false, {"101", "102"}},
        {SearchDatabase::kDay, 1, "", true, {"101", "102", "103"}},
        {SearchDatabase::kDay, 1, "102", false, {"101"}},
        {SearchDatabase::kDay, 2, "", false, {"105"}},
        {QDate(2024, 3, 6), 1, "", false, {"106"}},
        {QDate(), 1, "", true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.day.toString().toStdString() + " " + std::to_string(c.company) + " " + c.memo);
        date = c.day;
        company = db::Value::fromInt32(c.company);
        memo->setPlainText(QString::fromUtf8(c.memo));
        QStringList shown;
        searchWith([&] {
            // One click ticks the box because each opening starts with it unticked. Otherwise the
            // third case, run after one that ticked it, would list 103 as well.
            if (c.inactive)
                QTest::mouseClick(inDialog<QWidget>("chkInativos"), Qt::LeftButton);
            shown = offered();
            cancel();
        });
        EXPECT_TRUE(ran);
        EXPECT_EQ(shown, c.chambers);
    }
}

TEST_F(FilterFields, FillRoutinesWriteTheReportKeyFlagAndHeaderText)
{
    struct Case
    {
        const char *name;
        FilterField::Config (*config)(qint16 *, QString *);
        const char *memo;
        int key;
        const char *column;
        QStringList rows;
        qint16 flag;
        const char *header;
        const char *error;
    } cases[] = {
        {"blank destinations", &FilterField::destinos, "  \n\n ", 3, "CARACTER", {}, 0, "<Todas>", nullptr},
        {"destinations as typed",
         &FilterField::destinos,
         "CHN\n\n UE \nCHN",
         3,
         "CARACTER",
         {"CHN", " UE ", "CHN"},
         1,
         "CHN,  UE , CHN",
         nullptr},
        {"blank lots", &FilterField::lotes, "", 4, "NUMERO", {}, 0, "<Todas>", nullptr},
        {"lots", &FilterField::lotes, " 12\n3", 4, "NUMERO", {"12", "3"}, 1, " 12, 3", nullptr},
        {"interrupted lots", &FilterField::lotes, "1\nx\n2", 4, "NUMERO", {"1"}, 1, "1", "'x' is not a valid integer value"},
        {"R10 chambers", &FilterField::camarasR10, "101\n102", 2, "NUMERO", {"101", "102"}, 1, "101, 102", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        flag = -1;
        header = QStringLiteral("antes");
        // The key starts with a row to replace, so the blank cases prove that fill deletes old
        // rows even when it has none to write.
        session::InsertClausulaIn(db.connection, c.key,
                                  c.column == QLatin1String("NUMERO") ? db::Value::fromInt32(7)
                                                                      : db::Value::fromText("old"));
        QPlainTextEdit edit;
        QToolButton b;
        QLabel l;
        // The date and company callbacks stay unset, because these fills work from the memo text
        // and the connection alone.
        FilterField::Context context;
        context.connection = &db.connection;
        context.dialog = dialog.get();
        FilterField f(&edit, &b, &l, c.config(&flag, &header), context);
        edit.setPlainText(QString::fromUtf8(c.memo));
        if (c.error) {
            try {
                // Called directly, fill lets ConvertError through, while a search by button turns
                // it into a message. Row, flag and header for the line before the bad one must
                // already be set when it throws.
                f.fill();
                ADD_FAILURE() << "no error";
            } catch (const search::ConvertError &e) {
                EXPECT_STREQ(e.what(), c.error);
            }
        } else {
            f.fill();
        }
        EXPECT_EQ(db.clausulaIn(c.key, c.column), c.rows);
        EXPECT_EQ(flag, c.flag);
        EXPECT_EQ(header, QString::fromUtf8(c.header));
    }
    // R10 reads chambers from key 2 only; key 1 serves its search.
    EXPECT_TRUE(db.clausulaIn(1, "NUMERO").isEmpty());
}

TEST_F(FilterFields, R08ChambersFillKeyOneWithoutFlagOrHeader)
{
    make(FilterField::camarasR08());
    memo->setPlainText(QStringLiteral("101\n\n103"));
    field->fill();
    EXPECT_EQ(db.clausulaIn(1, "NUMERO"), (QStringList{"101", "103"}));
    EXPECT_EQ(flag, -1);
    EXPECT_EQ(header, QStringLiteral("antes"));
}

TEST_F(FilterFields, F3InTheMemoSearchesAndLeavingTheMemoRefreshesTheLabel)
{
    struct Case
    {
        const char *name;
        FilterField::Config config;
        const char *blank;
    } cases[] = {
        {"destinations", FilterField::destinos(&flag, &header), "<Todas>"},
        {"lots", FilterField::lotes(&flag, &header), "<Todos>"},
        {"R08 chambers", FilterField::camarasR08(), "<Todas>"},
        {"R10 chambers", FilterField::camarasR10(&flag, &header), "<Todas>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make(c.config);
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("1"));
        other->setFocus();
        EXPECT_EQ(label->text(), QString());

        memo->setFocus();
        // Backspace and Space leave a memo holding one space, which must count as blank just like
        // an empty one.
        QTest::keyClick(memo, Qt::Key_Backspace);
        QTest::keyClick(memo, Qt::Key_Space);
        other->setFocus();
        EXPECT_EQ(label->text(), QString::fromUtf8(c.blank));

        memo->setFocus();
        for (Qt::KeyboardModifiers mods :
             {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)}) {
            ModalDriver driver(dialog.get(), [&] { cancel(); });
            QTest::keyClick(memo, Qt::Key_F3, mods);
            EXPECT_TRUE(driver.ran());
        }
        // The field goes first, since it works with the three widgets. Deleting a child also takes
        // it out of window, so the next make can add new ones and nothing is freed twice.
        delete field;
        delete memo;
        delete button;
        delete label;
    }
}
