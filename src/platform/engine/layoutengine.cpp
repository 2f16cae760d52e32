#include "layoutengine_p.h"

#include "band_p.h"
#include "displayformat.h"
#include "document_p.h"
#include "element_p.h"
#include "group_p.h"
#include "report_p.h"
#include "reporterror.h"
#include "textlayout_p.h"
#include "textmeasurer.h"
#include "units.h"

#include "platform/db/dataset.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace voran::engine {

namespace {

constexpr double eps = 1e-6;
constexpr quint8 deferredFlag = 1;

using EKind = Element::Kind;

// A vertical strip of a page that a flow or band may fill.
struct Area
{
    double x = 0;       // origin: the paper's (or sub-report frame's) left edge, or a band's left edge
    double width = 0;
    double y = 0;
    double yLimit = 0;
    bool fresh = true;  // nothing of the body above it on this page
    double freshHeight = 0; // the room it would have at the top of a new page
};

struct DeferredText
{
    size_t item = 0; // piece item, then page text index once emitted
    QString pattern; // "{page}" and "{pages}" filled in later
    double boxX = 0, boxW = 0;
    TextLayout::Align align = TextLayout::Align::Left;
    int font = -1; // measurer id
    bool autoSize = false;
};

// An auto-sized box follows its one line of text: from its left edge, its right
// edge (growing leftwards) or its centre, as the alignment says.
void followText(std::vector<TextLayout::Line> &lines, TextLayout::Align align, double &boxX, double &boxW)
{
    if (lines.empty())
        return;
    const double tw = lines.front().width;
    if (align == TextLayout::Align::Right)
        boxX = boxX + boxW - tw;
    else if (align == TextLayout::Align::Center)
        boxX = boxX + (boxW - tw) / 2;
    boxW = tw;
    lines.front().x = 0;
}

struct PageBuild
{
    std::vector<Item> graphics, texts;
    std::vector<OutlineEntry> outline;
    std::vector<DeferredText> deferred;
    bool body = false; // something other than page header, footer and reprinted headers
};

struct Mark
{
    size_t graphics = 0, texts = 0, outline = 0, deferred = 0;
};

// One element of a band, evaluated when the band starts printing; y of its items
// are relative to the element's top.
struct Piece
{
    int index = -1;
    double designTop = 0, designHeight = 0;
    double height = 0;   // after growing
    double vTop = 0;     // in band coordinates, once resolved
    bool resolved = false;
    bool visible = true;
    bool keepsSpace = false; // hidden region: its box still counts
    bool deferred = false;   // placed once the sub-reports it depends on are done
    bool stretchy = false;   // drawn on every page the band covers, down to the band's end
    bool emitted = false;
    bool isSub = false;
    std::vector<Item> items;
    std::vector<DeferredText> deferredTexts;

    double designBottom() const { return designTop + designHeight; }
    double bottom() const { return vTop + (visible || keepsSpace ? height : 0); }
};

struct FlowState;

struct SubRun
{
    int index = -1; // element index in the band
    bool started = false, done = false;
    double vBottom = 0;
    std::vector<FlowState> flow; // one once started
};

// A band instance being printed; it may cover several pages when a sub-report in it
// continues. Band coordinates ("v") run from the band's top as if there were no
// page breaks; each page holds a fragment [vStart, end).
struct BandRun
{
    const Band *band = nullptr;
    int row = 0;
    bool reprint = false;
    bool fullWidth = false;
    bool handled = false; // its handler ran: a band moved on to the next page does not run it again
    bool started = false;
    bool hasSubs = false;
    std::vector<Piece> pieces; // by element index
    std::vector<SubRun> subs;  // in the band's sub-report order
    size_t subPos = 0;
    double vStart = 0, fragY = 0, vNext = 0;
    size_t fragGraphicsAt = 0;
    bool firstFragment = true;
    bool subProgress = false; // a sub-report printed something in the first fragment
    Mark startMark;
};

struct CalcAcc
{
    double sum = 0;
    qint64 count = 0;
};

struct Job
{
    enum Kind : quint8 { Title, Header, Detail, Footer, ColumnEnd, Summary, End };
    Kind kind = End;
    int group = -1;
    int row = 0;
};

struct KeepAttempt
{
    int group = -1;
    int row = 0;
    int page = 0;
    std::shared_ptr<FlowState> snapshot;
    Mark mark;
};

// The resumable state of one report (main or child) printing its rows.
struct FlowState
{
    const Report *report = nullptr;
    enum Phase : quint8 { Start, Running, Done } phase = Start;
    int row = 0;                // the row printed last
    std::vector<Job> jobs;
    size_t jobPos = 0;
    std::vector<char> groupOpen;
    std::vector<double> headerH; // by group: the height its header took when it last printed
    double colHeaderH = 0;
    std::vector<CalcAcc> calcs;
    std::optional<BandRun> pending;

