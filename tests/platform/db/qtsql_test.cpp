// The production backend (QtSqlBackend) driven through a real Qt SQL driver: QSQLITE,
// chosen by VORAN_SQL_DRIVER exactly as the plant chooses QOCI. Expected values are
// read back with the sqlite3 library directly, never through the backend under test.
#include "tools.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/qtsqlbackend.h"
#include "platform/db/query.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace voran::db;

namespace {

// Gives each test its own temporary database file, opened through the Qt SQL backend, with one
// table whose columns cover integer, decimal, text, date and binary values. exec() and select() go
// through the backend while stored() reads the same file around it, so an error made the same way
// in writing and reading still shows.
class QtSql : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and the test body is not run, but TearDown still is.
        if (!voran::test::installed(QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")),
                                    QStringLiteral("the QSQLITE driver")))
            GTEST_SKIP() << "the QSQLITE driver (libqt6sql6-sqlite) is not installed";
        // Must be set before conn.open(), which takes the driver's name from it.
        qputenv("VORAN_SQL_DRIVER", "QSQLITE");
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("plant.db"));
        QFile file(path); // the backend opens existing files only; an empty one is an empty database
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        conn.setParam(QStringLiteral("Database"), path); // no "sqlite:" prefix: the Qt SQL backend
        conn.open();
        // Makes sure the path was routed to the backend under test; the embedded one could satisfy
        // many of the checks below without Qt SQL being used at all.
        ASSERT_NE(dynamic_cast<QtSqlBackend *>(conn.backend()), nullptr);
        exec(QStringLiteral(
            "CREATE TABLE MEDIDA (ID INTEGER, PESO NUMBER(10,2), NOME VARCHAR2(4000), DATA DATE, FOTO BLOB)"));
    }
    // Also runs after a failed or skipped test, so neither this driver choice nor the ones some
    // tests set themselves reach other suites.
    void TearDown() override { qunsetenv("VORAN_SQL_DRIVER"); }

    qint64 exec(const QString &sql, const ParamList &params = {})
    {
        // A new Query for each call, so no bound value carries over from one statement to the
        // next.
        Query q(conn);
        q.setSql(sql);
        for (const auto &[name, value] : params)
            q.setParam(name, value);
        return q.execSql();
    }
    DataSet select(const QString &sql, const ParamList &params = {})
    {
        Query q(conn);
        q.setSql(sql);
        for (const auto &[name, value] : params)
            q.setParam(name, value);
        // The Query ends with this call and callers read the rows afterwards, so the DataSet must
        // not depend on it for them.
        return q.open();
    }
    // What the file holds, read by the sqlite3 library itself: "type:text" of one cell.
    QString stored(const char *sql)
    {
        // A separate read-only handle sees only what has been committed, so a value found here has
        // really reached the file. A statement that cannot be prepared or gives no row leaves
        // "error" as the result.
        sqlite3 *db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *stmt = nullptr;
        QString out = QStringLiteral("error");
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
            // SQLite numbers its types from 1 (integer) to 5 (null), so index 0 is only a filler.
            static const char *types[] = {"", "integer", "real", "text", "blob", "null"};
            // The type has to be read before sqlite3_column_text(), which may convert the value
            // and leave the type undefined. An integer 7 gives "integer:7"; a NULL has no text and
            // gives "null:".
            const int type = sqlite3_column_type(stmt, 0);
            out = QString::fromLatin1(types[type]) + QLatin1Char(':')
                + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        }
        // The statement goes first: sqlite3_close() refuses to close a handle that still has an
        // unfinalized statement. Both calls accept a null pointer.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return out;
    }

    // Members are destroyed in reverse order, so conn is gone, and its file closed, before dir
    // removes the directory. Keep conn declared after dir.
    QTemporaryDir dir;
    QString path;
    Connection conn;
};

} // namespace

