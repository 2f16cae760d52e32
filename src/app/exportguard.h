#pragma once

#include <QString>

#include <functional>

namespace voran::app {

// Runs the body of an export so that no C++ exception reaches the host: a failure is
// shown in the standard error box (standard error when headless) and recorded.
void runExport(const char *exportName, const std::function<void()> &body) noexcept;

// Makes the calling thread the only one whose export calls run: the library's windows
// and Qt objects live on it. A call from any other thread is refused with a message on
// standard error (a message box there would itself break Qt) and recorded. The shared
// library calls it as it is loaded; until then every thread is accepted.
void bindExportsToThisThread();

// The failure of the most recent export call: "" when it succeeded. Each export call
// starts by clearing it.
QString lastError();
QString lastErrorExport(); // the export that failed, "" when none
void clearLastError();

} // namespace voran::app