    bool colsActive = false;
    int col = 0;
    double colTop = 0;
    std::vector<double> colY;
    std::vector<char> colBody;
    double lineTop = 0, lineH = 0;
    bool acrossBody = false;
    double y = 0;               // next y for full-width bands
    bool bodyOnPage = false;
    int detailsOnPage = 0;
    bool resumed = false;       // the last run ended with a full page
    bool progressed = false;

    std::optional<KeepAttempt> keep;
    int keepSkipGroup = -1, keepSkipRow = -1;
    int stopAfterGroup = -1;    // measuring a group: stop after its footer
    bool singleColumn = false;
};

struct FlowResult
{
    bool done = false;
    double bottom = 0;
    bool progressed = false;
};

struct BandResult
{
    bool done = false;
    double bottom = 0;
    bool progressed = false;
};

struct Geometry
{
    double contentX = 0, contentW = 0;
    int columns = 1;
    double colW = 0;
    std::vector<double> colX;
    bool across = false;
    double colFooterH = 0;
};

QRgb rgbOf(const QColor &c) { return c.isValid() ? c.rgba() : 0; }

} // namespace

struct LayoutEngine::Private
{
    Report &report;
    LayoutOptions options;
    FormatSettings settings;
    QDateTime printTime;
    TextMeasurer &measurer = TextMeasurer::instance();
    std::shared_ptr<Document> document;
    Document::Private *doc = nullptr;
    Report::Private::Registry *reg = nullptr;

    FlowState main;
    PageBuild *page = nullptr;
    int pageNumber = 0;
    bool dry = false;
    bool started = false;
    bool finished = false;
    bool failed = false;
    bool blankOnly = false;
    int barrenPages = 0;

    struct PendingDeferred
    {
        int page;
        size_t item;
        DeferredText text;
    };
    std::vector<PendingDeferred> deferred;
    QHash<int, int> docFonts; // measurer font id -> document font
    mutable QHash<QString, int> groupFieldCache;
    QHash<QPair<int, qint64>, QImage> croppedImages;

    Private(Report &r, LayoutOptions o)
        : report(r)
        , options(std::move(o))
        , settings(options.settings ? *options.settings : FormatSettings::library())
        , document(std::make_shared<Document>())
    {
        doc = document->d_func();
        reg = report.d_func()->registry.get();
        if (!reg)
            throw LayoutError(QStringLiteral("%1: report '%2' is a child report; lay out its main report")
                                  .arg(report.sourceName(), report.name()));
        printTime = options.printDateTime.isValid() ? options.printDateTime : QDateTime::currentDateTime();
        const PageSetup &ps = report.pageSetup();
        doc->pageSize = ps.size;
        doc->landscape = ps.landscape;
        doc->paper = ps.paper;
        for (const Element *e : reg->elementList)
            doc->elementNames.push_back(e->name());
        main.report = &report;
    }

    // ---- data --------------------------------------------------------------------

    [[noreturn]] void unbound(int pipeline, const QString &who) const
    {
        throw LayoutError(QStringLiteral("%1: pipeline '%2' is not bound to a data set").arg(who, reg->pipelines.value(pipeline)));
    }

    db::DataSet *flowData(const Report *r) const
    {
        const Report::Private &rd = *r->d_func();
        db::DataSet *ds = rd.pipeline >= 0 ? reg->dataSets[size_t(rd.pipeline)] : nullptr;
        if (!ds)
            unbound(rd.pipeline, QStringLiteral("%1: report '%2'").arg(rd.source, rd.name));
        return ds;
    }

