#pragma once

#include "pagesetup.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace voran::db {
class DataSet;
}

namespace voran::engine {

class Band;
class Element;
class Group;

// A report template loaded from JSON (a Qt resource or a file), with its child
// reports. It is data: code reaches its elements, bands, groups and child reports by
// name, binds before-print handlers to bands (and one to the report), and binds each
// named pipeline to a data set. Names are unique across a report and its children.
// Any unknown name throws TemplateError naming the template file and the name.
class Report
{
public:
    // ":/reports/r08/r08.json" or a file path; child files are read relative to it.
    static std::unique_ptr<Report> load(const QString &path);
    static std::unique_ptr<Report> fromJson(const QByteArray &json,
                                            const QString &sourceName = QStringLiteral("<memory>"),
                                            const QString &baseDir = QString());
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    QString name() const;
    QString sourceName() const;
    Report *parentReport() const;      // null for the main report
    Element *subReportElement() const; // the sub-report that prints this child
    const PageSetup &pageSetup() const;
    QString pipelineName() const;

    // Anything named in this report or any of its children (throw when unknown).
    Element &element(const QString &name) const;
    Element *findElement(const QString &name) const;
    Band &band(const QString &name) const;
    Group &group(const QString &name) const;
    Report &childReport(const QString &name) const;

    // Runs once before each layout of the report starts (main report only).
    void setBeforePrint(std::function<void()> handler);
    // Binds the handler of the band with that name, anywhere in the report.
    void setBandBeforePrint(const QString &bandName, std::function<void()> handler);

    // Binds a declared pipeline to a data set; the data set must outlive the layouts
    // that use it. Null unbinds.
    void setPipeline(const QString &pipelineName, db::DataSet *dataSet);
    db::DataSet *pipeline(const QString &pipelineName) const;
    QStringList pipelineNames() const;

    struct Private;
    Private *d_func() const { return d.get(); }

private:
    friend class TemplateLoader;
    Report();
    std::unique_ptr<Private> d;
};

} // namespace voran::engine
