/*
 * Turns one design element into a Piece: its items, its height and the deferred texts and fit
 * notes that point at those items. evalElement is the way in; it picks the text, graphic or image
 * path by kind and calls itself for the children of a region. Item x already includes bandX, while
 * y counts from the element's own top until a region or the page shifts it. Text gets its value
 * from elementText and is then shrunk, wrapped or cut to its box. Data fields are read at the
 * current row, so the cursor must be in place first.
 */
#include "layoutprivate_p.h"

#include "displayformat.h"
#include "units.h"

#include <algorithm>
#include <cmath>

namespace voran::engine {

namespace {

QRgb rgbOf(const QColor &c) { return c.isValid() ? c.rgba() : 0; }

} // namespace

// An auto-sized box follows its one line of text: from its left edge, its right
// edge (growing leftwards) or its centre, as the alignment says.
void LayoutEngine::Private::followText(std::vector<TextLayout::Line> &lines, TextLayout::Align align, double &boxX,
                                       double &boxW)
{
    if (lines.empty())
        return;
    // With a box at 10 that is 40 wide and text 30 wide, the left edge moves to 20 when
    // right-aligned and to 15 when centred, and otherwise stays at 10.
    const double tw = lines.front().width;
    if (align == TextLayout::Align::Right)
        boxX = boxX + boxW - tw;
    else if (align == TextLayout::Align::Center)
        boxX = boxX + (boxW - tw) / 2;
    boxW = tw;
    lines.front().x = 0;
}

// deferredPattern is filled only for text that needs the page count; number tells evalText to
// shrink the text instead of wrapping it.
QString LayoutEngine::Private::elementText(const Element::Private &ed, FlowState &s, QString *deferredPattern,
                                           bool *number)
{
    switch (ed.kind) {
    case EKind::Label: return ed.caption;
    case EKind::DataText:
    case EKind::Memo: {
        const db::Value &v = readField(ed);
        if (ed.blankWhenZero && v.isNumeric() && v.toDouble() == 0)
            return {};
        *number = v.isNumeric();
        return DisplayFormat::format(v, ed.format, settings);
    }
    case EKind::Calc: {
        *number = true;
        // An index outside the flow's totals gives a zero total; a negative one counts as outside
        // too, since the cast makes it huge.
        const CalcAcc acc = size_t(ed.calcIndex) < s.calcs.size() ? s.calcs[size_t(ed.calcIndex)] : CalcAcc{};
        const double v = ed.calcFunction == Element::Private::CalcFunction::Sum ? acc.sum : double(acc.count);
        if (ed.blankWhenZero && v == 0)
            return {};
        return DisplayFormat::formatNumber(v, ed.format, settings);
    }
    case EKind::SystemVariable: {
        using V = Element::Private::SystemVariable;
        if (ed.variable == V::PrintDateTime)
            return DisplayFormat::formatDateTime(
                printTime, ed.format.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : ed.format, settings);
        QString pattern = ed.format;
        if (pattern.isEmpty())
            pattern = ed.variable == V::PageNumber ? QStringLiteral("{page}")
                : ed.variable == V::PageCount      ? QStringLiteral("{pages}")
                                                   : QStringLiteral("Página {page} de {pages}");
        pattern.replace(QLatin1String("{page}"), QString::number(pageNumber));
        // The page count is still open while pages are laid out. On page 3, "{page}/{pages}"
        // leaves the pattern "3/{pages}" to be completed later and shows "3/?" until then.
        if (pattern.contains(QLatin1String("{pages}"))) {
            *deferredPattern = pattern;
            QString provisional = pattern;
            return provisional.replace(QLatin1String("{pages}"), QStringLiteral("?"));
        }
        return pattern;
    }
    default: return {};
    }
}

// The largest size, in quarter points down to the element's floor, at which the
// one-line text fits its box; at the floor it is cut as any text would be.
int LayoutEngine::Private::shrinkToFit(const Element::Private &ed, int fid, const QString &text, double boxW,
                                       double floorPt)
{
    double width = measurer.width(fid, text);
    if (width <= boxW + 0.005)
        return fid;
    FontKey key = ed.font;
    // Scales by the width and rounds down to a quarter point: 10 pt text 47 mm wide in a 40 mm box
    // gives 8.51, so 8.5. Text width need not follow the size exactly, so the loop measures again
    // and steps down until the text fits or the floor is reached.
    double size = std::floor(key.pointSize * boxW / width * 4) / 4;
    for (;;) {
        size = std::max(size, floorPt);
        key.pointSize = size;
        fid = measurer.fontId(key);
        if (size <= floorPt || measurer.width(fid, text) <= boxW + 0.005)
            return fid;
        size -= 0.25;
    }
}

namespace {

constexpr double fitSlack = 0.005; // mm, as the text layout's

// Where the shown lines end in the whole value: the characters before the mark.
int shownChars(const QString &value, const std::vector<TextLayout::Line> &lines)
{
    qsizetype pos = 0;
    for (const TextLayout::Line &line : lines) {
        QString t = line.text;
        if (t.endsWith(TextLayout::ellipsisChar))
            t.chop(1);
        // Searching on from the end of the last line keeps repeated words apart: for "ab ab cd"
        // shown as "ab" and "ab…", the second search starts at 2, matches at 3 and gives 5. A line
        // that is not found leaves the position unchanged.
        const qsizetype at = value.indexOf(t, pos);
        if (at >= 0)
            pos = at + t.size();
    }
    return int(pos);
}

} // namespace

// The fit rule every text follows: a number shrinks to fit, down to the floor size,
// and shows "###" when even that is too wide; a text wraps where it may and is cut
// only after a whole word or code, ending with "…". Each element that does not fit
// as designed leaves a note for the page's fit audit.
void LayoutEngine::Private::evalText(const Element::Private &ed, FlowState &s, double bandX, bool canGrow, Piece &p)
{
    QString pattern;
    bool number = false;
    QString text = elementText(ed, s, &pattern, &number);
    // Holds the design font's id. Shrinking changes only fid, so the next row starts from the
    // design size again.
    if (ed.measurerFont < 0)
        ed.measurerFont = measurer.fontId(ed.font);
    int fid = ed.measurerFont;
    const bool autoSize = ed.autoSize && ed.wrap == TextLayout::Wrap::None;
    const TextLayout::Wrap wrap = number ? TextLayout::Wrap::None : ed.wrap;
    double boxX = bandX + ed.left;
    double boxW = ed.width;
    double lineTop = 0;
    FitNote note;
    note.element = quint32(ed.id);
    note.value = text;
    note.number = number;
    note.shown = int(text.size());
    std::vector<TextLayout::Line> lines = TextLayout::layout(measurer, fid, text, boxW, ed.align, wrap, false);
    // Measured once above: only a one-line text wider than its box is measured again.
    if ((ed.shrinkToFit || number) && pattern.isEmpty() && !autoSize && lines.front().width > boxW + fitSlack) {
        // The floor must not exceed the design size, or shrinkToFit would enlarge the text.
        const double floorPt = std::min(ed.minFontSize, ed.font.pointSize);
        int shrunk = shrinkToFit(ed, fid, text, boxW, floorPt);
        if (number && measurer.width(shrunk, text) > boxW + fitSlack) {
            // Never a number with digits missing: the mark stands for the whole value.
            text = QStringLiteral("###");
            // Shrinking starts from the design font again, so the mark gets the largest size that
            // fits it. note.value still holds the real number.
            shrunk = shrinkToFit(ed, fid, text, boxW, floorPt);
            note.fit = Fit::Overflow;
            note.shown = 0;
        } else if (shrunk != fid) {
            note.fit = Fit::Shrank;
        }
        if (shrunk != fid) {
            // The smaller line sits in the middle of the line the design font had.
            lineTop = (measurer.metrics(fid).lineSpacing - measurer.metrics(shrunk).lineSpacing) / 2;
            fid = shrunk;
        }
        lines = TextLayout::layout(measurer, fid, text, boxW, ed.align, wrap, false);
    }
    const auto &m = measurer.metrics(fid);
    if (autoSize)
        followText(lines, ed.align, boxX, boxW);
    const double contentH = double(lines.size()) * m.lineSpacing;
    const bool grows = canGrow && ed.stretch;
    p.height = grows ? std::max(ed.height, contentH) : ed.height;
    bool cut = false;
    if (wrap != TextLayout::Wrap::None) {
        // At least one line shows however low the box is. The 0.01 mm absorbs rounding: a box of
        // 11.995 mm with 4 mm lines comes to 3.001 and holds three.
        const size_t fit = size_t(std::max(1.0, std::floor((ed.height + 0.01) / m.lineSpacing)));
        if (!grows && lines.size() > fit) {
            lines.resize(fit);
            TextLayout::endWithEllipsis(measurer, fid, lines.back(), boxW, ed.align, !lines.back().cutInWord);
            cut = true;
        } else if (lines.size() > 1) {
            note.fit = std::any_of(lines.begin(), lines.end(), [](const auto &l) { return l.cutInWord; }) ? Fit::Split
                                                                                                          : Fit::Wrapped;
        }
    } else if (!autoSize && !lines.empty() && lines.front().width > boxW + fitSlack) {
        TextLayout::endWithEllipsis(measurer, fid, lines.front(), boxW, ed.align, false);
        cut = true;
    }
    // Overflow stays even when "###" itself had to be cut, so the note keeps saying that none of
    // the value was shown.
    if (cut && note.fit != Fit::Overflow) {
        note.fit = Fit::Cut;
        note.shown = shownChars(note.value, lines);
    }
    if (!ed.transparent && ed.fill.isValid()) {
        Style st;
        st.fill = rgbOf(ed.fill);
        Item bg;
        bg.kind = Item::Rect;
        bg.x = float(boxX);
        bg.y = 0;
        bg.w = float(boxW);
        bg.h = float(p.height);
        bg.element = quint32(ed.id);
        bg.style = styleId(st);
        p.items.push_back(bg);
    }
    Style st;
    st.font = docFont(fid);
    st.textColor = rgbOf(ed.fontColor);
    const quint16 style = styleId(st);
    // Taken after the background is pushed, so the note points at the first text item; emitPiece
    // can translate only the indexes of text items.
    note.item = p.items.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        TextLayout::Line &line = lines[i];
        // An empty line adds no item but still takes up its height, because i goes on counting. A
        // deferred text keeps its item even when empty, since its DeferredText needs one to point
        // at.
        if (line.text.isEmpty() && pattern.isEmpty())
            continue;
        Item item;
        item.kind = Item::Text;
        item.text = doc->internString(line.text);
        item.x = float(boxX + line.x);
        item.y = float(lineTop + double(i) * m.lineSpacing);
        item.w = float(line.width);
        item.h = float(m.lineSpacing);
        item.element = quint32(ed.id);
        item.style = style;
        if (!pattern.isEmpty()) {
            item.flags |= deferredFlag;
            DeferredText dt;
            dt.item = p.items.size();
            dt.pattern = pattern;
            // The design box is stored, not boxX and boxW: followText may have fitted those to the
            // provisional text, and the final text can have another width.
            dt.boxX = bandX + ed.left;
            dt.boxW = ed.width;
            dt.align = ed.align;
            dt.font = fid;
            dt.autoSize = autoSize;
            p.deferredTexts.push_back(dt);
        }
        p.items.push_back(std::move(item));
    }
    note.lines = int(p.items.size() - note.item);
    // Without a text item the note would have nothing to point at, so it is dropped.
    if (note.fit != Fit::Fitted && note.lines > 0)
        p.fits.push_back(std::move(note));
}

