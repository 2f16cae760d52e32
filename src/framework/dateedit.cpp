/*
 * Keeps a stored date and the text of a masked line edit in step. Typed text flows in through
 * textEdited, which updates the stored date without touching the text; setDate goes the other way,
 * storing the date and then rewriting the text through showText. A day picked in the calendar goes
 * through setDate as well. The event filter on the line edit sees focus changes and keys before
 * the edit does, and there an entry ends: showText overwrites whatever was typed with the stored
 * date.
 */
#include "dateedit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace voran::framework {

namespace {

const QString kFormat = QStringLiteral("dd/MM/yyyy");
const QString kMask = QStringLiteral("99/99/9999;_");
// What displayText() returns while the mask is on and nothing is typed. It has to match kMask,
// both its separators and its "_" blank character, or blank() takes an empty box for an unfinished
// date.
const QString kBlank = QStringLiteral("__/__/____");

// Entering the box from the keyboard selects the whole date, so typing replaces it
// (a masked line edit would only put the caret on its first blank).
class DateLineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QLineEdit::focusInEvent(event);
        // A click keeps the caret where the user pointed, and focus handed back by a closing
        // pop-up is not a new entry.
        if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason)
            selectAll();
    }
};

} // namespace

struct DateEdit::Private
{
    QLineEdit *edit = nullptr;
    QToolButton *button = nullptr;
    QFrame *popup = nullptr;
    QCalendarWidget *calendar = nullptr;
    // The last valid date, or null for none. It can differ from the text while a date is half
    // typed.
    QDate value;

    bool blank() const { return edit->displayText() == kBlank || edit->displayText().isEmpty(); }

    // The date the text stands for: null when blank, invalid when incomplete or impossible.
    QDate parsed(bool *isBlank) const
    {
        *isBlank = blank();
        if (*isBlank)
            return {};
        // "05/1_/____" fails to parse and gives the same null QDate as a blank box, so callers
        // need isBlank to tell the two apart.
        return QDate::fromString(edit->displayText(), kFormat);
    }

    // Writes the stored date into the box. The mask is on while there is a date or the box has the
    // focus; an empty box without the focus loses it, so that it looks empty instead of showing
    // "__/__/____".
    void showText()
    {
        const bool editing = edit->hasFocus();
        if (value.isValid() || editing) {
            if (edit->inputMask().isEmpty())
                edit->setInputMask(kMask);
            edit->setText(value.isValid() ? value.toString(kFormat) : QString());
        } else {
            edit->setInputMask(QString());
            edit->clear();
        }
    }
};

DateEdit::DateEdit(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->edit = new DateLineEdit(this);
    d->edit->setObjectName(QStringLiteral("dateText"));
    d->button = new QToolButton(this);
    d->button->setObjectName(QStringLiteral("dropDown"));
    d->button->setArrowType(Qt::DownArrow);
    d->button->setFocusPolicy(Qt::NoFocus);
    d->button->setFixedWidth(17);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->edit, 1);
    layout->addWidget(d->button);

    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(d->edit);

    d->popup = new QFrame(this, Qt::Popup);
    d->popup->setObjectName(QStringLiteral("calendarPopup"));
    d->popup->setFrameShape(QFrame::Box);
    d->calendar = new QCalendarWidget(d->popup);
    d->calendar->setObjectName(QStringLiteral("calendar"));
    d->calendar->setGridVisible(true);
    auto *popupLayout = new QVBoxLayout(d->popup);
    popupLayout->setContentsMargins(1, 1, 1, 1);
    popupLayout->addWidget(d->calendar);

    d->edit->installEventFilter(this);

    connect(d->edit, &QLineEdit::textEdited, this, [this] {
        bool isBlank = false;
        const QDate typed = d->parsed(&isBlank);
        // With 05/03/2024 stored, typing "1" over it gives "1_/__/____", neither blank nor valid,
        // so the stored date stays and can be put back later. The comparison avoids a signal when
        // the date has not changed.
        if ((isBlank || typed.isValid()) && typed != d->value) {
            d->value = typed;
            emit dateChanged(d->value);
        }
    });
    connect(d->button, &QToolButton::clicked, this, [this] {
        if (isCalendarVisible())
            hideCalendar();
        else
            showCalendar();
    });
    // Serves both calendar signals. If both arrive for one choice, the second finds the date
    // already stored and setDate emits nothing.
    auto choose = [this](const QDate &chosen) {
        hideCalendar();
        setDate(chosen);
        d->edit->setFocus(Qt::OtherFocusReason);
    };
    connect(d->calendar, &QCalendarWidget::clicked, this, choose);
    connect(d->calendar, &QCalendarWidget::activated, this, choose);
}

