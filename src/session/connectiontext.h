#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace voran::session {

// The KEY=VALUE lines handed to DBSyncXE. Lines end at CR, LF or both; a key is
// everything before the line's first "=", matched without regard to case and never
// trimmed; the first line of a key wins; an absent key reads as "".
class ConnectionText
{
public:
    static ConnectionText parse(const QString &text);

    QString value(const QString &key) const;
    bool contains(const QString &key) const;
    bool isEmpty() const { return m_entries.empty(); } // no KEY=VALUE line at all

private:
    std::vector<std::pair<QString, QString>> m_entries;
};

// 8-bit text in the system's encoding (the environment's locale codeset here, the
// ANSI code page on Windows) to QString.
QString decodeSystemText(const char *text);
// The same with a named codeset ("UTF-8", "ISO-8859-1", "CP1252" ...).
QString decodeText(const QByteArray &bytes, const QByteArray &codeset);
QByteArray systemCodeset();

} // namespace voran::session
