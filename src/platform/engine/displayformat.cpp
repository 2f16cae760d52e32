/*
 * Turns database values into the text a report prints, with a display mask or without one.
 * format() picks the path by the kind of the value: numbers and date-times go through the mask,
 * and the rest falls back to defaultText(). A number mask is split into sections, each parsed into
 * a NumberMask and cached, and then applied to the rounded digits. A date mask is read from left
 * to right on each call. Separators and mask-less formats come from the FormatSettings passed in,
 * while month and day names are fixed in Portuguese.
 */
#include "displayformat.h"

#include <QHash>
#include <QStringList>

#include <cmath>

namespace voran::engine {

namespace {

// Indexed by month() - 1. The texts hold non-ASCII letters, so they are read with
// QString::fromUtf8.
const char *const monthNames[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                  "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
const char *const monthShort[] = {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"};
// Monday comes first because QDate::dayOfWeek() counts from 1 for Monday to 7 for Sunday.
const char *const dayNames[] = {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira",
                                "sexta-feira",   "sábado",      "domingo"};
const char *const dayShort[] = {"seg", "ter", "qua", "qui", "sex", "sáb", "dom"};

// Splits a mask at ';' outside quotes.
QStringList sections(const QString &format)
{
    // Quotes stay in the sections, since parseMask() still needs them to tell literal text from
    // placeholders. The result has at least one entry, even for an empty mask, so at(0) is valid
    // for the caller.
    QStringList out;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    out << current;
    return out;
}

// One parsed section. "#,##0.00" gives minInt 1, minDec 2, maxDec 2 and grouping, with empty
// prefix and suffix.
struct NumberMask
{
    QString prefix, suffix;
    int minInt = 0; // '0' placeholders before the point
    int minDec = 0; // '0' after the point
    int maxDec = 0; // '0' and '#' after the point
    bool grouping = false;
    // False for a section of literal text alone; that text is then in prefix.
    bool hasDigits = false;
};

// A quote ends only at the same character, so "'" inside double quotes is kept as text. An
// unclosed quote runs to the end.
QString unquote(const QString &s)
{
    QString out;
    QChar quote;
    for (QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

NumberMask parseMask(const QString &section)
{
    NumberMask m;
    // First pass: finds the outermost digit placeholders outside quotes. What lies before them
    // becomes the prefix and what lies after them the suffix.
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        m.prefix = unquote(section);
        return m;
    }
    m.hasDigits = true;
    // A point or comma right after the last digit placeholder still belongs to the mask.
    while (last + 1 < section.size()
           && (section.at(last + 1) == QLatin1Char('.') || section.at(last + 1) == QLatin1Char(',')))
        ++last;
    m.prefix = unquote(section.left(first));
    m.suffix = unquote(section.mid(last + 1));
    bool afterPoint = false;
    for (int i = first; i <= last; ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            // The place of the comma does not matter: one comma before the point turns on grouping
            // by three for the whole integer part.
            if (!afterPoint)
                m.grouping = true;
        } else if (c == QLatin1Char('0')) {
            if (afterPoint) {
                ++m.minDec;
                ++m.maxDec;
            } else {
                ++m.minInt;
            }
        } else if (c == QLatin1Char('#')) {
            if (afterPoint)
                ++m.maxDec;
        }
    }
    return m;
}

// Counts from the right: in "1234567" a separator goes before index 1 (6 digits left) and index 4
// (3 left), giving "1.234.567" with a point as separator.
QString groupDigits(const QString &digits, QChar separator)
{
    QString out;
    const int n = digits.size();
    out.reserve(n + n / 3);
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return out;
}

// |value| rounded half away from zero to `decimals` places, as integer and fraction digits.
void splitRounded(double value, int decimals, QString &intDigits, QString &fracDigits)
{
    // The sign is dropped here; applyMask() puts the minus back when told to.
    const double a = std::fabs(value);
    // 'f' formatting rounds half to even on exact binary halves; nudge by a relative
    // epsilon so that 0.125 -> 0.13 and 2.5 -> 3 as the suite's masks do.
    const double nudged = a + a * 1e-15 + 1e-300;
    QString s = QString::number(nudged, 'f', decimals);
    // QString::number writes '.' whatever the locale. With 0 decimals there is no point and the
    // fraction is empty.
    const int dot = s.indexOf(QLatin1Char('.'));
    intDigits = dot < 0 ? s : s.left(dot);
    fracDigits = dot < 0 ? QString() : s.mid(dot + 1);
}

bool allZero(const QString &a, const QString &b)
{
    for (QChar c : a)
        if (c != QLatin1Char('0'))
            return false;
    for (QChar c : b)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

// Expects m to be parsed and the section already chosen; the sign of `value` has no effect, only
// withMinus prints one.
QString applyMask(double value, const NumberMask &m, bool withMinus, const FormatSettings &fs)
{
    if (!m.hasDigits)
        return m.prefix;
    QString intDigits, frac;
    splitRounded(value, m.maxDec, intDigits, frac);
    // Drops the zeros that only '#' allowed: 1.5 under "0.0##" gives the fraction "500", cut to
    // "5" because minDec is 1.
    while (frac.size() > m.minDec && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // Leading zeros only as many as the mask asks for.
    int strip = 0;
    // With no '0' before the point even a lone zero goes: 0.5 under "#.##" prints without an
    // integer digit. The loop below does the reverse, so 7 under "000" becomes "007".
    while (strip < intDigits.size() - m.minInt && intDigits.at(strip) == QLatin1Char('0'))
        ++strip;
    intDigits = intDigits.mid(strip);
    while (intDigits.size() < m.minInt)
        intDigits.prepend(QLatin1Char('0'));
    // Done after the padding, so that added zeros are grouped too: 7 under "0,000" becomes "0007"
    // and then "0", separator, "007".
    if (m.grouping)
        intDigits = groupDigits(intDigits, fs.thousandSeparator);
    QString out = m.prefix;
    // The minus stands between the prefix and the digits, not in front of the prefix.
    if (withMinus)
        out += QLatin1Char('-');
    out += intDigits;
    if (!frac.isEmpty())
        out += fs.decimalSeparator + frac;
    out += m.suffix;
    return out;
}

} // namespace

QString DisplayFormat::formatNumber(double value, const QString &format, const FormatSettings &settings)
{
    if (format.isEmpty())
        return settings.formatFloat(value);
    // NaN and infinity have no digits to lay out in a mask.
    if (std::isnan(value) || std::isinf(value))
        return settings.formatFloat(value);
    // Masks are few and used for every row: parse each once.
    struct Parsed
    {
        NumberMask positive, negative, zero;
        bool hasNegative = false, hasZero = false;
    };
    // Keyed by the mask alone. The separators are applied later from `settings`, so one entry
    // serves different settings.
    static QHash<QString, Parsed> cache;
    auto it = cache.constFind(format);
    if (it == cache.constEnd()) {
        const QStringList secs = sections(format);
        Parsed p;
        p.positive = parseMask(secs.at(0));
        // An empty section counts as missing: in "0;;-" negative numbers use the first section
        // with a minus, and zero prints "-".
        p.hasNegative = secs.size() > 1 && !secs.at(1).isEmpty();
        if (p.hasNegative)
            p.negative = parseMask(secs.at(1));
        p.hasZero = secs.size() > 2 && !secs.at(2).isEmpty();
        if (p.hasZero)
            p.zero = parseMask(secs.at(2));
        it = cache.insert(format, p);
    }
    const Parsed &p = *it;
    // The section is chosen by the value as it will print: -0.001 with two decimals
    // prints as zero, without a minus.
    QString i, f;
    splitRounded(value, p.positive.maxDec, i, f);
    // Passes 0.0 rather than the value, so no leftover fraction shows when the zero section has
    // more decimals than the first.
    if (allZero(i, f))
        return applyMask(0.0, p.hasZero ? p.zero : p.positive, false, settings);
    // A negative section gets no automatic minus and must mark the sign itself: -5 under
    // "0.00;(0.00)" prints as 5 with two decimals in brackets.
    if (value < 0)
        return p.hasNegative ? applyMask(value, p.negative, false, settings)
                             : applyMask(value, p.positive, true, settings);
    return applyMask(value, p.positive, false, settings);
}

QString DisplayFormat::formatDateTime(const QDateTime &value, const QString &format, const FormatSettings &settings)
{
    // The fields, not isValid(): a wall-clock time the machine's zone skips is still printed.
    if (!value.date().isValid() || !value.time().isValid())
        return {};
    if (format.isEmpty())
        return settings.formatDateTime(value);
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    const int n = format.size();
    // Tells whether 'm' means minutes or the month: it is set by an hour field and cleared by the
    // other fields.
    bool lastWasHour = false;
    // Length of the run of one letter from i, in either case; `c` must be lower case.
    auto count = [&](int i, QChar c) {
        int k = i;
        while (k < n && format.at(k).toLower() == c)
            ++k;
        return k - i;
    };
    for (int i = 0; i < n;) {
        const QChar c = format.at(i);
        const QChar lc = c.toLower();
        // Quoted text leaves lastWasHour as it is, so in hh"h"mm the mm still means minutes.
        // Without a closing quote the text runs to the end, and i then passes n and ends the loop.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int k = i + 1;
            while (k < n && format.at(k) != c)
                out += format.at(k++);
            i = k + 1;
            continue;
        }
        // The run length picks the form: for Monday the 5th, "d" gives 5, "dd" 05, "ddd" seg, and
        // four or more segunda-feira.
        if (lc == QLatin1Char('d')) {
            const int k = count(i, lc);
            if (k == 1)
                out += QString::number(date.day());
            else if (k == 2)
                out += QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
            else if (k == 3)
                out += QString::fromUtf8(dayShort[date.dayOfWeek() - 1]);
            else
                out += QString::fromUtf8(dayNames[date.dayOfWeek() - 1]);
            i += k;
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            const int k = count(i, lc);
            // "hh:mm" prints minutes and "dd/mm" the month. Three or more letters mean the month
            // name even after an hour.
            if (lastWasHour && k <= 2) {
                out += k == 1 ? QString::number(time.minute())
                              : QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0'));
            } else if (k == 1) {
                out += QString::number(date.month());
            } else if (k == 2) {
                out += QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
            } else if (k == 3) {
                out += QString::fromUtf8(monthShort[date.month() - 1]);
            } else {
                out += QString::fromUtf8(monthNames[date.month() - 1]);
            }
            i += k;
            lastWasHour = false;
        } else if (lc == QLatin1Char('y')) {
            // One or two letters give the last two digits (2024 gives 24); three or more give the
            // year with at least four.
            const int k = count(i, lc);
            if (k <= 2)
                out += QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
            else
                out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            i += k;
            lastWasHour = false;
        } else if (lc == QLatin1Char('h')) {
            const int k = count(i, lc);
            out += k == 1 ? QString::number(time.hour()) : QStringLiteral("%1").arg(time.hour(), 2, 10, QLatin1Char('0'));
            i += k;
            lastWasHour = true;
        } else if (lc == QLatin1Char('n')) {
            // Means minutes wherever it stands, so a mask can ask for them without an hour before
            // it.
            const int k = count(i, lc);
            out += k == 1 ? QString::number(time.minute())
                          : QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0'));
            i += k;
            lastWasHour = false;
        } else if (lc == QLatin1Char('s')) {
            const int k = count(i, lc);
            out += k == 1 ? QString::number(time.second())
                          : QStringLiteral("%1").arg(time.second(), 2, 10, QLatin1Char('0'));
            i += k;
            lastWasHour = false;
        } else if (lc == QLatin1Char('z')) {
            // Three or more letters pad to three digits: 7 ms prints as 007, but as 7 with one or
            // two.
            const int k = count(i, lc);
            out += k >= 3 ? QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0')) : QString::number(time.msec());
            i += k;
            lastWasHour = false;
        } else {
            // Separators and any other character print as written; a blank between the
            // hour and 'mm' keeps the minutes reading ("hh mm").
            out += c;
            if (c != QLatin1Char(':') && c != QLatin1Char(' '))
                lastWasHour = false;
            ++i;
        }
    }
    return out;
}

QString DisplayFormat::defaultText(const db::Value &value, const FormatSettings &settings)
{
    using K = db::Value::Kind;
    switch (value.kind()) {
    case K::Null:
    case K::Empty:
    case K::Blob: return {};
    case K::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case K::Int8:
    case K::Int16:
    case K::Int32:
    case K::Int64:
    case K::UInt8:
    case K::UInt16:
    // These kinds all fit in a qint64. UInt64 is handled apart, because toInt64() would turn
    // values above 9223372036854775807 negative.
    case K::UInt32: return QString::number(value.toInt64());
    case K::UInt64: return value.toString();
    case K::Float32:
    case K::Float64:
    case K::Currency: return settings.formatFloat(value.toDouble());
    case K::DateTime: return settings.formatDateTime(value.toDateTime());
    case K::AnsiText:
    case K::WideText: return value.toString();
    }
    return value.toString();
}

QString DisplayFormat::format(const db::Value &value, const QString &format, const FormatSettings &settings)
{
    // Null and Empty skip the mask, so they print nothing rather than the zero section.
    if (format.isEmpty() || value.isNullOrEmpty())
        return defaultText(value, settings);
    if (value.isNumeric())
        return formatNumber(value.toDouble(), format, settings);
    if (value.kind() == db::Value::Kind::DateTime)
        return formatDateTime(value.toDateTime(), format, settings);
    // Text, Bool and Blob ignore the mask.
    return defaultText(value, settings);
}

} // namespace voran::engine
