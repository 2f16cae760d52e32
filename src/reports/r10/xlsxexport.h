#pragma once

#include <QList>
#include <QString>

namespace voran::reports::xlsx {
struct RunHeader;
struct Sheet;
} // namespace voran::reports::xlsx

namespace voran::reports::r10 {

class TF_RMapaRegistroPHV6;

// The workbook of the window's last run, built after it from the same statements and
// parameters the printout used: "pH" (every half carcass listed, opening by opening,
// in print order), "Totais" (the totals per status of each chamber: those of its last
// opening, as printed) and "Motivos" (the disqualification reasons and their counts).
// Database errors and a file that cannot be written throw std::exception; a file that
// cannot be written is left as it was.
QList<xlsx::Sheet> workbookSheets(const TF_RMapaRegistroPHV6 &window);
// The run as every sheet's printed pages state it: the window's caption, the line, the
// day and the filters of the run ("Habilitação: <Todas>", ...).
xlsx::RunHeader runHeader(const TF_RMapaRegistroPHV6 &window);
void exportWorkbook(const TF_RMapaRegistroPHV6 &window, const QString &path);

} // namespace voran::reports::r10
