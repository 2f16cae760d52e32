#pragma once

#include <QString>

struct sqlite3;

namespace voran::suitedb::accounts {

// Database users, the application role and the settings kept in the file, on a raw
// handle of a file that holds the suite schema. Failures throw db::Error.

// User names are case-insensitive (stored upper case); passwords are not.
void createUser(sqlite3 *db, const QString &user, const QString &password);
bool verifyUser(sqlite3 *db, const QString &user, const QString &password);
// Lets the user see the company (VORAN.PERMISSAO_EMPRESA returns 1 for it).
void grantCompany(sqlite3 *db, const QString &user, int company);

void setRolePassword(sqlite3 *db, const QString &role, const QString &password);
enum class RoleCheck { Granted, UnknownRole, WrongPassword };
RoleCheck verifyRole(sqlite3 *db, const QString &role, const QString &password);

// SYSDATE of every connection opened afterwards is the local clock plus this.
void setClockOffset(sqlite3 *db, qint64 milliseconds);
qint64 clockOffset(sqlite3 *db);

void setSetting(sqlite3 *db, const QString &key, const QString &value);
QString setting(sqlite3 *db, const QString &key); // null when absent

} // namespace voran::suitedb::accounts
