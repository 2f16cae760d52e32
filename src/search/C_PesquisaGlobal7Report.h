#pragma once

#include "platform/db/value.h"
#include "search/searchclause.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace voran::db {
class Connection;
class DataSet;
} // namespace voran::db

namespace voran::search {

// The multi-choice dialog's parameters; the dialog puts them back to these defaults
// after every use.
struct TParametrosPesquisa
{
    QString Sql;                  // first output column SEL in multiple mode
    int ResultField = 1;          // not read by the dialog
    int DefaultField = 2;         // 1-based, in the search-field list
    int DefaultOperator = 3;      // 1-based, in the operator list ("Contendo")
    QString nomeCampoAtivo;       // empty: detected from Sql
    pgStyle Style = pgWordSearch; // not read by the dialog
    bool utilizaMultiplasSelecao = false;
    // Values for the statement's named parameters (:NAME); the caller binds here what
    // it would otherwise have to write into Sql.
    std::vector<std::pair<QString, db::Value>> Params;
};

// Shows a caller's statement in a grid, narrows it by a search condition and by the
// active/inactive state of the rows, and returns the codes of the rows the user ticks.
// One instance serves every filter field; Open is modal.
class TF_PesquisaGlobal7Report : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7Report(db::Connection &connection, QWidget *parent = nullptr);
    ~TF_PesquisaGlobal7Report() override;

    TParametrosPesquisa parametrosPesquisa;
    // 0-based offset of the returned column after SEL (multiple) or from the first column.
    int ResultField = 0;

    // Runs the dialog with parametrosPesquisa. Confirmed: the chosen codes (possibly
    // none); cancelled, or the dialog could not be prepared: nothing. The parameters
    // are back at their defaults either way.
    std::optional<QStringList> Open();

    Predicate Predicado(const QString &operador, const QString &valor) const;

    db::Connection &connection() const;
    // The list behind the grid (open only while Open runs) and its current statement.
    const db::DataSet &list() const;
    QStringList statement() const;

private:
    void InicializaParametros();
    void MontaConsulta();
    void FormShow();
    void B_OKClick();
    void B_CancelaClick();
    void B_LocalizaClick();
    void runSearch();
    void Localizar1Click();
    void Word_SearchChange();
    void situationClick();
    void cxGrid1DBTableView1DblClick();
    void toggleCurrentTick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void setTicks(int mode); // 1 tick, 0 untick, -1 flip

    bool eventFilter(QObject *watched, QEvent *event) override;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace voran::search
