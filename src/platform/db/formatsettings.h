#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>

namespace voran {

// The library-wide conversion settings behind every default date/number <-> text
// conversion: the suite's Brazilian conventions whatever the machine's locale.
struct FormatSettings
{
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy"); // Qt pattern of "dd/mm/yyyy"
    QString longTimeFormat = QStringLiteral("hh:mm:ss");

    static FormatSettings &library();

    // Default conversions: shortest exact form, decimal comma, no grouping.
    QString formatFloat(double value) const;
    // Date alone at midnight, else date and time.
    QString formatDateTime(const QDateTime &value) const;
    QString formatDate(const QDate &value) const;
    // Accepts the decimal separator (and no grouping); *ok false on bad text.
    double parseFloat(const QString &text, bool *ok) const;
    QDate parseDate(const QString &text, bool *ok) const;
    // Fixed decimals with optional grouping ("1.234.567,50").
    QString formatFixed(double value, int decimals, bool grouping) const;
};

} // namespace voran
