#include "linhaproducao.h"

#include "reopendataset.h"

#include "framework/dblookupcombobox.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"

namespace voran::reports {

void openLineList(framework::DBLookupComboBox &lookup, db::DataSet &lines)
{
    reopenDataSet(lines);
    lines.first();
    const double key = lines.isEmpty() ? 0.0 : lines.value(QStringLiteral("ID_LINHA_PRODUCAO")).toDouble();
    lookup.setKeyValue(key);
}

bool readIssueDateSwitch(db::Connection &connection, const db::DataSet &lines)
{
    db::Query query(connection);
    query.setSql(QStringList{QStringLiteral("select data_emissao_relatorio"),
                             QStringLiteral("  from voran_pec.parametros"),
                             QStringLiteral("  where codigo_empresa = :codigo_empresa")});
    const db::Value company =
        lines.isOpen() && !lines.isEmpty() ? lines.value(QStringLiteral("codigo_empresa")) : db::Value();
    query.setParam(QStringLiteral("CODIGO_EMPRESA"), db::Value::fromDouble(company.toDouble())); // no line: 0
    db::DataSet rows = query.open();
    if (rows.isEmpty())
        return false;
    rows.first();
    return rows.value(0).toDouble() == 1.0;
}

} // namespace voran::reports
