/*
 * Reads one JSON object property by property, checking types and ranges on the way. The getters
 * fetch through value(), which records the key as used, and finish() then refuses any key that was
 * never fetched, so it must be called after the last getter. Problems are thrown as a
 * TemplateError that starts with the object's context, which lets the message point to the place
 * in the template.
 */
#pragma once

#include "reporterror.h"

#include <QColor>
#include <QLocale>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

// The template loader's reader of one JSON object; used by templateloader.cpp only.
namespace voran::engine::templatejson {

// A JSON object read with a context for messages; every property must be used.
class Obj
{
public:
    Obj(const QJsonObject &o, QString context)
        : m_o(o)
        , m_ctx(std::move(context))
    {
    }

    // Being noreturn, it can end a function that returns a value, as in choice() and parseColor().
    [[noreturn]] void fail(const QString &message) const
    {
        throw TemplateError(m_ctx + QStringLiteral(": ") + message);
    }
    const QString &context() const { return m_ctx; }
    void setContext(const QString &c) { m_ctx = c; }

    // Does not mark the key as used: a property that is only tested here is still refused by
    // finish().
    bool has(const QString &key) const { return m_o.contains(key); }

    QJsonValue value(const QString &key)
    {
        // Recorded even when the key is absent, which does no harm, as finish() goes through the
        // object's own keys only.
        m_used.insert(key);
        return m_o.value(key);
    }

    QString str(const QString &key, const QString &def = QString())
    {
        const QJsonValue v = value(key);
        // A missing property and an explicit null both give the default. Nothing is converted: the
        // number 12 is refused where a text is expected.
        if (v.isUndefined() || v.isNull())
            return def;
        if (!v.isString())
            fail(QStringLiteral("property '%1' must be a text").arg(key));
        return v.toString();
    }

    QString reqStr(const QString &key)
    {
        if (!has(key))
            fail(QStringLiteral("property '%1' is required").arg(key));
        const QString s = str(key);
        // Also catches an explicit null, which passes has() but is read by str() as the empty
        // default.
        if (s.isEmpty())
            fail(QStringLiteral("property '%1' must not be empty").arg(key));
        return s;
    }

    double num(const QString &key, double def)
    {
        const QJsonValue v = value(key);
        if (v.isUndefined() || v.isNull())
            return def;
        if (!v.isDouble())
            fail(QStringLiteral("property '%1' must be a number").arg(key));
        return v.toDouble();
    }

    double reqNum(const QString &key)
    {
        if (!has(key))
            fail(QStringLiteral("property '%1' is required").arg(key));
        return num(key, 0);
    }

    double nonNegative(const QString &key, double def)
    {
        const double v = num(key, def);
        // The default goes through the same check, so it must not be negative either.
        if (v < 0)
            fail(QStringLiteral("property '%1' must not be negative").arg(key));
        return v;
    }

