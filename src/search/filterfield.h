#pragma once

#include "platform/db/value.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;

namespace voran::db {
class Connection;
}

namespace voran::search {

class TF_PesquisaGlobal7Report;

// The search statement a filter field offers its choices from.
enum class FilterSearch { Destinos, Lotes, Camaras };

// A text that is not a whole number where one is needed.
class ConvertError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The platform's integer conversion: leading blanks and a sign accepted, nothing after
// the digits, 32-bit range; otherwise ConvertError "'<text>' is not a valid integer value".
qint32 StrToInt(const QString &text);

// One filter field of a report window: a memo with one code per line, the search
// button that picks codes in the multi-choice dialog, and the scope label that reads
// "<Todas>"/"<Todos>" while the memo is blank. The field wires itself to the three
// widgets (button click, F3 in the memo, the memo losing the focus); the window calls
// fill() before it opens the report's queries.
class FilterField : public QObject
{
    Q_OBJECT
public:
    enum class Storage { Text, Integer };

    struct Config
    {
        FilterSearch search = FilterSearch::Destinos;
        int searchKey = 3; // VORAN.CLAUSULA_IN key written before the search
        int reportKey = 3; // key written by fill()
        Storage storage = Storage::Text;
        QString blankScopeText = QStringLiteral("<Todas>");
        bool f3 = true;                // F3 in the memo runs the search
        qint16 *flag = nullptr;        // window field set by fill(): 1 when a code is listed
        QString *headerText = nullptr; // window field set by fill(): the codes for the page header
    };
    // The instances of the two report windows.
    static Config destinos(qint16 *filtrarProcedencia, QString *listaProcedenciaFiltro);
    static Config lotes(qint16 *filtrarLote, QString *listaLoteFiltro);
    static Config camarasR08(); // no flag and no header text: R08 reads key 1 directly
    static Config camarasR10(qint16 *filtrarCamara, QString *listaCamaraFiltro);

    struct Context
    {
        db::Connection *connection = nullptr;       // null: the library's DBXConnection
        TF_PesquisaGlobal7Report *dialog = nullptr; // null: the library's shared dialog
        std::function<QDate()> slaughterDate;       // the date editor's date; null when empty
        std::function<db::Value()> company;         // CODIGO_EMPRESA of the current production line
    };

    FilterField(QPlainTextEdit *memo, QAbstractButton *button, QLabel *scopeLabel, const Config &config,
                Context context, QObject *parent = nullptr);

    // The search button's click. Failures propagate (the wired click shows them in the
    // standard error box).
    void searchClick();
    // The memo's exit: the scope label reads the blank text while the memo is blank.
    void exitRefresh();
    // Rewrites the report key from the memo and sets the flag and header text.
    void fill();
    // Rewrites key from the memo's non-blank lines, top to bottom.
    void writeList(int key);

    QStringList memoLines() const;
    const Config &config() const { return m_config; }
    QPlainTextEdit *memo() const { return m_memo; }
    QLabel *scopeLabel() const { return m_scopeLabel; }

    struct Statement
    {
        QString sql;
        std::vector<std::pair<QString, db::Value>> params;
    };
    // The search statement with its parameters bound: the search key, and the company
    // and slaughter date where the search needs them.
    Statement searchStatement() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    db::Connection &connection() const;
    TF_PesquisaGlobal7Report &dialog() const;
    db::Value lineValue(const QString &line) const;
    void runClick();

    QPlainTextEdit *m_memo;
    QAbstractButton *m_button;
    QLabel *m_scopeLabel;
    Config m_config;
    Context m_context;
};

} // namespace voran::search
