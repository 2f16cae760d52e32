#pragma once

namespace voran::db {
class Connection;
class DataSet;
} // namespace voran::db

namespace voran::framework {
class DBLookupComboBox;
}

// The production-line lookup both report windows open when they show.
namespace voran::reports {

// Opens the line list (running its query) and chooses its first row: the lookup's key
// becomes that row's ID_LINHA_PRODUCAO read as a floating-point number, 0 when the list
// is empty (the lookup then shows nothing). The lookup must already list `lines`.
void openLineList(framework::DBLookupComboBox &lookup, db::DataSet &lines);

// The issue-date switch of the company of the current row of `lines` (CODIGO_EMPRESA):
// true exactly when VORAN_PEC.PARAMETROS.DATA_EMISSAO_RELATORIO of that company reads
// 1; a missing row or a null reads 0. Database errors pass to the caller.
bool readIssueDateSwitch(db::Connection &connection, const db::DataSet &lines);

} // namespace voran::reports
