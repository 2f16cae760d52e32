/*
 * Checks that the name constants in a report's element header agree with the report's template and
 * SQL statements. The header is read as text, not compiled in: each constant's suffix says what
 * its value must name. readTemplateNames yields the constants, statementTexts the SQL, and
 * templateNameFaults looks each value up and describes the mismatches. reportNameFaults ties these
 * together for one report id, and an empty list from it means agreement.
 */
#include "templatenames.h"

#include "platform/engine/element.h"
#include "platform/engine/report.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <map>
#include <stdexcept>

namespace voran::test {

namespace {

using Kind = engine::Element::Kind;

// Suffixes whose value must be an element of exactly this kind. Band, Group, Pipeline and Bind are
// absent because templateNameFaults looks those up by other means.
const std::map<QString, Kind> &elementSuffixes()
{
    static const std::map<QString, Kind> suffixes{
        {QStringLiteral("Text"), Kind::DataText},
        {QStringLiteral("Label"), Kind::Label},
        {QStringLiteral("Memo"), Kind::Memo},
        {QStringLiteral("Calc"), Kind::Calc},
        {QStringLiteral("Variable"), Kind::SystemVariable},
        {QStringLiteral("Shape"), Kind::Shape},
        {QStringLiteral("Line"), Kind::Line},
        {QStringLiteral("Image"), Kind::Image},
        {QStringLiteral("Region"), Kind::Region},
        {QStringLiteral("SubReport"), Kind::SubReport},
    };
    return suffixes;
}

// Turns a lookup that reports a missing name by throwing into a yes or no. Any std::exception
// counts as not found.
template<typename Lookup> bool found(Lookup lookup)
{
    try {
        lookup();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

std::vector<TemplateName> readTemplateNames(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    // The suffix is whatever stands directly before the brace: kLineText{"total"} gives the
    // constant kLineText, the suffix Text and the value total, since Line is not followed by a
    // brace. A suffix added here also needs a case in templateNameFaults.
    static const QRegularExpression declaration(QStringLiteral(
        R"re(^inline constexpr QLatin1StringView (k\w*?(Text|Label|Memo|Calc|Variable|Shape|Line|Image|Region|)re"
        R"re(SubReport|Band|Group|Pipeline|Bind))\{"(\w+)"\};)re"));
    std::vector<TemplateName> names;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("inline constexpr")))
            continue;
        // A declaration the pattern cannot read stops the run, so a constant with a new suffix or
        // split over two lines cannot go unchecked.
        const QRegularExpressionMatch m = declaration.match(line);
        if (!m.hasMatch())
            throw std::runtime_error("not a template name: " + line.toStdString());
        names.push_back({m.captured(1), m.captured(3), m.captured(2)});
    }
    return names;
}

// Collects every mismatch instead of stopping at the first, so one run shows all the names to
// correct.
QStringList templateNameFaults(const std::vector<TemplateName> &names, const engine::Report &report,
                               const QStringList &statements)
{
    QStringList faults;
    for (const TemplateName &n : names) {
        const QString what = n.constant + QLatin1String(" = ") + n.value + QLatin1String(": ");
        if (const auto kind = elementSuffixes().find(n.suffix); kind != elementSuffixes().end()) {
            const engine::Element *e = report.findElement(n.value);
            if (!e)
                faults << what + QLatin1String("no such element");
            else if (e->kind() != kind->second)
                faults << what + QLatin1String("a ") + engine::Element::kindName(e->kind()) + QLatin1String(", not a ")
                        + engine::Element::kindName(kind->second);
        } else if (n.suffix == QLatin1String("Band")) {
            if (!found([&] { report.band(n.value); }))
                faults << what + QLatin1String("no such band");
        } else if (n.suffix == QLatin1String("Group")) {
            if (!found([&] { report.group(n.value); }))
                faults << what + QLatin1String("no such group");
        } else if (n.suffix == QLatin1String("Pipeline")) {
            if (!report.pipelineNames().contains(n.value))
                faults << what + QLatin1String("no such pipeline");
        } else if (n.suffix == QLatin1String("Bind")) {
            // Binds match whatever their case, as the data layer binds them.
            const QRegularExpression bind(QLatin1Char(':') + n.value + QLatin1String("\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
            if (!std::any_of(statements.begin(), statements.end(), [&](const QString &s) { return s.contains(bind); }))
                faults << what + QLatin1String("no statement takes it");
        } else {
            faults << what + QLatin1String("unknown kind ") + n.suffix;
        }
    }
    return faults;
}

QStringList statementTexts(const QString &dir)
{
    QStringList out;
    for (const QString &name : QDir(dir).entryList({QStringLiteral("*.sql")})) {
        QFile f(QDir(dir).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + f.fileName().toStdString());
        out << QString::fromUtf8(f.readAll());
    }
    return out;
}

// Needs VORAN_SOURCE_DIR to point at the source tree for the header; the statements and the
// template come from the Qt resources under the report's id.
QStringList reportNameFaults(const QString &id)
{
    const QString header =
        QDir(qEnvironmentVariable("VORAN_SOURCE_DIR")).filePath(QStringLiteral("src/reports/%1/%1elements.h").arg(id));
    const std::vector<TemplateName> names = readTemplateNames(header);
    // No constants, like no statements below, is itself a fault; otherwise an empty list would
    // pass with nothing compared.
    if (names.empty())
        return {QLatin1String("no constants in ") + header};
    const QStringList statements = statementTexts(QStringLiteral(":/%1/sql").arg(id));
    if (statements.isEmpty())
        return {QStringLiteral("no statements for %1").arg(id)};
    const auto report = engine::Report::load(QStringLiteral(":/%1/template/%1.json").arg(id));
    return templateNameFaults(names, *report, statements);
}

} // namespace voran::test
