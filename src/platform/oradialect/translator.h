#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace voran::oradialect {

class FunctionCatalog;

// Raised for statements the dialect cannot run with Oracle's meaning; the message
// names the construct ("unsupported construct: (+) outer join").
class TranslationError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct Translation
{
    // Query: SELECT/WITH. Dml: INSERT/UPDATE/DELETE. Call: BEGIN p; END;, CALL p(), SET ROLE,
    // written as one SELECT of the procedure calls whose row is discarded.
    enum class Kind { Query, Dml, Call, Other };
    Kind kind = Kind::Other;
    QByteArray sql;     // SQLite text, UTF-8; binds written as :NAME in upper case
    QStringList params; // distinct bind names, upper case, in order of first use
    // Oracle's names of the result columns (Query only; empty when the select list has a '*').
    // Every item is also written AS "NAME", so sqlite3_column_name gives the same names.
    QStringList columnNames;
};

// Oracle SQL text -> SQLite text with Oracle's meaning (storage conventions: translator.cpp).
// Results are cached per statement text, so repeated statements cost a hash lookup; the
// catalog must be complete before the first translation and outlive the translator.
class Translator
{
public:
    explicit Translator(const FunctionCatalog &catalog);
    ~Translator();

    std::shared_ptr<const Translation> translate(const QString &oracleSql) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace voran::oradialect
