/*
 * Checks how a Connection keeps its parameters and what state a failed open() leaves behind.
 * Parameters are set first, open() works from them, and an after-connect hook then runs on the
 * open connection before open() returns. Neither failure case needs a server: one names a driver
 * that does not exist, the other throws from the hook on a temporary SQLite file.
 */
#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace voran::db;

TEST(Connection, ParametersAreCaseInsensitiveAndEmptyExtrasAreRemoved)
{
    Connection c;
    c.setParam(QStringLiteral("Database"), QStringLiteral("orcl"));
    c.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("12"));
    EXPECT_EQ(c.param(QStringLiteral("database")), QStringLiteral("orcl"));
    EXPECT_EQ(c.param(QStringLiteral("default company")), QStringLiteral("12"));
    // An empty value drops a name that is not one of the standard ones; reading it afterwards
    // gives an empty string, not an error.
    c.setParam(QStringLiteral("Default Company"), QString());
    EXPECT_FALSE(c.hasParam(QStringLiteral("DEFAULT COMPANY")));
    EXPECT_EQ(c.param(QStringLiteral("DEFAULT COMPANY")), QString());
    c.setParam(QStringLiteral("PASSWORD"), QString()); // a standard one stays, empty
    EXPECT_TRUE(c.hasParam(QStringLiteral("Password")));

    Connection copy;
    copy.copyParamsFrom(c);
    EXPECT_EQ(copy.param(QStringLiteral("DATABASE")), QStringLiteral("orcl"));
}

TEST(Connection, MissingSqlDriverIsNamedInTheError)
{
    qputenv("VORAN_SQL_DRIVER", "QNOSUCHDRIVER");
    Connection c;
    c.setParam(QStringLiteral("Database"), QStringLiteral("PLANTA"));
    try {
        c.open();
        FAIL() << "open should fail";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("QNOSUCHDRIVER"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("VORAN_SQL_DRIVER"))) << e.what();
    }
    EXPECT_FALSE(c.isOpen());
    // The environment belongs to the whole process, so a value left here would choose the driver
    // for later tests too.
    qunsetenv("VORAN_SQL_DRIVER");
}

TEST(Connection, AfterConnectFailureLeavesItClosed)
{
    QTemporaryDir dir;
    Connection c;
    c.setParam(QStringLiteral("Database"), QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("x.db")));
    int ran = 0;
    c.setAfterConnect([&](Connection &conn) {
        ++ran;
        EXPECT_TRUE(conn.isOpen()); // statements may run inside the hook
        Query q(conn);
        q.setSql(QStringLiteral("select 1 from dual"));
        EXPECT_EQ(q.open().recordCount(), 1);
        throw Error(QStringLiteral("ORA-01979: missing or invalid password for role"));
    });
    EXPECT_THROW(c.open(), Error);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(c.isOpen());

    // The same object can be opened again after the failure; ran going from 1 to 2 shows the new
    // hook ran once.
    c.setAfterConnect([&](Connection &) { ++ran; });
    c.open();
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(c.isOpen());
    c.close();
    EXPECT_FALSE(c.isOpen());
}
