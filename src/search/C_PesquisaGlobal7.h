#pragma once

#include "platform/db/value.h"
#include "search/searchclause.h"

#include <QDialog>
#include <QStringList>

#include <memory>

namespace voran::db {
class Connection;
class DataSet;
} // namespace voran::db

namespace voran::search {

// Shows a caller's statement in a plain grid, optionally narrowed by a search on one
// column and ordered by a clicked column title, and returns one value of the row the
// user confirms. Open is modal.
class TF_PesquisaGlobal7 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7(db::Connection &connection, QWidget *parent = nullptr);
    ~TF_PesquisaGlobal7() override;

    // ResultField, DefaultField and DefaultOperator are 1-based; OrderField names an
    // output column ("" for the statement's order). Confirmed: the value of column
    // ResultField of the current row, typed as the list holds it; cancelled, or an
    // empty list confirmed: null. Failures building or opening the list reach the caller.
    db::Value Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                   const QString &OrderField);

    Predicate Predicado(const QString &operador, const QString &valor) const;

    // The list behind the grid (open only while Open runs) and its current statement.
    const db::DataSet &list() const;
    QStringList statement() const;

private:
    void B_OKClick();
    void B_CancelaClick();
    void B_LocalizaClick();
    void Localizar1Click();
    void Word_SearchChange();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int column);
    void cdsMainAfterOpen();
    void reopen();

    bool eventFilter(QObject *watched, QEvent *event) override;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace voran::search
