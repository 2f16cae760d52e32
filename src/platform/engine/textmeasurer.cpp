/*
 * Gives text widths and font metrics in millimetres, measured at the fixed reference resolution.
 * fontId() sets a font up once per key and returns its index in the deque; the measuring methods
 * take that id, and charWidth() fills the font's advance caches as characters turn up. width()
 * adds those advances, except for text that may need shaping, which it gives to Qt whole. The
 * caches change without a lock, so calls on the shared instance must not overlap across threads.
 */
#include "textmeasurer.h"

#include "units.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <array>
#include <deque>

namespace voran::engine {

size_t qHash(const FontKey &key, size_t seed)
{
    return ::qHashMulti(seed, key.family, key.pointSize, key.bold, key.italic);
}

namespace {

struct FontEntry
{
    FontKey key;
    QFont font;
    std::unique_ptr<QFontMetricsF> fm;
    TextMeasurer::Metrics metrics;
    // Advances in mm by code unit; a negative value means not measured yet.
    std::array<float, 256> latin;
    QHash<char16_t, float> other;
};

// Text that shaping may not render as the sum of its characters' advances.
bool needsShaping(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Combining marks start at 0x0300, while 0x0370 to 0x058F is still added up per character.
        // From 0x0590 on everything is measured whole, which includes "…" (0x2026) and surrogate
        // pairs.
        if (u >= 0x0300 && (u < 0x0370 || u >= 0x0590))
            return true;
    }
    return false;
}

} // namespace

struct TextMeasurer::Private
{
    QImage reference;
    // Fonts are only appended, so the references key() and metrics() return stay valid as more are
    // added.
    std::deque<FontEntry> fonts; // stable addresses
    QHash<FontKey, int> ids;
};

TextMeasurer::TextMeasurer()
    : d(std::make_unique<Private>())
{
    installSubstitutions();
    // Serves only as a paint device that carries the resolution: 1200 / 0.0254 gives 47244 dots
    // per metre.
    d->reference = QImage(1, 1, QImage::Format_ARGB32);
    const int dpm = qRound(units::referenceDpi / 0.0254);
    d->reference.setDotsPerMeterX(dpm);
    d->reference.setDotsPerMeterY(dpm);
}

TextMeasurer::~TextMeasurer() = default;

TextMeasurer &TextMeasurer::instance()
{
    static TextMeasurer measurer;
    return measurer;
}

void TextMeasurer::installSubstitutions()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

QFont TextMeasurer::makeFont(const FontKey &key)
{
    // This method is static and may run before the instance exists, so it cannot rely on the
    // constructor for this.
    installSubstitutions();
    QFont f(key.family);
    f.setPointSizeF(key.pointSize);
    f.setBold(key.bold);
    f.setItalic(key.italic);
    // Without kerning an advance does not depend on the neighbouring character, which is what lets
    // charWidth() cache per character.
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    // No shaping of Latin text: a line is drawn as the sum of the advances that
    // were measured, without ligatures the measurement did not see.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    return f;
}

int TextMeasurer::fontId(const FontKey &key)
{
    auto it = d->ids.constFind(key);
    if (it != d->ids.constEnd())
        return *it;
    FontEntry &e = d->fonts.emplace_back();
    e.key = key;
    e.font = makeFont(key);
    // Bound to the reference image, the font resolves at 1200 dpi whatever the screen: 8 pt is
    // 133.3 px, and one pixel is about 0.021 mm.
    e.fm = std::make_unique<QFontMetricsF>(e.font, &d->reference);
    const double k = units::pxToMm(1.0, units::referenceDpi);
    e.metrics.ascent = e.fm->ascent() * k;
    e.metrics.descent = e.fm->descent() * k;
    e.metrics.lineSpacing = e.fm->lineSpacing() * k;
    e.latin.fill(-1.f);
    const int id = int(d->fonts.size()) - 1;
    d->ids.insert(key, id);
    return id;
}

const FontKey &TextMeasurer::key(int fontId) const { return d->fonts.at(size_t(fontId)).key; }

const TextMeasurer::Metrics &TextMeasurer::metrics(int fontId) const { return d->fonts.at(size_t(fontId)).metrics; }

double TextMeasurer::charWidth(int fontId, QChar c)
{
    FontEntry &e = d->fonts[size_t(fontId)];
    const char16_t u = c.unicode();
    if (u < 256) {
        float &w = e.latin[u];
        if (w < 0)
            w = float(units::pxToMm(e.fm->horizontalAdvance(c), units::referenceDpi));
        return w;
    }
    auto it = e.other.constFind(u);
    if (it != e.other.constEnd())
        return *it;
    const float w = float(units::pxToMm(e.fm->horizontalAdvance(c), units::referenceDpi));
    e.other.insert(u, w);
    return w;
}

double TextMeasurer::width(int fontId, QStringView text)
{
    if (needsShaping(text)) {
        FontEntry &e = d->fonts[size_t(fontId)];
        return units::pxToMm(e.fm->horizontalAdvance(text.toString()), units::referenceDpi);
    }
    double w = 0;
    for (QChar c : text)
        w += charWidth(fontId, c);
    return w;
}

// Raises the point size so that the device's own conversion arrives at the reference pixel size: 8
// pt for a 96 dpi device becomes 100 pt, which is again 133.3 px.
QFont TextMeasurer::paintFont(int fontId, double deviceDpi) const
{
    QFont f = d->fonts.at(size_t(fontId)).font;
    // Qt turns points into pixels with the device's resolution.
    f.setPointSizeF(d->fonts.at(size_t(fontId)).key.pointSize * units::referenceDpi / deviceDpi);
    return f;
}

} // namespace voran::engine
