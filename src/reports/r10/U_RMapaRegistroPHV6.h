#pragma once

#include "framework/C_Print_Form7.h"

#include <QString>

#include <memory>

class QGroupBox;
class QPlainTextEdit;

namespace voran::db {
class Connection;
class DataSet;
} // namespace voran::db
namespace voran::framework {
class DateEdit;
class DBLookupComboBox;
} // namespace voran::framework
namespace voran::engine {
class Report;
}

namespace voran::reports::r10 {

class LegendLists;

// R10 - Registro de pH em Meias Carcaças: the parameter window (line, slaughter date,
// destination, lot and chamber filters, conformity situation) and the report it prints.
// Visualiza and Imprime share one handler, told apart by the sender.
//
// All statements run on the connection given (the library's DBXConnection by default).
// The data sets are the window's; the report's handlers re-open them as bands print.
class TF_RMapaRegistroPHV6 : public framework::TCF_Print_Form7
{
    Q_OBJECT
public:
    explicit TF_RMapaRegistroPHV6(QWidget *owner = nullptr, db::Connection *connection = nullptr);
    ~TF_RMapaRegistroPHV6() override;

    // The controls, for the launcher, tests and voran-render (object names as in the .ui).
    framework::DBLookupComboBox *DBLookupComboBoxLinha() const;
    framework::DateEdit *cxDateEditDataAbate() const;
    QPlainTextEdit *edtDestinos() const;
    QPlainTextEdit *edtLote() const;
    QPlainTextEdit *edtCamara() const;
    QGroupBox *rgSituacao() const;
    // The radio group's item index: 0 "Conforme", 1 "Não Conforme", 2 "Todas"; -1 none.
    int rgSituacaoItemIndex() const;
    void setRgSituacaoItemIndex(int index);

    engine::Report &ppRelatorio() const;
    db::DataSet &cds_LinhaProducao() const;
    db::DataSet &cds_Relatorio() const;
    LegendLists &legendLists() const;

    // The state the click computes and the report prints.
    bool ImprimiDataEmissao() const;
    qint16 filtrarProcedencia() const;
    qint16 filtrarLote() const;
    qint16 filtrarCamara() const;
    QString listaProcedenciaFiltro() const;
    QString listaLoteFiltro() const;
    QString listaCamaraFiltro() const;

protected:
    void showEvent(QShowEvent *event) override;
    void B_VisualizaClick(QObject *sender) override;

private:
    void FormShow();
    void DBLookupComboBoxLinhaCloseUp();
    void PreencheFiltroCamara();
    void PreencheFiltroLote();
    void PreencheFiltroProcedencia();

    void ppRelatorioBeforePrint();
    void ppHeaderBand1BeforePrint();
    void ppGroupHeaderBand1BeforePrint();
    void ppDetailBand1BeforePrint();
    void ppDetailBand5BeforePrint();
    void ppSummaryBand2BeforePrint();
    void ppSummaryBand1BeforePrint();
    void PreencheLegendas();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace voran::reports::r10
