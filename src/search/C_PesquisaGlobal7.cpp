/*
 * Runs a modal search dialog over a caller's statement and returns one value of the confirmed row.
 * The query's current SQL text is the shared state: a search or a title click reads it, changes
 * its condition or ordering, stores it and reopens the list. The list's cursor and the grid's
 * current row follow each other through a dataset listener and a selection signal, with a flag
 * that stops the echo. Each opening of the dialog starts again from the caller's statement, and
 * the list is closed when it ends.
 */
#include "C_PesquisaGlobal7.h"

#include "ui_C_PesquisaGlobal7.h"

#include "platform/uiseam/uiseam.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/query.h"
#include "search/searchgrid_p.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>

namespace voran::search {

namespace {

// Compared with upper-cased field names, so it must stay in upper case. The column is hidden in
// the grid and left out of the search choices.
const QString kRowId = QStringLiteral("ROWID");

// Tied to a scope so that the cursor is restored when a statement throws too.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Declaration order matters: cdsMain holds the address of query, and model that of cdsMain, so
// each is built after, and destroyed before, what it points to.
struct TF_PesquisaGlobal7::Private
{
    explicit Private(db::Connection &c)
        : query(c)
        , cdsMain(&query)
    {
    }

    Ui::TF_PesquisaGlobal7 ui;
    db::Query query;
    db::DataSet cdsMain;
    std::unique_ptr<db::DataSetModel> model;
    SearchActions actions;
    int lastRows = -1; // rows found by the last search; -1 when it did not complete
    // True while the list moves the grid or the grid moves the list; the other side's handler then
    // returns at once instead of answering back.
    bool syncing = false;

    CaseChoice caseChoice() const
    {
        if (ui.RadioIdentico->isChecked())
            return CaseChoice::Identical;
        if (ui.RadioMinuscula->isChecked())
            return CaseChoice::Lower;
        // Upper case is also the answer when no button is checked.
        return CaseChoice::Upper;
    }

    // recNo counts from 1 and model rows from 0: record 3 is shown at row 2.
    void showCursorInGrid()
    {
        if (syncing || !cdsMain.isOpen() || cdsMain.isEmpty())
            return;
        syncing = true;
        int column = 0;
        // Looks for the first visible column, for example 1 when ROWID is column 0. It stops at
        // the last column, so the index stays in range even with every column hidden.
        while (column < model->columnCount() - 1 && ui.DBGrid1->isColumnHidden(column))
            ++column;
        ui.DBGrid1->setCurrentIndex(model->index(cdsMain.recNo() - 1, column));
        syncing = false;
    }
};

TF_PesquisaGlobal7::TF_PesquisaGlobal7(db::Connection &connection, QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<Private>(connection))
{
    d->ui.setupUi(this);
    setObjectName(QStringLiteral("F_PesquisaGlobal7"));
    setFixedSize(506, 360);
    Ui::TF_PesquisaGlobal7 &ui = d->ui;

    ui.B_OK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui.B_Cancela->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    ui.B_Localiza->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    ui.B_Localiza->setEnabled(false);
    // The order of this list matters: Open's DefaultOperator is a 1-based position in it.
    ui.ComboBox2->addItems(searchOperators());
    // Right of the 196-pixel search box only 72 pixels remain: a condensed face keeps
    // the case choices whole without covering the box.
    for (QRadioButton *choice : {ui.RadioMaiuscula, ui.RadioMinuscula, ui.RadioIdentico}) {
        QFont font = choice->font();
        font.setStretch(QFont::Condensed);
        choice->setFont(font);
    }

    d->model = std::make_unique<db::DataSetModel>(&d->cdsMain);
    QTableView *grid = ui.DBGrid1;
    grid->setModel(d->model.get());
    QFont titleFont = grid->horizontalHeader()->font();
    titleFont.setBold(true);
    grid->horizontalHeader()->setFont(titleFont);
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Mouse events of a table view arrive at its viewport, so double clicks are caught there.
    grid->viewport()->installEventFilter(this);
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { DBGrid1TitleClick(column); });
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (d->syncing || !current.isValid() || !d->cdsMain.isOpen())
            return;
        d->syncing = true;
        d->cdsMain.moveTo(current.row() + 1);
        d->syncing = false;
    });
    // On opening, ROWID is hidden first, because placing the cursor then looks for the first
    // visible column.
    d->cdsMain.addListener([this](db::DataSet::Change change) {
        if (change == db::DataSet::Change::Opened)
            cdsMainAfterOpen();
        if (change == db::DataSet::Change::Opened || change == db::DataSet::Change::Scrolled)
            d->showCursorInGrid();
    });

    d->actions = makeSearchActions(this, grid, ui.Word_Search);
    ui.Word_Search->installEventFilter(this);

    connect(ui.B_OK, &QAbstractButton::clicked, this, [this] { B_OKClick(); });
    connect(ui.B_Cancela, &QAbstractButton::clicked, this, [this] { B_CancelaClick(); });
    connect(ui.B_Localiza, &QAbstractButton::clicked, this, [this] { B_LocalizaClick(); });
    connect(d->actions.Pesquisar1, &QAction::triggered, this, [this] { B_LocalizaClick(); });
    connect(d->actions.OK1, &QAction::triggered, this, [this] { B_OKClick(); });
    connect(d->actions.Cancela1, &QAction::triggered, this, [this] { B_CancelaClick(); });
    connect(d->actions.Localizar1, &QAction::triggered, this, [this] { Localizar1Click(); });
    connect(ui.Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });
}

