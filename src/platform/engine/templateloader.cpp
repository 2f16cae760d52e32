/*
 * Turns a JSON report template into a tree of reports, bands, groups and elements, and throws
 * TemplateError for templates it cannot accept. The two public entry points hand the text to a
 * Loader that lives for one load. Its first pass, parseReport, builds the tree from the top down
 * and recurses into child reports, keeping references as names while their targets may not exist
 * yet. Its second pass, resolvePipelines, turns pipeline names into indexes once the tree is
 * complete. Reports, bands and regions own their parts, while the root report owns a registry of
 * plain pointers and names shared by the whole tree.
 */
#include "templateloader_p.h"

#include "band_p.h"
#include "element_p.h"
#include "group_p.h"
#include "report_p.h"
#include "reporterror.h"
#include "templatejson_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace voran::engine {

namespace {

using templatejson::Obj;

// With base "/r", the name "pic/a.png" becomes "/r/pic/a.png". An absolute name, or an empty base,
// leaves the name as written; a relative one is then opened against the current directory of the
// process.
QString resolvePath(const QString &baseDir, const QString &name)
{
    if (baseDir.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    return QDir(baseDir).filePath(name);
}

// Holds the state that must outlive a single parse call: the registry and the chain of open files.
// A throw leaves both half filled, so a Loader is used for one load and then dropped.
struct Loader
{
    Report *root = nullptr;
    // Not owned. It is null until parseReport has created the root report, so registerName and the
    // parse methods that use it must run after that point.
    Report::Private::Registry *reg = nullptr;
    QSet<QString> filesInProgress; // a child file naming one of its ancestors

    static QJsonObject readJson(const QByteArray &json, const QString &source)
    {
        // Malformed text and a wrong top level are told apart: the first gives the parser's byte
        // offset, while a template such as [1, 2] is valid JSON and fails the object test instead.
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
        if (err.error != QJsonParseError::NoError)
            throw TemplateError(
                QStringLiteral("%1: malformed JSON at offset %2: %3").arg(source).arg(err.offset).arg(err.errorString()));
        if (!doc.isObject())
            throw TemplateError(QStringLiteral("%1: a report template must be a JSON object").arg(source));
        return doc.object();
    }

    // 'from' is what the error message blames: the sub-report element that asked for the file, or
    // the path itself for the root template. The texts go into one arg() call, so a percent sign
    // in a path is not taken for a placeholder.
    static QByteArray readFile(const QString &path, const QString &from)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw TemplateError(QStringLiteral("%1: cannot read template '%2': %3").arg(from, path, f.errorString()));
        return f.readAll();
    }

    // Elements, bands, groups and reports share one set of names across the root and its child
    // reports. This method just checks; the caller adds the new object to the registry itself, and
    // does so before parsing nested content, so that a child cannot reuse the name of its
    // container.
    void registerName(const QString &name, const QString &ctx)
    {
        if (reg->elements.contains(name) || reg->bands.contains(name) || reg->groups.contains(name)
            || reg->reports.contains(name))
            throw TemplateError(QStringLiteral("%1: the name '%2' is used twice").arg(ctx, name));
    }

    // Starts from the report's default font and colour and overrides the properties that the
    // template gives, so {"bold": true} keeps family, size and colour. The colour goes out through
    // the pointer, and it is set on the early return too.
    FontKey parseFont(Obj &o, const Report::Private &rep, QColor *color)
    {
        FontKey f = rep.defaultFont;
        *color = rep.defaultColor;
        if (!o.has(QStringLiteral("font"))) {
            o.value(QStringLiteral("font"));
            return f;
        }
        Obj fo(o.object(QStringLiteral("font")), o.context() + QStringLiteral(" font"));
        f.family = fo.str(QStringLiteral("family"), f.family);
        f.pointSize = fo.num(QStringLiteral("size"), f.pointSize);
        if (f.pointSize <= 0)
            fo.fail(QStringLiteral("property 'size' must be positive"));
        f.bold = fo.boolean(QStringLiteral("bold"), f.bold);
        f.italic = fo.boolean(QStringLiteral("italic"), f.italic);
        *color = fo.color(QStringLiteral("color"), *color);
        fo.finish();
        return f;
    }

    // Builds the page in an order that matters: paper size, orientation, margins, then columns,
    // since the later steps measure what the earlier ones set. Sizes are in millimetres, as the A4
    // entry of 210 by 297 shows.
    PageSetup parsePage(Obj &o, const QString &ctx)
    {
        PageSetup p;
        Obj po(o.object(QStringLiteral("page")), ctx + QStringLiteral(" page"));
        p.paper = po.str(QStringLiteral("paper"), QStringLiteral("A4"));
        p.landscape = po.choice<bool>(QStringLiteral("orientation"), {{"portrait", false}, {"landscape", true}}, false);
        QSizeF size;
        if (p.paper == QLatin1String("A4"))
            size = {210, 297};
        else if (p.paper == QLatin1String("A3"))
            size = {297, 420};
        else if (p.paper == QLatin1String("A5"))
            size = {148, 210};
        else if (p.paper == QLatin1String("Letter"))
            size = {215.9, 279.4};
        else if (p.paper == QLatin1String("Legal"))
            size = {215.9, 355.6};
        else if (p.paper == QLatin1String("custom"))
            size = {po.reqNum(QStringLiteral("width")), po.reqNum(QStringLiteral("height"))};
        else
            po.fail(QStringLiteral("unknown paper '%1'").arg(p.paper));
        // Tested before the margins so that a bad custom size gets its own message rather than the
        // one about margins.
        if (size.width() <= 0 || size.height() <= 0)
            po.fail(QStringLiteral("paper width and height must be positive"));
        // The sizes above are upright, and landscape swaps them: A4 becomes 297 by 210. Custom
        // paper is swapped as well, so width 100 and height 200 with landscape give a page 200
        // wide.
        p.size = p.landscape ? size.transposed() : size;
        if (po.has(QStringLiteral("margins"))) {
            Obj mo(po.object(QStringLiteral("margins")), po.context() + QStringLiteral(" margins"));
            // A side left out of the object gets 6.35, so {"left": 20} changes the left margin
            // alone.
            p.margins =
                QMarginsF(mo.nonNegative(QStringLiteral("left"), 6.35), mo.nonNegative(QStringLiteral("top"), 6.35),
                          mo.nonNegative(QStringLiteral("right"), 6.35), mo.nonNegative(QStringLiteral("bottom"), 6.35));
            mo.finish();
        } else {
            po.value(QStringLiteral("margins"));
        }
        // Uses the size after the swap. On landscape A4 with top and bottom margins of 6.35 the
        // height left is 210 - 12.7 = 197.3; margins of 105 each would leave 0 and be refused.
        if (p.printableWidth() <= 0 || p.size.height() - p.margins.top() - p.margins.bottom() <= 0)
            po.fail(QStringLiteral("the margins leave no room to print"));
        if (po.has(QStringLiteral("columns"))) {
            Obj co(po.object(QStringLiteral("columns")), po.context() + QStringLiteral(" columns"));
            p.columns = co.integer(QStringLiteral("count"), 1);
            // This limit also keeps the division for the default column width below from dividing
            // by zero.
            if (p.columns < 1)
                co.fail(QStringLiteral("property 'count' must be at least 1"));
            p.columnWidth = co.nonNegative(QStringLiteral("width"), 0);
            for (const QJsonValue &v : co.array(QStringLiteral("positions"))) {
                if (!v.isDouble())
                    co.fail(QStringLiteral("column positions must be numbers"));
                p.columnPositions << v.toDouble();
            }
            // Positions are optional, but once given there must be one for each column: three
            // columns with two positions are refused.
            if (!p.columnPositions.isEmpty() && p.columnPositions.size() != p.columns)
                co.fail(QStringLiteral("%1 column positions for %2 columns").arg(p.columnPositions.size()).arg(p.columns));
            p.fillOrder = co.choice<PageSetup::FillOrder>(QStringLiteral("order"),
                                                          {{"downThenAcross", PageSetup::FillOrder::DownThenAcross},
                                                           {"acrossThenDown", PageSetup::FillOrder::AcrossThenDown}},
                                                          PageSetup::FillOrder::DownThenAcross);
            co.finish();
        } else {
            po.value(QStringLiteral("columns"));
        }
        // A width of 0, or none, means that the columns share the printable width equally, with no
        // gap taken off: 190 over 2 columns gives 95. It comes after the margins and the column
        // count because it needs both.
        if (p.columnWidth <= 0)
            p.columnWidth = p.printableWidth() / p.columns;
        po.finish();
        return p;
    }

    // Parses one element in two steps, the frame that the kinds share and then the part for its
    // kind. 'region' is the enclosing region, or null for an element placed directly in the band.
    // 'depth' counts nested child reports, not regions.
    std::unique_ptr<Element> parseElement(const QJsonValue &v, Report *rep, Band *band, Element *region,
                                          const QString &bandCtx, int depth)
    {
        if (!v.isObject())
            throw TemplateError(bandCtx + QStringLiteral(": elements must be objects"));
        Obj o(v.toObject(), bandCtx + QStringLiteral(": element"));
        auto e = parseElementFrame(o, rep, band, region);
        Element::Private &d = *e->d_func();
        const Report::Private &rp = *rep->d_func();
        using K = Element::Kind;
        // Comes before the switch, and after the frame has set the kind that it depends on.
        if (d.isText())
            parseTextLook(o, rp, d);
        switch (d.kind) {
        case K::Label: d.caption = o.str(QStringLiteral("caption")); break;
        case K::DataText:
        case K::Memo: parseDataField(o, rp, d); break;
        case K::Calc: parseCalc(o, rp, d); break;
        case K::SystemVariable: parseSystemVariable(o, d); break;
        case K::Shape:
        case K::Region: parseBox(o, rep, band, e.get(), depth); break;
        case K::Line: parseLine(o, d); break;
        case K::Image: parseImage(o, rp, d); break;
        case K::SubReport: parseSubReport(o, rep, e.get(), depth); break;
        }
        // Must stay last, after the frame, the text look and the part for the kind have read their
        // properties from the same object.
        o.finish();
        return e;
    }

    // What every element has: its name, kind, place and size, and its entry in the registry.
    std::unique_ptr<Element> parseElementFrame(Obj &o, Report *rep, Band *band, Element *region)
    {
        const QString source = rep->d_func()->source;
        const QString name = o.reqStr(QStringLiteral("name"));
        // From here on errors name the element itself; until its name is known they can just point
        // to the band around it.
        o.setContext(QStringLiteral("%1: element '%2'").arg(source, name));
        registerName(name, o.context());
        auto e = TemplateLoader::create<Element>();
        Element::Private &d = *e->d_func();
        d.name = name;
        d.source = source;
        d.band = band;
        d.region = region;
        const QString kind = o.reqStr(QStringLiteral("kind"));
        using K = Element::Kind;
        static const QHash<QString, K> kinds = {{QStringLiteral("label"), K::Label},
                                                {QStringLiteral("dbText"), K::DataText},
                                                {QStringLiteral("memo"), K::Memo},
                                                {QStringLiteral("calc"), K::Calc},
                                                {QStringLiteral("systemVariable"), K::SystemVariable},
                                                {QStringLiteral("shape"), K::Shape},
                                                {QStringLiteral("line"), K::Line},
                                                {QStringLiteral("image"), K::Image},
                                                {QStringLiteral("region"), K::Region},
                                                {QStringLiteral("subreport"), K::SubReport}};
        // Checked before the lookup below, because value() would quietly return a default kind for
        // an unknown text.
        if (!kinds.contains(kind))
            o.fail(QStringLiteral("unknown kind '%1'").arg(kind));
        d.kind = kinds.value(kind);
        d.left = o.reqNum(QStringLiteral("left"));
        d.top = o.reqNum(QStringLiteral("top"));
        d.width = o.nonNegative(QStringLiteral("width"), 0);
        d.height = o.nonNegative(QStringLiteral("height"), 0);
        d.visible = o.boolean(QStringLiteral("visible"), true);
        d.tag = o.integer(QStringLiteral("tag"), 0);
        // Kept as a name, since the sibling it points to may come later in the array. parseBand
        // looks it up when the band's elements have all been read.
        d.shiftRelativeToName = o.str(QStringLiteral("shiftRelativeTo"));
        d.anchorBottom = o.boolean(QStringLiteral("anchorBottom"), false);
        if (region && (!d.shiftRelativeToName.isEmpty() || d.anchorBottom))
            o.fail(QStringLiteral("elements inside a region move with the region"));
        // The registry gets a plain pointer. The element lives on the heap, so the pointer stays
        // valid while the unique_ptr moves from here into its band or region.
        reg->elements.insert(name, e.get());
        // The id is the element's position in elementList, counted over the whole tree of reports.
        // A region is added before its children, so a region with id 3 and two children gives them
        // 4 and 5.
        d.id = int(reg->elementList.size());
        reg->elementList.push_back(e.get());
        return e;
    }

    // Font, alignment, background and wrapping of a text element.
    void parseTextLook(Obj &o, const Report::Private &rp, Element::Private &d)
    {
        // The font must be read before the sizing rules, because parseTextSizing compares
        // minFontSize with the point size set here.
        d.font = parseFont(o, rp, &d.fontColor);
        d.align = o.choice<TextLayout::Align>(QStringLiteral("align"),
                                              {{"left", TextLayout::Align::Left},
                                               {"center", TextLayout::Align::Center},
                                               {"right", TextLayout::Align::Right}},
                                              TextLayout::Align::Left);
        d.transparent = o.boolean(QStringLiteral("transparent"), true);
        // Text is transparent unless the template says otherwise, and then a 'background' is still
        // read but dropped just below. To get a coloured box a template must give "transparent":
        // false as well; without a colour that box is white.
        d.fill = o.color(QStringLiteral("background"), d.transparent ? QColor() : QColor(Qt::white));
        if (d.transparent)
            d.fill = QColor();
        d.pen = QColor();
        // A memo wraps by word or by character and stretches by default, so it skips the one-line
        // options that parseTextSizing reads.
        if (d.kind == Element::Kind::Memo) {
            d.wrap = o.choice<TextLayout::Wrap>(QStringLiteral("wrap"),
                                                {{"word", TextLayout::Wrap::Word}, {"char", TextLayout::Wrap::Char}},
                                                TextLayout::Wrap::Word);
            d.stretch = o.boolean(QStringLiteral("stretch"), true);
        } else {
            parseTextSizing(o, d);
        }
        // Follows the sizing step because autoSize gets its value there.
        d.ellipsis = o.boolean(QStringLiteral("ellipsis"), false);
        if (d.ellipsis && d.autoSize)
            o.fail(QStringLiteral("an auto-sized text is never cut: 'ellipsis' does not apply"));
    }

    // How a label or data text fits its box: wrapped, sized to its text, or shrunk to fit.
    static void parseTextSizing(Obj &o, Element::Private &d)
    {
        const bool wordWrap = o.boolean(QStringLiteral("wordWrap"), false);
        d.wrap = wordWrap ? TextLayout::Wrap::Word : TextLayout::Wrap::None;
        d.autoSize = o.boolean(QStringLiteral("autoSize"), false);
        // Stretching follows wrapping unless it is given: "wordWrap": true alone yields text that
        // wraps and grows, while adding "stretch": false keeps the height fixed.
        d.stretch = o.boolean(QStringLiteral("stretch"), wordWrap);
        if (d.autoSize && wordWrap)
            o.fail(QStringLiteral("a word-wrapped text cannot size itself to its text"));
        d.shrinkToFit = o.boolean(QStringLiteral("shrinkToFit"), false);
        // NaN stands for "not given". A plain 0 could not do so, because a template that writes 0
        // must be refused below rather than ignored.
        const double minSize = o.num(QStringLiteral("minFontSize"), std::nan(""));
        // Shrinking needs one line and a fixed width to fit into. Wrapping breaks the first
        // condition and auto-sizing the second.
        if (d.shrinkToFit && (wordWrap || d.autoSize))
            o.fail(QStringLiteral("'shrinkToFit' needs a one-line text of fixed width (no wordWrap, no autoSize)"));
        if (!std::isnan(minSize)) {
            if (!d.shrinkToFit)
                o.fail(QStringLiteral("'minFontSize' applies only with 'shrinkToFit'"));
            // With a 10 point font, 6 and 10 are accepted, while 0 and 12 are refused.
            if (minSize <= 0 || minSize > d.font.pointSize)
                o.fail(QStringLiteral("property 'minFontSize' must be positive and at most the font size"));
            d.minFontSize = minSize;
        }
        // Also covers the preset minimum when the template gives none, so that the minimum is at
        // most the font size. For a preset of 6 and a 5 point font the result is 5.
        d.minFontSize = std::min(d.minFontSize, d.font.pointSize);
    }

    // The pipeline defaults to that of the report, which parseReport has therefore read before any
    // band. The name becomes an index later, in resolvePipelines.
    static void parseDataField(Obj &o, const Report::Private &rp, Element::Private &d)
    {
        d.pipelineName = o.str(QStringLiteral("pipeline"), rp.pipelineName);
        d.field = o.reqStr(QStringLiteral("field"));
        if (d.kind == Element::Kind::DataText) {
            d.format = o.str(QStringLiteral("format"));
            d.blankWhenZero = o.boolean(QStringLiteral("blankWhenZero"), false);
        }
    }

    // The reset group is stored by name and turned into an index by resolveCalcs, after the
    // report's groups have been parsed.
    static void parseCalc(Obj &o, const Report::Private &rp, Element::Private &d)
    {
        using F = Element::Private::CalcFunction;
        d.calcFunction = o.choice<F>(QStringLiteral("function"), {{"sum", F::Sum}, {"count", F::Count}}, F::Sum);
        d.pipelineName = o.str(QStringLiteral("pipeline"), rp.pipelineName);
        // A sum has to know what it adds up, so its field is required. A count can do without one.
        d.field = d.calcFunction == F::Sum ? o.reqStr(QStringLiteral("field")) : o.str(QStringLiteral("field"));
        d.format = o.str(QStringLiteral("format"));
        d.blankWhenZero = o.boolean(QStringLiteral("blankWhenZero"), false);
        d.resetGroupName = o.str(QStringLiteral("resetGroup"));
    }

    // Without 'variable' the element shows the print date and time.
    static void parseSystemVariable(Obj &o, Element::Private &d)
    {
        using V = Element::Private::SystemVariable;
        d.variable = o.choice<V>(QStringLiteral("variable"),
                                 {{"printDateTime", V::PrintDateTime},
                                  {"pageNumber", V::PageNumber},
                                  {"pageCount", V::PageCount},
                                  {"pageNofM", V::PageNofM}},
                                 V::PrintDateTime);
        d.format = o.str(QStringLiteral("format"));
    }

    // A shape, or a region with the elements it holds.
    void parseBox(Obj &o, Report *rep, Band *band, Element *e, int depth)
    {
        using K = Element::Kind;
        Element::Private &d = *e->d_func();
        if (d.kind == K::Shape) {
            const QString shape = o.str(QStringLiteral("shape"), QStringLiteral("rectangle"));
            if (shape != QLatin1String("rectangle"))
                o.fail(QStringLiteral("unknown shape '%1'").arg(shape));
            d.stretchWithBand = o.boolean(QStringLiteral("stretchWithBand"), false);
        }
        // An undecorated shape is a white box with a black outline, whereas a region starts with
        // invalid colours for both. The penWidth default of 0.75 applies to either.
        d.fill = o.color(QStringLiteral("fill"), d.kind == K::Shape ? QColor(Qt::white) : QColor());
        d.pen = o.color(QStringLiteral("pen"), d.kind == K::Shape ? QColor(Qt::black) : QColor());
        d.penWidthPt = o.nonNegative(QStringLiteral("penWidth"), 0.75);
        if (d.kind != K::Region)
            return;
        d.stretch = o.boolean(QStringLiteral("stretch"), false);
        const QJsonArray children = o.array(QStringLiteral("elements"));
        for (const QJsonValue &c : children) {
            // Children get this region as their container, and the frame then refuses
            // shiftRelativeTo and anchorBottom for them. The depth is passed on unchanged, since a
            // region opens no child report.
            auto child = parseElement(c, rep, band, e, o.context(), depth);
            const K ck = child->kind();
            // The kind is known once the child has been parsed, so the test comes after it.
            // parseBand depends on this rule: it looks for sub-reports among the band's direct
            // elements and does not search regions.
            if (ck == K::Region || ck == K::SubReport)
                throw TemplateError(QStringLiteral("%1: element '%2': a region holds no %3")
                                        .arg(d.source, child->name(), Element::kindName(ck)));
            d.children.push_back(std::move(child));
        }
    }

    // 'weight' and 'color' are stored in the same pen fields that parseBox fills from 'penWidth'
    // and 'pen' for shapes.
    static void parseLine(Obj &o, Element::Private &d)
    {
        d.vertical = o.choice<bool>(QStringLiteral("orientation"), {{"horizontal", false}, {"vertical", true}}, false);
        d.penWidthPt = o.nonNegative(QStringLiteral("weight"), 0.75);
        d.pen = o.color(QStringLiteral("color"), QColor(Qt::black));
        d.stretchWithBand = o.boolean(QStringLiteral("stretchWithBand"), false);
    }

    static void parseImage(Obj &o, const Report::Private &rp, Element::Private &d)
    {
        d.imageStretch = o.boolean(QStringLiteral("stretch"), false);
        d.keepAspect = o.boolean(QStringLiteral("keepAspect"), false);
        d.center = o.boolean(QStringLiteral("center"), false);
        const QString pic = o.str(QStringLiteral("picture"));
        if (!pic.isEmpty()) {
            // The path is relative to the folder of the report that holds the element, so a child
            // file in another folder finds the pictures next to it. The picture is loaded now,
            // which makes a missing one a template error.
            const QString path = resolvePath(rp.baseDir, pic);
            if (!d.picture.load(path))
                o.fail(QStringLiteral("cannot read picture '%1'").arg(path));
        }
    }

    // A child report, inline or in a file of its own (which must not include itself).
    void parseSubReport(Obj &o, Report *rep, Element *e, int depth)
    {
        Element::Private &d = *e->d_func();
        const Report::Private &rp = *rep->d_func();
        // Tested before a file is opened. The root is depth 0 and each child report adds 1, so an
        // element in a report at depth 8 may still open a child at depth 9, but an element in that
        // child is refused.
        if (depth > 8)
            o.fail(QStringLiteral("child reports nested too deep"));
        d.keepTogether = o.boolean(QStringLiteral("keepTogether"), false);
        o.boolean(QStringLiteral("stretch"), true); // a sub-report always grows with its rows
        const QJsonValue r = o.value(QStringLiteral("report"));
        if (r.isObject()) {
            // An inline child lies in the same file as its parent. It therefore keeps the parent's
            // source for messages and the parent's folder for relative names.
            d.child = parseReport(r.toObject(), rp.source, rp.baseDir, rep, e, depth + 1);
        } else if (r.isString() && !r.toString().isEmpty()) {
            const QString path = resolvePath(rp.baseDir, r.toString());
            const QString canonical = QFileInfo(path).absoluteFilePath();
            // The set holds the chain of files being parsed, so a.json naming b.json, which names
            // a.json, stops here instead of recursing.
            if (filesInProgress.contains(canonical))
                o.fail(QStringLiteral("child report file '%1' includes itself").arg(path));
            filesInProgress.insert(canonical);
            const QByteArray bytes = readFile(path, o.context());
            // The child's own folder becomes its base: "sub/a.json" naming "b.json" leads to
            // "sub/b.json".
            d.child = parseReport(readJson(bytes, path), path, QFileInfo(path).path(), rep, e, depth + 1);
            // Taken out again so that the set holds ancestors and not files already finished. The
            // same file used twice side by side is no circle, though its names then clash in
            // registerName.
            filesInProgress.remove(canonical);
        } else {
            o.fail(QStringLiteral("property 'report' must be a child report object or a file name"));
        }
    }

    // Serves both the report's own bands, with a null group, and the headers and footers of
    // groups. 'ctx' labels errors until the band's name has been read.
    std::unique_ptr<Band> parseBand(const QJsonObject &bo, Report *rep, Band::Kind kind, Group *group,
                                    const QString &ctx, int depth)
    {
        const QString source = rep->d_func()->source;
        Obj o(bo, ctx);
        const QString name = o.reqStr(QStringLiteral("name"));
        o.setContext(QStringLiteral("%1: band '%2'").arg(source, name));
        registerName(name, o.context());
        // A band of the report has a 'kind', which parseReportBand has already used to choose the
        // slot. A group's header or footer takes its kind from the caller.
        if (!group) {
            o.value(QStringLiteral("kind"));
        }
        auto band = TemplateLoader::create<Band>();
        Band::Private &d = *band->d_func();
        d.name = name;
        d.source = source;
        d.kind = kind;
        d.report = rep;
        d.group = group;
        reg->bands.insert(name, band.get());
        // Asked for explicitly because nonNegative() below has a default and would let a missing
        // height pass as 0. An unused band must say "height": 0.
        if (!o.has(QStringLiteral("height")))
            o.fail(QStringLiteral("property 'height' is required"));
        d.height = o.nonNegative(QStringLiteral("height"), 0);
        d.stretch = o.boolean(QStringLiteral("stretch"), false);
        d.visible = o.boolean(QStringLiteral("visible"), true);
        // This test, like the ones for maxPerPage and alignBottom, looks at whether the property
        // is present and not at its value: "newPage": false on a detail band is refused too.
        if (o.has(QStringLiteral("newPage")) && kind != Band::Kind::Summary)
            o.fail(QStringLiteral("only a summary band starts a new page of its own (groups have 'newPage')"));
        d.newPage = o.boolean(QStringLiteral("newPage"), false);
        if (o.has(QStringLiteral("maxPerPage")) && kind != Band::Kind::Detail)
            o.fail(QStringLiteral("only a detail band has 'maxPerPage'"));
        d.maxPerPage = o.integer(QStringLiteral("maxPerPage"), 0);
        if (d.maxPerPage < 0)
            o.fail(QStringLiteral("property 'maxPerPage' must not be negative"));
        if (o.has(QStringLiteral("alignBottom")) && kind != Band::Kind::ColumnFooter)
            o.fail(QStringLiteral("only a column footer has 'alignBottom'"));
        d.alignBottom = o.boolean(QStringLiteral("alignBottom"), false);
        for (const QJsonValue &v : o.array(QStringLiteral("elements"))) {
            auto e = parseElement(v, rep, band.get(), nullptr, o.context(), depth);
            // The index is the position in this band's list, and it is what shiftRelativeTo and
            // subReports store. Reordering d.elements later would break both. Children of a region
            // are not numbered here.
            e->d_func()->index = int(d.elements.size());
            d.elements.push_back(std::move(e));
        }
        o.finish();

        // Placement relations between siblings.
        for (auto &e : d.elements) {
            Element::Private &ed = *e->d_func();
            if (ed.shiftRelativeToName.isEmpty())
                continue;
            // Looks at the band's direct elements, so an element in another band or inside a
            // region is not found and leads to the error below.
            auto it = std::find_if(d.elements.begin(), d.elements.end(),
                                   [&](const auto &s) { return s->name() == ed.shiftRelativeToName; });
            if (it == d.elements.end())
                throw TemplateError(
                    QStringLiteral("%1: element '%2': 'shiftRelativeTo' names '%3', which is not in band '%4'")
                        .arg(source, ed.name, ed.shiftRelativeToName, name));
            ed.shiftRelativeTo = (*it)->d_func()->index;
        }
        for (auto &e : d.elements) {
            int steps = 0;
            // Follows the chain until a negative index ends it. With A after B and B after A, the
            // walk from A meets B and then A's own index, and throws. An element that merely leads
            // into such a circle never meets itself; the step count stops it after more steps than
            // there are elements.
            for (int i = e->d_func()->shiftRelativeTo; i >= 0; i = d.elements[size_t(i)]->d_func()->shiftRelativeTo) {
                if (++steps > int(d.elements.size()) || i == e->d_func()->index)
                    throw TemplateError(QStringLiteral("%1: element '%2': 'shiftRelativeTo' goes round in a circle")
                                            .arg(source, e->name()));
            }
            if (e->kind() == Element::Kind::SubReport)
                d.subReports.push_back(e->d_func()->index);
        }
        // Sorted from top to bottom by position, not by index. Stable, so equal tops keep template
        // order: indexes 0, 2 and 5 with tops 40, 10 and 40 become 2, 0, 5.
        std::stable_sort(d.subReports.begin(), d.subReports.end(), [&](int a, int b) {
            return d.elements[size_t(a)]->d_func()->top < d.elements[size_t(b)]->d_func()->top;
        });
        return band;
    }

    // Goes into regions, adding a region's totals at the place where the region stands. It does
    // not enter a sub-report's child, whose totals were gathered by that child's own parseReport.
    static void collectCalcs(const std::vector<std::unique_ptr<Element>> &elements, std::vector<Element *> &out)
    {
        for (const auto &e : elements) {
            if (e->kind() == Element::Kind::Calc)
                out.push_back(e.get());
            collectCalcs(e->d_func()->children, out);
        }
    }

    // Builds one report, the root or a child, and calls itself through parseSubReport. The
    // settings that elements inherit, such as folder, pipeline, page and font, must be set before
    // the first band is parsed.
    std::unique_ptr<Report> parseReport(const QJsonObject &json, const QString &source, const QString &baseDir,
                                        Report *parent, Element *subElement, int depth)
    {
        Obj o(json, source + QStringLiteral(": report"));
        const QString name = o.reqStr(QStringLiteral("name"));
        o.setContext(QStringLiteral("%1: report '%2'").arg(source, name));
        auto rep = TemplateLoader::create<Report>();
        Report::Private &d = *rep->d_func();
        d.name = name;
        d.source = source;
        d.baseDir = baseDir;
        d.parent = parent;
        d.subReportElement = subElement;
        // The root alone creates the registry, and child reports reach it through 'reg'. It
        // belongs to the root report, so it lives as long as the returned tree.
        if (!parent) {
            d.registry = std::make_unique<Report::Private::Registry>();
            root = rep.get();
            reg = d.registry.get();
        }
        registerName(name, o.context());
        reg->reports.insert(name, rep.get());

        parsePipelines(o);
        d.pipelineName = o.reqStr(QStringLiteral("pipeline"));
        parseReportPage(o, json, d);
        parseDefaultFont(o, d);

        // Groups are named before the bands so that totals can name their reset group.
        const QJsonArray groups = o.array(QStringLiteral("groups"));
        const QJsonArray bands = o.array(QStringLiteral("bands"));
        // Bands are parsed before groups, so a total in a band can keep just the name of its reset
        // group at this point. It also means that elements of the bands get lower ids than those
        // of group headers and footers.
        for (const QJsonValue &v : bands)
            parseReportBand(o, v, rep.get(), depth);
        for (const QJsonValue &v : groups)
            d.groups.push_back(parseGroup(o, v, rep.get(), depth));
        if (!d.detail)
            o.fail(QStringLiteral("a report needs a detail band"));
        o.finish();
        // Has to follow both loops: it gathers totals from bands and groups and looks up reset
        // groups in the finished list.
        resolveCalcs(d);
        return rep;
    }

    void parsePipelines(Obj &o)
    {
        for (const QJsonValue &v : o.array(QStringLiteral("pipelines"))) {
            if (!v.isString() || v.toString().isEmpty())
                o.fail(QStringLiteral("pipeline names must be texts"));
            // One list serves the whole tree and a repeated name is kept once: a root with "a" and
            // "b" and a child with "b" and "c" give a, b, c, where c has index 2. dataSets grows
            // in step, so one index fits both lists, and its entries start as null.
            if (!reg->pipelines.contains(v.toString())) {
                reg->pipelines << v.toString();
                reg->dataSets.push_back(nullptr);
            }
        }
    }

    // A child report prints on its parent's page unless it names a page set-up of its own.
    void parseReportPage(Obj &o, const QJsonObject &json, Report::Private &d)
    {
        if (!d.parent) {
            d.page = parsePage(o, o.context());
            return;
        }
        // The parent's page is final by now, since a parent reads its page before the bands that
        // hold its sub-reports. The child takes the paper but starts with one column and no
        // margins of its own.
        d.page = d.parent->d_func()->page;
        d.page.inheritsParent = true;
        d.page.columns = 1;
        d.page.columnPositions.clear();
        d.page.margins = QMarginsF();
        // Looked at in the raw JSON first, because the property may be a text, a set-up object or
        // absent, and each case is read differently.
        const QJsonValue pv = json.value(QStringLiteral("page"));
        if (pv.isString()) {
            o.value(QStringLiteral("page"));
            if (pv.toString() != QLatin1String("parent"))
                o.fail(QStringLiteral("property 'page' must be \"parent\" or a page set-up"));
        } else if (!pv.isUndefined()) {
            // Replaces the whole copy made above, so nothing of the parent's page carries over
            // into a set-up of the child's own.
            d.page = parsePage(o, o.context());
        } else {
            o.value(QStringLiteral("page"));
        }
        d.printWhenEmpty = o.boolean(QStringLiteral("printWhenEmpty"), false);
    }

    // The report's default font; a child report starts from its parent's.
    static void parseDefaultFont(Obj &o, Report::Private &d)
    {
        // Copies values, so a change made by the child does not reach the parent. The parent read
        // its own font before its bands and is therefore already complete here.
        if (d.parent) {
            d.defaultFont = d.parent->d_func()->defaultFont;
            d.defaultColor = d.parent->d_func()->defaultColor;
        }
        if (!o.has(QStringLiteral("font")))
            return;
        Obj fo(o.object(QStringLiteral("font")), o.context() + QStringLiteral(" font"));
        d.defaultFont.family = fo.str(QStringLiteral("family"), d.defaultFont.family);
        d.defaultFont.pointSize = fo.num(QStringLiteral("size"), d.defaultFont.pointSize);
        d.defaultFont.bold = fo.boolean(QStringLiteral("bold"), d.defaultFont.bold);
        d.defaultFont.italic = fo.boolean(QStringLiteral("italic"), d.defaultFont.italic);
        d.defaultColor = fo.color(QStringLiteral("color"), d.defaultColor);
        if (d.defaultFont.pointSize <= 0)
            fo.fail(QStringLiteral("property 'size' must be positive"));
        fo.finish();
    }

    // Returns the address of the pointer for this kind, so the caller can both test and fill it.
    // The slot does not own the band; d.bands does. Group headers and footers have no slot and
    // give null.
    static Band **bandSlot(Report::Private &d, Band::Kind kind)
    {
        switch (kind) {
        case Band::Kind::Title: return &d.title;
        case Band::Kind::PageHeader: return &d.pageHeader;
        case Band::Kind::ColumnHeader: return &d.columnHeader;
        case Band::Kind::Detail: return &d.detail;
        case Band::Kind::ColumnFooter: return &d.columnFooter;
        case Band::Kind::Summary: return &d.summary;
        case Band::Kind::PageFooter: return &d.pageFooter;
        default: return nullptr;
        }
    }

    // One of the report's own bands (not a group's): at most one of each kind.
    void parseReportBand(Obj &o, const QJsonValue &v, Report *rep, int depth)
    {
        static const QHash<QString, Band::Kind> bandKinds = {{QStringLiteral("title"), Band::Kind::Title},
                                                             {QStringLiteral("pageHeader"), Band::Kind::PageHeader},
                                                             {QStringLiteral("columnHeader"), Band::Kind::ColumnHeader},
                                                             {QStringLiteral("detail"), Band::Kind::Detail},
                                                             {QStringLiteral("columnFooter"), Band::Kind::ColumnFooter},
                                                             {QStringLiteral("summary"), Band::Kind::Summary},
                                                             {QStringLiteral("pageFooter"), Band::Kind::PageFooter}};
        Report::Private &d = *rep->d_func();
        if (!v.isObject())
            o.fail(QStringLiteral("bands must be objects"));
        const QJsonObject bo = v.toObject();
        const QString kindName = bo.value(QStringLiteral("kind")).toString();
        const QString bandName = bo.value(QStringLiteral("name")).toString();
        const QString ctx = QStringLiteral("%1: band '%2'").arg(d.source, bandName);
        // Kind and name are read from the raw object, as parseBand needs the kind as an argument
        // before it opens the band. A missing kind reads as an empty text and gets its own
        // message.
        if (!bandKinds.contains(kindName))
            throw TemplateError(kindName.isEmpty() ? ctx + QStringLiteral(": property 'kind' is required")
                                                   : ctx + QStringLiteral(": unknown band kind '%1'").arg(kindName));
        const Band::Kind kind = bandKinds.value(kindName);
        if (d.parent && (kind == Band::Kind::PageHeader || kind == Band::Kind::PageFooter))
            throw TemplateError(ctx + QStringLiteral(": a child report prints no page header or footer"));
        // Not tested for null, because the kinds in the table above each have a slot. A kind added
        // to the table needs a case in bandSlot as well.
        Band **slot = bandSlot(d, kind);
        if (*slot)
            throw TemplateError(
                ctx + QStringLiteral(": the report already has a %1 band ('%2')").arg(kindName, (*slot)->name()));
        auto band = parseBand(bo, rep, kind, nullptr, ctx, depth);
        *slot = band.get();
        d.bands.push_back(std::move(band));
    }

    // Creates the group with its two bands; the caller appends it to d.groups.
    std::unique_ptr<Group> parseGroup(Obj &o, const QJsonValue &v, Report *rep, int depth)
    {
        const Report::Private &d = *rep->d_func();
        if (!v.isObject())
            o.fail(QStringLiteral("groups must be objects"));
        Obj go(v.toObject(), o.context() + QStringLiteral(": group"));
        const QString gname = go.reqStr(QStringLiteral("name"));
        go.setContext(QStringLiteral("%1: group '%2'").arg(d.source, gname));
        registerName(gname, go.context());
        auto g = TemplateLoader::create<Group>();
        Group::Private &gd = *g->d_func();
        gd.name = gname;
        gd.report = rep;
        // The group is appended after this method returns, so the current size is the position it
        // will get: 0 for the first group, 1 for the second. resolveCalcs hands this index to the
        // totals that reset here.
        gd.index = int(d.groups.size());
        reg->groups.insert(gname, g.get());
        gd.field = go.reqStr(QStringLiteral("field"));
        const QString gp = go.str(QStringLiteral("pipeline"), d.pipelineName);
        // 'pipeline' may be written out, but it can only repeat the report's own. Left out, it
        // defaults to that same name and passes.
        if (gp != d.pipelineName)
            go.fail(QStringLiteral("a group breaks on a field of its report's pipeline '%1', not '%2'")
                        .arg(d.pipelineName, gp));
        gd.outlineField = go.str(QStringLiteral("outlineField"));
        gd.newPage = go.boolean(QStringLiteral("newPage"), false);
        gd.reprintHeader = go.boolean(QStringLiteral("reprintHeader"), false);
        gd.keepTogether = go.boolean(QStringLiteral("keepTogether"), false);
        gd.outline = go.boolean(QStringLiteral("outline"), false);
        const QJsonObject header = go.object(QStringLiteral("header"));
        const QJsonObject footer = go.object(QStringLiteral("footer"));
        // Both bands are needed even when one prints nothing, and parseBand then asks each for a
        // name and a height.
        if (header.isEmpty() || footer.isEmpty())
            go.fail(QStringLiteral("a group needs a header and a footer band (height 0 when unused)"));
        gd.header =
            parseBand(header, rep, Band::Kind::GroupHeader, g.get(), go.context() + QStringLiteral(" header"), depth);
        gd.footer =
            parseBand(footer, rep, Band::Kind::GroupFooter, g.get(), go.context() + QStringLiteral(" footer"), depth);
        go.finish();
        return g;
    }

    // Totals of this report and the group each resets at.
    static void resolveCalcs(Report::Private &d)
    {
        std::vector<Element *> calcs;
        // The order fixes calcIndex: first the report's bands as listed in the template, then the
        // header and footer of each group. Two totals in bands and one in a group header get 0, 1
        // and 2.
        for (const auto &b : d.bands)
            collectCalcs(b->d_func()->elements, calcs);
        for (const auto &g : d.groups) {
            collectCalcs(g->d_func()->header->d_func()->elements, calcs);
            collectCalcs(g->d_func()->footer->d_func()->elements, calcs);
        }
        for (Element *c : calcs) {
            Element::Private &cd = *c->d_func();
            cd.calcIndex = int(d.calcs.size());
            d.calcs.push_back(c);
            // A total without a reset group keeps the preset value of resetGroup.
            if (cd.resetGroupName.isEmpty())
                continue;
            // Searches the groups of this report alone, so a total in a child report cannot reset
            // at a group of its parent.
            auto it = std::find_if(d.groups.begin(), d.groups.end(),
                                   [&](const auto &g) { return g->name() == cd.resetGroupName; });
            if (it == d.groups.end())
                throw TemplateError(QStringLiteral("%1: element '%2': reset group '%3' is not a group of report '%4'")
                                        .arg(d.source, cd.name, cd.resetGroupName, d.name));
            cd.resetGroup = (*it)->d_func()->index;
        }
    }

    // Pipelines are declared anywhere in the tree; every use must name a declared one.
    void resolvePipelines(Report *rep)
    {
        Report::Private &d = *rep->d_func();
        d.pipeline = reg->pipelines.indexOf(d.pipelineName);
        if (d.pipeline < 0)
            throw TemplateError(QStringLiteral("%1: report '%2': pipeline '%3' is not declared in 'pipelines'")
                                    .arg(d.source, d.name, d.pipelineName));
        // A lambda cannot call itself by name, so it receives itself as 'self' in order to descend
        // into regions.
        auto visit = [&](auto &self, const std::vector<std::unique_ptr<Element>> &elements) -> void {
            for (const auto &e : elements) {
                Element::Private &ed = *e->d_func();
                // Elements without a pipeline name, such as labels, are passed over; they still
                // have their children and child report visited below.
                if (!ed.pipelineName.isEmpty()) {
                    ed.pipeline = reg->pipelines.indexOf(ed.pipelineName);
                    if (ed.pipeline < 0)
                        throw TemplateError(
                            QStringLiteral("%1: element '%2': pipeline '%3' is not declared in 'pipelines'")
                                .arg(ed.source, ed.name, ed.pipelineName));
                }
                self(self, ed.children);
                if (ed.child)
                    resolvePipelines(ed.child.get());
            }
        };
        for (const auto &b : d.bands)
            visit(visit, b->d_func()->elements);
        for (const auto &g : d.groups) {
            visit(visit, g->d_func()->header->d_func()->elements);
            visit(visit, g->d_func()->footer->d_func()->elements);
        }
    }

    std::unique_ptr<Report> load(const QJsonObject &json, const QString &source, const QString &baseDir)
    {
        // The root has no parent and no sub-report element and starts at depth 0. The null parent
        // is what makes parseReport create the registry that resolvePipelines then uses.
        auto rep = parseReport(json, source, baseDir, nullptr, nullptr, 0);
        resolvePipelines(rep.get());
        return rep;
    }
};

} // namespace

std::unique_ptr<Report> TemplateLoader::loadFile(const QString &path)
{
    Loader loader;
    const QByteArray bytes = Loader::readFile(path, path);
    // The root file counts as open too, so a child naming it is caught at the first return rather
    // than after another round.
    loader.filesInProgress.insert(QFileInfo(path).absoluteFilePath());
    return loader.load(Loader::readJson(bytes, path), path, QFileInfo(path).path());
}

// Here the caller supplies the folder for pictures and child files, and 'sourceName' serves as a
// label in messages. The text need not come from a file, so filesInProgress starts out empty.
std::unique_ptr<Report> TemplateLoader::loadJson(const QByteArray &json, const QString &sourceName, const QString &baseDir)
{
    Loader loader;
    return loader.load(Loader::readJson(json, sourceName), sourceName, baseDir);
}

} // namespace voran::engine
