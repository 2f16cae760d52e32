/*
 * Runs a report window from selection to printed bands. The constructor ties the template's
 * pipelines to data sets that stay the same objects for the window's life, and hooks the
 * before-print handlers. A click turns the filter boxes into flags and lists, binds them, opens
 * the main data set and hands the report to preview or printer. During layout the handlers re-open
 * the detail data sets with the ids of the main data set's current row, so they depend on the row
 * the engine stands on.
 */
#include "U_RMapaRegistroPHV6.h"

#include "legendlists.h"
#include "r10elements.h"
#include "ui_U_RMapaRegistroPHV6.h"
#include "xlsxexport.h"

#include "reports/common/companylogo.h"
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

#include <QRadioButton>
#include <QShowEvent>

namespace voran::reports::r10 {

namespace {

// A statement of this report and the client data set it feeds.
struct Chain : QueryChain
{
    // The statement's name is also its resource name: "Q_Total" loads :/r10/sql/Q_Total.sql.
    Chain(db::Connection &connection, const char *statement)
        : QueryChain(connection, QStringLiteral(":/r10/sql/%1.sql").arg(QLatin1String(statement)))
    {
    }
};

db::Value asInteger(int v) { return db::Value::fromInt32(v); }

// The platform's Trim: blanks and control characters off both ends.
bool hasTextBesidesBlanks(const QString &text)
{
    // Code units up to 32 count as blank, so an empty string or " \t" gives false. A no-break
    // space (160) counts as text.
    for (const QChar c : text)
        if (c.unicode() > 32)
            return true;
    return false;
}

} // namespace

struct TF_RMapaRegistroPHV6::Private
{
    explicit Private(db::Connection &c)
        : connection(c)
        , LinhaProducao(c, "Q_LinhaProducao")
        , Relatorio(c, "Q_Relatorio")
        , RelatorioItem(c, "Q_RelatorioItem")
        , Total(c, "Q_Total")
        , Legenda(c, "Q_Legenda")
        , Lotes(c, "Q_Lotes")
        , LegendaAnomalias(c, "qLegendaAnomalias")
        , legendas(c)
        , ppRelatorio(engine::Report::load(QStringLiteral(":/r10/template/r10.json")))
    {
    }

    // A reference, not a copy: a connection passed to the window has to outlive it.
    db::Connection &connection;
    Ui::TF_RMapaRegistroPHV6 ui;
    Chain LinhaProducao, Relatorio, RelatorioItem, Total, Legenda, Lotes, LegendaAnomalias;
    LegendLists legendas;
    // Declared after the chains and therefore destroyed before them, while the data sets its
    // pipelines point to still exist.
    std::unique_ptr<engine::Report> ppRelatorio;

    // The filter fields are given the addresses of the flags and lists below, which stay put
    // because Private lives on the heap.
    FilterFields filters;

    bool ImprimiDataEmissao = false;
    qint16 filtrarProcedencia = 0;
    qint16 filtrarLote = 0;
    qint16 filtrarCamara = 0;
    QString listaProcedenciaFiltro;
    QString listaLoteFiltro;
    QString listaCamaraFiltro;

    // The one place that maps an index to its button. Anything outside 0 to 2 gives null, which
    // setRgSituacaoItemIndex() takes as "check nothing".
    QRadioButton *situacaoItem(int index) const
    {
        switch (index) {
        case 0: return ui.rgSituacaoItem0;
        case 1: return ui.rgSituacaoItem1;
        case 2: return ui.rgSituacaoItem2;
        default: return nullptr;
        }
    }

