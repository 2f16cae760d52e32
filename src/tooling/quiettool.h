#pragma once

#include <QString>

// What a headless tool sets up before its QApplication, so that a normal run prints
// only the tool's own messages.
namespace voran::tooling {

// Without a display the offscreen platform is used (unless QT_QPA_PLATFORM says
// otherwise); XDG_RUNTIME_DIR is set to a private folder when the session has none (on
// Windows, which has none, QT_QPA_FONTDIR is set to the fonts/ beside the program instead);
// and a message handler drops the few platform notices that are known to be harmless
// without a screen ("This plugin does not support propagateSizeHints()" and its
// siblings). Every other message, the library's own included, still goes out. On Windows
// standard output and error are switched to binary, so they carry the same bytes as on Linux.
void prepareQuietTool();

// True for a message prepareQuietTool's handler drops.
bool isHarmlessPlatformNotice(const char *category, const QString &message);

} // namespace voran::tooling
