#pragma once

#include <QPointF>

class QPainter;
class QPaintDevice;

namespace voran::report {

class Document;

// Draws pages of a laid-out document on any QPainter (viewer widget, printer, PDF
// writer) at any scale. Positions come from the display list; fonts are scaled to
// the device so that text lands where it was measured.
class Painter
{
public:
    explicit Painter(const Document &document);

    // Draws page `index` (0-based) with the paper's top-left corner at `origin`
    // (device pixels), one millimetre covering `pxPerMm` device pixels.
    void paint(QPainter &painter, int index, double pxPerMm, QPointF origin = {}) const;

    // Pixels per millimetre of a device at 100 %.
    static double pxPerMm(const QPaintDevice &device);

private:
    const Document &m_document;
};

} // namespace voran::report
