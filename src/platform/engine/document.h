#pragma once

#include <QImage>
#include <QRgb>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

namespace voran::engine {

// One positioned thing on a page, in millimetres from the paper's top-left corner.
// Texts are single lines already broken and aligned by the layout: (x, y) is the
// top-left of the line box, w its measured width, h the line spacing. Rectangles
// fill and/or outline their box; a line runs from (x, y) to (x + w, y + h); an image
// fills its box. Fonts and colours are shared through the document's style table.
struct Item
{
    enum Kind : quint8 { Text, Rect, Line, Image };

    QString text;
    float x = 0, y = 0, w = 0, h = 0;
    quint32 element = 0; // Document::elementName()
    quint16 style = 0;   // Document::style(); for images Document::image()
    Kind kind = Text;
    quint8 flags = 0;
};

// How a text element's value went into its box. A value that does not print whole
// is either cut with a visible mark ("…" for texts, "###" for numbers) or a fault.
enum class Fit : quint8 {
    Fitted,   // one line, as designed
    Shrank,   // one line in a smaller font
    Wrapped,  // several lines, each broken between words or codes
    Split,    // wrapped, but a line broke inside a word or code
    Cut,      // ends with "…" after the last whole word or code that fits
    Overflow, // a number too wide even at the floor size: "###" stands for it
};

// One text element whose value did not print as designed (every fit but Fitted).
struct FitNote
{
    size_t item = 0;     // its first text item on the page (Page::items())
    quint32 element = 0; // Document::elementName()
    Fit fit = Fit::Fitted;
    QString value; // the whole value as formatted
    int shown = 0; // characters of the value printed before the mark (Cut), or all
    int lines = 1; // text items of the element, from `item` on
    bool number = false;
};

struct FontStyle
{
    QString family; // as the template names it ("Arial")
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    int measurerId = -1; // TextMeasurer font
    double ascent = 0;   // mm
};

struct Style
{
    int font = -1; // FontStyle index, texts only
    QRgb textColor = 0xff000000;
    QRgb fill = 0;      // alpha 0: no fill
    QRgb pen = 0;       // alpha 0: no outline
    float penWidth = 0; // mm
    bool operator==(const Style &o) const
    {
        return font == o.font && textColor == o.textColor && fill == o.fill && pen == o.pen && penWidth == o.penWidth;
    }
};

struct OutlineEntry
{
    QString title;
    int page = 0;  // 0-based
    double y = 0;  // mm
    int level = 0; // 0: page nodes; 1 and deeper: groups, outermost first
};

class Page
{
public:
    int number() const { return m_number; } // 1-based
    // Painting order: rectangles, lines and images first, texts above them.
    const std::vector<Item> &items() const { return m_items; }
    // Every text element on the page that shrank, wrapped, was cut or overflowed.
    const std::vector<FitNote> &fitNotes() const { return m_fits; }
    // Approximate bytes held by this page's display list (items and their texts,
    // each distinct text counted once).
    size_t memoryBytes() const;

private:
    friend class Document;
    friend class LayoutEngine;
    int m_number = 0;
    std::vector<Item> m_items;
    std::vector<FitNote> m_fits;
};

QString fitName(Fit fit);

// The result of laying out a report: pages of display lists, the style tables they
// share, and the outline. Pages arrive one by one while layout runs; page counts in
// "Página N de M" texts are filled in when layout ends (isComplete()).
class Document
{
public:
    Document();
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    QSizeF pageSize() const; // mm, as printed
    bool isLandscape() const;
    QString paperName() const;
    int pageCount() const;
    const Page &page(int index) const;
    bool isComplete() const;

    const Style &style(int index) const;
    const FontStyle &font(int index) const;
    const QImage &image(int index) const;
    QString elementName(quint32 index) const;
    const std::vector<OutlineEntry> &outline() const;

    // Texts of page `index` in painting order, for tests and search.
    QStringList texts(int index) const;

    struct Private;
    Private *d_func() const { return d.get(); }

private:
    std::unique_ptr<Private> d;
};

} // namespace voran::engine
