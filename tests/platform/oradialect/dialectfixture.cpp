/*
 * Gives each test a fresh in-memory SQLite database and runs Oracle SQL on it through the
 * translator. SetUp() fills the session and the function catalog, opens the database, installs the
 * catalog there, and only then creates the translator and the tables. A query passes from the
 * translator through prepareBound(), which binds the values, to the stepping loop in run(), and
 * render() turns each cell into text that tests can compare. Failures travel as exceptions, which
 * failure() turns into strings. The core functions get the address of the session, so the fixture
 * must outlive the connection.
 */
#include "dialectfixture.h"

#include "platform/oradialect/corefunctions.h"

#include <QDate>

#include <sqlite3.h>

#include <stdexcept>

namespace voran::oradialect::test {

namespace {

// Valid only for functions registered with the fixture as user data, which the def lambda in
// SetUp() does.
DialectFixture *fixtureOf(sqlite3_context *ctx) { return static_cast<DialectFixture *>(sqlite3_user_data(ctx)); }

QString textArg(sqlite3_value *v)
{
    // The text is asked for before its byte count, because the first call may convert the value
    // and so change its length. SQL NULL gives a null pointer and becomes an empty string.
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

QString render(sqlite3_stmt *stmt, int c)
{
    switch (sqlite3_column_type(stmt, c)) {
    case SQLITE_NULL: return QStringLiteral("NULL");
    case SQLITE_INTEGER: return QString::number(sqlite3_column_int64(stmt, c));
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(stmt, c);
        // Fifteen significant digits hide binary rounding noise, so a sum such as 0.1 + 0.2 prints
        // as 0.3.
        QString s = QString::number(d, 'g', 15);
        // A whole float gets ".0" so that tests can tell 2.0 from the integer 2. A value in
        // exponent form, such as 1e+20, is left as it is.
        if (!s.contains(u'.') && !s.contains(u'e'))
            s += QStringLiteral(".0");
        return s;
    }
    default:
        // The quotes keep the text '10' apart from the number 10, and a text 'NULL' apart from a
        // real NULL.
        return u'\''
            + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                sqlite3_column_bytes(stmt, c))
            + u'\'';
    }
}

} // namespace

// friends of the fixture's counters, registered with the fixture as user data
struct TestFunctions
{
    static void getEmpresa(sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_int(ctx, 7); }
    static void permissao(sqlite3_context *ctx, int, sqlite3_value **argv)
    {
        // Grants only 7, the value getEmpresa() returns, so nesting the two calls gives 1 and
        // another number gives 0.
        sqlite3_result_int(ctx, sqlite3_value_int(argv[0]) == 7 ? 1 : 0);
    }
    static void descricao(sqlite3_context *ctx, int, sqlite3_value **argv)
    {
        // NULL must be caught first, since sqlite3_value_int64() reads it as 0 and the result
        // would be 'D0'.
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
        const QByteArray s = ("D" + QString::number(sqlite3_value_int64(argv[0]))).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which are gone once this function returns.
        sqlite3_result_text(ctx, s.constData(), int(s.size()), SQLITE_TRANSIENT);
    }
    static void setNls(sqlite3_context *ctx, int, sqlite3_value **)
    {
        ++fixtureOf(ctx)->nlsCalls;
        sqlite3_result_null(ctx);
    }
    static void setRole(sqlite3_context *ctx, int, sqlite3_value **argv)
    {
        fixtureOf(ctx)->roleCalls << textArg(argv[0]) + u'/' + textArg(argv[1]);
        sqlite3_result_null(ctx);
    }
};

