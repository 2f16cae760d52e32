/*
 * Holds function definitions by their Oracle name and puts those that have an implementation on a
 * SQLite connection. Definitions go in through add, and install walks them in one pass, so a
 * function added later is missing on that connection until install runs again. Registration takes
 * its names from sqliteName, so SQL text must spell a call through the same mapping to reach the
 * function.
 */
#include "functioncatalog.h"

#include <QList>
#include <QStringView>

#include <sqlite3.h>

#include <stdexcept>

namespace voran::oradialect {

void FunctionCatalog::add(FunctionDef def)
{
    // Copied first, as the definition that holds the name is moved from in the next statement. A
    // second add under the same name replaces the first.
    QString key = def.oracleName;
    m_defs.insert_or_assign(key, std::move(def));
}

const FunctionDef *FunctionCatalog::find(const QString &upperDottedName) const
{
    // The match is exact, so callers pass the name already in upper case.
    auto it = m_defs.find(upperDottedName);
    return it == m_defs.end() ? nullptr : &it->second;
}

namespace {

// Keeps A-Z, 0-9, '_' and '$' (all valid inside SQLite names); anything else, lower case
// included (SQLite folds function names), becomes _xHHHH_.
QString escapePart(QStringView part)
{
    QString out;
    out.reserve(part.size());
    // Works per UTF-16 unit with lower-case hex digits: "a" becomes _x0061_.
    for (QChar c : part) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$')
            out += c;
        else
            out += QStringLiteral("_x%1_").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace

QString FunctionCatalog::sqliteName(const QString &upperDottedName)
{
    if (upperDottedName.startsWith(u'$'))
        return QStringLiteral("ORA$") + escapePart(QStringView(upperDottedName).mid(1));
    const auto parts = QStringView(upperDottedName).split(u'.');
    // The prefix keeps a one-part name such as SUBSTR from overriding SQLite's own substr.
    if (parts.size() == 1)
        return QStringLiteral("ORA_") + escapePart(parts.front());
    QString out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i)
            out += QStringLiteral("__");
        out += escapePart(parts[i]);
    }
    return out;
}

void FunctionCatalog::install(sqlite3 *db) const
{
    // A double-quoted name that matches no column must be an error, not a string.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    // Oracle's LIKE is case-sensitive; this keeps SQLite's own (index-friendly) LIKE.
    char *err = nullptr;
    if (sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is copied before SQLite's buffer is freed.
        std::string msg = err ? err : "PRAGMA case_sensitive_like failed";
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }

    for (const auto &[name, def] : m_defs) {
        if (!def.impl && def.write)
            continue; // written inline by the translator: nothing runs on SQLite's side
        if (!def.impl)
            throw std::runtime_error("function without implementation: " + name.toStdString());
        // SQLite takes one exact count or -1 for any: 2..2 registers as 2, but 1..3 as -1, so
        // SQLite does not enforce that range.
        int nArg = def.minArgs == def.maxArgs ? def.minArgs : -1;
        int flags = SQLITE_UTF8 | (def.deterministic ? SQLITE_DETERMINISTIC : 0);
        const QByteArray sqlName = sqliteName(name).toUtf8();
        int rc;
        // Tested before the plain aggregate, since a window function may have final set too and
        // would otherwise lose its use with OVER.
        if (def.value && def.inverse)
            rc = sqlite3_create_window_function(db, sqlName.constData(), nArg, flags, def.userData, def.impl, def.final,
                                                def.value, def.inverse, nullptr);
        else if (def.final)
            rc = sqlite3_create_function_v2(db, sqlName.constData(), nArg, flags, def.userData, nullptr, def.impl,
                                            def.final, nullptr);
        else
            rc = sqlite3_create_function_v2(db, sqlName.constData(), nArg, flags, def.userData, def.impl, nullptr,
                                            nullptr, nullptr);
        // A throw here leaves the functions registered so far on the handle.
        if (rc != SQLITE_OK)
            throw std::runtime_error("cannot register function " + name.toStdString() + ": " + sqlite3_errmsg(db));
    }
}

} // namespace voran::oradialect
