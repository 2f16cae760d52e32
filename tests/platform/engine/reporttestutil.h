/*
 * Builds the inputs of layout tests in memory and picks results out of the finished document. A
 * test fills a data set through table(), lays the report out with fixedOptions() and queries the
 * pages by element name. The text and page lookups all go through itemsOf(), so they share its
 * order: page by page, then display-list order.
 */
#pragma once

#include "platform/db/dataset.h"
#include "platform/engine/document.h"
#include "platform/engine/layoutsession.h"
#include "platform/engine/report.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace voran::engine::test {

using db::DataSet;
using db::FieldDef;
using db::Value;

inline Value num(double v) { return Value::fromDouble(v); }
inline Value integer(qint32 v) { return Value::fromInt32(v); }
inline Value text(const QString &v) { return Value::fromText(v); }

// A data set without a database: field names and rows of values.
inline DataSet table(const QStringList &names, const std::vector<std::vector<Value>> &rows)
{
    std::vector<FieldDef> fields;
    for (int i = 0; i < names.size(); ++i) {
        FieldDef f;
        f.name = names.at(i);
        // The first row decides the column kinds, so it needs a value for each name; without rows
        // the columns become WideText.
        f.kind = rows.empty() ? Value::Kind::WideText : rows.front().at(size_t(i)).kind();
        fields.push_back(f);
    }
    std::vector<Value> cells;
    // Cells are stored row after row: {1, 2} and {3, 4} become 1, 2, 3, 4. Rows must therefore be
    // as long as the name list.
    for (const auto &row : rows)
        for (const Value &v : row)
            cells.push_back(v);
    DataSet ds;
    ds.reset(std::move(fields), std::move(cells));
    return ds;
}

inline LayoutOptions fixedOptions()
{
    LayoutOptions o;
    // A fixed print time keeps printed dates the same on every run.
    o.printDateTime = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    return o;
}

struct Placed
{
    int page = 0;
    // Points into the document, which must outlive it.
    const Item *item = nullptr;
};

// Items of one element, page by page, in display-list order.
inline std::vector<Placed> itemsOf(const Document &doc, const QString &element)
{
    std::vector<Placed> out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const Item &item : doc.page(p).items())
            if (doc.elementName(item.element) == element)
                out.push_back({p, &item});
    return out;
}

// Texts of one element on one page (or every page with -1), in the order they were laid out.
inline QStringList textsOf(const Document &doc, const QString &element, int page = -1)
{
    QStringList out;
    for (const Placed &p : itemsOf(doc, element))
        if (p.item->kind == Item::Text && (page < 0 || p.page == page))
            out << p.item->text;
    return out;
}

inline const Item *firstOf(const Document &doc, const QString &element, int page = -1)
{
    for (const Placed &p : itemsOf(doc, element))
        if (page < 0 || p.page == page)
            return p.item;
    return nullptr;
}

inline int pageOf(const Document &doc, const QString &element, const QString &textValue)
{
    for (const Placed &p : itemsOf(doc, element))
        if (p.item->text == textValue)
            return p.page;
    return -1;
}

} // namespace voran::engine::test
