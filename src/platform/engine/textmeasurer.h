#pragma once

#include <QFont>
#include <QString>
#include <QStringView>

#include <memory>

namespace voran::engine {

struct FontKey
{
    QString family;
    double pointSize = 8.0;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontKey &o) const
    {
        return pointSize == o.pointSize && bold == o.bold && italic == o.italic && family == o.family;
    }
};
size_t qHash(const FontKey &key, size_t seed = 0);

// Measures text at one fixed reference resolution, independent of any screen or
// printer, so a layout is the same wherever it is drawn. Fonts are set up the same
// way for measuring and painting (no hinting, no kerning), and the suite's Windows
// font names are substituted here, in one place.
class TextMeasurer
{
public:
    static TextMeasurer &instance();

    struct Metrics
    {
        double ascent = 0;      // mm
        double descent = 0;     // mm
        double lineSpacing = 0; // mm, from one baseline to the next
    };

    int fontId(const FontKey &key);
    const FontKey &key(int fontId) const;
    const Metrics &metrics(int fontId) const;
    double width(int fontId, QStringView text);
    double charWidth(int fontId, QChar c);

    // The font to draw with on a device of `deviceDpi`: the measuring font itself, at
    // the reference resolution's pixel size. The painter scales it to the device, so
    // every device draws the advances layout measured, never hinted device ones.
    QFont paintFont(int fontId, double deviceDpi) const;

    // Installs the substitutions ("Arial", "MS Sans Serif" -> "Liberation Sans" ...).
    static void installSubstitutions();
    static QFont makeFont(const FontKey &key);

    ~TextMeasurer();

private:
    TextMeasurer();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace voran::engine
