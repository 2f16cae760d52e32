#pragma once

#include <QString>
#include <QStringList>

namespace voran::reports {

// Splits a legend text (a status or an anomaly list as the database functions return
// it) into items the way the suite's comma-text lists read: comma as delimiter, double
// quote as quote character, any character with code 1..32 also separating.
//   "10, 20"  -> 10, 20          "10 20" -> 10, 20
//   "10,,20"  -> 10, "", 20      "10,"   -> 10, ""
//   "\"a,b\"" -> a,b             "\"a\"\"b\"" -> a"b
// Blank text gives no item. A NUL character ends the text; an unterminated quote takes
// the rest of the text.
QStringList splitLegendItems(const QString &text);

} // namespace voran::reports