TEST_F(QtSql, BindsByNameWhateverCaseTheStatementAndTheCallerUse)
{
    // The statement spells its binds in three ways; the caller sets them in a fourth.
    exec(QStringLiteral("INSERT INTO MEDIDA (ID, NOME, PESO) VALUES (:Id, :nome, :PESO)"),
         {{QStringLiteral("ID"), Value::fromInt32(7)},
          {QStringLiteral("NOME"), Value::fromText(QStringLiteral("sete"))},
          {QStringLiteral("PESO"), Value::fromDouble(70.5)}});
    // The id follows 7 so that the query below can reach this row through ":alvo + 1".
    exec(QStringLiteral("INSERT INTO MEDIDA (ID, NOME) VALUES (:id, 'oito')"),
         {{QStringLiteral("ID"), Value::fromInt32(8)}});
    EXPECT_EQ(stored("SELECT NOME FROM MEDIDA WHERE ID = 7"), QStringLiteral("text:sete"));
    EXPECT_EQ(stored("SELECT PESO FROM MEDIDA WHERE ID = 7"), QStringLiteral("real:70.5"));

    // One name used twice, a ':' inside a literal and a comment that are not binds, and a
    // value the statement does not use (left unbound, as Oracle would refuse it).
    const QString twice = QStringLiteral(
        "SELECT ID, ':nome' AS T FROM MEDIDA /* :nada */ WHERE ID = :ALVO OR ID = :alvo + 1 ORDER BY ID");
    // With ALVO = 7 the two spellings give ID = 7 OR ID = 8, so both rows come back from one
    // value. SOBRA has no place in the statement and must not make it fail.
    DataSet rows =
        select(twice, {{QStringLiteral("ALVO"), Value::fromInt32(7)}, {QStringLiteral("SOBRA"), Value::fromInt32(1)}});
    ASSERT_EQ(rows.recordCount(), 2);
    EXPECT_EQ(rows.valueAt(0, 0).toInt64(), 7);
    EXPECT_EQ(rows.valueAt(1, 0).toInt64(), 8);
    EXPECT_EQ(rows.valueAt(0, 1).toString(), QStringLiteral(":nome"));

    // The names a caller has to set, as the statement log and the report chains ask for them.
    Query q(conn);
    // Two spellings of one bind give a single upper-case name, and ":nada" in the comment gives
    // none.
    q.setSql(twice);
    EXPECT_EQ(q.bindNames(), QStringList{QStringLiteral("ALVO")});
    // The ":id" in the comment does not count and the last one repeats ":Id", which leaves NOME,
    // ID and PESO in order of first use.
    q.setSql(QStringLiteral("SELECT ID FROM MEDIDA WHERE NOME = :nome -- :id\n AND ID IN (:Id, :PESO, :id)"));
    EXPECT_EQ(q.bindNames(), (QStringList{QStringLiteral("NOME"), QStringLiteral("ID"), QStringLiteral("PESO")}));

    try {
        // The message has to name the bind, or the caller could not tell which value was not set.
        select(QStringLiteral("SELECT ID FROM MEDIDA WHERE ID = :FALTA"));
        FAIL() << "a bind without a value must fail";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("FALTA"))) << e.what();
    }
}

