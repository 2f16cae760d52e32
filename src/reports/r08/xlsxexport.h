#pragma once

#include <QList>
#include <QString>

namespace voran::reports::xlsx {
struct RunHeader;
struct Sheet;
} // namespace voran::reports::xlsx

namespace voran::reports::r08 {

class TF_RMapeamentoCamaraResfriamentoV6;

// The workbook of the window's last run, built after it from the same statements and
// parameters the printout used: "Meias Carcaças" (every half carcass listed, in print
// order: each chamber section lists its chamber's half carcasses, as the printout
// does), "Resumo" (the summary with its totals) and "Legendas" (the legends printed).
// Database errors and a file that cannot be written throw std::exception; a file that
// cannot be written is left as it was.
QList<xlsx::Sheet> workbookSheets(const TF_RMapeamentoCamaraResfriamentoV6 &window);
// The run as every sheet's printed pages state it: the window's caption, the line, the
// day and the filters of the run ("Habilitação: <Todas>", ...).
xlsx::RunHeader runHeader(const TF_RMapeamentoCamaraResfriamentoV6 &window);
void exportWorkbook(const TF_RMapeamentoCamaraResfriamentoV6 &window, const QString &path);

} // namespace voran::reports::r08
