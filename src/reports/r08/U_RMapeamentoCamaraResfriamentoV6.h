#pragma once

#include "framework/C_Print_Form7.h"

#include <QString>

#include <memory>

class QCheckBox;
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

namespace voran::reports::r08 {

// R08 - Mapeamento de Câmaras de Resfriamento: the parameter window (line, slaughter
// date, destination, lot and chamber filters, two switches) and the report it prints.
// Visualiza and Imprime share one handler, told apart by the sender.
//
// All statements run on the connection given (the library's DBXConnection by default).
// The data sets are the window's and stay open between runs, as the report's handlers
// leave them.
class TF_RMapeamentoCamaraResfriamentoV6 : public framework::TCF_Print_Form7
{
    Q_OBJECT
public:
    explicit TF_RMapeamentoCamaraResfriamentoV6(QWidget *owner = nullptr, db::Connection *connection = nullptr);
    ~TF_RMapeamentoCamaraResfriamentoV6() override;

    // The controls, for the launcher, tests and voran-render (object names as in the .ui).
    framework::DBLookupComboBox *DBLookupComboBoxLinha() const;
    framework::DateEdit *cxDateEditDataAbate() const;
    QPlainTextEdit *edtDestinos() const;
    QPlainTextEdit *edtLote() const;
    QPlainTextEdit *edtCamara() const;
    QCheckBox *chkExibirConformePara() const;
    QCheckBox *chkExibirAssinatura() const;

    engine::Report &ppRel() const;
    db::DataSet &cds_LinhaProducao() const;
    db::DataSet &cds_Relatorio() const;
    db::DataSet &cds_Resumo() const;

    // The state the click computes and the report prints.
    bool ImprimiDataEmissao() const;
    qint16 filtrarProcedencia() const;
    qint16 filtrarLote() const;
    QString listaProcedenciaFiltro() const;
    QString listaLoteFiltro() const;

protected:
    void showEvent(QShowEvent *event) override;
    void B_VisualizaClick(QObject *sender) override;

private:
    void FormShow();
    void DBLookupComboBoxLinhaCloseUp();
    void PreencheFiltroProcedencia();
    void PreencheFiltroLote();
    void PreencheLegendas();

    void ppRelBeforePrint();
    void ppHeaderBand2BeforePrint();
    void ppGroupHeaderBand2BeforePrint();
    void ppDetailBand6BeforePrint();
    void ppSummaryBand4BeforePrint();
    void ppSummaryBand5BeforePrint();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace voran::reports::r08
