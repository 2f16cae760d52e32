#include "accounts.h"

#include "passwordhash.h"
#include "sqlitestatement_p.h"

#include "platform/db/error.h"

namespace voran::suitedb::accounts {

namespace {

const QString kClockOffsetKey = QStringLiteral("DESLOCAMENTO_RELOGIO_MS");

void storeHash(sqlite3 *db, const char *sql, const QString &name, const QString &password)
{
    if (name.isEmpty())
        throw db::Error(QStringLiteral("A user or role name is required"));
    if (password.isEmpty())
        throw db::Error(QStringLiteral("A password is required for %1").arg(name));
    const PasswordHash h = PasswordHash::create(password);
    Statement s(db, sql);
    s.bind(1, name.toUpper()).bindBlob(2, h.salt()).bindBlob(3, h.hash()).bind(4, h.iterations());
    s.run();
}

bool checkHash(sqlite3 *db, const char *sql, const QString &name, const QString &password, bool *found)
{
    Statement s(db, sql);
    s.bind(1, name.toUpper());
    if (!s.step()) {
        *found = false;
        return false;
    }
    *found = true;
    return PasswordHash::fromStored(s.blob(0), s.blob(1), int(s.int64(2))).matches(password);
}

} // namespace

void createUser(sqlite3 *db, const QString &user, const QString &password)
{
    storeHash(db,
              R"(INSERT OR REPLACE INTO "SUITEDB.USUARIO" (USUARIO, SAL, HASH_SENHA, ITERACOES) VALUES (?1, ?2, ?3, ?4))",
              user, password);
}

bool verifyUser(sqlite3 *db, const QString &user, const QString &password)
{
    bool found = false;
    const bool ok = checkHash(db, R"(SELECT SAL, HASH_SENHA, ITERACOES FROM "SUITEDB.USUARIO" WHERE USUARIO = ?1)",
                              user, password, &found);
    if (!found)
        PasswordHash::create(password); // same cost as a wrong password: no user-name probing by timing
    return ok;
}

void grantCompany(sqlite3 *db, const QString &user, int company)
{
    Statement s(db, R"(INSERT OR IGNORE INTO "VORAN.USUARIO_EMPRESA" (USUARIO, CODIGO_EMPRESA) VALUES (?1, ?2))");
    s.bind(1, user.toUpper()).bind(2, company);
    s.run();
}

void setRolePassword(sqlite3 *db, const QString &role, const QString &password)
{
    storeHash(db, R"(INSERT OR REPLACE INTO "SUITEDB.PAPEL" (PAPEL, SAL, HASH_SENHA, ITERACOES) VALUES (?1, ?2, ?3, ?4))",
              role, password);
}

RoleCheck verifyRole(sqlite3 *db, const QString &role, const QString &password)
{
    bool found = false;
    const bool ok = checkHash(db, R"(SELECT SAL, HASH_SENHA, ITERACOES FROM "SUITEDB.PAPEL" WHERE PAPEL = ?1)", role,
                              password, &found);
    if (!found)
        return RoleCheck::UnknownRole;
    return ok ? RoleCheck::Granted : RoleCheck::WrongPassword;
}

void setSetting(sqlite3 *db, const QString &key, const QString &value)
{
    Statement s(db, R"(INSERT OR REPLACE INTO "SUITEDB.CONFIGURACAO" (CHAVE, VALOR) VALUES (?1, ?2))");
    s.bind(1, key).bind(2, value);
    s.run();
}

QString setting(sqlite3 *db, const QString &key)
{
    Statement s(db, R"(SELECT VALOR FROM "SUITEDB.CONFIGURACAO" WHERE CHAVE = ?1)");
    s.bind(1, key);
    if (!s.step() || s.isNullColumn(0))
        return QString();
    const std::string_view v = s.text(0);
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

void setClockOffset(sqlite3 *db, qint64 milliseconds)
{
    setSetting(db, kClockOffsetKey, QString::number(milliseconds));
}

qint64 clockOffset(sqlite3 *db)
{
    bool ok = false;
    const qint64 v = setting(db, kClockOffsetKey).toLongLong(&ok);
    return ok ? v : 0;
}

} // namespace voran::suitedb::accounts
