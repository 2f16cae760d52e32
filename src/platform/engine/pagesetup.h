#pragma once

#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

namespace voran::engine {

// Page set-up of a report, in millimetres. A child report either has one of its own
// or prints across its sub-report's frame in one column (`inheritsParent`).
struct PageSetup
{
    enum class FillOrder { DownThenAcross, AcrossThenDown };

    QString paper = QStringLiteral("A4"); // "A4", "A3", "A5", "Letter", "Legal" or "custom"
    bool landscape = false;
    QSizeF size{210.0, 297.0}; // as printed: width x height after orientation
    QMarginsF margins{6.35, 6.35, 6.35, 6.35};
    int columns = 1;
    double columnWidth = 0;        // 0: the printable width shared out
    QList<double> columnPositions; // left edges from the paper's left edge
    FillOrder fillOrder = FillOrder::DownThenAcross;
    bool inheritsParent = false;

    double printableWidth() const { return size.width() - margins.left() - margins.right(); }
};

} // namespace voran::engine
