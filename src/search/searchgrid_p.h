#pragma once

#include "platform/db/value.h"

#include <QIdentityProxyModel>
#include <QStyledItemDelegate>

class QAction;
class QTableView;
class QLineEdit;
class QMenu;

#include <functional>

namespace voran::db {
class DataSet;
}

namespace voran::search {

// A list value as the dialogs hand it back: the library's default text conversions.
QString valueText(const db::Value &value);

// The list as the multi-choice grid shows it: in multiple mode the first column is a
// check box bound to the selection column ("1" ticked, "0" not), written with edit/post.
class SearchGridModel : public QIdentityProxyModel
{
public:
    SearchGridModel(db::DataSet *list, const QString &selectionField);

    void setMultiple(bool multiple);

    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool isCheckColumn(const QModelIndex &index) const;

    db::DataSet *m_list;
    QString m_selectionField;
    bool m_multiple = false;
};

// Lets the dialog decide the colours of every cell before it is drawn.
class SearchCellDelegate : public QStyledItemDelegate
{
public:
    using Styler = std::function<void(const QModelIndex &, QStyleOptionViewItem &)>;
    SearchCellDelegate(QObject *parent, Styler styler);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    Styler m_styler;
};

// The current row white on RGB(10, 36, 106); an inactive row red; others black. A check
// cell keeps its box black on white on the current row too, so a tick reads plainly.
void paintSearchCell(QStyleOptionViewItem &option, bool currentRow, bool inactiveRow, bool checkCell = false);
inline const QColor kCurrentRowColour{10, 36, 106};

// The pop-up menus both search dialogs carry, with the suite's names and keys: the
// dialog's (Localizar F3, OK Enter, Cancela Esc, also on the dialog and its grid) and the
// search box's (Localizar). The dialog connects the actions to its handlers.
struct SearchActions
{
    QAction *Pesquisar1 = nullptr, *OK1 = nullptr, *Cancela1 = nullptr, *Localizar1 = nullptr;
    QMenu *PopupMenu1 = nullptr, *PopupMenu2 = nullptr;
};
SearchActions makeSearchActions(QWidget *dialog, QWidget *grid, QLineEdit *searchBox);

// Places a search dialog over the middle of the window that opens it (the active window,
// else its parent's window), kept inside that window's screen. The dialog belongs to the
// library's hidden window, so the platform would put it wherever that one is.
void centreOverOpener(QWidget *dialog);

// Sizes every column to its title and content; the last visible one takes what is left of
// the grid's width. Cells never wrap.
void sizeColumnsToContents(QTableView *view);

// Enter in the search box searches instead of confirming the dialog: for that key (its
// shortcut check and its press) the event is taken, and `search` runs on the press.
bool takeSearchBoxEnter(QEvent *event, const std::function<void()> &search);

} // namespace voran::search