    int integer(const QString &key, int def)
    {
        const double v = num(key, def);
        // checked before converting: a double beyond int's range has no int value
        if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()))
            fail(QStringLiteral("property '%1' is out of range").arg(key));
        // 3.0 passes as 3, while 2.5 differs from its truncated value 2 and is refused.
        if (v != std::trunc(v))
            fail(QStringLiteral("property '%1' must be a whole number").arg(key));
        return int(v);
    }

    bool boolean(const QString &key, bool def)
    {
        const QJsonValue v = value(key);
        if (v.isUndefined() || v.isNull())
            return def;
        if (!v.isBool())
            fail(QStringLiteral("property '%1' must be true or false").arg(key));
        return v.toBool();
    }

    // A missing list reads as an empty one; a caller that must tell them apart can ask has().
    QJsonArray array(const QString &key)
    {
        const QJsonValue v = value(key);
        if (v.isUndefined() || v.isNull())
            return {};
        if (!v.isArray())
            fail(QStringLiteral("property '%1' must be a list").arg(key));
        return v.toArray();
    }

    QJsonObject object(const QString &key)
    {
        const QJsonValue v = value(key);
        if (v.isUndefined() || v.isNull())
            return {};
        if (!v.isObject())
            fail(QStringLiteral("property '%1' must be an object").arg(key));
        return v.toObject();
    }

    // Maps a text to the value paired with it in `options`; the comparison is case-sensitive. A
    // missing, null or empty text gives `def`. The names passed over are collected for the
    // message, so a failure lists all the accepted ones.
    template<typename E> E choice(const QString &key, std::initializer_list<std::pair<const char *, E>> options, E def)
    {
        const QString s = str(key);
        if (s.isEmpty())
            return def;
        QStringList names;
        for (const auto &[name, e] : options) {
            if (s == QLatin1String(name))
                return e;
            names << QLatin1String(name);
        }
        fail(QStringLiteral("property '%1' is '%2', expected one of: %3").arg(key, s, names.join(QStringLiteral(", "))));
    }

    QColor color(const QString &key, const QColor &def)
    {
        const QJsonValue v = value(key);
        // Unlike the other getters, only a missing property gives the default. An explicit null
        // goes on to parseColor() and becomes an invalid QColor, so a template can switch off a
        // default colour.
        if (v.isUndefined())
            return def;
        return parseColor(v, key);
    }

    // Works on a value already in hand and uses `key` for messages only. It marks nothing as used;
    // color() does that by fetching through value().
    QColor parseColor(const QJsonValue &v, const QString &key) const
    {
        if (v.isNull())
            return QColor();
        if (v.isDouble()) {
            // The suite's colour numbers are 0x00BBGGRR.
            const double d = v.toDouble();
            // Written as a negated range so that NaN, for which both comparisons are false, would
            // be refused too.
            if (!(d >= 0 && d <= 0xFFFFFF))
                fail(QStringLiteral("property '%1': colour number %2 out of range")
                         .arg(key, QString::number(d, 'g', QLocale::FloatingPointShortest)));
            const qint64 n = qint64(d);
            // Red is the lowest byte: 0xFF8000 gives red 0x00, green 0x80 and blue 0xFF.
            return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
        }
        if (!v.isString())
            fail(QStringLiteral("property '%1' must be a colour").arg(key));
        const QString s = v.toString();
        // Built once, on the first call that gets here, and searched before Qt's own names. Keys
        // match in exact case. "none" gives an invalid QColor, the same result as null.
        static const QHash<QString, QColor> named = {
            {QStringLiteral("none"), QColor()},
            {QStringLiteral("windowText"), QColor(Qt::black)},
            {QStringLiteral("window"), QColor(Qt::white)},
            {QStringLiteral("buttonFace"), QColor(0xF0, 0xF0, 0xF0)},
            {QStringLiteral("buttonShadow"), QColor(0xA0, 0xA0, 0xA0)},
            {QStringLiteral("silver"), QColor(0xC0, 0xC0, 0xC0)},
            {QStringLiteral("gray"), QColor(0x80, 0x80, 0x80)},
            {QStringLiteral("grey"), QColor(0x80, 0x80, 0x80)},
            {QStringLiteral("navy"), QColor(0x00, 0x00, 0x80)},
            {QStringLiteral("maroon"), QColor(0x80, 0x00, 0x00)},
            {QStringLiteral("green"), QColor(0x00, 0x80, 0x00)},
            {QStringLiteral("lime"), QColor(0x00, 0xFF, 0x00)},
        };
        auto it = named.constFind(s);
        if (it != named.constEnd())
            return *it;
        // Takes what Qt itself understands, such as "#rrggbb" and the SVG colour names.
        if (QColor::isValidColorName(s))
            return QColor::fromString(s);
        fail(QStringLiteral("property '%1': '%2' is not a colour").arg(key, s));
    }

    void finish() const
    {
        // Catches misspelt properties, which would otherwise silently fall back to their defaults.
        // The first unknown key ends the check with an exception.
        for (const QString &key : m_o.keys())
            if (!m_used.contains(key))
                fail(QStringLiteral("unknown property '%1'").arg(key));
    }

private:
    QJsonObject m_o;
    QString m_ctx;
    // Keys asked for so far, whether or not the object has them.
    QSet<QString> m_used;
};

} // namespace voran::engine::templatejson