// The height is a parameter because a region draws its frame at its grown height, not at
// ed.height. A line without a pen colour, or a shape with neither fill nor outline, adds no item.
void LayoutEngine::Private::evalGraphic(const Element::Private &ed, double bandX, double height, Piece &p)
{
    Item item;
    item.element = quint32(ed.id);
    item.x = float(bandX + ed.left);
    item.y = 0;
    if (ed.kind == EKind::Line) {
        item.kind = Item::Line;
        if (ed.vertical) {
            item.w = 0;
            item.h = float(height);
        } else {
            item.w = float(ed.width);
            item.h = 0;
        }
        Style st;
        st.pen = rgbOf(ed.pen);
        st.penWidth = float(units::ptToMm(ed.penWidthPt));
        if (!st.pen)
            return;
        item.style = styleId(st);
    } else {
        item.kind = Item::Rect;
        item.w = float(ed.width);
        item.h = float(height);
        Style st;
        st.fill = rgbOf(ed.fill);
        st.pen = ed.penWidthPt > 0 ? rgbOf(ed.pen) : 0;
        st.penWidth = float(units::ptToMm(ed.penWidthPt));
        if (!st.fill && !st.pen)
            return;
        item.style = styleId(st);
    }
    p.items.push_back(item);
}

void LayoutEngine::Private::evalImage(const Element::Private &ed, double bandX, Piece &p)
{
    QImage img = ed.picture;
    if (img.isNull() || ed.width <= 0 || ed.height <= 0)
        return;
    const double boxX = bandX + ed.left, boxW = ed.width, boxH = ed.height;
    // An image of 300 px at 3000 dots per metre is 100 mm wide; one that states no density is
    // converted by pxToMm with 96.
    auto mmOf = [](int px, int dpm) { return dpm > 0 ? px * 1000.0 / dpm : units::pxToMm(px, 96.0); };
    double nw = mmOf(img.width(), img.dotsPerMeterX());
    double nh = mmOf(img.height(), img.dotsPerMeterY());
    double dw = nw, dh = nh;
    if (ed.imageStretch) {
        if (ed.keepAspect) {
            // The smaller ratio keeps both sides inside the box: an 80 by 40 mm picture in a 40 by
            // 30 mm box has ratios 0.5 and 0.75, so it becomes 40 by 20.
            const double k = std::min(boxW / nw, boxH / nh);
            dw = nw * k;
            dh = nh * k;
        } else {
            dw = boxW;
            dh = boxH;
        }
    }
    double x = ed.center ? boxX + (boxW - dw) / 2 : boxX;
    double y = ed.center ? (boxH - dh) / 2 : 0;
    if (!ed.imageStretch && (dw > boxW + eps || dh > boxH + eps)) {
        // Larger than its frame and not stretched: the frame clips it.
        const double cx0 = std::max(x, boxX), cy0 = std::max(y, 0.0);
        const double cx1 = std::min(x + dw, boxX + boxW), cy1 = std::min(y + dh, boxH);
        // The cut depends on the frame as well as the picture, hence both in the key. bandX
        // cancels out of it, so one cropped copy serves wherever the band prints.
        const auto key = qMakePair(ed.id, img.cacheKey());
        QImage cropped = croppedImages.value(key);
        if (cropped.isNull()) {
            // These are pixels per millimetre. A picture 100 mm and 300 px wide, centred on a 40
            // mm frame, overhangs by 30 mm on each side, so 120 px are copied from pixel 90 on.
            const double sx = img.width() / nw, sy = img.height() / nh;
            cropped =
                img.copy(QRect(int((cx0 - x) * sx), int((cy0 - y) * sy), int((cx1 - cx0) * sx), int((cy1 - cy0) * sy)));
            croppedImages.insert(key, cropped);
        }
        img = cropped;
        x = cx0;
        y = cy0;
        dw = cx1 - cx0;
        dh = cy1 - cy0;
    }
    Item item;
    item.kind = Item::Image;
    item.element = quint32(ed.id);
    item.x = float(x);
    item.y = float(y);
    item.w = float(dw);
    item.h = float(dh);
    // In an image item the style field carries the number from internImage, not a style id.
    item.style = quint16(doc->internImage(img));
    p.items.push_back(item);
}

