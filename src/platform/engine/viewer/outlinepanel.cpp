/*
 * Mirrors the document's outline as a tree that grows while pages are laid out; pagesAdded adds
 * the entries from m_added on, and a click sends the stored zero-based page, plus one, to the
 * viewer.
 */
#include "outlinepanel.h"

#include "reportviewer.h"

#include "platform/engine/document.h"

#include <QHeaderView>

namespace voran::engine {

OutlinePanel::OutlinePanel(ReportViewer *viewer, QWidget *parent)
    : QTreeWidget(parent)
    , m_viewer(viewer)
{
    setObjectName(QStringLiteral("outline"));
    setHeaderHidden(true);
    setColumnCount(1);
    connect(viewer, &ReportViewer::pagesAdded, this, &OutlinePanel::addNewEntries);
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { m_viewer->gotoPage(item->data(0, Qt::UserRole).toInt() + 1); });
}

void OutlinePanel::addNewEntries()
{
    const auto document = m_viewer->document();
    if (!document)
        return;
    if (m_added > document->outline().size()) { // a new generation started
        clear();
        m_added = 0;
        m_levels.clear();
    }
    const auto &outline = document->outline();
    for (; m_added < outline.size(); ++m_added) {
        const OutlineEntry &e = outline[m_added];
        const size_t level = size_t(qMax(0, e.level));
        // Leaves only the possible ancestors, with null for skipped levels; an entry whose parent
        // is null goes to the top. Levels 0, 1, 1 give one root with two children.
        m_levels.resize(level);
        auto *item =
            level == 0 || !m_levels[level - 1] ? new QTreeWidgetItem(this) : new QTreeWidgetItem(m_levels[level - 1]);
        item->setText(0, e.title);
        item->setData(0, Qt::UserRole, e.page);
        m_levels.push_back(item);
    }
}

} // namespace voran::engine
