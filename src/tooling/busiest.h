#pragma once

#include <QDate>

#include <optional>

namespace voran::db {
class Connection;
}

namespace voran::tooling {

struct LineAndDate
{
    double line = 0;
    QDate date;
    qint64 registrations = 0;
};

// The production line and slaughter date with the most slaughter registrations among
// the lines the line lookup offers (active, process "M", a company the user may see);
// ties go to the lowest line, then the earliest date. Nothing when no line has any.
std::optional<LineAndDate> busiestLineAndDate(db::Connection &connection);

} // namespace voran::tooling