    int rowCount(const Report *r) const
    {
        db::DataSet *ds = flowData(r);
        return ds->isOpen() ? ds->recordCount() : 0;
    }

    void positionCursor(const Report *r, int row) const
    {
        db::DataSet *ds = flowData(r);
        if (ds->isOpen() && row >= 0 && row < ds->recordCount() && ds->recNo() != row + 1)
            ds->moveTo(row + 1);
    }

    static int fieldIndex(db::DataSet *ds, const Element::Private &ed)
    {
        const int cached = ed.cachedField;
        if (ed.cachedDataSet == ds && cached >= 0 && cached < ds->fieldCount()
            && ds->field(cached).name.compare(ed.field, Qt::CaseInsensitive) == 0)
            return cached;
        const int idx = ds->fieldIndex(ed.field);
        ed.cachedDataSet = ds;
        ed.cachedField = idx;
        return idx;
    }

    const db::Value &readField(const Element::Private &ed) const
    {
        static const db::Value null;
        db::DataSet *ds = ed.pipeline >= 0 ? reg->dataSets[size_t(ed.pipeline)] : nullptr;
        if (!ds)
            unbound(ed.pipeline, QStringLiteral("%1: element '%2'").arg(ed.source, ed.name));
        if (!ds->isOpen() || ds->recordCount() == 0)
            return null;
        const int idx = fieldIndex(ds, ed);
        if (idx < 0)
            throw LayoutError(QStringLiteral("%1: element '%2': pipeline '%3' has no field '%4'")
                                  .arg(ed.source, ed.name, ed.pipelineName, ed.field));
        return ds->value(idx);
    }

    db::Value groupValue(const Report *r, const QString &field, int row) const
    {
        db::DataSet *ds = flowData(r);
        if (!ds->isOpen() || row < 0 || row >= ds->recordCount())
            return {};
        int idx = groupFieldCache.value(field, -1);
        if (idx < 0 || idx >= ds->fieldCount() || ds->field(idx).name.compare(field, Qt::CaseInsensitive) != 0) {
            idx = ds->fieldIndex(field);
            groupFieldCache.insert(field, idx);
        }
        if (idx < 0)
            throw LayoutError(QStringLiteral("%1: report '%2': pipeline '%3' has no field '%4' to group on")
                                  .arg(r->sourceName(), r->name(), r->pipelineName(), field));
        return ds->valueAt(row, idx);
    }

    // ---- emission ----------------------------------------------------------------

    Mark mark() const
    {
        return {page->graphics.size(), page->texts.size(), page->outline.size(), page->deferred.size()};
    }

    void truncate(const Mark &m)
    {
        page->graphics.resize(m.graphics);
        page->texts.resize(m.texts);
        page->outline.resize(m.outline);
        page->deferred.resize(m.deferred);
    }

    int docFont(int measurerId)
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

    quint16 styleId(const Style &s) { return quint16(doc->internStyle(s)); }

