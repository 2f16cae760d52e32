/*
 * Runs a modal search dialog that returns the codes of one or several chosen rows, or nothing
 * after a cancel or a failure. The caller fills parametrosPesquisa before each opening, since it
 * is reset when the dialog ends. Opening the dialog lays out the grid from the plain statement,
 * runs a first search and then waits for the user. Each search rebuilds the caller's statement and
 * adds the column and situation conditions to it. Rows reach the view through two proxy models, so
 * a view row must be mapped back before it is used on the list, whose SEL column holds the ticks.
 */
#include "C_PesquisaGlobal7Report.h"

#include "ui_C_PesquisaGlobal7Report.h"

#include "platform/uiseam/uiseam.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/formatsettings.h"
#include "platform/db/query.h"
#include "search/searchgrid_p.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QStyle>

namespace voran::search {

namespace {

// The tick column of a multiple selection: 1 is ticked, 0 is not.
const QString kSel = QStringLiteral("SEL");
// The situation column assumed when the caller names none; it is searched for in upper-cased text,
// so it must stay in upper case.
const QString kAtivo = QStringLiteral("ATIVO");

} // namespace

// The members form a chain from query through cdsMain, model and grid to sorter. Each is declared
// after the one it reads from, so destruction, which runs backwards, removes the reader first.
struct TF_PesquisaGlobal7Report::Private
{
    explicit Private(db::Connection &c)
        : connection(c)
        , query(c)
        , cdsMain(&query)
    {
    }

    db::Connection &connection;
    Ui::TF_PesquisaGlobal7Report ui;
    db::Query query;
    db::DataSet cdsMain;
    std::unique_ptr<db::DataSetModel> model;
    std::unique_ptr<SearchGridModel> grid;
    std::unique_ptr<QSortFilterProxyModel> sorter;

    SearchActions actions;

    // Set while a click on a situation box runs the search; the result then only refreshes the
    // grid, and a single row is not confirmed.
    bool vAtualizandoCheck = false;
    bool showing = false; // FormShow runs: a single row does not close the dialog
    bool multiple = false;
    // Whether the statement has a situation column; the check boxes, the extra condition and the
    // painting of inactive rows depend on it.
    bool situationShown = false;
    // Position of the situation column, the same number in the list and in the grid; -1 while it
    // is unknown or absent.
    int activeColumn = -1;
    // True while the list and the grid are being brought to the same row, so that neither answers
    // the other's move.
    bool syncing = false;
    int lastRows = -1; // rows found by the last search; -1 when it did not run

    // Clears first, so each statement starts with just the caller's values. searchValue is null
    // for the plain statement, which has no search condition yet.
    void bindParams(const TParametrosPesquisa &p, const QString *searchValue)
    {
        query.clearParams();
        for (const auto &[name, value] : p.Params)
            query.setParam(name, value);
        if (searchValue)
            query.setParam(kSearchParam, db::Value::fromText(*searchValue));
    }

    CaseChoice caseChoice() const
    {
        if (ui.RadioIdentico->isChecked())
            return CaseChoice::Identical;
        if (ui.RadioMinuscula->isChecked())
            return CaseChoice::Lower;
        // Upper case is also the answer when no button is checked.
        return CaseChoice::Upper;
    }

    int sourceRow(const QModelIndex &viewIndex) const
    {
        // Undoes the sorting first and then the tick model's mapping. If sorting puts list row 4
        // at the top, view row 0 gives 4, which is record 5 for moveTo.
        return grid->mapToSource(sorter->mapToSource(viewIndex)).row();
    }

    // The grid rows as the user sees them, as rows of the list.
    std::vector<int> rowsInDisplayOrder() const
    {
        std::vector<int> rows;
        for (int r = 0; r < sorter->rowCount(); ++r)
            rows.push_back(sourceRow(sorter->index(r, 0)));
        return rows;
    }

    // Hidden columns and widths are lost whenever the list reopens.
    void applyColumns()
    {
        QTableView *view = ui.cxGrid1;
        QHeaderView *header = view->horizontalHeader();
        const int columns = sorter->columnCount();
        // Only the situation column is hidden; its values stay readable through the model, which
        // the painting of inactive rows uses.
        for (int c = 0; c < columns; ++c)
            view->setColumnHidden(c, c == activeColumn);
        // Sizing to contents sets widths itself, so the minimum of 50 and the fixed tick column
        // come after it.
        sizeColumnsToContents(view);
        if (multiple && columns > 1 && view->columnWidth(1) < 50)
            view->setColumnWidth(1, 50);
        if (multiple && columns > 0) {
            header->setSectionResizeMode(0, QHeaderView::Fixed);
            view->setColumnWidth(0, 41);
        }
    }

