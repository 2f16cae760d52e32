/*
 * Holds the SQL behind the package functions and, per connection, the prepared statements and
 * cached function results. statement() gets the text for a Sql value from sqlText(), prepares it
 * on first request and keeps the handle in that value's slot until the destructor. cachedResult()
 * and storeResult() both go through cacheIsCurrent(), which compares the database's data version
 * and change count with those the cache was filled under and empties it when either differs.
 * Cached entries point into the set of distinct texts, so the two containers are emptied together.
 */
#include "sessionstate_p.h"

#include <sqlite3.h>

namespace voran::suitedb {

namespace {

// Destinations of one half (?2 = 'A' or 'B'), or those both halves conform for.
// Unordered: the caller sorts the few rows by priority.
constexpr const char *kDestinosMeia = R"SQL(
SELECT DA.PRIORIDADE, DA.SIGLA
  FROM "VORAN_PEC.CONFORMIDADE_DESTINO" CD
  JOIN "VORAN_PEC.DESTINO_ABATE" DA ON DA.ID_DESTINO_ABATE = CD.ID_DESTINO_ABATE
 WHERE CD.ID_REGISTRO_ABATE = ?1 AND CD.BANDA = ?2 AND CD.%1 = 1)SQL";

// Pairs the A row and the B row of the same destination: with A conforming for 1 and 2 and B for 2
// and 3, only 2 comes back. A destination that has no row for one of the halves drops out.
constexpr const char *kDestinosAnimal = R"SQL(
SELECT DA.PRIORIDADE, DA.SIGLA
  FROM "VORAN_PEC.CONFORMIDADE_DESTINO" CA
  JOIN "VORAN_PEC.CONFORMIDADE_DESTINO" CB
    ON CB.ID_REGISTRO_ABATE = CA.ID_REGISTRO_ABATE AND CB.BANDA = 'B' AND CB.ID_DESTINO_ABATE = CA.ID_DESTINO_ABATE
  JOIN "VORAN_PEC.DESTINO_ABATE" DA ON DA.ID_DESTINO_ABATE = CA.ID_DESTINO_ABATE
 WHERE CA.ID_REGISTRO_ABATE = ?1 AND CA.BANDA = 'A' AND CA.%1 = 1 AND CB.%1 = 1)SQL";

QByteArray sqlText(SessionState::Sql which)
{
    switch (which) {
    case SessionState::Permissao:
        return R"(SELECT 1 FROM "VORAN.USUARIO_EMPRESA" WHERE USUARIO = ?1 AND CODIGO_EMPRESA = ?2)";
    // The date range is half-open: ?2 is included and ?3 is not, so adjoining ranges do not count
    // a registration twice.
    case SessionState::TotalAbatidoRastreado:
        return R"SQL(
SELECT COUNT(*)
  FROM "VORAN_PEC.REGISTRO_ABATE" R
  JOIN "VORAN_PEC.LOTE_ABATE" L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
  JOIN "VORAN_PEC.ORDEM_COMPRA_GADO" OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
  JOIN "VORAN_PEC.DIA" D ON D.ID_DIA = R.ID_DIA
 WHERE R.DATA_ABATE >= ?2 AND R.DATA_ABATE < ?3
   AND OC.ID_LINHA_PRODUCAO = ?1 AND D.DESCLASSIFICADO = 0)SQL";
    case SessionState::GraxariaCamara:
        return R"(SELECT GRAXARIA_CAMARA, GRAXARIA_CAMARA_B FROM "VORAN_PEC.REGISTRO_ABATE" WHERE ID_REGISTRO_ABATE = ?1)";
    // A column name cannot be bound as a parameter, so it is put in as text before preparing.
    // replace() changes every %1, which the animal query needs for its two conditions.
    case SessionState::DestinosCamaraMeia: return QByteArray(kDestinosMeia).replace("%1", "CONFORME_CAMARA");
    case SessionState::DestinosCamaraAnimal: return QByteArray(kDestinosAnimal).replace("%1", "CONFORME_CAMARA");
    case SessionState::DestinosFinalMeia: return QByteArray(kDestinosMeia).replace("%1", "CONFORME_FINAL");
    case SessionState::DestinosFinalAnimal: return QByteArray(kDestinosAnimal).replace("%1", "CONFORME_FINAL");
    // A NULL ?3 accepts either half, and ?4 = 0 accepts any classification result. DISTINCT folds
    // a motive recorded several times into one row.
    case SessionState::AnomaliasPonto:
        return R"SQL(
SELECT DISTINCT H.PONTO_CONTROLE, H.CODIGO_MOTIVO
  FROM "VORAN_PEC.HISTORICO_ANOMALIA" H
 WHERE H.ID_REGISTRO_ABATE = ?1 AND H.PONTO_CONTROLE = ?2
   AND (?3 IS NULL OR H.BANDA = ?3)
   AND (?4 = 0 OR H.RESULTADO_CLASSIFICACAO IN ('NR', 'NE'))
 ORDER BY H.CODIGO_MOTIVO)SQL";
    // A comparison with NULL is never true in SQL, so a point without ORDEM gives no rows as ?2
    // and is not listed as a later point either. An unknown ?2 gives no rows for the same reason.
    case SessionState::AnomaliasMaiorQuePonto:
        return R"SQL(
