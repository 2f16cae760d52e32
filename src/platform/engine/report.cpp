/*
 * Answers lookups by name and holds the bindings of a report tree. Elements, bands, groups, child
 * reports and pipelines are found through one registry owned by the main report, so a call on a
 * child searches the whole tree. Data sets are bound in that registry too, so a binding made
 * through one report is seen from the others. Loading is handed to TemplateLoader.
 */
#include "report_p.h"

#include "reporterror.h"
#include "templateloader_p.h"

namespace voran::engine {

namespace {

// Climbs the parent links to the report that has none; for a child of a child that takes two
// steps.
Report::Private::Registry &registryOf(const Report *self)
{
    const Report *r = self;
    while (r->d_func()->parent)
        r = r->d_func()->parent;
    return *r->d_func()->registry;
}

} // namespace

Report::Report()
    : d(std::make_unique<Private>())
{
}

// Defined here because destroying the unique_ptr needs the complete Private, which the public
// header only declares.
Report::~Report() = default;

std::unique_ptr<Report> Report::load(const QString &path) { return TemplateLoader::loadFile(path); }

std::unique_ptr<Report> Report::fromJson(const QByteArray &json, const QString &sourceName, const QString &baseDir)
{
    return TemplateLoader::loadJson(json, sourceName, baseDir);
}

QString Report::name() const { return d->name; }
QString Report::sourceName() const { return d->source; }
Report *Report::parentReport() const { return d->parent; }
Element *Report::subReportElement() const { return d->subReportElement; }
const PageSetup &Report::pageSetup() const { return d->page; }
QString Report::pipelineName() const { return d->pipelineName; }

// QHash::value() gives null for a missing name, so this is the lookup for callers that want to
// test for an element without an exception.
Element *Report::findElement(const QString &name) const { return registryOf(this).elements.value(name); }

Element &Report::element(const QString &name) const
{
    if (Element *e = findElement(name))
        return *e;
    // The message names the report the call was made on, though the search covered the whole tree.
    throw TemplateError(QStringLiteral("%1: report '%2' has no element '%3'").arg(d->source, d->name, name));
}

Band &Report::band(const QString &name) const
{
    if (Band *b = registryOf(this).bands.value(name))
        return *b;
    throw TemplateError(QStringLiteral("%1: report '%2' has no band '%3'").arg(d->source, d->name, name));
}

Group &Report::group(const QString &name) const
{
    if (Group *g = registryOf(this).groups.value(name))
        return *g;
    throw TemplateError(QStringLiteral("%1: report '%2' has no group '%3'").arg(d->source, d->name, name));
}

Report &Report::childReport(const QString &name) const
{
    if (Report *r = registryOf(this).reports.value(name))
        return *r;
    throw TemplateError(QStringLiteral("%1: report '%2' has no child report '%3'").arg(d->source, d->name, name));
}

// Kept in this report's own data, not in the registry. A new handler replaces the earlier one.
void Report::setBeforePrint(std::function<void()> handler) { d->beforePrint = std::move(handler); }

void Report::setBandBeforePrint(const QString &bandName, std::function<void()> handler)
{
    // band() throws on an unknown name before any handler is stored.
    band(bandName).setBeforePrint(std::move(handler));
}

void Report::setPipeline(const QString &pipelineName, db::DataSet *dataSet)
{
    auto &reg = registryOf(this);
    const int i = reg.pipelines.indexOf(pipelineName);
    if (i < 0)
        throw TemplateError(QStringLiteral("%1: report '%2' has no pipeline '%3'").arg(d->source, d->name, pipelineName));
    // Names and data sets are parallel lists: with pipelines "a" and "b", binding "b" writes slot
    // 1. Both lists must keep the same length and order.
    reg.dataSets[size_t(i)] = dataSet;
}

// Null means that the pipeline is declared but not bound; an undeclared name throws.
db::DataSet *Report::pipeline(const QString &pipelineName) const
{
    auto &reg = registryOf(this);
    const int i = reg.pipelines.indexOf(pipelineName);
    if (i < 0)
        throw TemplateError(QStringLiteral("%1: report '%2' has no pipeline '%3'").arg(d->source, d->name, pipelineName));
    return reg.dataSets[size_t(i)];
}

QStringList Report::pipelineNames() const { return registryOf(this).pipelines; }

} // namespace voran::engine
