/*
 * Converts numbers and dates to and from text using the separators and patterns held in the
 * object's fields. Numbers pass through a plain dot form, with the decimal separator swapped in or
 * out around it. library() returns one shared, mutable instance, so a change made through it
 * affects later conversions there.
 */
#include "formatsettings.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace voran {

FormatSettings &FormatSettings::library()
{
    static FormatSettings settings;
    return settings;
}

QString FormatSettings::formatFloat(double value) const
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Up to 15 significant digits, trailing zeros dropped, like the suite's default conversion.
    QString s = QString::number(value, 'g', 15);
    if (s.contains(QLatin1Char('e'))) {
        const int exp = int(std::floor(std::log10(std::fabs(value))));
        if (exp > -5 && exp < 15)
            s = QString::number(value, 'f', qMax(0, 14 - exp));
    }
    if (s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // Swapped last, because the trimming above looks for a dot.
    s.replace(QLatin1Char('.'), decimalSeparator);
    return s;
}

QString FormatSettings::formatDate(const QDate &value) const
{
    return value.isValid() ? value.toString(shortDateFormat) : QString();
}

QString FormatSettings::formatDateTime(const QDateTime &value) const
{
    // The fields, not isValid(): a wall-clock time the machine's zone skips is still a date.
    if (!value.date().isValid() || !value.time().isValid())
        return {};
    if (value.time() == QTime(0, 0))
        return formatDate(value.date());
    return formatDate(value.date()) + QLatin1Char(' ') + value.time().toString(longTimeFormat);
}

double FormatSettings::parseFloat(const QString &text, bool *ok) const
{
    QString s = text.trimmed();
    // With a decimal comma, "1.234" is refused rather than guessed to be 1.234 or 1234.
    if (s.contains(QLatin1Char('.')) && decimalSeparator != QLatin1Char('.')) {
        if (ok)
            *ok = false;
        return 0.0;
    }
    // Replaces every separator, so "1,2,3" becomes "1.2.3" and fails to parse.
    s.replace(decimalSeparator, QLatin1Char('.'));
    bool good = false;
    const double v = QLocale::c().toDouble(s, &good);
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

QDate FormatSettings::parseDate(const QString &text, bool *ok) const
{
    const QDate d = QDate::fromString(text.trimmed(), shortDateFormat);
    if (ok)
        *ok = d.isValid();
    return d;
}

QString FormatSettings::formatFixed(double value, int decimals, bool grouping) const
{
    QString s = QString::number(std::fabs(value), 'f', decimals);
    // The sign depends on the rounded digits: -0.004 at two decimals gives "0.00", so no minus is
    // shown.
    const bool negative = value < 0 && s.contains(QRegularExpression(QStringLiteral("[1-9]")));
    QString intPart = s;
    QString frac;
    const int dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        intPart = s.left(dot);
        frac = s.mid(dot + 1);
    }
    if (grouping) {
        // Working from the right keeps the remaining positions valid: 1234567 becomes 1234.567,
        // then 1.234.567. Stopping at zero avoids a leading separator on 123456.
        for (int i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, thousandSeparator);
    }
    QString out = negative ? QStringLiteral("-") + intPart : intPart;
    if (!frac.isEmpty())
        out += decimalSeparator + frac;
    return out;
}

} // namespace voran
