/*
 * Adds the suite's login and package functions to embedded database connections.
 * registerEmbeddedExtension() registers openSession(), which ignores databases without the suite
 * schema and otherwise checks version and password, fills in the session and attaches a
 * SessionState. That state is freed by the trace callback when SQLite closes the connection.
 */
#include "suitedb.h"

#include "accounts.h"
#include "packagefunctions.h"
#include "schema.h"
#include "sessionstate_p.h"

#include "platform/db/connection.h"
#include "platform/db/embeddedbackend.h"
#include "platform/db/error.h"
#include "platform/oradialect/dialectsession.h"

#include <sqlite3.h>

#include <memory>
#include <mutex>

namespace voran::suitedb {

namespace {

// The package state lives as long as the connection. SQLite reports the close
// before it checks for open statements, so finalizing ours there lets the handle
// really close instead of lingering as a zombie.
int onConnectionTrace(unsigned event, void *context, void *, void *)
{
    if (event == SQLITE_TRACE_CLOSE)
        delete static_cast<SessionState *>(context);
    return 0;
}

void openSession(db::EmbeddedBackend::OpenContext &ctx)
{
    if (!schema::isPresent(ctx.handle))
        return;

    const QString version = accounts::setting(ctx.handle, QString::fromLatin1(kSchemaVersionKey));
    // A missing setting reads as empty and fails this test as well, reported as (none).
    if (version != QString::number(schema::kVersion))
        throw db::Error(QStringLiteral("The suite database file has schema version %1; this program reads version %2. "
                                       "Create it again with voran-sampledb.")
                            .arg(version.isEmpty() ? QStringLiteral("(none)") : version)
                            .arg(schema::kVersion));

    const QString user = ctx.connection.param(QStringLiteral("User_Name"));
    const QString password = ctx.connection.param(QStringLiteral("Password"));
    // An empty user name is rejected without a lookup, with the same message as a wrong password.
    if (user.isEmpty() || !accounts::verifyUser(ctx.handle, user, password))
        throw db::Error(QStringLiteral("ORA-01017: invalid username/password; logon denied"));

    ctx.session.user = user.toUpper();
    ctx.session.clockOffsetMs = accounts::clockOffset(ctx.handle);
    schema::createSessionTables(ctx.handle);

    auto state = std::make_unique<SessionState>(ctx.handle, &ctx.session);
    // From here the close callback is responsible for the state; on failure the unique_ptr still
    // frees it. SQLite keeps one trace callback per connection, so setting another on this handle
    // would stop the state from being deleted.
    if (sqlite3_trace_v2(ctx.handle, SQLITE_TRACE_CLOSE, onConnectionTrace, state.get()) != SQLITE_OK)
        throw db::Error(QStringLiteral("Cannot attach the suite session to the connection"));
    // Ownership is given up before the call runs, so if it throws, the state is still deleted
    // once, at close.
    addPackageFunctions(ctx.catalog, state.release());
}

} // namespace

void registerEmbeddedExtension()
{
    // Repeated or concurrent calls add the extension once.
    static std::once_flag once;
    std::call_once(once, [] { db::EmbeddedBackend::addExtension(QStringLiteral("voran.suitedb"), openSession); });
}

} // namespace voran::suitedb
