/*
 * Rebuilds the last report run as three workbook sheets by opening the run's statements again with
 * the same bound values. The window's list of chamber openings leads: its provider query supplies
 * the connection and the filter values, and each of its rows supplies the ids for that opening's
 * detail statements. The header is gathered separately from the window's controls and filter
 * lists, and the export joins both parts and hands them to the workbook writer. A run must have
 * filled the window's list first, or building the sheets throws.
 */
#include "xlsxexport.h"
#include "r10elements.h"

#include "U_RMapaRegistroPHV6.h"

#include "reports/common/selection.h"
#include "reports/common/sqlresource.h"
#include "reports/common/workbook.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "framework/dateedit.h"
#include "framework/dblookupcombobox.h"

#include <QGroupBox>
#include <QRadioButton>

#include <functional>
#include <stdexcept>

namespace voran::reports::r10 {

namespace {

using xlsx::cell;
using xlsx::CellKind;

// The params callback receives the query to bind on; its empty default serves a statement that
// takes no parameters, such as qLegendaAnomalias.
db::DataSet openStatement(db::Connection &connection, const char *statement,
                          const std::function<void(db::Query &)> &params = {})
{
    return openSqlResource(connection, QStringLiteral(":/r10/sql/%1.sql").arg(QLatin1String(statement)), params);
}

} // namespace

QList<xlsx::Sheet> workbookSheets(const TF_RMapaRegistroPHV6 &window)
{
    // The window is const here, so its rows are read by index and its cursor stays where the user
    // left it.
    const db::DataSet &relatorio = window.cds_Relatorio();
    // The provider is tested before it is dereferenced below. An open list with no rows passes:
    // the pH and totals sheets then have columns but no rows.
    if (!relatorio.provider() || !relatorio.isOpen())
        throw std::runtime_error("Nenhum relatório gerado para exportar.");
    const db::Query &main = *relatorio.provider();
    db::Connection &connection = main.connection();
    // The values the run's statements took: those the click gave the main statement.
    const db::Value situacao = main.param(QStringLiteral("SITUACAO"));
    const db::Value filtrarProcedencia = main.param(QStringLiteral("FILTRARPROCEDENCIA"));
    const db::Value filtrarLote = main.param(QStringLiteral("FILTRARLOTE"));

    // Opens one detail statement for the opening at a 0-based row of relatorio. The two ids change
    // with the row, while the three filter values are the same for the whole run.
    auto openingStatement = [&](const char *statement, int opening) {
        return openStatement(connection, statement, [&](db::Query &q) {
            q.setParam(kChamberOpeningBind,
                       asFloat(relatorio.valueAt(
                           opening, relatorio.fieldIndex(QStringLiteral("id_historico_abertura_camara")))));
            q.setParam(kChamberBind,
                       asFloat(relatorio.valueAt(opening, relatorio.fieldIndex(QStringLiteral("id_camara")))));
            q.setParam(kSituacaoBind, situacao);
            q.setParam(kFilterDestinosBind, filtrarProcedencia);
            q.setParam(kFilterLotsBind, filtrarLote);
        });
    };

    xlsx::Sheet ph;
    ph.name = QStringLiteral("pH");
    // Cells are matched to columns by position, so this list and the row appended in the loop must
    // change together: eleven of each. PROCEDENCIA fills "Habilitação", NUMERO_DIA fills "SISBOV"
    // and STATUS fills "Conforme Para".
    ph.columns = {{QStringLiteral("Câmara"), CellKind::Text},
                  {QStringLiteral("Lote"), CellKind::Integer},
                  {QStringLiteral("Seq."), CellKind::Integer},
                  {QStringLiteral("Banda"), CellKind::Text},
                  {QStringLiteral("Habilitação"), CellKind::Text},
                  {QStringLiteral("SISBOV"), CellKind::Text},
                  {QStringLiteral("pH"), CellKind::Decimal2},
                  {QStringLiteral("Conforme Para"), CellKind::Text},
                  {QStringLiteral("Motivo Desclassificação"), CellKind::Text},
                  {QStringLiteral("Início Coleta"), CellKind::DateTimeSeconds},
                  {QStringLiteral("Final Coleta"), CellKind::DateTimeSeconds}};
    xlsx::Sheet totals;
    totals.name = QStringLiteral("Totais");
    totals.columns = {{QStringLiteral("Câmara"), CellKind::Text},
                      {QStringLiteral("Status"), CellKind::Text},
                      {QStringLiteral("Quantidade"), CellKind::Integer}};

    const int openings = relatorio.recordCount();
    for (int opening = 0; opening < openings; ++opening) {
        // These three values belong to the opening, not to the item; they are read once and
        // repeated on each of its rows.
        const QVariant camara = cell(relatorio, opening, QStringLiteral("DESCRICAO_CAMARA"));
        const QVariant inicio = cell(relatorio, opening, QStringLiteral("DATA_INICIO_COLETA"));
        const QVariant fim = cell(relatorio, opening, QStringLiteral("DATA_FIM_COLETA"));
        const db::DataSet items = openingStatement("Q_RelatorioItem", opening);
        for (int r = 0; r < items.recordCount(); ++r)
            ph.rows.append({camara, cell(items, r, QStringLiteral("LOTE")),
                            cell(items, r, QStringLiteral("SEQUENCIAL")), cell(items, r, QStringLiteral("BANDA")),
                            cell(items, r, QStringLiteral("PROCEDENCIA")), cell(items, r, QStringLiteral("NUMERO_DIA")),
                            cell(items, r, QStringLiteral("VALOR_PH")), cell(items, r, QStringLiteral("STATUS")),
                            cell(items, r, QStringLiteral("ANOMALIAS")), inicio, fim});

        // A chamber's footer prints after its last opening, with that opening's totals.
        const bool lastOfChamber = opening + 1 == openings
            || cell(relatorio, opening + 1, QStringLiteral("ID_CAMARA"))
                != cell(relatorio, opening, QStringLiteral("ID_CAMARA"));
        // With ID_CAMARA 5, 5, 7 the rows 1 and 2 get totals and row 0 is skipped. This counts on
        // the openings of a chamber being adjacent: 5, 7, 5 would give three blocks. The test for
        // the final row comes first, so no row past the end is read.
        if (!lastOfChamber)
            continue;
        const db::DataSet total = openingStatement("Q_Total", opening);
        for (int r = 0; r < total.recordCount(); ++r)
            totals.rows.append(
                {camara, cell(total, r, QStringLiteral("STATUS")), cell(total, r, QStringLiteral("QUANTIDADE"))});
    }

    // The reasons read the anomaly list the run wrote last.
    xlsx::Sheet reasons;
    reasons.name = QStringLiteral("Motivos");
    reasons.columns = {{QStringLiteral("Código"), CellKind::Integer},
                       {QStringLiteral("Descrição"), CellKind::Text},
                       {QStringLiteral("Quantidade"), CellKind::Integer}};
    const db::DataSet motivos = openStatement(connection, "qLegendaAnomalias");
    qint64 sum = 0;
    for (int r = 0; r < motivos.recordCount(); ++r) {
        reasons.rows.append({cell(motivos, r, QStringLiteral("CODIGO")), cell(motivos, r, QStringLiteral("DESCRICAO")),
                             cell(motivos, r, QStringLiteral("QTDE"))});
        // A count that does not convert to a number adds 0, and a fraction is dropped.
        sum += qint64(cell(motivos, r, QStringLiteral("QTDE")).toDouble());
    }
    // The footer has one cell for each column, so the empty one keeps the sum under "Quantidade".
    // With no reasons there is no total line.
    if (!motivos.isEmpty())
        reasons.footer.append({QStringLiteral("Total"), QVariant(), sum});
    return {ph, totals, reasons};
}

xlsx::RunHeader runHeader(const TF_RMapaRegistroPHV6 &window)
{
    QString situacao;
    // Button texts may carry "&" as the keyboard mnemonic mark, so "&Todas" is written as "Todas".
    // With no button checked the text stays empty and the filter line is left out below.
    for (const QRadioButton *choice : window.rgSituacao()->findChildren<QRadioButton *>())
        if (choice->isChecked())
            situacao = choice->text().remove(QLatin1Char('&'));
    xlsx::RunHeader run = xlsx::runHeader(window.windowTitle(), window.DBLookupComboBoxLinha()->currentText(),
                                          window.cxDateEditDataAbate()->date(), window.listaProcedenciaFiltro(),
                                          window.listaLoteFiltro(), window.listaCamaraFiltro());
    if (!situacao.isEmpty())
        run.filters << QStringLiteral("Situação: %1").arg(situacao);
    return run;
}

void exportWorkbook(const TF_RMapaRegistroPHV6 &window, const QString &path)
{
    // Both arguments are complete before the writer is entered, so a missing run or a database
    // error throws before the file is touched.
    xlsx::writeWorkbook(workbookSheets(window), path, runHeader(window));
}

} // namespace voran::reports::r10
