#include "suitefixture.h"

#include "platform/db/connection.h"
#include "platform/db/embeddedbackend.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/oradialect/functioncatalog.h"
#include "platform/oradialect/dialectsession.h"

#include <sqlite3.h>

#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace voran::db;

namespace {

class Embedded : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        conn.setParam(QStringLiteral("Database"), QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("t.db")));
        conn.open();
        // Schemas are created by the suite database, not through Oracle SQL.
        auto *backend = static_cast<EmbeddedBackend *>(conn.backend());
        ASSERT_EQ(
            sqlite3_exec(backend->handle(),
                         "create table \"VORAN_PEC.MEDIDA\" (ID NUMBER(10) not null, SEQ NUMBER(2), QTD NUMBER(4), "
                         "CODIGO NUMBER(8), PESO NUMBER(10,2), NOME VARCHAR2(40), DATA DATE)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        exec("insert into voran_pec.medida (id, seq, qtd, codigo, peso, nome, data) "
             "values (1, 7, 1200, 12345678, 250.5, 'carcaça', '2024-03-05 14:30:00')");
        exec("insert into voran_pec.medida (id, seq, qtd, codigo, peso, nome, data) "
             "values (2, null, null, null, null, null, null)");
    }
    qint64 exec(const char *sql)
    {
        Query q(conn);
        q.setSql(QString::fromUtf8(sql));
        return q.execSql();
    }

    QTemporaryDir dir;
    Connection conn;
};

} // namespace

TEST_F(Embedded, TypesFollowTheMapRules)
{
    Query q(conn);
    q.setSql(QStringList{QStringLiteral("select id, seq, qtd, codigo, peso, nome, data,"),
                         QStringLiteral("       count(*) over () total, peso / 2 metade, nvl(data, sysdate) quando"),
                         QStringLiteral("  from voran_pec.medida where id = 1")});
    DataSet ds = q.open();
    ASSERT_EQ(ds.recordCount(), 1);
    struct
    {
        const char *field;
        Value::Kind kind;
    } cases[] = {
        {"ID", Value::Kind::Int64},     // NUMBER(10): beyond 8 digits
        {"SEQ", Value::Kind::Int8},     // NUMBER(2)
        {"QTD", Value::Kind::Int16},    // NUMBER(4)
        {"CODIGO", Value::Kind::Int32}, // NUMBER(8)
        {"PESO", Value::Kind::Float64}, // NUMBER(10,2)
        {"NOME", Value::Kind::WideText},  {"DATA", Value::Kind::DateTime},
        {"TOTAL", Value::Kind::Int64}, // computed integer
        {"METADE", Value::Kind::Float64}, {"QUANDO", Value::Kind::DateTime},
    };
    for (const auto &c : cases) {
        const int i = ds.fieldIndex(QString::fromLatin1(c.field));
        ASSERT_GE(i, 0) << c.field;
        EXPECT_EQ(ds.field(i).kind, c.kind) << c.field;
        EXPECT_EQ(ds.value(i).kind(), c.kind) << c.field;
    }
    EXPECT_EQ(ds.value(QStringLiteral("DATA")).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 30), Qt::UTC));
    EXPECT_DOUBLE_EQ(ds.value(QStringLiteral("METADE")).toDouble(), 125.25);
    EXPECT_EQ(ds.value(QStringLiteral("NOME")).toString(), QStringLiteral("carcaça"));
}

TEST_F(Embedded, ParametersBindByNameInAnyCase)
{
    Query q(conn);
    q.setSql(
        QStringLiteral("select nome from voran_pec.medida where id = :Id_Medida and :ID_MEDIDA = 1 and data >= :Data"));
    q.setParam(QStringLiteral("id_medida"), Value::fromDouble(1.0));
    q.setParam(QStringLiteral("DATA"), Value::fromDate(QDate(2024, 3, 5))); // that day at 00:00 is before 14:30
    DataSet ds = q.open();
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.value(0).toString(), QStringLiteral("carcaça"));

    // The names a caller has to set: upper case, once each, in order of first use.
    EXPECT_EQ(q.bindNames(), (QStringList{QStringLiteral("ID_MEDIDA"), QStringLiteral("DATA")}));
    Query other(conn);
    other.setSql(QStringLiteral("select ':a' as t /* :b */ from dual where :Z = 1 -- :c\n or :y = :z"));
    EXPECT_EQ(other.bindNames(), (QStringList{QStringLiteral("Z"), QStringLiteral("Y")}));

    // Re-open runs the query again with the parameters set now.
    q.setParam(QStringLiteral("ID_MEDIDA"), Value::fromInt32(2));
    ds.open();
    EXPECT_EQ(ds.recordCount(), 0);
}

