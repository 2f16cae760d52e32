#pragma once

#include "printers.h"

#include "platform/oradialect/functioncatalog.h"
#include "platform/oradialect/dialectsession.h"
#include "platform/oradialect/translator.h"

#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

struct sqlite3;

namespace voran::oradialect::test {

using Binds = std::vector<std::pair<QString, QVariant>>;

// An in-memory database set up as the embedded backend sets up a connection: a session
// (decimal comma, user RELATORIO), core functions, a few package functions, and small
// tables stored by the dialect's conventions.
struct TestFunctions;

class DialectFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs Oracle SQL; rows rendered as "v1|v2" with text quoted ('a'), NULL, 2, 1.5, 2.0
    QStringList run(const QString &oracleSql, const Binds &binds = {});
    // The SQLite error (or translation error) of a statement that must fail
    QString failure(const QString &oracleSql, const Binds &binds = {});
    QStringList sqliteColumnNames(const QString &oracleSql);
    void exec(const char *sqliteSql);

    Session session;
    FunctionCatalog catalog;
    std::unique_ptr<Translator> translator;
    sqlite3 *db = nullptr;

    friend struct TestFunctions;
    // what the test procedures saw
    int nlsCalls = 0;
    QStringList roleCalls;
};

} // namespace voran::oradialect::test
