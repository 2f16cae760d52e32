#pragma once

#include <QByteArray>
#include <QString>

#include <concepts>
#include <cstdint>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace voran::suitedb {

// RAII prepared statement on a raw handle, used by the generator, the admin helpers
// and the package functions. Failures throw db::Error with SQLite's message.
class Statement
{
public:
    Statement() = default;
    Statement(sqlite3 *db, std::string_view sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;

    bool isNull() const { return m_stmt == nullptr; }
    sqlite3_stmt *handle() const { return m_stmt; }

    template<std::integral T> Statement &bind(int index, T value) { return bindInt64(index, std::int64_t(value)); }
    Statement &bindInt64(int index, std::int64_t value);
    Statement &bind(int index, double value);
    // Empty text is bound as NULL: Oracle has no empty string.
    Statement &bind(int index, std::string_view text);
    Statement &bind(int index, const QString &text);
    Statement &bind(int index, const char *text) { return bind(index, std::string_view(text ? text : "")); }
    Statement &bindBlob(int index, const QByteArray &bytes);
    Statement &bindNull(int index);
    template<typename T> Statement &bindOptional(int index, bool present, T value)
    {
        return present ? bind(index, value) : bindNull(index);
    }

    // Steps once; true while a row is available.
    bool step();
    // Steps to completion (an INSERT/UPDATE) and resets for the next use.
    void run();
    void reset();

    bool isNullColumn(int column) const;
    std::int64_t int64(int column) const;
    double real(int column) const;
    std::string_view text(int column) const;
    QByteArray blob(int column) const;

private:
    [[noreturn]] void fail() const;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// Runs one or more statements without results; throws db::Error on failure.
void execute(sqlite3 *db, std::string_view sql);

} // namespace voran::suitedb
