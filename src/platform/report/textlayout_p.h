#pragma once

#include <QString>

#include <vector>

namespace voran::report {

class TextMeasurer;

// Breaks a text into lines that fit a width, with the x offset of each line for an
// alignment. Used by labels, data texts and memos.
class TextLayout
{
public:
    enum class Align { Left, Center, Right };
    enum class Wrap { None, Word, Char };

    struct Line
    {
        QString text;
        double x = 0; // offset from the box's left edge
        double width = 0;
    };

    // Without wrapping the text is one line; characters that would fall outside the
    // box are cut off (as the box clips them), unless `clip` is false.
    static std::vector<Line> layout(TextMeasurer &m, int fontId, const QString &text, double boxWidth,
                                    Align align, Wrap wrap, bool clip);
};

} // namespace voran::report
