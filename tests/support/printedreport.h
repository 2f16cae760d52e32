#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <span>
#include <vector>

// Element names in failure messages.
inline std::ostream &operator<<(std::ostream &os, QLatin1StringView s) { return os.write(s.data(), s.size()); }

namespace voran::engine {
class Document;
struct Item;
} // namespace voran::engine

namespace voran::test {

// Reading what a report printed: the display list of a laid-out document, by the name
// of the template element that put each item there (use the report's element header).
// Pages are 0-based.
std::vector<const engine::Item *> items(const engine::Document &doc, int page, const QString &element);
QStringList texts(const engine::Document &doc, int page, const QString &element);
QStringList texts(const engine::Document &doc, const QList<int> &pages, const QString &element);
QStringList allTexts(const engine::Document &doc, const QString &element); // every page, in order
int firstPageWith(const engine::Document &doc, const QString &element);    // -1: on none

// One text the report printed, with its box (mm) and colour.
struct PrintedText
{
    int page = 0;
    QString element;
    QString text;
    double x = 0, y = 0, w = 0, h = 0;
    QRgb color = 0;
};

struct PrintedRect
{
    int page = 0;
    QString element;
    double x = 0, y = 0, w = 0, h = 0;
    QRgb fill = 0; // alpha 0: none
};

// What a report printed, held for reading: the texts and rectangles of a laid-out
// document, or of a page dump (voran-render --dump) read back into the same records.
// Throws when nothing was printed or the dump cannot be read.
class PrintedReport
{
public:
    explicit PrintedReport(std::shared_ptr<const engine::Document> document);
    static PrintedReport fromDump(const QString &path);

    // The laid-out document; throws for a report read from a page dump.
    const engine::Document &document() const;
    int pageCount() const { return int(m_pageStart.size()) - 1; }
    // Every text, or the element's, on every page in order or on one page.
    std::vector<PrintedText> texts(const QString &element = QString()) const;
    std::vector<PrintedText> textsOnPage(int page, const QString &element = QString()) const;
    QStringList strings(const QString &element) const;
    std::vector<PrintedRect> rects(const QString &element) const;

    // The first text of `element` on `page`; "" when none.
    QString firstOnPage(int page, const QString &element) const;
    // The text of `element` on the same line as `anchor`: its page, its top within
    // 0.6 mm (the texts of a line share their top to a few tenths; the reports' lines are
    // 2.9 mm or more apart) and, when `columnSplit` is set, its side of that x (a page
    // printed in two columns); "" when none.
    QString sameRow(const PrintedText &anchor, const QString &element, double columnSplit = 0) const;

private:
    PrintedReport() = default;
    void indexPages(int pageCount);
    std::span<const PrintedText> textsOf(int page) const; // throws for a page not printed

    std::shared_ptr<const engine::Document> m_document;
    std::vector<PrintedText> m_texts; // page by page, in painting order
    std::vector<PrintedRect> m_rects;
    std::vector<size_t> m_pageStart; // page p's texts: [m_pageStart[p], m_pageStart[p + 1])
};

} // namespace voran::test
