/*
 * Checks the base form's keyboard rules and fixed layout, and its two static helpers that set the
 * update flags of data set fields. The keyboard tests show a form with line edits, multi-line
 * boxes or a grid, send keys to whatever has the focus, and look at where the focus or current
 * cell went and whether text was typed. The flag tests need no window: fieldsDataSet() builds a
 * set without rows, a helper changes it, and flagsOf() reads the result.
 */
#include "windowtest.h"

#include "framework/C_Global_Form7.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"

#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>

using voran::framework::TCF_Global_Form7;
namespace db = voran::db;

namespace {

// Two single-line fields around two multi-line ones, which would by themselves take Enter as a new
// line. They are created in the same order as they stand from top to bottom, the order in which
// Enter visits them.
struct FieldsWindow
{
    TCF_Global_Form7 form;
    QLineEdit *first = new QLineEdit(&form);
    QPlainTextEdit *memo = new QPlainTextEdit(&form);
    QTextEdit *rich = new QTextEdit(&form);
    QLineEdit *last = new QLineEdit(&form);

    FieldsWindow()
    {
        first->setGeometry(115, 50, 100, 21);
        memo->setGeometry(115, 80, 100, 60);
        rich->setGeometry(115, 150, 100, 60);
        last->setGeometry(115, 220, 100, 21);
    }
};

} // namespace