SELECT DISTINCT H.PONTO_CONTROLE, H.CODIGO_MOTIVO, P.ORDEM
  FROM "VORAN_PEC.HISTORICO_ANOMALIA" H
  JOIN "VORAN_PEC.PONTO_CONTROLE" P ON P.PONTO_CONTROLE = H.PONTO_CONTROLE
 WHERE H.ID_REGISTRO_ABATE = ?1
   AND P.ORDEM > (SELECT P2.ORDEM FROM "VORAN_PEC.PONTO_CONTROLE" P2 WHERE P2.PONTO_CONTROLE = ?2)
   AND (?3 IS NULL OR H.BANDA = ?3)
   AND (?4 = 0 OR H.RESULTADO_CLASSIFICACAO IN ('NR', 'NE'))
 ORDER BY P.ORDEM, H.PONTO_CONTROLE, H.CODIGO_MOTIVO)SQL";
    // The owner set on the lot wins; the one on the purchase order is used when the lot has none.
    case SessionState::NomePecuarista:
        return R"SQL(
SELECT E.NOME
  FROM "VORAN_PEC.LOTE_ABATE" L
  JOIN "VORAN_PEC.ORDEM_COMPRA_GADO" OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
  JOIN "VORAN_VEN.ENTIDADE" E ON E.ID_ENTIDADE = COALESCE(L.ID_ENTIDADE_PECUARISTA, OC.ID_ENTIDADE_PECUARISTA)
 WHERE L.ID_LOTE_ABATE = ?1)SQL";
    case SessionState::PropriedadeRural:
        return R"SQL(
SELECT P.NOME, P.MUNICIPIO, P.UF
  FROM "VORAN_PEC.LOTE_ABATE" L
  JOIN "VORAN_PEC.PROPRIEDADE_RURAL" P ON P.ID_PROPRIEDADE_RURAL = L.ID_PROPRIEDADE_RURAL
 WHERE L.ID_LOTE_ABATE = ?1)SQL";
    case SessionState::SqlCount: break;
    }
    return QByteArray();
}

} // namespace

SessionState::SessionState(sqlite3 *handle, oradialect::Session *s)
    : db(handle)
    , session(s)
{
}

SessionState::~SessionState()
{
    // Slots that were never prepared are null, and finalizing null does nothing.
    for (sqlite3_stmt *stmt : m_statements)
        sqlite3_finalize(stmt);
}

bool SessionState::cacheIsCurrent()
{
    // Inside a transaction of this connection the data may yet be rolled back: nothing
    // is reused or kept then.
    if (!sqlite3_get_autocommit(db))
        return false;
    // Without a read lock (a statement that reads no table: SELECT f(...) FROM DUAL) the data
    // version is as of this connection's last read and misses other connections' commits
    // since: nothing is reused or kept then either.
    if (sqlite3_txn_state(db, "main") == SQLITE_TXN_NONE)
        return false;
    // The data version moves when a change is committed, by this connection or another;
    // the change count also covers this connection's own changes.
    unsigned version = 0;
    const sqlite3_int64 changes = sqlite3_total_changes64(db);
    // Without a data version, changes by other connections would go unnoticed, so the cache is
    // dropped and the next successful check starts afresh.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK) {
        clearResults();
        m_cacheVersionKnown = false;
        return false;
    }
    // Either number moving is enough: a cache filled at change count 120 is emptied once this
    // connection inserts one row and the count reads 121, even if the version reads the same.
    if (!m_cacheVersionKnown || version != m_cacheVersion || changes != m_cacheChanges) {
        clearResults();
        m_cacheVersion = version;
        m_cacheChanges = changes;
        m_cacheVersionKnown = true;
    }
    return true;
}

// Two levels of pointer tell a miss (outer null) from a kept NULL result (inner null). The
// returned pointer lasts until the cache is next emptied, which a later lookup or store can do.
const std::string *const *SessionState::cachedResult(const std::string &key)
{
    if (!cacheIsCurrent())
        return nullptr;
    const auto it = m_results.find(key);
    return it == m_results.end() ? nullptr : &it->second;
}

void SessionState::storeResult(const std::string &key, std::optional<std::string> result)
{
    // Checked again because the state may have moved since the lookup; a stale cache is emptied
    // here, so the new entry never joins older ones.
    if (!cacheIsCurrent())
        return;
    if (m_results.size() >= kMaxCachedResults)
        clearResults();
    // insert() returns the existing element for an equal text. Elements of an unordered_set keep
    // their address when it rehashes, so the stored pointers stay valid until clearResults().
    const std::string *text = result ? &*m_texts.insert(std::move(*result)).first : nullptr;
    m_results.emplace(key, text);
}

void SessionState::clearResults()
{
    m_results.clear();
    m_texts.clear();
}

sqlite3_stmt *SessionState::statement(Sql which, QString *error)
{
    // A reference to the slot, so that preparing fills the array itself and the next call finds
    // the handle there.
    sqlite3_stmt *&stmt = m_statements[size_t(which)];
    if (!stmt) {
        const QByteArray sql = sqlText(which);
        // The message is copied before any further call on the handle can change it. The slot is
        // left null, so a later call tries to prepare again.
        if (sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
            != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(stmt);
            stmt = nullptr;
            return nullptr;
        }
    }
    return stmt;
}

} // namespace voran::suitedb
