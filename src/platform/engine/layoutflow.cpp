#include "layoutprivate_p.h"

#include "displayformat.h"
#include "group_p.h"

#include <algorithm>

namespace voran::engine {

LayoutEngine::Private::Geometry LayoutEngine::Private::geometry(const FlowState &s, const Area &a) const
{
    const Report::Private &rd = *s.report->d_func();
    const PageSetup &ps = rd.page;
    Geometry g;
    const QMarginsF m = ps.inheritsParent ? QMarginsF() : ps.margins;
    g.contentX = a.x + m.left();
    g.contentW = std::max(0.0, a.width - m.left() - m.right());
    if (ps.inheritsParent) {
        g.columns = 1;
        g.colW = g.contentW;
        g.colX = {g.contentX};
    } else {
        g.columns = s.singleColumn ? 1 : ps.columns;
        g.colW = ps.columnWidth;
        for (int i = 0; i < g.columns; ++i)
            g.colX.push_back(ps.columnPositions.isEmpty() ? g.contentX + i * g.colW : a.x + ps.columnPositions.at(i));
        if (g.columns == 1 && ps.columnPositions.isEmpty() && ps.columns == 1)
            g.colW = g.contentW;
    }
    g.across = ps.fillOrder == PageSetup::FillOrder::AcrossThenDown && g.columns > 1;
    if (rd.columnFooter && rd.columnFooter->isVisible())
        g.colFooterH = rd.columnFooter->height();
    return g;
}

double LayoutEngine::Private::flowBottom(const FlowState &s) const
{
    double b = s.y;
    if (s.colsActive) {
        for (int i = 0; i <= s.col && i < int(s.colY.size()); ++i)
            b = std::max(b, s.colY[size_t(i)]);
        if (s.lineH > 0 || s.lineTop > b)
            b = std::max(b, s.lineTop + s.lineH);
    }
    return b;
}

void LayoutEngine::Private::pushRowJobs(FlowState &s, int row, int fromGroup)
{
    const int groups = int(s.report->d_func()->groups.size());
    for (int g = fromGroup; g < groups; ++g)
        s.jobs.push_back({Job::Header, g, row});
    s.jobs.push_back({Job::Detail, -1, row});
}

void LayoutEngine::Private::pushEndJobs(FlowState &s, int lastRow, bool anyRows)
{
    const int groups = int(s.report->d_func()->groups.size());
    if (anyRows)
        for (int g = groups - 1; g >= 0; --g)
            s.jobs.push_back({Job::Footer, g, lastRow});
    s.jobs.push_back({Job::ColumnEnd, -1, lastRow});
    s.jobs.push_back({Job::Summary, -1, lastRow});
    s.jobs.push_back({Job::End, -1, lastRow});
}

// After row `row` printed: footers of the groups that end, then the next row.
void LayoutEngine::Private::nextRowJobs(FlowState &s, int row)
{
    s.jobs.clear();
    s.jobPos = 0;
    const Report::Private &rd = *s.report->d_func();
    const int rows = rowCount(s.report);
    const int next = row + 1;
    const int groups = int(rd.groups.size());
    if (next >= rows) {
        pushEndJobs(s, row, true);
        return;
    }
    int level = groups;
    for (int g = 0; g < groups; ++g) {
        const QString &field = rd.groups[size_t(g)]->d_func()->field;
        if (!(groupValue(s.report, field, row) == groupValue(s.report, field, next))) {
            level = g;
            break;
        }
    }
    for (int g = groups - 1; g >= level; --g)
        s.jobs.push_back({Job::Footer, g, row});
    pushRowJobs(s, next, level);
}

LayoutEngine::Private::Area LayoutEngine::Private::columnArea(const FlowState &s, const Geometry &g, const Area &a) const
{
    Area ca;
    ca.x = g.colX[size_t(s.col)];
    ca.width = g.colW;
    ca.yLimit = a.yLimit - g.colFooterH;
    // A new page starts with the column header and the reprinted group headers.
    ca.freshHeight =
        a.freshHeight - g.colFooterH - (s.report->d_func()->columnHeader ? s.colHeaderH : 0) - reprintedHeadersHeight(s);
    // A full-width band above (a title) is body on this page as much as a band of the column.
    if (g.across) {
        ca.y = s.lineTop;
        ca.fresh = a.fresh && !s.bodyOnPage && !s.acrossBody;
    } else {
        ca.y = s.colY[size_t(s.col)];
        ca.fresh = a.fresh && !s.bodyOnPage && !s.colBody[size_t(s.col)];
    }
    return ca;
}

LayoutEngine::Private::Area LayoutEngine::Private::fullArea(const FlowState &s, const Geometry &g, const Area &a) const
{
    Area fa;
    fa.x = g.contentX;
    fa.width = g.contentW;
    fa.y = s.y;
    fa.yLimit = a.yLimit;
    fa.fresh = a.fresh && !s.bodyOnPage;
    fa.freshHeight = a.freshHeight;
    return fa;
}

// Prints a band that is not part of the row sequence (column header and footer,
// reprinted group header) to its end, or as much of it as fits.
double LayoutEngine::Private::printWhole(FlowState &s, const Band *band, int row, const Area &area, bool reprint)
{
    BandRun br;
    br.band = band;
    br.row = row;
    br.reprint = reprint;
    Area fa = area;
    fa.fresh = true;
    const BandResult r = runBand(s, br, fa);
    return r.bottom;
}

void LayoutEngine::Private::printColumnHeader(FlowState &s, const Geometry &g, const Area &a, int col)
{
    const Report::Private &rd = *s.report->d_func();
    if (!rd.columnHeader)
        return;
    Area ha;
    ha.x = g.colX[size_t(col)];
    ha.width = g.colW;
    ha.y = g.across ? s.colTop : s.colY[size_t(col)];
    ha.yLimit = a.yLimit;
    const double bottom = printWhole(s, rd.columnHeader, currentRow(s), ha, true);
    s.colHeaderH = bottom - ha.y;
    if (g.across)
        s.lineTop = std::max(s.lineTop, bottom);
    else
        s.colY[size_t(col)] = bottom;
}

// Aligned to the bottom, a column footer sits at the foot of a full column (and of
// the main report's last page); where a child report's rows end it follows them, so
// that what comes after the sub-report is not pushed to the next page.
void LayoutEngine::Private::printColumnFooter(FlowState &s, const Geometry &g, const Area &a, int col, bool columnFull)
{
    const Report::Private &rd = *s.report->d_func();
    if (!rd.columnFooter)
        return;
    const Band::Private &bd = *rd.columnFooter->d_func();
    Area fa;
    fa.x = g.colX[size_t(col)];
    fa.width = g.colW;
    const double natural = g.across ? s.lineTop + s.lineH : s.colY[size_t(col)];
    const bool toBottom = bd.alignBottom && (columnFull || !s.report->parentReport());
    fa.y = toBottom ? std::max(natural, a.yLimit - bd.height) : natural;
    fa.yLimit = a.yLimit;
    const double bottom = printWhole(s, rd.columnFooter, currentRow(s), fa, true);
    if (!g.across)
        s.colY[size_t(col)] = std::max(s.colY[size_t(col)], bottom);
    else
        s.y = std::max(s.y, bottom);
}

int LayoutEngine::Private::currentRow(const FlowState &s) const
{
    if (s.pending)
        return s.pending->row;
    if (s.jobPos < s.jobs.size())
        return s.jobs[s.jobPos].row;
    return s.row;
}

void LayoutEngine::Private::startColumns(FlowState &s, const Geometry &g, const Area &a, bool newPage)
{
    s.colsActive = true;
    s.col = 0;
    s.colTop = s.y;
    s.colY.assign(size_t(g.columns), s.y);
    s.colBody.assign(size_t(g.columns), 0);
    s.lineTop = s.y;
    s.lineH = 0;
    s.acrossBody = false;
    if (g.across) {
        for (int c = 0; c < g.columns; ++c)
            printColumnHeader(s, g, a, c);
    } else {
        printColumnHeader(s, g, a, 0);
    }
    if (newPage)
        reprintHeaders(s, g, a);
}

// On a new page, the headers of the groups still printing come again, with their
// handlers.
void LayoutEngine::Private::reprintHeaders(FlowState &s, const Geometry &g, const Area &a)
{
    const Report::Private &rd = *s.report->d_func();
    for (size_t gi = 0; gi < rd.groups.size(); ++gi) {
        const Group::Private &gd = *rd.groups[gi]->d_func();
        if (!gd.reprintHeader || !s.groupOpen[gi])
            continue;
        Area ca = columnArea(s, g, a);
        const double bottom = printWhole(s, gd.header.get(), currentRow(s), ca, true);
        s.headerH[gi] = bottom - ca.y;
        placeColumnBand(s, g, ca.y, bottom, false);
    }
}

// The room the headers of the groups still printing take again at the top of a new page.
double LayoutEngine::Private::reprintedHeadersHeight(const FlowState &s) const
{
    const Report::Private &rd = *s.report->d_func();
    double h = 0;
    for (size_t gi = 0; gi < rd.groups.size() && gi < s.groupOpen.size(); ++gi)
        if (s.groupOpen[gi] && rd.groups[gi]->d_func()->reprintHeader)
            h += s.headerH[gi];
    return h;
}

void LayoutEngine::Private::placeColumnBand(FlowState &s, const Geometry &g, double top, double bottom, bool body)
{
    if (g.across) {
        s.lineH = std::max(s.lineH, bottom - top);
        if (body)
            s.acrossBody = true;
        if (++s.col >= g.columns) {
            s.col = 0;
            s.lineTop += s.lineH;
            s.lineH = 0;
        }
    } else {
        s.colY[size_t(s.col)] = bottom;
        if (body)
            s.colBody[size_t(s.col)] = 1;
    }
}

// Moves to the next column (down) or line (across); false when the page is full.
bool LayoutEngine::Private::nextColumn(FlowState &s, const Geometry &g, const Area &a)
{
    if (g.across) {
        if (s.col == 0)
            return false;
        s.col = 0;
        s.lineTop += s.lineH;
        s.lineH = 0;
        return true;
    }
    if (s.col + 1 >= g.columns)
        return false;
    printColumnFooter(s, g, a, s.col);
    ++s.col;
    s.colY[size_t(s.col)] = s.colTop;
    printColumnHeader(s, g, a, s.col);
    return true;
}

void LayoutEngine::Private::printColumnFooters(FlowState &s, const Geometry &g, const Area &a, bool columnFull)
{
    if (g.across) {
        for (int c = 0; c < g.columns; ++c)
            printColumnFooter(s, g, a, c, columnFull);
    } else {
        printColumnFooter(s, g, a, s.col, columnFull);
    }
}

void LayoutEngine::Private::endColumns(FlowState &s, const Geometry &g, const Area &a)
{
    if (!s.colsActive)
        return;
    printColumnFooters(s, g, a, false);
    s.y = flowBottom(s);
    s.colsActive = false;
}

LayoutEngine::Private::FlowResult LayoutEngine::Private::suspend(FlowState &s, const Geometry &g, const Area &a)
{
    if (s.colsActive)
        printColumnFooters(s, g, a, true);
    s.resumed = true;
    return {false, a.yLimit, s.progressed};
}

void LayoutEngine::Private::accumulate(FlowState &s)
{
    const Report::Private &rd = *s.report->d_func();
    for (Element *c : rd.calcs) {
        const Element::Private &cd = *c->d_func();
        CalcAcc &acc = s.calcs[size_t(cd.calcIndex)];
        if (cd.field.isEmpty()) {
            ++acc.count;
            continue;
        }
        const db::Value &v = readField(cd);
        if (cd.calcFunction == Element::Private::CalcFunction::Sum) {
            if (!v.isNullOrEmpty())
                acc.sum += v.toDouble();
        } else if (!v.isNullOrEmpty()) {
            ++acc.count;
        }
    }
}

void LayoutEngine::Private::outlineGroup(FlowState &s, int g, int row, double y)
{
    const Report::Private &rd = *s.report->d_func();
    const Group::Private &gd = *rd.groups[size_t(g)]->d_func();
    if (!gd.outline || dry)
        return;
    int depth = 0;
    for (const Report *r = s.report->parentReport(); r; r = r->parentReport())
        ++depth;
    OutlineEntry e;
    e.title = DisplayFormat::defaultText(
        groupValue(s.report, gd.outlineField.isEmpty() ? gd.field : gd.outlineField, row), settings);
    e.page = pageNumber - 1;
    e.y = y;
    e.level = 1 + depth + g;
    page->outline.push_back(e);
}

LayoutEngine::Private::FlowResult LayoutEngine::Private::runFlow(FlowState &s, const Area &a)
{
    if (s.phase == FlowState::Done)
        return {true, a.y, false};
    if (s.phase == FlowState::Start && !startFlow(s)) {
        s.phase = FlowState::Done;
        return {true, a.y, false};
    }
    const Geometry g = geometry(s, a);
    beginFlowArea(s, g, a);
    for (;;) {
        if (const auto r = s.pending ? runPendingBand(s, g, a) : takeNextJob(s, g, a))
            return *r;
    }
}

// The first run of a report: its totals, groups and the jobs of its first row. False
// when there is nothing to print.
bool LayoutEngine::Private::startFlow(FlowState &s)
{
    const Report::Private &rd = *s.report->d_func();
    const int rows = rowCount(s.report);
    if (rows == 0 && !rd.printWhenEmpty)
        return false;
    s.calcs.assign(rd.calcs.size(), CalcAcc{});
    s.groupOpen.assign(rd.groups.size(), 0);
    s.headerH.assign(rd.groups.size(), 0);
    s.jobs.clear();
    s.jobPos = 0;
    if (rd.title)
        s.jobs.push_back({Job::Title, -1, 0});
    if (rows > 0)
        pushRowJobs(s, 0, 0);
    else
        pushEndJobs(s, 0, false);
    s.phase = FlowState::Running;
    s.resumed = false;
    return true;
}

// Resets what is counted per page and brings the columns back where the flow is inside them.
void LayoutEngine::Private::beginFlowArea(FlowState &s, const Geometry &g, const Area &a)
{
    const bool newPage = s.resumed;
    s.resumed = false;
    s.progressed = false;
    s.y = a.y;
    s.bodyOnPage = false;
    s.detailsOnPage = 0;
    const bool wasActive = s.colsActive;
    s.colsActive = false;
    if (s.pending && s.pending->fullWidth) {
        // A full-width band continues before the columns come back.
    } else if (wasActive || newPage) {
        if (s.jobPos < s.jobs.size() || s.pending) {
            const Job::Kind k = s.pending ? Job::Detail : s.jobs[s.jobPos].kind;
            if (k == Job::Header || k == Job::Detail || k == Job::Footer || k == Job::ColumnEnd)
                startColumns(s, g, a, newPage);
        }
    }
}

// Runs the band waiting to print; a result when the flow stops here.
std::optional<LayoutEngine::Private::FlowResult> LayoutEngine::Private::runPendingBand(FlowState &s, const Geometry &g,
                                                                                       const Area &a)
{
    BandRun &br = *s.pending;
    if (!br.fullWidth && !s.colsActive)
        startColumns(s, g, a, false);
    const Area ba = br.fullWidth ? fullArea(s, g, a) : columnArea(s, g, a);
    const BandResult r = runBand(s, br, ba);
    if (r.progressed)
        s.progressed = true;
    if (!r.done)
        return bandUnfinished(s, g, a, r);
    return bandPrinted(s, g, ba, r);
}

// The band did not end in this column: a kept group starts again, a last detail moves on
// with its footer, or the band goes on in the next column or page.
std::optional<LayoutEngine::Private::FlowResult> LayoutEngine::Private::bandUnfinished(FlowState &s, const Geometry &g,
                                                                                       const Area &a, const BandResult &r)
{
    BandRun &br = *s.pending;
    if (r.progressed) {
        if (br.fullWidth)
            s.bodyOnPage = true;
        else if (g.across)
            s.acrossBody = true;
        else
            s.colBody[size_t(s.col)] = 1;
    }
    const bool fullWidth = br.fullWidth;
    switch (handleKeepFailure(s, g, a)) {
    case KeepOutcome::Retry: return std::nullopt;
    case KeepOutcome::NextPage: return suspend(s, g, a);
    case KeepOutcome::None: break;
    }
    if (takeBackLastDetail(s, g, br, r)) {
        if (nextColumn(s, g, a))
            return std::nullopt;
        return suspend(s, g, a);
    }
    if (!fullWidth && nextColumn(s, g, a))
        return std::nullopt;
    return suspend(s, g, a);
}

// The band ended: place it, and take its job off the list.
std::optional<LayoutEngine::Private::FlowResult> LayoutEngine::Private::bandPrinted(FlowState &s, const Geometry &g,
                                                                                    const Area &ba, const BandResult &r)
{
    const Job job = s.jobs[s.jobPos];
    const bool body = r.bottom > ba.y + eps || r.progressed;
    if (s.pending->fullWidth) {
        s.y = r.bottom;
        if (body)
            s.bodyOnPage = true;
    } else {
        placeColumnBand(s, g, ba.y, r.bottom, body);
    }
    s.pending.reset();
    ++s.jobPos;
    if (job.kind == Job::Header) {
        s.groupOpen[size_t(job.group)] = 1;
        s.headerH[size_t(job.group)] = r.bottom - ba.y;
        outlineGroup(s, job.group, job.row, ba.y);
    } else if (job.kind == Job::Footer) {
        s.groupOpen[size_t(job.group)] = 0;
        if (s.keep && s.keep->group == job.group)
            s.keep.reset();
        if (s.stopAfterGroup == job.group)
            return FlowResult{true, flowBottom(s), s.progressed};
    } else if (job.kind == Job::Detail) {
        ++s.detailsOnPage;
        s.row = job.row;
        nextRowJobs(s, job.row);
    }
    return std::nullopt;
}

void LayoutEngine::Private::queueBand(FlowState &s, const Band *band, int row, bool fullWidth)
{
    s.pending = BandRun{};
    s.pending->band = band;
    s.pending->row = row;
    s.pending->fullWidth = fullWidth;
}

// Turns the next job into the band to print; a result when the flow stops here.
std::optional<LayoutEngine::Private::FlowResult> LayoutEngine::Private::takeNextJob(FlowState &s, const Geometry &g,
                                                                                    const Area &a)
{
    const Report::Private &rd = *s.report->d_func();
    if (s.jobPos >= s.jobs.size()) {
        s.phase = FlowState::Done;
        return FlowResult{true, flowBottom(s), s.progressed};
    }
    const Job job = s.jobs[s.jobPos];
    switch (job.kind) {
    case Job::Title: queueBand(s, rd.title, 0, true); break;
    case Job::Header: return queueGroupHeader(s, g, a, job);
    case Job::Detail: return queueDetail(s, g, a, job);
    case Job::Footer:
        if (!s.colsActive)
            startColumns(s, g, a, false);
        queueBand(s, rd.groups[size_t(job.group)]->d_func()->footer.get(), job.row, false);
        break;
    case Job::ColumnEnd:
        endColumns(s, g, a);
        ++s.jobPos;
        break;
    case Job::Summary:
        endColumns(s, g, a);
        if (!rd.summary) {
            ++s.jobPos;
            break;
        }
        if (rd.summary->d_func()->newPage && page->body && !dry)
            return suspend(s, g, a);
        queueBand(s, rd.summary, std::max(0, rowCount(s.report) - 1), true);
        break;
    case Job::End:
        endColumns(s, g, a);
        s.phase = FlowState::Done;
        s.jobPos = s.jobs.size();
        return FlowResult{true, flowBottom(s), s.progressed};
    }
    return std::nullopt;
}

std::optional<LayoutEngine::Private::FlowResult> LayoutEngine::Private::queueGroupHeader(FlowState &s, const Geometry &g,
                                                                                         const Area &a, const Job &job)
{
    const Report::Private &rd = *s.report->d_func();
    const Group::Private &gd = *rd.groups[size_t(job.group)]->d_func();
    if (!s.colsActive)
        startColumns(s, g, a, false);
    if (gd.newPage && job.row > 0 && page->body)
        return suspend(s, g, a);
    const Area ca = columnArea(s, g, a);
    if (gd.keepTogether && !g.across && !ca.fresh && !dry && !(s.keepSkipGroup == job.group && s.keepSkipRow == job.row)) {
        KeepAttempt k;
        k.group = job.group;
        k.row = job.row;
        k.page = pageNumber;
        k.mark = mark();
        k.snapshot = std::make_shared<FlowState>(s);
        s.keep = std::move(k);
    }
    for (Element *c : rd.calcs)
        if (c->d_func()->resetGroup == job.group)
            s.calcs[size_t(c->d_func()->calcIndex)] = CalcAcc{};
    queueBand(s, gd.header.get(), job.row, false);
    return std::nullopt;
}

std::optional<LayoutEngine::Private::FlowResult> LayoutEngine::Private::queueDetail(FlowState &s, const Geometry &g,
                                                                                    const Area &a, const Job &job)
{
    const Report::Private &rd = *s.report->d_func();
    const Band::Private &bd = *rd.detail->d_func();
    if (!s.colsActive)
        startColumns(s, g, a, false);
    if (bd.maxPerPage > 0 && s.detailsOnPage >= bd.maxPerPage)
        return suspend(s, g, a);
    if (!g.across && !columnArea(s, g, a).fresh)
        rememberLastDetail(s);
    else
        s.lastDetail.reset();
    positionCursor(s.report, job.row);
    accumulate(s);
    queueBand(s, rd.detail, job.row, false);
    return std::nullopt;
}

// What the detail about to print changes, so that it can move on with the footer after it.
void LayoutEngine::Private::rememberLastDetail(FlowState &s)
{
    LastDetail d;
    d.mark = mark();
    d.jobs = s.jobs;
    d.jobPos = s.jobPos;
    d.calcs = s.calcs;
    d.row = s.row;
    d.detailsOnPage = s.detailsOnPage;
    d.col = s.col;
    d.page = pageNumber;
    d.colY = s.colY[size_t(s.col)];
    d.colBody = s.colBody[size_t(s.col)];
    s.lastDetail = std::move(d);
}

// A group kept together ran out of room: start it again in the next column or on
// the next page when it fits there, otherwise let it run on from where it began.
// A group footer that does not fit under the group's last row takes that row with it to
// the next column or page, when the row was not the first of its column there.
bool LayoutEngine::Private::takeBackLastDetail(FlowState &s, const Geometry &g, const BandRun &footer,
                                               const BandResult &r)
{
    if (!s.lastDetail || r.progressed || footer.fullWidth || footer.hasSubs || g.across)
        return false;
    LastDetail d = std::move(*s.lastDetail);
    s.lastDetail.reset();
    // The footer is the first job after the row (the row's jobs start afresh).
    if (s.jobs[s.jobPos].kind != Job::Footer || s.jobPos != 0 || d.page != pageNumber || d.col != s.col)
        return false;
    truncate(d.mark);
    s.jobs = std::move(d.jobs);
    s.jobPos = d.jobPos;
    s.calcs = d.calcs;
    s.row = d.row;
    s.detailsOnPage = d.detailsOnPage;
    s.colY[size_t(s.col)] = d.colY;
    s.colBody[size_t(s.col)] = d.colBody;
    s.pending.reset();
    return true;
}

LayoutEngine::Private::KeepOutcome LayoutEngine::Private::handleKeepFailure(FlowState &s, const Geometry &g,
                                                                            const Area &a)
{
    if (!s.keep || s.keep->page != pageNumber)
        return KeepOutcome::None;
    KeepAttempt k = std::move(*s.keep);
    s.keep.reset();
    truncate(k.mark);
    FlowState restored = *k.snapshot;
    restored.keepSkipGroup = k.group;
    restored.keepSkipRow = k.row;

    FlowState probe = restored;
    probe.stopAfterGroup = k.group;
    probe.singleColumn = true;
    probe.resumed = false;
    probe.colsActive = false;
    Area fresh;
    fresh.x = g.colX[size_t(restored.col)];
    fresh.width = g.colW;
    fresh.y = 0;
    const bool lastColumn = g.across || restored.col + 1 >= g.columns;
    // The probe prints its own column header; the outer groups' headers come again above it.
    fresh.yLimit = lastColumn ? a.freshHeight - reprintedHeadersHeight(restored) : a.yLimit - s.colTop;
    fresh.freshHeight = fresh.yLimit;
    fresh.fresh = true;
    // The probe is a single column of its own: give it the column's origin.
    probe.report = restored.report;
    const bool fits = dryFitsColumn(probe, fresh);

    s = std::move(restored);
    if (!fits)
        return KeepOutcome::Retry;
    if (nextColumn(s, g, a))
        return KeepOutcome::Retry;
    return KeepOutcome::NextPage;
}

bool LayoutEngine::Private::dryFitsColumn(FlowState probe, const Area &area)
{
    // Columns of the probe start at the area's left edge.
    Area a = area;
    const PageSetup &ps = probe.report->d_func()->page;
    if (!ps.inheritsParent && !ps.columnPositions.isEmpty())
        a.x = area.x - ps.columnPositions.first();
    else if (!ps.inheritsParent)
        a.x = area.x - ps.margins.left();
    a.width = area.width + (area.x - a.x) + (ps.inheritsParent ? 0 : ps.margins.right());
    return dryFits(std::move(probe), a);
}

} // namespace voran::engine
