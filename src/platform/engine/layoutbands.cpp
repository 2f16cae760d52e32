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
        if (const auto r = startBand(s, br, a, bodyBand))
            return *r;
    } else {
        continueBand(br, a);
    }
    if (const auto r = runSubReports(br, a))
        return *r;
    return finishBand(br, a, bodyBand);
}

// The band's first visit: its handler, its pieces, and either the whole band (no
// sub-reports) or its first fragment up to the sub-reports.
std::optional<LayoutEngine::Private::BandResult> LayoutEngine::Private::startBand(FlowState &s, BandRun &br,
                                                                                  const Area &a, bool bodyBand)
{
    const Band::Private &bd = *br.band->d_func();
    br.startMark = mark();
    positionCursor(s.report, br.row);
    if (!br.handled) {
        br.handled = true;
        runHandler(bd);
    }
    if (!bd.visible) {
        br.started = true;
        br.subPos = br.subs.size();
        return BandResult{true, a.y, false};
    }
    evaluatePieces(s, br, a.x);
    if (!br.hasSubs)
        return placeWholeBand(br, a, bodyBand);
    return startFirstFragment(br, a);
}

void LayoutEngine::Private::evaluatePieces(FlowState &s, BandRun &br, double bandX)
{
    const Band::Private &bd = *br.band->d_func();
    br.pieces.clear();
    br.pieces.resize(bd.elements.size());
    for (size_t i = 0; i < bd.elements.size(); ++i)
        evalElement(*bd.elements[i], s, bandX, bd.stretch, br.pieces[i]);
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
}

// Everything is known now: place, grow, check the fit, print.
LayoutEngine::Private::BandResult LayoutEngine::Private::placeWholeBand(BandRun &br, const Area &a, bool bodyBand)
{
    const Band::Private &bd = *br.band->d_func();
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
    if (!bd.stretch)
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

// Prints what does not wait for a sub-report, if it fits here; nothing when the band
// goes on on this page.
std::optional<LayoutEngine::Private::BandResult> LayoutEngine::Private::startFirstFragment(BandRun &br, const Area &a)
{
    const Band::Private &bd = *br.band->d_func();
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
        return BandResult{false, a.y, false};
    }
    br.started = true;
    br.firstFragment = true;
    br.vStart = 0;
    br.fragY = a.y;
    br.fragGraphicsAt = page->graphics.size();
    for (Piece &p : br.pieces)
        if (!p.deferred && !p.isSub && p.visible && !p.stretchy)
            emitPiece(p, mapY(br, p.vTop));
    return std::nullopt;
}

void LayoutEngine::Private::continueBand(BandRun &br, const Area &a)
{
    br.firstFragment = false;
    br.vStart = br.vNext;
    br.fragY = a.y;
    br.fragGraphicsAt = page->graphics.size();
}

// The band's sub-reports in order; a result when the page ends inside one of them.
std::optional<LayoutEngine::Private::BandResult> LayoutEngine::Private::runSubReports(BandRun &br, const Area &a)
{
    for (; br.subPos < br.subs.size(); ++br.subPos) {
        SubRun &sr = br.subs[br.subPos];
        if (const auto r = sr.started ? continueSubReport(br, sr, a) : startSubReport(br, sr, a))
            return r;
    }
    return std::nullopt;
}

LayoutEngine::Private::Area LayoutEngine::Private::subReportArea(const Element::Private &ed, const Area &a)
{
    Area ca;
    ca.x = a.x + ed.left;
    ca.width = ed.width;
    ca.yLimit = a.yLimit;
    ca.freshHeight = a.freshHeight;
    return ca;
}

std::optional<LayoutEngine::Private::BandResult> LayoutEngine::Private::startSubReport(BandRun &br, SubRun &sr,
                                                                                       const Area &a)
{
    const Element &el = *br.band->d_func()->elements[size_t(sr.index)];
    const Element::Private &ed = *el.d_func();
    Piece &sp = br.pieces[size_t(sr.index)];
    Area ca = subReportArea(ed, a);
    const bool anySub = br.subProgress;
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
        return std::nullopt;
    }
    sr.started = true;
    sr.flow.assign(1, FlowState{});
    sr.flow[0].report = ed.child.get();
    ca.y = mapY(br, sp.vTop);
    // At the top of a page's body it starts afresh, unless a sibling already printed
    // beside it in this first fragment; on a later page the band has nothing above it.
    ca.fresh = a.fresh && ca.y <= a.y + eps && !(br.firstFragment && br.subProgress);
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
        if (dryFits(restart, fresh)) // it fits on a page of its own: start it on the next one
            return subReportToNextPage(br, sr, a, anySub);
        sr.flow[0] = restart;
        r = runFlow(sr.flow[0], ca);
    }
    if (!r.done && !r.progressed) {
        truncate(m);
        return subReportToNextPage(br, sr, a, anySub);
    }
    if (r.progressed && br.firstFragment)
        br.subProgress = true;
    return subReportRan(br, sr, a, r);
}

