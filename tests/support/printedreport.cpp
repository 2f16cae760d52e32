#include "printedreport.h"

#include "platform/engine/document.h"

#include <stdexcept>

namespace voran::test {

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

int firstPageWith(const engine::Document &doc, const QString &element)
{
    for (int p = 0; p < doc.pageCount(); ++p)
        if (!items(doc, p, element).empty())
            return p;
    return -1;
}

PrintedReport::PrintedReport(std::shared_ptr<const engine::Document> document)
    : m_document(std::move(document))
{
    if (!m_document)
        throw std::runtime_error("nothing was printed");
}

int PrintedReport::pageCount() const { return m_document->pageCount(); }

std::vector<PrintedText> PrintedReport::textsOnPage(int page, const QString &element) const
{
    std::vector<PrintedText> out;
    for (const engine::Item &item : m_document->page(page).items()) {
        if (item.kind != engine::Item::Text)
            continue;
        const QString name = m_document->elementName(item.element);
        if (!element.isEmpty() && name != element)
            continue;
        out.push_back({page, name, item.text, item.x, item.y, item.w, item.h, m_document->style(item.style).textColor});
    }
    return out;
}

std::vector<PrintedText> PrintedReport::texts(const QString &element) const
{
    std::vector<PrintedText> out;
    for (int p = 0; p < pageCount(); ++p) {
        std::vector<PrintedText> page = textsOnPage(p, element);
        out.insert(out.end(), page.begin(), page.end());
    }
    return out;
}

QStringList PrintedReport::strings(const QString &element) const { return allTexts(*m_document, element); }

std::vector<PrintedRect> PrintedReport::rects(const QString &element) const
{
    std::vector<PrintedRect> out;
    for (int p = 0; p < pageCount(); ++p)
        for (const engine::Item *item : items(*m_document, p, element))
            if (item->kind == engine::Item::Rect)
                out.push_back({p, element, item->x, item->y, item->w, item->h, m_document->style(item->style).fill});
    return out;
}

} // namespace voran::test
