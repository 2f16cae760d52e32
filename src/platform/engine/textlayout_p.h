#pragma once

#include <QString>

#include <vector>

namespace voran::engine {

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
        bool cutInWord = false; // ended inside a word (wider than the line, or wrapped at any character)
    };

    // Without wrapping the text is one line; characters that would fall outside the
    // box are cut off (as the box clips them), unless `clip` is false.
    // Word wrap breaks at blanks and after ',', '/' and '-', so a list of codes
    // ("CHINA,EUA,HONGKONG" or "2/13-15") breaks between codes; it cuts inside a
    // word only when that word alone is wider than the line.
    static std::vector<Line> layout(TextMeasurer &m, int fontId, const QString &text, double boxWidth, Align align,
                                    Wrap wrap, bool clip);

    // Shortens a line that stands for more text than is shown so that it ends after
    // its last whole word or code that leaves room for "…", then "…"; inside the first
    // word only when not even that fits. `wholeEnd`: the line itself ends between
    // words (it may keep all of its text). Realigns the line in the box.
    static void endWithEllipsis(TextMeasurer &m, int fontId, Line &line, double boxWidth, Align align, bool wholeEnd);

    static constexpr QChar ellipsisChar{0x2026};
};

} // namespace voran::engine
