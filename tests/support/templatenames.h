#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace voran::engine {
class Report;
}

namespace voran::test {

// One constant of a report's element-name header: `kSlaughterDateText{"ppDBText8"}`.
// Its suffix (Text, Label, Band, Pipeline, Bind ...) states what the value names.
struct TemplateName
{
    QString constant;
    QString value;
    QString suffix;
};

// Every constant the header at `path` declares; throws when a declaration does not
// read as one (so none goes unchecked).
std::vector<TemplateName> readTemplateNames(const QString &path);

// What is wrong with `names` against the report and its statements' texts: a name
// the template lacks, one of another kind, a bind no statement takes, an unknown suffix.
// Empty when every constant names what it says.
QStringList templateNameFaults(const std::vector<TemplateName> &names, const engine::Report &report,
                               const QStringList &statements);

// The texts of the statements (*.sql) in a resource folder such as ":/r08/sql".
QStringList statementTexts(const QString &dir);

// The check for report `id` ("r08"): src/reports/<id>/<id>elements.h (under
// VORAN_SOURCE_DIR) against :/<id>/template/<id>.json and :/<id>/sql. Faults as above,
// or why the check could not run (no constants, no statements).
QStringList reportNameFaults(const QString &id);

} // namespace voran::test
