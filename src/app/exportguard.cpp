#include "exportguard.h"

#include "platform/uiseam/uiseam.h"

#include <cstdio>
#include <exception>

namespace voran::library {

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
        last().message = message;
        last().exportName = QString::fromLatin1(exportName);
        framework::showError(message);
    } catch (...) {
        // Even the error box failed: standard error is all that is left.
        std::fprintf(stderr, "%s: %s\n", exportName, message.toLocal8Bit().constData());
    }
}

} // namespace

void runExport(const char *exportName, const std::function<void()> &body) noexcept
{
    clearLastError();
    try {
        body();
    } catch (const std::exception &e) {
        report(exportName, framework::exceptionText(e));
    } catch (...) {
        report(exportName, QStringLiteral("Erro desconhecido."));
    }
}

QString lastError() { return last().message; }
QString lastErrorExport() { return last().exportName; }
void clearLastError() { last() = LastError(); }

} // namespace voran::library