    // The parameters every print-time query takes from the window and the current
    // opening of cds_Relatorio.
    void setOpeningParams(db::Query &q, int situacao) const
    {
        // Reads the current row of the main data set, so call it only while the report stands on a
        // chamber opening. The chamber filter flag is not bound here, because the chamber itself
        // is a parameter.
        const db::DataSet &row = Relatorio.data;
        q.setParam(kChamberOpeningBind, asFloat(row.value(QStringLiteral("id_historico_abertura_camara"))));
        q.setParam(kChamberBind, asFloat(row.value(QStringLiteral("id_camara"))));
        q.setParam(kSituacaoBind, asInteger(situacao));
        q.setParam(kFilterDestinosBind, asInteger(filtrarProcedencia));
        q.setParam(kFilterLotsBind, asInteger(filtrarLote));
    }
};

TF_RMapaRegistroPHV6::TF_RMapaRegistroPHV6(QWidget *owner, db::Connection *connection)
    : framework::TCF_Print_Form7(owner)
    , d(std::make_unique<Private>(connection ? *connection : session::mainConnection()))
{
    d->ui.setupUi(this);
    setObjectName(QStringLiteral("F_RMapaRegistroPHV6"));
    setWindowTitle(QStringLiteral("R10 - Registro de pH em Meias Carcaças"));
    resize(560, 502);

    // Each field takes a flag and a list from d, so d must be complete by now. The last argument
    // re-reads the issue-date switch when another line is picked.
    d->filters = setUpSelection(*this, SelectionWidgets::of(d->ui), d->connection, d->LinhaProducao.data,
                                search::FilterField::destinos(&d->filtrarProcedencia, &d->listaProcedenciaFiltro),
                                search::FilterField::lotes(&d->filtrarLote, &d->listaLoteFiltro),
                                search::FilterField::camarasR10(&d->filtrarCamara, &d->listaCamaraFiltro),
                                [this] { DBLookupComboBoxLinhaCloseUp(); });

    // One handler for both buttons; the sender tells them apart.
    bindImprimeClick([this](QObject *sender) { B_VisualizaClick(sender); });

    // Pipelines and bands are found by the template's names, kept as constants in r10elements.h;
    // renaming one in the template means changing it there too. The handlers re-open these same
    // data sets, so the wiring is done once.
    engine::Report &rel = *d->ppRelatorio;
    rel.setPipeline(kChamberOpeningsPipeline, &d->Relatorio.data);
    rel.setPipeline(kHalvesPipeline, &d->RelatorioItem.data);
    rel.setPipeline(kTotalsPipeline, &d->Total.data);
    rel.setPipeline(kPhLegendPipeline, &d->Legenda.data);
    rel.setPipeline(kLotsPipeline, &d->Lotes.data);
    rel.setPipeline(kReasonsPipeline, &d->LegendaAnomalias.data);
    rel.setBeforePrint([this] { ppRelatorioBeforePrint(); });
    rel.setBandBeforePrint(kPageHeaderBand, [this] { ppHeaderBand1BeforePrint(); });
    rel.setBandBeforePrint(kChamberHeaderBand, [this] { ppGroupHeaderBand1BeforePrint(); });
    rel.setBandBeforePrint(kChamberBand, [this] { ppDetailBand1BeforePrint(); });
    rel.setBandBeforePrint(kHalfBand, [this] { ppDetailBand5BeforePrint(); });
    rel.setBandBeforePrint(kTotalsSummaryBand, [this] { ppSummaryBand2BeforePrint(); });
    rel.setBandBeforePrint(kReportSummaryBand, [this] { ppSummaryBand1BeforePrint(); });
}

TF_RMapaRegistroPHV6::~TF_RMapaRegistroPHV6()
{
    // The lookup outlives d's data sets only while this destructor runs.
    d->ui.DBLookupComboBoxLinha->setListSource(nullptr);
}

framework::DBLookupComboBox *TF_RMapaRegistroPHV6::DBLookupComboBoxLinha() const { return d->ui.DBLookupComboBoxLinha; }
framework::DateEdit *TF_RMapaRegistroPHV6::cxDateEditDataAbate() const { return d->ui.cxDateEditDataAbate; }
QPlainTextEdit *TF_RMapaRegistroPHV6::edtDestinos() const { return d->ui.edtDestinos; }
QPlainTextEdit *TF_RMapaRegistroPHV6::edtLote() const { return d->ui.edtLote; }
QPlainTextEdit *TF_RMapaRegistroPHV6::edtCamara() const { return d->ui.edtCamara; }
QGroupBox *TF_RMapaRegistroPHV6::rgSituacao() const { return d->ui.rgSituacao; }
engine::Report &TF_RMapaRegistroPHV6::ppRelatorio() const { return *d->ppRelatorio; }
db::DataSet &TF_RMapaRegistroPHV6::cds_LinhaProducao() const { return d->LinhaProducao.data; }
db::DataSet &TF_RMapaRegistroPHV6::cds_Relatorio() const { return d->Relatorio.data; }
LegendLists &TF_RMapaRegistroPHV6::legendLists() const { return d->legendas; }
bool TF_RMapaRegistroPHV6::ImprimiDataEmissao() const { return d->ImprimiDataEmissao; }
qint16 TF_RMapaRegistroPHV6::filtrarProcedencia() const { return d->filtrarProcedencia; }
qint16 TF_RMapaRegistroPHV6::filtrarLote() const { return d->filtrarLote; }
qint16 TF_RMapaRegistroPHV6::filtrarCamara() const { return d->filtrarCamara; }
QString TF_RMapaRegistroPHV6::listaProcedenciaFiltro() const { return d->listaProcedenciaFiltro; }
QString TF_RMapaRegistroPHV6::listaLoteFiltro() const { return d->listaLoteFiltro; }
QString TF_RMapaRegistroPHV6::listaCamaraFiltro() const { return d->listaCamaraFiltro; }

int TF_RMapaRegistroPHV6::rgSituacaoItemIndex() const
{
    // The bound must match situacaoItem(), whose result is used here without a null check.
    for (int i = 0; i < 3; ++i)
        if (d->situacaoItem(i)->isChecked())
            return i;
    return -1;
}

void TF_RMapaRegistroPHV6::setRgSituacaoItemIndex(int index)
{
    // With a valid index the radio buttons' own exclusivity unchecks the other two. With any
    // other, such as -1, all three end up unchecked and rgSituacaoItemIndex() returns -1.
    if (QRadioButton *item = d->situacaoItem(index)) {
        item->setChecked(true);
        return;
    }
    // No item: the exclusive group has to let go of its checked button first.
    for (int i = 0; i < 3; ++i) {
        QRadioButton *b = d->situacaoItem(i);
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
}

void TF_RMapaRegistroPHV6::showEvent(QShowEvent *event)
{
    framework::TCF_Print_Form7::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window. Skipping them keeps the user's selection from being reset.
    if (!event->spontaneous())
        uiseam::runHandler([this] { FormShow(); }, this);
}

void TF_RMapaRegistroPHV6::FormShow()
{
    showSelection(SelectionWidgets::of(d->ui), d->LinhaProducao.data);
    // Index 2 is "Todas", so a situation chosen before the window was hidden is not kept when the
    // program shows it again.
    setRgSituacaoItemIndex(2);
    // Read here as well, because the close-up handler runs only once the user has used the line's
    // list.
    d->ImprimiDataEmissao = readIssueDateSwitch(d->connection, d->LinhaProducao.data);
}

void TF_RMapaRegistroPHV6::DBLookupComboBoxLinhaCloseUp()
{
    // The page header handler looks at this stored flag alone, so it has to follow the chosen
    // line.
    d->ImprimiDataEmissao = readIssueDateSwitch(d->connection, d->LinhaProducao.data);
}

void TF_RMapaRegistroPHV6::PreencheFiltroCamara() { d->filters.camaras->fill(); }
void TF_RMapaRegistroPHV6::PreencheFiltroLote() { d->filters.lotes->fill(); }
void TF_RMapaRegistroPHV6::PreencheFiltroProcedencia() { d->filters.destinos->fill(); }

void TF_RMapaRegistroPHV6::B_VisualizaClick(QObject *sender)
{
    framework::TCF_Print_Form7::B_VisualizaClick(sender);

    // These calls set the flags and lists bound below and printed as captions. Run after the
    // binds, they would leave the query with the flags of the previous click.
    PreencheFiltroCamara();
    PreencheFiltroLote();
    PreencheFiltroProcedencia();

    db::DataSet &relatorio = d->Relatorio.data;
    relatorio.close();
    db::Query &q = d->Relatorio.query;
    q.setParam(kLineBind, asFloat(d->ui.DBLookupComboBoxLinha->keyValue()));
    q.setParam(kSlaughterDateBind, asDate(d->ui.cxDateEditDataAbate->date()));
    // With no radio button checked this binds -1.
    q.setParam(kSituacaoBind, asInteger(rgSituacaoItemIndex()));
    q.setParam(kFilterDestinosBind, asInteger(d->filtrarProcedencia));
    q.setParam(kFilterLotsBind, asInteger(d->filtrarLote));
    q.setParam(kFilterChambersBind, asInteger(d->filtrarCamara));
    reopenDataSet(relatorio);

    // No check of the result: an empty report previews and prints as one blank page.
    PreviewOptions preview;
    preview.outline = false;
    preview.thumbnails = true;
    // Called with a path if the user exports from the preview. It captures the window, which must
    // still exist at that moment.
    preview.exportWorkbook = [this](const QString &path) { exportWorkbook(*this, path); };
    preview.author = d->connection.param(QStringLiteral("User_Name"));
    preview.exportName = framework::TCF_Preview7::exportBaseName(
        QStringLiteral("R10"), d->ui.DBLookupComboBoxLinha->currentText(), d->ui.cxDateEditDataAbate->date());
    // The sender decides between preview and printing; everything before this line is the same for
    // both buttons.
    previewOrPrint(*this, sender, *d->ppRelatorio, preview);
}

void TF_RMapaRegistroPHV6::ppRelatorioBeforePrint()
{
    readLogoOnce(d->ppRelatorio->element(kLogoImage), d->connection);
    // The captions come from the lists the click computed, not from the edit boxes, so they match
    // the flags that were bound.
    d->ppRelatorio->element(kChambersFilterLabel).setCaption(d->listaCamaraFiltro);
    d->ppRelatorio->element(kLotsFilterLabel).setCaption(d->listaLoteFiltro);
    d->ppRelatorio->element(kDestinosFilterLabel).setCaption(d->listaProcedenciaFiltro);
    // rebuild() compares filters and nothing else, so without this call a second run with the same
    // selection would keep the rows written by the first.
    d->legendas.startRun();
}

void TF_RMapaRegistroPHV6::ppHeaderBand1BeforePrint()
{
    // Caption and value are switched together, so neither prints without the other.
    d->ppRelatorio->element(kIssuedVariable).setVisible(d->ImprimiDataEmissao);
    d->ppRelatorio->element(kIssuedCaptionLabel).setVisible(d->ImprimiDataEmissao);
}

void TF_RMapaRegistroPHV6::ppGroupHeaderBand1BeforePrint()
{
    // Runs once per chamber opening, before its header prints. Without the re-open the header
    // would list the lots of the opening before it.
    d->Lotes.data.close();
    d->setOpeningParams(d->Lotes.query, rgSituacaoItemIndex());
    reopenDataSet(d->Lotes.data);
}

void TF_RMapaRegistroPHV6::ppDetailBand1BeforePrint()
{
    // Read once, so that the half carcasses and their totals are bound to the same situation.
    const int situacao = rgSituacaoItemIndex();
    // Both data sets feed sub-reports inside this band and must hold the new opening's rows before
    // the band is laid out.
    d->RelatorioItem.data.close();
    d->setOpeningParams(d->RelatorioItem.query, situacao);
    reopenDataSet(d->RelatorioItem.data);

    d->Total.data.close();
    d->setOpeningParams(d->Total.query, situacao);
    reopenDataSet(d->Total.data);
}

void TF_RMapaRegistroPHV6::ppDetailBand5BeforePrint()
{
    // Text in ANOMALIAS gives white on red; a value of blanks alone counts as no anomaly and gives
    // black on white.
    const bool anomalia = hasTextBesidesBlanks(d->RelatorioItem.data.value(QStringLiteral("ANOMALIAS")).toString());
    // Both colours are set for each half carcass because the elements are reused: without the
    // white and black branch, the halves after the first anomalous one would stay red.
    d->ppRelatorio->element(kHalfConformeParaShape).setFillColor(anomalia ? QColor(Qt::red) : QColor(Qt::white));
    d->ppRelatorio->element(kHalfConformeParaText).setFontColor(anomalia ? QColor(Qt::white) : QColor(Qt::black));
}

void TF_RMapaRegistroPHV6::ppSummaryBand2BeforePrint()
{
    PreencheLegendas();
    d->Legenda.data.close();
    // The legend is bound to the opening and chamber alone, without situation or filter flags,
    // which is why setOpeningParams() is not used.
    const db::DataSet &row = d->Relatorio.data;
    d->Legenda.query.setParam(kChamberOpeningBind, asFloat(row.value(QStringLiteral("Id_Historico_Abertura_Camara"))));
    d->Legenda.query.setParam(kChamberBind, asFloat(row.value(QStringLiteral("id_camara"))));
    reopenDataSet(d->Legenda.data);
}

void TF_RMapaRegistroPHV6::ppSummaryBand1BeforePrint()
{
    // The chambers' totals normally write the lists first, but a run in which no totals
    // print (their statement counts halves by final destination, the report by pH
    // destination) would otherwise read what an earlier run left. Free when written.
    PreencheLegendas();
    // Nothing is bound here: the statement reads the lists PreencheLegendas() has just ensured, so
    // it must be opened after that call. With no rows the whole sub-report, title included, is
    // hidden.
    reopenDataSet(d->LegendaAnomalias.data);
    d->ppRelatorio->element(kReasonsSubReport).setVisible(!d->LegendaAnomalias.data.isEmpty());
}

void TF_RMapaRegistroPHV6::PreencheLegendas()
{
    // Line, date and situation are read from the controls, the flags from the last click.
    // rebuild() compares all six fields, so equal values from one chamber to the next are what
    // spare the repeated writes.
    AnomalyFilter filter;
    filter.idLinhaProducao = d->ui.DBLookupComboBoxLinha->keyValue().toDouble();
    filter.dataAbate = d->ui.cxDateEditDataAbate->date();
    filter.situacao = rgSituacaoItemIndex();
    filter.filtrarProcedencia = d->filtrarProcedencia;
    filter.filtrarLote = d->filtrarLote;
    filter.filtrarCamara = d->filtrarCamara;
    d->legendas.rebuild(filter);
}

} // namespace voran::reports::r10
