// Fuzzes the Oracle dialect: any text must translate or fail with TranslationError; what it
// translates must be SQL that SQLite can parse; running it (bounded) must not crash. The input
// is also tried as a TO_CHAR/TO_DATE/TO_NUMBER format model.

#include "platform/oradialect/corefunctions.h"
#include "platform/oradialect/functioncatalog.h"
#include "platform/oradialect/dialectsession.h"
#include "platform/oradialect/translator.h"

#include <QString>

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace voran::oradialect;

namespace {

// Feeds each input through two paths that share one in-memory database. First the text is
// translated and the result is prepared and stepped inside a savepoint; then the raw bytes are
// bound as a format model to a statement prepared once. This stub stands in for the package
// functions, so calls to them resolve and return 7.
void constantFunction(sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_int(ctx, 7); }

struct Env
{
    // The core functions are given a pointer to this member, so the Env must stay at one address;
    // the fuzz entry keeps a single heap instance for the whole process.
    Session session;
    FunctionCatalog catalog;
    Translator *translator = nullptr;
    sqlite3 *db = nullptr;
    sqlite3_stmt *models = nullptr;

    Env()
    {
        session.decimalChar = QLatin1Char(',');
        session.groupChar = QLatin1Char('.');
        session.user = QStringLiteral("FUZZ");
        addCoreFunctions(catalog, &session);
        for (const char *name : {"VORAN.PKG_VORAN.GET_EMPRESA", "VORAN.PERMISSAO_EMPRESA", "SYS.SET_ROLE",
                                 "VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO"}) {
            FunctionDef def;
            def.oracleName = QString::fromLatin1(name);
            def.maxArgs = -1;
            def.callableWithoutParens = def.oracleName.endsWith(QLatin1StringView("GET_EMPRESA"));
            def.impl = constantFunction;
            catalog.add(def);
        }
        if (sqlite3_open(":memory:", &db) != SQLITE_OK)
            std::abort();
        // Has to come before the model statement is prepared, since SQLite resolves the ORA_
        // function names at that point.
        catalog.install(db);
        sqlite3_exec(db,
                     "CREATE TABLE T (ID NUMBER(10), X VARCHAR2(20), D DATE, V NUMBER(10,2));"
                     "INSERT INTO T VALUES (1, 'a', '2024-03-05 00:00:00', 1.5), (2, NULL, NULL, NULL), (3, 'Ção', "
                     "'2024-02-29 23:59:59', -7);"
                     "CREATE TABLE \"VORAN.CLAUSULA_IN\" (CHAVE NUMBER(5), NUMERO NUMBER(10), CARACTER VARCHAR2(100), "
                     "DATA DATE);",
                     nullptr, nullptr, nullptr);
        // a runaway statement (recursive WITH, huge joins) is cut short
        sqlite3_progress_handler(
            db, 1000, [](void *budget) { return --*static_cast<int *>(budget) < 0 ? 1 : 0; }, &budget);
        // ?1 is a number and ?2 the fuzzed text, which serves both as the model and, in some
        // calls, as the text to read.
        const char *modelSql =
            "SELECT ORA_TO_CHAR(?1, ?2), ORA_TO_CHAR(-0.005, ?2), ORA_TO_CHAR('2024-03-05 13:04:05', ?2), "
            "ORA_TO_DATE(?2, ?2), ORA_TO_NUMBER(?2, ?2), ORA_TO_DATE(?2, 'DD/MM/YYYY HH24:MI:SS')";
        if (sqlite3_prepare_v2(db, modelSql, -1, &models, nullptr) != SQLITE_OK)
            std::abort();
        translator = new Translator(catalog);
    }

    // Progress callbacks left before a statement is interrupted. One comes about every 1000
    // virtual machine instructions, so 200 allows roughly 200,000. It is shared by both paths and
    // must be refilled before each.
    int budget = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Env *env = new Env;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    try {
        auto t = env->translator->translate(text);
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(env->db, t->sql.constData(), int(t->sql.size()), &stmt, nullptr) != SQLITE_OK) {
            // Unknown tables or columns are expected from random text, so only messages that point
            // to malformed SQL abort.
            const char *msg = sqlite3_errmsg(env->db);
            // names may be unknown, but the translator must never write malformed SQL
            if (std::strstr(msg, "syntax error") || std::strstr(msg, "unrecognized token")) {
                std::fprintf(stderr, "malformed translation: %s\n%s\n", msg, t->sql.constData());
                std::abort();
            }
        } else {
            // whatever a statement writes is undone, so runs stay independent
            sqlite3_exec(env->db, "SAVEPOINT fuzz", nullptr, nullptr, nullptr);
            env->budget = 200;
            // Stops at 50 rows, at the end, or on an error or interrupt. Text that holds no
            // statement prepares to a null stmt, for which sqlite3_step returns an error code, so
            // the loop does not run.
            for (int rows = 0; rows < 50 && sqlite3_step(stmt) == SQLITE_ROW; ++rows) { }
            sqlite3_finalize(stmt);
            // Finalizing a null statement does nothing, so the shared call below is harmless after
            // this branch.
            stmt = nullptr;
            sqlite3_exec(env->db, "ROLLBACK TO fuzz; RELEASE fuzz", nullptr, nullptr, nullptr);
        }
        sqlite3_finalize(stmt);
    } catch (const TranslationError &) {
    }

    // the same bytes as a format model
    sqlite3_stmt *m = env->models;
    sqlite3_bind_double(m, 1, 1234.5678);
    sqlite3_bind_text(m, 2, reinterpret_cast<const char *>(data), int(size), SQLITE_TRANSIENT);
    env->budget = 200;
    while (sqlite3_step(m) == SQLITE_ROW) { }
    // Parameters cannot be bound again on a statement that has been stepped until it is reset.
    sqlite3_reset(m);
    return 0;
}
