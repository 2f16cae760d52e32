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
    enum class Kind { Query, Dml, Call, Other };
    Kind kind = Kind::Other;
    QByteArray sql;          // SQLite text, UTF-8; binds written as :NAME in upper case
    QStringList params;      // distinct bind names, upper case, in order of first use
    QStringList columnNames; // Oracle's names of the result columns (Query only; may be empty for '*')
};

// Oracle SQL text -> SQLite text with Oracle's meaning. Results are cached per
// statement text (and catalog), so repeated statements cost a hash lookup.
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
