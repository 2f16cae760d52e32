/*
 * Supplies the session's current time, which a valid statement time pins.
 */
#include "dialectsession.h"

namespace voran::oradialect {

QDateTime Session::sysdate() const
{
    if (statementTime.isValid())
        return statementTime;
    QDateTime now = (clock ? clock() : QDateTime::currentDateTime()).addMSecs(clockOffsetMs);
    QTime t = now.time();
    // Cut milliseconds only after adding the offset; an Oracle DATE holds whole seconds.
    now.setTime(QTime(t.hour(), t.minute(), t.second()));
    return now;
}

} // namespace voran::oradialect