std::optional<LayoutEngine::Private::BandResult> LayoutEngine::Private::continueSubReport(BandRun &br, SubRun &sr,
                                                                                          const Area &a)
{
    Area ca = subReportArea(*br.band->d_func()->elements[size_t(sr.index)]->d_func(), a);
    ca.y = br.fragY;
    ca.fresh = a.fresh;
    return subReportRan(br, sr, a, runFlow(sr.flow[0], ca));
}

// The sub-report starts on the next page: the whole band with it when nothing of the
// band is printed yet, else the band breaks where the sub-report begins.
LayoutEngine::Private::BandResult LayoutEngine::Private::subReportToNextPage(BandRun &br, SubRun &sr, const Area &a,
                                                                             bool anySub)
{
    sr.started = false;
    sr.flow.clear();
    if (br.firstFragment && !anySub && !a.fresh)
        return rollbackBand(br, a);
    const double vTop = br.pieces[size_t(sr.index)].vTop;
    closeFragment(br, vTop, false);
    br.vNext = vTop;
    return {false, a.yLimit, true};
}

std::optional<LayoutEngine::Private::BandResult> LayoutEngine::Private::subReportRan(BandRun &br, SubRun &sr,
                                                                                     const Area &a, const FlowResult &r)
{
    if (r.done) {
        sr.done = true;
        sr.vBottom = br.vStart + (r.bottom - br.fragY);
        emitReady(br, a);
        return std::nullopt;
    }
    // The page is full inside the sub-report: it goes on at the top of the next.
    const double vEnd = br.vStart + (a.yLimit - br.fragY);
    closeFragment(br, vEnd, false);
    br.vNext = vEnd;
    return BandResult{false, a.yLimit, true};
}

// How far the band grew past its design height, by what is not anchored to its bottom.
double LayoutEngine::Private::bandGrowth(BandRun &br)
{
    const Band::Private &bd = *br.band->d_func();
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
    return growth;
}

// Places what is left to print once the growth is known: the band's height and the span
// of the tail.
LayoutEngine::Private::Tail LayoutEngine::Private::placeTail(BandRun &br, double growth)
{
    Tail t;
    t.height = br.band->d_func()->height + growth;
    t.top = t.height;
    for (size_t i = 0; i < br.pieces.size(); ++i) {
        Piece &p = br.pieces[i];
        if (p.isSub || p.emitted || !p.visible || p.stretchy)
            continue;
        resolveTop(br, int(i), growth, true);
        if (!p.resolved)
            continue;
        t.any = true;
        t.top = std::min(t.top, std::max(p.vTop, br.vStart));
        t.bottom = std::max(t.bottom, p.vTop + p.height);
        t.height = std::max(t.height, p.vTop + p.height);
    }
    for (Piece &p : br.pieces)
        if (p.stretchy) {
            resolveTop(br, p.index, growth, true);
            p.height = p.designHeight + growth;
        }
    return t;
}

// The tail: how far the band grew, then what is placed relative to it.
LayoutEngine::Private::BandResult LayoutEngine::Private::finishBand(BandRun &br, const Area &a, bool bodyBand)
{
    const Tail tail = placeTail(br, bandGrowth(br));
    double height = tail.height;
    double bottom = mapY(br, height);
    if (bottom > a.yLimit + eps) {
        // Moving the tail helps unless it already starts at the top of a new page.
        const bool atTop = a.fresh && br.fragY <= a.y + eps && tail.top <= br.vStart + eps;
        if (tail.any && mapY(br, tail.bottom) > a.yLimit + eps && !atTop) {
            if (br.firstFragment && !br.subProgress && !a.fresh)
                return rollbackBand(br, a);
            const double vBreak = std::max(br.vStart, tail.top);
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
