#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>

namespace voran::engine {

class Band;
class Report;

// A named element of a template. Code reaches it by name to change what prints:
// visibility, caption, colours, picture, tag. The rest of the element is the
// template's and cannot change.
class Element
{
public:
    enum class Kind { Label, DataText, Memo, Calc, SystemVariable, Shape, Line, Image, Region, SubReport };

    ~Element();
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;

    QString name() const;
    Kind kind() const;
    static QString kindName(Kind kind);
    QRectF geometry() const; // design box in mm, from the band's top-left corner
    Band *band() const;
    Element *region() const; // the region holding this element, if any

    bool isVisible() const;
    void setVisible(bool visible);

    // Labels only.
    QString caption() const;
    void setCaption(const QString &caption);

    // Text elements (label, data text, memo, total, system variable).
    QColor fontColor() const;
    void setFontColor(const QColor &color);

    // Shapes, regions and non-transparent texts; an invalid colour means no fill.
    QColor fillColor() const;
    void setFillColor(const QColor &color);
    // Shapes, lines and regions; an invalid colour means no outline.
    QColor penColor() const;
    void setPenColor(const QColor &color);

    // Images only.
    QImage picture() const;
    void setPicture(const QImage &picture);

    // Free for the code's own use (the windows mark a logo as loaded with it).
    int tag() const;
    void setTag(int tag);

    // Sub-reports only.
    Report *childReport() const;

    struct Private;
    Private *d_func() const { return d.get(); }

private:
    friend class TemplateLoader;
    Element();
    std::unique_ptr<Private> d;
};

} // namespace voran::engine
