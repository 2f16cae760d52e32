#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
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

// A printed document held for reading; throws when nothing was printed.
class PrintedReport
{
public:
    explicit PrintedReport(std::shared_ptr<const engine::Document> document);

    const engine::Document &document() const { return *m_document; }
    int pageCount() const;
    // Every text, or the element's, on every page in order or on one page.
    std::vector<PrintedText> texts(const QString &element = QString()) const;
    std::vector<PrintedText> textsOnPage(int page, const QString &element = QString()) const;
    QStringList strings(const QString &element) const;
    std::vector<PrintedRect> rects(const QString &element) const;

private:
    std::shared_ptr<const engine::Document> m_document;
};

} // namespace voran::test
