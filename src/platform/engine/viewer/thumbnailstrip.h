#pragma once

#include <QListWidget>

namespace voran::engine {

class ReportViewer;

// Small pictures of the viewer's pages; a click goes to the page.
class ThumbnailStrip : public QListWidget
{
    Q_OBJECT
public:
    explicit ThumbnailStrip(ReportViewer *viewer, QWidget *parent = nullptr);

private:
    void addNewPages();
    ReportViewer *m_viewer;
};

} // namespace voran::engine
