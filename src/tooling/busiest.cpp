/*
 * Finds the production line and day with the most slaughter records by having the database count
 * and rank them in one query; the connection must already hold an open session.
 */
#include "busiest.h"

#include "platform/db/dataset.h"
#include "platform/db/query.h"

namespace voran::tooling {

std::optional<LineAndDate> busiestLineAndDate(db::Connection &connection)
{
    db::Query query(connection);
    // Sorting on line and date as well makes runs over the same data pick the same pair.
    query.setSql(QStringList{
        "SELECT OC.ID_LINHA_PRODUCAO, R.DATA_ABATE, COUNT(*) REGISTROS",
        "  FROM VORAN_PEC.REGISTRO_ABATE R",
        "  JOIN VORAN_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE",
        "  JOIN VORAN_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO",
        "  JOIN VORAN_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = OC.ID_LINHA_PRODUCAO",
        " WHERE LP.ATIVA = 1",
        "   AND LP.TIPO_PROCESSO = 'M'",
        "   AND VORAN.PERMISSAO_EMPRESA(LP.CODIGO_EMPRESA) = 1",
        " GROUP BY OC.ID_LINHA_PRODUCAO, R.DATA_ABATE",
        " ORDER BY REGISTROS DESC, OC.ID_LINHA_PRODUCAO, R.DATA_ABATE",
    });
    db::DataSet rows = query.open();
    // With GROUP BY, no matching record means no row at all, not a row with count 0.
    if (rows.isEmpty())
        return std::nullopt;
    rows.first();
    return LineAndDate{rows.value(0).toDouble(), rows.value(1).toDateTime().date(), rows.value(2).toInt64()};
}

} // namespace voran::tooling