    void emitPiece(Piece &p, double y)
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
            dt.item = textIndexOf[dt.item];
            page->deferred.push_back(std::move(dt));
        }
        p.emitted = true;
        if (!p.items.empty() && currentBodyBand)
            page->body = true;
    }

    bool currentBodyBand = false;

    // ---- element evaluation --------------------------------------------------------

    QString elementText(const Element::Private &ed, FlowState &s, QString *deferredPattern)
    {
        switch (ed.kind) {
        case EKind::Label:
            return ed.caption;
        case EKind::DataText:
        case EKind::Memo: {
            const db::Value &v = readField(ed);
            if (ed.blankWhenZero && v.isNumeric() && v.toDouble() == 0)
                return {};
            return DisplayFormat::format(v, ed.format, settings);
        }
        case EKind::Calc: {
            const CalcAcc acc = size_t(ed.calcIndex) < s.calcs.size() ? s.calcs[size_t(ed.calcIndex)] : CalcAcc{};
            const double v = ed.calcFunction == Element::Private::CalcFunction::Sum ? acc.sum : double(acc.count);
            if (ed.blankWhenZero && v == 0)
                return {};
            return DisplayFormat::formatNumber(v, ed.format, settings);
        }
        case EKind::SystemVariable: {
            using V = Element::Private::SystemVariable;
            if (ed.variable == V::PrintDateTime)
                return DisplayFormat::formatDateTime(printTime, ed.format.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : ed.format,
                                                     settings);
            QString pattern = ed.format;
            if (pattern.isEmpty())
                pattern = ed.variable == V::PageNumber ? QStringLiteral("{page}")
                        : ed.variable == V::PageCount  ? QStringLiteral("{pages}")
                                                       : QStringLiteral("Página {page} de {pages}");
            pattern.replace(QLatin1String("{page}"), QString::number(pageNumber));
            if (pattern.contains(QLatin1String("{pages}"))) {
                *deferredPattern = pattern;
                QString provisional = pattern;
                return provisional.replace(QLatin1String("{pages}"), QStringLiteral("?"));
            }
            return pattern;
        }
        default:
            return {};
        }
    }

    // The largest size, in quarter points down to the element's floor, at which the
    // one-line text fits its box; at the floor it is cut as any text would be.
    int shrinkToFit(const Element::Private &ed, int fid, const QString &text, double boxW)
    {
        double width = measurer.width(fid, text);
        if (width <= boxW + 0.005)
            return fid;
        FontKey key = ed.font;
        const double floorPt = ed.minFontSize;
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

    void evalText(const Element::Private &ed, FlowState &s, double bandX, bool canGrow, Piece &p)
    {
        QString pattern;
        QString text = elementText(ed, s, &pattern);
        if (ed.measurerFont < 0)
            ed.measurerFont = measurer.fontId(ed.font);
        int fid = ed.measurerFont;
        const bool autoSize = ed.autoSize && ed.wrap == TextLayout::Wrap::None;
        double boxX = bandX + ed.left;
        double boxW = ed.width;
        double lineTop = 0;
        if (ed.shrinkToFit && pattern.isEmpty()) {
            const int shrunk = shrinkToFit(ed, fid, text, boxW);
            if (shrunk != fid) {
                // The smaller line sits in the middle of the line the design font had.
                lineTop = (measurer.metrics(fid).lineSpacing - measurer.metrics(shrunk).lineSpacing) / 2;
                fid = shrunk;
            }
        }
        const auto &m = measurer.metrics(fid);
        std::vector<TextLayout::Line> lines = TextLayout::layout(measurer, fid, text, boxW, ed.align, ed.wrap,
                                                                 !autoSize && !ed.ellipsis);
        if (autoSize)
            followText(lines, ed.align, boxX, boxW);
        const double contentH = double(lines.size()) * m.lineSpacing;
        const bool grows = canGrow && ed.stretch;
        p.height = grows ? std::max(ed.height, contentH) : ed.height;
        if (!grows && ed.wrap != TextLayout::Wrap::None) {
            const size_t fit = size_t(std::max(1.0, std::floor((ed.height + 0.01) / m.lineSpacing)));
            if (lines.size() > fit) {
                lines.resize(fit);
                if (ed.ellipsis)
                    TextLayout::endWithEllipsis(measurer, fid, lines.back(), boxW, ed.align, !lines.back().cutInWord);
            }
        } else if (ed.ellipsis && ed.wrap == TextLayout::Wrap::None && !autoSize && !lines.empty()
                   && lines.front().width > boxW + 0.005) {
            TextLayout::endWithEllipsis(measurer, fid, lines.front(), boxW, ed.align, false);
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
        for (size_t i = 0; i < lines.size(); ++i) {
            TextLayout::Line &line = lines[i];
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
                dt.boxX = bandX + ed.left;
                dt.boxW = ed.width;
                dt.align = ed.align;
                dt.font = fid;
                dt.autoSize = autoSize;
                p.deferredTexts.push_back(dt);
            }
            p.items.push_back(std::move(item));
        }
    }

    void evalGraphic(const Element::Private &ed, double bandX, double height, Piece &p)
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

    void evalImage(const Element::Private &ed, double bandX, Piece &p)
    {
        QImage img = ed.picture;
        if (img.isNull() || ed.width <= 0 || ed.height <= 0)
            return;
        const double boxX = bandX + ed.left, boxW = ed.width, boxH = ed.height;
        auto mmOf = [](int px, int dpm) { return dpm > 0 ? px * 1000.0 / dpm : units::pxToMm(px, 96.0); };
        double nw = mmOf(img.width(), img.dotsPerMeterX());
        double nh = mmOf(img.height(), img.dotsPerMeterY());
        double dw = nw, dh = nh;
        if (ed.imageStretch) {
            if (ed.keepAspect) {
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
            const auto key = qMakePair(ed.id, img.cacheKey());
            QImage cropped = croppedImages.value(key);
            if (cropped.isNull()) {
                const double sx = img.width() / nw, sy = img.height() / nh;
                cropped = img.copy(QRect(int((cx0 - x) * sx), int((cy0 - y) * sy), int((cx1 - cx0) * sx), int((cy1 - cy0) * sy)));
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
        item.style = quint16(doc->internImage(img));
        p.items.push_back(item);
    }

    // Evaluates one element into a piece; regions carry their children's items.
    void evalElement(const Element &e, FlowState &s, double bandX, bool canGrow, Piece &p)
    {
        const Element::Private &ed = *e.d_func();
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
        case EKind::SystemVariable:
            evalText(ed, s, bandX, canGrow, p);
            break;
        case EKind::Shape:
        case EKind::Line:
            evalGraphic(ed, bandX, ed.height, p);
            break;
        case EKind::Image:
            evalImage(ed, bandX, p);
            break;
        case EKind::Region: {
            const bool childGrow = canGrow && ed.stretch;
            std::vector<Piece> children;
            double growth = 0;
            for (const auto &c : ed.children) {
                Piece cp;
                evalElement(*c, s, bandX, childGrow, cp);
                growth = std::max(growth, cp.height - cp.designHeight);
                children.push_back(std::move(cp));
            }
            p.height = ed.height + (childGrow ? growth : 0);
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
                for (DeferredText dt : cp.deferredTexts) {
                    dt.item += p.items.size();
                    p.deferredTexts.push_back(dt);
                }
                for (Item it : cp.items) {
                    it.y = float(it.y + off);
                    p.items.push_back(std::move(it));
                }
            }
            break;
        }
        case EKind::SubReport:
            break;
        }
    }

    // ---- bands -------------------------------------------------------------------

    void runHandler(const Band::Private &bd)
    {
        if (bd.beforePrint)
            bd.beforePrint();
    }

    bool dependsOnSub(const Band::Private &bd, int index, int depth = 0) const
    {
        const Element::Private &ed = *bd.elements[size_t(index)]->d_func();
        if (ed.anchorBottom)
            return true;
        if (ed.shiftRelativeTo < 0 || depth > 64)
            return false;
        const Element::Private &sd = *bd.elements[size_t(ed.shiftRelativeTo)]->d_func();
        return sd.kind == EKind::SubReport || dependsOnSub(bd, ed.shiftRelativeTo, depth + 1);
    }

    const SubRun *subRunOf(const BandRun &br, int index) const
    {
        for (const SubRun &sr : br.subs)
            if (sr.index == index)
                return &sr;
        return nullptr;
    }

    // Band-coordinate top of an element, if what it depends on is known.
    std::optional<double> resolveTop(BandRun &br, int index, double growth, bool growthKnown, int depth = 0)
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

    double mapY(const BandRun &br, double v) const { return br.fragY + std::max(0.0, v - br.vStart); }

    // Draws the stretching shapes and lines of the band over the current fragment,
    // beneath everything else the band put on this page.
    void closeFragment(BandRun &br, double vEnd, bool final)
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

    BandResult rollbackBand(BandRun &br, const Area &a)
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

    BandResult runBand(FlowState &s, BandRun &br, const Area &a)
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
    void emitReady(BandRun &br, const Area &a)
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

    bool dryFits(FlowState state, const Area &area)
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

    // ---- flows -------------------------------------------------------------------

    Geometry geometry(const FlowState &s, const Area &a) const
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

    double flowBottom(const FlowState &s) const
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

    void pushRowJobs(FlowState &s, int row, int fromGroup)
    {
        const int groups = int(s.report->d_func()->groups.size());
        for (int g = fromGroup; g < groups; ++g)
            s.jobs.push_back({Job::Header, g, row});
        s.jobs.push_back({Job::Detail, -1, row});
    }

    void pushEndJobs(FlowState &s, int lastRow, bool anyRows)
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
    void nextRowJobs(FlowState &s, int row)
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

    Area columnArea(const FlowState &s, const Geometry &g, const Area &a) const
    {
        Area ca;
        ca.x = g.colX[size_t(s.col)];
        ca.width = g.colW;
        ca.yLimit = a.yLimit - g.colFooterH;
        // A new page starts with the column header and the reprinted group headers.
        ca.freshHeight = a.freshHeight - g.colFooterH - (s.report->d_func()->columnHeader ? s.colHeaderH : 0)
                         - reprintedHeadersHeight(s);
        if (g.across) {
            ca.y = s.lineTop;
            ca.fresh = a.fresh && !s.acrossBody;
        } else {
            ca.y = s.colY[size_t(s.col)];
            ca.fresh = a.fresh && !s.colBody[size_t(s.col)];
        }
        return ca;
    }

    Area fullArea(const FlowState &s, const Geometry &g, const Area &a) const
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
    double printWhole(FlowState &s, const Band *band, int row, const Area &area, bool reprint)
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

    void printColumnHeader(FlowState &s, const Geometry &g, const Area &a, int col)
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
    void printColumnFooter(FlowState &s, const Geometry &g, const Area &a, int col, bool columnFull = true)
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

    int currentRow(const FlowState &s) const
    {
        if (s.pending)
            return s.pending->row;
        if (s.jobPos < s.jobs.size())
            return s.jobs[s.jobPos].row;
        return s.row;
    }

    void startColumns(FlowState &s, const Geometry &g, const Area &a, bool newPage)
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
    void reprintHeaders(FlowState &s, const Geometry &g, const Area &a)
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
    double reprintedHeadersHeight(const FlowState &s) const
    {
        const Report::Private &rd = *s.report->d_func();
        double h = 0;
        for (size_t gi = 0; gi < rd.groups.size() && gi < s.groupOpen.size(); ++gi)
            if (s.groupOpen[gi] && rd.groups[gi]->d_func()->reprintHeader)
                h += s.headerH[gi];
        return h;
    }

    void placeColumnBand(FlowState &s, const Geometry &g, double top, double bottom, bool body)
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
    bool nextColumn(FlowState &s, const Geometry &g, const Area &a)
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

    void printColumnFooters(FlowState &s, const Geometry &g, const Area &a, bool columnFull)
    {
        if (g.across) {
            for (int c = 0; c < g.columns; ++c)
                printColumnFooter(s, g, a, c, columnFull);
        } else {
            printColumnFooter(s, g, a, s.col, columnFull);
        }
    }

    void endColumns(FlowState &s, const Geometry &g, const Area &a)
    {
        if (!s.colsActive)
            return;
        printColumnFooters(s, g, a, false);
        s.y = flowBottom(s);
        s.colsActive = false;
    }

    FlowResult suspend(FlowState &s, const Geometry &g, const Area &a)
    {
        if (s.colsActive)
            printColumnFooters(s, g, a, true);
        s.resumed = true;
        return {false, a.yLimit, s.progressed};
    }

    void accumulate(FlowState &s)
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

    void outlineGroup(FlowState &s, int g, int row, double y)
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

    FlowResult runFlow(FlowState &s, const Area &a)
    {
        const Report::Private &rd = *s.report->d_func();
        if (s.phase == FlowState::Done)
            return {true, a.y, false};
        if (s.phase == FlowState::Start) {
            const int rows = rowCount(s.report);
            if (rows == 0 && !rd.printWhenEmpty) {
                s.phase = FlowState::Done;
                return {true, a.y, false};
            }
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
        }
        const Geometry g = geometry(s, a);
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

        for (;;) {
            if (s.pending) {
                BandRun &br = *s.pending;
                if (!br.fullWidth && !s.colsActive)
                    startColumns(s, g, a, false);
                const Area ba = br.fullWidth ? fullArea(s, g, a) : columnArea(s, g, a);
                const BandResult r = runBand(s, br, ba);
                if (r.progressed)
                    s.progressed = true;
                if (!r.done) {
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
                    case KeepOutcome::Retry:
                        continue;
                    case KeepOutcome::NextPage:
                        return suspend(s, g, a);
                    case KeepOutcome::None:
                        break;
                    }
                    if (!fullWidth && nextColumn(s, g, a))
                        continue;
                    return suspend(s, g, a);
                }
                const Job job = s.jobs[s.jobPos];
                const bool body = r.bottom > ba.y + eps || r.progressed;
                if (br.fullWidth) {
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
                        return {true, flowBottom(s), s.progressed};
                } else if (job.kind == Job::Detail) {
                    ++s.detailsOnPage;
                    s.row = job.row;
                    nextRowJobs(s, job.row);
                }
                continue;
            }

            if (s.jobPos >= s.jobs.size()) {
                s.phase = FlowState::Done;
                return {true, flowBottom(s), s.progressed};
            }
            const Job job = s.jobs[s.jobPos];
            switch (job.kind) {
            case Job::Title:
                s.pending = BandRun{};
                s.pending->band = rd.title;
                s.pending->row = 0;
                s.pending->fullWidth = true;
                break;
            case Job::Header: {
                const Group::Private &gd = *rd.groups[size_t(job.group)]->d_func();
                if (!s.colsActive)
                    startColumns(s, g, a, false);
                if (gd.newPage && job.row > 0 && page->body)
                    return suspend(s, g, a);
                const Area ca = columnArea(s, g, a);
                if (gd.keepTogether && !g.across && !ca.fresh && !dry
                    && !(s.keepSkipGroup == job.group && s.keepSkipRow == job.row)) {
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
                s.pending = BandRun{};
                s.pending->band = gd.header.get();
                s.pending->row = job.row;
                break;
            }
            case Job::Detail: {
                const Band::Private &bd = *rd.detail->d_func();
                if (!s.colsActive)
                    startColumns(s, g, a, false);
                if (bd.maxPerPage > 0 && s.detailsOnPage >= bd.maxPerPage)
                    return suspend(s, g, a);
                positionCursor(s.report, job.row);
                accumulate(s);
                s.pending = BandRun{};
                s.pending->band = rd.detail;
                s.pending->row = job.row;
                break;
            }
            case Job::Footer:
                if (!s.colsActive)
                    startColumns(s, g, a, false);
                s.pending = BandRun{};
                s.pending->band = rd.groups[size_t(job.group)]->d_func()->footer.get();
                s.pending->row = job.row;
                break;
            case Job::ColumnEnd:
                endColumns(s, g, a);
                ++s.jobPos;
                continue;
            case Job::Summary:
                endColumns(s, g, a);
                if (!rd.summary) {
                    ++s.jobPos;
                    continue;
                }
                if (rd.summary->d_func()->newPage && page->body && !dry)
                    return suspend(s, g, a);
                s.pending = BandRun{};
                s.pending->band = rd.summary;
                s.pending->row = std::max(0, rowCount(s.report) - 1);
                s.pending->fullWidth = true;
                break;
            case Job::End:
                endColumns(s, g, a);
                s.phase = FlowState::Done;
                s.jobPos = s.jobs.size();
                return {true, flowBottom(s), s.progressed};
            }
        }
    }

    // A group kept together ran out of room: start it again in the next column or on
    // the next page when it fits there, otherwise let it run on from where it began.
    enum class KeepOutcome { None, Retry, NextPage };

    KeepOutcome handleKeepFailure(FlowState &s, const Geometry &g, const Area &a)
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

    bool dryFitsColumn(FlowState probe, const Area &area)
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

    // ---- pages -------------------------------------------------------------------

    void start()
    {
        started = true;
        const Report::Private &rd = *report.d_func();
        if (rd.beforePrint)
            rd.beforePrint();
        if (rowCount(&report) == 0)
            blankOnly = true;
    }

    void finishPage(PageBuild &pb)
    {
        auto p = std::make_unique<Page>();
        p->m_number = pageNumber;
        const size_t graphics = pb.graphics.size();
        p->m_items.reserve(graphics + pb.texts.size());
        std::move(pb.graphics.begin(), pb.graphics.end(), std::back_inserter(p->m_items));
        std::move(pb.texts.begin(), pb.texts.end(), std::back_inserter(p->m_items));
        for (DeferredText &dt : pb.deferred)
            deferred.push_back({pageNumber - 1, graphics + dt.item, std::move(dt)});
        OutlineEntry node;
        node.title = QStringLiteral("Página %1").arg(pageNumber);
        node.page = pageNumber - 1;
        node.level = 0;
        doc->outline.push_back(node);
        for (OutlineEntry &e : pb.outline)
            doc->outline.push_back(std::move(e));
        doc->pages.push_back(std::move(p));
    }

    void finalize()
    {
        const QString total = QString::number(doc->pages.size());
        for (PendingDeferred &pd : deferred) {
            Item &item = doc->pages[size_t(pd.page)]->m_items[pd.item];
            QString text = pd.text.pattern;
            text.replace(QLatin1String("{pages}"), total);
            // The final text is laid out as the element would have laid it out: an
            // auto-sized one is not cut to its design width.
            double boxX = pd.text.boxX, boxW = pd.text.boxW;
            auto lines = TextLayout::layout(measurer, pd.text.font, text, boxW, pd.text.align,
                                            TextLayout::Wrap::None, !pd.text.autoSize);
            if (pd.text.autoSize)
                followText(lines, pd.text.align, boxX, boxW);
            item.text = lines.front().text;
            item.x = float(boxX + lines.front().x);
            item.w = float(lines.front().width);
            item.flags &= quint8(~deferredFlag);
        }
        deferred.clear();
        doc->complete = true;
        finished = true;
    }

    const Page &nextPage()
    {
        if (failed)
            throw LayoutError(QStringLiteral("%1: the layout of report '%2' stopped at an earlier error")
                                  .arg(report.sourceName(), report.name()));
        if (finished)
            throw LayoutError(QStringLiteral("%1: report '%2' has no more pages").arg(report.sourceName(), report.name()));
        try {
            if (!started)
                start();
            PageBuild pb;
            page = &pb;
            ++pageNumber;
            if (blankOnly) {
                finishPage(pb);
                finalize();
                page = nullptr;
                return *doc->pages.back();
            }
            const Report::Private &rd = *report.d_func();
            const PageSetup &ps = rd.page;
            const double left = ps.margins.left(), width = ps.printableWidth();
            const double bottomEdge = ps.size.height() - ps.margins.bottom();
            double top = ps.margins.top();
            if (rd.pageHeader) {
                Area ha{left, width, top, bottomEdge, true, bottomEdge - top};
                BandRun hr;
                hr.band = rd.pageHeader;
                hr.row = std::max(0, std::min(currentRow(main), rowCount(&report) - 1));
                top = runBand(main, hr, ha).bottom;
            }
            const double footerH = rd.pageFooter && rd.pageFooter->isVisible() ? rd.pageFooter->height() : 0;
            const double contentBottom = bottomEdge - footerH;
            Area ca{0, ps.size.width(), top, contentBottom, true, contentBottom - top};
            const FlowResult r = runFlow(main, ca);
            if (rd.pageFooter) {
                Area fa{left, width, contentBottom, bottomEdge, true, footerH};
                BandRun fr;
                fr.band = rd.pageFooter;
                fr.row = std::max(0, std::min(main.row, rowCount(&report) - 1));
                runBand(main, fr, fa);
            }
            barrenPages = r.progressed || r.done ? 0 : barrenPages + 1;
            if (barrenPages > 2)
                throw LayoutError(QStringLiteral("%1: report '%2' makes no progress: a band does not fit on a page")
                                      .arg(report.sourceName(), report.name()));
            finishPage(pb);
            page = nullptr;
            if (r.done)
                finalize();
            return *doc->pages.back();
        } catch (...) {
            failed = true;
            page = nullptr;
            throw;
        }
    }
};

LayoutEngine::LayoutEngine(Report &report, LayoutOptions options)
    : d(std::make_unique<Private>(report, std::move(options)))
{
}

LayoutEngine::~LayoutEngine() = default;

bool LayoutEngine::atEnd() const { return d->finished || d->failed; }

const Page &LayoutEngine::nextPage() { return d->nextPage(); }

std::shared_ptr<const Document> LayoutEngine::document() const { return d->document; }

} // namespace voran::engine