TEST_F(QtSql, EveryValueKindGoesThereAndBack)
{
    const QDateTime when(QDate(2024, 3, 5), QTime(23, 59, 58));
    // The length is given because the data starts with a zero byte, which would end a C string at
    // once. The space also ends the \xff escape, since the B after it is a hex digit.
    const QByteArray bytes("\x00\x01\xff BM", 6);
    // Each case binds one value to one column, then checks the file and the value read back. Kinds
    // widen on the way: bool and the integer sizes return as Int64, float32 and currency as
    // Float64, because SQLite has a single integer and a single real storage class.
    struct Case
    {
        const char *what;
        Value value;
        const char *column;
        QString expectStored; // what the file holds
        QString expectBack;   // Value::toString() of the value read back
        Value::Kind backKind;
    };
    // Several values sit just where a narrower type would spoil them: 9007199254740993 is 2^53 +
    // 1, which a double cannot hold, 200 does not fit a signed byte, and 4000000000 does not fit a
    // signed 32-bit integer. Currency counts ten-thousandths, so 123456789 is 12345.6789. The byte
    // E3 in the ansi text must arrive as "ã".
    const Case cases[] = {
        {"bool", Value::fromBool(true), "ID", QStringLiteral("integer:1"), QStringLiteral("1"), Value::Kind::Int64},
        {"int8", Value::fromInt8(-8), "ID", QStringLiteral("integer:-8"), QStringLiteral("-8"), Value::Kind::Int64},
        {"int16", Value::fromInt16(-1600), "ID", QStringLiteral("integer:-1600"), QStringLiteral("-1600"),
         Value::Kind::Int64},
        {"int32", Value::fromInt32(2000000000), "ID", QStringLiteral("integer:2000000000"),
         QStringLiteral("2000000000"), Value::Kind::Int64},
        {"int64", Value::fromInt64(9007199254740993LL), "ID", QStringLiteral("integer:9007199254740993"),
         QStringLiteral("9007199254740993"), Value::Kind::Int64},
        {"uint8", Value::fromUInt8(200), "ID", QStringLiteral("integer:200"), QStringLiteral("200"), Value::Kind::Int64},
        {"uint16", Value::fromUInt16(60000), "ID", QStringLiteral("integer:60000"), QStringLiteral("60000"),
         Value::Kind::Int64},
        {"uint32", Value::fromUInt32(4000000000u), "ID", QStringLiteral("integer:4000000000"),
         QStringLiteral("4000000000"), Value::Kind::Int64},
        {"uint64", Value::fromUInt64(5000000000ULL), "ID", QStringLiteral("integer:5000000000"),
         QStringLiteral("5000000000"), Value::Kind::Int64},
        {"float32", Value::fromFloat32(0.5f), "PESO", QStringLiteral("real:0.5"), QStringLiteral("0.5"),
         Value::Kind::Float64},
        {"float64", Value::fromDouble(1234.56), "PESO", QStringLiteral("real:1234.56"), QStringLiteral("1234.56"),
         Value::Kind::Float64},
        {"negative decimals", Value::fromDouble(-0.05), "PESO", QStringLiteral("real:-0.05"), QStringLiteral("-0.05"),
         Value::Kind::Float64},
        {"currency", Value::fromCurrency(123456789), "PESO", QStringLiteral("real:12345.6789"),
         QStringLiteral("12345.6789"), Value::Kind::Float64},
        {"date-time", Value::fromDateTime(when), "DATA", QStringLiteral("text:2024-03-05 23:59:58"),
         QStringLiteral("2024-03-05 23:59:58"), Value::Kind::DateTime},
        {"date", Value::fromDate(QDate(2024, 2, 29)), "DATA", QStringLiteral("text:2024-02-29 00:00:00"),
         QStringLiteral("2024-02-29 00:00:00"), Value::Kind::DateTime},
        {"wide text", Value::fromText(QStringLiteral("Câmara 3 – meia carcaça")), "NOME",
         QStringLiteral("text:Câmara 3 – meia carcaça"), QStringLiteral("Câmara 3 – meia carcaça"), Value::Kind::WideText},
        {"ansi text", Value::fromAnsiText("Jo\xe3o"), "NOME", QStringLiteral("text:João"), QStringLiteral("João"),
         Value::Kind::WideText},
        {"blob", Value::fromBlob(bytes), "FOTO", QStringLiteral("blob:"), QString::fromLatin1(bytes), Value::Kind::Blob},
    };
    int id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Leaves one row for each case, so the reads below need no WHERE clause.
        exec(QStringLiteral("DELETE FROM MEDIDA"));
        const QString column = QString::fromLatin1(c.column);
        // ID carries the row unless the case itself is the ID.
        if (column == QLatin1String("ID"))
            exec(QStringLiteral("INSERT INTO MEDIDA (ID) VALUES (:V)"), {{QStringLiteral("V"), c.value}});
        else
            exec(QStringLiteral("INSERT INTO MEDIDA (ID, %1) VALUES (:N, :V)").arg(column),
                 {{QStringLiteral("N"), Value::fromInt32(++id)}, {QStringLiteral("V"), c.value}});
        // Kept in a variable because stored() takes a plain pointer, which must stay valid during
        // the call.
        const QByteArray probe = QStringLiteral("SELECT %1 FROM MEDIDA").arg(column).toUtf8();
        // stored() builds its text up to the first zero byte, and this blob starts with one, so
        // only the storage class is checked here. typeof() itself returns text, hence
        // "text:blob:"; the bytes are compared after reading back.
        if (column == QLatin1String("FOTO"))
            EXPECT_EQ(stored("SELECT typeof(FOTO) || ':' FROM MEDIDA"), QStringLiteral("text:blob:"));
        else
            EXPECT_EQ(stored(probe.constData()), c.expectStored);

        DataSet back = select(QStringLiteral("SELECT %1 FROM MEDIDA").arg(column));
        ASSERT_EQ(back.recordCount(), 1);
        // The kind is given both by the field and by the value, and the two must agree.
        EXPECT_EQ(back.field(0).kind, c.backKind) << Value::kindName(back.field(0).kind);
        EXPECT_EQ(back.valueAt(0, 0).kind(), c.backKind);
        if (c.backKind == Value::Kind::Blob) {
            EXPECT_EQ(back.valueAt(0, 0).toBlob(), bytes);
        } else {
            EXPECT_EQ(back.valueAt(0, 0).toString(), c.expectBack);
        }
        // QDateTime compares instants, so this also fails if the value returns with another UTC
        // offset, which equal text would not show.
        if (c.backKind == Value::Kind::DateTime) {
            EXPECT_EQ(back.valueAt(0, 0).toDateTime(), c.value.toDateTime());
        }
    }
}

