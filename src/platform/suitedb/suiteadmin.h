#pragma once

#include <QString>

#include <memory>

struct sqlite3;

namespace voran::suitedb {

// Administration of a suite database file outside any session: creating the
// schema, users, company permissions, the role password and the server clock
// offset. Used by the generator, tools and test fixtures. Failures throw db::Error.
class SuiteAdmin
{
public:
    // Opens the file, creating an empty one when missing.
    explicit SuiteAdmin(const QString &path);
    ~SuiteAdmin();
    SuiteAdmin(const SuiteAdmin &) = delete;
    SuiteAdmin &operator=(const SuiteAdmin &) = delete;

    sqlite3 *handle() const;
    bool hasSchema() const;

    // Writes the suite schema (tables, views, indexes, settings) into a file that
    // does not hold it yet. No users, no role password.
    void createSchema();

    void createUser(const QString &user, const QString &password);
    void grantCompany(const QString &user, int company);
    void setRolePassword(const QString &password); // role VORAN_USER

    void setClockOffset(qint64 milliseconds);
    qint64 clockOffset() const;

    // Runs SQLite statements as written (fixtures). Table names are quoted: "VORAN_PEC.LOTE_ABATE".
    void execute(const QString &sqliteSql);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace voran::suitedb
