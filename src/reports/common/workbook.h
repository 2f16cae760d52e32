#pragma once

#include <QDate>
#include <QList>
#include <QStringList>
#include <QString>
#include <QVariant>

namespace voran::db {
class DataSet;
class Value;
} // namespace voran::db

// A spreadsheet built from a report's data sets, written as one XLSX file.
namespace voran::reports::xlsx {

// How a column's cells are typed and shown.
enum class CellKind {
    Text,            // text as is
    Integer,         // a number shown without decimals
    Decimal2,        // a number shown with two decimals (pH)
    Date,            // dd/mm/yyyy
    DateTime,        // dd/mm/yyyy hh:mm
    DateTimeSeconds, // dd/mm/yyyy hh:mm:ss, for times printed with their seconds
};

struct Column
{
    QString caption;
    CellKind kind = CellKind::Text;
};

// One sheet: a bold header row (frozen, with an auto-filter over the rows) and the
// rows; `footer` rows (a total) follow after an empty row, outside the filter. Cells
// are QVariant: null stays empty; numbers (int, double), QDate/QDateTime and text are
// written as their column's kind asks. A text in a number column that is no number is
// written as text rather than lost.
struct Sheet
{
    QString name;
    QList<Column> columns;
    QList<QVariantList> rows;
    QList<QVariantList> footer;
};

// A data set's value as a workbook cell: null → empty, numbers → numbers, date-times →
// QDateTime, anything else → its text.
QVariant cell(const db::Value &value);
// The value of `field` in row `row` (0-based) of `data`, as a cell; null when the data
// set has no such field.
QVariant cell(const db::DataSet &data, int row, const QString &field);

// What a workbook states about its run, on every printed page of every sheet: the
// report's title, the production line, the slaughter day, the filters ("Lote: 2, 5").
struct RunHeader
{
    QString title;
    QString line;
    QDate day;
    QStringList filters;
};

// A report window's run: its caption, line and day, and the destination, lot and
// chamber lists as the printout's header shows them ("<Todas>" for none).
RunHeader runHeader(const QString &title, const QString &line, const QDate &day, const QString &destinos,
                    const QString &lotes, const QString &camaras);

// Writes the sheets to `path`, whole or not at all (a temporary file next to it,
// renamed when complete). Every sheet prints in landscape, one page wide, with its
// header row on every page, the run in the page header (title; line and day; page
// number) and the filters in the page footer. Throws std::runtime_error naming the path
// and the reason.
void writeWorkbook(const QList<Sheet> &sheets, const QString &path, const RunHeader &run = {});

} // namespace voran::reports::xlsx