// Defined here because the unique_ptr needs the complete Private to delete it, and the header only
// declares it.
DateEdit::~DateEdit() = default;

QDate DateEdit::date() const { return d->value; }

void DateEdit::setDate(const QDate &date)
{
    const QDate next = date.isValid() ? date : QDate();
    const bool changed = next != d->value;
    d->value = next;
    // The text is rewritten even when the date is the same, which drops a half-typed entry, and
    // before the signal, so handlers find text and date in agreement.
    d->showText();
    if (changed)
        emit dateChanged(d->value);
}

// A half-typed entry comes back as displayed, blanks included, such as "12/0_/____".
QString DateEdit::text() const { return d->blank() ? QString() : d->edit->displayText(); }

void DateEdit::clear() { setDate(QDate()); }

void DateEdit::showCalendar()
{
    d->calendar->setSelectedDate(d->value.isValid() ? d->value : QDate::currentDate());
    // The pop-up needs its final size here, since the placement below uses its width and height.
    d->popup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (QScreen *s = screen()) {
        const QRect avail = s->availableGeometry();
        // No room below: open upwards. With the box's top at 700, its height 22, a pop-up 200 high
        // and the screen ending at 767, 722 + 200 is too low, so the pop-up goes to 500.
        if (at.y() + d->popup->height() > avail.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - d->popup->height());
        // The inner qMax keeps the upper bound from falling below the lower one, as qBound
        // requires; a pop-up wider than the screen starts at its left edge.
        at.setX(qBound(avail.left(), at.x(), qMax(avail.left(), avail.right() - d->popup->width())));
    }
    d->popup->move(at);
    d->calendar->setFocus(); // the pop-up hands its focus to the calendar as it opens
    d->popup->show();
}

void DateEdit::hideCalendar() { d->popup->hide(); }

bool DateEdit::isCalendarVisible() const { return d->popup->isVisible(); }

QLineEdit *DateEdit::lineEdit() const { return d->edit; }
QToolButton *DateEdit::dropDownButton() const { return d->button; }
QCalendarWidget *DateEdit::calendar() const { return d->calendar; }

QSize DateEdit::sizeHint() const
{
    const QSize text = d->edit->sizeHint();
    return {d->edit->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + d->button->width() + 8,
            text.height()};
}

bool DateEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != d->edit)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // Puts back the mask that showText removed from an empty box. The filter runs before the
        // edit's own focusInEvent, so the mask and text are in place when that selects everything.
        if (d->edit->inputMask().isEmpty()) {
            d->edit->setInputMask(kMask);
            d->edit->setText(d->value.isValid() ? d->value.toString(kFormat) : QString());
        }
        break;
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Switching windows or opening a pop-up does not end the entry, so a half-typed date
        // survives it.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        bool isBlank = false;
        if (!d->parsed(&isBlank).isValid() && !isBlank)
            QApplication::beep(); // an unfinished or impossible date: the last valid one stays
        d->showText();
        emit editingFinished();
        break;
    }
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)) || key->key() == Qt::Key_F4) {
            showCalendar();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The key is not consumed: the edit still receives Enter after the date has been
            // settled.
            d->showText();
            emit editingFinished();
        }
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace voran::framework
