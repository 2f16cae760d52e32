#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QDate;
class QMenu;
class QKeyEvent;

namespace Ui {
class TCF_Preview7;
}

namespace voran::engine {
class Report;
class ReportViewer;
class OutlinePanel;
class ThumbnailStrip;
} // namespace voran::engine

namespace voran::framework {

class TNumEdit;

// The report preview: pages on screen, page box, zoom, printing. The report is laid
// out the first time the page box takes the focus after the window shows.
class TCF_Preview7 : public QDialog
{
    Q_OBJECT
public:
    explicit TCF_Preview7(QWidget *owner = nullptr);
    ~TCF_Preview7() override;

    // Per report: the outline (a node per page and per group) and the page thumbnails.
    void setOutlineVisible(bool visible);
    void setThumbnailsVisible(bool visible);

    // "Exporta" (Ctrl+E) saves the report shown as PDF, as archival PDF/A-1b, or, when
    // the report window gives an exporter, as the workbook of the same run (XLSX). The
    // author goes into the PDF/A's metadata.
    void setWorkbookExporter(std::function<void(const QString &path)> exporter);
    void setDocumentAuthor(const QString &author);
    // Exporta suggests "<baseName>.<type's extension>" in the folder the user last
    // exported to in this session (at first the documents folder).
    void setExportBaseName(const QString &baseName);
    // "<report>-<line>-<date>": the line's name with every character a file name may not
    // hold (and blanks) as "_", the day as yyyy-MM-dd so that the files sort by day.
    static QString exportBaseName(const QString &report, const QString &line, const QDate &date);

    // Attaches the report and shows the window modally; returns when it closes.
    void Execute(engine::Report *report);

    bool Executed() const { return m_executed; }
    engine::ReportViewer *viewer() const;

    // Handlers, named after their components.
    void NumEdit1Enter();
    void NumEdit1Exit();
    void NumEdit1KeyDown(QKeyEvent *event);
    void AdrockComboBox1Change();
    void B_ImprimeClick();
    void B_SairClick();
    void ExportaClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void addSidePanel();
    void buildPopupMenu();
    void connectControls();
    QString documentTitle() const;

    bool m_executed = false;
    bool m_outline = false;
    bool m_thumbnails = false;

    std::unique_ptr<Ui::TCF_Preview7> ui;
    std::function<void(const QString &path)> m_workbookExporter;
    QString m_author;
    QString m_exportBaseName;
    engine::OutlinePanel *outline = nullptr;
    engine::ThumbnailStrip *thumbnails = nullptr;
    QMenu *PopupMenu1 = nullptr;
};

} // namespace voran::framework
