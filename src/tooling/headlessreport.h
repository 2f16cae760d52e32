#pragma once

#include "renderoptions.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Running a report window without a screen, exactly as a user would: voran-render and
// voran-bench-report use it for R08 and R10 alike.
namespace voran::tooling {

// What the runner needs of one report. The common controls of a report window (objects
// DBLookupComboBoxLinha, cxDateEditDataAbate, edtDestinos, edtLote, edtCamara and the
// toolbar's B_Imprime) are set by the runner; `applyOptions` sets the report's own.
struct HeadlessReport
{
    QString name;                                    // "r08": the first argument of the tools
    QString title;                                   // the window's caption, for --help
    QList<ReportOption> options;                     // the report's own options
    QWidget *(*newWindow)(QWidget *owner) = nullptr; // the library's window factory
    // Sets the report's own controls; returns an error text, "" when done.
    std::function<QString(QWidget *window, const RenderOptions &options)> applyOptions;
    // Writes the workbook of the window's last run (--xlsx); throws std::exception.
    std::function<void(QWidget *window, const QString &path)> exportWorkbook;
};

// The reports the tools know, by name ("r08"); null for another name. A new report adds
// its entry to the list in headlessreport.cpp.
const HeadlessReport *findHeadlessReport(const QString &name);
QStringList headlessReportNames(); // in name order

} // namespace voran::tooling
