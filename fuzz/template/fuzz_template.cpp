// Fuzzes the report template loader: any bytes must load as a report or fail with
// TemplateError; nothing else may escape. Child report files and pictures are looked up in
// a copy of the R08 and R10 templates made at configure time, so a mutated main template
// still reaches its children; a template naming a path outside that folder is skipped, as the
// loader reads what it is told to.

#include "platform/engine/report.h"
#include "platform/engine/reporterror.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstdint>
#include <cstdlib>

using namespace voran::engine;

namespace {

bool namesOutside(const QJsonValue &v)
{
    if (v.isString()) {
        const QString s = v.toString();
        return s.startsWith(QLatin1Char('/')) || s.startsWith(QLatin1Char(':')) || s.contains(QLatin1String(".."));
    }
    if (v.isArray()) {
        for (const QJsonValue &e : v.toArray())
            if (namesOutside(e))
                return true;
    }
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (namesOutside(it.value()))
                return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication *app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (doc.isObject() && namesOutside(doc.object()))
        return 0;
    try {
        auto report = Report::fromJson(json, QStringLiteral("fuzz.json"), QStringLiteral(VORAN_FUZZ_TEMPLATE_DIR));
        if (!report || report->name().isEmpty())
            std::abort();
    } catch (const TemplateError &e) {
        if (!*e.what())
            std::abort();
    }
    return 0;
}
