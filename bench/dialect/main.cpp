// voran-bench-dialect: report-shaped Oracle statements run through the translator and the
// dialect's functions, against the same queries written by hand for plain SQLite, on a
// generated table of 200,000 slaughter registrations. Both forms must return the same rows.
// Prints one "name: value" line per figure, the ratio translated/hand-written last.

#include "platform/oradialect/corefunctions.h"
#include "platform/oradialect/functioncatalog.h"
#include "platform/oradialect/dialectsession.h"
#include "platform/oradialect/translator.h"

#include <QElapsedTimer>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace voran::oradialect;

namespace {

// The lots must divide the registrations evenly: 200,000 / 2,000 gives 100 registrations a lot.
// With 200,050 the last rows would get lot 2001, which is not inserted, and the inner join would
// drop them from both query forms.
constexpr int kRegistrations = 200000;
constexpr int kLots = 2000;
// An odd count lets median() return a true middle value: of 5 sorted runs it takes index 2.
constexpr int kRuns = 5;
// generate() stores this text in DATA_ABATE of each registration and runQuery() binds it as
// :DATA_ABATE. The comparison is plain text equality, so both must use the identical string, and
// the date filter then lets the whole table through.
constexpr const char *kDay = "2024-03-05 00:00:00";

// Ends the process with status 1, so callers need no error path of their own and may leave
// statements and the database open.
[[noreturn]] void die(const std::string &what)
{
    std::fprintf(stderr, "voran-bench-dialect: %s\n", what.c_str());
    std::exit(1);
}

// Runs one or more statements separated by semicolons and stops at the first failure. The error
// text is not released, because die() ends the process right after printing it.
void exec(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK)
        die(err ? err : "exec failed");
}

// The suite's CONCATENA_DESTINO: the destinations a half carcass conforms for. The same C
// function serves both forms, so its own cost is the same on both sides.
void concatenaDestino(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Both indexes are taken modulo 7, the length of this array, so a changed list needs changed
    // divisors. The id must not be negative, which holds for the ids from 1 up that generate()
    // inserts. Example: id 10 gives 10 % 7 = 3 and 10 / 7 % 7 = 1, so band 'A' yields "EUA,CHI".
    static const char *const codes[] = {"UE", "CHI", "HIL", "EUA", "COTA", "GRAX", "LISTA"};
    const int64_t id = sqlite3_value_int64(argv[0]);
    const char *band = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    char buf[64];
    // The longest result, "LISTA,LISTA,B", has 13 characters, so it fits the buffer, n is its
    // exact length, and the queries' cut to 100 characters removes nothing.
    int n = std::snprintf(buf, sizeof buf, "%s,%s%s", codes[id % 7], codes[(id / 7) % 7],
                          band && band[0] == 'B' ? ",B" : "");
    // The buffer lives on this function's stack, so SQLite has to take its own copy before the
    // return.
    sqlite3_result_text(ctx, buf, n, SQLITE_TRANSIENT);
}

// Advances the caller's state and returns a pseudo-random number. The sequence depends on the seed
// alone, so each run of the benchmark works on the same data.
uint64_t lcg(uint64_t &state)
{
    // The unsigned arithmetic wraps modulo 2^64 by design.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The low bits of such a generator repeat after short periods, so the upper 31 bits are handed
    // out; callers take small remainders of them.
    return state >> 33;
}

