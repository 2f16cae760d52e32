#pragma once

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/suitedb/suiteadmin.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace voran::suitedb::test {

inline const QString kUser = QStringLiteral("analista");
inline const QString kPassword = QStringLiteral("Senha-Forte-1");
inline const QString kRolePassword = QStringLiteral("ROLEPASSWORD0123456789ABCDEFG");

// An empty suite database in a temporary folder, with one user who may see
// company 1 and the role password above.
class SuiteDbTest : public ::testing::Test
{
protected:
    void SetUp() override;

    QString path() const { return m_dir.filePath(QStringLiteral("suite.db")); }
    SuiteAdmin &admin() { return *m_admin; }

    // Opens a session as the given user (the fixture's user by default).
    std::unique_ptr<db::Connection> connect(const QString &user = kUser, const QString &password = kPassword) const;

    // First column of the first row, as text ("" for NULL or no row).
    static QString scalar(db::Connection &c, const QString &sql,
                          const std::vector<std::pair<QString, db::Value>> &params = {});

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SuiteAdmin> m_admin;
};

std::unique_ptr<db::Connection> openConnection(const QString &path, const QString &user, const QString &password);
QString scalarText(db::Connection &c, const QString &sql, const std::vector<std::pair<QString, db::Value>> &params = {});
// The error of running sql, or "" when it ran.
QString errorOf(db::Connection &c, const QString &sql);

} // namespace voran::suitedb::test
