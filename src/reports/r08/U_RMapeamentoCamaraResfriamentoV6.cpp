/*
 * Drives one report run: a click writes the filter lists, binds and opens the chamber statement,
 * and passes the report to the preview or the printer. The remaining data is opened while the
 * report prints: the chamber header binds lots and half carcasses from the current chamber row,
 * the summary band opens the summary, and the legends band derives its lists from the summary
 * rows. The handlers share the private struct and the filter lists kept through the connection.
 * The order matters: filters are filled before a statement that uses their switches opens, and the
 * summary is opened before the legends are collected.
 */
#include "U_RMapeamentoCamaraResfriamentoV6.h"

#include "r08elements.h"
#include "ui_U_RMapeamentoCamaraResfriamentoV6.h"
#include "xlsxexport.h"

#include "reports/common/companylogo.h"
#include "reports/common/legenditems.h"
#include "reports/common/linhaproducao.h"
#include "reports/common/reportoutput.h"
#include "reports/common/selection.h"
#include "reports/common/sqlresource.h"
#include "reports/common/reopendataset.h"

#include "framework/U_Preview7.h"
#include "framework/dateedit.h"
#include "framework/dblookupcombobox.h"
#include "platform/uiseam/uiseam.h"
#include "session/U_Global_Library.h"
#include "session/U_VORAN7.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/engine/element.h"
#include "platform/engine/report.h"
#include "search/filterfield.h"

#include <QShowEvent>

namespace voran::reports::r08 {

namespace {

// Filter lists of VORAN.CLAUSULA_IN this window writes itself (keys 3 and 4 belong to
// the filter fields).
constexpr int kChaveCamaras = 1;
// Keys 5 to 7 hold the legend lists. PreencheLegendas clears and rewrites them from the summary
// rows, just before the legend statements open.
constexpr int kChaveHabilitacoes = 5;
constexpr int kChaveAnomalias = 6;
constexpr int kChaveConformePara = 7;

const QString kNenhumMapeamento = QStringLiteral("Nenhum Mapeamento Encontrado Nesta Data! ");

// A statement of this report and the client data set it feeds.
struct Chain : QueryChain
{
    // The statement name is the resource's base name: "Q_Lotes" loads ":/r08/sql/Q_Lotes.sql".
    Chain(db::Connection &connection, const char *statement)
        : QueryChain(connection, QStringLiteral(":/r08/sql/%1.sql").arg(QLatin1String(statement)))
    {
    }
};

using reports::asDate;
using reports::asFloat;
// Overload for the filter switches, so that they bind as floating-point values like the line and
// chamber keys.
db::Value asFloat(qint16 v) { return db::Value::fromDouble(v); }

} // namespace

struct TF_RMapeamentoCamaraResfriamentoV6::Private
{
    explicit Private(db::Connection &c)
        : connection(c)
        , LinhaProducao(c, "Q_LinhaProducao")
        , Relatorio(c, "Q_Relatorio")
        , Classificado(c, "Q_Classificado")
        , Lotes(c, "Q_Lotes")
        , Resumo(c, "Q_Resumo")
        , Legenda(c, "Q_Legenda")
        , LegendaAnomallias(c, "Q_LegendaAnomallias")
        , ConformePara(c, "Q_ConformePara")
        , ppRel(engine::Report::load(QStringLiteral(":/r08/template/r08.json")))
    {
    }

    db::Connection &connection;
    Ui::TF_RMapeamentoCamaraResfriamentoV6 ui;
    // The report's pipelines and the line combo box point at the data sets inside these chains, so
    // the chains must outlive both uses.
    Chain LinhaProducao, Relatorio, Classificado, Lotes, Resumo, Legenda, LegendaAnomallias, ConformePara;
    // Declared after the chains and therefore destroyed before them, while the data sets its
    // pipelines point to still exist.
    std::unique_ptr<engine::Report> ppRel;

    FilterFields filters;