    int firstVisibleColumn() const
    {
        for (int c = 0; c < sorter->columnCount(); ++c)
            if (!ui.cxGrid1->isColumnHidden(c))
                return c;
        // Reached when there are no columns or all are hidden.
        return 0;
    }

    void showCursorInGrid()
    {
        if (syncing || !cdsMain.isOpen() || cdsMain.isEmpty())
            return;
        syncing = true;
        // The way opposite to sourceRow: from the 1-based record number to a model row, then
        // through both proxies to the place where the view shows it.
        const QModelIndex source = grid->mapFromSource(model->index(cdsMain.recNo() - 1, 0));
        const QModelIndex shown = sorter->mapFromSource(source);
        // Already on that row (a tick edits it): the current column stays.
        if (ui.cxGrid1->currentIndex().row() != shown.row())
            ui.cxGrid1->setCurrentIndex(shown.sibling(shown.row(), firstVisibleColumn()));
        syncing = false;
    }
};

TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(db::Connection &connection, QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<Private>(connection))
{
    d->ui.setupUi(this);
    setObjectName(QStringLiteral("F_PesquisaGlobal7Report"));
    setFixedSize(526, 380);
    Ui::TF_PesquisaGlobal7Report &ui = d->ui;

    ui.B_OK->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui.B_Cancela->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    ui.B_Localiza->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    ui.B_Localiza->setEnabled(false);
    ui.b_SelecionarTodos->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    ui.b_DesmarcarTodos->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    ui.b_InverterSelecao->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ui.ComboBox2->addItems(searchOperators());

    // Builds the chain that the view reads through: the list's model, the tick model and the
    // sorter, which is the one the view sees.
    d->model = std::make_unique<db::DataSetModel>(&d->cdsMain);
    d->grid = std::make_unique<SearchGridModel>(&d->cdsMain, kSel);
    d->grid->setSourceModel(d->model.get());
    d->sorter = std::make_unique<QSortFilterProxyModel>();
    // Sorting compares the edit values instead of the default display text.
    d->sorter->setSortRole(Qt::EditRole);
    d->sorter->setSourceModel(d->grid.get());
    QTableView *view = ui.cxGrid1;
    view->setModel(d->sorter.get());
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The user may sort by a column title; until then the statement's order shows.
    view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the header's indicator, so the indicator has to be cleared
    // before this call.
    view->setSortingEnabled(true);
    // Painting goes by whole row. The current row is never painted as inactive; another row is
    // when its situation column shows anything but "1", an empty cell included.
    view->setItemDelegate(new SearchCellDelegate(view, [this](const QModelIndex &index, QStyleOptionViewItem &option) {
        const bool current = index.row() == d->ui.cxGrid1->currentIndex().row();
        bool inactive = false;
        if (!current && d->situationShown && d->activeColumn >= 0)
            inactive = index.sibling(index.row(), d->activeColumn).data(Qt::DisplayRole).toString() != QLatin1String("1");
        paintSearchCell(option, current, inactive, d->multiple && index.column() == 0);
    }));
    view->viewport()->installEventFilter(this);
    // Key presses go to the view itself and mouse events to its viewport, so the filter is needed
    // on both.
    view->installEventFilter(this);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        // The delegate highlights a whole row, so more than the two cells that changed needs
        // repainting. It stands before the guard because a move started by the list needs it too.
        d->ui.cxGrid1->viewport()->update();
        if (d->syncing || !current.isValid() || !d->cdsMain.isOpen())
            return;
        d->syncing = true;
        d->cdsMain.moveTo(d->sourceRow(current) + 1);
        d->syncing = false;
    });
    // Columns are set up before the cursor is placed, since placing it picks the first visible
    // column.
    d->cdsMain.addListener([this](db::DataSet::Change change) {
        if (change == db::DataSet::Change::Opened)
            d->applyColumns();
        if (change == db::DataSet::Change::Opened || change == db::DataSet::Change::Scrolled)
            d->showCursorInGrid();
    });

    d->actions = makeSearchActions(this, view, ui.Word_Search);
    ui.Word_Search->installEventFilter(this);

    connect(ui.B_OK, &QAbstractButton::clicked, this, [this] { B_OKClick(); });
    connect(ui.B_Cancela, &QAbstractButton::clicked, this, [this] { B_CancelaClick(); });
    connect(ui.B_Localiza, &QAbstractButton::clicked, this, [this] { B_LocalizaClick(); });
    connect(d->actions.Pesquisar1, &QAction::triggered, this, [this] { B_LocalizaClick(); });
    connect(d->actions.OK1, &QAction::triggered, this, [this] { B_OKClick(); });
    connect(d->actions.Cancela1, &QAction::triggered, this, [this] { B_CancelaClick(); });
    connect(d->actions.Localizar1, &QAction::triggered, this, [this] { Localizar1Click(); });
    connect(ui.Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });
    connect(ui.chkAtivos, &QAbstractButton::clicked, this, [this] { situationClick(); });
    connect(ui.chkInativos, &QAbstractButton::clicked, this, [this] { situationClick(); });
    connect(ui.b_SelecionarTodos, &QAbstractButton::clicked, this, [this] { b_SelecionarTodosClick(); });
    connect(ui.b_DesmarcarTodos, &QAbstractButton::clicked, this, [this] { b_DesmarcarTodosClick(); });
    connect(ui.b_InverterSelecao, &QAbstractButton::clicked, this, [this] { b_InverterSelecaoClick(); });

    InicializaParametros();
}

