/*
 * Turns the window's last run into a workbook with three sheets: half carcasses, summary and
 * legends. Chamber and summary rows come from the window's own data sets, while the half carcasses
 * and legends are queried again on the same connection. The legend statements depend on the filter
 * lists the run left behind, so the export has to follow a run that reached its summary. The
 * sheets and the run's header are then handed to the shared workbook writer.
 */
#include "xlsxexport.h"
#include "r08elements.h"

#include "U_RMapeamentoCamaraResfriamentoV6.h"

#include "reports/common/selection.h"
#include "reports/common/sqlresource.h"
#include "reports/common/workbook.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/engine/element.h"
#include "platform/engine/report.h"
#include "framework/dateedit.h"
#include "framework/dblookupcombobox.h"

#include <QPlainTextEdit>

#include <stdexcept>

namespace voran::reports::r08 {

namespace {

using xlsx::cell;
using xlsx::CellKind;

// Opens a data set of its own, separate from the window's. Without `params` no binds are set,
// which is how the legend statements are opened.
db::DataSet openStatement(db::Connection &connection, const char *statement,
                          const std::function<void(db::Query &)> &params = {})
{
    return openSqlResource(connection, QStringLiteral(":/r08/sql/%1.sql").arg(QLatin1String(statement)), params);
}

// "1001 - Câmara 1" → "Câmara 1": the number has a column of its own.
QVariant chamberDescription(const QVariant &camara, const QVariant &numero)
{
    const QString text = camara.toString();
    // For number 1001 the prefix is "1001 - ", seven characters, and "Câmara 1" remains. The null
    // check matters because a null number would give the prefix " - " and could cut a text that
    // begins that way.
    const QString prefix = numero.toString() + QStringLiteral(" - ");
    if (!numero.isNull() && text.startsWith(prefix))
        return text.mid(prefix.size());
    return camara;
}

// "1001 - Câmara 1" → 1001 and "Câmara 1", the chamber as the half-carcass sheet
// shows it; a text without a number keeps it all as the name.
std::pair<QVariant, QVariant> splitChamber(const QVariant &camara)
{
    const QString text = camara.toString();
    // Splits at the first " - ", so "1001 - Câmara - 2" gives 1001 and "Câmara - 2". A position of
    // -1 (no dash) or 0 (nothing before it) leaves isNumber false, and so does a text such as
    // "Câmara - 2", whose left part is no number.
    const qsizetype dash = text.indexOf(QStringLiteral(" - "));
    bool isNumber = false;
    const qint64 numero = dash > 0 ? text.left(dash).trimmed().toLongLong(&isNumber) : 0;
    if (!isNumber)
        return {QVariant(), camara};
    // Skips the three characters of " - ": with the dash at 4, the name starts at 7.
    return {numero, text.mid(dash + 3)};
}

// Adds whole numbers, dropping any decimals of a value. An empty cell converts to 0, so 2, empty
// and 3 give 5, and a data set without rows gives 0.
QVariant sumOf(const db::DataSet &data, const QString &field)
{
    qint64 total = 0;
    for (int r = 0; r < data.recordCount(); ++r)
        total += qint64(cell(data, r, field).toDouble());
    return total;
}

} // namespace

QList<xlsx::Sheet> workbookSheets(const TF_RMapeamentoCamaraResfriamentoV6 &window)
{
    const db::DataSet &relatorio = window.cds_Relatorio();
    // Also guards the next step: the connection is taken from the provider, so it must exist.
    if (!relatorio.provider() || relatorio.isEmpty())
        throw std::runtime_error("Nenhum relatório gerado para exportar.");
    db::Connection &connection = relatorio.provider()->connection();
    // The switches the click computed, bound again so that the half-carcass lists are filtered as
    // in the printed run.
    const db::Value filtrarProcedencia = db::Value::fromDouble(window.filtrarProcedencia());
    const db::Value filtrarLote = db::Value::fromDouble(window.filtrarLote());
    // Taken from the report, where the click stored the choice. Changing the check box after the
    // run does not alter the workbook.
    const bool conformePara = window.ppRel().element(kSummaryConformeParaRegion).isVisible();

    xlsx::Sheet halves;
    halves.name = QStringLiteral("Meias Carcaças");
    halves.columns = {{QStringLiteral("Câmara"), CellKind::Integer},
                      {QStringLiteral("Descrição da Câmara"), CellKind::Text},
                      {QStringLiteral("Data Fechamento"), CellKind::DateTime},
                      {QStringLiteral("Maturação"), CellKind::Text},
                      {QStringLiteral("Lote"), CellKind::Integer},
                      {QStringLiteral("Seq."), CellKind::Integer},
                      {QStringLiteral("Banda"), CellKind::Text},
                      {QStringLiteral("Habilitação"), CellKind::Text},
                      {QStringLiteral("SISBOV"), CellKind::Text},
                      {QStringLiteral("Motivo Desclassificação"), CellKind::Text},
                      {QStringLiteral("Conforme Para"), CellKind::Text}};

    // The chamber sections break on the chamber itself (two may share a number); each section's header opens the
    // list with its first row, and every row of the section prints that list.
    const int sections = relatorio.recordCount();
    // Groups neighbouring rows with the same ID_CAMARA: keys 7, 7, 9 give the ranges 0 to 2 and 2
    // to 3, with `end` excluded. Only adjacent rows are joined, so a key that came back later
    // would open a group of its own.
    for (int first = 0; first < sections;) {
        const QVariant camaraId = cell(relatorio, first, QStringLiteral("ID_CAMARA"));
        int end = first + 1;
        while (end < sections && cell(relatorio, end, QStringLiteral("ID_CAMARA")) == camaraId)
            ++end;
        // One query per group, bound from its first row just as the chamber header does in print.
        // Line and date come from that row, so later changes to the window's controls have no
        // effect here.
        const db::DataSet list = openStatement(connection, "Q_Classificado", [&](db::Query &q) {
            const int idCamara = relatorio.fieldIndex(QStringLiteral("ID_CAMARA"));
            const int idLinha = relatorio.fieldIndex(QStringLiteral("ID_LINHA_PRODUCAO"));
            const int dataAbate = relatorio.fieldIndex(QStringLiteral("DATA_ABATE"));
            const db::Value date = relatorio.valueAt(first, dataAbate);
            q.setParam(kChamberBind, asFloat(relatorio.valueAt(first, idCamara)));
            q.setParam(kLineBind, asFloat(relatorio.valueAt(first, idLinha)));
            q.setParam(kSlaughterDateBind, asDate(date));
            q.setParam(kFilterDestinosBind, filtrarProcedencia);
            q.setParam(kFilterLotsBind, filtrarLote);
        });
        // The list is written once for each chamber row of the group: two rows over a list of 40
        // halves give 80 sheet rows, differing only in the chamber's own columns.
        for (int section = first; section < end; ++section) {
            const QVariant numero = cell(relatorio, section, QStringLiteral("NUMERO_CAMARA"));
            const QVariant camara = cell(relatorio, section, QStringLiteral("CAMARA"));
            const QVariant fechamento = cell(relatorio, section, QStringLiteral("DATA_FECHAMENTO_CAMARA"));
            const QVariant maturacao = cell(relatorio, section, QStringLiteral("DESC_MATURACAO"));
            for (int r = 0; r < list.recordCount(); ++r) {
                halves.rows.append(
                    {numero, chamberDescription(camara, numero), fechamento, maturacao,
                     cell(list, r, QStringLiteral("SEQ_LOTE")), cell(list, r, QStringLiteral("SEQUENCIA_ABATE")),
                     cell(list, r, QStringLiteral("BANDA")), cell(list, r, QStringLiteral("CLASSIFICACAO")),
                     cell(list, r, QStringLiteral("NUMERO_DIA")), cell(list, r, QStringLiteral("ANOMALIAS")),
                     cell(list, r, QStringLiteral("STATUS"))});
            }
        }
        first = end;
    }

    // The summary as the run left it.
    const db::DataSet &resumo = window.cds_Resumo();
    xlsx::Sheet summary;
    summary.name = QStringLiteral("Resumo");
    summary.columns = {{QStringLiteral("Câmara"), CellKind::Integer},
                       {QStringLiteral("Descrição da Câmara"), CellKind::Text},
                       {QStringLiteral("Habilitação"), CellKind::Text}};
    // The optional column has to be matched in the rows and in the totals below. All three have
    // eight cells with it and seven without; a mismatch would shift the later values under the
    // wrong captions.
    if (conformePara)
        summary.columns.append({QStringLiteral("Conforme Para"), CellKind::Text});
    summary.columns.append({{QStringLiteral("Motivo Desclassificação"), CellKind::Text},
                            {QStringLiteral("Total"), CellKind::Integer},
                            {QStringLiteral("Desclassificadas Abate"), CellKind::Integer},
                            {QStringLiteral("Habilitadas p/ Exportação"), CellKind::Integer}});
    for (int r = 0; r < resumo.recordCount(); ++r) {
        // The summary's chamber is split from its text alone, while the half-carcass sheet has
        // NUMERO_CAMARA to go by.
        const auto [numero, nome] = splitChamber(cell(resumo, r, QStringLiteral("CAMARA")));
        QVariantList row{numero, nome, cell(resumo, r, QStringLiteral("CLASSIFICACAO_RASTREABILIDADE"))};
        if (conformePara)
            row << cell(resumo, r, QStringLiteral("STATUS"));
        row << cell(resumo, r, QStringLiteral("ANOMALIAS")) << cell(resumo, r, QStringLiteral("TOTAL_CAMARA"))
            << cell(resumo, r, QStringLiteral("DESCLASSIFICADOS")) << cell(resumo, r, QStringLiteral("CLASSIFICADOS"));
        summary.rows.append(row);
    }
    // The word stands in the integer column "Câmara", which the writer allows by writing a
    // non-numeric text as text. The nulls keep the sums under their own columns.
    QVariantList totals{QStringLiteral("Total"), QVariant(), QVariant()};
    if (conformePara)
        totals << QVariant();
    totals << QVariant() << sumOf(resumo, QStringLiteral("TOTAL_CAMARA"))
           << sumOf(resumo, QStringLiteral("DESCLASSIFICADOS")) << sumOf(resumo, QStringLiteral("CLASSIFICADOS"));
    // As a footer the totals stay outside the auto-filter, so filtering the rows does not hide
    // them.
    summary.footer.append(totals);

    // The legends read the filter lists the run's summary wrote.
    xlsx::Sheet legends;
    legends.name = QStringLiteral("Legendas");
    legends.columns = {{QStringLiteral("Legenda"), CellKind::Text}, {QStringLiteral("Descrição"), CellKind::Text}};
    struct Legend
    {
        const char *statement;
        QString title;
        bool printed;
    };
    // The array's order is the order on the sheet. When the run hid "Conforme Para", its legend is
    // skipped before its statement is opened.
    for (const Legend &legend : {Legend{"Q_Legenda", QStringLiteral("Legenda Habilitações"), true},
                                 Legend{"Q_ConformePara", QStringLiteral("Legenda Conforme Para"), conformePara},
                                 Legend{"Q_LegendaAnomallias", QStringLiteral("Legenda Anomalias"), true}}) {
        if (!legend.printed)
            continue;
        const db::DataSet rows = openStatement(connection, legend.statement);
        // The title is repeated on each row because the legends share one sheet, where the first
        // column can then be filtered by legend.
        for (int r = 0; r < rows.recordCount(); ++r)
            legends.rows.append({legend.title, cell(rows, r, QStringLiteral("DESCRICAO"))});
    }
    return {halves, summary, legends};
}

xlsx::RunHeader runHeader(const TF_RMapeamentoCamaraResfriamentoV6 &window)
{
    // The chambers are taken as typed in the window, without conversion: "2", a blank line and "5"
    // become "2, 5". With nothing typed, "<Todas>" stands in, the form the shared header function
    // expects for no filter.
    QStringList camaras;
    for (const QString &line : window.edtCamara()->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            camaras << line;
    return xlsx::runHeader(window.windowTitle(), window.DBLookupComboBoxLinha()->currentText(),
                           window.cxDateEditDataAbate()->date(), window.listaProcedenciaFiltro(),
                           window.listaLoteFiltro(),
                           camaras.isEmpty() ? QStringLiteral("<Todas>") : camaras.join(QStringLiteral(", ")));
}

void exportWorkbook(const TF_RMapeamentoCamaraResfriamentoV6 &window, const QString &path)
{
    // The sheets and the header are both complete before the writer starts, so an exception while
    // building them leaves the file at `path` untouched.
    xlsx::writeWorkbook(workbookSheets(window), path, runHeader(window));
}

} // namespace voran::reports::r08
