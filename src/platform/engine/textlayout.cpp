/*
 * Turns a text into positioned lines, in millimetres, from the character advances a TextMeasurer
 * reports. layout() either keeps the text as one line, with line ends and tabs turned into blanks
 * and the overflow optionally clipped, or splits it at line ends and lets breakParagraph() fill
 * the lines greedily. place() then sets x from the final width. endWithEllipsis() works on a
 * finished line afterwards, using the same break rule and blank trimming, and aligns it again
 * because its width has changed.
 */
#include "textlayout_p.h"

#include "textmeasurer.h"

#include <QStringList>

namespace voran::engine {

namespace {

constexpr double slack = 0.005; // mm; absorbs rounding of the advances

// Needs the final width, so it runs after trimming. A line wider than the box gets a negative x
// when right-aligned or centred: width 50 in a box of 40 gives -10 or -5, and clipLine() uses that
// to cut the correct side.
void place(TextLayout::Line &line, double boxWidth, TextLayout::Align align)
{
    switch (align) {
    case TextLayout::Align::Left: line.x = 0; break;
    case TextLayout::Align::Right: line.x = boxWidth - line.width; break;
    case TextLayout::Align::Center: line.x = (boxWidth - line.width) / 2; break;
    }
}

// Keeps the glyphs that lie wholly inside [0, boxWidth] once the line is aligned.
void clipLine(TextMeasurer &m, int fontId, TextLayout::Line &line, double boxWidth)
{
    if (line.width <= boxWidth + slack)
        return;
    double x = line.x;
    int first = -1, last = -1;
    double firstX = 0, keptWidth = 0;
    for (int i = 0; i < line.text.size(); ++i) {
        const double w = m.charWidth(fontId, line.text.at(i));
        // Box 10 with five centred glyphs of 3: x starts at -2.5, the second to fourth glyphs lie
        // inside, and the line ends up with x 0.5 and width 9.
        if (x >= -slack && x + w <= boxWidth + slack) {
            if (first < 0) {
                first = i;
                firstX = x;
            }
            last = i;
            keptWidth = x + w - firstX;
        }
        x += w;
    }
    // Not even one glyph fits whole; the line stays, empty, with its aligned x.
    if (first < 0) {
        line.text.clear();
        line.width = 0;
        return;
    }
    line.text = line.text.mid(first, last - first + 1);
    line.x = firstX;
    line.width = keptWidth;
}

// A line may end after position i: after a blank, or after a ',', '/' or '-' that
// follows something on the line (codes in a list are joined by these).
bool breaksAfter(const QString &para, int i, int lineStart)
{
    const QChar c = para.at(i);
    if (c == QLatin1Char(' '))
        return true;
    if (c != QLatin1Char(',') && c != QLatin1Char('/') && c != QLatin1Char('-'))
        return false;
    // "2/13-15" may break after the slash or the hyphen, but a "-" that opens the line or follows
    // a blank, as in "a -5", stays with what comes after it.
    return i > lineStart && para.at(i - 1) != QLatin1Char(' ');
}

void trimEnd(TextMeasurer &m, int fontId, TextLayout::Line &line)
{
    // The width shrinks with the text, so that alignment sees only what remains.
    while (line.text.endsWith(QLatin1Char(' '))) {
        line.width -= m.charWidth(fontId, QLatin1Char(' '));
        line.text.chop(1);
    }
}

void breakParagraph(TextMeasurer &m, int fontId, const QString &para, double boxWidth, bool wordWrap,
                    std::vector<TextLayout::Line> &out)
{
    // A blank line in the text still counts as a line.
    if (para.isEmpty()) {
        out.push_back({});
        return;
    }
    const int n = para.size();
    int start = 0;
    while (start < n) {
        // Lines after the first do not start with the blanks that ended the previous one.
        if (wordWrap && start > 0)
            while (start < n && para.at(start) == QLatin1Char(' '))
                ++start;
        // Only blanks were left, so no further line is made for them.
        if (start >= n)
            break;
        double w = 0;
        int i = start;
        int breakEnd = -1; // the line may end before this index
        double widthAtBreak = 0;
        while (i < n) {
            const double cw = m.charWidth(fontId, para.at(i));
            // The test on i puts at least one character on each line, even in a box narrower than
            // a glyph; without it start would not advance and the outer loop would not end.
            if (w + cw > boxWidth + slack && i > start) {
                // A blank that does not fit ends the line where it is.
                if (wordWrap && para.at(i) == QLatin1Char(' ')) {
                    // "AB CD" with advances of 1 in a box of 2: the blank at index 2 does not fit,
                    // so the line is "AB" and the next one skips the blank and holds "CD".
                    breakEnd = i;
                    widthAtBreak = w;
                }
                break;
            }
            w += cw;
            if (wordWrap && breaksAfter(para, i, start)) {
                // Later breaks overwrite earlier ones, so the line ends at the last one that fits.
                breakEnd = i + 1;
                widthAtBreak = w;
            }
            ++i;
        }
        TextLayout::Line line;
        if (i >= n) {
            line.text = para.mid(start);
            line.width = w;
            start = n;
        } else if (wordWrap && breakEnd > start) {
            line.text = para.mid(start, breakEnd - start);
            // Not w, which also counts the characters scanned past the break; those are measured
            // again on the next line.
            line.width = widthAtBreak;
            start = breakEnd;
        } else {
            // A word wider than the line, or wrapping at any character.
            line.text = para.mid(start, i - start);
            line.width = w;
            // Wrapping at any character splits a word when the break falls inside one.
            line.cutInWord =
                wordWrap || (i > start && para.at(i) != QLatin1Char(' ') && !breaksAfter(para, i - 1, start));
            start = i;
        }
        // Trailing blanks take no room at the end of a wrapped line.
        if (wordWrap)
            trimEnd(m, fontId, line);
        out.push_back(std::move(line));
    }
}

} // namespace

std::vector<TextLayout::Line> TextLayout::layout(TextMeasurer &m, int fontId, const QString &text, double boxWidth,
                                                 Align align, Wrap wrap, bool clip)
{
    std::vector<Line> lines;
    if (wrap == Wrap::None) {
        Line line;
        line.text = text;
        bool control = false;
        for (QChar c : text)
            if (c.unicode() < 0x20) {
                control = true;
                break;
            }
        if (control) {
            // The pair goes first, so that it becomes one blank and not two.
            line.text.replace(QLatin1String("\r\n"), QLatin1String(" "));
            line.text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            line.text.replace(QLatin1Char('\r'), QLatin1Char(' '));
            line.text.replace(QLatin1Char('\t'), QLatin1Char(' '));
        }
        line.width = m.width(fontId, line.text);
        place(line, boxWidth, align);
        if (clip)
            clipLine(m, fontId, line, boxWidth);
        lines.push_back(std::move(line));
        return lines;
    }
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    normalized.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // Empty parts are kept: a text ending in a line end gets a last empty line, and an empty text
    // gives one empty line.
    const QStringList paras = normalized.split(QLatin1Char('\n'));
    for (const QString &para : paras)
        breakParagraph(m, fontId, para, boxWidth, wrap == Wrap::Word, lines);
    for (Line &line : lines)
        place(line, boxWidth, align);
    return lines;
}

void TextLayout::endWithEllipsis(TextMeasurer &m, int fontId, Line &line, double boxWidth, Align align, bool wholeEnd)
{
    const QString &t = line.text;
    const double room = boxWidth - m.charWidth(fontId, ellipsisChar) + slack;
    int best = -1, fitChars = 0;
    double bestWidth = 0, fitWidth = 0, w = 0;
    for (int i = 0; i < t.size(); ++i) {
        w += m.charWidth(fontId, t.at(i));
        // After the last character there is nothing to look at, so the caller's wholeEnd decides.
        const bool atBreak = i + 1 < t.size() ? breaksAfter(t, i, 0) : wholeEnd;
        double trimmed = w;
        for (int k = i; k >= 0 && t.at(k) == QLatin1Char(' '); --k)
            trimmed -= m.charWidth(fontId, QLatin1Char(' '));
        // "AB CD EF" with advances of 1, the ellipsis included, in a box of 6: room is 5.005, the
        // blank after "CD" still passes because it is trimmed, "E" does not, and the result is "AB
        // CD…" with width 6.
        if (trimmed > room)
            break;
        fitChars = i + 1;
        fitWidth = w;
        // Leading blanks alone have a trimmed width of 0 and do not count as a word.
        if (atBreak && trimmed > 0) {
            best = i + 1;
            bestWidth = w;
        }
    }
    // t refers to line.text, so the result is built apart and moved in last. Starting from a new
    // Line also resets cutInWord.
    Line out;
    if (best > 0) {
        out.text = t.left(best);
        out.width = bestWidth;
    } else {
        out.text = t.left(fitChars);
        out.width = fitWidth;
    }
    trimEnd(m, fontId, out);
    out.text += ellipsisChar;
    out.width += m.charWidth(fontId, ellipsisChar);
    place(out, boxWidth, align);
    line = std::move(out);
}

} // namespace voran::engine
