/*
 * Checks how a date box turns typed digits, erasing and calendar choices into a date, and what it
 * does with input that is no date. DateWindow puts the box between two line edits on a form and
 * records its dateChanged signals. The keyboard tests show the form, which must become active,
 * then enter the box and type; the key helpers name no target widget, so the focus decides who
 * gets the keys. What was typed is judged through date(), while text() shows what the box displays
 * once Enter has left it.
 */
#include "windowtest.h"

#include "framework/C_Global_Form7.h"
#include "framework/dateedit.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

using voran::framework::DateEdit;
using voran::framework::TCF_Global_Form7;

namespace {

// The date box between two fields of a report window, where Enter moves on.
struct DateWindow
{
    // The form comes first because it is the parent that deletes the three fields. The spy comes
    // last: it needs the date box to exist, and it is destroyed before the form takes the box
    // away.
    TCF_Global_Form7 form;
    QLineEdit *before = new QLineEdit(&form);
    DateEdit *date = new DateEdit(&form);
    QLineEdit *after = new QLineEdit(&form);
    QSignalSpy changes{date, &DateEdit::dateChanged};

    DateWindow()
    {
        before->setGeometry(115, 74, 100, 21);
        date->setGeometry(115, 100, 105, 21);
        after->setGeometry(115, 126, 100, 21);
        before->setFocus();
    }
    // Arrives by Enter from the field before, which leaves an existing date selected, so the next
    // key replaces or erases it whole.
    void enter()
    {
        before->setFocus();
        typeKey(Qt::Key_Return);
    }
};

} // namespace

TEST(DateEdit, StartsEmptyAndEmptyMeansNoDate)
{
    DateEdit edit;
    EXPECT_TRUE(edit.date().isNull());
    EXPECT_TRUE(edit.isEmpty());
    EXPECT_EQ(edit.text(), QString());

    edit.setDate(QDate(2024, 3, 5));
    EXPECT_EQ(edit.text(), QStringLiteral("05/03/2024"));
    EXPECT_EQ(edit.date(), QDate(2024, 3, 5));
    edit.clear();
    EXPECT_TRUE(edit.date().isNull());
    EXPECT_EQ(edit.text(), QString());
    EXPECT_EQ(edit.lineEdit()->displayText(), QString()) << "an empty box shows nothing, not the mask";
}

TEST(DateEdit, TypedDigitsFillTheMask)
{
    DateWindow w;
    ASSERT_TRUE(showActive(&w.form));
    w.enter();
    ASSERT_TRUE(w.date->lineEdit()->hasFocus());
    // Day, month, year without the slashes, which the mask supplies: 01 02 2024 is 1 February, not
    // 2 January.
    typeText(QStringLiteral("01022024"));
    EXPECT_EQ(w.date->date(), QDate(2024, 2, 1));
    EXPECT_EQ(w.date->text(), QStringLiteral("01/02/2024"));
    // Eight digits, one signal: the incomplete dates on the way are not reported.
    ASSERT_EQ(w.changes.count(), 1);
    EXPECT_EQ(w.changes.at(0).at(0).toDate(), QDate(2024, 2, 1));

    typeKey(Qt::Key_Return);
    EXPECT_TRUE(w.after->hasFocus()) << "Enter moves on from the date box";
    EXPECT_EQ(w.date->text(), QStringLiteral("01/02/2024"));
}

TEST(DateEdit, TypingOverADateReplacesIt)
{
    DateWindow w;
    w.date->setDate(QDate(2024, 1, 10));
    ASSERT_TRUE(showActive(&w.form));
    w.enter();
    typeText(QStringLiteral("15052023"));
    typeKey(Qt::Key_Return);
    EXPECT_EQ(w.date->date(), QDate(2023, 5, 15));
}

TEST(DateEdit, ErasedBoxHoldsNoDate)
{
    DateWindow w;
    w.date->setDate(QDate(2024, 1, 10));
    ASSERT_TRUE(showActive(&w.form));
    w.enter();
    typeKey(Qt::Key_Backspace); // over the whole selected date
    EXPECT_TRUE(w.date->date().isNull());
    typeKey(Qt::Key_Return);
    EXPECT_TRUE(w.date->isEmpty());
    EXPECT_EQ(w.date->text(), QString());
    EXPECT_EQ(w.date->lineEdit()->displayText(), QString());
}

TEST(DateEdit, UnfinishedOrImpossibleDatesGiveTheLastDateBack)
{
    // In turn: no year, a day February lacks, and day and month zero.
    for (const char *typed : {"3102", "31022024", "00002024"}) {
        DateWindow w;
        w.date->setDate(QDate(2024, 1, 10));
        // Drops whatever setDate() caused, so that the count below covers typing alone.
        w.changes.clear();
        ASSERT_TRUE(showActive(&w.form));
        w.enter();
        typeText(QString::fromLatin1(typed));
        // Even before Enter the last good date is what date() gives; Enter then puts its text
        // back.
        EXPECT_EQ(w.date->date(), QDate(2024, 1, 10)) << typed;
        typeKey(Qt::Key_Return);
        EXPECT_EQ(w.date->text(), QStringLiteral("10/01/2024")) << typed;
        EXPECT_EQ(w.changes.count(), 0) << typed;
    }
}

TEST(DateEdit, CalendarDropDownChoosesADate)
{
    DateWindow w;
    w.date->setDate(QDate(2024, 1, 10));
    ASSERT_TRUE(showActive(&w.form));

    QTest::mouseClick(w.date->dropDownButton(), Qt::LeftButton);
    ASSERT_TRUE(w.date->isCalendarVisible());
    EXPECT_EQ(w.date->calendar()->selectedDate(), QDate(2024, 1, 10));
    // Right moves the calendar from the 10th to the 11th, and Return takes that day and closes it.
    typeKey(Qt::Key_Right);
    typeKey(Qt::Key_Return);
    EXPECT_FALSE(w.date->isCalendarVisible());
    EXPECT_EQ(w.date->date(), QDate(2024, 1, 11));
    EXPECT_TRUE(w.date->lineEdit()->hasFocus());
}

TEST(DateEdit, EscapeClosesTheCalendarWithoutChange)
{
    DateWindow w;
    ASSERT_TRUE(showActive(&w.form));
    w.enter();
    typeKey(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(w.date->isCalendarVisible());
    EXPECT_EQ(w.date->calendar()->selectedDate(), QDate::currentDate()) << "an empty box opens on today";
    // Moves the calendar off today, so Escape has a changed selection to discard.
    typeKey(Qt::Key_Right);
    typeKey(Qt::Key_Escape);
    EXPECT_FALSE(w.date->isCalendarVisible());
    EXPECT_TRUE(w.date->isEmpty());
}
