/*
 * Checks a combo box that lists one field of a data set, holds another field's value as its key,
 * and keeps the data set's current row in step with the choice. fillLines() supplies up to three
 * rows, and LookupWindow wires them to the box and notes the row and key at the moment closeUp
 * arrives. The tests then set keys from code, use the keyboard or mouse with the list open or
 * closed, and compare the box, the data set and those notes. Row numbers from recNo() start at 1,
 * while model rows start at 0.
 */
#include "windowtest.h"

#include "framework/dblookupcombobox.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"

#include <QAbstractItemView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleHints>

using voran::framework::DBLookupComboBox;
namespace db = voran::db;

namespace {

// Takes 0 to 3 rows, as there are three names. Keys are 10 * (r + 1), so rows 1, 2 and 3 hold 10,
// 20 and 30.
void fillLines(db::DataSet &ds, int rows)
{
    std::vector<db::FieldDef> fields(3);
    fields[0].name = QStringLiteral("ID_LINHA_PRODUCAO");
    fields[0].kind = db::Value::Kind::Int64;
    fields[1].name = QStringLiteral("CODIGO_EMPRESA");
    fields[1].kind = db::Value::Kind::Int64;
    fields[2].name = QStringLiteral("DESCRICAO");
    fields[2].kind = db::Value::Kind::WideText;
    const char *names[] = {"Abate Bovino", "Desossa", "Miúdos"};
    std::vector<db::Value> cells;
    // Cells go in row by row, in the order of the field definitions.
    for (int r = 0; r < rows; ++r) {
        cells.push_back(db::Value::fromInt64(10 * (r + 1)));
        cells.push_back(db::Value::fromInt64(r == 1 ? 2 : 1));
        cells.push_back(db::Value::fromText(QString::fromUtf8(names[r])));
    }
    ds.reset(std::move(fields), std::move(cells));
}

// The line lookup of a report window, and what its close-up handler saw.
struct LookupWindow
{
    // Declared before the window, so it is destroyed after the window and the lookup the window
    // owns.
    db::DataSet lines;
    QWidget window;
    DBLookupComboBox *lookup = new DBLookupComboBox(&window);
    QList<int> closeUpRows; // current row of the data set when closeUp arrived
    QList<double> closeUpKeys;

    explicit LookupWindow(int rows = 3)
    {
        // The fields must exist before the list field is named, since setListField() throws for a
        // name the data set lacks.
        fillLines(lines, rows);
        window.resize(400, 100);
        lookup->setGeometry(10, 10, 353, 21);
        lookup->setListSource(&lines);
        lookup->setKeyField(QStringLiteral("ID_LINHA_PRODUCAO"));
        lookup->setListField(QStringLiteral("DESCRICAO"));
        // Reads row and key inside the handler, so a data set positioned only after the signal
        // would leave the old row in the notes.
        QObject::connect(lookup, &DBLookupComboBox::closeUp, lookup, [this] {
            closeUpRows << lines.recNo();
            closeUpKeys << lookup->keyValue().toDouble();
        });
    }
    // Runs before the members are destroyed, so the lookup lets go of the data set while both
    // still exist.
    ~LookupWindow() { lookup->setListSource(nullptr); }
};

} // namespace

TEST(DBLookupComboBox, ListsTheListFieldAndFollowsTheKey)
{
    LookupWindow w;
    ASSERT_EQ(w.lookup->count(), 3);
    EXPECT_EQ(w.lookup->itemText(2), QStringLiteral("Miúdos"));

    w.lookup->setKeyValue(20.0);
    EXPECT_EQ(w.lookup->currentText(), QStringLiteral("Desossa"));
    EXPECT_EQ(w.lines.recNo(), 2) << "setting a key the list holds makes its row current";
    EXPECT_EQ(w.lookup->keyValue().toDouble(), 20.0);

    // No row has key 99: the text empties, yet the key is kept and the data set stays on row 2.
    w.lookup->setKeyValue(99.0);
    EXPECT_EQ(w.lookup->currentText(), QString());
    EXPECT_EQ(w.lookup->keyValue().toDouble(), 99.0);
    EXPECT_EQ(w.lines.recNo(), 2);
}

