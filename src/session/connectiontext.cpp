#include "connectiontext.h"

#include <QRegularExpression>

#if defined(_WIN32)
#    include <windows.h>
#    include <string>
#else
#    include <iconv.h>
#    include <langinfo.h>
#    include <locale.h>
#endif

#include <cerrno>

namespace voran::session {

ConnectionText ConnectionText::parse(const QString &text)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    ConnectionText result;
    for (const QString &line : text.split(lineBreaks, Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        if (!result.contains(key))
            result.m_entries.emplace_back(key, line.mid(eq + 1));
    }
    return result;
}

QString ConnectionText::value(const QString &key) const
{
    for (const auto &[k, v] : m_entries)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    return QString();
}

bool ConnectionText::contains(const QString &key) const
{
    for (const auto &entry : m_entries)
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

#if defined(_WIN32)

QByteArray systemCodeset() { return "CP" + QByteArray::number(uint(GetACP())); }

QString decodeSystemText(const char *text)
{
    if (!text || !*text)
        return QString();
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
    return QString::fromWCharArray(wide.c_str());
}

QString decodeText(const QByteArray &bytes, const QByteArray &codeset)
{
    // The codeset names Linux reads, as Windows code pages; ASCII is read as UTF-8, as there.
    const QByteArray upper = codeset.toUpper();
    UINT cp = CP_ACP;
    if (upper.startsWith("CP"))
        cp = upper.mid(2).toUInt();
    else if (upper.isEmpty() || upper == "UTF-8" || upper == "UTF8" || upper == "ANSI_X3.4-1968" || upper == "ASCII")
        cp = CP_UTF8;
    else if (upper.startsWith("ISO-8859-"))
        cp = 28590 + upper.mid(9).toUInt();
    const int n = MultiByteToWideChar(cp, 0, bytes.constData(), int(bytes.size()), nullptr, 0);
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(cp, 0, bytes.constData(), int(bytes.size()), wide.data(), n);
    QString text = QString::fromWCharArray(wide.c_str(), n);
    // Windows hands the bytes its ANSI code pages leave undefined (0x81 in CP1252) on as C1
    // controls; Linux's iconv, like every other decoder here, stands in U+FFFD for them.
    if (cp >= 1250 && cp <= 1258)
        for (QChar &c : text)
            if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)
                c = QChar::ReplacementCharacter;
    return text;
}

#else

QByteArray systemCodeset()
{
    // The host may never have called setlocale(), so read the environment's locale.
    QByteArray codeset;
    if (locale_t loc = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr))) {
        codeset = nl_langinfo_l(CODESET, loc);
        freelocale(loc);
    }
    return codeset;
}

QString decodeText(const QByteArray &bytes, const QByteArray &codeset)
{
    const QByteArray upper = codeset.toUpper();
    // The C locale's ASCII is read as UTF-8, as Qt does.
    if (upper.isEmpty() || upper == "UTF-8" || upper == "UTF8" || upper == "ANSI_X3.4-1968" || upper == "ASCII")
        return QString::fromUtf8(bytes);
    iconv_t cd = iconv_open("UTF-8", codeset.constData());
    if (cd == iconv_t(-1))
        return QString::fromUtf8(bytes);
    QByteArray out;
    QByteArray chunk(256, Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        char *o = chunk.data();
        size_t oLeft = size_t(chunk.size());
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(chunk.constData(), chunk.size() - qsizetype(oLeft));
        if (r == size_t(-1) && errno != E2BIG) {
            // A byte the codeset does not define: stand in the replacement character.
            out.append("\xEF\xBF\xBD");
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return QString::fromUtf8(out);
}

QString decodeSystemText(const char *text)
{
    if (!text)
        return QString();
    return decodeText(QByteArray(text), systemCodeset());
}

#endif

} // namespace voran::session
