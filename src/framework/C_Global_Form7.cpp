#include "C_Global_Form7.h"

#include "ui_C_Global_Form7.h"

#include "platform/db/dataset.h"

#include <QApplication>
#include <functional>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTextEdit>

namespace voran::framework {

namespace {

// Key preview: an application-wide filter that hands the window the keys typed into it
// before the focused control sees them. Kept apart from the window so that a derived
// window's own eventFilter sees only the objects it watches itself.
class KeyPreview : public QObject
{
public:
    explicit KeyPreview(std::function<bool(QObject *, QEvent *)> handler)
        : m_handler(std::move(handler))
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override { return m_handler(watched, event); }

private:
    std::function<bool(QObject *, QEvent *)> m_handler;
};

} // namespace

struct TCF_Global_Form7::Private
{
    Ui::TCF_Global_Form7 ui;
    std::unique_ptr<KeyPreview> keyPreview;
    bool placed = false;
};

namespace {

void paintWhite(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

constexpr QChar kLineFeed(10);

// The character a key press types, as the window's key-press handler sees it: none for
// keys that only move or edit (arrows, Delete, function keys) and for Alt/Ctrl chords,
// which type nothing; Enter is character 13 also with Shift or from the keypad, and
// Ctrl+Enter the line feed, as on the suite's desktops.
QChar typedCharacter(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (mods == Qt::NoModifier)
            return QChar(13);
        return mods == Qt::ControlModifier ? kLineFeed : QChar();
    }
    if (mods & (Qt::AltModifier | Qt::MetaModifier))
        return {};
    if (event->key() == Qt::Key_Delete || event->text().size() != 1)
        return {};
    return event->text().at(0);
}

// Moves the grid's current column one to the right, wrapping to the first visible one.
void nextGridColumn(QTableView *grid)
{
    const QModelIndex current = grid->currentIndex();
    const QAbstractItemModel *model = grid->model();
    if (!current.isValid() || !model)
        return;
    const QHeaderView *header = grid->horizontalHeader();
    const int columns = model->columnCount(current.parent());
    const int visual = header->visualIndex(current.column());
    for (int step = 1; step <= columns; ++step) {
        const int logical = header->logicalIndex((visual + step) % columns);
        if (logical >= 0 && !grid->isColumnHidden(logical)) {
            grid->setCurrentIndex(model->index(current.row(), logical, current.parent()));
            return;
        }
    }
}

} // namespace

TCF_Global_Form7::TCF_Global_Form7(QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<Private>())
{
    d->ui.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setSizeGripEnabled(false);

    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);

    for (QWidget *w : {d->ui.Panel_ToolBar, d->ui.Panel_TopToolBar, d->ui.ToolBar1, d->ui.Panel_Separator_1})
        paintWhite(w);

    d->keyPreview =
        std::make_unique<KeyPreview>([this](QObject *watched, QEvent *event) { return previewKey(watched, event); });
    qApp->installEventFilter(d->keyPreview.get());
}

TCF_Global_Form7::~TCF_Global_Form7() = default;

QWidget *TCF_Global_Form7::Panel_ToolBar() const { return d->ui.Panel_ToolBar; }
QWidget *TCF_Global_Form7::Panel_TopToolBar() const { return d->ui.Panel_TopToolBar; }
QWidget *TCF_Global_Form7::ToolBar1() const { return d->ui.ToolBar1; }
QFrame *TCF_Global_Form7::Bevel_Panel() const { return d->ui.Bevel_Panel; }

void TCF_Global_Form7::SetFlagField(db::DataSet &dataSet, const QStringList &fields, int flags)
{
    for (const QString &name : fields) {
        db::FieldDef &field = dataSet.fieldByName(name);
        field.providerFlags = flags;
        field.required = false;
    }
}

void TCF_Global_Form7::SetFlagKey(db::DataSet &dataSet, const QStringList &keys)
{
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        db::FieldDef &field = dataSet.field(i);
        if (keys.contains(field.name, Qt::CaseSensitive))
            field.providerFlags = db::InUpdate | db::InWhere | db::InKey;
        else
            field.providerFlags &= ~db::InWhere;
    }
}

void TCF_Global_Form7::FormKeyPress(QObject *sender, QChar &key)
{
    if (key != QChar(13))
        return;
    if (auto *grid = qobject_cast<QTableView *>(sender)) {
        nextGridColumn(grid);
        return; // the grid still receives the Enter
    }
    key = QChar();
    focusNextPrevChild(true);
}

bool TCF_Global_Form7::previewKey(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    // Only the first delivery, to the focused control of this window; a key that the
    // control ignores travels up to its parents and must not be handled twice.
    QWidget *focus = QApplication::focusWidget();
    if (target->window() != this || target != (focus ? focus : this))
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    const QChar typed = typedCharacter(keyEvent);
    if (typed.isNull())
        return false;
    QChar key = typed;
    FormKeyPress(target, key);
    if (key.isNull())
        return true;
    if (key == kLineFeed) {
        // Qt's editors type nothing for Ctrl+Enter; a multi-line box starts a new line
        // with the line feed, so a filter field takes a second code from the keyboard.
        if (auto *memo = qobject_cast<QPlainTextEdit *>(target); memo && !memo->isReadOnly())
            memo->insertPlainText(QString(kLineFeed));
        else if (auto *rich = qobject_cast<QTextEdit *>(target); rich && !rich->isReadOnly())
            rich->insertPlainText(QString(kLineFeed));
        return true;
    }
    if (key != typed) {
        QKeyEvent replaced(QEvent::KeyPress, Qt::Key_unknown, keyEvent->modifiers(), QString(key));
        QCoreApplication::sendEvent(target, &replaced);
        return true;
    }
    return false;
}

void TCF_Global_Form7::keyPressEvent(QKeyEvent *event)
{
    // No default button and no Escape-to-close: these windows close through their own
    // commands only.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: QWidget::keyPressEvent(event); return;
    default: QDialog::keyPressEvent(event);
    }
}

void TCF_Global_Form7::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const int w = width();
    d->ui.Panel_ToolBar->setGeometry(0, 0, w, d->ui.Panel_ToolBar->height());
    d->ui.Panel_TopToolBar->setGeometry(0, 0, w, d->ui.Panel_TopToolBar->height());
    d->ui.ToolBar1->setGeometry(0, d->ui.ToolBar1->y(), w, d->ui.ToolBar1->height());
    d->ui.Bevel_Panel->setGeometry(0, d->ui.Panel_ToolBar->height() - d->ui.Bevel_Panel->height(), w,
                                   d->ui.Bevel_Panel->height());
}

void TCF_Global_Form7::showEvent(QShowEvent *event)
{
    if (!d->placed && !event->spontaneous()) {
        d->placed = true;
        setFixedSize(size());
        if (QScreen *s = screen())
            move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frameGeometry().size(), s->availableGeometry())
                     .topLeft());
    }
    QDialog::showEvent(event);
}

} // namespace voran::framework
