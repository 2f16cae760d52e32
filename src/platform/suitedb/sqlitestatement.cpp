/*
 * Wraps one SQLite prepared statement so that it is finalized exactly once and failing binds and
 * steps become db::Error. A caller binds values, then either calls step() and reads columns while
 * it returns true, or calls run() for statements whose rows do not matter. run() ends in reset(),
 * which also drops the bindings, so values must be bound again before the next use.
 */
#include "sqlitestatement_p.h"

#include "platform/db/error.h"

#include <sqlite3.h>

#include <string>
#include <utility>

namespace voran::suitedb {

Statement::Statement(sqlite3 *db, std::string_view sql)
    : m_db(db)
{
    if (sqlite3_prepare_v3(db, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK) {
        // The message is taken before finalizing, which may change the handle's error state. The
        // destructor does not run for a constructor that throws, so cleanup happens here.
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw db::Error(msg);
    }
}

Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

// The source is left with null pointers, so its destructor has nothing to finalize.
Statement::Statement(Statement &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_stmt(std::exchange(other.m_stmt, nullptr))
{
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    // Without this test, assigning a statement to itself would finalize the handle it is about to
    // keep.
    if (this != &other) {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

void Statement::fail() const { throw db::Error(QString::fromUtf8(sqlite3_errmsg(m_db))); }

Statement &Statement::bindInt64(int index, std::int64_t value)
{
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        fail();
    return *this;
}

Statement &Statement::bind(int index, double value)
{
    if (sqlite3_bind_double(m_stmt, index, value) != SQLITE_OK)
        fail();
    return *this;
}

Statement &Statement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the text need not outlive
    // it; the QString overload relies on this for its local UTF-8 buffer.
    const int rc = text.empty() ? sqlite3_bind_null(m_stmt, index)
                                : sqlite3_bind_text(m_stmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        fail();
    return *this;
}

Statement &Statement::bind(int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return bind(index, std::string_view(utf8.constData(), size_t(utf8.size())));
}

Statement &Statement::bindBlob(int index, const QByteArray &bytes)
{
    // A null array becomes NULL, while an empty but non-null one is bound as a zero-length blob.
    const int rc = bytes.isNull()
        ? sqlite3_bind_null(m_stmt, index)
        : sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        fail();
    return *this;
}

Statement &Statement::bindNull(int index)
{
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
        fail();
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is read before the reset, which leaves the statement ready to be stepped again.
    // Bindings survive this path.
    const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(m_stmt);
    throw db::Error(msg);
}

void Statement::run()
{
    while (step()) { }
    reset();
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

bool Statement::isNullColumn(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

std::int64_t Statement::int64(int column) const { return sqlite3_column_int64(m_stmt, column); }

double Statement::real(int column) const { return sqlite3_column_double(m_stmt, column); }

std::string_view Statement::text(int column) const
{
    // The text is fetched before its length, because the fetch may convert the value and so change
    // its byte count. The view points into SQLite's memory and ends with the next step, reset or
    // finalize; NULL gives an empty view.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return p ? std::string_view(p, size_t(sqlite3_column_bytes(m_stmt, column))) : std::string_view();
}

QByteArray Statement::blob(int column) const
{
    // SQLite returns a null pointer for a zero-length blob too, so it reads back the same as NULL.
    const void *p = sqlite3_column_blob(m_stmt, column);
    return p ? QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(m_stmt, column)) : QByteArray();
}

void execute(sqlite3 *db, std::string_view sql)
{
    // sqlite3_exec needs a terminating zero, which a string_view does not promise. Statements
    // before a failing one keep their effect unless the caller opened a transaction.
    const std::string text(sql);
    char *error = nullptr;
    if (sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw db::Error(msg);
    }
}

} // namespace voran::suitedb
