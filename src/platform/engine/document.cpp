/*
 * Gives indexed read access to a laid-out document and interns what its items share. Styles and
 * images become positions in growing tables, so an item stores a number that style() or image()
 * turns back into the value. Repeated short strings share one buffer, which memoryBytes() then
 * counts once per page.
 */
#include "document_p.h"

#include <QStringList>

namespace voran::engine {

// Hashes the same five fields that operator== compares, so equal styles land on one id.
size_t qHash(const Style &s, size_t seed) { return ::qHashMulti(seed, s.font, s.textColor, s.fill, s.pen, s.penWidth); }

QString fitName(Fit fit)
{
    switch (fit) {
    case Fit::Fitted: return QStringLiteral("fitted");
    case Fit::Shrank: return QStringLiteral("shrank");
    case Fit::Wrapped: return QStringLiteral("wrapped");
    case Fit::Split: return QStringLiteral("split");
    case Fit::Cut: return QStringLiteral("cut");
    case Fit::Overflow: return QStringLiteral("overflow");
    }
    return {};
}

size_t Page::memoryBytes() const
{
    size_t bytes = sizeof(Page) + m_items.capacity() * sizeof(Item);
    QSet<const void *> seen;
    for (const Item &item : m_items) {
        if (item.text.isEmpty())
            continue;
        // Copies of a QString share one buffer, so its address identifies the text: ten items
        // holding one interned string add its bytes once.
        const void *data = item.text.constData();
        if (seen.contains(data))
            continue;
        seen.insert(data);
        // Qt's string header plus the UTF-16 characters and the terminator.
        bytes += 16 + size_t(item.text.capacity() + 1) * sizeof(QChar);
    }
    return bytes;
}

int Document::Private::internStyle(const Style &s)
{
    auto it = styleIds.constFind(s);
    if (it != styleIds.constEnd())
        return *it;
    // The id is the position the style is about to take: 0 for the first, and later additions
    // leave it valid.
    const int id = int(styles.size());
    styles.push_back(s);
    styleIds.insert(s, id);
    return id;
}

int Document::Private::internImage(const QImage &image)
{
    // Copies of a QImage keep this key, while the same picture loaded twice gets two ids.
    auto it = imageIds.constFind(image.cacheKey());
    if (it != imageIds.constEnd())
        return *it;
    const int id = int(images.size());
    images.push_back(image);
    imageIds.insert(image.cacheKey(), id);
    return id;
}

QString Document::Private::internString(const QString &s)
{
    // A string of 64 characters is still shared, one of 65 is not.
    if (s.size() > 64)
        return s;
    auto it = strings.constFind(s);
    if (it != strings.constEnd())
        return *it;
    strings.insert(s);
    return s;
}

Document::Document()
    : d(std::make_unique<Private>())
{
}

Document::~Document() = default;

QSizeF Document::pageSize() const { return d->pageSize; }
bool Document::isLandscape() const { return d->landscape; }
QString Document::paperName() const { return d->paper; }
int Document::pageCount() const { return int(d->pages.size()); }
// at() throws std::out_of_range, for a negative index too, which the cast turns into a huge one.
const Page &Document::page(int index) const { return *d->pages.at(size_t(index)); }
bool Document::isComplete() const { return d->complete; }
const Style &Document::style(int index) const { return d->styles.at(size_t(index)); }
const FontStyle &Document::font(int index) const { return d->fonts.at(size_t(index)); }
const QImage &Document::image(int index) const { return d->images.at(size_t(index)); }

QString Document::elementName(quint32 index) const
{
    return index < d->elementNames.size() ? d->elementNames[index] : QString();
}

const std::vector<OutlineEntry> &Document::outline() const { return d->outline; }

QStringList Document::texts(int index) const
{
    QStringList out;
    for (const Item &item : page(index).items())
        if (item.kind == Item::Text)
            out << item.text;
    return out;
}

} // namespace voran::engine
