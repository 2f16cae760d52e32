#include "legenditems.h"

namespace voran::reports {

namespace {

bool isBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

} // namespace

QStringList splitLegendItems(const QString &input)
{
    const QString text = input.left(input.indexOf(QChar(0)) < 0 ? input.size() : input.indexOf(QChar(0)));
    const qsizetype n = text.size();
    QStringList items;
    qsizetype i = 0;
    while (i < n && isBlank(text[i]))
        ++i;
    while (i < n) {
        if (text[i] == QLatin1Char('"')) {
            QString item;
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            items << item;
        } else {
            const qsizetype start = i;
            while (i < n && text[i].unicode() > 32 && text[i] != QLatin1Char(','))
                ++i;
            items << text.mid(start, i - start);
        }
        while (i < n && isBlank(text[i]))
            ++i;
        if (i < n && text[i] == QLatin1Char(',')) {
            if (i + 1 == n)
                items << QString();
            ++i;
            while (i < n && isBlank(text[i]))
                ++i;
        }
    }
    return items;
}

} // namespace voran::reports
