/*
 * Paints the items of a page in list order, so later items cover earlier ones. Whole pages and
 * single items both go through a Run that lives between a save and a restore of the caller's
 * painter. The Run switches between two coordinate spaces, device pixels for graphics and a scaled
 * reference space for texts, and changes over only when the kind of item requires it. Page images
 * use the same path on a freshly filled image.
 */
#include "painter.h"

#include "document.h"
#include "textmeasurer.h"
#include "units.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace voran::engine {

// One painting pass over items of a page: keeps the fonts made for the device and
// whether the painter is in the texts' scaled space.
class Painter::Run
{
public:
    // Takes the painter's present transform as the base for both spaces, so the caller must set
    // its own transform before the Run is made. A painter without a device counts as 96 dpi.
    Run(const Document &document, QPainter &painter, double pxPerMm, QPointF origin)
        : m_document(document)
        , m_painter(painter)
        , m_pxPerMm(pxPerMm)
        , m_origin(origin)
        , m_dpi(painter.device() ? painter.device()->logicalDpiY() : 96.0)
        , m_base(painter.worldTransform())
    {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    }

    void draw(const Item &item)
    {
        if (item.kind == Item::Text)
            drawText(item);
        else
            drawGraphic(item);
    }

private:
    QPointF px(double xMm, double yMm) const
    {
        return QPointF(m_origin.x() + xMm * m_pxPerMm, m_origin.y() + yMm * m_pxPerMm);
    }

    void leaveTextSpace()
    {
        if (m_textSpace) {
            m_painter.setWorldTransform(m_base);
            m_textSpace = false;
        }
        // Graphics set their own pen, so the next text must set font and pen again even if its
        // style is the one used last.
        m_currentStyle = -1;
    }

    void drawGraphic(const Item &item)
    {
        // px() already yields scaled positions; under the text transform they would be scaled a
        // second time.
        leaveTextSpace();
        switch (item.kind) {
        case Item::Rect: {
            const Style &st = m_document.style(item.style);
            const QRectF r(px(item.x, item.y), QSizeF(item.w * m_pxPerMm, item.h * m_pxPerMm));
            if (qAlpha(st.fill))
                m_painter.fillRect(r, QColor::fromRgba(st.fill));
            // Qt draws a pen of width 0 as a one-pixel line, so a zero width is skipped here. The
            // border comes after the fill and is centred on the rectangle's edge, half of it lying
            // over the fill.
            if (qAlpha(st.pen) && st.penWidth > 0) {
                QPen pen(QColor::fromRgba(st.pen), st.penWidth * m_pxPerMm);
                pen.setJoinStyle(Qt::MiterJoin);
                m_painter.setPen(pen);
                // drawRect() also fills with the current brush, which would cover the fill painted
                // above.
                m_painter.setBrush(Qt::NoBrush);
                m_painter.drawRect(r);
            }
            break;
        }
        case Item::Line: {
            const Style &st = m_document.style(item.style);
            // A flat cap ends the line exactly at its end points; QPen's default square cap would
            // add half the pen width at both ends.
            QPen pen(QColor::fromRgba(st.pen), st.penWidth * m_pxPerMm, Qt::SolidLine, Qt::FlatCap);
            m_painter.setPen(pen);
            // For a line, w and h are the offsets to its end point, so h = 0 makes it horizontal.
            m_painter.drawLine(px(item.x, item.y), px(item.x + item.w, item.y + item.h));
            break;
        }
        case Item::Image: {
            const QRectF r(px(item.x, item.y), QSizeF(item.w * m_pxPerMm, item.h * m_pxPerMm));
            m_painter.drawImage(r, m_document.image(item.style));
            break;
        }
        // draw() sends texts to drawText(); the case only completes the switch.
        case Item::Text: break;
        }
    }

