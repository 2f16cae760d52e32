/*
 * Supplies what a searchable list dialog needs around its grid: a proxy model, a cell delegate,
 * shared actions and menus, placement and key handling. In multiple mode SearchGridModel turns
 * column 0 into a check box; a tick moves the DataSet to that row and writes the selection field,
 * and painting reads the value back through the source model. SearchCellDelegate lets a callback
 * restyle each cell, for which paintSearchCell holds the colour rules. The free functions keep no
 * state of their own and work on the widgets passed in.
 */
#include "searchgrid_p.h"

#include "platform/db/dataset.h"
#include "platform/db/formatsettings.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QTableView>

#include <algorithm>

namespace voran::search {

QString valueText(const db::Value &value)
{
    switch (value.kind()) {
    case db::Value::Kind::DateTime: return FormatSettings::library().formatDateTime(value.toDateTime());
    case db::Value::Kind::Float32:
    case db::Value::Kind::Float64:
    // These kinds go through double to share the library's float format; the integer kinds fall to
    // the default and use toString().
    case db::Value::Kind::Currency: return FormatSettings::library().formatFloat(value.toDouble());
    default: return value.toString();
    }
}

SearchGridModel::SearchGridModel(db::DataSet *list, const QString &selectionField)
    : m_list(list)
    , m_selectionField(selectionField)
{
}

void SearchGridModel::setMultiple(bool multiple)
{
    // A reset makes attached views drop their current index and selection, so it is skipped when
    // the mode stays the same. When the mode does change it is needed, because data, flags and
    // header all depend on m_multiple.
    if (m_multiple == multiple)
        return;
    beginResetModel();
    m_multiple = multiple;
    endResetModel();
}

bool SearchGridModel::isCheckColumn(const QModelIndex &index) const
{
    return m_multiple && index.isValid() && index.column() == 0;
}

QVariant SearchGridModel::data(const QModelIndex &index, int role) const
{
    if (isCheckColumn(index)) {
        // Read through EditRole to get the stored value whatever role was asked for. Only a value
        // that converts to 1 is ticked; a null or non-numeric text converts to 0 and shows
        // unticked. The empty DisplayRole keeps the raw number from being drawn beside the box.
        const QVariant raw = QIdentityProxyModel::data(index, Qt::EditRole);
        if (role == Qt::CheckStateRole)
            return raw.toLongLong() == 1 ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return {};
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignCenter);
    }
    return QIdentityProxyModel::data(index, role);
}

bool SearchGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!isCheckColumn(index) || role != Qt::CheckStateRole)
        return false;
    // A click on the check box makes its row current and edits the list there.
    const int row = mapToSource(index).row();
    // Model rows count from 0 and the list's positions from 1, so row 0 becomes moveTo(1). If the
    // move fails nothing is edited, since edit() would otherwise change whichever row was current.
    if (!m_list->moveTo(row + 1))
        return false;
    // Qt::Checked is 2, so a partly checked state (1) is stored as 0 like an unticked box.
    const bool ticked = value.toInt() == Qt::Checked;
    m_list->edit();
    m_list->setValue(m_selectionField, db::Value::fromInt64(ticked ? 1 : 0));
    m_list->post();
    return true;
}

Qt::ItemFlags SearchGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The flags are built afresh instead of taken from the source: without ItemIsEditable no cell
    // opens an editor, and the check box is the one way to change data from the grid.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isCheckColumn(index))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant SearchGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (m_multiple && section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QString();
    return QIdentityProxyModel::headerData(section, orientation, role);
}

SearchCellDelegate::SearchCellDelegate(QObject *parent, Styler styler)
    : QStyledItemDelegate(parent)
    , m_styler(std::move(styler))
{
}

void SearchCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base call fills the option from the model's roles, so it must run first or it would
    // overwrite the styler's colours. An empty styler leaves the default look.
    QStyledItemDelegate::initStyleOption(option, index);
    if (m_styler)
        m_styler(index, *option);
}

void paintSearchCell(QStyleOptionViewItem &option, bool currentRow, bool inactiveRow, bool checkCell)
{
    // The colours are the dialog's own; the style's selection highlight would hide them.
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    // The current row is tested first, so an inactive row that is also current is drawn in the
    // current row's colours, not in red.
    if (currentRow) {
        option.backgroundBrush = kCurrentRowColour;
        // The style draws the check box in the text colour on the base colour: white on
        // the navy row would leave a faint mark.
        option.palette.setColor(QPalette::Text, checkCell ? QColor(Qt::black) : QColor(Qt::white));
        if (checkCell)
            option.palette.setColor(QPalette::Base, Qt::white);
    } else {
        option.palette.setColor(QPalette::Text, inactiveRow ? QColor(Qt::red) : QColor(Qt::black));
    }
}

