/*
 * Opens a suite database file directly and changes its schema, accounts and settings without a
 * login. The object owns one SQLite handle and passes it to the schema and accounts helpers.
 * createSchema() is the step that needs care: it refuses a file that already has the schema and
 * does its work in one transaction.
 */
#include "suiteadmin.h"

#include "accounts.h"
#include "schema.h"
#include "sqlitestatement_p.h"
#include "suitedb.h"

#include "platform/db/error.h"

#include <sqlite3.h>

namespace voran::suitedb {

struct SuiteAdmin::Private
{
    sqlite3 *db = nullptr;
    ~Private()
    {
        // SQLite usually hands out a handle even when opening fails. The constructor's throw still
        // destroys d, so that handle is closed here as well.
        if (db)
            sqlite3_close_v2(db);
    }
};

SuiteAdmin::SuiteAdmin(const QString &path)
    : d(std::make_unique<Private>())
{
    const QByteArray file = path.toUtf8();
    // SQLite would take an empty name as a temporary database, so it is refused first; db is then
    // still null and the fixed text is used.
    if (path.isEmpty()
        || sqlite3_open_v2(file.constData(), &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString msg = d->db ? QString::fromUtf8(sqlite3_errmsg(d->db)) : QStringLiteral("no file name");
        throw db::Error(QStringLiteral("Cannot open suite database '%1': %2").arg(path, msg));
    }
    // Calls that meet another connection's lock retry for up to 5 seconds before failing as busy.
    sqlite3_busy_timeout(d->db, 5000);
}

SuiteAdmin::~SuiteAdmin() = default;

sqlite3 *SuiteAdmin::handle() const { return d->db; }

bool SuiteAdmin::hasSchema() const { return schema::isPresent(d->db); }

void SuiteAdmin::createSchema()
{
    if (hasSchema())
        throw db::Error(QStringLiteral("The file already holds the suite schema"));
    suitedb::execute(d->db, "BEGIN");
    try {
        schema::createTables(d->db);
        schema::createIndexes(d->db);
        // openSession() compares this setting with kVersion and refuses the file when they differ.
        accounts::setSetting(d->db, QString::fromLatin1(kSchemaVersionKey), QString::number(schema::kVersion));
        accounts::setClockOffset(d->db, 0);
        suitedb::execute(d->db, "COMMIT");
    } catch (...) {
        // Called directly rather than through execute(), so a failing rollback cannot throw and
        // replace the original error.
        sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SuiteAdmin::createUser(const QString &user, const QString &password)
{
    accounts::createUser(d->db, user, password);
}

void SuiteAdmin::grantCompany(const QString &user, int company) { accounts::grantCompany(d->db, user, company); }

void SuiteAdmin::setRolePassword(const QString &password)
{
    accounts::setRolePassword(d->db, QString::fromLatin1(kRoleName), password);
}

void SuiteAdmin::setClockOffset(qint64 milliseconds) { accounts::setClockOffset(d->db, milliseconds); }

qint64 SuiteAdmin::clockOffset() const { return accounts::clockOffset(d->db); }

void SuiteAdmin::execute(const QString &sqliteSql) { suitedb::execute(d->db, sqliteSql.toUtf8().toStdString()); }

} // namespace voran::suitedb
