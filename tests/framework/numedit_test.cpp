#include "windowtest.h"

#include "framework/numedit.h"

#include <QLineEdit>
#include <QSignalSpy>

#include <cmath>

using voran::framework::TNumEdit;

namespace {

struct NumEditWindow
{
    QWidget window;
    TNumEdit *edit = new TNumEdit(&window);
    QLineEdit *other = new QLineEdit(&window);
    QSignalSpy beeps{edit, &TNumEdit::beeped};
    QSignalSpy exits{edit, &TNumEdit::exited};
    QSignalSpy enters{edit, &TNumEdit::entered};

    NumEditWindow()
    {
        window.resize(300, 120);
        other->setGeometry(10, 10, 120, 24);
        edit->setGeometry(10, 50, 200, 24);
        other->setFocus(); // the box starts without the focus
    }
    // Enters the box from the field before it, as Tab does.
    void tabIn()
    {
        other->setFocus();
        typeKey(Qt::Key_Tab);
    }
    void tabOut() { typeKey(Qt::Key_Tab); }
};

// Grey levels of the columns where the painted text has ink, left to right.
std::pair<int, int> inkColumns(QWidget *w, QRgb *darkest = nullptr)
{
    const QImage image = w->grab().toImage();
    int first = -1, last = -1;
    int best = 255;
    for (int x = 3; x < image.width() - 3; ++x) {
        for (int y = 3; y < image.height() - 3; ++y) {
            const int grey = qGray(image.pixel(x, y));
            if (grey < 160) {
                if (first < 0)
                    first = x;
                last = x;
            }
            if (grey < best) {
                best = grey;
                if (darkest)
                    *darkest = image.pixel(x, y);
            }
        }
    }
    return {first, last};
}

} // namespace

TEST(NumEdit, TypingSequences)
{
    struct Case
    {
        const char *name;
        int decimals;
        const char *start; // nullptr: enter the box with Tab (value 0, all selected)
        int caret;         // -1: all selected
        const char *keys;
        const char *text;
        int caretAfter;
        int beeps;
    } cases[] = {
        {"digits then separator then too many decimals", 2, nullptr, 0, "123,456", "123,45", 6, 1},
        {"no separator with 0 decimals", 0, nullptr, 0, "1.2,3", "123", 3, 2},
        {"full stop is the separator", 2, "12", 2, ".5", "12,5", 4, 0},
        {"minus toggles the sign keeping the caret", 0, "250", 1, "-", "-250", 2, 0},
        {"minus twice gives the value back", 0, "250", 1, "--", "250", 1, 0},
        {"minus on zero changes nothing", 2, "0,00", 1, "-", "0,00", 1, 0},
        {"minus over the whole text is typed", 2, "5,00", -1, "-", "-", 1, 0},
        {"minus at the front of a negative", 0, "-12", 0, "-", "12", 0, 0},
        {"nothing goes in front of the minus", 0, "-12", 0, "3a", "-12", 0, 2},
        {"separator jumps to the decimals", 2, "12,34", 0, ",", "12,34", 3, 0},
        {"separator cuts what exceeds the decimals", 2, "12345", 2, ",", "12,34", 3, 0},
        {"a digit inside full decimals drops the last one", 2, "1,23", 2, "5", "1,52", 3, 0},
        {"a digit after full decimals is refused", 2, "1,23", 4, "5", "1,23", 4, 1},
        {"backspace after full decimals", 2, "1,23", 4, "\b", "1,2", 3, 0},
        {"backspace inside full decimals removes one character", 2, "1,23", 3, "\b", "1,3", 2, 0},
        {"letters and Enter are refused", 2, "12", 2, "a\r", "12", 2, 2},
    };
    for (const Case &c : cases) {
        NumEditWindow w;
        ASSERT_TRUE(showActive(&w.window));
        w.edit->setDecimals(c.decimals);
        if (c.start) {
            w.edit->setFocus();
            w.edit->setText(QString::fromLatin1(c.start));
            if (c.caret < 0)
                w.edit->selectAll();
            else
                w.edit->setCursorPosition(c.caret);
        } else {
            w.tabIn();
        }
        typeText(QString::fromLatin1(c.keys));
        EXPECT_EQ(w.edit->text(), QString::fromLatin1(c.text)) << c.name;
        EXPECT_EQ(w.edit->cursorPosition(), c.caretAfter) << c.name;
        EXPECT_EQ(w.beeps.count(), c.beeps) << c.name;
    }
}

