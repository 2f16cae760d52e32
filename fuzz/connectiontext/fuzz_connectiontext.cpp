// Fuzzes the connection text: parse must find exactly the entries a plain reading of its rules
// finds (lines end at CR or LF, the key is everything before the first "=", matched without
// regard to case, the first line of a key wins), and decoding 8-bit text in the codesets the
// host may use must end and give one character for each byte of a single-byte codeset.

#include "session/connectiontext.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

using namespace voran::session;

namespace {

[[noreturn]] void fail(const char *what, const QString &key, const QString &expected, const QString &got)
{
    std::fprintf(stderr, "%s\nkey: [%s]\nexpected: [%s]\ngot: [%s]\n", what, qPrintable(key), qPrintable(expected),
                 qPrintable(got));
    std::abort();
}

void checkParse(const QString &text)
{
    const ConnectionText parsed = ConnectionText::parse(text);
    std::vector<std::pair<QString, QString>> expected;
    QString line;
    auto take = [&]() {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            const QString key = line.left(eq);
            bool seen = false;
            for (const auto &e : expected)
                seen = seen || e.first.compare(key, Qt::CaseInsensitive) == 0;
            if (!seen)
                expected.emplace_back(key, line.mid(eq + 1));
        }
        line.clear();
    };
    for (QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            take();
        else
            line += c;
    }
    take();
    // what value() must give for a key: the first entry matching it without regard to case
    auto lookup = [&](const QString &key) -> const QString * {
        for (const auto &e : expected)
            if (e.first.compare(key, Qt::CaseInsensitive) == 0)
                return &e.second;
        return nullptr;
    };
    for (const auto &entry : expected) {
        for (const QString &key : {entry.first, entry.first.toUpper(), entry.first.toLower()}) {
            const QString *value = lookup(key);
            if (!value)
                continue;
            if (!parsed.contains(key))
                fail("key not found", key, *value, QString());
            if (parsed.value(key) != *value)
                fail("wrong value", key, *value, parsed.value(key));
        }
    }
    // an absent key reads as ""
    for (const char *absent : {"SERVER NAME", "USER NAME", "PASSWORD", "DEFAULT COMPANY"}) {
        const QString key = QString::fromLatin1(absent);
        if (!lookup(key) && (parsed.contains(key) || !parsed.value(key).isNull()))
            fail("absent key found", key, QString(), parsed.value(key));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkParse(QString::fromUtf8(bytes));
    checkParse(QString::fromLatin1(bytes));

    // The first byte picks the codeset, the rest is the text.
    static const char *const codesets[] = {
        "UTF-8",       "ISO-8859-1", "ISO-8859-15", "CP1252", "CP850", "KOI8-R",         "UTF-16", "UTF-7",
        "ISO-2022-JP", "SHIFT_JIS",  "GB18030",     "EUC-JP", "BIG5",  "ANSI_X3.4-1968", "",       "NO-SUCH-CODESET"};
    const size_t single = 6; // the first six are single-byte codesets
    const size_t pick = size ? data[0] % (sizeof codesets / sizeof *codesets) : 0;
    const QByteArray text = size ? bytes.mid(1) : QByteArray();
    const QString decoded = decodeText(text, codesets[pick]);
    if (pick > 0 && pick < single && decoded.size() != text.size())
        fail("a single-byte codeset did not give one character per byte", QString::fromLatin1(codesets[pick]),
             QString::number(text.size()), QString::number(decoded.size()));
    decodeSystemText(text.constData());
    return 0;
}
