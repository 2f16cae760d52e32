#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>

#include <cstddef>

class QPainter;
class QPaintDevice;

namespace voran::engine {

class Document;
struct Item;

// Draws pages of a laid-out document on any QPainter (viewer widget, printer, PDF
// writer, image) at any scale. Positions come from the display list. Texts are drawn
// with the fonts layout measured them with, at the reference resolution, scaled to
// the device: every device shows the same advances, so each line stays inside the
// box layout gave it, at any zoom.
class Painter
{
public:
    explicit Painter(const Document &document);

    // Draws page `index` (0-based) with the paper's top-left corner at `origin`
    // (device pixels), one millimetre covering `pxPerMm` device pixels.
    void paint(QPainter &painter, int index, double pxPerMm, QPointF origin = {}) const;

    // Draws one item of page `index` alone, as paint() draws it.
    void paintItem(QPainter &painter, int index, size_t item, double pxPerMm, QPointF origin = {}) const;

    // The page as an image on `paper`, one millimetre covering `pxPerMm` logical pixels
    // (times `devicePixelRatio` real ones): what the viewer shows and what
    // exportPng() writes.
    QImage pageImage(int index, double pxPerMm, double devicePixelRatio = 1.0, QColor paper = Qt::white) const;

    // Pixels per millimetre of a device at 100 %.
    static double pxPerMm(const QPaintDevice &device);

private:
    class Run;
    const Document &m_document;
};

} // namespace voran::engine
