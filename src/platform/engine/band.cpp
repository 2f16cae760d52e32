/*
 * Gives access to the state of one template band, which lives in Band::Private. The constructor is
 * private and TemplateLoader is a friend, so bands are made there and not by report code. Callers
 * can change the visibility and the before-print handler through the public methods.
 */
#include "band_p.h"

namespace voran::engine {

Band::Band()
    : d(std::make_unique<Private>())
{
}

// Defined here because unique_ptr needs the complete Private to delete it; the band's elements are
// destroyed with it.
Band::~Band() = default;

QString Band::name() const { return d->name; }
Band::Kind Band::kind() const { return d->kind; }

QString Band::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Title: return QStringLiteral("title");
    case Kind::PageHeader: return QStringLiteral("pageHeader");
    case Kind::ColumnHeader: return QStringLiteral("columnHeader");
    case Kind::GroupHeader: return QStringLiteral("groupHeader");
    case Kind::Detail: return QStringLiteral("detail");
    case Kind::GroupFooter: return QStringLiteral("groupFooter");
    case Kind::ColumnFooter: return QStringLiteral("columnFooter");
    case Kind::Summary: return QStringLiteral("summary");
    case Kind::PageFooter: return QStringLiteral("pageFooter");
    }
    return {};
}

double Band::height() const { return d->height; }
Report *Band::report() const { return d->report; }
Group *Band::group() const { return d->group; }
const std::vector<std::unique_ptr<Element>> &Band::elements() const { return d->elements; }
bool Band::isVisible() const { return d->visible; }
void Band::setVisible(bool visible) { d->visible = visible; }
// Replaces the earlier handler; handlers do not add up.
void Band::setBeforePrint(std::function<void()> handler) { d->beforePrint = std::move(handler); }

} // namespace voran::engine
