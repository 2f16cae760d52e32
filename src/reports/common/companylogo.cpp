#include "companylogo.h"

#include "platform/engine/element.h"
#include "session/U_VORAN7.h"

#include <QImage>

namespace voran::reports {

void readLogoOnce(engine::Element &logo, db::Connection &connection)
{
    if (!logo.isVisible() || logo.tag() != 0)
        return;
    // Marked first: a logo that fails is not tried again for this window.
    logo.setTag(1);
    try {
        const QImage picture = session::GetLogotipoEmpresa(connection);
        if (!picture.isNull())
            logo.setPicture(picture);
    } catch (...) {
    }
}

} // namespace voran::reports
