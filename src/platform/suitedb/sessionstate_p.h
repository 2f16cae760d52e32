#pragma once

#include <QString>

#include <array>
#include <optional>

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

    sqlite3 *db;
    oradialect::Session *session;
    std::optional<double> company; // VORAN.PKG_VORAN working company
    QString enabledRole;           // the role SET ROLE enabled last

private:
    std::array<sqlite3_stmt *, SqlCount> m_statements{};
};

} // namespace voran::suitedb
