/*
 * Edits a number whose only storage is the box's text: Value() parses it on each call and
 * setValue() formats into it. A typed character passes from keyPressEvent through FiltraTecla,
 * then the sign, separator and decimals steps, each of which may alter the text, change the key,
 * or set it to null to say that it is used up; what is left goes to QLineEdit. The m_entered flag
 * spans a stay in the box, from the first focus-in to an exit with a value in range, so window
 * switches and pop-ups do not start or end one. Without the focus the box paints its own formatted
 * text in place of the one being edited.
 */
#include "numedit.h"

#include "platform/db/formatsettings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cstdlib>

namespace voran::framework {

namespace {

// QLineEdit's own gap between its contents rectangle and the text.
constexpr int kEditMargin = 2;

QChar decimalSeparator() { return FormatSettings::library().decimalSeparator; }

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Control characters as typedCharacter produces them for Ctrl+letter: C is the third letter, so
// Ctrl+C gives 3.
constexpr QChar kBackspace(8);
constexpr QChar kCopy(3);
constexpr QChar kPaste(22);
constexpr QChar kCut(24);

// The character a key press types, or none for keys that only move or edit (arrows,
// Delete, Home…) and Alt chords. Ctrl+letter types its control character.
QChar typedCharacter(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (mods & (Qt::AltModifier | Qt::MetaModifier))
        return {};
    switch (event->key()) {
    case Qt::Key_Return:
    // Enter and Escape count as typed characters, which FiltraTecla refuses. A listener that wants
    // them uses keyDown, emitted beforehand.
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Backspace: return kBackspace;
    case Qt::Key_Escape: return QChar(27);
    // Listed because these keys may carry a control character as their text, which would get them
    // refused instead of passed on to QLineEdit.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete: return {};
    default: break;
    }
    if (mods & Qt::ControlModifier) {
        if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
            return QChar(event->key() - Qt::Key_A + 1);
        return {};
    }
    return event->text().size() == 1 ? event->text().at(0) : QChar();
}

} // namespace

TNumEdit::TNumEdit(QWidget *parent)
    : QLineEdit(parent)
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(0);
}

TNumEdit::~TNumEdit() = default;