// The grid is a child widget and outlives d, whose model is destroyed first; detaching it here
// leaves no pointer to a dead model.
TF_PesquisaGlobal7::~TF_PesquisaGlobal7() { d->ui.DBGrid1->setModel(nullptr); }

const db::DataSet &TF_PesquisaGlobal7::list() const { return d->cdsMain; }
QStringList TF_PesquisaGlobal7::statement() const { return d->query.sql(); }

Predicate TF_PesquisaGlobal7::Predicado(const QString &operador, const QString &valor) const
{
    return search::Predicado(operador, valor);
}

db::Value TF_PesquisaGlobal7::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                   pgStyle Style, const QString &OrderField)
{
    Ui::TF_PesquisaGlobal7 &ui = d->ui;
    // Closes the list on every way out, exceptions included. The returned value is taken before
    // this destructor runs, while the list is still open.
    struct CloseList
    {
        db::DataSet &list;
        ~CloseList() { list.close(); }
    } closeList{d->cdsMain};

    d->cdsMain.close();
    QStringList lines = wrapStatement(SQL, QString());
    if (!OrderField.trimmed().isEmpty())
        lines << QStringLiteral("ORDER BY ") + quoteIdentifier(OrderField.trimmed());
    d->query.setSql(lines);
    // Drops a search value that an earlier use of the dialog may have left bound.
    d->query.clearParams();
    d->cdsMain.open();

    const bool wordSearch = Style == pgWordSearch;
    ui.B_Localiza->setVisible(wordSearch);
    ui.Panel1->setVisible(wordSearch);
    d->actions.Pesquisar1->setEnabled(wordSearch);
    if (wordSearch) {
        ui.ComboBox1->clear();
        for (int i = 0; i < d->cdsMain.fieldCount(); ++i)
            ui.ComboBox1->addItem(d->cdsMain.field(i).name);
        // DefaultField counts all fields, ROWID included, so it is applied before the removal.
        // With ROWID, CODIGO, NOME and DefaultField 3, index 2 selects NOME, and removing item 0
        // leaves NOME selected at index 1.
        ui.ComboBox1->setCurrentIndex(DefaultField - 1);
        // Removing ROWID keeps whichever field was selected, wherever ROWID stood.
        for (int i = 0; i < ui.ComboBox1->count(); ++i) {
            if (ui.ComboBox1->itemText(i).toUpper() == kRowId) {
                ui.ComboBox1->removeItem(i);
                break;
            }
        }
        ui.ComboBox2->setCurrentIndex(DefaultOperator - 1);
        ui.Word_Search->setFocus();
        ui.Word_Search->selectAll();
    } else {
        ui.DBGrid1->setFocus();
    }

    centreOverOpener(this);
    // exec returns once the dialog is accepted or rejected. The grid has kept the list on the
    // selected row, so the value read is from the row the user sees as current.
    if (exec() != QDialog::Accepted || d->cdsMain.isEmpty())
        return db::Value();
    return d->cdsMain.value(ResultField - 1);
}

