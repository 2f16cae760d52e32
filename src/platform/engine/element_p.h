#pragma once

#include "element.h"
#include "textlayout_p.h"
#include "textmeasurer.h"

#include <QString>

#include <memory>
#include <vector>

namespace voran::engine {

struct Element::Private
{
    enum class CalcFunction { Sum, Count };
    enum class SystemVariable { PrintDateTime, PageNumber, PageCount, PageNofM };

    QString name;
    Kind kind = Kind::Label;
    QString source; // template file, for messages
    double left = 0, top = 0, width = 0, height = 0;
    Band *band = nullptr;
    Element *region = nullptr;
    int index = -1; // position among the band's top-level elements
    int id = -1;    // position in the root report's element list
    bool visible = true;
    int tag = 0;

    // Placement within the band.
    QString shiftRelativeToName;
    int shiftRelativeTo = -1; // index of a top-level sibling
    bool anchorBottom = false;
    bool stretchWithBand = false;

    // Text elements.
    FontKey font;
    QColor fontColor{Qt::black};
    TextLayout::Align align = TextLayout::Align::Left;
    TextLayout::Wrap wrap = TextLayout::Wrap::None;
    bool autoSize = false;
    bool shrinkToFit = false; // one-line texts: smaller font, down to minFontSize, until it fits
    double minFontSize = 5.0; // pt
    bool ellipsis = false;    // a cut text ends after a whole word or code, then "…"
    bool stretch = false;
    bool transparent = true;
    QString caption;
    QString pipelineName;
    int pipeline = -1; // index in the root's pipeline list
    QString field;
    QString format;
    bool blankWhenZero = false;

    CalcFunction calcFunction = CalcFunction::Sum;
    QString resetGroupName;
    int resetGroup = -1; // index of a group of the owning report; -1: never reset
    int calcIndex = -1;  // position among the owning report's totals

    SystemVariable variable = SystemVariable::PrintDateTime;

    // Shapes, lines, regions.
    QColor fill;           // invalid: none
    QColor pen{Qt::black}; // invalid: none
    double penWidthPt = 0.75;
    bool vertical = false;

    // Images.
    QImage picture;
    bool imageStretch = false;
    bool keepAspect = false;
    bool center = false;

    // Regions.
    std::vector<std::unique_ptr<Element>> children;

    // Sub-reports.
    std::unique_ptr<Report> child;
    bool keepTogether = false;

    // Field look-up cache, checked against the data set on every use.
    mutable const void *cachedDataSet = nullptr;
    mutable int cachedField = -1;
    mutable int measurerFont = -1; // TextMeasurer id of `font`

    bool isText() const
    {
        return kind == Kind::Label || kind == Kind::DataText || kind == Kind::Memo || kind == Kind::Calc
            || kind == Kind::SystemVariable;
    }
};

} // namespace voran::engine