void TNumEdit::setAlignment(Qt::Alignment alignment)
{
    Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    // Anything but left or centre, justified included, becomes right.
    if (horizontal != Qt::AlignLeft && horizontal != Qt::AlignHCenter)
        horizontal = Qt::AlignRight;
    QLineEdit::setAlignment(horizontal | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(int decimals)
{
    m_decimals = qBound(0, decimals, 255);
    // Value() still reads the old text here, which is then rewritten with the new number of
    // decimals. Digits cut off are gone: 1.25 taken to 0 decimals and back to 2 reads 1.00.
    setValue(Value());
}

void TNumEdit::setShowSeparator(bool show)
{
    if (m_showSeparator == show)
        return;
    m_showSeparator = show;
    update();
}

double TNumEdit::Value() const { return TextoParaValor(text()); }

void TNumEdit::setValue(double value)
{
    // No thousands separators in the editable text, as the caret and decimals steps count
    // characters.
    setText(FormatSettings::library().formatFixed(value, m_decimals, false));
    if (hasFocus())
        selectAll();
    update();
}

double TNumEdit::TextoParaValor(const QString &text)
{
    const QChar separator = decimalSeparator();
    // The leading 0 lets an empty text or one starting with the separator parse: ",5" becomes
    // "0.5". With "," as separator, "1,2,3" becomes "01.23", since the second one is skipped but
    // the digits after it still count.
    QByteArray digits("0");
    bool hasSeparator = false;
    for (const QChar c : text) {
        if (isDigit(c)) {
            digits.append(char(c.unicode()));
        } else if (c == separator && !hasSeparator) {
            digits.append('.');
            hasSeparator = true;
        }
    }
    double value = digits.toDouble(); // C notation: strtod would read the locale's decimal mark
    if (digits != "0" && text.startsWith(QLatin1Char('-')))
        value = -value;
    return value == 0 ? 0.0 : value; // no negative zero
}

QString TNumEdit::paintedText() const
{
    return FormatSettings::library().formatFixed(Value(), m_decimals, m_showSeparator);
}

void TNumEdit::beep()
{
    QApplication::beep();
    emit beeped();
}

// Also true for an empty text, so a minus or separator typed into an empty box is inserted as it
// is.
bool TNumEdit::allSelected() const { return selectionLength() == text().size(); }

void TNumEdit::setTextKeepingCaret(const QString &newText, int caret)
{
    // setText moves the caret to the end, hence the explicit position afterwards.
    setText(newText);
    setCursorPosition(caret);
}

void TNumEdit::FiltraTecla(QChar &key)
{
    const QChar separator = decimalSeparator();
    // Both marks stand for the decimal separator, whichever of them the keyboard offers.
    if (key == QLatin1Char(',') || key == QLatin1Char('.'))
        key = separator;
    const bool accepted = isDigit(key) || key == separator || key == QLatin1Char('-') || key == kBackspace
        || key == kCopy || key == kPaste || key == kCut;
    const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    // With the caret before the minus of "-5", a digit would give "1-5". The minus key is let
    // through because it removes the sign.
    const bool inFrontOfMinus = Value() < 0 && selStart == 0 && !hasSelectedText() && key != QLatin1Char('-');
    if (!accepted || inFrontOfMinus || (key == separator && m_decimals == 0)) {
        beep();
        key = QChar();
    }
}

// Toggles the sign and shifts the caret with the text: "12" with the caret at 1 becomes "-12" with
// the caret at 2. At zero the key is used up without effect. With everything selected the key is
// kept, so the minus replaces the text.
void TNumEdit::TrocaSinal(QChar &key)
{
    if (allSelected())
        return; // typed over the whole text
    const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
    const double value = Value();
    if (value > 0)
        setTextKeepingCaret(QLatin1Char('-') + text(), caret + 1);
    else if (value < 0)
        setTextKeepingCaret(text().mid(1), qMax(0, caret - 1));
    key = QChar();
}

void TNumEdit::TrataSeparadorDecimal(QChar &key)
{
    const QString current = text();
    const int separatorAt = current.indexOf(decimalSeparator());
    if (allSelected())
        return;
    // A number has one separator, so typing it again only moves the caret behind it.
    if (separatorAt >= 0) {
        setCursorPosition(separatorAt + 1);
        key = QChar();
        return;
    }
    const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
    // The digits after the caret become decimals, so the surplus is cut first: with 2 decimals,
    // "12345" and the caret at 2 is cut to "1234", and the separator then makes it "12,34".
    if (current.size() - caret > m_decimals)
        setTextKeepingCaret(current.left(caret + m_decimals), caret);
}

void TNumEdit::LimitaDecimais(QChar &key)
{
    // Only digits are limited: Backspace and the clipboard keys never lose a digit.
    if (!isDigit(key) || hasSelectedText())
        return;
    const QString current = text();
    const int separatorAt = current.indexOf(decimalSeparator());
    const int caret = cursorPosition();
    if (separatorAt < 0 || caret <= separatorAt || current.size() - separatorAt - 1 < m_decimals)
        return;
    // Inside full decimals a digit pushes out the last one: "1,23" with the caret at 2 is cut to
    // "1,2", and typing 9 gives "1,92". At the end there is nothing to push out, so the key is
    // refused.
    if (caret != current.size()) {
        setTextKeepingCaret(current.left(current.size() - 1), caret);
    } else {
        beep();
        key = QChar();
    }
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    emit keyDown(event);
    const QChar typed = typedCharacter(event);
    // A read-only box skips the filters but leaves QLineEdit its own keys, such as copying.
    if (typed.isNull() || isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QChar key = typed;
    // Has to come first: it turns "," and "." into the library's separator, which the steps below
    // compare with.
    FiltraTecla(key);
    if (key == QLatin1Char('-'))
        TrocaSinal(key);
    if (!key.isNull() && key == decimalSeparator())
        TrataSeparadorDecimal(key);
    if (!key.isNull())
        LimitaDecimais(key);
    if (key.isNull()) {
        // Accepted although nothing is inserted, so that the key does not go on to the parent
        // widget.
        event->accept();
        return;
    }
    // These need the original event with its modifiers. Pasted text goes in unfiltered;
    // TextoParaValor ignores what is not part of a number.
    if (key == kBackspace || key == kCopy || key == kPaste || key == kCut) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The box does not scroll: a character that would run past its width is refused.
    QString after = text();
    const int from = hasSelectedText() ? selectionStart() : cursorPosition();
    // The text as it would be after the key; without a selection the length is 0 and this is a
    // plain insertion.
    after.replace(from, selectionLength(), key);
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    if (fontMetrics().horizontalAdvance(after) > area.width() - 2 * kEditMargin) {
        beep();
        event->accept();
        return;
    }
    // QLineEdit inserts the event's text, so a key whose character was changed needs a new event;
    // its key code is then unknown, as the old one no longer fits the text.
    QKeyEvent replaced(QEvent::KeyPress, key == typed ? event->key() : int(Qt::Key_unknown), Qt::NoModifier,
                       QString(key));
    QLineEdit::keyPressEvent(&replaced);
    event->setAccepted(replaced.isAccepted());
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    // The stay in the box is still going on: the text being typed is not rewritten and entered()
    // is not repeated.
    if (m_entered || event->reason() == Qt::PopupFocusReason) {
        QLineEdit::focusInEvent(event);
        return;
    }
    m_entered = true;
    setText(FormatSettings::library().formatFixed(Value(), m_decimals, false));
    QLineEdit::focusInEvent(event);
    emit entered();
    // After entered(), because a handler that sets the text would lose the selection.
    selectAll();
    // The mouse press that brought the focus arrives after this event and would clear the
    // selection; mousePressEvent uses the flag to select again.
    m_selectOnClick = event->reason() == Qt::MouseFocusReason;
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    // Switching windows or opening a pop-up does not leave the box.
    const bool leaving = event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
    if (!leaving || !m_entered) {
        QLineEdit::focusOutEvent(event);
        update();
        return;
    }
    m_selectOnClick = false;
    if (ValidaFaixa()) {
        m_entered = false;
        QLineEdit::focusOutEvent(event);
        update();
        emit exited();
        return;
    }
    // Out of range, the focus is taken back. m_entered stays true, so the returning focus-in does
    // not emit entered() again, and exited() is not emitted.
    if (m_onOutOfRange)
        m_onOutOfRange(this);
    else
        beep();
    selectAll();
    setFocus();
    selectAll();
}

void TNumEdit::hideEvent(QHideEvent *event)
{
    // Shown again, the window enters its current field anew.
    m_entered = false;
    QLineEdit::hideEvent(event);
}

bool TNumEdit::ValidaFaixa()
{
    // Both limits at 0, as they start out, mean no range. Otherwise both ends are allowed values.
    if (m_minValue == 0 && m_maxValue == 0)
        return true;
    const double value = Value();
    return m_minValue <= value && value <= m_maxValue;
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    const bool select = m_selectOnClick;
    m_selectOnClick = false;
    QLineEdit::mousePressEvent(event);
    if (select)
        selectAll();
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);

    const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    // The active colours are used even in an inactive window, so the box looks the same there.
    painter.fillRect(area, palette().color(QPalette::Active, QPalette::Base));

    const int border = hasFrame() ? 1 : 0;
    const int hMargin = kEditMargin + border;
    const int vMargin = border;
    const QString shown = paintedText();
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(shown);
    const int right = area.left() + area.width();
    int x = area.left() + hMargin;
    if (Alignment() & Qt::AlignRight)
        x = right - textWidth - hMargin - 1;
    else if (Alignment() & Qt::AlignHCenter)
        x = (area.left() + right - textWidth) / 2;

    // The formatted text can be wider than the one typed, so it is kept off the frame.
    painter.setClipRect(area);
    painter.setFont(font());
    painter.setPen(isEnabled() ? palette().color(QPalette::Active, QPalette::Text)
                               : palette().color(QPalette::Disabled, QPalette::Text));
    // drawText takes the baseline, hence the ascent added to the top.
    painter.drawText(QPoint(x, area.top() + vMargin + metrics.ascent()), shown);
}

} // namespace voran::framework
