#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <variant>

namespace voran::db {

// A tagged value: the kind travels with it (InsertClausulaIn picks its column by it).
class Value
{
public:
    enum class Kind {
        Null,
        Empty,
        Bool,
        Int8,
        Int16,
        Int32,
        Int64,
        UInt8,
        UInt16,
        UInt32,
        UInt64,
        Float32,
        Float64,
        Currency, // fixed point, 4 decimals, held as value * 10000
        DateTime,
        AnsiText,
        WideText,
        Blob
    };

    Value() = default; // Null
    static Value empty();
    static Value fromBool(bool v);
    static Value fromInt8(qint8 v);
    static Value fromInt16(qint16 v);
    static Value fromInt32(qint32 v);
    static Value fromInt64(qint64 v);
    static Value fromUInt8(quint8 v);
    static Value fromUInt16(quint16 v);
    static Value fromUInt32(quint32 v);
    static Value fromUInt64(quint64 v);
    static Value fromFloat32(float v);
    static Value fromDouble(double v);
    static Value fromCurrency(qint64 scaledBy10000);
    // Oracle's DATE has no zone: a date-time is kept as its calendar date and wall-clock
    // time (a QDateTime in Qt::UTC, which has no daylight saving), whatever zone `v` is in.
    // A local time that the machine's zone skips (a daylight-saving midnight) keeps its
    // date and time too.
    static Value fromDateTime(const QDateTime &v);
    static Value fromDate(const QDate &v);          // the day at 00:00:00
    static Value fromText(const QString &v);        // 16-bit text
    static Value fromAnsiText(const QByteArray &v); // 8-bit text (Latin-1)
    static Value fromBlob(const QByteArray &v);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isNullOrEmpty() const { return m_kind == Kind::Null || m_kind == Kind::Empty; }
    bool isNumeric() const;
    bool isInteger() const;
    bool isText() const { return m_kind == Kind::AnsiText || m_kind == Kind::WideText; }

    // Conversions; a null converts to 0 / empty / invalid. Text to number uses C locale.
    bool toBool() const;
    qint64 toInt64() const;
    double toDouble() const;
    QDateTime toDateTime() const; // a wall-clock date-time in Qt::UTC (see fromDateTime)
    QByteArray toBlob() const;
    // Canonical text: C-locale numbers ("1.5", "2"), "YYYY-MM-DD HH:MM:SS" date-times.
    QString toString() const;

    bool operator==(const Value &other) const;

    static const char *kindName(Kind kind);

private:
    Kind m_kind = Kind::Null;
    std::variant<std::monostate, qint64, quint64, double, QDateTime, QString, QByteArray> m_data;
};

} // namespace voran::db
