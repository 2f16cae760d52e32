/*
 * Finds what a report printed by element name, in two ways. The free functions walk a laid-out
 * document anew at each call, while PrintedReport copies its texts and rectangles once into flat
 * records. Those records come either from a document or from a JSON page dump, so the same lookups
 * serve both sources. Both ways in fill the records page by page and then call indexPages; the
 * lookups limited to one page go through textsOf, which slices the text list by the starts
 * computed there.
 */
#include "printedreport.h"

#include "platform/engine/document.h"

#include <QColor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <numeric>
#include <stdexcept>

namespace voran::test {

// The result points at the items the document holds rather than at copies, so it must not outlive
// doc. Items of every kind are returned; texts() narrows them to text.
std::vector<const engine::Item *> items(const engine::Document &doc, int page, const QString &element)
{
    std::vector<const engine::Item *> out;
    for (const engine::Item &item : doc.page(page).items())
        if (doc.elementName(item.element) == element)
            out.push_back(&item);
    return out;
}

QStringList texts(const engine::Document &doc, int page, const QString &element)
{
    QStringList out;
    for (const engine::Item *item : items(doc, page, element))
        if (item->kind == engine::Item::Text)
            out << item->text;
    return out;
}

// Follows the order of `pages` as given, so a page listed twice contributes its texts twice.
QStringList texts(const engine::Document &doc, const QList<int> &pages, const QString &element)
{
    QStringList out;
    for (int p : pages)
        out += texts(doc, p, element);
    return out;
}

QStringList allTexts(const engine::Document &doc, const QString &element)
{
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p)
        out += texts(doc, p, element);
    return out;
}

// Any kind of item counts here, so a page can be found for an element whose texts() are empty,
// such as one that printed just a rectangle.
int firstPageWith(const engine::Document &doc, const QString &element)
{
    for (int p = 0; p < doc.pageCount(); ++p)
        if (!items(doc, p, element).empty())
            return p;
    return -1;
}

// Keeps a share in the document, so document() stays valid as long as the report does. Items that
// are neither text nor rectangle leave no record, but their pages still count.
PrintedReport::PrintedReport(std::shared_ptr<const engine::Document> document)
    : m_document(std::move(document))
{
    if (!m_document)
        throw std::runtime_error("nothing was printed");
    const engine::Document &doc = *m_document;
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const engine::Item &item : doc.page(p).items()) {
            // An image's style is the index of its image, not of a style.
            if (item.kind == engine::Item::Text)
                m_texts.push_back({p, doc.elementName(item.element), item.text, item.x, item.y, item.w, item.h,
                                   doc.style(item.style).textColor});
            else if (item.kind == engine::Item::Rect)
                m_rects.push_back(
                    {p, doc.elementName(item.element), item.x, item.y, item.w, item.h, doc.style(item.style).fill});
        }
    }
    // Has to come after the loop, since it counts the finished m_texts.
    indexPages(doc.pageCount());
}

namespace {

[[noreturn]] void unreadable(const QString &path, const QString &why)
{
    throw std::runtime_error(QStringLiteral("%1: %2").arg(path, why).toStdString());
}

// The dump names colours #rrggbb, or #aarrggbb when not opaque; a rectangle without a
// fill has none.
QRgb colorOf(const QJsonObject &item, const QString &key)
{
    // A missing key gives 0, which is alpha 0 and so matches what PrintedRect calls no fill.
    return item.contains(key) ? QColor::fromString(item.value(key).toString()).rgba() : 0;
}

} // namespace

// Builds the same records as the constructor but leaves m_document null, which is how document()
// knows there is none to give. Fields missing from an item read as 0 or as an empty string instead
// of failing.
PrintedReport PrintedReport::fromDump(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        unreadable(path, file.errorString());
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        unreadable(path, QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset));
    const QJsonValue pages = json.object().value(QStringLiteral("pages"));
    // This also catches valid JSON whose top level is not an object: object() is then empty and
    // "pages" is undefined.
    if (!pages.isArray())
        unreadable(path, QStringLiteral("not a page dump: no pages"));
    PrintedReport report;
    int p = 0;
    for (const QJsonValue &page : pages.toArray()) {
        for (const QJsonValue &value : page.toObject().value(QStringLiteral("items")).toArray()) {
            const QJsonObject item = value.toObject();
            const QString kind = item.value(QStringLiteral("kind")).toString();
            const QString name = item.value(QStringLiteral("name")).toString();
            const double x = item.value(QStringLiteral("x")).toDouble(), y = item.value(QStringLiteral("y")).toDouble(),
                         w = item.value(QStringLiteral("w")).toDouble(), h = item.value(QStringLiteral("h")).toDouble();
            if (kind == QLatin1String("text"))
                report.m_texts.push_back({p, name, item.value(QStringLiteral("text")).toString(), x, y, w, h,
                                          colorOf(item, QStringLiteral("color"))});
            else if (kind == QLatin1String("rect"))
                report.m_rects.push_back({p, name, x, y, w, h, colorOf(item, QStringLiteral("fill"))});
        }
        // Counts a page even when it has no items, so page numbers stay equal to positions in the
        // dump's array.
        ++p;
    }
    report.indexPages(p);
    return report;
}

