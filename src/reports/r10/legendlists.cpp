/*
 * Copies the destinations and anomaly codes found by a query into a shared list table, under two
 * keys. rebuild() clears both keys, reads the whole result into memory and inserts it in batches,
 * going row by row through a batch that fails. The filter of the last complete write is
 * remembered, and an equal one returns early until startRun() forgets it.
 */
#include "legendlists.h"
#include "r10elements.h"

#include "session/U_VORAN7.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "reports/common/legenditems.h"
#include "reports/common/sqlresource.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace voran::reports::r10 {

namespace {

// Values of CHAVE. The second also tells replayRowByRow() whose errors to drop.
constexpr int kKeyDestinos = 5;
constexpr int kKeyAnomalias = 6;

struct Row
{
    int key;
    QString text;
};

// For rows = 2 the lines after the INSERT are "SELECT :CHAVE0, :HABILITACAO0, :QTDE0 FROM DUAL"
// and "UNION ALL SELECT :CHAVE1, ...". rows must be at least 1, or the INSERT has no source.
QString batchStatement(int rows)
{
    QStringList lines{QStringLiteral("INSERT INTO VORAN.CLAUSULA_IN (CHAVE, CARACTER, NUMERO)")};
    for (int i = 0; i < rows; ++i)
        lines << QStringLiteral("%1SELECT :CHAVE%2, :HABILITACAO%2, :QTDE%2 FROM DUAL")
                     .arg(i == 0 ? QString() : QStringLiteral("UNION ALL "))
                     .arg(i);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

struct LegendLists::Private
{
    db::Connection *connection = nullptr;
    // Empty means the lists cannot be relied on: no write yet in this run, or one that ended in an
    // error.
    std::optional<AnomalyFilter> writtenThisRun;
    // Each row takes three binds, so a full batch of 200 binds 600 values.
    int batchSize = 200;
    int statements = 0;

    std::vector<Row> readAnomalias(const AnomalyFilter &filter)
    {
        db::Query query(*connection);
        query.setSql(sqlLines(QStringLiteral(":/r10/sql/Q_Anomalias.sql")));
        query.setParam(kLineBind, db::Value::fromDouble(filter.idLinhaProducao));
        // An invalid date is bound as a null value.
        query.setParam(kSlaughterDateBind,
                       filter.dataAbate.isValid() ? db::Value::fromDate(filter.dataAbate) : db::Value());
        query.setParam(kSituacaoBind, db::Value::fromInt32(filter.situacao));
        query.setParam(kFilterDestinosBind, db::Value::fromInt32(filter.filtrarProcedencia));
        query.setParam(kFilterLotsBind, db::Value::fromInt32(filter.filtrarLote));
        query.setParam(kFilterChambersBind, db::Value::fromInt32(filter.filtrarCamara));
        db::DataSet rows = query.open();
        ++statements;

        const int sigla = rows.fieldIndex(QStringLiteral("SIGLA"));
        const int anomalias = rows.fieldIndex(QStringLiteral("ANOMALIAS"));
        std::vector<Row> out;
        // Room for one destination and one code per record; merely a hint, since records with more
        // codes let the vector grow.
        out.reserve(size_t(rows.recordCount()) * 2);
        for (rows.first(); !rows.eof(); rows.next()) {
            // Each record adds a destination row, and one more row per code: two codes make three
            // rows. Repeats are kept, each inserted with quantity 1.
            out.push_back({kKeyDestinos, rows.value(sigla).toString()});
            const db::Value &codes = rows.value(anomalias);
            if (!codes.isNull()) {
                for (const QString &item : splitLegendItems(codes.toString()))
                    out.push_back({kKeyAnomalias, item});
            }
        }
        return out;
    }

    void insertBatch(const Row *rows, int count)
    {
        db::Query insert(*connection);
        insert.setSql(batchStatement(count));
        for (int i = 0; i < count; ++i) {
            // The numbered names must match those batchStatement() writes, counting from 0.
            insert.setParam(QStringLiteral("CHAVE%1").arg(i), db::Value::fromInt32(rows[i].key));
            insert.setParam(QStringLiteral("HABILITACAO%1").arg(i), db::Value::fromText(rows[i].text));
            insert.setParam(QStringLiteral("QTDE%1").arg(i), db::Value::fromDouble(1));
        }
        insert.execSql();
        ++statements;
    }

    // The single-row rules: a destination's error goes on, an anomaly code's is lost.
    void replayRowByRow(const Row *rows, int count)
    {
        for (int i = 0; i < count; ++i) {
            // Counted before the insert, so failed rows count too. insertBatch() counts after
            // success, so a failed batch of 200 adds up to 200, not 201.
            ++statements;
            if (rows[i].key == kKeyAnomalias) {
                try {
                    InsereItemLegenda(*connection, rows[i].key, rows[i].text, 1);
                } catch (const std::exception &) {
                }
            } else {
                // An error here leaves rebuild() before the filter is stored, so the next request
                // starts over.
                InsereItemLegenda(*connection, rows[i].key, rows[i].text, 1);
            }
        }
    }
};

LegendLists::LegendLists(db::Connection &connection)
    : d(std::make_unique<Private>())
{
    d->connection = &connection;
}

LegendLists::~LegendLists() = default;

void LegendLists::startRun() { d->writtenThisRun.reset(); }

bool LegendLists::rebuild(const AnomalyFilter &filter)
{
    if (d->writtenThisRun && *d->writtenThisRun == filter)
        return false;
    // Forgotten before the deletes: if a later step throws, the half-written lists are not taken
    // for complete.
    d->writtenThisRun.reset();
    d->statements = 0;

    session::DeleteClausulaIn(*d->connection, kKeyDestinos);
    session::DeleteClausulaIn(*d->connection, kKeyAnomalias);
    d->statements += 2;

    const std::vector<Row> rows = d->readAnomalias(filter);
    // 450 rows at batch size 200 go in as 200, 200 and 50. No rows means no insert, and the empty
    // lists still count as written.
    for (size_t start = 0; start < rows.size(); start += size_t(d->batchSize)) {
        const int count = int(std::min(rows.size() - start, size_t(d->batchSize)));
        try {
            d->insertBatch(rows.data() + start, count);
        } catch (const std::exception &) {
            // One statement: nothing of the batch was kept.
            d->replayRowByRow(rows.data() + start, count);
        }
    }
    d->writtenThisRun = filter;
    return true;
}

int LegendLists::statementsOfLastRebuild() const { return d->statements; }

// At least 1, because the loop in rebuild() advances by this value and would not end with 0.
void LegendLists::setBatchSize(int rows) { d->batchSize = std::max(1, rows); }

void LegendLists::InsereItemLegenda(db::Connection &connection, int chave, const QString &texto, double quantidade)
{
    db::Query insert(connection);
    insert.setSql(QStringList{
        QStringLiteral("INSERT INTO VORAN.CLAUSULA_IN (CHAVE, CARACTER, NUMERO)"),
        QStringLiteral("VALUES (:CHAVE, :HABILITACAO, :QTDE)"),
    });
    insert.setParam(QStringLiteral("CHAVE"), db::Value::fromInt32(chave));
    insert.setParam(QStringLiteral("HABILITACAO"), db::Value::fromText(texto));
    insert.setParam(QStringLiteral("QTDE"), db::Value::fromDouble(quantidade));
    insert.execSql();
}

} // namespace voran::reports::r10