    // Read on show and again when the line list closes; the page header handler uses the stored
    // value while printing.
    bool ImprimiDataEmissao = false;
    // The filter fields are given the addresses of these two switches and the two texts below. The
    // switches go into the binds, the texts into the page header.
    qint16 filtrarProcedencia = 0;
    qint16 filtrarLote = 0;
    QString listaProcedenciaFiltro;
    QString listaLoteFiltro;

    // The binds every statement of a run takes: line, slaughter date (from the window or
    // from the chamber's row) and the two filter switches the click computed.
    void setRunParams(db::Query &q, const db::Value &line, const db::Value &date) const
    {
        // The chamber bind is left out: the chamber header handler adds it for the lots and
        // half-carcass statements, while the chamber and summary statements run without it.
        q.setParam(kLineBind, line);
        q.setParam(kSlaughterDateBind, date);
        q.setParam(kFilterDestinosBind, asFloat(filtrarProcedencia));
        q.setParam(kFilterLotsBind, asFloat(filtrarLote));
    }
};

TF_RMapeamentoCamaraResfriamentoV6::TF_RMapeamentoCamaraResfriamentoV6(QWidget *owner, db::Connection *connection)
    : framework::TCF_Print_Form7(owner)
    , d(std::make_unique<Private>(connection ? *connection : session::mainConnection()))
{
    d->ui.setupUi(this);
    setObjectName(QStringLiteral("F_RMapeamentoCamaraResfriamentoV6"));
    setWindowTitle(QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento"));
    resize(508, 435);

    // Needs the widgets setupUi has just made. The last argument runs when the line list closes,
    // because the issue-date switch has to be read again for the line then selected.
    d->filters = setUpSelection(*this, SelectionWidgets::of(d->ui), d->connection, d->LinhaProducao.data,
                                search::FilterField::destinos(&d->filtrarProcedencia, &d->listaProcedenciaFiltro),
                                search::FilterField::lotes(&d->filtrarLote, &d->listaLoteFiltro),
                                search::FilterField::camarasR08(), [this] { DBLookupComboBoxLinhaCloseUp(); });

    // One handler for both buttons; the sender tells them apart.
    bindImprimeClick([this](QObject *sender) { B_VisualizaClick(sender); });

    engine::Report &rel = *d->ppRel;
    // Pipelines are connected once, by pointer. The handlers below close and reopen these same
    // data sets, so a new run needs no new connection.
    rel.setPipeline(kChambersPipeline, &d->Relatorio.data);
    rel.setPipeline(kHalvesPipeline, &d->Classificado.data);
    rel.setPipeline(kHabilitacoesPipeline, &d->Legenda.data);
    rel.setPipeline(kSummaryPipeline, &d->Resumo.data);
    rel.setPipeline(kLotsPipeline, &d->Lotes.data);
    rel.setPipeline(kAnomaliesPipeline, &d->LegendaAnomallias.data);
    rel.setPipeline(kConformeParaPipeline, &d->ConformePara.data);
    // The callbacks capture the window. That holds because the report belongs to the window's
    // private struct and goes away with it.
    rel.setBeforePrint([this] { ppRelBeforePrint(); });
    rel.setBandBeforePrint(kPageHeaderBand, [this] { ppHeaderBand2BeforePrint(); });
    rel.setBandBeforePrint(kChamberHeaderBand, [this] { ppGroupHeaderBand2BeforePrint(); });
    rel.setBandBeforePrint(kHalfBand, [this] { ppDetailBand6BeforePrint(); });
    rel.setBandBeforePrint(kReportSummaryBand, [this] { ppSummaryBand4BeforePrint(); });
    rel.setBandBeforePrint(kLegendsBand, [this] { ppSummaryBand5BeforePrint(); });
}

// The private struct is destroyed before the QWidget base deletes its child widgets, so without
// this the combo box would still point at a data set that is gone.
TF_RMapeamentoCamaraResfriamentoV6::~TF_RMapeamentoCamaraResfriamentoV6()
{
    // The lookup outlives d's data sets only while this destructor runs.
    d->ui.DBLookupComboBoxLinha->setListSource(nullptr);
}

framework::DBLookupComboBox *TF_RMapeamentoCamaraResfriamentoV6::DBLookupComboBoxLinha() const
{
    return d->ui.DBLookupComboBoxLinha;
}
framework::DateEdit *TF_RMapeamentoCamaraResfriamentoV6::cxDateEditDataAbate() const
{
    return d->ui.cxDateEditDataAbate;
}
QPlainTextEdit *TF_RMapeamentoCamaraResfriamentoV6::edtDestinos() const { return d->ui.edtDestinos; }
QPlainTextEdit *TF_RMapeamentoCamaraResfriamentoV6::edtLote() const { return d->ui.edtLote; }
QPlainTextEdit *TF_RMapeamentoCamaraResfriamentoV6::edtCamara() const { return d->ui.edtCamara; }
QCheckBox *TF_RMapeamentoCamaraResfriamentoV6::chkExibirConformePara() const { return d->ui.chkExibirConformePara; }
QCheckBox *TF_RMapeamentoCamaraResfriamentoV6::chkExibirAssinatura() const { return d->ui.chkExibirAssinatura; }
engine::Report &TF_RMapeamentoCamaraResfriamentoV6::ppRel() const { return *d->ppRel; }
// These return the live data sets, not copies. The workbook export reads the last run's rows
// through cds_Relatorio and cds_Resumo, so closing or reopening them changes what is exported.
db::DataSet &TF_RMapeamentoCamaraResfriamentoV6::cds_LinhaProducao() const { return d->LinhaProducao.data; }
db::DataSet &TF_RMapeamentoCamaraResfriamentoV6::cds_Relatorio() const { return d->Relatorio.data; }
db::DataSet &TF_RMapeamentoCamaraResfriamentoV6::cds_Resumo() const { return d->Resumo.data; }
bool TF_RMapeamentoCamaraResfriamentoV6::ImprimiDataEmissao() const { return d->ImprimiDataEmissao; }
qint16 TF_RMapeamentoCamaraResfriamentoV6::filtrarProcedencia() const { return d->filtrarProcedencia; }
qint16 TF_RMapeamentoCamaraResfriamentoV6::filtrarLote() const { return d->filtrarLote; }
QString TF_RMapeamentoCamaraResfriamentoV6::listaProcedenciaFiltro() const { return d->listaProcedenciaFiltro; }
QString TF_RMapeamentoCamaraResfriamentoV6::listaLoteFiltro() const { return d->listaLoteFiltro; }

void TF_RMapeamentoCamaraResfriamentoV6::showEvent(QShowEvent *event)
{
    framework::TCF_Print_Form7::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps FormShow from setting up the selection again in the middle of
    // the user's work.
    if (!event->spontaneous())
        uiseam::runHandler([this] { FormShow(); }, this);
}

void TF_RMapeamentoCamaraResfriamentoV6::FormShow()
{
    showSelection(SelectionWidgets::of(d->ui), d->LinhaProducao.data);
    // Comes after showSelection, since both work on the line data set and the switch is read for
    // the selected line.
    d->ImprimiDataEmissao = readIssueDateSwitch(d->connection, d->LinhaProducao.data);
}

void TF_RMapeamentoCamaraResfriamentoV6::DBLookupComboBoxLinhaCloseUp()
{
    d->ImprimiDataEmissao = readIssueDateSwitch(d->connection, d->LinhaProducao.data);
}

void TF_RMapeamentoCamaraResfriamentoV6::PreencheFiltroProcedencia() { d->filters.destinos->fill(); }
void TF_RMapeamentoCamaraResfriamentoV6::PreencheFiltroLote() { d->filters.lotes->fill(); }

void TF_RMapeamentoCamaraResfriamentoV6::B_VisualizaClick(QObject *sender)
{
    framework::TCF_Print_Form7::B_VisualizaClick(sender);
    engine::Report &rel = *d->ppRel;

    // Both fills come before setRunParams below, which binds the switches they compute; the other
    // way round, the statement would run with the previous click's switches.
    PreencheFiltroProcedencia();
    PreencheFiltroLote();
    // Cleared first so that chambers from an earlier click do not stay in the filter. With no
    // chamber typed, the list is left empty.
    session::DeleteClausulaIn(d->connection, kChaveCamaras);
    rel.element(kSignaturesRegion).setVisible(d->ui.chkExibirAssinatura->isChecked());
    for (const QString &line : d->ui.edtCamara->toPlainText().split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        // One number per text line: "2", a blank line and "5" insert 2 and 5. Unlike in
        // PreencheLegendas, an exception from StrToInt is not caught here, so it ends the click
        // before the chamber statement is reopened.
        session::InsertClausulaIn(d->connection, kChaveCamaras, db::Value::fromInt32(search::StrToInt(line)));
    }

    db::DataSet &relatorio = d->Relatorio.data;
    // Closed before the binds change; reopenDataSet then runs the statement with the new line,
    // date and switches.
    relatorio.close();
    db::Query &q = d->Relatorio.query;
    d->setRunParams(q, asFloat(d->ui.DBLookupComboBoxLinha->keyValue()), asDate(d->ui.cxDateEditDataAbate->date()));
    reopenDataSet(relatorio);

    // With no chamber row there is nothing to preview or print. The data set stays empty, and
    // workbookSheets refuses to export from it.
    if (relatorio.isEmpty()) {
        uiseam::showInformation(kNenhumMapeamento, this);
        return;
    }

    // The check box is applied to the report here, once per run. The export later asks the
    // report's summary region, not the check box, so the workbook keeps the columns of the run it
    // belongs to.
    const bool conformePara = d->ui.chkExibirConformePara->isChecked();
    for (QLatin1StringView name : {kLotTotalRegion, kSummaryConformeParaRegion, kSummaryConformeParaDataRegion,
                                   kSummaryConformeParaTotalRegion, kConformeParaLegendSubReport})
        rel.element(name).setVisible(conformePara);

    PreviewOptions preview;
    // Called later, when the user exports from the preview. It captures the window and reads its
    // data sets, so it needs the window alive and the run's data still open.
    preview.exportWorkbook = [this](const QString &path) { exportWorkbook(*this, path); };
    preview.author = d->connection.param(QStringLiteral("User_Name"));
    preview.exportName = framework::TCF_Preview7::exportBaseName(
        QStringLiteral("R08"), d->ui.DBLookupComboBoxLinha->currentText(), d->ui.cxDateEditDataAbate->date());
    // Only the chamber rows are open at this point; the band handlers open the rest during
    // printing.
    previewOrPrint(*this, sender, rel, preview);
}

// Runs at the start of a print. Without forget(), a second run on the same chamber, line, date and
// switches would look unchanged to reopenUnlessSame and show the earlier rows. The two captions
// come from the texts the click's filters filled in.
void TF_RMapeamentoCamaraResfriamentoV6::ppRelBeforePrint()
{
    // A new run reads the database afresh (the filters may have been written since).
    d->Lotes.forget();
    d->Classificado.forget();
    readLogoOnce(d->ppRel->element(kLogoImage), d->connection);
    d->ppRel->element(kDestinosFilterLabel).setCaption(d->listaProcedenciaFiltro);
    d->ppRel->element(kLotsFilterLabel).setCaption(d->listaLoteFiltro);
}

// Caption and value are switched together, so that "Emissão:" does not stand alone without its
// date.
void TF_RMapeamentoCamaraResfriamentoV6::ppHeaderBand2BeforePrint()
{
    d->ppRel->element(kIssuedCaptionLabel).setVisible(d->ImprimiDataEmissao);
    d->ppRel->element(kIssuedVariable).setVisible(d->ImprimiDataEmissao);
}

// Takes chamber, line and date from the current chamber row, not from the window. A chamber spread
// over three pages calls this three times with equal binds; reopenUnlessSame then leaves the lists
// as they are, where a fresh opening would start the half carcasses again from the first row.
void TF_RMapeamentoCamaraResfriamentoV6::ppGroupHeaderBand2BeforePrint()
{
    const db::DataSet &row = d->Relatorio.data;
    for (Chain *chain : {&d->Lotes, &d->Classificado}) {
        db::Query &q = chain->query;
        q.setParam(kChamberBind, asFloat(row.value(QStringLiteral("ID_CAMARA"))));
        d->setRunParams(q, asFloat(row.value(QStringLiteral("ID_LINHA_PRODUCAO"))),
                        asDate(row.value(QStringLiteral("DATA_ABATE"))));
        // The header comes again on each page of the chamber, with the same chamber.
        chain->reopenUnlessSame();
    }
}

void TF_RMapeamentoCamaraResfriamentoV6::ppDetailBand6BeforePrint()
{
    // Both colours are set in either case, because the elements are reused for the next half: a
    // row with GRAXARIA 1 turns the cell red with white text, and the following row has to turn it
    // back to white with black text.
    const bool graxaria = d->Classificado.data.value(QStringLiteral("GRAXARIA")).toDouble() == 1.0;
    d->ppRel->element(kHalfConformeParaShape).setFillColor(graxaria ? QColor(Qt::red) : QColor(Qt::white));
    d->ppRel->element(kHalfConformeParaText).setFontColor(graxaria ? QColor(Qt::white) : QColor(Qt::black));
}

// Opens the summary before its sub-report prints. The binds are those of the chamber statement, so
// the summary covers the same selection. PreencheLegendas depends on this data set being open.
void TF_RMapeamentoCamaraResfriamentoV6::ppSummaryBand4BeforePrint()
{
    db::DataSet &resumo = d->Resumo.data;
    resumo.close();
    db::Query &q = d->Resumo.query;
    d->setRunParams(q, asFloat(d->ui.DBLookupComboBoxLinha->keyValue()), asDate(d->ui.cxDateEditDataAbate->date()));
    reopenDataSet(resumo);
}

// The lists must be written before the three legend statements open, since these select by them
// and receive no binds here. The lists remain afterwards, and the workbook export reads its
// legends from them.
void TF_RMapeamentoCamaraResfriamentoV6::ppSummaryBand5BeforePrint()
{
    PreencheLegendas();
    reopenDataSet(d->Legenda.data);
    reopenDataSet(d->LegendaAnomallias.data);
    reopenDataSet(d->ConformePara.data);
}

// Walks the whole summary and leaves its cursor past the last row, so it belongs after the summary
// rows have printed. Clearing the three lists first keeps codes of an earlier run out of the
// legends.
void TF_RMapeamentoCamaraResfriamentoV6::PreencheLegendas()
{
    db::Connection &c = d->connection;
    session::DeleteClausulaIn(c, kChaveHabilitacoes);
    session::DeleteClausulaIn(c, kChaveAnomalias);
    session::DeleteClausulaIn(c, kChaveConformePara);

    db::DataSet &resumo = d->Resumo.data;
    for (resumo.first(); !resumo.eof(); resumo.next()) {
        // The field is inserted whole, as one code per summary row, and outside any try: a failure
        // here ends the walk, unlike one in the item lists below.
        session::InsertClausulaIn(
            c, kChaveHabilitacoes,
            db::Value::fromText(resumo.value(QStringLiteral("CLASSIFICACAO_RASTREABILIDADE")).toString()));
        // Items that are no code (a fragment, an empty item) are skipped without a word.
        const db::Value anomalias = resumo.value(QStringLiteral("ANOMALIAS"));
        if (!anomalias.isNull()) {
            for (const QString &item : splitLegendItems(anomalias.toString())) {
                // The try covers a single item, so a rejected one does not cost the row its
                // others: "12" goes in as the number 12, and a fragment StrToInt refuses is passed
                // over.
                try {
                    session::InsertClausulaIn(c, kChaveAnomalias, db::Value::fromInt32(search::StrToInt(item)));
                } catch (const std::exception &) {
                }
            }
        }
        const db::Value status = resumo.value(QStringLiteral("STATUS"));
        if (!status.isNull()) {
            // These codes are text, so they go in without the number conversion the anomalies
            // need.
            for (const QString &item : splitLegendItems(status.toString())) {
                try {
                    session::InsertClausulaIn(c, kChaveConformePara, db::Value::fromText(item));
                } catch (const std::exception &) {
                }
            }
        }
    }
}

} // namespace voran::reports::r08
