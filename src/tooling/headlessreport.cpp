/*
 * Keeps the table of report entries and looks them up by exact, case-sensitive name.
 */
#include "headlessreport.h"

#include "headlessreports_p.h"

#include <vector>

namespace voran::tooling {

namespace {

const std::vector<HeadlessReport> &knownReports()
{
    // Built once, on first use, and not changed afterwards, so the pointers findHeadlessReport
    // hands out stay valid until the program exits.
    static const std::vector<HeadlessReport> reports{r08HeadlessReport(), r10HeadlessReport()};
    return reports;
}

} // namespace

const HeadlessReport *findHeadlessReport(const QString &name)
{
    for (const HeadlessReport &report : knownReports())
        if (report.name == name)
            return &report;
    return nullptr;
}

QStringList headlessReportNames()
{
    QStringList names;
    for (const HeadlessReport &report : knownReports())
        names << report.name;
    names.sort();
    return names;
}

} // namespace voran::tooling