SearchActions makeSearchActions(QWidget *dialog, QWidget *grid, QLineEdit *searchBox)
{
    SearchActions a;
    a.Pesquisar1 = new QAction(QStringLiteral("&Localizar"), dialog);
    a.Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    a.Pesquisar1->setShortcut(Qt::Key_F3);
    auto *N1 = new QAction(dialog);
    N1->setObjectName(QStringLiteral("N1"));
    N1->setSeparator(true);
    a.OK1 = new QAction(QStringLiteral("OK"), dialog);
    a.OK1->setObjectName(QStringLiteral("OK1"));
    a.OK1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    a.Cancela1 = new QAction(QStringLiteral("Cancela"), dialog);
    a.Cancela1->setObjectName(QStringLiteral("Cancela1"));
    a.Cancela1->setShortcut(Qt::Key_Escape);
    a.PopupMenu1 = new QMenu(dialog);
    a.PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The same action objects serve the menu, the dialog and the grid, so one connection to an
    // action covers every way of triggering it. The dialog owns them and deletes them with itself.
    const QList<QAction *> formActions{a.Pesquisar1, N1, a.OK1, a.Cancela1};
    a.PopupMenu1->addActions(formActions);
    dialog->addActions(formActions);
    grid->addActions(formActions);

    // Enter in the search box belongs to the box, so Localizar1 only names it in the menu.
    a.Localizar1 = new QAction(QStringLiteral("Localizar"), dialog);
    a.Localizar1->setObjectName(QStringLiteral("Localizar1"));
    a.Localizar1->setShortcut(Qt::Key_Return);
    // With the default window context this Return could clash with the one on OK1, and Qt triggers
    // neither action when a shortcut is ambiguous.
    a.Localizar1->setShortcutContext(Qt::WidgetShortcut);
    a.PopupMenu2 = new QMenu(dialog);
    a.PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    a.PopupMenu2->addAction(a.Localizar1);
    QMenu *menu = a.PopupMenu2;
    // Qt emits this signal only while the box's context menu policy is Qt::CustomContextMenu,
    // which the caller must set. The position arrives in the box's coordinates, hence mapToGlobal.
    QObject::connect(searchBox, &QWidget::customContextMenuRequested, menu,
                     [menu, searchBox](const QPoint &pos) { menu->exec(searchBox->mapToGlobal(pos)); });
    return a;
}

void centreOverOpener(QWidget *dialog)
{
    QWidget *opener = QApplication::activeWindow();
    if (!opener || opener == dialog || !opener->isVisible())
        opener = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!opener || !opener->isVisible())
        return; // nothing to centre over: the platform places it
    if (QLayout *layout = dialog->layout())
        layout->activate(); // the size the dialog opens with
    QRect placed(QPoint(), dialog->size());
    placed.moveCenter(opener->frameGeometry().center());
    if (const QScreen *screen = opener->screen()) {
        const QRect area = screen->availableGeometry();
        // QRect::right() is left + width - 1, so the + 1 gives the true edge. With an area from 0
        // to 1919 and a dialog 800 wide placed at 1300, min gives 1120 and the dialog fits. If it
        // is wider than the area, the outer max pins its left edge to the area's.
        placed.moveLeft(std::max(area.left(), std::min(placed.left(), area.right() + 1 - placed.width())));
        placed.moveTop(std::max(area.top(), std::min(placed.top(), area.bottom() + 1 - placed.height())));
    }
    dialog->move(placed.topLeft());
}

void sizeColumnsToContents(QTableView *view)
{
    QHeaderView *header = view->horizontalHeader();
    view->setWordWrap(false);
    // Stretching must be off while the columns are measured, or the last one would keep its
    // stretched width instead of its content's.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    view->resizeColumnsToContents();
    // Only widens the last column: a long one keeps its width and the grid scrolls.
    header->setStretchLastSection(true);
}

bool takeSearchBoxEnter(QEvent *event, const std::function<void()> &search)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // Accepting the ShortcutOverride tells Qt to deliver Enter as an ordinary key press instead of
    // firing the OK shortcut. That press comes here next and runs the search, so each key press
    // searches once.
    event->accept();
    if (event->type() == QEvent::KeyPress)
        search();
    return true;
}

} // namespace voran::search