// Oracle's DATE has no zone. In the plant's zone local midnight of 04/11/2018 did not
// exist; dates made, bound, stored and read keep their calendar day and wall clock.
TEST_F(Embedded, DatesKeepTheirWallClockWhereTheMachinesZoneSkipsIt)
{
    PlantTimeZone zone;
    exec("insert into voran_pec.medida (id, data) values (3, '2018-11-04 00:30:00')");
    exec("insert into voran_pec.medida (id, data) values (4, '2018-11-03 23:59:59')");
    const struct
    {
        const char *what;
        Value value;
        const char *text;
    } cases[] = {
        {"a day whose midnight was skipped", Value::fromDate(QDate(2018, 11, 4)), "2018-11-04 00:00:00"},
        {"a skipped local time", Value::fromDateTime(QDateTime(QDate(2018, 11, 4), QTime(0, 30))), "2018-11-04 00:30:00"},
        {"stored text", Value::fromText(QStringLiteral("2018-11-04 00:30:00")), "2018-11-04 00:30:00"},
        {"a day only", Value::fromText(QStringLiteral("2018-11-04")), "2018-11-04 00:00:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QDateTime dt = c.value.toDateTime();
        EXPECT_EQ(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QLatin1String(c.text));
        EXPECT_EQ(Value::fromDateTime(dt).toString(), QLatin1String(c.text));
    }
    // Bound as a day, the whole day and nothing of the day before comes back, with its time.
    Query q(conn);
    q.setSql(QStringLiteral("select id, data from voran_pec.medida where data >= :d and data < :d + 1"));
    q.setParam(QStringLiteral("D"), Value::fromDate(QDate(2018, 11, 4)));
    DataSet ds = q.open();
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.value(0).toInt64(), 3);
    EXPECT_EQ(ds.value(1).toDateTime().time(), QTime(0, 30));
    EXPECT_EQ(ds.value(1).toDateTime().date(), QDate(2018, 11, 4));
}

TEST_F(Embedded, EmptyTextIsNullAndMissingBindsFail)
{
    Query ins(conn);
    ins.setSql(QStringLiteral("insert into voran_pec.medida (id, nome) values (:id, :nome)"));
    ins.setParam(QStringLiteral("ID"), Value::fromInt32(3));
    ins.setParam(QStringLiteral("NOME"), Value::fromText(QString()));
    EXPECT_EQ(ins.execSql(), 1);

    Query q(conn);
    q.setSql(QStringLiteral("select count(*) n from voran_pec.medida where nome is null"));
    EXPECT_EQ(q.open().value(0).toInt64(), 2);

    Query missing(conn);
    missing.setSql(QStringLiteral("select id from voran_pec.medida where id = :nada"));
    EXPECT_THROW(missing.open(), Error);
}

TEST_F(Embedded, DmlReportsRowsAffectedAndErrorsSurfaceAsDbErrors)
{
    EXPECT_EQ(exec("update voran_pec.medida set nome = 'x' where id in (1, 2)"), 2);
    EXPECT_EQ(exec("delete from voran_pec.medida where id = 99"), 0);
    EXPECT_THROW(exec("select * from voran_pec.nao_existe"), Error);
    EXPECT_THROW(exec("select a.x from t a, b where a.id = b.id(+)"), Error); // old outer-join syntax is refused
    Query closedQuery(conn);
    conn.close();
    closedQuery.setSql(QStringLiteral("select 1 from dual"));
    EXPECT_THROW(closedQuery.open(), Error);
}

namespace {

// The local clock of the connections the clock test opens; null: the system's.
const QDateTime *testClock = nullptr;

// Moves the session's server clock an hour on each call, as time passing during a long
// statement would.
void advanceClock(sqlite3_context *ctx, int, sqlite3_value **)
{
    static_cast<voran::oradialect::Session *>(sqlite3_user_data(ctx))->clockOffsetMs += 3600 * 1000;
    sqlite3_result_int(ctx, 1);
}

} // namespace

// Oracle reads SYSDATE once per statement: both branches of a UNION ALL see one time even
// when the clock moves while the statement runs (a group key built from SYSDATE would
// otherwise split one group in two); the next statement sees the clock as it is.
TEST(EmbeddedClock, SysdateIsOneTimeForAWholeStatement)
{
    QDateTime now(QDate(2024, 3, 5), QTime(10, 20, 30, 900));
    testClock = &now;
    const auto restore = qScopeGuard([] { testClock = nullptr; });
    EmbeddedBackend::addExtension(QStringLiteral("test-advance-clock"), [](EmbeddedBackend::OpenContext &c) {
        if (const QDateTime *clock = testClock)
            c.session.clock = [clock] { return *clock; };
        voran::oradialect::FunctionDef def;
        def.oracleName = QStringLiteral("TEST_ADVANCE_CLOCK");
        def.impl = advanceClock;
        def.userData = &c.session;
        def.result = voran::oradialect::FunctionDef::Result::Number;
        c.catalog.add(def);
    });
    QTemporaryDir dir;
    Connection conn;
    conn.setParam(QStringLiteral("Database"), QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("clock.db")));
    conn.open();
    Query q(conn);
    q.setSql(QStringList{
        QStringLiteral("select to_char(sysdate, 'YYYY-MM-DD HH24:MI:SS') t from dual"), QStringLiteral("union all"),
        QStringLiteral("select to_char(sysdate, 'YYYY-MM-DD HH24:MI:SS') t from dual where test_advance_clock() = 1")});
    DataSet ds = q.open();
    ASSERT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.valueAt(0, 0).toString(), QStringLiteral("2024-03-05 10:20:30"));
    EXPECT_EQ(ds.valueAt(1, 0).toString(), QStringLiteral("2024-03-05 10:20:30"));

    now = now.addSecs(2);
    Query after(conn);
    after.setSql(QStringLiteral("select to_char(sysdate, 'YYYY-MM-DD HH24:MI:SS') t from dual"));
    EXPECT_EQ(after.open().valueAt(0, 0).toString(),
              QStringLiteral("2024-03-05 11:20:32")); // the hour the statement moved it on
}
