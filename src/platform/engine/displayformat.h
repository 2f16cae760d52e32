#pragma once

#include "platform/db/formatsettings.h"
#include "platform/db/value.h"

#include <QDateTime>
#include <QString>

namespace voran::engine {

// Display formats as the suite's templates write them, rendered with the library's
// number and date settings: number masks such as "#,0;-#,0" or "#,0.00;-#,0.00"
// (sections for positive;negative;zero, '0' and '#' digits, ',' grouping, '.'
// decimal point, quoted literals) and date masks such as "dd/mm/yyyy hh:nn:ss"
// (d, dd, m, mm, mmm, mmmm, yy, yyyy, h, hh, n, nn, s, ss, z, zzz; 'm' right after
// an hour means minutes).
class DisplayFormat
{
public:
    // A value through its format; an empty format gives the default conversion of
    // the value's kind. A format that does not suit the kind (a date mask on text)
    // is ignored.
    static QString format(const db::Value &value, const QString &format, const FormatSettings &settings);

    static QString formatNumber(double value, const QString &format, const FormatSettings &settings);
    static QString formatDateTime(const QDateTime &value, const QString &format, const FormatSettings &settings);
    // Without a format: numbers in their shortest exact form with the decimal comma,
    // a date alone at midnight, otherwise date and time; text as it is.
    static QString defaultText(const db::Value &value, const FormatSettings &settings);
};

} // namespace voran::engine
