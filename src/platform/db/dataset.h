#pragma once

#include "value.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace voran::db {

class Query;

enum ProviderFlag { InUpdate = 1, InWhere = 2, InKey = 4 };

struct FieldDef
{
    QString name; // as the database names it (upper case for unquoted identifiers)
    Value::Kind kind = Value::Kind::Null;
    bool required = false;
    int providerFlags = InUpdate | InWhere;
};

// In-memory result of a query: every row is fetched on open. A cursor, bookmarks,
// edit/post of a field, and re-open through the providing query.
class DataSet
{
public:
    using Bookmark = int; // row index; -1 = none

    DataSet();
    explicit DataSet(Query *provider);
    ~DataSet();
    DataSet(DataSet &&) noexcept;
    DataSet &operator=(DataSet &&) noexcept;

    void setProvider(Query *provider);
    Query *provider() const;

    // Runs the provider with the parameters it holds now and fetches all rows.
    void open();
    void close();
    bool isOpen() const;

    // Fields
    int fieldCount() const;
    const FieldDef &field(int index) const;
    FieldDef &field(int index);
    int fieldIndex(const QString &name) const;  // -1 when absent; case-insensitive
    FieldDef &fieldByName(const QString &name); // throws Error when absent

    // Cursor
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const; // 1-based; 0 when empty
    void first();
    void last();
    void next();
    void prior();
    bool moveTo(int recNo);
    bool eof() const;
    bool bof() const;

    // Values of the current row; a field that is absent throws Error.
    const Value &value(int field) const;
    const Value &value(const QString &name) const;
    const Value &valueAt(int row, int field) const;

    Bookmark bookmark() const;
    void gotoBookmark(Bookmark bookmark);

    // Edit and post one field of the current row.
    void edit();
    void setValue(const QString &name, const Value &value);
    void post();
    void cancel();
    bool isEditing() const;

    // Observers (grids, report pipelines): called after open/close/scroll/post, and
    // with Destroyed when the data set goes away (so a model outliving it lets go).
    enum class Change { Opened, Closed, Scrolled, Posted, Destroyed };
    int addListener(std::function<void(Change)> listener);
    void removeListener(int id);

    // Filled by backends.
    void reset(std::vector<FieldDef> fields, std::vector<Value> cells);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace voran::db
