/*
 * Fences every export: runExport turns away a call from the wrong thread, clears the recorded
 * failure, runs the body and hands whatever it throws to report. The failure record and the bound
 * thread sit in function-local statics, built on first use, so they are ready even when a static
 * constructor makes the first call.
 */
#include "exportguard.h"

#include "platform/uiseam/uiseam.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <thread>

namespace voran::app {

namespace {

struct LastError
{
    QString message;
    QString exportName;
};

LastError &last()
{
    static LastError error;
    return error;
}

void report(const char *exportName, const QString &message) noexcept
{
    try {
        // Recorded before the box is shown, so lastError has the text even when showError throws.
        last().message = message;
        last().exportName = QString::fromLatin1(exportName);
        uiseam::showError(message);
    } catch (...) {
        // Even the error box failed: standard error is all that is left.
        std::fprintf(stderr, "%s: %s\n", exportName, message.toLocal8Bit().constData());
    }
}

std::atomic<std::thread::id> &homeThread()
{
    // The default id belongs to no running thread, so it can stand for "not bound yet".
    static std::atomic<std::thread::id> id{std::thread::id()};
    return id;
}

bool refusedOffHomeThread(const char *exportName) noexcept
{
    const std::thread::id home = homeThread().load();
    if (home == std::thread::id() || home == std::this_thread::get_id())
        return false;
    const QString message = QStringLiteral("%1 foi chamada por uma thread que não é a que carregou a biblioteca; a "
                                           "chamada foi recusada. As funções da biblioteca só podem ser chamadas na "
                                           "thread da interface do programa hospedeiro.")
                                .arg(QLatin1String(exportName));
    // The function is noexcept: a failure while recording is swallowed here, and the call is still
    // refused.
    try {
        last().message = message;
        last().exportName = QString::fromLatin1(exportName);
        std::fprintf(stderr, "Erro: %s\n", message.toUtf8().constData());
        std::fflush(stderr);
    } catch (...) {
    }
    return true;
}

} // namespace

void bindExportsToThisThread() { homeThread().store(std::this_thread::get_id()); }

void runExport(const char *exportName, const std::function<void()> &body) noexcept
{
    if (refusedOffHomeThread(exportName))
        return;
    // Comes after the thread check, so a refused call keeps the message it has just recorded.
    clearLastError();
    try {
        body();
    } catch (const std::exception &e) {
        report(exportName, uiseam::exceptionText(e));
    } catch (...) {
        report(exportName, QStringLiteral("Erro desconhecido."));
    }
}

QString lastError() { return last().message; }
QString lastErrorExport() { return last().exportName; }
void clearLastError() { last() = LastError(); }

} // namespace voran::app