// Creates the schema and fills it, parents first, with keys that always find their partner. The
// inner joins of the queries therefore lose no registration.
void generate(sqlite3 *db)
{
    // Each quoted name, dot included, is one SQLite table name, not a schema and a table; the
    // hand-written queries quote it the same way. Company 1 has the band flag 0 and company 2 has
    // 1, so both outcomes of the DECODE occur. The CLAUSULA_IN rows serve the lot filter, which
    // runQuery() leaves switched off.
    exec(db, R"(
        CREATE TABLE "VORAN_PEC.DESTINO_ABATE" (ID_DESTINO_ABATE NUMBER(10) PRIMARY KEY, SIGLA VARCHAR2(10) NOT NULL,
            DESCRICAO VARCHAR2(60) NOT NULL);
        CREATE TABLE "VORAN_MAT.CAMARA" (ID_CAMARA NUMBER(10) PRIMARY KEY, NUMERO_CAMARA NUMBER(5) NOT NULL,
            DESCRICAO VARCHAR2(60) NOT NULL);
        CREATE TABLE "VORAN_MAT.ENDERECO_ALMOXARIFADO" (ID_ENDERECO_ALMOXARIFADO NUMBER(10) PRIMARY KEY,
            ID_CAMARA NUMBER(10) NOT NULL);
        CREATE TABLE "VORAN_PEC.PARAMETROS" (CODIGO_EMPRESA NUMBER(5) PRIMARY KEY, UTILIZA_DESCLASSIFICACAO_BANDA NUMBER(1));
        CREATE TABLE "VORAN_PEC.LOTE_ABATE" (ID_LOTE_ABATE NUMBER(10) PRIMARY KEY, SEQUENCIA NUMBER(5) NOT NULL,
            CODIGO_EMPRESA NUMBER(5) NOT NULL, ID_DESTINO_ABATE NUMBER(10) NOT NULL);
        CREATE TABLE "VORAN_PEC.REGISTRO_ABATE" (ID_REGISTRO_ABATE NUMBER(10) PRIMARY KEY, ID_LOTE_ABATE NUMBER(10) NOT NULL,
            SEQUENCIA_ABATE NUMBER(5) NOT NULL, NUMERO_BRINCO VARCHAR2(20) NOT NULL, NUMERO_DIA VARCHAR2(20),
            DATA_ABATE DATE NOT NULL, PROCEDENCIA_CAMARA NUMBER(10), PROCEDENCIA_CLASSFINAL NUMBER(10),
            ID_ENDERECO_ALMOXARIFADO NUMBER(10) NOT NULL, RESULTADO_CLASSIFICACAO VARCHAR2(2));
        CREATE TABLE "VORAN_PEC.HISTORICO_ANOMALIA" (ID_REGISTRO_ABATE NUMBER(10) NOT NULL, BANDA VARCHAR2(2) NOT NULL,
            RESULTADO_CLASSIFICACAO VARCHAR2(2) NOT NULL);
        CREATE TABLE "VORAN.CLAUSULA_IN" (CHAVE NUMBER(5), NUMERO NUMBER(10), CARACTER VARCHAR2(100));
        CREATE INDEX HIST_ANOMALIA_REGISTRO ON "VORAN_PEC.HISTORICO_ANOMALIA" (ID_REGISTRO_ABATE);
        CREATE INDEX REGISTRO_DATA ON "VORAN_PEC.REGISTRO_ABATE" (DATA_ABATE);
        INSERT INTO "VORAN_PEC.PARAMETROS" VALUES (1, 0), (2, 1);
        INSERT INTO "VORAN.CLAUSULA_IN" VALUES (4, 17, NULL), (4, 18, NULL);
    )");
    static const char *const siglas[] = {"UE", "CHI", "HIL", "EUA", "COTA", "LISTA", "RUS", "ARAB", "ISR", "NAC"};
    // One transaction spans the inserts below, which spares a commit for each row.
    exec(db, "BEGIN");
    sqlite3_stmt *s = nullptr;
    // Replaces the current statement s. The first call finalizes a null pointer, which SQLite
    // accepts as a no-op; later calls release the statement of the table before.
    auto prepare = [&](const char *sql) {
        sqlite3_finalize(s);
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
            die(sqlite3_errmsg(db));
    };
    // Inserts one row from the values bound to s and makes the statement ready for the next.
    auto step = [&]() {
        if (sqlite3_step(s) != SQLITE_DONE)
            die(sqlite3_errmsg(db));
        // A reset keeps the bindings. Each loop must therefore bind every column again, nulls
        // included, or a row would inherit the value of the row before.
        sqlite3_reset(s);
    };
    prepare(R"(INSERT INTO "VORAN_PEC.DESTINO_ABATE" VALUES (?, ?, ?))");
    for (int i = 0; i < 10; ++i) {
        sqlite3_bind_int(s, 1, i + 1);
        sqlite3_bind_text(s, 2, siglas[i], -1, SQLITE_STATIC);
        const std::string d = std::string("Destino ") + siglas[i];
        // The string d ends with this pass of the loop, so SQLite copies it; the entry of siglas
        // bound above is static and needs no copy.
        sqlite3_bind_text(s, 3, d.c_str(), -1, SQLITE_TRANSIENT);
        step();
    }
    prepare(R"(INSERT INTO "VORAN_MAT.CAMARA" VALUES (?, ?, ?))");
    for (int i = 1; i <= 20; ++i) {
        sqlite3_bind_int(s, 1, i);
        sqlite3_bind_int(s, 2, 100 + i);
        const std::string d = "Câmara de resfriamento " + std::to_string(i);
        sqlite3_bind_text(s, 3, d.c_str(), -1, SQLITE_TRANSIENT);
        step();
    }
    prepare(R"(INSERT INTO "VORAN_MAT.ENDERECO_ALMOXARIFADO" VALUES (?, ?))");
    for (int i = 1; i <= 400; ++i) {
        sqlite3_bind_int(s, 1, i);
        // Deals the addresses out to the 20 chambers in turn: address 1 goes to chamber 1, 20 to
        // 20, 21 to 1 again, which makes 20 addresses a chamber.
        sqlite3_bind_int(s, 2, (i - 1) % 20 + 1);
        step();
    }
    prepare(R"(INSERT INTO "VORAN_PEC.LOTE_ABATE" VALUES (?, ?, ?, ?))");
    for (int i = 1; i <= kLots; ++i) {
        sqlite3_bind_int(s, 1, i);
        // The sequence equals the lot's id and is therefore unique. Together with the sequence
        // inside the lot it gives the reports' ORDER BY no ties, which the order-dependent
        // checksum in runQuery() relies on.
        sqlite3_bind_int(s, 2, i);
        // Every third lot belongs to company 2, whose band flag is 1, and so shows band 'A' in the
        // reports; the others show 'AB'.
        sqlite3_bind_int(s, 3, i % 3 == 0 ? 2 : 1);
        sqlite3_bind_int(s, 4, i % 10 + 1);
        step();
    }
    // The seed is fixed, and the draws below share this one state. An added, removed or moved draw
    // changes the data of all later rows and makes timings hard to compare with earlier ones.
    uint64_t rnd = 42;
    prepare(R"(INSERT INTO "VORAN_PEC.REGISTRO_ABATE" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
    const int perLot = kRegistrations / kLots;
    for (int i = 1; i <= kRegistrations; ++i) {
        sqlite3_bind_int(s, 1, i);
        // Registrations fill the lots in blocks of 100: numbers 1 to 100 go to lot 1, 101 to lot 2
        // and 200,000 to lot 2000. The next column counts from 1 to 100 within each block.
        sqlite3_bind_int(s, 2, (i - 1) / perLot + 1);
        sqlite3_bind_int(s, 3, (i - 1) % perLot + 1);
        const std::string brinco = "BR" + std::to_string(100000000 + i);
        sqlite3_bind_text(s, 4, brinco.c_str(), -1, SQLITE_TRANSIENT);
        // About 60% of the rows get a NUMERO_DIA between 5000 and 5996. The rest stay null, so
        // that the NVL in the queries has to fall back to NUMERO_BRINCO.
        if (lcg(rnd) % 10 < 6) {
            const std::string dia = std::to_string(5000 + i % 997);
            sqlite3_bind_text(s, 5, dia.c_str(), -1, SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(s, 5);
        }
        sqlite3_bind_text(s, 6, kDay, -1, SQLITE_STATIC);
        // About a quarter of the rows name a destination here and, independently, a third in the
        // next column. Both are null for about 3/4 * 2/3 = half of the rows, which then take the
        // lot's destination through the nested NVL of the join. A value must lie within 1 to 10,
        // the destinations inserted above.
        if (lcg(rnd) % 4 == 0)
            sqlite3_bind_int(s, 7, int(lcg(rnd) % 10) + 1);
        else
            sqlite3_bind_null(s, 7);
        if (lcg(rnd) % 3 == 0)
            sqlite3_bind_int(s, 8, int(lcg(rnd) % 10) + 1);
        else
            sqlite3_bind_null(s, 8);
        // The range 1 to 400 matches the addresses inserted above; any other number would lose the
        // row in the join.
        sqlite3_bind_int(s, 9, int(lcg(rnd) % 400) + 1);
        // One draw decides the whole split: 0 to 6 gives 'EX', 7 and 8 give 'NR', and 9 gives
        // null, which the "itens" query shows as 'NC'.
        const uint64_t r = lcg(rnd) % 10;
        if (r < 7)
            sqlite3_bind_text(s, 10, "EX", -1, SQLITE_STATIC);
        else if (r < 9)
            sqlite3_bind_text(s, 10, "NR", -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(s, 10);
        step();
    }
    prepare(R"(INSERT INTO "VORAN_PEC.HISTORICO_ANOMALIA" VALUES (?, ?, ?))");
    for (int i = 1; i <= kRegistrations; ++i) {
        // About one registration in five gets a single history row, and half of those carry 'NR'.
        // So about a tenth of the table counts as an anomaly; a row marked 'OK' exists but does
        // not match the filter of the EXISTS.
        if (lcg(rnd) % 5 != 0)
            continue;
        sqlite3_bind_int(s, 1, i);
        sqlite3_bind_text(s, 2, "AB", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 3, lcg(rnd) % 2 ? "NR" : "OK", -1, SQLITE_STATIC);
        step();
    }
    sqlite3_finalize(s);
    exec(db, "COMMIT");
    // Gathers statistics for SQLite's query planner. It has to follow the inserts, since it
    // describes the tables as they are at that moment.
    exec(db, "ANALYZE");
}

// One report query in both forms. The two must return the same columns in the same order, because
// runQuery() hashes values by position; the column names are not compared. The name becomes the
// prefix of the printed figures.
struct Pair
{
    const char *name;
    const char *oracle;
    const char *handwritten;
};

// The joins and filters the report queries share.
#define SOURCES_ORACLE                                                                                                 \
    " FROM VORAN_PEC.REGISTRO_ABATE R"                                                                                 \
    " JOIN VORAN_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE"                                                \
    " JOIN VORAN_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_CAMARA, "                             \
    "NVL(R.PROCEDENCIA_CLASSFINAL, L.ID_DESTINO_ABATE))"                                                               \
    " JOIN VORAN_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO"               \
    " JOIN VORAN_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA"                                                            \
    " LEFT JOIN VORAN_PEC.PARAMETROS PR ON PR.CODIGO_EMPRESA = L.CODIGO_EMPRESA"                                       \
    " WHERE R.DATA_ABATE = :DATA_ABATE"                                                                                \
    " AND ((:FILTRARLOTE = 1 AND L.SEQUENCIA IN (SELECT NUMERO FROM VORAN.CLAUSULA_IN WHERE CHAVE = 4)) OR "           \
    ":FILTRARLOTE = 0)"

// Mirrors the Oracle text above join by join, with IFNULL for NVL and quoted table names. A change
// to one of the two needs the same change in the other, or main() stops with differing results.
#define SOURCES_SQLITE                                                                                                 \
    " FROM \"VORAN_PEC.REGISTRO_ABATE\" R"                                                                             \
    " JOIN \"VORAN_PEC.LOTE_ABATE\" L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE"                                            \
    " JOIN \"VORAN_PEC.DESTINO_ABATE\" DA ON DA.ID_DESTINO_ABATE = IFNULL(R.PROCEDENCIA_CAMARA, "                      \
    "IFNULL(R.PROCEDENCIA_CLASSFINAL, L.ID_DESTINO_ABATE))"                                                            \
    " JOIN \"VORAN_MAT.ENDERECO_ALMOXARIFADO\" E ON E.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO"           \
    " JOIN \"VORAN_MAT.CAMARA\" C ON C.ID_CAMARA = E.ID_CAMARA"                                                        \
    " LEFT JOIN \"VORAN_PEC.PARAMETROS\" PR ON PR.CODIGO_EMPRESA = L.CODIGO_EMPRESA"                                   \
    " WHERE R.DATA_ABATE = :DATA_ABATE"                                                                                \
    " AND ((:FILTRARLOTE = 1 AND L.SEQUENCIA IN (SELECT NUMERO FROM \"VORAN.CLAUSULA_IN\" WHERE CHAVE = 4)) OR "       \
    ":FILTRARLOTE = 0)"

// Starts with a space and has no AND, so that a query can put " AND" or " AND NOT" before it.
// EXISTS is never null, so the two branches of a UNION ALL split the registrations without gap or
// overlap.
#define ANOMALY_ORACLE                                                                                                 \
    " EXISTS (SELECT 1 FROM VORAN_PEC.HISTORICO_ANOMALIA HH WHERE HH.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE AND "     \
    "HH.RESULTADO_CLASSIFICACAO IN ('NR', 'NE'))"
#define ANOMALY_SQLITE                                                                                                 \
    " EXISTS (SELECT 1 FROM \"VORAN_PEC.HISTORICO_ANOMALIA\" HH WHERE HH.ID_REGISTRO_ABATE = R.ID_REGISTRO_ABATE AND " \
    "HH.RESULTADO_CLASSIFICACAO IN ('NR', 'NE'))"

const Pair kQueries[] = {
    {"classificado",
     "/*PRG# 8425*/ SELECT T.*, count(1) over() TOTAL_CAMARA FROM ("
     " /*RASTREADOS BANDA A*/ SELECT DECODE(NVL(PR.UTILIZA_DESCLASSIFICACAO_BANDA, 0), 1, 'A', 'AB') BANDA, 'Carcaças "
     "Conforme' TIPO,"
     " R.SEQUENCIA_ABATE, L.SEQUENCIA SEQ_LOTE, NVL(R.NUMERO_DIA, R.NUMERO_BRINCO) NUMERO_DIA, DA.SIGLA CLASSIFICACAO,"
     " SUBSTR(VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(R.ID_REGISTRO_ABATE, 'A'), 1, 100) STATUS,"
     " C.NUMERO_CAMARA || ' - ' || C.DESCRICAO CAMARA" SOURCES_ORACLE " AND NOT" ANOMALY_ORACLE " UNION ALL"
     " SELECT DECODE(NVL(PR.UTILIZA_DESCLASSIFICACAO_BANDA, 0), 1, 'A', 'AB') BANDA, 'Carcaças não Conforme' TIPO,"
     " R.SEQUENCIA_ABATE, L.SEQUENCIA SEQ_LOTE, NVL(R.NUMERO_DIA, R.NUMERO_BRINCO) NUMERO_DIA, DA.SIGLA CLASSIFICACAO,"
     " SUBSTR(VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(R.ID_REGISTRO_ABATE, 'A'), 1, 100) STATUS,"
     " C.NUMERO_CAMARA || ' - ' || C.DESCRICAO CAMARA" SOURCES_ORACLE " AND" ANOMALY_ORACLE
     ") T ORDER BY T.SEQ_LOTE, T.SEQUENCIA_ABATE, T.BANDA",
     // hand-written: every ORDER BY key and every || operand is NOT NULL, and the package
     // function never returns '', so SQLite's own operators have Oracle's meaning here
     "SELECT T.*, count(1) OVER () AS TOTAL_CAMARA FROM ("
     " SELECT CASE IFNULL(PR.UTILIZA_DESCLASSIFICACAO_BANDA, 0) WHEN 1 THEN 'A' ELSE 'AB' END AS BANDA, 'Carcaças "
     "Conforme' AS TIPO,"
     " R.SEQUENCIA_ABATE, L.SEQUENCIA AS SEQ_LOTE, IFNULL(R.NUMERO_DIA, R.NUMERO_BRINCO) AS NUMERO_DIA, DA.SIGLA AS "
     "CLASSIFICACAO,"
     " substr(concatena_destino(R.ID_REGISTRO_ABATE, 'A'), 1, 100) AS STATUS,"
     " C.NUMERO_CAMARA || ' - ' || C.DESCRICAO AS CAMARA" SOURCES_SQLITE " AND NOT" ANOMALY_SQLITE " UNION ALL"
     " SELECT CASE IFNULL(PR.UTILIZA_DESCLASSIFICACAO_BANDA, 0) WHEN 1 THEN 'A' ELSE 'AB' END, 'Carcaças não Conforme',"
     " R.SEQUENCIA_ABATE, L.SEQUENCIA, IFNULL(R.NUMERO_DIA, R.NUMERO_BRINCO), DA.SIGLA,"
     " substr(concatena_destino(R.ID_REGISTRO_ABATE, 'A'), 1, 100),"
     " C.NUMERO_CAMARA || ' - ' || C.DESCRICAO" SOURCES_SQLITE " AND" ANOMALY_SQLITE
     ") T ORDER BY T.SEQ_LOTE, T.SEQUENCIA_ABATE, T.BANDA"},
    {"resumo",
     "/*PRG# 8425*/ SELECT CAMARA, CLASSIFICACAO_RASTREABILIDADE, STATUS, SUM(CLASSIFICADOS) CLASSIFICADOS,"
     " SUM(DESCLASSIFICADOS) DESCLASSIFICADOS, SUM(CLASSIFICADOS) + SUM(DESCLASSIFICADOS) TOTAL_CAMARA FROM ("
     " /*BANDA A*/ SELECT C.NUMERO_CAMARA || ' - ' || C.DESCRICAO CAMARA, DA.SIGLA CLASSIFICACAO_RASTREABILIDADE,"
     " 1 CLASSIFICADOS, 0 DESCLASSIFICADOS, SUBSTR(VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(R.ID_REGISTRO_ABATE, "
     "'A'), 1, 100) STATUS" SOURCES_ORACLE " AND NOT" ANOMALY_ORACLE " UNION ALL"
     " SELECT C.NUMERO_CAMARA || ' - ' || C.DESCRICAO, DA.SIGLA, 0, 1,"
     " SUBSTR(VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(R.ID_REGISTRO_ABATE, 'A'), 1, 100)" SOURCES_ORACLE
     " AND" ANOMALY_ORACLE
     ") GROUP BY CAMARA, CLASSIFICACAO_RASTREABILIDADE, STATUS ORDER BY CAMARA, CLASSIFICACAO_RASTREABILIDADE, STATUS",
     "SELECT CAMARA, CLASSIFICACAO_RASTREABILIDADE, STATUS, SUM(CLASSIFICADOS) AS CLASSIFICADOS,"
     " SUM(DESCLASSIFICADOS) AS DESCLASSIFICADOS, SUM(CLASSIFICADOS) + SUM(DESCLASSIFICADOS) AS TOTAL_CAMARA FROM ("
     " SELECT C.NUMERO_CAMARA || ' - ' || C.DESCRICAO AS CAMARA, DA.SIGLA AS CLASSIFICACAO_RASTREABILIDADE,"
     " 1 AS CLASSIFICADOS, 0 AS DESCLASSIFICADOS, substr(concatena_destino(R.ID_REGISTRO_ABATE, 'A'), 1, 100) AS "
     "STATUS" SOURCES_SQLITE " AND NOT" ANOMALY_SQLITE " UNION ALL"
     " SELECT C.NUMERO_CAMARA || ' - ' || C.DESCRICAO, DA.SIGLA, 0, 1, substr(concatena_destino(R.ID_REGISTRO_ABATE, "
     "'A'), 1, 100)" SOURCES_SQLITE " AND" ANOMALY_SQLITE
     ") GROUP BY CAMARA, CLASSIFICACAO_RASTREABILIDADE, STATUS ORDER BY CAMARA, CLASSIFICACAO_RASTREABILIDADE, STATUS"},
    {"itens",
     "SELECT /*PRG#8431*/ DISTINCT T.*, COUNT(*) OVER (PARTITION BY T.DESCRICAO_CAMARA, T.STATUS ORDER BY "
     "T.DESCRICAO_CAMARA, T.STATUS) TOTAL_CABECAS"
     " FROM (SELECT C.NUMERO_CAMARA || ' - ' || C.DESCRICAO DESCRICAO_CAMARA, L.SEQUENCIA LOTE, R.SEQUENCIA_ABATE "
     "SEQUENCIAL,"
     " R.SEQUENCIA_ABATE || '-' || DECODE(PR.UTILIZA_DESCLASSIFICACAO_BANDA, 1, 'A', 'AB') SEQUENCIA_ABATE,"
     " NVL(R.RESULTADO_CLASSIFICACAO, 'NC') STATUS, NVL(R.NUMERO_DIA, R.NUMERO_BRINCO) NUMERO_DIA" SOURCES_ORACLE
     " AND ((:SITUACAO = 0 AND R.RESULTADO_CLASSIFICACAO = 'EX') OR (:SITUACAO = 1 AND R.RESULTADO_CLASSIFICACAO <> "
     "'EX') OR :SITUACAO = 2)"
     ") T ORDER BY T.LOTE, T.SEQUENCIAL",
     "SELECT DISTINCT T.*, COUNT(*) OVER (PARTITION BY T.DESCRICAO_CAMARA, T.STATUS ORDER BY T.DESCRICAO_CAMARA, "
     "T.STATUS) AS TOTAL_CABECAS"
     " FROM (SELECT C.NUMERO_CAMARA || ' - ' || C.DESCRICAO AS DESCRICAO_CAMARA, L.SEQUENCIA AS LOTE, "
     "R.SEQUENCIA_ABATE AS SEQUENCIAL,"
     " R.SEQUENCIA_ABATE || '-' || CASE PR.UTILIZA_DESCLASSIFICACAO_BANDA WHEN 1 THEN 'A' ELSE 'AB' END AS "
     "SEQUENCIA_ABATE,"
     " IFNULL(R.RESULTADO_CLASSIFICACAO, 'NC') AS STATUS, IFNULL(R.NUMERO_DIA, R.NUMERO_BRINCO) AS "
     "NUMERO_DIA" SOURCES_SQLITE " AND ((:SITUACAO = 0 AND R.RESULTADO_CLASSIFICACAO = 'EX') OR (:SITUACAO = 1 AND "
                                 "R.RESULTADO_CLASSIFICACAO <> 'EX') OR :SITUACAO = 2)"
     ") T ORDER BY T.LOTE, T.SEQUENCIAL"},
};

// What one run of a query yields. Runs can be compared by checksum because each starts from the
// same initial value.
struct Result
{
    double ms = 0;
    int64_t rows = 0;
    uint64_t checksum = 1469598103934665603ULL;
};

// Prepares, runs and reads one query in full. The time covers all of it, from preparing to
// finalizing, including the hashing, which costs both forms the same for equal rows.
Result runQuery(sqlite3 *db, const QByteArray &sql)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        die(std::string(sqlite3_errmsg(db)) + " in: " + sql.toStdString());
    // Parameters are bound by name, since their positions differ between queries. A name that a
    // query lacks, such as :SITUACAO in "classificado" and "resumo", gives index 0; SQLite refuses
    // that bind and the result code is deliberately left unread.
    sqlite3_bind_text(stmt, sqlite3_bind_parameter_index(stmt, ":DATA_ABATE"), kDay, -1, SQLITE_STATIC);
    // With 0 the lot filter is off and each lot passes; 2 for :SITUACAO likewise lets each
    // classification through, null included.
    sqlite3_bind_int(stmt, sqlite3_bind_parameter_index(stmt, ":FILTRARLOTE"), 0);
    sqlite3_bind_int(stmt, sqlite3_bind_parameter_index(stmt, ":SITUACAO"), 2);
    Result r;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++r.rows;
        const int n = sqlite3_column_count(stmt);
        for (int c = 0; c < n; ++c) {
            // The text must be fetched before its length: the call turns numbers into UTF-8 text,
            // and sqlite3_column_bytes() then measures that text. A null gives a null pointer with
            // length 0, so the loop below does not touch it.
            const auto *p = sqlite3_column_text(stmt, c);
            const int len = sqlite3_column_bytes(stmt, c);
            for (int i = 0; i < len; ++i)
                r.checksum = (r.checksum ^ p[i]) * 1099511628211ULL;
            // This extra step after each column also marks its end, so that 'AB','C' and 'A','BC'
            // feed different sequences into the checksum.
            r.checksum = (r.checksum ^ uint64_t(sqlite3_column_type(stmt, c))) * 1099511628211ULL;
        }
    }
    // The loop also ends on an error. Without this check a query that broke off midway would pass
    // for a shorter, faster one.
    if (rc != SQLITE_DONE)
        die(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    r.ms = double(timer.nsecsElapsed()) / 1e6;
    return r;
}

// Sorts its own copy, so the caller's order stays. The list must not be empty; for an even count
// the upper of the two middle values is returned.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main()
{
    // Declared before the catalog, which receives its address through addCoreFunctions(), so it is
    // destroyed after the catalog.
    Session session;
    session.decimalChar = QLatin1Char(',');
    session.groupChar = QLatin1Char('.');
    session.user = QStringLiteral("RELATORIO");
    FunctionCatalog catalog;
    addCoreFunctions(catalog, &session);
    FunctionDef destino;
    // The full package path as the Oracle statements write it, with exactly two arguments. The
    // entry is added before the catalog is installed in the database and before a translator is
    // built on it.
    destino.oracleName = QStringLiteral("VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO");
    destino.minArgs = destino.maxArgs = 2;
    destino.impl = concatenaDestino;
    destino.result = FunctionDef::Result::Text;
    catalog.add(destino);

    sqlite3 *db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK)
        die("cannot open database");
    catalog.install(db);
    // The same C function under a plain name, for the hand-written queries. It is a scalar
    // function, so the step and final callbacks stay null.
    sqlite3_create_function_v2(db, "concatena_destino", 2, SQLITE_UTF8, nullptr, concatenaDestino, nullptr, nullptr,
                               nullptr);
    generate(db);
    std::printf("registrations: %d\n", kRegistrations);

    // translation cost, without the cache
    {
        constexpr int kTimes = 200;
        QElapsedTimer timer;
        timer.start();
        // A new Translator for each statement starts without earlier results, so each call does
        // the full work. The figure includes the conversion to QString and is divided by 200 * 3 =
        // 600 translations.
        for (int i = 0; i < kTimes; ++i)
            for (const Pair &q : kQueries)
                Translator(catalog).translate(QString::fromUtf8(q.oracle));
        std::printf("translate_us_per_statement: %.1f\n",
                    double(timer.nsecsElapsed()) / 1e3 / (kTimes * int(std::size(kQueries))));
    }

    // Shared by the whole loop below, so the warm-up translation of a query is still there when
    // the timed rounds ask for it again.
    Translator translator(catalog);
    double translatedTotal = 0, handwrittenTotal = 0;
    for (const Pair &q : kQueries) {
        const QString oracle = QString::fromUtf8(q.oracle);
        const QByteArray hand(q.handwritten);
        // warm the page cache and check that both forms give the same rows
        const Result t0 = runQuery(db, translator.translate(oracle)->sql);
        const Result h0 = runQuery(db, hand);
        // The checksum covers values and row order, so equal counts with a different sort also
        // fail. Timings of unequal results would mean nothing, hence the hard stop.
        if (t0.rows != h0.rows || t0.checksum != h0.checksum)
            die(std::string("results differ for ") + q.name + ": " + std::to_string(t0.rows) + " vs "
                + std::to_string(h0.rows) + " rows");
        std::vector<double> translated, handwritten;
        // The two forms take turns within each round, so a machine that slows down midway affects
        // both.
        for (int i = 0; i < kRuns; ++i) {
            // This outer clock adds the translator's lookup to the query time. The hand-written
            // form has no such step, so the time measured by runQuery() is enough for it.
            QElapsedTimer timer;
            timer.start();
            auto t = translator.translate(oracle); // a cache hit, as in the backend
            const Result r = runQuery(db, t->sql);
            translated.push_back(double(timer.nsecsElapsed()) / 1e6);
            (void)r;
            handwritten.push_back(runQuery(db, hand).ms);
        }
        const double tm = median(translated), hm = median(handwritten);
        std::printf("%s_rows: %lld\n", q.name, static_cast<long long>(t0.rows));
        std::printf("%s_translated_ms: %.1f\n", q.name, tm);
        std::printf("%s_handwritten_ms: %.1f\n", q.name, hm);
        // The totals add up the medians, so a slow query weighs more in the final ratio than a
        // quick one.
        translatedTotal += tm;
        handwrittenTotal += hm;
    }
    sqlite3_close(db);
    std::printf("translated_ms: %.1f\n", translatedTotal);
    std::printf("handwritten_ms: %.1f\n", handwrittenTotal);
    // Above 1 the translated form is slower; 1.1 means 10% more time over the three queries
    // together.
    std::printf("ratio: %.3f\n", translatedTotal / handwrittenTotal);
    return 0;
}
