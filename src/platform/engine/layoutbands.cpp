#include "layoutprivate_p.h"

#include <algorithm>

namespace voran::engine {

void LayoutEngine::Private::runHandler(const Band::Private &bd)
{
    if (bd.beforePrint)
        bd.beforePrint();
}

bool LayoutEngine::Private::dependsOnSub(const Band::Private &bd, int index, int depth) const
{
    const Element::Private &ed = *bd.elements[size_t(index)]->d_func();
    if (ed.anchorBottom)
        return true;
    if (ed.shiftRelativeTo < 0 || depth > 64)
        return false;
    const Element::Private &sd = *bd.elements[size_t(ed.shiftRelativeTo)]->d_func();
    return sd.kind == EKind::SubReport || dependsOnSub(bd, ed.shiftRelativeTo, depth + 1);
}

const LayoutEngine::Private::SubRun *LayoutEngine::Private::subRunOf(const BandRun &br, int index) const
{
    for (const SubRun &sr : br.subs)
        if (sr.index == index)
            return &sr;
    return nullptr;
}

// Band-coordinate top of an element, if what it depends on is known.
std::optional<double> LayoutEngine::Private::resolveTop(BandRun &br, int index, double growth, bool growthKnown, int depth)
{
    Piece &p = br.pieces[size_t(index)];
    if (p.resolved)
        return p.vTop;
    const Element::Private &ed = *br.band->d_func()->elements[size_t(index)]->d_func();
    if (ed.anchorBottom) {
        if (!growthKnown)
            return std::nullopt;
        p.vTop = p.designTop + growth;
    } else if (ed.shiftRelativeTo >= 0 && depth < 64) {
        Piece &sib = br.pieces[size_t(ed.shiftRelativeTo)];
        double sibBottom = 0;
        if (sib.isSub) {
            const SubRun *sr = subRunOf(br, ed.shiftRelativeTo);
            if (!sr || !sr->done)
                return std::nullopt;
            sibBottom = sr->vBottom;
        } else {
            const auto t = resolveTop(br, ed.shiftRelativeTo, growth, growthKnown, depth + 1);
            if (!t)
                return std::nullopt;
            sibBottom = sib.bottom();
        }
        p.vTop = p.designTop + (sibBottom - sib.designBottom());
    } else {
        p.vTop = p.designTop;
    }
    p.resolved = true;
    return p.vTop;
}

// Draws the stretching shapes and lines of the band over the current fragment,
// beneath everything else the band put on this page.
void LayoutEngine::Private::closeFragment(BandRun &br, double vEnd, bool final)
{
    std::vector<Item> stretched;
    for (Piece &p : br.pieces) {
        if (!p.stretchy || !p.visible || p.isSub || !p.resolved)
            continue;
        const double top = std::max(p.vTop, br.vStart);
        const double bottom = final ? std::min(p.vTop + p.height, vEnd) : vEnd;
        if (bottom <= top + eps)
            continue;
        for (Item it : p.items) {
            it.y = float(mapY(br, top));
            if (it.kind == Item::Line)
                it.h = float(bottom - top);
            else if (it.kind == Item::Rect)
                it.h = float(bottom - top);
            stretched.push_back(it);
        }
    }
    if (!stretched.empty()) {
        const size_t at = std::min(br.fragGraphicsAt, page->graphics.size());
        page->graphics.insert(page->graphics.begin() + ptrdiff_t(at), stretched.begin(), stretched.end());
    }
}

LayoutEngine::Private::BandResult LayoutEngine::Private::rollbackBand(BandRun &br, const Area &a)
{
    truncate(br.startMark);
    BandRun fresh;
    fresh.band = br.band;
    fresh.row = br.row;
    fresh.reprint = br.reprint;
    fresh.fullWidth = br.fullWidth;
    fresh.handled = br.handled;
    br = std::move(fresh);
    return {false, a.y, false};
}

LayoutEngine::Private::BandResult LayoutEngine::Private::runBand(FlowState &s, BandRun &br, const Area &a)
{
    const Band::Private &bd = *br.band->d_func();
    const bool bodyBand = !br.reprint && bd.kind != Band::Kind::PageHeader && bd.kind != Band::Kind::PageFooter;
    const bool savedBody = currentBodyBand;
    currentBodyBand = bodyBand;
    struct Restore
    {
        bool &ref;
        bool value;
        ~Restore() { ref = value; }
    } restore{currentBodyBand, savedBody};

    if (!br.started) {
        br.startMark = mark();
        positionCursor(s.report, br.row);
        if (!br.handled) {
            br.handled = true;
            runHandler(bd);
        }
        if (!bd.visible) {
            br.started = true;
            br.subPos = br.subs.size();
            return {true, a.y, false};
        }
        const bool canGrow = bd.stretch;
        br.pieces.clear();
        br.pieces.resize(bd.elements.size());
        for (size_t i = 0; i < bd.elements.size(); ++i)
            evalElement(*bd.elements[i], s, a.x, canGrow, br.pieces[i]);
        br.subs.clear();
        br.hasSubs = false;
        for (int idx : bd.subReports) {
            SubRun sr;
            sr.index = idx;
            br.subs.push_back(std::move(sr));
            if (bd.elements[size_t(idx)]->isVisible())
                br.hasSubs = true;
        }
        br.subPos = 0;

        if (!br.hasSubs) {
            // Everything is known now: place, grow, check the fit, print.
            for (auto &sr : br.subs) {
                sr.started = sr.done = true;
                Piece &sp = br.pieces[size_t(sr.index)];
                resolveTop(br, sr.index, 0, false);
                sr.vBottom = sp.vTop;
            }
            double growth = 0;
            for (size_t i = 0; i < br.pieces.size(); ++i) {
                const auto t = resolveTop(br, int(i), 0, false);
                Piece &p = br.pieces[i];
                if (t && p.visible && !p.isSub && !p.stretchy)
                    growth = std::max(growth, p.bottom() - p.designBottom());
            }
            if (!canGrow)
                growth = 0;
            for (size_t i = 0; i < br.pieces.size(); ++i)
                resolveTop(br, int(i), growth, true);
            for (Piece &p : br.pieces)
                if (p.stretchy)
                    p.height = p.designHeight + growth;
            const double height = bd.height + growth;
            if (a.y + height > a.yLimit + eps && !a.fresh) {
                br.started = false;
                return {false, a.y, false};
            }
            br.started = true;
            br.vStart = 0;
            br.fragY = a.y;
            br.fragGraphicsAt = page->graphics.size();
            for (Piece &p : br.pieces)
                if (p.visible && !p.stretchy && !p.isSub)
                    emitPiece(p, mapY(br, p.vTop));
            closeFragment(br, height, true);
            if (height > eps && bodyBand)
                page->body = true;
            return {true, a.y + height, true};
        }

        for (size_t i = 0; i < br.pieces.size(); ++i) {
            Piece &p = br.pieces[i];
            p.deferred = dependsOnSub(bd, int(i));
            if (!p.deferred && !p.isSub)
                resolveTop(br, int(i), 0, false);
        }
        double need = 0;
        for (const Piece &p : br.pieces) {
            if (!p.deferred && !p.isSub && p.visible && !p.stretchy)
                need = std::max(need, p.bottom());
        }
        if (a.y + need > a.yLimit + eps && !a.fresh) {
            br.started = false;
            return {false, a.y, false};
        }
        br.started = true;
        br.firstFragment = true;
        br.vStart = 0;
        br.fragY = a.y;
        br.fragGraphicsAt = page->graphics.size();
        for (Piece &p : br.pieces)
            if (!p.deferred && !p.isSub && p.visible && !p.stretchy)
                emitPiece(p, mapY(br, p.vTop));
    } else {
        br.firstFragment = false;
        br.vStart = br.vNext;
        br.fragY = a.y;
        br.fragGraphicsAt = page->graphics.size();
    }

    for (; br.subPos < br.subs.size(); ++br.subPos) {
        SubRun &sr = br.subs[br.subPos];
        const Element &el = *bd.elements[size_t(sr.index)];
        const Element::Private &ed = *el.d_func();
        Piece &sp = br.pieces[size_t(sr.index)];
        Area ca;
        ca.x = a.x + ed.left;
        ca.width = ed.width;
        ca.yLimit = a.yLimit;
        ca.freshHeight = a.freshHeight;
        const bool anySub = br.subProgress;
        if (!sr.started) {
            resolveTop(br, sr.index, 0, false);
            if (!sp.resolved) {
                // Depends on something placed later: start where the band now is.
                sp.vTop = br.vStart;
                sp.resolved = true;
            }
            if (!el.isVisible()) {
                sr.started = sr.done = true;
                sr.vBottom = sp.vTop;
                emitReady(br, a);
                continue;
            }
            sr.started = true;
            sr.flow.assign(1, FlowState{});
            sr.flow[0].report = ed.child.get();
            ca.y = mapY(br, sp.vTop);
            ca.fresh = a.fresh && ca.y <= a.y + eps && !br.subProgress;
            const Mark m = mark();
            FlowResult r = runFlow(sr.flow[0], ca);
            if (!r.done && ed.keepTogether && !ca.fresh) {
                truncate(m);
                FlowState restart;
                restart.report = ed.child.get();
                Area fresh = ca;
                fresh.y = 0;
                // Moved on, a band not yet begun starts again from its top; one
                // already under way goes on with the sub-report at the page's top.
                const bool wholeBand = br.firstFragment && !anySub && !a.fresh;
                fresh.yLimit = a.freshHeight - (wholeBand ? sp.vTop : 0);
                fresh.fresh = true;
                if (dryFits(restart, fresh)) {
                    // It fits on a page of its own: start it on the next one.
                    sr.started = false;
                    sr.flow.clear();
                    if (wholeBand)
                        return rollbackBand(br, a);
                    closeFragment(br, sp.vTop, false);
                    br.vNext = sp.vTop;
                    return {false, a.yLimit, true};
                }
                sr.flow[0] = restart;
                r = runFlow(sr.flow[0], ca);
            }
            if (!r.done && !r.progressed) {
                truncate(m);
                sr.started = false;
                sr.flow.clear();
                if (br.firstFragment && !anySub && !a.fresh)
                    return rollbackBand(br, a);
                closeFragment(br, sp.vTop, false);
                br.vNext = sp.vTop;
                return {false, a.yLimit, true};
            }
            if (r.progressed && br.firstFragment)
                br.subProgress = true;
            if (r.done) {
                sr.done = true;
                sr.vBottom = br.vStart + (r.bottom - br.fragY);
                emitReady(br, a);
                continue;
            }
        } else {
            ca.y = br.fragY;
            ca.fresh = a.fresh;
            FlowResult r = runFlow(sr.flow[0], ca);
            if (r.done) {
                sr.done = true;
                sr.vBottom = br.vStart + (r.bottom - br.fragY);
                emitReady(br, a);
                continue;
            }
        }
        // The page is full inside the sub-report: it goes on at the top of the next.
        const double vEnd = br.vStart + (a.yLimit - br.fragY);
        closeFragment(br, vEnd, false);
        br.vNext = vEnd;
        return {false, a.yLimit, true};
    }

    // Tail: how far the band grew, then what is placed relative to it.
    double growth = 0;
    for (size_t i = 0; i < br.pieces.size(); ++i) {
        Piece &p = br.pieces[i];
        const Element::Private &ed = *bd.elements[i]->d_func();
        if (ed.anchorBottom || p.stretchy)
            continue;
        if (p.isSub) {
            const SubRun *sr = subRunOf(br, int(i));
            if (sr && sr->done)
                growth = std::max(growth, sr->vBottom - p.designBottom());
            continue;
        }
        const auto t = resolveTop(br, int(i), 0, false);
        if (t && (p.visible || p.keepsSpace) && (bd.stretch || p.vTop != p.designTop))
            growth = std::max(growth, p.bottom() - p.designBottom());
    }
    double height = bd.height + growth;
    double tailTop = height, tailBottom = 0;
    bool tail = false;
    for (size_t i = 0; i < br.pieces.size(); ++i) {
        Piece &p = br.pieces[i];
        if (p.isSub || p.emitted || !p.visible || p.stretchy)
            continue;
        resolveTop(br, int(i), growth, true);
        if (!p.resolved)
            continue;
        tail = true;
        tailTop = std::min(tailTop, std::max(p.vTop, br.vStart));
        tailBottom = std::max(tailBottom, p.vTop + p.height);
        height = std::max(height, p.vTop + p.height);
    }
    for (Piece &p : br.pieces)
        if (p.stretchy) {
            resolveTop(br, p.index, growth, true);
            p.height = p.designHeight + growth;
        }
    double bottom = mapY(br, height);
    if (bottom > a.yLimit + eps) {
        // Moving the tail helps unless it already starts at the top of a new page.
        const bool atTop = a.fresh && br.fragY <= a.y + eps && tailTop <= br.vStart + eps;
        if (tail && mapY(br, tailBottom) > a.yLimit + eps && !atTop) {
            if (br.firstFragment && !br.subProgress && !a.fresh)
                return rollbackBand(br, a);
            const double vBreak = std::max(br.vStart, tailTop);
            closeFragment(br, vBreak, false);
            br.vNext = vBreak;
            br.subPos = br.subs.size();
            return {false, a.yLimit, true};
        }
        bottom = a.yLimit;
        height = br.vStart + (bottom - br.fragY);
    }
    for (Piece &p : br.pieces)
        if (!p.isSub && !p.emitted && p.visible && !p.stretchy && p.resolved)
            emitPiece(p, mapY(br, p.vTop));
    closeFragment(br, height, true);
    if (bodyBand && bottom > a.y + eps)
        page->body = true;
    return {true, bottom, true};
}

// Prints the pieces that waited for a sub-report as soon as their place is known
// and they fit on this page.
void LayoutEngine::Private::emitReady(BandRun &br, const Area &a)
{
    for (size_t i = 0; i < br.pieces.size(); ++i) {
        Piece &p = br.pieces[i];
        if (!p.deferred || p.emitted || p.isSub || !p.visible || p.stretchy)
            continue;
        if (br.band->d_func()->elements[i]->d_func()->anchorBottom)
            continue;
        const auto t = resolveTop(br, int(i), 0, false);
        if (!t || *t < br.vStart - eps)
            continue;
        if (mapY(br, p.vTop + p.height) <= a.yLimit + eps)
            emitPiece(p, mapY(br, p.vTop));
    }
}

bool LayoutEngine::Private::dryFits(FlowState state, const Area &area)
{
    PageBuild scratch;
    PageBuild *saved = page;
    const bool savedDry = dry;
    page = &scratch;
    dry = true;
    struct Restore
    {
        Private *d;
        PageBuild *page;
        bool dry;
        ~Restore()
        {
            d->page = page;
            d->dry = dry;
        }
    } restore{this, saved, savedDry};
    return runFlow(state, area).done;
}

} // namespace voran::engine
