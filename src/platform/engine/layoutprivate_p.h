#pragma once

#include "layoutengine_p.h"

#include "band_p.h"
#include "document_p.h"
#include "element_p.h"
#include "report_p.h"
#include "textlayout_p.h"
#include "textmeasurer.h"

#include "platform/db/dataset.h"

#include <QHash>
#include <QImage>

#include <memory>
#include <optional>
#include <vector>

namespace voran::engine {

// The engine's state and steps. Each group of steps below lives in the file named
// in its heading; they share this one class so a page break can stop and resume
// any of them.
struct LayoutEngine::Private
{
    static constexpr double eps = 1e-6;
    static constexpr quint8 deferredFlag = 1;

    using EKind = Element::Kind;

    // A vertical strip of a page that a flow or band may fill.
    struct Area
    {
        double x = 0; // origin: the paper's (or sub-report frame's) left edge, or a band's left edge
        double width = 0;
        double y = 0;
        double yLimit = 0;
        bool fresh = true;      // nothing of the body above it on this page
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

    struct PageBuild
    {
        std::vector<Item> graphics, texts;
        std::vector<OutlineEntry> outline;
        std::vector<DeferredText> deferred;
        std::vector<FitNote> fits; // item: index into texts
        bool body = false;         // something other than page header, footer and reprinted headers
    };

    struct Mark
    {
        size_t graphics = 0, texts = 0, outline = 0, deferred = 0, fits = 0;
    };

    // One element of a band, evaluated when the band starts printing; y of its items
    // are relative to the element's top.
    struct Piece
    {
        int index = -1;
        double designTop = 0, designHeight = 0;
        double height = 0; // after growing
        double vTop = 0;   // in band coordinates, once resolved
        bool resolved = false;
        bool visible = true;
        bool keepsSpace = false; // hidden region: its box still counts
        bool deferred = false;   // placed once the sub-reports it depends on are done
        bool stretchy = false;   // drawn on every page the band covers, down to the band's end
        bool emitted = false;
        bool isSub = false;
        std::vector<Item> items;
        std::vector<DeferredText> deferredTexts;
        std::vector<FitNote> fits; // item: index into items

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

    // What a detail band changed, so that it can move on with the group footer after it
    // when that footer does not fit under it: a total never starts a column alone.
    struct LastDetail
    {
        Mark mark;
        std::vector<Job> jobs;
        size_t jobPos = 0;
        std::vector<CalcAcc> calcs;
        int row = 0, detailsOnPage = 0, col = 0, page = 0;
        double colY = 0;
        char colBody = 0;
    };

    // The resumable state of one report (main or child) printing its rows.
    struct FlowState
    {
        const Report *report = nullptr;
        enum Phase : quint8 { Start, Running, Done } phase = Start;
        int row = 0; // the row printed last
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
        double y = 0; // next y for full-width bands
        bool bodyOnPage = false;
        int detailsOnPage = 0;
        bool resumed = false; // the last run ended with a full page
        bool progressed = false;

        std::optional<KeepAttempt> keep;
        std::optional<LastDetail> lastDetail;
        int keepSkipGroup = -1, keepSkipRow = -1;
        int stopAfterGroup = -1; // measuring a group: stop after its footer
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

    // The band's height once grown, and the span of the pieces placed after its sub-reports.
    struct Tail
    {
        double height = 0;
        double top = 0, bottom = 0;
        bool any = false;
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

    bool currentBodyBand = false;

    enum class KeepOutcome { None, Retry, NextPage };

    Private(Report &r, LayoutOptions o);

    static void followText(std::vector<TextLayout::Line> &lines, TextLayout::Align align, double &boxX, double &boxW);

    // ---- data (layoutdata.cpp): data sets and their fields ----------------------------------
    [[noreturn]] void unbound(int pipeline, const QString &who) const;
    db::DataSet *flowData(const Report *r) const;
    int rowCount(const Report *r) const;
    void positionCursor(const Report *r, int row) const;
    static int fieldIndex(db::DataSet *ds, const Element::Private &ed);
    const db::Value &readField(const Element::Private &ed) const;
    db::Value groupValue(const Report *r, const QString &field, int row) const;

    // ---- emission (layoutemit.cpp): items onto the page being built -------------------------
    Mark mark() const;
    void truncate(const Mark &m);
    int docFont(int measurerId);
    quint16 styleId(const Style &s) { return quint16(doc->internStyle(s)); }
    void emitPiece(Piece &p, double y);

    // ---- element evaluation (layoutelement.cpp): one element into a piece -------------------
    QString elementText(const Element::Private &ed, FlowState &s, QString *deferredPattern, bool *number);
    int shrinkToFit(const Element::Private &ed, int fid, const QString &text, double boxW, double floorPt);
    void evalText(const Element::Private &ed, FlowState &s, double bandX, bool canGrow, Piece &p);
    void evalGraphic(const Element::Private &ed, double bandX, double height, Piece &p);
    void evalImage(const Element::Private &ed, double bandX, Piece &p);
    void evalElement(const Element &e, FlowState &s, double bandX, bool canGrow, Piece &p);

