#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <string>

namespace voran::oradialect {

// How the embedded database stores a DATE (and SYSDATE writes one): sortable text.
inline constexpr QStringView kStoredDateTimeFormat = u"yyyy-MM-dd HH:mm:ss";

// Per-connection state that Oracle keeps in the session and our SQL functions read:
// NLS characters, the connected user, the server clock and slots for the suite's
// package state (working company, enabled roles...). One Session per sqlite3 handle.
class Session
{
public:
    // NLS_NUMERIC_CHARACTERS: decimal then group character ("." and "," until changed).
    QChar decimalChar = QLatin1Char('.');
    QChar groupChar = QLatin1Char(',');
    // NLS_DATE_FORMAT as an Oracle format model, used when a date becomes text implicitly.
    QString dateFormat = QStringLiteral("DD-MON-RR");
    // NLS_TERRITORY and the currencies it implies, as a session opened without NLS_LANG has
    // them. DS, DL and TS write the territory's short/long date and time; only AMERICA's
    // formats are known, so another territory makes them refuse.
    QString territory = QStringLiteral("AMERICA");
    QString currency = QStringLiteral("$");          // NLS_CURRENCY: element L
    QString isoCurrency = QStringLiteral("AMERICA"); // NLS_ISO_CURRENCY (a territory): element C
    QString dualCurrency = QStringLiteral("$");      // NLS_DUAL_CURRENCY: element U

    // Upper-case database user returned by USER.
    QString user;

    // The local clock SYSDATE reads; tests put a fixed one here.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    // Milliseconds added to the local clock to give SYSDATE: a server whose clock is not
    // the client's.
    qint64 clockOffsetMs = 0;

    // Server clock, to the second, as SYSDATE sees it: fixed while a statement runs.
    QDateTime sysdate() const;

    // Set while a statement runs (see StatementClock).
    QDateTime statementTime;
};

// Oracle reads SYSDATE once per statement: every row, and both branches of a UNION,
// see the same time. Held around each run; a statement run from inside another (a
// package function's query) keeps the outer one's time.
class StatementClock
{
public:
    explicit StatementClock(Session &session)
        : m_session(session)
        , m_outer(!session.statementTime.isValid())
    {
        if (m_outer)
            m_session.statementTime = m_session.sysdate();
    }
    ~StatementClock()
    {
        if (m_outer)
            m_session.statementTime = QDateTime();
    }
    StatementClock(const StatementClock &) = delete;
    StatementClock &operator=(const StatementClock &) = delete;

private:
    Session &m_session;
    bool m_outer;
};

} // namespace voran::oradialect
