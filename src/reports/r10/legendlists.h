#pragma once

#include <QDate>
#include <QString>

#include <memory>

namespace voran::db {
class Connection;
}

namespace voran::reports::r10 {

// What Q_Anomalias runs with: the window's line, date, situation and filter flags.
struct AnomalyFilter
{
    double idLinhaProducao = 0;
    QDate dataAbate;
    int situacao = 2;
    int filtrarCamara = 0;
    int filtrarProcedencia = 0;
    int filtrarLote = 0;
    bool operator==(const AnomalyFilter &) const = default;
};

// Filter lists 5 (the destination of every half carcass of the report) and 6 (every
// anomaly code of every half carcass), one row each with NUMERO = 1, rebuilt from
// Q_Anomalias.
//
// Every chamber's totals ask for a rebuild, and each would write the same rows: they
// depend on the filter and on lists 2 to 4, none of which can change while a report is
// laid out. So one run writes the lists at its first request and keeps them for the
// rest of the run. Rows are written in batches of one statement each; a batch that
// fails is replayed row by row under the single-row rules (a destination's error ends
// the rebuild, an anomaly code's error loses only that code), so the table always ends
// as if every row had gone in on its own.
class LegendLists
{
public:
    explicit LegendLists(db::Connection &connection);
    ~LegendLists();
    LegendLists(const LegendLists &) = delete;
    LegendLists &operator=(const LegendLists &) = delete;

    // A report run starts: the next rebuild writes the lists again.
    void startRun();
    // Deletes lists 5 and 6 and writes them from Q_Anomalias run with filter, unless
    // this run already wrote them for the same filter. True when it wrote.
    bool rebuild(const AnomalyFilter &filter);

    // Statements executed by the last rebuild that wrote (deletes, query, inserts).
    int statementsOfLastRebuild() const;
    // Rows per insert statement (tests use small batches to exercise the replay).
    void setBatchSize(int rows);

    // The single-row insert (InsereItemLegenda): one row into VORAN.CLAUSULA_IN with
    // CHAVE, CARACTER and NUMERO. Errors pass to the caller.
    static void InsereItemLegenda(db::Connection &connection, int chave, const QString &texto, double quantidade);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace voran::reports::r10