// The view outlives d and its models, so it lets go of the sorter first.
TF_PesquisaGlobal7Report::~TF_PesquisaGlobal7Report() { d->ui.cxGrid1->setModel(nullptr); }

db::Connection &TF_PesquisaGlobal7Report::connection() const { return d->connection; }
const db::DataSet &TF_PesquisaGlobal7Report::list() const { return d->cdsMain; }
QStringList TF_PesquisaGlobal7Report::statement() const { return d->query.sql(); }

Predicate TF_PesquisaGlobal7Report::Predicado(const QString &operador, const QString &valor) const
{
    return search::Predicado(operador, valor);
}

void TF_PesquisaGlobal7Report::InicializaParametros() { parametrosPesquisa = TParametrosPesquisa{}; }

// Goes back to the caller's own statement, which keeps conditions from earlier searches from
// piling up.
void TF_PesquisaGlobal7Report::MontaConsulta()
{
    d->cdsMain.close();
    d->query.setSql(wrapStatement(parametrosPesquisa.Sql, QStringLiteral("T")));
    d->bindParams(parametrosPesquisa, nullptr);
    d->cdsMain.open();
}

std::optional<QStringList> TF_PesquisaGlobal7Report::Open()
{
    Ui::TF_PesquisaGlobal7Report &ui = d->ui;
    TParametrosPesquisa &p = parametrosPesquisa;
    try {
        d->multiple = p.utilizaMultiplasSelecao;
        d->grid->setMultiple(d->multiple);
        ui.pnlMultiplasSelecao->setVisible(d->multiple);

        // With no column named, a statement that mentions ATIVO in either case gets it as its
        // situation column.
        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(kAtivo))
            p.nomeCampoAtivo = kAtivo;
        d->situationShown = !p.nomeCampoAtivo.isEmpty();
        ui.pnlAtivo->setVisible(d->situationShown);
        // Cleared before the list opens: the open listener lays out the columns at once, and an
        // index from the previous statement would hide the wrong one.
        d->activeColumn = -1;

        MontaConsulta();

        ui.Panel1->setVisible(true);
        ui.B_Localiza->setVisible(true);
        d->actions.Pesquisar1->setEnabled(true);

        QStringList names;
        for (int i = 0; i < d->cdsMain.fieldCount(); ++i) {
            names << d->cdsMain.field(i).name;
            // The first field with that name wins, whatever its case.
            if (d->situationShown && d->activeColumn < 0 && names.last().toUpper() == p.nomeCampoAtivo.toUpper())
                d->activeColumn = i;
        }
        ui.ComboBox1->clear();
        ui.ComboBox1->addItems(names);
        // The situation is chosen with the check boxes, so its column is not offered for
        // searching.
        if (d->activeColumn >= 0)
            ui.ComboBox1->removeItem(
                ui.ComboBox1->findText(names.at(d->activeColumn), Qt::MatchFixedString | Qt::MatchCaseSensitive));

        // The listener's layout ran while the situation column was still unknown; this second pass
        // hides it.
        d->applyColumns();
        if (d->multiple) {
            const int sel = ui.ComboBox1->findText(kSel, Qt::MatchFixedString);
            if (sel >= 0)
                ui.ComboBox1->removeItem(sel);
        }
        // DefaultField is 1-based among the columns left after the removals. In a multiple
        // selection over SEL, CODIGO, NOME, ATIVO the box holds CODIGO and NOME, so 2 selects
        // NOME.
        ui.ComboBox1->setCurrentIndex(p.DefaultField - 1);
        ui.ComboBox2->setCurrentIndex(p.DefaultOperator - 1);

        // Runs the first search before the dialog is shown, inside the try, so that its failure
        // also ends in the catch below.
        FormShow();
    } catch (...) {
        // Nothing to choose from: the caller gets nothing, as after a cancel.
        d->showing = false;
        d->cdsMain.close();
        InicializaParametros();
        return std::nullopt;
    }

    centreOverOpener(this);
    const bool confirmed = exec() == QDialog::Accepted;
    std::optional<QStringList> result;
    if (confirmed) {
        // A failure while reading the codes gives the caller nothing, never a partial list.
        try {
            QStringList codes;
            // ResultField is 0-based and does not count SEL: 0 means column 1 in a multiple
            // selection and column 0 otherwise.
            const int column = (d->multiple ? 1 : 0) + ResultField;
            const db::DataSet &list = d->cdsMain;
            if (d->multiple) {
                const int sel = list.fieldIndex(kSel);
                for (int row = 0; row < list.recordCount(); ++row) {
                    // The only row of a list counts as chosen even when it is not ticked. With
                    // several rows and no tick the result is an empty list, which differs from the
                    // nullopt of a cancel.
                    if (list.recordCount() == 1 || (sel >= 0 && list.valueAt(row, sel).toInt64() == 1))
                        codes << valueText(list.valueAt(row, column));
                }
            } else if (!list.isEmpty()) {
                codes << valueText(list.value(column));
            }
            result = codes;
        } catch (...) {
            result.reset();
        }
    }
    // Both resets wait until here because the codes are read from the open list.
    InicializaParametros();
    d->cdsMain.close();
    return result;
}