TEST(DBLookupComboBox, EmptyListShowsNothing)
{
    LookupWindow w(0);
    // With no row to read, the value converts to 0, a key that matches nothing.
    w.lookup->setKeyValue(w.lines.value(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble());
    EXPECT_EQ(w.lookup->keyValue().toDouble(), 0.0);
    EXPECT_EQ(w.lookup->currentIndex(), -1);
    EXPECT_EQ(w.lookup->currentText(), QString());
}

TEST(DBLookupComboBox, KeyboardWithTheListClosedChangesTheLineButDoesNotCloseUp)
{
    LookupWindow w;
    w.lookup->setKeyValue(10.0);
    QSignalSpy changed(w.lookup, &DBLookupComboBox::keyValueChanged);
    ASSERT_TRUE(showActive(&w.window));
    w.lookup->setFocus();
    typeKey(Qt::Key_Down);
    EXPECT_EQ(w.lookup->keyValue().toDouble(), 20.0);
    EXPECT_EQ(w.lines.recNo(), 2);
    EXPECT_EQ(changed.count(), 1);
    // Lets pending events run first, so that a late closeUp would be noticed too.
    ASSERT_TRUE(processEventsUntilIdle());
    EXPECT_TRUE(w.closeUpRows.isEmpty());
}

TEST(DBLookupComboBox, ChoosingFromTheListPositionsTheDataSetBeforeCloseUp)
{
    LookupWindow w;
    w.lookup->setKeyValue(10.0);
    ASSERT_TRUE(showActive(&w.window));
    w.lookup->setFocus();

    typeKey(Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView *list = w.lookup->view();
    ASSERT_TRUE(list->isVisible());
    // From key 10 in the first row, two steps down reach the third, key 30. The keys go straight
    // to the open list.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);

    // Checked without running the event loop: closeUp has arrived by the time Return is handled.
    ASSERT_EQ(w.closeUpRows, QList<int>{3});
    EXPECT_EQ(w.closeUpKeys, QList<double>{30.0});
    EXPECT_EQ(w.lookup->currentText(), QStringLiteral("Miúdos"));
    ASSERT_TRUE(processEventsUntilIdle());
    EXPECT_EQ(w.closeUpRows.size(), 1) << "one close-up per closing";
}

TEST(DBLookupComboBox, MouseChoiceOfTheSameLineClosesUpAgain)
{
    LookupWindow w;
    w.lookup->setKeyValue(30.0);
    ASSERT_TRUE(showActive(&w.window));
    // The list takes a release within the double-click time of its opening for the
    // opening click's own; with that time at zero, the choosing click needs no wait.
    QStyleHints *hints = QGuiApplication::styleHints();
    const int doubleClick = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(0);
    // A failed ASSERT leaves the test early; the guard still restores the interval for later
    // tests.
    const auto restore = qScopeGuard([&] { hints->setMouseDoubleClickInterval(doubleClick); });

    // Round one changes the key from 30 to 20. Round two picks the line already chosen, which must
    // still report a close-up.
    for (int round = 1; round <= 2; ++round) {
        QTest::mouseClick(w.lookup, Qt::LeftButton);
        QAbstractItemView *list = w.lookup->view();
        ASSERT_TRUE(list->isVisible());
        ASSERT_TRUE(processEventsUntilIdle());
        // Model row 1 is "Desossa", the data set's row 2.
        const QRect item = list->visualRect(list->model()->index(1, w.lookup->modelColumn()));
        QTest::mouseMove(list->viewport(), item.center());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.closeUpRows.size() == round; }, 5000)) << w.closeUpRows.size();
        EXPECT_EQ(w.closeUpRows.last(), 2);
        EXPECT_EQ(w.closeUpKeys.last(), 20.0);
    }
}

TEST(DBLookupComboBox, EscapeClosesUpWithoutChanging)
{
    LookupWindow w;
    w.lookup->setKeyValue(20.0);
    ASSERT_TRUE(showActive(&w.window));
    w.lookup->setFocus();
    typeKey(Qt::Key_F4);
    QAbstractItemView *list = w.lookup->view();
    ASSERT_TRUE(list->isVisible());
    // Moves the highlight to the third line, so that Escape has something to abandon; the close-up
    // must still report row 2 and key 20.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.closeUpRows.isEmpty(); }, 5000));
    EXPECT_EQ(w.closeUpRows, QList<int>{2});
    EXPECT_EQ(w.lookup->keyValue().toDouble(), 20.0);
}

TEST(DBLookupComboBox, ReopeningTheDataSetKeepsTheChosenKey)
{
    LookupWindow w;
    w.lookup->setKeyValue(30.0);
    // Closing empties the list but not the key, so the refill finds key 30 again without another
    // setKeyValue().
    w.lines.close();
    EXPECT_EQ(w.lookup->count(), 0);
    fillLines(w.lines, 3);
    EXPECT_EQ(w.lookup->currentText(), QStringLiteral("Miúdos"));
    EXPECT_EQ(w.lookup->keyValue().toDouble(), 30.0);
}

TEST(DBLookupComboBox, UnknownFieldIsAnError)
{
    LookupWindow w;
    // The refused name must leave the earlier list field in force.
    EXPECT_THROW(w.lookup->setListField(QStringLiteral("NOME")), db::Error);
    EXPECT_EQ(w.lookup->listField(), QStringLiteral("DESCRICAO"));
}