// Evaluates one element into a piece; regions carry their children's items.
void LayoutEngine::Private::evalElement(const Element &e, FlowState &s, double bandX, bool canGrow, Piece &p)
{
    const Element::Private &ed = *e.d_func();
    // The geometry is set before the visibility test, so the piece of a hidden element still tells
    // its place and height.
    p.index = ed.index;
    p.designTop = ed.top;
    p.designHeight = ed.height;
    p.height = ed.height;
    p.visible = ed.visible;
    p.keepsSpace = ed.kind == EKind::Region;
    p.stretchy = ed.stretchWithBand && (ed.kind == EKind::Shape || (ed.kind == EKind::Line && ed.vertical));
    if (ed.kind == EKind::SubReport) {
        p.isSub = true;
        return;
    }
    if (!ed.visible)
        return;
    switch (ed.kind) {
    case EKind::Label:
    case EKind::DataText:
    case EKind::Memo:
    case EKind::Calc:
    case EKind::SystemVariable: evalText(ed, s, bandX, canGrow, p); break;
    case EKind::Shape:
    case EKind::Line: evalGraphic(ed, bandX, ed.height, p); break;
    case EKind::Image: evalImage(ed, bandX, p); break;
    case EKind::Region: {
        const bool childGrow = canGrow && ed.stretch;
        std::vector<Piece> children;
        double growth = 0;
        for (const auto &c : ed.children) {
            Piece cp;
            evalElement(*c, s, bandX, childGrow, cp);
            // The region grows by the largest growth of one child, not by the sum: children that
            // grow by 3 and 5 mm make it 5 mm taller.
            growth = std::max(growth, cp.height - cp.designHeight);
            children.push_back(std::move(cp));
        }
        p.height = ed.height + (childGrow ? growth : 0);
        // The frame is drawn only now because its height depends on the children, yet it is added
        // before their items.
        evalGraphic(ed, bandX, p.height, p);
        // Children keep their band positions: offsets from the region's top.
        for (size_t i = 0; i < children.size(); ++i) {
            Piece &cp = children[i];
            const Element::Private &cd = *ed.children[i]->d_func();
            if (!cp.visible)
                continue;
            if (cp.stretchy && childGrow && growth > 0) {
                for (Item &it : cp.items)
                    it.h = float(it.h + growth);
            }
            const double off = cd.top - ed.top;
            // A child's indexes count from its own first item, so they move up by what the region
            // already holds: with the frame in slot 0, the child's item 0 becomes 1. This has to
            // come before the child's items are appended, as that changes the size added here.
            for (DeferredText dt : cp.deferredTexts) {
                dt.item += p.items.size();
                p.deferredTexts.push_back(dt);
            }
            for (FitNote note : cp.fits) {
                note.item += p.items.size();
                p.fits.push_back(std::move(note));
            }
            for (Item it : cp.items) {
                it.y = float(it.y + off);
                p.items.push_back(std::move(it));
            }
        }
        break;
    }
    case EKind::SubReport: break;
    }
}

} // namespace voran::engine