void TF_PesquisaGlobal7Report::FormShow()
{
    Ui::TF_PesquisaGlobal7Report &ui = d->ui;
    d->vAtualizandoCheck = false;
    // The boxes start the first search on active rows only. setChecked does not emit clicked, so
    // no search starts from these two lines.
    ui.chkAtivos->setChecked(true);
    ui.chkInativos->setChecked(false);
    ui.Word_Search->setFocus();
    // Text already in the box takes part in the search below; being selected, it is replaced by
    // the first key typed.
    ui.Word_Search->selectAll();
    d->showing = true;
    // Clears the flag on an exception as well, so later searches may again confirm a single row.
    struct Done
    {
        bool &flag;
        ~Done() { flag = false; }
    } done{d->showing};
    runSearch(); // a failure here means there is nothing to show: Open gives up
}

void TF_PesquisaGlobal7Report::runSearch()
{
    Ui::TF_PesquisaGlobal7Report &ui = d->ui;
    const TParametrosPesquisa &p = parametrosPesquisa;
    // Stays -1 if the search stops early or throws, so Localizar1Click does not take an old count
    // for a new one.
    d->lastRows = -1;
    // With both boxes off the search stops before the list is touched, and the rows already shown
    // stay.
    if (d->situationShown && !ui.chkAtivos->isChecked() && !ui.chkInativos->isChecked()) {
        uiseam::showInformation(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"), this);
        return;
    }
    // Leaves the plain statement in the query, which is where the new conditions start from; it
    // also opens the list once without them.
    MontaConsulta();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out of the function, exceptions included.
    struct RestoreCursor
    {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;

    const CaseChoice choice = d->caseChoice();
    QStringList lines = d->query.sql();
    const Predicate predicate = Predicado(ui.ComboBox2->currentText(), searchValue(ui.Word_Search->text(), choice));
    placeCondition(lines,
                   QStringLiteral("WHERE ") + searchColumn(ui.ComboBox1->currentText(), choice) + QLatin1Char(' ')
                       + predicate.sql);
    // Added after the search condition because it continues that WHERE with AND. Only "Ativo"
    // checked gives "= 1", only "Inativo" gives "= 0", and both add an empty line, so every row
    // passes.
    if (d->situationShown) {
        const bool ativos = ui.chkAtivos->isChecked();
        const bool inativos = ui.chkInativos->isChecked();
        lines << (ativos && !inativos       ? QStringLiteral("AND %1 = 1").arg(p.nomeCampoAtivo)
                      : !ativos && inativos ? QStringLiteral("AND %1 = 0").arg(p.nomeCampoAtivo)
                                            : QString());
    }
    d->cdsMain.close();
    d->query.setSql(lines);
    // Binds the caller's values again together with the search text, since bindParams starts by
    // clearing them.
    d->bindParams(p, &predicate.value);
    d->cdsMain.open();
    const int rows = d->cdsMain.recordCount();
    d->lastRows = rows;

    // A click on a situation box ends here, so a single remaining row does not close the dialog
    // under the user.
    if (d->vAtualizandoCheck)
        return;
    // One match is confirmed at once, except in the search that runs before the dialog is shown.
    if (rows == 1 && !d->showing)
        B_OKClick();
    else if (rows >= 2)
        d->cdsMain.first();
}

void TF_PesquisaGlobal7Report::B_LocalizaClick()
{
    // Searches started by the user go through runHandler; FormShow calls runSearch directly so
    // that a failure reaches Open.
    uiseam::runHandler([this] { runSearch(); }, this);
}

void TF_PesquisaGlobal7Report::Localizar1Click()
{
    B_LocalizaClick();
    // Two or more rows end the key action and one row closes the dialog, so only an
    // empty result leaves the user in the grid.
    if (d->lastRows == 0)
        d->ui.cxGrid1->setFocus();
}

void TF_PesquisaGlobal7Report::B_OKClick() { accept(); }
void TF_PesquisaGlobal7Report::B_CancelaClick() { reject(); }

void TF_PesquisaGlobal7Report::Word_SearchChange()
{
    d->ui.B_Localiza->setEnabled(!d->ui.Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal7Report::situationClick()
{
    // The flag has to cover the whole search, as runSearch reads it after the list has reopened.
    d->vAtualizandoCheck = true;
    B_LocalizaClick();
    d->vAtualizandoCheck = false;
}

// mode 1 ticks every row, 0 unticks every row and -1 inverts each one.
void TF_PesquisaGlobal7Report::setTicks(int mode)
{
    uiseam::runHandler(
        [this, mode] {
            db::DataSet &list = d->cdsMain;
            if (!list.isOpen() || list.isEmpty())
                return;
            // The loop moves the list's cursor over every row; the bookmark brings the user back
            // to the row they were on.
            const db::DataSet::Bookmark remembered = list.bookmark();
            // Ticking re-sorts a grid sorted by the check column: take the order first.
            for (int row : d->rowsInDisplayOrder()) {
                list.moveTo(row + 1);
                const qint64 old = list.value(kSel).toInt64();
                // When inverting, 0 becomes 1 and any other value becomes 0.
                const qint64 now = mode == 1 ? 1 : mode == 0 ? 0 : (old == 0 ? 1 : 0);
                list.edit();
                list.setValue(kSel, db::Value::fromInt64(now));
                list.post();
            }
            list.gotoBookmark(remembered);
        },
        this);
}

void TF_PesquisaGlobal7Report::b_SelecionarTodosClick() { setTicks(1); }
void TF_PesquisaGlobal7Report::b_DesmarcarTodosClick() { setTicks(0); }
void TF_PesquisaGlobal7Report::b_InverterSelecaoClick() { setTicks(-1); }

void TF_PesquisaGlobal7Report::toggleCurrentTick()
{
    // Space ticks the current row from whichever column is current, as the grid's users
    // expect; the check cell alone would take it only when it is the current cell.
    const QModelIndex current = d->ui.cxGrid1->currentIndex();
    if (!current.isValid())
        return;
    // Column 0 is the tick column only in a multiple selection, and eventFilter calls this in no
    // other case.
    const QModelIndex check = current.sibling(current.row(), 0);
    const bool ticked = check.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // The change is made through the view's own model, so it passes down the proxy chain. The
    // lambda uses the locals by reference and must run before this method returns.
    uiseam::runHandler(
        [&] { d->ui.cxGrid1->model()->setData(check, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole); }, this);
}

void TF_PesquisaGlobal7Report::cxGrid1DBTableView1DblClick()
{
    uiseam::runHandler(
        [this] {
            db::DataSet &list = d->cdsMain;
            // On an empty list a double click does nothing and the dialog stays open.
            if (!list.isOpen() || list.isEmpty())
                return;
            // Ticks the row before confirming, so that Open finds it among the chosen ones; rows
            // ticked earlier are returned with it, and a row already ticked stays so.
            if (d->multiple) {
                list.edit();
                list.setValue(kSel, db::Value::fromInt64(1));
                list.post();
            }
            B_OKClick();
        },
        this);
}

bool TF_PesquisaGlobal7Report::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->ui.Word_Search) {
        if (takeSearchBoxEnter(event, [this] { Localizar1Click(); }))
            return true;
    } else if (watched == d->ui.cxGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        cxGrid1DBTableView1DblClick();
        return true;
    } else if (watched == d->ui.cxGrid1 && event->type() == QEvent::KeyPress && d->multiple) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Accepts Space with no modifier, ignoring the keypad flag, so Ctrl+Space still reaches
        // the view.
        if (key->key() == Qt::Key_Space && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            toggleCurrentTick();
            // Consumes the key: if the tick cell is the current one, the view would otherwise
            // toggle it a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace voran::search