TEST(GlobalForm7, EnterMovesToTheNextFieldAndTypesNothing)
{
    FieldsWindow w;
    ASSERT_TRUE(showActive(&w.form));
    w.first->setFocus();
    w.first->setText(QStringLiteral("12"));

    typeKey(Qt::Key_Return);
    EXPECT_TRUE(w.memo->hasFocus());
    EXPECT_EQ(w.first->text(), QStringLiteral("12"));

    typeText(QStringLiteral("ab"));
    typeKey(Qt::Key_Return);
    EXPECT_EQ(w.memo->toPlainText(), QStringLiteral("ab")) << "Enter must not start a new line";
    EXPECT_TRUE(w.rich->hasFocus());

    typeText(QStringLiteral("x"));
    // The keypad's Enter has a key code of its own, apart from Return, and must move the focus
    // just the same.
    typeKey(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(w.rich->toPlainText(), QStringLiteral("x"));
    EXPECT_TRUE(w.last->hasFocus());

    // Shift+Enter is Enter too; from the last field the focus wraps to the first.
    typeKey(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(w.first->hasFocus());
    EXPECT_TRUE(w.form.isVisible());
}

// Ctrl+Enter types the line feed, which the key rule lets through: a multi-line box starts
// a new line there (two codes typed in a filter field), a single-line box takes nothing.
TEST(GlobalForm7, CtrlEnterStartsANewLineInAMultiLineBox)
{
    FieldsWindow w;
    ASSERT_TRUE(showActive(&w.form));
    w.memo->setFocus();
    typeText(QStringLiteral("12"));
    typeKey(Qt::Key_Return, Qt::ControlModifier);
    typeText(QStringLiteral("7"));
    EXPECT_EQ(w.memo->toPlainText(), QStringLiteral("12\n7"));
    EXPECT_TRUE(w.memo->hasFocus()) << "Ctrl+Enter stays in the box";
    // Adds a second line feed after the 7, so the text ends in an empty line.
    typeKey(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(w.memo->toPlainText(), QStringLiteral("12\n7\n"));
    typeKey(Qt::Key_Return); // plain Enter still moves on
    EXPECT_TRUE(w.rich->hasFocus());

    typeText(QStringLiteral("a"));
    typeKey(Qt::Key_Return, Qt::ControlModifier);
    typeText(QStringLiteral("b"));
    EXPECT_EQ(w.rich->toPlainText(), QStringLiteral("a\nb"));

    w.first->setFocus();
    w.first->setText(QStringLiteral("3"));
    // The line edit must neither change its text nor pass on the focus, as it would with plain
    // Enter.
    typeKey(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(w.first->text(), QStringLiteral("3"));
    EXPECT_TRUE(w.first->hasFocus());

    // Made read-only only now, with the earlier text still in it, so an added line would show.
    w.memo->setReadOnly(true);
    w.memo->setFocus();
    typeKey(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(w.memo->toPlainText(), QStringLiteral("12\n7\n")) << "a read-only box takes no line";
}

TEST(GlobalForm7, EscapeDoesNotCloseTheWindow)
{
    FieldsWindow w;
    ASSERT_TRUE(showActive(&w.form));
    w.first->setFocus();
    typeKey(Qt::Key_Escape);
    EXPECT_TRUE(w.form.isVisible());
}

TEST(GlobalForm7, EnterInAGridSelectsTheNextColumnAndWraps)
{
    TCF_Global_Form7 form;
    QStandardItemModel model(2, 3);
    auto *grid = new QTableView(&form);
    grid->setGeometry(10, 50, 300, 150);
    grid->setModel(&model);
    auto *after = new QLineEdit(&form);
    after->setGeometry(10, 210, 100, 21);
    // An item view emits activated when it handles Enter itself. The count of three below thus
    // shows that the form moves the column without swallowing the key.
    QSignalSpy activated(grid, &QAbstractItemView::activated);
    ASSERT_TRUE(showActive(&form));
    grid->setFocus();
    // Starts in the second and last row. The column goes 0, 1, 2 and back to 0 while the row stays
    // 1, so the wrap is within the row.
    grid->setCurrentIndex(model.index(1, 0));

    typeKey(Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), model.index(1, 1));
    typeKey(Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), model.index(1, 2));
    typeKey(Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), model.index(1, 0));
    EXPECT_TRUE(grid->hasFocus()) << "Enter in a grid stays in the grid";
    EXPECT_EQ(activated.count(), 3) << "the grid still receives the Enter";

    // The current cell is back in column 0, so with column 1 hidden the next stop is column 2.
    grid->setColumnHidden(1, true);
    typeKey(Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex(), model.index(1, 2)) << "hidden columns are skipped";
}

TEST(GlobalForm7, FixedFrameWithWhiteToolBarStrip)
{
    TCF_Global_Form7 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("<Inserir um Título>"));
    // Set before showing: the size the form has then is the one it must keep, with minimum and
    // maximum equal to it.
    form.resize(508, 435); // a derived window's own size
    ASSERT_TRUE(showActive(&form));

    EXPECT_EQ(form.size(), QSize(508, 435));
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "not resizable";
    // The strips must follow the form's width of 508. The bevel covers the last 3 pixels of the 37
    // pixel panel: 34 + 3 = 37.
    EXPECT_EQ(form.Panel_ToolBar()->geometry(), QRect(0, 0, 508, 37));
    EXPECT_EQ(form.ToolBar1()->geometry(), QRect(0, 5, 508, 30));
    EXPECT_EQ(form.Bevel_Panel()->geometry(), QRect(0, 34, 508, 3));
    for (QWidget *strip : {form.Panel_ToolBar(), form.Panel_TopToolBar(), form.ToolBar1()})
        EXPECT_EQ(strip->grab().toImage().pixelColor(strip->width() / 2, 2), QColor(Qt::white))
            << qPrintable(strip->objectName());
    // Only the horizontal centre is compared. QRect::center() gives whole pixels, so odd and even
    // widths may differ slightly, within the 2 allowed.
    const QRect screen = form.screen()->availableGeometry();
    EXPECT_LE(std::abs(form.frameGeometry().center().x() - screen.center().x()), 2);
}

namespace {

// Four required text fields and no rows. ID, CODE and NAME keep the default flags, InUpdate and
// InWhere, while NOTE also has InKey, which shows whether a helper replaces flags or only removes
// some.
db::DataSet fieldsDataSet()
{
    db::DataSet ds;
    std::vector<db::FieldDef> fields(4);
    const char *names[] = {"ID", "CODE", "NAME", "NOTE"};
    for (int i = 0; i < 4; ++i) {
        fields[size_t(i)].name = QString::fromLatin1(names[i]);
        fields[size_t(i)].kind = db::Value::Kind::WideText;
        fields[size_t(i)].required = true;
    }
    fields[3].providerFlags = db::InUpdate | db::InWhere | db::InKey;
    ds.reset(std::move(fields), {});
    return ds;
}

// Reads the field afresh from the data set, so it gives the flags as they are after a helper has
// run.
int flagsOf(db::DataSet &ds, const char *name) { return ds.fieldByName(QString::fromLatin1(name)).providerFlags; }

} // namespace

TEST(GlobalForm7, SetFlagKeyMarksTheKeysAndTakesOthersOutOfTheWhereClause)
{
    const int all = db::InUpdate | db::InWhere | db::InKey;
    // The keys to pass, then the flags expected for each field. A listed field ends with all three
    // flags. One not listed loses only InWhere: NOTE goes from all three to InUpdate and InKey.
    // The order of the keys makes no difference, and "id" does not match ID, so that case ends
    // like the empty list.
    struct Case
    {
        QStringList keys;
        int id, code, name, note;
    } cases[] = {
        {{QStringLiteral("CODE"), QStringLiteral("ID")}, all, all, db::InUpdate, db::InUpdate | db::InKey},
        {{QStringLiteral("ID"), QStringLiteral("CODE")}, all, all, db::InUpdate, db::InUpdate | db::InKey},
        {{}, db::InUpdate, db::InUpdate, db::InUpdate, db::InUpdate | db::InKey},
        {{QStringLiteral("id")}, db::InUpdate, db::InUpdate, db::InUpdate, db::InUpdate | db::InKey}, // names are exact
    };
    for (const Case &c : cases) {
        // A fresh data set for each case, since SetFlagKey() changes the one it is given.
        db::DataSet ds = fieldsDataSet();
        TCF_Global_Form7::SetFlagKey(ds, c.keys);
        const QString keys = c.keys.join(QLatin1Char(','));
        EXPECT_EQ(flagsOf(ds, "ID"), c.id) << qPrintable(keys);
        EXPECT_EQ(flagsOf(ds, "CODE"), c.code) << qPrintable(keys);
        EXPECT_EQ(flagsOf(ds, "NAME"), c.name) << qPrintable(keys);
        EXPECT_EQ(flagsOf(ds, "NOTE"), c.note) << qPrintable(keys);
    }
}

TEST(GlobalForm7, SetFlagFieldGivesExactlyTheFlagsAndClearsRequired)
{
    db::DataSet ds = fieldsDataSet();
    // Here "note" does find NOTE, unlike in SetFlagKey(), where names must match exactly. The
    // flags given replace the old ones: NOTE loses both InWhere and InKey.
    TCF_Global_Form7::SetFlagField(ds, {QStringLiteral("NAME"), QStringLiteral("note")}, db::InUpdate);
    EXPECT_EQ(flagsOf(ds, "NAME"), db::InUpdate);
    EXPECT_EQ(flagsOf(ds, "NOTE"), db::InUpdate);
    EXPECT_FALSE(ds.fieldByName(QStringLiteral("NAME")).required);
    // A field not named keeps its default flags and stays required.
    EXPECT_EQ(flagsOf(ds, "ID"), db::InUpdate | db::InWhere);
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("ID")).required);

    db::DataSet untouched = fieldsDataSet();
    // With no names, the 0 is applied to nothing and the fields stay required.
    TCF_Global_Form7::SetFlagField(untouched, {}, 0);
    for (int i = 0; i < untouched.fieldCount(); ++i)
        EXPECT_TRUE(untouched.field(i).required);
}

TEST(GlobalForm7, SetFlagFieldStopsAtAnUnknownFieldKeepingTheOnesBefore)
{
    db::DataSet ds = fieldsDataSet();
    try {
        // Names are handled in list order: ID is changed, MISSING throws, and CODE is never
        // reached. Nothing is rolled back, so a caller that catches the error holds a partly
        // changed data set.
        TCF_Global_Form7::SetFlagField(ds, {QStringLiteral("ID"), QStringLiteral("MISSING"), QStringLiteral("CODE")}, 0);
        FAIL() << "an unknown field must fail";
    } catch (const db::Error &e) {
        // The message names the unknown field, so the failing entry can be told from the others.
        EXPECT_TRUE(e.message().contains(QStringLiteral("MISSING")));
    }
    EXPECT_EQ(flagsOf(ds, "ID"), 0);
    EXPECT_FALSE(ds.fieldByName(QStringLiteral("ID")).required);
    EXPECT_EQ(flagsOf(ds, "CODE"), db::InUpdate | db::InWhere);
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("CODE")).required);
}