void TF_PesquisaGlobal7::cdsMainAfterOpen()
{
    // Each column is set either way, so nothing stays hidden from a previous statement.
    for (int i = 0; i < d->cdsMain.fieldCount(); ++i)
        d->ui.DBGrid1->setColumnHidden(i, d->cdsMain.field(i).name.toUpper() == kRowId);
    sizeColumnsToContents(d->ui.DBGrid1);
}

void TF_PesquisaGlobal7::reopen()
{
    // The open notifies the listener, which sets up the columns and the current row again.
    d->cdsMain.close();
    d->cdsMain.open();
}

void TF_PesquisaGlobal7::B_LocalizaClick()
{
    // Reset first, so that a search that fails leaves -1 and not the count of an earlier one.
    d->lastRows = -1;
    uiseam::runHandler(
        [this] {
            Ui::TF_PesquisaGlobal7 &ui = d->ui;
            {
                WaitCursor wait;
                // The same choice shapes both the column expression and the typed value, so the
                // two sides compare in the same case.
                const CaseChoice choice = d->caseChoice();
                // Starts from the statement as it stands, so an ordering chosen by a title click
                // is still in these lines.
                QStringList lines = d->query.sql();
                const Predicate predicate =
                    Predicado(ui.ComboBox2->currentText(), searchValue(ui.Word_Search->text(), choice));
                placeCondition(lines,
                               QStringLiteral("WHERE ") + searchColumn(ui.ComboBox1->currentText(), choice)
                                   + QLatin1Char(' ') + predicate.sql);
                d->query.setSql(lines);
                d->query.clearParams();
                // The typed text is bound, not written into the SQL. This has to follow
                // clearParams, which would drop it.
                d->query.setParam(kSearchParam, db::Value::fromText(predicate.value));
                reopen();
            }
            d->lastRows = d->cdsMain.recordCount();
            // A single match is confirmed at once and closes the dialog; with none it stays open.
            if (d->lastRows == 1)
                B_OKClick();
            else if (d->lastRows >= 2)
                d->cdsMain.first();
        },
        this);
}

void TF_PesquisaGlobal7::Localizar1Click()
{
    B_LocalizaClick();
    // A failed search leaves -1 and does not move the focus.
    if (d->lastRows == 0)
        d->ui.DBGrid1->setFocus();
}

void TF_PesquisaGlobal7::DBGrid1TitleClick(int column)
{
    uiseam::runHandler(
        [this, column] {
            if (!d->cdsMain.isOpen() || column < 0 || column >= d->cdsMain.fieldCount())
                return;
            WaitCursor wait;
            QStringList lines = d->query.sql();
            placeOrdering(lines, QStringLiteral("ORDER BY ") + quoteIdentifier(d->cdsMain.field(column).name));
            // The parameters are kept: a condition from an earlier search is still in the
            // statement and needs its value.
            d->query.setSql(lines);
            reopen();
        },
        this);
}

void TF_PesquisaGlobal7::B_OKClick() { accept(); }
void TF_PesquisaGlobal7::B_CancelaClick() { reject(); }
void TF_PesquisaGlobal7::DBGrid1DblClick() { B_OKClick(); }

void TF_PesquisaGlobal7::Word_SearchChange() { d->ui.B_Localiza->setEnabled(!d->ui.Word_Search->text().isEmpty()); }

bool TF_PesquisaGlobal7::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->ui.Word_Search) {
        // Returning true keeps a handled event from reaching the widget as well.
        if (takeSearchBoxEnter(event, [this] { Localizar1Click(); }))
            return true;
    } else if (watched == d->ui.DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        DBGrid1DblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace voran::search