TEST_F(QtSql, NullsAndEmptyTextStayNull)
{
    // Four ways of having no value: a default Value, empty text, an invalid date-time and
    // Value::empty(). Each must reach the file as NULL, in line with Oracle, where an empty string
    // is null.
    exec(QStringLiteral("INSERT INTO MEDIDA (ID, PESO, NOME, DATA, FOTO) VALUES (1, :P, :N, :D, :F)"),
         {{QStringLiteral("P"), Value()},
          {QStringLiteral("N"), Value::fromText(QString())},
          {QStringLiteral("D"), Value::fromDateTime(QDateTime())},
          {QStringLiteral("F"), Value::empty()}});
    // typeof() tells a real NULL from an empty string or an empty blob, which would give "text" or
    // "blob" here.
    for (const char *column : {"PESO", "NOME", "DATA", "FOTO"}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(
            stored(QStringLiteral("SELECT typeof(%1) || ':' FROM MEDIDA").arg(QLatin1String(column)).toUtf8().constData()),
            QStringLiteral("text:null:"));
    }
    DataSet back = select(QStringLiteral("SELECT PESO, NOME, DATA, FOTO FROM MEDIDA"));
    ASSERT_EQ(back.recordCount(), 1);
    for (int f = 0; f < 4; ++f)
        EXPECT_TRUE(back.valueAt(0, f).isNull()) << f;
}

