#pragma once

class QWidget;

// The windows the library creates at start-up and on the report exports. Each function
// is defined by the layer that builds the window (search, reports/r08, reports/r10). The window is
// created with owner as its parent and must be a top-level window (Qt::Window).
namespace voran::library {

QWidget *newTF_PesquisaGlobal7(QWidget *owner);
QWidget *newTF_PesquisaGlobal7Report(QWidget *owner);
QWidget *newTF_RMapeamentoCamaraResfriamentoV6(QWidget *owner);
QWidget *newTF_RMapaRegistroPHV6(QWidget *owner);

// Hands the four functions above to the library's start-up and report exports.
void installWindowFactories();

} // namespace voran::library