TEST(NumEdit, ClipboardKeysNeverLoseADigit)
{
    NumEditWindow w;
    ASSERT_TRUE(showActive(&w.window));
    w.edit->setFocus();
    w.edit->setText(QStringLiteral("1,23"));
    w.edit->setCursorPosition(3);
    typeKey(Qt::Key_C, Qt::ControlModifier);
    w.edit->setCursorPosition(4);
    typeKey(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(w.edit->text(), QStringLiteral("1,23"));
    EXPECT_EQ(w.beeps.count(), 0);

    typeKey(Qt::Key_A, Qt::ControlModifier); // not among the accepted characters
    EXPECT_EQ(w.beeps.count(), 1);
}

TEST(NumEdit, ReadOnlyBoxIgnoresTyping)
{
    NumEditWindow w;
    w.edit->setReadOnly(true);
    ASSERT_TRUE(showActive(&w.window));
    w.edit->setFocus();
    w.edit->setText(QStringLiteral("250"));
    w.edit->setCursorPosition(1);
    typeText(QStringLiteral("-,9"));
    EXPECT_EQ(w.edit->text(), QStringLiteral("250"));
}

TEST(NumEdit, TextoParaValor)
{
    struct Case
    {
        const char *text;
        double value;
    } cases[] = {
        {"1.234,50", 1234.5}, {"abc", 0},    {"", 0},    {"-12,5", -12.5}, {"-abc", 0},
        {"1,2,3", 1.23},      {"12-3", 123}, {" 7 ", 7}, {"-0,00", 0},     {",5", 0.5},
    };
    for (const Case &c : cases) {
        const double v = TNumEdit::TextoParaValor(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        EXPECT_FALSE(std::signbit(v) && v == 0) << c.text;
    }
}

TEST(NumEdit, EnteringRewritesTheValueAndSelectsAll)
{
    NumEditWindow w;
    w.edit->setText(QStringLiteral("1.234,5"));
    ASSERT_TRUE(showActive(&w.window));
    w.tabIn();
    EXPECT_EQ(w.edit->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(w.edit->selectedText(), w.edit->text());
    EXPECT_EQ(w.enters.count(), 1);
}

TEST(NumEdit, ClickingIntoTheBoxSelectsAllButAClickInsideDoesNot)
{
    NumEditWindow w;
    w.edit->setValue(250);
    ASSERT_TRUE(showActive(&w.window));
    w.other->setFocus();
    QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(w.edit->width() - 20, w.edit->height() / 2));
    EXPECT_TRUE(w.edit->hasFocus());
    EXPECT_EQ(w.edit->selectedText(), QStringLiteral("250,00"));

    QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(w.edit->width() - 20, w.edit->height() / 2));
    EXPECT_FALSE(w.edit->hasSelectedText());
}

TEST(NumEdit, LeavingOutOfRangeKeepsTheFocus)
{
    NumEditWindow w;
    w.edit->setMinValue(1);
    w.edit->setMaxValue(10);
    w.edit->setValue(12);
    ASSERT_TRUE(showActive(&w.window));
    w.tabIn();
    w.tabOut();
    EXPECT_TRUE(w.edit->hasFocus());
    EXPECT_EQ(w.edit->selectedText(), w.edit->text());
    EXPECT_EQ(w.beeps.count(), 1);
    EXPECT_EQ(w.exits.count(), 0);

    typeText(QStringLiteral("5"));
    w.tabOut();
    EXPECT_TRUE(w.other->hasFocus());
    EXPECT_EQ(w.exits.count(), 1);
    EXPECT_EQ(w.beeps.count(), 1);
}

TEST(NumEdit, OutOfRangeHandlerReplacesTheBeep)
{
    for (double value : {0.0, 5.0, 3.0}) {
        NumEditWindow w;
        QObject *sender = nullptr;
        w.edit->setOnOutOfRange([&](QObject *s) { sender = s; });
        w.edit->setMinValue(5);
        w.edit->setMaxValue(0); // an empty range: every value is out of it
        w.edit->setValue(value);
        ASSERT_TRUE(showActive(&w.window));
        w.tabIn();
        w.tabOut();
        EXPECT_EQ(sender, w.edit) << value;
        EXPECT_TRUE(w.edit->hasFocus()) << value;
        EXPECT_EQ(w.beeps.count(), 0) << value;
        EXPECT_EQ(w.exits.count(), 0) << value;
    }
}

TEST(NumEdit, NoRangeAcceptsAnyValue)
{
    NumEditWindow w;
    w.edit->setValue(-99999);
    ASSERT_TRUE(showActive(&w.window));
    w.tabIn();
    w.tabOut();
    EXPECT_TRUE(w.other->hasFocus());
    EXPECT_EQ(w.exits.count(), 1);
}

TEST(NumEdit, FormattedValueWhenNotFocused)
{
    NumEditWindow w;
    w.edit->setValue(1234567.5);
    EXPECT_EQ(w.edit->paintedText(), QStringLiteral("1.234.567,50"));
    EXPECT_EQ(w.edit->text(), QStringLiteral("1234567,50"));
    w.edit->setShowSeparator(false);
    EXPECT_EQ(w.edit->paintedText(), QStringLiteral("1234567,50"));
    w.edit->setShowSeparator(true);
    w.edit->setValue(-1234.56);
    w.edit->setDecimals(1);
    EXPECT_EQ(w.edit->text(), QStringLiteral("-1234,6"));
    EXPECT_EQ(w.edit->paintedText(), QStringLiteral("-1.234,6"));

    ASSERT_TRUE(showActive(&w.window));
    w.tabIn();
    EXPECT_EQ(w.edit->text(), QStringLiteral("-1234,6")) << "focused, the raw text without separators";
}

TEST(NumEdit, ValueAndDecimalsRewriteTheText)
{
    NumEditWindow w;
    w.edit->setValue(1.5);
    EXPECT_EQ(w.edit->text(), QStringLiteral("1,50"));
    w.edit->setDecimals(3);
    EXPECT_EQ(w.edit->text(), QStringLiteral("1,500"));
    EXPECT_DOUBLE_EQ(w.edit->Value(), 1.5);

    ASSERT_TRUE(showActive(&w.window));
    w.tabIn();
    w.edit->setCursorPosition(1);
    w.edit->setValue(7);
    EXPECT_EQ(w.edit->selectedText(), QStringLiteral("7,000")) << "written while focused, all is selected";
}

TEST(NumEdit, PaintAlignsTheFormattedValue)
{
    NumEditWindow w;
    QFont big = w.edit->font();
    big.setPixelSize(16);
    w.edit->setFont(big);
    w.edit->setValue(1234567.5);
    ASSERT_TRUE(showActive(&w.window));
    const int width = w.edit->width();

    static_cast<QLineEdit *>(w.edit)->setAlignment(Qt::AlignLeft); // as a .ui sets "alignment"
    const auto left = inkColumns(w.edit);
    w.edit->setAlignment(Qt::AlignRight);
    const auto right = inkColumns(w.edit);
    w.edit->setAlignment(Qt::AlignHCenter);
    const auto centre = inkColumns(w.edit);

    ASSERT_GE(left.first, 0);
    EXPECT_LE(left.first, 10);
    EXPECT_GE(right.second, width - 12);
    EXPECT_LE(std::abs((centre.first + centre.second) / 2 - width / 2), 3);
    const int textWidth = QFontMetrics(big).horizontalAdvance(QStringLiteral("1.234.567,50"));
    EXPECT_NEAR(left.second - left.first, textWidth, 4) << "the grouped text is what is painted";
}

TEST(NumEdit, DisabledPaintsInGrey)
{
    NumEditWindow w;
    QFont big = w.edit->font();
    big.setPixelSize(16);
    w.edit->setFont(big);
    w.edit->setValue(888);
    ASSERT_TRUE(showActive(&w.window));
    QRgb enabledInk = 0;
    inkColumns(w.edit, &enabledInk);
    w.edit->setEnabled(false);
    QRgb disabledInk = 0;
    inkColumns(w.edit, &disabledInk);
    EXPECT_LT(qGray(enabledInk), 60);
    EXPECT_GT(qGray(disabledInk), qGray(enabledInk) + 40);
}
