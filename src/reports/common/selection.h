#pragma once

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "search/filterfield.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QWidget;

namespace voran::db {
class Connection;
}
namespace voran::framework {
class DateEdit;
class DBLookupComboBox;
} // namespace voran::framework

// What the R08 and R10 parameter windows share: their statements with the client data
// sets they feed, and the selection (line lookup, slaughter date, three filter fields).
namespace voran::reports {

// A statement from the report's resources (":/r10/sql/Q_Total.sql") and the client data
// set it feeds.
struct QueryChain
{
    QueryChain(db::Connection &connection, const QString &resourcePath);
    db::Query query;
    db::DataSet data;

    // Opens `data` with the statement and binds the query has now, unless this run already
    // opened it with the very same ones and it is still open: a group header printed again
    // at the top of every page of a long chamber would fetch the rows it holds. The cursor
    // stays where it is (the report moves it to the row it prints).
    void reopenUnlessSame();
    // A new run (or rows the statement reads were written): the next reopen runs it.
    void forget();

private:
    bool m_kept = false;
    QStringList m_sql;
    QStringList m_bindNames;
    std::vector<db::Value> m_binds;
};

// The suite hands every number to its statements as a floating-point value, and a date
// without a time as a date.
inline db::Value asFloat(const db::Value &v) { return db::Value::fromDouble(v.toDouble()); }
inline db::Value asDate(const QDate &date) { return date.isValid() ? db::Value::fromDate(date) : db::Value(); }
// A date read from a row (a lot's DATA may carry the time it was recorded) is bound as its
// day: the statements compare it with slaughter dates, which have none.
inline db::Value asDate(const db::Value &v) { return v.isNull() ? db::Value() : asDate(v.toDateTime().date()); }

// The selection controls of a report window (object names as in both forms).
struct SelectionWidgets
{
    framework::DBLookupComboBox *line = nullptr;
    framework::DateEdit *slaughterDate = nullptr;
    QPlainTextEdit *destinos = nullptr, *lotes = nullptr, *camaras = nullptr;
    QAbstractButton *destinosButton = nullptr, *lotesButton = nullptr, *camarasButton = nullptr;
    QLabel *destinosLabel = nullptr, *lotesLabel = nullptr, *camarasLabel = nullptr;

    template<class Ui> static SelectionWidgets of(Ui &ui)
    {
        SelectionWidgets w;
        w.line = ui.DBLookupComboBoxLinha;
        w.slaughterDate = ui.cxDateEditDataAbate;
        w.destinos = ui.edtDestinos;
        w.destinosButton = ui.b_pesquisaDestino;
        w.destinosLabel = ui.lblDestinos;
        w.lotes = ui.edtLote;
        w.lotesButton = ui.btnLote;
        w.lotesLabel = ui.txtLote;
        w.camaras = ui.edtCamara;
        w.camarasButton = ui.btnCamara;
        w.camarasLabel = ui.txtCamara;
        return w;
    }
};

struct FilterFields
{
    search::FilterField *destinos = nullptr, *lotes = nullptr, *camaras = nullptr;
};

// Lists `lines` in the line lookup (its close-up runs `lineCloseUp` as a UI handler),
// gives the search buttons their glyph and builds the three filter fields, whose searches
// take the window's slaughter date and the current line's company. The fields belong to
// `form`.
FilterFields setUpSelection(QWidget &form, const SelectionWidgets &w, db::Connection &connection, db::DataSet &lines,
                            const search::FilterField::Config &destinos, const search::FilterField::Config &lotes,
                            const search::FilterField::Config &camaras, std::function<void()> lineCloseUp);

// What both windows show first: today as the slaughter date and the line list opened on
// its first row (openLineList). Database errors pass to the caller.
void showSelection(const SelectionWidgets &w, db::DataSet &lines);

} // namespace voran::reports
