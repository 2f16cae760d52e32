/*
 * Builds values of each kind and converts between them. A factory sets the kind and the matching
 * alternative of the variant together, and the conversions switch on the kind to know which
 * alternative to read. Input that cannot be converted gives zero, false, an empty result or an
 * invalid date-time instead of an error. Equality is built on these conversions, so values of
 * different kinds can be equal.
 */
#include "value.h"

#include "platform/oradialect/dialectsession.h"

#include <QLocale>

#include <cmath>

namespace voran::db {

// The type of `store` picks the variant alternative, and it must be the one that the conversions
// read for that kind: qint64 for Bool, signed integers and Currency, quint64 for unsigned
// integers, double for both floats. With another type, std::get would throw
// std::bad_variant_access.
#define VORAN_VALUE_FACTORY(fn, K, T, store)                                                                           \
    Value Value::fn(T v)                                                                                               \
    {                                                                                                                  \
        Value r;                                                                                                       \
        r.m_kind = Kind::K;                                                                                            \
        r.m_data = store;                                                                                              \
        return r;                                                                                                      \
    }

VORAN_VALUE_FACTORY(fromBool, Bool, bool, qint64(v ? 1 : 0))
VORAN_VALUE_FACTORY(fromInt8, Int8, qint8, qint64(v))
VORAN_VALUE_FACTORY(fromInt16, Int16, qint16, qint64(v))
VORAN_VALUE_FACTORY(fromInt32, Int32, qint32, qint64(v))
VORAN_VALUE_FACTORY(fromInt64, Int64, qint64, qint64(v))
VORAN_VALUE_FACTORY(fromUInt8, UInt8, quint8, quint64(v))
VORAN_VALUE_FACTORY(fromUInt16, UInt16, quint16, quint64(v))
VORAN_VALUE_FACTORY(fromUInt32, UInt32, quint32, quint64(v))
VORAN_VALUE_FACTORY(fromUInt64, UInt64, quint64, quint64(v))
VORAN_VALUE_FACTORY(fromFloat32, Float32, float, double(v))
VORAN_VALUE_FACTORY(fromDouble, Float64, double, v)
VORAN_VALUE_FACTORY(fromCurrency, Currency, qint64, v)
VORAN_VALUE_FACTORY(fromText, WideText, const QString &, v)
VORAN_VALUE_FACTORY(fromAnsiText, AnsiText, const QByteArray &, QString::fromLatin1(v))
VORAN_VALUE_FACTORY(fromBlob, Blob, const QByteArray &, v)
#undef VORAN_VALUE_FACTORY

Value Value::empty()
{
    // Only the kind tells Empty from Null; m_data stays at std::monostate for both.
    Value r;
    r.m_kind = Kind::Empty;
    return r;
}

Value Value::fromDateTime(const QDateTime &v)
{
    Value r;
    r.m_kind = Kind::DateTime;
    // date() and time() are the wall clock even of a local time the zone skips (such a
    // QDateTime is invalid, its fields are not); converting it to UTC would shift it.
    const bool hasFields = v.date().isValid() && v.time().isValid();
    r.m_data = hasFields ? QDateTime(v.date(), v.time(), Qt::UTC) : QDateTime();
    return r;
}

Value Value::fromDate(const QDate &v) { return fromDateTime(QDateTime(v, QTime(0, 0), Qt::UTC)); }

bool Value::isInteger() const
{
    switch (m_kind) {
    case Kind::Int8:
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64:
    case Kind::UInt8:
    case Kind::UInt16:
    case Kind::UInt32:
    case Kind::UInt64: return true;
    default: return false;
    }
}

bool Value::isNumeric() const
{
    // Bool is left out, so operator== compares a Bool with a number by their texts: "True" does
    // not equal "1".
    return isInteger() || m_kind == Kind::Float32 || m_kind == Kind::Float64 || m_kind == Kind::Currency;
}

bool Value::toBool() const
{
    if (m_kind == Kind::Bool)
        return std::get<qint64>(m_data) != 0;
    if (isNumeric())
        return toDouble() != 0.0;
    // Only "true" in any case and "1" count as true, with blanks around them ignored; the text "2"
    // is false although the number 2 is true.
    if (isText()) {
        const QString s = std::get<QString>(m_data).trimmed().toLower();
        return s == QLatin1String("true") || s == QLatin1String("1");
    }
    return false;
}

// Fractions are treated by kind. A float is rounded half away from zero (2.5 gives 3, -2.5 gives
// -3), a Currency is cut towards zero (19999, that is 1.9999, gives 1), and text must be a whole
// number, so "1.5" gives 0.
qint64 Value::toInt64() const
{
    switch (m_kind) {
    case Kind::Bool:
    case Kind::Int8:
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64: return std::get<qint64>(m_data);
    case Kind::UInt8:
    case Kind::UInt16:
    case Kind::UInt32:
    case Kind::UInt64: return qint64(std::get<quint64>(m_data));
    case Kind::Float32:
    case Kind::Float64: return qint64(std::llround(std::get<double>(m_data)));
    case Kind::Currency: return std::get<qint64>(m_data) / 10000;
    case Kind::AnsiText:
    case Kind::WideText: return std::get<QString>(m_data).trimmed().toLongLong();
    default: return 0;
    }
}

// A double holds integers exactly only up to 2^53 (9007199254740992); larger 64-bit values are
// rounded. Currency is scaled back here: 15000 gives 1.5.
double Value::toDouble() const
{
    switch (m_kind) {
    case Kind::Bool:
    case Kind::Int8:
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64: return double(std::get<qint64>(m_data));
    case Kind::UInt8:
    case Kind::UInt16:
    case Kind::UInt32:
    case Kind::UInt64: return double(std::get<quint64>(m_data));
    case Kind::Float32:
    case Kind::Float64: return std::get<double>(m_data);
    case Kind::Currency: return double(std::get<qint64>(m_data)) / 10000.0;
    case Kind::AnsiText:
    case Kind::WideText: return std::get<QString>(m_data).trimmed().toDouble();
    default: return 0.0;
    }
}

QDateTime Value::toDateTime() const
{
    if (m_kind == Kind::DateTime)
        return std::get<QDateTime>(m_data);
    if (isText()) {
        const QString s = std::get<QString>(m_data);
        // Parsed field by field: QDateTime::fromString would read it as local time, and a
        // daylight-saving midnight does not exist there.
        const QDate day = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        const QTime time = s.size() == 10 ? QTime(0, 0) : QTime::fromString(s.mid(11), QStringLiteral("HH:mm:ss"));
        // Only "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss" pass, 10 or 19 characters long with a blank
        // at index 10. The length is tested before s.at(10), which must not be reached for shorter
        // text.
        if (!day.isValid() || !time.isValid() || (s.size() != 10 && (s.size() != 19 || s.at(10) != QLatin1Char(' '))))
            return {};
        return QDateTime(day, time, Qt::UTC);
    }
    return {};
}

QByteArray Value::toBlob() const
{
    if (m_kind == Kind::Blob)
        return std::get<QByteArray>(m_data);
    if (isText())
        return std::get<QString>(m_data).toUtf8();
    return {};
}

QString Value::toString() const
{
    switch (m_kind) {
    case Kind::Null:
    case Kind::Empty: return {};
    case Kind::Bool: return std::get<qint64>(m_data) ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Int8:
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64: return QString::number(std::get<qint64>(m_data));
    case Kind::UInt8:
    case Kind::UInt16:
    case Kind::UInt32:
    case Kind::UInt64: return QString::number(std::get<quint64>(m_data));
    case Kind::Float32:
    case Kind::Float64:
    case Kind::Currency: {
        const double d = toDouble();
        // Whole numbers print in full, where 'g' could switch to an exponent: a Float32 of
        // 16777216 would come out as 1.677722e+07. The limit of 1e15 also keeps the cast to qint64
        // in range.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        // Seven digits hide the noise of widening a float to double: 0.1f prints as "0.1", where
        // 15 digits would give "0.100000001490116".
        return QString::number(d, 'g', m_kind == Kind::Float32 ? 7 : 15);
    }
    case Kind::DateTime: return std::get<QDateTime>(m_data).toString(oradialect::kStoredDateTimeFormat);
    case Kind::AnsiText:
    case Kind::WideText: return std::get<QString>(m_data);
    case Kind::Blob: return QString::fromUtf8(std::get<QByteArray>(m_data));
    }
    return {};
}

// The order of the tests matters. Null equals only Null, not Empty; two numbers compare as
// doubles, so Int32 2 equals Float64 2.0; a date-time turns the other side into a date-time, so
// matching text can equal it. The rest compares as text: the text "2" equals the number 2, "2.0"
// does not, and Empty equals an empty text.
bool Value::operator==(const Value &other) const
{
    if (isNull() || other.isNull())
        return isNull() && other.isNull();
    if (isNumeric() && other.isNumeric())
        return toDouble() == other.toDouble();
    if (m_kind == Kind::DateTime || other.m_kind == Kind::DateTime)
        return toDateTime() == other.toDateTime();
    return toString() == other.toString();
}

const char *Value::kindName(Kind kind)
{
    // There is no default case, so a compiler can warn when a new Kind has no name here.
    switch (kind) {
    case Kind::Null: return "null";
    case Kind::Empty: return "empty";
    case Kind::Bool: return "Boolean";
    case Kind::Int8: return "8-bit signed integer";
    case Kind::Int16: return "16-bit signed integer";
    case Kind::Int32: return "32-bit signed integer";
    case Kind::Int64: return "64-bit signed integer";
    case Kind::UInt8: return "8-bit unsigned integer";
    case Kind::UInt16: return "16-bit unsigned integer";
    case Kind::UInt32: return "32-bit unsigned integer";
    case Kind::UInt64: return "64-bit unsigned integer";
    case Kind::Float32: return "32-bit float";
    case Kind::Float64: return "64-bit float";
    case Kind::Currency: return "currency";
    case Kind::DateTime: return "date-time";
    case Kind::AnsiText: return "8-bit text";
    case Kind::WideText: return "16-bit text";
    case Kind::Blob: return "blob";
    }
    return "?";
}

} // namespace voran::db
