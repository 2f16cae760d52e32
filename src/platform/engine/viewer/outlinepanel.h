#pragma once

#include <QTreeWidget>

namespace voran::engine {

class ReportViewer;

// A node per page and per group of the viewer's document; a click goes there.
class OutlinePanel : public QTreeWidget
{
    Q_OBJECT
public:
    explicit OutlinePanel(ReportViewer *viewer, QWidget *parent = nullptr);

private:
    void addNewEntries();
    ReportViewer *m_viewer;
    size_t m_added = 0;
    std::vector<QTreeWidgetItem *> m_levels;
};

} // namespace voran::engine
