#include "painter.h"

#include "document.h"
#include "textmeasurer.h"
#include "units.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

namespace voran::report {

Painter::Painter(const Document &document)
    : m_document(document)
{
}

double Painter::pxPerMm(const QPaintDevice &device) { return units::pxPerMm(device.logicalDpiY()); }

void Painter::paint(QPainter &painter, int index, double pxPerMm, QPointF origin) const
{
    const Page &page = m_document.page(index);
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    TextMeasurer &measurer = TextMeasurer::instance();
    auto px = [&](double xMm, double yMm) { return QPointF(origin.x() + xMm * pxPerMm, origin.y() + yMm * pxPerMm); };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    QHash<int, QFont> fonts;
    int currentStyle = -1;
    for (const Item &item : page.items()) {
        switch (item.kind) {
        case Item::Rect: {
            const Style &st = m_document.style(item.style);
            const QRectF r(px(item.x, item.y), QSizeF(item.w * pxPerMm, item.h * pxPerMm));
            if (qAlpha(st.fill))
                painter.fillRect(r, QColor::fromRgba(st.fill));
            if (qAlpha(st.pen) && st.penWidth > 0) {
                QPen pen(QColor::fromRgba(st.pen), st.penWidth * pxPerMm);
                pen.setJoinStyle(Qt::MiterJoin);
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            currentStyle = -1;
            break;
        }
        case Item::Line: {
            const Style &st = m_document.style(item.style);
            QPen pen(QColor::fromRgba(st.pen), st.penWidth * pxPerMm, Qt::SolidLine, Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(px(item.x, item.y), px(item.x + item.w, item.y + item.h));
            currentStyle = -1;
            break;
        }
        case Item::Image: {
            const QRectF r(px(item.x, item.y), QSizeF(item.w * pxPerMm, item.h * pxPerMm));
            painter.drawImage(r, m_document.image(item.style));
            break;
        }
        case Item::Text: {
            if (item.text.isEmpty())
                break;
            const Style &st = m_document.style(item.style);
            const FontStyle &fs = m_document.font(st.font);
            if (currentStyle != item.style) {
                auto it = fonts.find(st.font);
                if (it == fonts.end())
                    it = fonts.insert(st.font, measurer.paintFont(fs.measurerId, pxPerMm, dpi));
                painter.setFont(*it);
                painter.setPen(QColor::fromRgba(st.textColor));
                currentStyle = item.style;
            }
            painter.drawText(px(item.x, item.y + fs.ascent), item.text);
            break;
        }
        }
    }
    painter.restore();
}

} // namespace voran::report
