#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string>
#include <unordered_map>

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
    // nothing is reused inside a transaction of this connection. Null: not kept. The cache is emptied when it holds
    // kMaxCachedResults: enough for the halves a report revisits (one chamber's, in its
    // statements and pages) while memory stays small on the largest plant-days.
    const std::optional<std::string> *cachedResult(const std::string &key);
    void storeResult(const std::string &key, std::optional<std::string> result);
    static constexpr size_t kMaxCachedResults = 8192;
    const std::string *pendingKey = nullptr; // the key of the function call running now

    sqlite3 *db;
    oradialect::Session *session;
    std::optional<double> company; // VORAN.PKG_VORAN working company
    QString enabledRole;           // the role SET ROLE enabled last

private:
    bool cacheIsCurrent();

    std::array<sqlite3_stmt *, SqlCount> m_statements{};
    unsigned m_cacheVersion = 0;
    long long m_cacheChanges = 0;
    bool m_cacheVersionKnown = false;
    std::unordered_map<std::string, std::optional<std::string>> m_results;
};

} // namespace voran::suitedb
