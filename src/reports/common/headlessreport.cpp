#include "headlessreport.h"

#include <map>

namespace voran::reports {

namespace {

std::map<QString, HeadlessReport> &registry()
{
    static std::map<QString, HeadlessReport> r;
    return r;
}

} // namespace

void registerHeadlessReport(HeadlessReport report)
{
    const QString name = report.name;
    registry()[name] = std::move(report);
}

const HeadlessReport *findHeadlessReport(const QString &name)
{
    const auto it = registry().find(name);
    return it == registry().end() ? nullptr : &it->second;
}

QStringList headlessReportNames()
{
    QStringList names;
    for (const auto &[name, report] : registry())
        names << name;
    return names;
}

} // namespace voran::reports
