/*
 * Guards what code may read or change on a template element. Accessors tied to certain kinds check
 * the kind first and throw TemplateError through wrongKind() before touching anything, so a
 * refused setter leaves the element as it was. Visibility, tag and the fill and pen getters work
 * whatever the kind.
 */
#include "element_p.h"

#include "report.h"
#include "reporterror.h"

namespace voran::engine {

namespace {

[[noreturn]] void wrongKind(const Element::Private &d, const char *property)
{
    // The four values go in through one arg() call, so a '%1' inside a name is printed as it is.
    // Asking a line for its caption gives a message ending in "(line) has no caption".
    throw TemplateError(QStringLiteral("%1: element '%2' (%3) has no %4")
                            .arg(d.source, d.name, Element::kindName(d.kind), QString::fromLatin1(property)));
}

} // namespace

Element::Element()
    : d(std::make_unique<Private>())
{
}

// Defaulted here because deleting the child report needs the complete Report type.
Element::~Element() = default;

QString Element::name() const { return d->name; }
Element::Kind Element::kind() const { return d->kind; }

QString Element::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Label: return QStringLiteral("label");
    case Kind::DataText: return QStringLiteral("dbText");
    case Kind::Memo: return QStringLiteral("memo");
    case Kind::Calc: return QStringLiteral("calc");
    case Kind::SystemVariable: return QStringLiteral("systemVariable");
    case Kind::Shape: return QStringLiteral("shape");
    case Kind::Line: return QStringLiteral("line");
    case Kind::Image: return QStringLiteral("image");
    case Kind::Region: return QStringLiteral("region");
    case Kind::SubReport: return QStringLiteral("subreport");
    }
    return {};
}

QRectF Element::geometry() const { return QRectF(d->left, d->top, d->width, d->height); }
Band *Element::band() const { return d->band; }
Element *Element::region() const { return d->region; }

bool Element::isVisible() const { return d->visible; }
void Element::setVisible(bool visible) { d->visible = visible; }

QString Element::caption() const
{
    if (d->kind != Kind::Label)
        wrongKind(*d, "caption");
    return d->caption;
}

void Element::setCaption(const QString &caption)
{
    if (d->kind != Kind::Label)
        wrongKind(*d, "caption");
    d->caption = caption;
}

QColor Element::fontColor() const
{
    if (!d->isText())
        wrongKind(*d, "font colour");
    return d->fontColor;
}

void Element::setFontColor(const QColor &color)
{
    if (!d->isText())
        wrongKind(*d, "font colour");
    d->fontColor = color;
}

QColor Element::fillColor() const { return d->fill; }

void Element::setFillColor(const QColor &color)
{
    // A text can be given a fill but no pen; a line is the reverse.
    if (d->kind != Kind::Shape && d->kind != Kind::Region && !d->isText())
        wrongKind(*d, "fill colour");
    d->fill = color;
    // For a text the colour also decides transparency: a valid one makes it opaque, an invalid
    // QColor() makes it transparent again.
    if (d->isText())
        d->transparent = !color.isValid();
}

QColor Element::penColor() const { return d->pen; }

void Element::setPenColor(const QColor &color)
{
    if (d->kind != Kind::Shape && d->kind != Kind::Region && d->kind != Kind::Line)
        wrongKind(*d, "outline colour");
    d->pen = color;
}

QImage Element::picture() const
{
    if (d->kind != Kind::Image)
        wrongKind(*d, "picture");
    return d->picture;
}

void Element::setPicture(const QImage &picture)
{
    if (d->kind != Kind::Image)
        wrongKind(*d, "picture");
    d->picture = picture;
}

int Element::tag() const { return d->tag; }
void Element::setTag(int tag) { d->tag = tag; }

// Borrowed: the element keeps ownership. Null while no child is set.
Report *Element::childReport() const { return d->child.get(); }

} // namespace voran::engine
