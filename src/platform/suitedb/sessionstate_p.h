#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

struct sqlite3;
struct sqlite3_stmt;

namespace voran::oradialect {
class Session;
}

namespace voran::suitedb {

// What the suite's packages keep per database session, plus the statements the
// package functions run (prepared on first use, once per connection). Deleted when
// the connection closes (see suitedb.cpp), which finalizes the statements.
class SessionState
{
public:
    enum Sql {
        Permissao,
        TotalAbatidoRastreado,
        GraxariaCamara,
        DestinosCamaraMeia,
        DestinosCamaraAnimal,
        DestinosFinalMeia,
        DestinosFinalAnimal,
        AnomaliasPonto,
        AnomaliasMaiorQuePonto,
        NomePecuarista,
        PropriedadeRural,
        SqlCount
    };

    SessionState(sqlite3 *db, oradialect::Session *session);
    ~SessionState();
    SessionState(const SessionState &) = delete;
    SessionState &operator=(const SessionState &) = delete;

    // Reset and unbound, ready for binding; null (with *error set) when it cannot be prepared.
    sqlite3_stmt *statement(Sql which, QString *error);

    // Results of the per-row package functions by their arguments, valid while the
    // database's contents are unchanged (its data version, which moves with every change
    // committed by this connection or another, and this connection's change count);
    // nothing is reused inside a transaction of this connection. Null: not kept; a kept
    // NULL result is a null pointer. The cache is emptied when it holds kMaxCachedResults:
    // enough for every half a report revisits on the largest plant-day (its chambers one
    // after the other, then the summary over all of them: a smaller cache emptied in
    // between would keep none of them). Equal results are kept once (a plant-day has few
    // distinct destination and anomaly lists), so the entries stay small.
    const std::string *const *cachedResult(const std::string &key);
    void storeResult(const std::string &key, std::optional<std::string> result);
    static constexpr size_t kMaxCachedResults = 65536;
    const std::string *pendingKey = nullptr; // the key of the function call running now

    sqlite3 *db;
    oradialect::Session *session;
    std::optional<double> company; // VORAN.PKG_VORAN working company
    QString enabledRole;           // the role SET ROLE enabled last

private:
    bool cacheIsCurrent();
    void clearResults();

    std::array<sqlite3_stmt *, SqlCount> m_statements{};
    unsigned m_cacheVersion = 0;
    long long m_cacheChanges = 0;
    bool m_cacheVersionKnown = false;
    std::unordered_map<std::string, const std::string *> m_results; // into m_texts
    std::unordered_set<std::string> m_texts;                        // each distinct result once
};

} // namespace voran::suitedb
