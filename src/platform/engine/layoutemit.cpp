/*
 * Puts finished pieces on the current page and can take them off again. emitPiece sorts a piece's
 * items into the page's graphics and texts and makes its deferred texts and fit notes point at the
 * page's texts. mark records how long the page's lists are, and truncate cuts them back when a
 * kept group or a last detail moves on.
 */
#include "layoutprivate_p.h"

namespace voran::engine {

LayoutEngine::Private::Mark LayoutEngine::Private::mark() const
{
    return {page->graphics.size(), page->texts.size(), page->outline.size(), page->deferred.size(), page->fits.size()};
}

// The mark must come from the same page; the callers in the flow compare page numbers before they
// get here.
void LayoutEngine::Private::truncate(const Mark &m)
{
    page->graphics.resize(m.graphics);
    page->texts.resize(m.texts);
    page->outline.resize(m.outline);
    page->deferred.resize(m.deferred);
    page->fits.resize(m.fits);
}

int LayoutEngine::Private::docFont(int measurerId)
{
    auto it = docFonts.constFind(measurerId);
    if (it != docFonts.constEnd())
        return *it;
    const FontKey &k = measurer.key(measurerId);
    FontStyle fs;
    fs.family = k.family;
    fs.pointSize = k.pointSize;
    fs.bold = k.bold;
    fs.italic = k.italic;
    fs.measurerId = measurerId;
    fs.ascent = measurer.metrics(measurerId).ascent;
    const int id = int(doc->fonts.size());
    doc->fonts.push_back(fs);
    docFonts.insert(measurerId, id);
    return id;
}

void LayoutEngine::Private::emitPiece(Piece &p, double y)
{
    const size_t textBase = page->texts.size();
    size_t textCount = 0;
    std::vector<size_t> textIndexOf(p.items.size(), 0);
    for (size_t i = 0; i < p.items.size(); ++i) {
        Item item = p.items[i];
        item.y = float(item.y + y);
        if (item.kind == Item::Text) {
            textIndexOf[i] = textBase + textCount++;
            page->texts.push_back(std::move(item));
        } else {
            page->graphics.push_back(std::move(item));
        }
    }
    for (DeferredText dt : p.deferredTexts) {
        // With 7 texts on the page and a piece of a rectangle and two texts, the piece's item 2
        // becomes text 8. Graphics keep a 0 that is not looked up, since evalText records only
        // text items.
        dt.item = textIndexOf[dt.item];
        page->deferred.push_back(std::move(dt));
    }
    for (FitNote note : p.fits) {
        note.item = textIndexOf[note.item];
        page->fits.push_back(std::move(note));
    }
    p.emitted = true;
    if (!p.items.empty() && currentBodyBand)
        page->body = true;
}

} // namespace voran::engine