    void drawText(const Item &item)
    {
        if (item.text.isEmpty())
            return;
        // Texts are drawn in the reference resolution's space: one millimetre is
        // refPxPerMm units there, scaled to the device by the world transform.
        const double refPxPerMm = units::pxPerMm(units::referenceDpi);
        // With a device at twice the reference pixels per millimetre, k is 2: a text at x = 10 mm
        // is placed at 10 * refPxPerMm and lands at 10 * m_pxPerMm.
        const double k = m_pxPerMm / refPxPerMm;
        if (!m_textSpace) {
            QTransform t = m_base;
            // Translating before scaling keeps the origin in device pixels; in the other order it
            // would be multiplied by k.
            t.translate(m_origin.x(), m_origin.y());
            t.scale(k, k);
            m_painter.setWorldTransform(t);
            m_textSpace = true;
        }
        const Style &st = m_document.style(item.style);
        const FontStyle &fs = m_document.font(st.font);
        // Consecutive texts of one style skip the font and pen set-up.
        if (m_currentStyle != item.style) {
            // Cached by font, not by style, so styles that differ only in colour share one QFont.
            auto it = m_fonts.find(st.font);
            if (it == m_fonts.end())
                it = m_fonts.insert(st.font, TextMeasurer::instance().paintFont(fs.measurerId, m_dpi));
            m_painter.setFont(*it);
            m_painter.setPen(QColor::fromRgba(st.textColor));
            m_currentStyle = item.style;
        }
        // drawText() takes the baseline, while item.y is the top of the text; the ascent, also in
        // millimetres, leads from one to the other.
        m_painter.drawText(QPointF(item.x * refPxPerMm, (item.y + fs.ascent) * refPxPerMm), item.text);
    }

    const Document &m_document;
    QPainter &m_painter;
    double m_pxPerMm;
    QPointF m_origin;
    double m_dpi;
    QTransform m_base;
    bool m_textSpace = false;
    // -1 means that no text style is set on the painter.
    int m_currentStyle = -1;
    QHash<int, QFont> m_fonts;
};

Painter::Painter(const Document &document)
    : m_document(document)
{
}

double Painter::pxPerMm(const QPaintDevice &device) { return units::pxPerMm(device.logicalDpiY()); }

void Painter::paint(QPainter &painter, int index, double pxPerMm, QPointF origin) const
{
    const Page &page = m_document.page(index);
    painter.save();
    {
        Run run(m_document, painter, pxPerMm, origin);
        for (const Item &item : page.items())
            run.draw(item);
    }
    painter.restore();
}

void Painter::paintItem(QPainter &painter, int index, size_t item, double pxPerMm, QPointF origin) const
{
    const Page &page = m_document.page(index);
    painter.save();
    {
        Run run(m_document, painter, pxPerMm, origin);
        run.draw(page.items().at(item));
    }
    painter.restore();
}

QImage Painter::pageImage(int index, double pxPerMm, double devicePixelRatio, QColor paper) const
{
    const QSizeF mm = m_document.pageSize();
    // Rounded to whole logical pixels first, then multiplied by the ratio: 210 x 297 mm at 4
    // pixels per millimetre is 840 x 1188, and a ratio of 1.5 makes that 1260 x 1782 real pixels.
    const QSize logical(int(std::lround(mm.width() * pxPerMm)), int(std::lround(mm.height() * pxPerMm)));
    QImage image(QSize(int(std::lround(logical.width() * devicePixelRatio)),
                       int(std::lround(logical.height() * devicePixelRatio))),
                 QImage::Format_ARGB32_Premultiplied);
    // From here the painter works in logical pixels, which is why paint() below gets pxPerMm
    // without the ratio.
    image.setDevicePixelRatio(devicePixelRatio);
    // The image's own resolution: 100 % shows the paper at its size on a 96 dpi screen.
    const int dpm = int(std::lround(pxPerMm * devicePixelRatio * 1000.0));
    // Set before painting, because Run reads the image's logical dpi when it asks for fonts.
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    // A new QImage has uninitialised pixels, so it must be filled before items are drawn on it.
    image.fill(paper);
    QPainter painter(&image);
    paint(painter, index, pxPerMm);
    return image;
}

} // namespace voran::engine
