/*
 * Builds a fresh suite database for each test and gives the tests short ways to query it. SetUp()
 * creates the schema first and then the user, the company grant and the role password, which are
 * stored in it. Sessions are opened on the same file through openConnection(), apart from the
 * administrator's own access.
 */
#include "suitedbfixture.h"

#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/suitedb/suitedb.h"

namespace voran::suitedb::test {

std::unique_ptr<db::Connection> openConnection(const QString &path, const QString &user, const QString &password)
{
    // Must come before open(), which needs the extension for the suite's logon and functions.
    // Repeated calls do no harm.
    registerEmbeddedExtension();
    auto c = std::make_unique<db::Connection>();
    c->setParam(QStringLiteral("Database"), QStringLiteral("sqlite:") + path);
    c->setParam(QStringLiteral("User_Name"), user);
    c->setParam(QStringLiteral("Password"), password);
    c->open();
    return c;
}

QString scalarText(db::Connection &c, const QString &sql, const std::vector<std::pair<QString, db::Value>> &params)
{
    db::Query q(c);
    q.setSql(sql);
    for (const auto &[name, value] : params)
        q.setParam(name, value);
    db::DataSet ds = q.open();
    // No row and a NULL both end as an empty text, so callers cannot tell them apart.
    if (ds.isEmpty())
        return QString();
    ds.first();
    return ds.value(0).toString();
}

QString errorOf(db::Connection &c, const QString &sql)
{
    try {
        db::Query q(c);
        q.setSql(sql);
        q.execSql();
    } catch (const db::Error &e) {
        // A db::Error is turned into its text; other exceptions pass through to the test.
        return e.message();
    }
    return QString();
}

void SuiteDbTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_admin = std::make_unique<SuiteAdmin>(path());
    m_admin->createSchema();
    m_admin->createUser(kUser, kPassword);
    m_admin->grantCompany(kUser, 1);
    m_admin->setRolePassword(kRolePassword);
}

std::unique_ptr<db::Connection> SuiteDbTest::connect(const QString &user, const QString &password) const
{
    return openConnection(path(), user, password);
}

QString SuiteDbTest::scalar(db::Connection &c, const QString &sql,
                            const std::vector<std::pair<QString, db::Value>> &params)
{
    return scalarText(c, sql, params);
}

} // namespace voran::suitedb::test
