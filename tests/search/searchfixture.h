#pragma once

#include "platform/db/connection.h"
#include "platform/db/value.h"

#include <QDialog>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <vector>

// A suite database with a handful of rows whose every search result is known, and
// an open connection on it as the library opens one (user VORAN). Slaughter day
// 05/03/2024, company 1:
//   destinations of type 'P' by priority: CHN "China", MI "mercado interno hilton",
//     UE "Cota Hilton UE", RUS "Rússia" (inactive), EUA "Estados Unidos";
//     GRAX is of another type;
//   chambers: 101 and 102 (active), 103 (inactive); 104 is a tunnel, 105 belongs to
//     company 2, 106 was opened on 06/03/2024 only;
//   lots: 1, 2, 3 and 12; lot 4 is company 2's, lot 5 is of 06/03/2024.
class SearchDatabase
{
public:
    static const QDate kDay;

    SearchDatabase();
    voran::db::Connection connection;

    void execute(const QString &oracleSql);
    // Values of one column of a query, in its order, as text.
    QStringList column(const QString &oracleSql);
    // The filter list of key: the value column's text, in insertion order.
    QStringList clausulaIn(int key, const char *valueColumn);

private:
    QTemporaryDir m_dir;
};

// Drives a modal dialog: once it shows, runs script, then rejects the dialog if the
// script left it open. Keeps watching until destroyed, so one driver serves one Open.
class ModalDriver
{
public:
    ModalDriver(QDialog *dialog, std::function<void()> script);
    ~ModalDriver();
    bool ran() const { return m_ran; }
    bool leftOpen() const { return m_leftOpen; } // the script did not close the dialog

private:
    struct Private;
    Private *d;
    bool m_ran = false;
    bool m_leftOpen = false;
};

class QTableView;

// Grid helpers: texts of a column in display order, the column captioned header, and
// a mouse click on the check box of a displayed row.
QStringList shownColumn(QTableView *view, int column);
int columnCaptioned(QTableView *view, const QString &header);
void clickCheckBox(QTableView *view, int row);
void clickCell(QTableView *view, int row, int column, bool doubleClick = false);
