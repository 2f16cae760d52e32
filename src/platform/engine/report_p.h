#pragma once

#include "band.h"
#include "element.h"
#include "group.h"
#include "report.h"
#include "textmeasurer.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace voran::engine {

struct Report::Private
{
    QString name;
    QString source;
    QString baseDir;
    Report *parent = nullptr;
    Element *subReportElement = nullptr;
    QString pipelineName;
    int pipeline = -1;
    PageSetup page;
    bool printWhenEmpty = false;
    FontKey defaultFont{QStringLiteral("Arial"), 8.0, false, false};
    QColor defaultColor{Qt::black};

    std::vector<std::unique_ptr<Band>> bands; // the report's own bands (not group bands)
    Band *title = nullptr;
    Band *pageHeader = nullptr;
    Band *columnHeader = nullptr;
    Band *detail = nullptr;
    Band *columnFooter = nullptr;
    Band *summary = nullptr;
    Band *pageFooter = nullptr;
    std::vector<std::unique_ptr<Group>> groups; // outermost first
    std::vector<Element *> calcs;               // totals printed by this report's bands
    std::function<void()> beforePrint;

    // Kept by the main report for itself and all its children.
    struct Registry
    {
        QHash<QString, Element *> elements;
        QHash<QString, Band *> bands;
        QHash<QString, Group *> groups;
        QHash<QString, Report *> reports;
        QStringList pipelines;
        std::vector<db::DataSet *> dataSets;
        std::vector<const Element *> elementList; // by Element::Private::id
    };
    std::unique_ptr<Registry> registry; // main report only

    Report *root(Report *self)
    {
        Report *r = self;
        while (r->d->parent)
            r = r->d->parent;
        return r;
    }
    Registry &reg(Report *self) { return *root(self)->d->registry; }
};

} // namespace voran::engine
