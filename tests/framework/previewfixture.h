#pragma once

#include "platform/db/dataset.h"
#include "platform/engine/report.h"

#include <memory>

namespace voran::test {

// A list report: a row per detail band (10 mm), a group per letter starting a new page,
// 25 rows to a page, "Página N de M" in the footer.
inline std::unique_ptr<engine::Report> listReport()
{
    static const char *json = R"({
  "name": "lista", "pipelines": ["main"], "pipeline": "main",
  "page": {"paper": "A4", "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},
  "bands": [
    {"name": "hdr", "kind": "pageHeader", "height": 10, "elements": [
      {"name": "title", "kind": "label", "caption": "Lista de carcaças", "left": 0, "top": 0, "width": 80, "height": 5}]},
    {"name": "det", "kind": "detail", "height": 10, "elements": [
      {"name": "val", "kind": "dbText", "field": "V", "left": 20, "top": 0, "width": 60, "height": 5}]},
    {"name": "ftr", "kind": "pageFooter", "height": 10, "elements": [
      {"name": "pg", "kind": "systemVariable", "variable": "pageNofM", "left": 100, "top": 0, "width": 90, "height": 5, "align": "right"}]}
  ],
  "groups": [
    {"name": "grp", "field": "G", "newPage": true, "outline": true,
     "header": {"name": "gh", "height": 10, "elements": [
       {"name": "gtxt", "kind": "dbText", "field": "G", "left": 0, "top": 0, "width": 20, "height": 5}]},
     "footer": {"name": "gf", "height": 0}}
  ]
})";
    return engine::Report::fromJson(QByteArray(json), QStringLiteral("lista.json"));
}

// rows rows, a new group letter every perGroup rows; row i reads "carcaça i".
inline db::DataSet listRows(int rows, int perGroup)
{
    std::vector<db::Value> cells;
    for (int i = 1; i <= rows; ++i) {
        cells.push_back(db::Value::fromText(QStringLiteral("carcaça %1").arg(i)));
        cells.push_back(db::Value::fromText(QStringLiteral("Câmara %1").arg((i - 1) / perGroup + 1)));
    }
    db::DataSet ds;
    ds.reset({{QStringLiteral("V"), db::Value::Kind::WideText}, {QStringLiteral("G"), db::Value::Kind::WideText}},
             std::move(cells));
    return ds;
}

} // namespace voran::test