    // ---- bands (layoutbands.cpp): one band, over as many pages as it covers -----------------
    void runHandler(const Band::Private &bd);
    bool dependsOnSub(const Band::Private &bd, int index, int depth = 0) const;
    const SubRun *subRunOf(const BandRun &br, int index) const;
    std::optional<double> resolveTop(BandRun &br, int index, double growth, bool growthKnown, int depth = 0);
    double mapY(const BandRun &br, double v) const { return br.fragY + std::max(0.0, v - br.vStart); }
    void closeFragment(BandRun &br, double vEnd, bool final);
    BandResult rollbackBand(BandRun &br, const Area &a);
    BandResult runBand(FlowState &s, BandRun &br, const Area &a);
    std::optional<BandResult> startBand(FlowState &s, BandRun &br, const Area &a, bool bodyBand);
    void evaluatePieces(FlowState &s, BandRun &br, double bandX);
    BandResult placeWholeBand(BandRun &br, const Area &a, bool bodyBand);
    std::optional<BandResult> startFirstFragment(BandRun &br, const Area &a);
    void continueBand(BandRun &br, const Area &a);
    std::optional<BandResult> runSubReports(BandRun &br, const Area &a);
    static Area subReportArea(const Element::Private &ed, const Area &a);
    std::optional<BandResult> startSubReport(BandRun &br, SubRun &sr, const Area &a);
    std::optional<BandResult> continueSubReport(BandRun &br, SubRun &sr, const Area &a);
    BandResult subReportToNextPage(BandRun &br, SubRun &sr, const Area &a, bool anySub);
    std::optional<BandResult> subReportRan(BandRun &br, SubRun &sr, const Area &a, const FlowResult &r);
    double bandGrowth(BandRun &br);
    Tail placeTail(BandRun &br, double growth);
    BandResult finishBand(BandRun &br, const Area &a, bool bodyBand);
    void emitReady(BandRun &br, const Area &a);
    bool dryFits(FlowState state, const Area &area);

    // ---- flows (layoutflow.cpp): a report's rows, groups, columns and child reports ---------
    Geometry geometry(const FlowState &s, const Area &a) const;
    double flowBottom(const FlowState &s) const;
    void pushRowJobs(FlowState &s, int row, int fromGroup);
    void pushEndJobs(FlowState &s, int lastRow, bool anyRows);
    void nextRowJobs(FlowState &s, int row);
    Area columnArea(const FlowState &s, const Geometry &g, const Area &a) const;
    Area fullArea(const FlowState &s, const Geometry &g, const Area &a) const;
    double printWhole(FlowState &s, const Band *band, int row, const Area &area, bool reprint);
    void printColumnHeader(FlowState &s, const Geometry &g, const Area &a, int col);
    void printColumnFooter(FlowState &s, const Geometry &g, const Area &a, int col, bool columnFull = true);
    int currentRow(const FlowState &s) const;
    void startColumns(FlowState &s, const Geometry &g, const Area &a, bool newPage);
    void reprintHeaders(FlowState &s, const Geometry &g, const Area &a);
    double reprintedHeadersHeight(const FlowState &s) const;
    void placeColumnBand(FlowState &s, const Geometry &g, double top, double bottom, bool body);
    bool nextColumn(FlowState &s, const Geometry &g, const Area &a);
    void printColumnFooters(FlowState &s, const Geometry &g, const Area &a, bool columnFull);
    void endColumns(FlowState &s, const Geometry &g, const Area &a);
    FlowResult suspend(FlowState &s, const Geometry &g, const Area &a);
    void accumulate(FlowState &s);
    void outlineGroup(FlowState &s, int g, int row, double y);
    FlowResult runFlow(FlowState &s, const Area &a);
    bool startFlow(FlowState &s);
    void beginFlowArea(FlowState &s, const Geometry &g, const Area &a);
    std::optional<FlowResult> runPendingBand(FlowState &s, const Geometry &g, const Area &a);
    std::optional<FlowResult> bandUnfinished(FlowState &s, const Geometry &g, const Area &a, const BandResult &r);
    std::optional<FlowResult> bandPrinted(FlowState &s, const Geometry &g, const Area &ba, const BandResult &r);
    void queueBand(FlowState &s, const Band *band, int row, bool fullWidth);
    std::optional<FlowResult> takeNextJob(FlowState &s, const Geometry &g, const Area &a);
    std::optional<FlowResult> queueGroupHeader(FlowState &s, const Geometry &g, const Area &a, const Job &job);
    std::optional<FlowResult> queueDetail(FlowState &s, const Geometry &g, const Area &a, const Job &job);
    void rememberLastDetail(FlowState &s);
    KeepOutcome handleKeepFailure(FlowState &s, const Geometry &g, const Area &a);
    bool takeBackLastDetail(FlowState &s, const Geometry &g, const BandRun &footer, const BandResult &r);
    bool dryFitsColumn(FlowState probe, const Area &area);

    // ---- pages (layoutpages.cpp): header, body and footer of each page; page totals ---------
    void start();
    void finishPage(PageBuild &pb);
    void finalize();
    const Page &nextPage();
};

} // namespace voran::engine