// Needs m_texts complete and in page order, with each page number below pageCount. The extra last
// entry gives the final page an end, and pageCount() is derived from the size of this table.
void PrintedReport::indexPages(int pageCount)
{
    // The texts come page by page: count each page's, then sum the counts up.
    m_pageStart.assign(size_t(pageCount) + 1, 0);
    // Each count goes one slot past its page, so that the sum turns it into a start. Texts on
    // pages 0, 0 and 2 of three pages count as 0, 2, 0, 1 and sum to 0, 2, 2, 3: page 0 is [0, 2),
    // page 1 is the empty [2, 2) and page 2 is [2, 3).
    for (const PrintedText &t : m_texts)
        ++m_pageStart[size_t(t.page) + 1];
    std::partial_sum(m_pageStart.begin(), m_pageStart.end(), m_pageStart.begin());
}

const engine::Document &PrintedReport::document() const
{
    if (!m_document)
        throw std::logic_error("a report read from a page dump holds no document");
    return *m_document;
}

// Returns a view into m_texts, not a copy, so it is valid only while this report's list is. The
// range check comes first because the slice reads the entry after the page's own.
std::span<const PrintedText> PrintedReport::textsOf(int page) const
{
    if (page < 0 || page >= pageCount())
        throw std::out_of_range(QStringLiteral("page %1 of %2").arg(page).arg(pageCount()).toStdString());
    return std::span<const PrintedText>(m_texts).subspan(m_pageStart[size_t(page)],
                                                         m_pageStart[size_t(page) + 1] - m_pageStart[size_t(page)]);
}

std::vector<PrintedText> PrintedReport::textsOnPage(int page, const QString &element) const
{
    std::vector<PrintedText> out;
    for (const PrintedText &t : textsOf(page))
        if (element.isEmpty() || t.element == element)
            out.push_back(t);
    return out;
}

std::vector<PrintedText> PrintedReport::texts(const QString &element) const
{
    std::vector<PrintedText> out;
    for (const PrintedText &t : m_texts)
        if (element.isEmpty() || t.element == element)
            out.push_back(t);
    return out;
}

// Unlike texts(), an empty name does not mean every element here; it matches only texts whose
// element name is itself empty.
QStringList PrintedReport::strings(const QString &element) const
{
    QStringList out;
    for (const PrintedText &t : m_texts)
        if (t.element == element)
            out << t.text;
    return out;
}

std::vector<PrintedRect> PrintedReport::rects(const QString &element) const
{
    std::vector<PrintedRect> out;
    for (const PrintedRect &r : m_rects)
        if (r.element == element)
            out.push_back(r);
    return out;
}

// An element that printed an empty text gives the same "" as one that is not on the page.
QString PrintedReport::firstOnPage(int page, const QString &element) const
{
    for (const PrintedText &t : textsOf(page))
        if (t.element == element)
            return t.text;
    return QString();
}

// With a split at 100, an anchor at x 120 and y 50 accepts a text at x 130 and y 50.5, but neither
// one at x 20 (other column) nor one at y 50.7 (other line). An x exactly on the split counts as
// left. The first match in painting order wins, which can be the anchor itself when `element` is
// its own.
QString PrintedReport::sameRow(const PrintedText &anchor, const QString &element, double columnSplit) const
{
    const bool right = anchor.x > columnSplit;
    for (const PrintedText &t : textsOf(anchor.page))
        if (t.element == element && (columnSplit <= 0 || (t.x > columnSplit) == right) && std::abs(t.y - anchor.y) < 0.6)
            return t.text;
    return QString();
}

} // namespace voran::test