TEST_F(QtSql, DatesWithTimesAndDecimalsCompareAndComputeInTheEngine)
{
    const QDateTime morning(QDate(2024, 3, 5), QTime(6, 0, 1));
    const QDateTime night(QDate(2024, 3, 5), QTime(22, 30, 0));
    exec(QStringLiteral("INSERT INTO MEDIDA (ID, PESO, DATA) VALUES (1, 120.25, :D)"),
         {{QStringLiteral("D"), Value::fromDateTime(morning)}});
    exec(QStringLiteral("INSERT INTO MEDIDA (ID, PESO, DATA) VALUES (2, 130.75, :D)"),
         {{QStringLiteral("D"), Value::fromDateTime(night)}});
    // A bound date-time compares with the stored ones to the second.
    DataSet later = select(QStringLiteral("SELECT ID, DATA FROM MEDIDA WHERE DATA > :D"),
                           {{QStringLiteral("D"), Value::fromDateTime(morning)}});
    // Row 1 equals the bound value, so ">" leaves it out. Had the bind lost its time, it would
    // compare as midnight and both rows would come back.
    ASSERT_EQ(later.recordCount(), 1);
    EXPECT_EQ(later.valueAt(0, 0).toInt64(), 2);
    EXPECT_EQ(later.valueAt(0, 1).toString(), QStringLiteral("2024-03-05 22:30:00"));
    // A computed sum keeps its decimals; a count is a whole number.
    DataSet totals = select(QStringLiteral("SELECT SUM(PESO) AS TOTAL, COUNT(*) AS N FROM MEDIDA"));
    // 120.25 + 130.75 happens to be the whole number 251, and the field must still be Float64.
    EXPECT_EQ(totals.field(0).kind, Value::Kind::Float64);
    EXPECT_DOUBLE_EQ(totals.valueAt(0, 0).toDouble(), 251.0);
    EXPECT_EQ(totals.field(1).kind, Value::Kind::Int64);
    EXPECT_EQ(totals.valueAt(0, 1).toInt64(), 2);
}

TEST_F(QtSql, LongTextsArriveWhole)
{
    // 4000 is the declared size of NOME; 100000 goes far past it, which SQLite allows because it
    // does not enforce declared lengths.
    for (const int length : {4000, 100000}) {
        SCOPED_TRACE(length);
        // The numbered pieces (ç0;ç1;ç2;) make a lost, repeated or swapped block change the text.
        // The "ç" takes two bytes in UTF-8, so a limit counted in bytes instead of characters
        // would show as well.
        QString text;
        for (int i = 0; text.size() < length; ++i)
            text += QStringLiteral("ç%1;").arg(i);
        text.truncate(length);
        exec(QStringLiteral("DELETE FROM MEDIDA"));
        exec(QStringLiteral("INSERT INTO MEDIDA (ID, NOME) VALUES (1, :T)"),
             {{QStringLiteral("T"), Value::fromText(text)}});
        // For text, SQLite's length() counts characters, not bytes, so it equals the QString size
        // here.
        EXPECT_EQ(stored("SELECT length(NOME) FROM MEDIDA"), QStringLiteral("integer:%1").arg(length));
        DataSet back = select(QStringLiteral("SELECT NOME FROM MEDIDA"));
        EXPECT_EQ(back.valueAt(0, 0).toString(), text);
    }
}

TEST_F(QtSql, DriverErrorsCarryTheDriversOwnText)
{
    try {
        // SQLite finds a missing table while compiling the statement, but a duplicate key only
        // while running it, so the two cases cover both moments at which the driver can report an
        // error.
        select(QStringLiteral("SELECT X FROM TABELA_QUE_NAO_EXISTE"));
        FAIL() << "the statement must fail";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table: TABELA_QUE_NAO_EXISTE"))) << e.what();
    }
    exec(QStringLiteral("CREATE TABLE UNICO (ID INTEGER PRIMARY KEY)"));
    exec(QStringLiteral("INSERT INTO UNICO VALUES (1)"));
    try {
        exec(QStringLiteral("INSERT INTO UNICO VALUES (1)"));
        FAIL() << "a duplicate key must fail";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("UNIQUE constraint failed: UNICO.ID"))) << e.what();
    }
    // The refused insert left nothing behind: the count is still the one row from before.
    EXPECT_EQ(stored("SELECT COUNT(*) FROM UNICO"), QStringLiteral("integer:1"));
    EXPECT_TRUE(conn.isOpen()); // a failing statement leaves the session as it was
}