void DialectFixture::SetUp()
{
    session.decimalChar = QLatin1Char(',');
    session.groupChar = QLatin1Char('.');
    session.dateFormat = QStringLiteral("DD/MM/YYYY");
    session.user = QStringLiteral("RELATORIO");
    addCoreFunctions(catalog, &session);

    // Minimum and maximum are the same, so each of these functions takes an exact number of
    // arguments.
    auto def = [this](const char *name, int args, FunctionDef::Impl impl) {
        FunctionDef d;
        d.oracleName = QString::fromLatin1(name);
        d.minArgs = d.maxArgs = args;
        d.impl = impl;
        d.userData = this;
        return d;
    };
    FunctionDef empresa = def("VORAN.PKG_VORAN.GET_EMPRESA", 0, TestFunctions::getEmpresa);
    empresa.callableWithoutParens = true;
    catalog.add(empresa);
    catalog.add(def("VORAN.PERMISSAO_EMPRESA", 1, TestFunctions::permissao));
    FunctionDef descricao = def("VORAN_PEC.PKG_LOTE_ABATE.DESCRICAO", 1, TestFunctions::descricao);
    descricao.result = FunctionDef::Result::Text;
    catalog.add(descricao);
    FunctionDef nls = def("VORAN.SET_NLS_PARAMETERS", 0, TestFunctions::setNls);
    nls.procedure = true;
    catalog.add(nls);
    FunctionDef role = def("SYS.SET_ROLE", 2, TestFunctions::setRole);
    role.procedure = true;
    catalog.add(role);

    // A failed ASSERT leaves SetUp() at once and the test body is skipped, but TearDown() still
    // runs, so it has to cope with a translator that was never made.
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // Comes after the add() calls, so that the test functions are in the catalog when it is handed
    // to the connection.
    catalog.install(db);
    translator = std::make_unique<Translator>(catalog);

    // Plain SQLite: an Oracle schema and table become one quoted name with a dot in it, and a date
    // is stored as text with its time.
    exec(R"(
        CREATE TABLE "VORAN_PEC.LOTE_ABATE" (ID_LOTE_ABATE NUMBER(10), SEQUENCIA NUMBER(5), DATA DATE,
            ID_DESTINO_ABATE NUMBER(10), PESO NUMBER(10,2), OBS VARCHAR2(100));
        INSERT INTO "VORAN_PEC.LOTE_ABATE" VALUES
            (1, 1, '2024-03-05 00:00:00', 10, 250.5, 'primeiro'),
            (2, 2, '2024-03-05 00:00:00', NULL, 300, NULL),
            (3, 3, '2024-03-06 14:30:00', 20, NULL, 'Çedilha');
        CREATE TABLE "VORAN_PEC.DESTINO_ABATE" (ID_DESTINO_ABATE NUMBER(10), SIGLA VARCHAR2(10),
            DESCRICAO VARCHAR2(100), LIMITE_PH NUMBER(4,2), PRIORIDADE NUMBER(3));
        INSERT INTO "VORAN_PEC.DESTINO_ABATE" VALUES
            (10, 'UE', 'União Europeia', 5.8, 1), (20, 'CHI', 'China', 6, 2), (30, 'HIL', 'Hilton', NULL, NULL);
        CREATE TABLE "VORAN.CLAUSULA_IN" (CHAVE NUMBER(5), NUMERO NUMBER(10), CARACTER VARCHAR2(100), DATA DATE);
        INSERT INTO "VORAN.CLAUSULA_IN" (CHAVE, NUMERO, CARACTER) VALUES
            (3, NULL, 'UE'), (4, 1, NULL), (5, 1, NULL), (5, NULL, NULL), (6, NULL, '05/03/2024');
        CREATE TABLE ITEM (ID NUMBER(5), GRUPO VARCHAR2(10), VALOR NUMBER(10,2));
        INSERT INTO ITEM VALUES (1, 'a', 10), (2, 'a', 5), (3, 'b', 7), (4, NULL, 1);
    )");
}

void DialectFixture::TearDown()
{
    translator.reset();
    // sqlite3_close() refuses while a statement is still open, which is why run() and
    // prepareBound() finalize theirs before they throw.
    if (db)
        sqlite3_close(db);
    db = nullptr;
}

void DialectFixture::exec(const char *sqliteSql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sqliteSql, nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is copied first because sqlite3_free() releases it. Statements that ran
        // before the failing one keep their effect.
        std::string msg = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }
}

namespace {

sqlite3_stmt *prepareBound(sqlite3 *db, const Translation &t, const Binds &binds)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, t.sql.constData(), int(t.sql.size()), &stmt, nullptr) != SQLITE_OK) {
        // Read before sqlite3_finalize(), as a later call on the connection may replace the
        // message.
        std::string msg = std::string(sqlite3_errmsg(db)) + " in: " + t.sql.toStdString();
        sqlite3_finalize(stmt);
        throw std::runtime_error(msg);
    }
    for (const auto &[name, value] : binds) {
        // Names are looked up in upper case with a colon, so a bind called "a" fills :A.
        const QByteArray key = ':' + name.toUpper().toUtf8();
        const int i = sqlite3_bind_parameter_index(stmt, key.constData());
        // Index 0 means that the statement has no such parameter; the bind is skipped without an
        // error. A parameter that gets no value stays NULL.
        if (!i)
            continue;
        if (value.isNull()) {
            sqlite3_bind_null(stmt, i);
        } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(stmt, i, value.toLongLong());
        } else if (value.typeId() == QMetaType::Double) {
            sqlite3_bind_double(stmt, i, value.toDouble());
        } else if (value.typeId() == QMetaType::QDate) {
            const QByteArray s = value.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8();
            sqlite3_bind_text(stmt, i, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray s = value.toString().toUtf8();
            if (s.isEmpty()) // as the backend binds empty text
                sqlite3_bind_null(stmt, i);
            else
                sqlite3_bind_text(stmt, i, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        }
    }
    return stmt;
}

} // namespace

QStringList DialectFixture::run(const QString &oracleSql, const Binds &binds)
{
    auto t = translator->translate(oracleSql);
    sqlite3_stmt *stmt = prepareBound(db, *t, binds);
    QStringList rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList cells;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            cells << render(stmt, c);
        rows << cells.join(u'|');
    }
    // The loop also ends on an error, so only SQLITE_DONE counts as success. Rows already gathered
    // are then dropped in favour of the exception.
    std::string err = rc == SQLITE_DONE ? std::string() : std::string(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    if (!err.empty())
        throw std::runtime_error(err + " in: " + t->sql.toStdString());
    return rows;
}

QString DialectFixture::failure(const QString &oracleSql, const Binds &binds)
{
    try {
        run(oracleSql, binds);
    } catch (const TranslationError &e) {
        return QString::fromUtf8(e.what());
    } catch (const std::runtime_error &e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<no error>");
}

QStringList DialectFixture::sqliteColumnNames(const QString &oracleSql)
{
    // Preparing is enough to know the column names; the statement is never stepped.
    auto t = translator->translate(oracleSql);
    sqlite3_stmt *stmt = prepareBound(db, *t, {});
    QStringList names;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c)
        names << QString::fromUtf8(sqlite3_column_name(stmt, c));
    sqlite3_finalize(stmt);
    return names;
}

} // namespace voran::oradialect::test
