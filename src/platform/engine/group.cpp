/*
 * Hands out a group's names and plain pointers; the group keeps owning header and footer, and
 * either may be null.
 */
#include "group_p.h"

namespace voran::engine {

Group::Group()
    : d(std::make_unique<Private>())
{
}

Group::~Group() = default;

QString Group::name() const { return d->name; }
QString Group::field() const { return d->field; }
Band *Group::header() const { return d->header.get(); }
Band *Group::footer() const { return d->footer.get(); }
Report *Group::report() const { return d->report; }

} // namespace voran::engine
