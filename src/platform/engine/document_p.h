/*
 * Holds the tables behind a Document: the vectors are addressed by index, and the hashes beside
 * them find the index of a style or image already stored.
 */
#pragma once

#include "document.h"

#include <QHash>
#include <QSet>

namespace voran::engine {

size_t qHash(const Style &s, size_t seed = 0);

struct Document::Private
{
    QSizeF pageSize{210, 297};
    bool landscape = false;
    QString paper;
    std::vector<std::unique_ptr<Page>> pages;
    bool complete = false;
    std::vector<Style> styles;
    QHash<Style, int> styleIds;
    std::vector<FontStyle> fonts;
    std::vector<QImage> images;
    // Keyed by QImage::cacheKey(), valued by position in images.
    QHash<qint64, int> imageIds;
    std::vector<QString> elementNames;
    std::vector<OutlineEntry> outline;
    QSet<QString> strings; // shared copies of repeated texts

    int internStyle(const Style &s);
    int internImage(const QImage &image);
    QString internString(const QString &s);
};

} // namespace voran::engine
