#include "dataset.h"

#include "error.h"
#include "query.h"

#include <QHash>

#include <map>

namespace voran::db {

struct DataSet::Private
{
    Query *provider = nullptr;
    bool open = false;
    std::vector<FieldDef> fields;
    QHash<QString, int> index; // upper-case name -> column
    std::vector<Value> cells;  // row-major
    int rows = 0;
    int row = 0; // current row index; == rows when past the end
    bool bofFlag = true;
    bool eofFlag = true;
    bool editing = false;
    std::map<int, Value> pending; // column -> value while editing
    std::map<int, std::function<void(Change)>> listeners;
    int nextListener = 1;

    void notify(Change change)
    {
        // Copy: a listener may remove itself.
        auto copy = listeners;
        for (auto &[id, fn] : copy)
            fn(change);
    }
    int columnOf(const QString &name) const
    {
        auto it = index.constFind(name.toUpper());
        return it == index.constEnd() ? -1 : *it;
    }
    void requireOpen() const
    {
        if (!open)
            throw Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
    }
};

DataSet::DataSet()
    : d(std::make_unique<Private>())
{
}

DataSet::DataSet(Query *provider)
    : DataSet()
{
    d->provider = provider;
}

DataSet::~DataSet()
{
    if (d)
        d->notify(Change::Destroyed);
}
DataSet::DataSet(DataSet &&) noexcept = default;
DataSet &DataSet::operator=(DataSet &&) noexcept = default;

void DataSet::setProvider(Query *provider) { d->provider = provider; }
Query *DataSet::provider() const { return d->provider; }

void DataSet::open()
{
    if (!d->provider)
        throw Error(QStringLiteral("Missing data provider or data packet"));
    d->provider->fetchInto(*this);
}

void DataSet::close()
{
    d->open = false;
    d->fields.clear();
    d->index.clear();
    d->cells.clear();
    d->rows = 0;
    d->row = 0;
    d->bofFlag = d->eofFlag = true;
    d->editing = false;
    d->pending.clear();
    d->notify(Change::Closed);
}

bool DataSet::isOpen() const { return d->open; }

void DataSet::reset(std::vector<FieldDef> fields, std::vector<Value> cells)
{
    const size_t columns = fields.size();
    if (columns == 0 ? !cells.empty() : cells.size() % columns != 0)
        throw Error(QStringLiteral("Data set cells do not fill whole rows"));
    d->fields = std::move(fields);
    d->index.clear();
    for (int i = 0; i < int(d->fields.size()); ++i)
        d->index.insert(d->fields[size_t(i)].name.toUpper(), i); // later duplicates win, as Oracle's drivers rename them
    d->cells = std::move(cells);
    d->rows = columns ? int(d->cells.size() / columns) : 0;
    d->open = true;
    d->editing = false;
    d->pending.clear();
    d->row = 0;
    d->bofFlag = true;
    d->eofFlag = d->rows == 0;
    d->notify(Change::Opened);
}

int DataSet::fieldCount() const { return int(d->fields.size()); }

const FieldDef &DataSet::field(int index) const { return d->fields.at(size_t(index)); }
FieldDef &DataSet::field(int index) { return d->fields.at(size_t(index)); }

int DataSet::fieldIndex(const QString &name) const { return d->columnOf(name); }

FieldDef &DataSet::fieldByName(const QString &name)
{
    const int c = d->columnOf(name);
    if (c < 0)
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    return d->fields[size_t(c)];
}

int DataSet::recordCount() const { return d->rows; }

int DataSet::recNo() const { return d->rows == 0 ? 0 : qMin(d->row, d->rows - 1) + 1; }

void DataSet::first()
{
    d->requireOpen();
    if (d->editing)
        post();
    d->row = 0;
    d->bofFlag = true;
    d->eofFlag = d->rows == 0;
    d->notify(Change::Scrolled);
}

void DataSet::last()
{
    d->requireOpen();
    if (d->editing)
        post();
    d->row = qMax(0, d->rows - 1);
    d->eofFlag = true;
    d->bofFlag = d->rows == 0;
    d->notify(Change::Scrolled);
}

void DataSet::next()
{
    d->requireOpen();
    if (d->editing)
        post();
    if (d->row + 1 < d->rows) {
        ++d->row;
        d->bofFlag = false;
    } else {
        d->eofFlag = true; // stays on the last row, as a client data set does
    }
    d->notify(Change::Scrolled);
}

void DataSet::prior()
{
    d->requireOpen();
    if (d->editing)
        post();
    if (d->row > 0) {
        --d->row;
        d->eofFlag = false;
    } else {
        d->bofFlag = true;
    }
    d->notify(Change::Scrolled);
}

bool DataSet::moveTo(int recNo)
{
    d->requireOpen();
    if (recNo < 1 || recNo > d->rows)
        return false;
    if (d->editing)
        post();
    d->row = recNo - 1;
    d->bofFlag = d->eofFlag = false;
    d->notify(Change::Scrolled);
    return true;
}

bool DataSet::eof() const { return d->eofFlag; }
bool DataSet::bof() const { return d->bofFlag; }

const Value &DataSet::valueAt(int row, int field) const
{
    if (row < 0 || row >= d->rows || field < 0 || field >= fieldCount())
        throw Error(QStringLiteral("Row %1, field %2 out of range").arg(row).arg(field));
    return d->cells[size_t(row) * d->fields.size() + size_t(field)];
}

const Value &DataSet::value(int field) const
{
    static const Value nullValue;
    if (field < 0 || field >= fieldCount())
        throw Error(QStringLiteral("Field index %1 out of range").arg(field));
    if (d->editing) {
        auto it = d->pending.find(field);
        if (it != d->pending.end())
            return it->second;
    }
    if (d->rows == 0)
        return nullValue; // an empty data set reads every field as null
    return d->cells[size_t(d->row) * d->fields.size() + size_t(field)];
}

const Value &DataSet::value(const QString &name) const
{
    const int c = d->columnOf(name);
    if (c < 0)
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    return value(c);
}

DataSet::Bookmark DataSet::bookmark() const { return d->rows == 0 ? -1 : d->row; }

void DataSet::gotoBookmark(Bookmark bookmark)
{
    if (bookmark < 0 || bookmark >= d->rows)
        throw Error(QStringLiteral("Bookmark not found"));
    moveTo(bookmark + 1);
}

void DataSet::edit()
{
    d->requireOpen();
    if (d->rows == 0)
        throw Error(QStringLiteral("Cannot edit an empty dataset"));
    d->editing = true;
}

void DataSet::setValue(const QString &name, const Value &value)
{
    if (!d->editing)
        throw Error(QStringLiteral("Dataset not in edit or insert mode"));
    const int c = d->columnOf(name);
    if (c < 0)
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    d->pending[c] = value;
}

void DataSet::post()
{
    if (!d->editing)
        return;
    for (const auto &[c, v] : d->pending) {
        if (v.isNull() && d->fields[size_t(c)].required)
            throw Error(QStringLiteral("Field '%1' must have a value").arg(d->fields[size_t(c)].name));
    }
    for (auto &[c, v] : d->pending)
        d->cells[size_t(d->row) * d->fields.size() + size_t(c)] = v;
    d->pending.clear();
    d->editing = false;
    d->notify(Change::Posted);
}

void DataSet::cancel()
{
    d->pending.clear();
    d->editing = false;
}

bool DataSet::isEditing() const { return d->editing; }

int DataSet::addListener(std::function<void(Change)> listener)
{
    const int id = d->nextListener++;
    d->listeners.emplace(id, std::move(listener));
    return id;
}

void DataSet::removeListener(int id) { d->listeners.erase(id); }

} // namespace voran::db
