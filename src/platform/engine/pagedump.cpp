/*
 * Walks a laid-out document page by page and builds a JSON tree of its sizes, items, fit notes and
 * outline. On each page the fit notes are read before the items, because they decide which fit is
 * written for each text. Items carry only indices, so their style, font, image and element name
 * are looked up in the document. The text form is the same tree serialised, so both outputs hold
 * the same data.
 */
#include "pagedump.h"

#include "document.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace voran::engine {

namespace {

// Rounds to two decimals, halves away from zero: 12.3456 becomes 1234.56, then 1235, then 12.35.
double mm(double v) { return std::round(v * 100.0) / 100.0; }

QString colorName(QRgb c)
{
    // Alpha is written only when the colour is not opaque, and then it comes first: 0xFFFF0000
    // gives "#ff0000", 0x80FF0000 gives "#80ff0000".
    return qAlpha(c) == 255 ? QColor::fromRgba(c).name(QColor::HexRgb) : QColor::fromRgba(c).name(QColor::HexArgb);
}

QString kindName(Item::Kind k)
{
    switch (k) {
    case Item::Text: return QStringLiteral("text");
    case Item::Rect: return QStringLiteral("rect");
    case Item::Line: return QStringLiteral("line");
    case Item::Image: return QStringLiteral("image");
    }
    // Reached only by a value outside the four kinds. The switch has no default, so a compiler can
    // warn when a new kind is not handled.
    return {};
}

} // namespace

QJsonObject PageDump::toJsonObject(const Document &document)
{
    QJsonObject root;
    root.insert(QStringLiteral("pageWidth"), mm(document.pageSize().width()));
    root.insert(QStringLiteral("pageHeight"), mm(document.pageSize().height()));
    root.insert(QStringLiteral("pageCount"), document.pageCount());
    root.insert(QStringLiteral("complete"), document.isComplete());
    QJsonArray pages;
    for (int i = 0; i < document.pageCount(); ++i) {
        const Page &page = document.page(i);
        // One slot per item, null where no note covers it. The pointers are used only within this
        // pass of the page loop.
        std::vector<const FitNote *> noteOf(page.items().size(), nullptr);
        QJsonArray fits;
        for (const FitNote &note : page.fitNotes()) {
            // A note covers a run of items, one per line: item 3 with 2 lines marks items 3 and 4.
            // The second condition stops a run that would go past the page's last item. Where two
            // notes overlap, the later one wins.
            for (size_t k = note.item; k < note.item + size_t(note.lines) && k < noteOf.size(); ++k)
                noteOf[k] = &note;
            QJsonObject f;
            f.insert(QStringLiteral("name"), document.elementName(note.element));
            f.insert(QStringLiteral("fit"), fitName(note.fit));
            f.insert(QStringLiteral("value"), note.value);
            f.insert(QStringLiteral("shown"), note.shown);
            f.insert(QStringLiteral("number"), note.number);
            // Index into this page's "items" list. The cast picks an integer type that QJsonValue
            // can be built from.
            f.insert(QStringLiteral("item"), qint64(note.item));
            f.insert(QStringLiteral("lines"), note.lines);
            fits.append(f);
        }
        QJsonArray items;
        for (size_t k = 0; k < page.items().size(); ++k) {
            const Item &item = page.items()[k];
            QJsonObject o;
            o.insert(QStringLiteral("kind"), kindName(item.kind));
            o.insert(QStringLiteral("name"), document.elementName(item.element));
            o.insert(QStringLiteral("x"), mm(item.x));
            o.insert(QStringLiteral("y"), mm(item.y));
            o.insert(QStringLiteral("w"), mm(item.w));
            o.insert(QStringLiteral("h"), mm(item.h));
            if (item.kind == Item::Text) {
                const Style &st = document.style(item.style);
                const FontStyle &fs = document.font(st.font);
                o.insert(QStringLiteral("text"), item.text);
                QJsonObject font;
                font.insert(QStringLiteral("family"), fs.family);
                font.insert(QStringLiteral("size"), fs.pointSize);
                font.insert(QStringLiteral("bold"), fs.bold);
                font.insert(QStringLiteral("italic"), fs.italic);
                o.insert(QStringLiteral("font"), font);
                o.insert(QStringLiteral("color"), colorName(st.textColor));
                // A text that no note covers is reported as fitted.
                o.insert(QStringLiteral("fit"), fitName(noteOf[k] ? noteOf[k]->fit : Fit::Fitted));
            } else if (item.kind == Item::Image) {
                // For an image, `style` is an index into the document's images, not its styles.
                const QImage &img = document.image(item.style);
                o.insert(QStringLiteral("imageWidth"), img.width());
                o.insert(QStringLiteral("imageHeight"), img.height());
            } else {
                const Style &st = document.style(item.style);
                // Rectangles and lines both come here. Zero alpha means there is nothing to paint,
                // so the key is left out instead of naming an invisible colour.
                if (qAlpha(st.fill))
                    o.insert(QStringLiteral("fill"), colorName(st.fill));
                if (qAlpha(st.pen)) {
                    o.insert(QStringLiteral("pen"), colorName(st.pen));
                    // Scaling around the rounding keeps five decimals instead of two, as a thin
                    // pen would lose too much otherwise: 0.123456 becomes 123.456, 123.46, then
                    // 0.12346.
                    o.insert(QStringLiteral("penWidth"), mm(st.penWidth * 1000.0) / 1000.0);
                }
            }
            items.append(o);
        }
        QJsonObject p;
        p.insert(QStringLiteral("number"), page.number());
        p.insert(QStringLiteral("items"), items);
        p.insert(QStringLiteral("fits"), fits);
        pages.append(p);
    }
    root.insert(QStringLiteral("pages"), pages);
    QJsonArray outline;
    for (const OutlineEntry &e : document.outline()) {
        QJsonObject o;
        o.insert(QStringLiteral("title"), e.title);
        // Outline pages are counted from 0 in the entry and from 1 in the output.
        o.insert(QStringLiteral("page"), e.page + 1);
        o.insert(QStringLiteral("y"), mm(e.y));
        o.insert(QStringLiteral("level"), e.level);
        outline.append(o);
    }
    root.insert(QStringLiteral("outline"), outline);
    return root;
}

// QJsonObject keeps its keys sorted, so the text lists properties by name and not in the order
// they were inserted.
QByteArray PageDump::toJson(const Document &document, bool indented)
{
    return QJsonDocument(toJsonObject(document)).toJson(indented ? QJsonDocument::Indented : QJsonDocument::Compact);
}

} // namespace voran::engine