TEST_F(QtSql, AFailingAfterConnectStepClosesTheConnection)
{
    conn.close();
    // Qt keeps its connections by name in a list for the whole process. With the fixture's own
    // connection closed, this is the state a failed open() has to return to.
    const QStringList before = QSqlDatabase::connectionNames();
    Connection c;
    c.setParam(QStringLiteral("Database"), path);
    int ran = 0;
    c.setAfterConnect([&](Connection &open) {
        ++ran;
        Query q(open);
        q.setSql(QStringLiteral("INSERT INTO MEDIDA (ID) VALUES (99)"));
        q.execSql();
        // Fails on purpose after a statement that worked, so the test can tell what is kept from
        // what is closed.
        q.setSql(QStringLiteral("SELECT * FROM PAPEL_INEXISTENTE"));
        q.open();
    });
    try {
        c.open();
        FAIL() << "open must fail";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("PAPEL_INEXISTENTE"))) << e.what();
    }
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(c.isOpen());
    // The backend object is released as well, not merely closed, so a pointer taken from backend()
    // inside the hook must not be used after the failure.
    EXPECT_EQ(c.backend(), nullptr);
    EXPECT_EQ(QSqlDatabase::connectionNames(), before); // the driver's connection is gone too
    // The step before the failure was committed on its own, as every statement is.
    EXPECT_EQ(stored("SELECT COUNT(*) FROM MEDIDA WHERE ID = 99"), QStringLiteral("integer:1"));

    // An empty function removes the hook, and the same Connection then opens normally.
    c.setAfterConnect({});
    c.open();
    EXPECT_TRUE(c.isOpen());
}

TEST_F(QtSql, AMissingDriverNamesItselfAndTheSetting)
{
    conn.close();
    // Replaces the value from SetUp; TearDown clears it, so nothing has to be restored here.
    qputenv("VORAN_SQL_DRIVER", "QOCI_AUSENTE");
    Connection c;
    // Without the "sqlite:" prefix the name goes to the Qt SQL backend, where the driver is looked
    // up.
    c.setParam(QStringLiteral("Database"), QStringLiteral("PLANTA"));
    try {
        c.open();
        FAIL() << "open must fail";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("QOCI_AUSENTE"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("VORAN_SQL_DRIVER"))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("QSQLITE"))) << e.what(); // the drivers there are
    }
    EXPECT_FALSE(c.isOpen());
}

// QSQLITE would create a missing file (0 bytes) and fail later; with no server at all the
// driver is beside the point.
TEST_F(QtSql, AMissingFileOrAnEmptyServerIsSaidSoAndNothingIsCreated)
{
    const QString missing = dir.filePath(QStringLiteral("plant-mistyped.db"));
    struct Case
    {
        const char *driver;
        QString database;
        QString said;
    };
    // The last case has both a blank server and a driver that does not exist, and the server must
    // be the one reported, so that check has to come before the driver lookup. Two spaces count as
    // empty.
    const Case cases[] = {
        {"QSQLITE", missing, QStringLiteral("Arquivo de banco de dados não encontrado: ") + missing},
        {"QSQLITE", QString(), QStringLiteral("(SERVER NAME) is empty")},
        {"QOCI_AUSENTE", QStringLiteral("  "), QStringLiteral("(SERVER NAME) is empty")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " + c.database.toStdString());
        // Set anew for each case, before open() reads it.
        qputenv("VORAN_SQL_DRIVER", c.driver);
        const QStringList before = QSqlDatabase::connectionNames();
        Connection other;
        other.setParam(QStringLiteral("Database"), c.database);
        try {
            other.open();
            // ADD_FAILURE records the failure and goes on; FAIL would return from the test and
            // leave the remaining cases unchecked.
            ADD_FAILURE() << "opened";
        } catch (const Error &e) {
            EXPECT_TRUE(e.message().contains(c.said)) << e.what();
            // The fault lies in the database name, so a message that mentions the driver would
            // send the reader to the wrong setting.
            EXPECT_FALSE(e.message().contains(QLatin1String("driver"))) << e.what();
        }
        EXPECT_FALSE(other.isOpen());
        // A refused open must not leave a named connection behind in Qt's list either.
        EXPECT_EQ(QSqlDatabase::connectionNames(), before);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("plant-mistyped.db"))));
}
