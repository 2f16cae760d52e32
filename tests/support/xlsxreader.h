#pragma once

// Reads an XLSX workbook back for the tests: unzip, then the sheets' XML, shared
// strings and cell styles. Independent of the writer.
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace xlsxtest {

struct Cell
{
    QString type;   // "s" shared string, "n" number, "str", "b", ...
    QString value;  // the text of a string, the number as written
    QString format; // the number format code ("General", "0.00", "dd/mm/yyyy hh:mm", ...)
    bool bold = false;
    bool isEmpty() const { return type.isEmpty(); }
    double number() const { return value.toDouble(); }
};

struct Sheet
{
    QString name;
    QString xml;                 // the sheet's own XML, for panes, filters and widths
    QVector<QVector<Cell>> rows; // row 0 is the header; empty rows stay empty
    QVector<double> widths;      // column widths as written (0 when not set)
};

struct Workbook
{
    QVector<Sheet> sheets;
    QString xml;   // xl/workbook.xml, for defined names (print titles)
    QString error; // why the file could not be read
    const Sheet *sheet(const QString &name) const;
};

Workbook readWorkbook(const QString &path);

// "1,5" → 1.5 and "1.234" → 1234: the printed numbers of the reports.
double printedNumber(const QString &text);

} // namespace xlsxtest
