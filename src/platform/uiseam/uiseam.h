#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QWidget;

namespace voran::engine {
class Document;
}

namespace voran::uiseam {

// Every message box, standard error box and print dialog of the library goes through
// the current seam, so tests and headless runs can answer them instead of blocking.
enum class MessageKind { Warning, Information, Error };

struct PrintDialogRequest
{
    bool pageRangeEnabled = true; // the page-number range option of the dialog
    int minPage = 1;
    int maxPage = 9999;
};

// How a print dialog that nobody sees is answered: accepted or not, and where the
// output goes (a PDF file when set; otherwise the printer as configured).
struct PrintAnswer
{
    bool accept = false;
    QString pdfFile;
    int fromPage = 0; // 0: all pages
    int toPage = 0;
    bool archivalPdf = false; // the PDF file as PDF/A-1b
};

// How a save-file dialog that nobody sees is answered: the file name ("" cancels) and
// the index of the file type chosen among those offered.
struct SaveFileAnswer
{
    QString fileName;
    int filterIndex = 0;
};

class UiSeam
{
public:
    virtual ~UiSeam() = default;
    // A message box with the kind's icon and a single OK button; returns when dismissed.
    virtual void message(QWidget *parent, MessageKind kind, const QString &text) = 0;
    // The print dialog on printer; true when the user chose to print (the printer then
    // holds the choices: printer, output file, page range).
    virtual bool printDialog(QWidget *parent, QPrinter &printer, const PrintDialogRequest &request) = 0;
    // A save-file dialog offering `filters` ("Pasta de trabalho (*.xlsx)", ...), opened on
    // `suggested` (folder and file name); returns the chosen file name, "" when cancelled,
    // and the chosen filter's index. The base answers "cancelled".
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &suggested,
                                 const QStringList &filters, int *filterIndex);
    // What a report window's print produced, once its pages went to the printer the dialog
    // chose. A headless run reads its pages here; the base lets it go.
    virtual void reportPrinted(QWidget *parent, const std::shared_ptr<const engine::Document> &document);
    // A report's preview window, made and about to run modally. A headless run may watch it
    // and close it; the base leaves it to the person.
    virtual void previewOpening(QWidget *preview);
};

// The seam in effect: the installed one, else headless when no window can be seen
// (no QApplication, or the offscreen/minimal platform), else Qt dialogs.
UiSeam &uiSeam();
// Installs a seam for the whole process (not owned); nullptr returns to the automatic choice.
void installUiSeam(UiSeam *seam);
UiSeam *installedUiSeam();
bool isHeadlessEnvironment();

// The title of the library's boxes when they belong to no window with a caption.
inline const QString kProductTitle = QStringLiteral("Relatórios Voran");
// A message box's title: the caption of its parent's window, else kProductTitle.
QString messageTitle(const QWidget *parent);

void showWarning(const QString &text, QWidget *parent = nullptr);
void showInformation(const QString &text, QWidget *parent = nullptr);
// The standard error box: how an error that ended a handler or an export is shown.
void showError(const QString &text, QWidget *parent = nullptr);
QString exceptionText(const std::exception &e); // what() read as UTF-8
// Runs a handler; an exception ends it and is shown in the standard error box.
// Returns false when the handler failed.
bool runHandler(const std::function<void()> &handler, QWidget *parent = nullptr);
bool execPrintDialog(QPrinter &printer, QWidget *parent = nullptr, const PrintDialogRequest &request = {});
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &suggested, const QStringList &filters,
                        int *filterIndex);

// Qt's own dialogs (QMessageBox, QPrintDialog).
class QtDialogSeam : public UiSeam
{
public:
    void message(QWidget *parent, MessageKind kind, const QString &text) override;
    bool printDialog(QWidget *parent, QPrinter &printer, const PrintDialogRequest &request) override;
    // Qt's own file dialog (translated with Qt's strings, unlike a desktop's native one),
    // in detail view, wide enough for its column titles.
    QString saveFileName(QWidget *parent, const QString &caption, const QString &suggested, const QStringList &filters,
                         int *filterIndex) override;
};

// No display: messages go to standard error, the print dialog is answered from the
// settings (initially from VORAN_PRINT_PDF: print to that file; unset: cancelled).
class HeadlessSeam : public UiSeam
{
public:
    HeadlessSeam();
    void setPrintAnswer(const PrintAnswer &answer) { m_answer = answer; }
    const PrintAnswer &printAnswer() const { return m_answer; }
    // Initially cancelled.
    void setSaveFileAnswer(const SaveFileAnswer &answer) { m_saveAnswer = answer; }

    void message(QWidget *parent, MessageKind kind, const QString &text) override;
    bool printDialog(QWidget *parent, QPrinter &printer, const PrintDialogRequest &request) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &suggested, const QStringList &filters,
                         int *filterIndex) override;

    static HeadlessSeam &instance();

private:
    PrintAnswer m_answer;
    SaveFileAnswer m_saveAnswer;
};

// For tests and headless runs: records every message, print dialog and printed document,
// answers the dialog with the configured answer and hands each preview window that opens
// to the preview handler. Installs itself while it lives and restores the previous seam.
class RecordingSeam : public UiSeam
{
public:
    struct Message
    {
        MessageKind kind;
        QString text;
        QString parentName; // objectName() of the parent window, "" when none
    };

    RecordingSeam();
    ~RecordingSeam() override;
    RecordingSeam(const RecordingSeam &) = delete;
    RecordingSeam &operator=(const RecordingSeam &) = delete;

    void setPrintAnswer(const PrintAnswer &answer) { m_answer = answer; }
    void setSaveFileAnswer(const SaveFileAnswer &answer) { m_saveAnswer = answer; }

    const std::vector<Message> &messages() const { return m_messages; }
    // The filters each save-file dialog offered, in order, and the file it suggested.
    const std::vector<QStringList> &saveFileDialogs() const { return m_saveDialogs; }
    const std::vector<QString> &saveFileSuggestions() const { return m_saveSuggestions; }
    const std::vector<PrintDialogRequest> &printDialogs() const { return m_printDialogs; }
    // Every document printed while the seam was in place, in order; the last, null when none.
    const std::vector<std::shared_ptr<const engine::Document>> &printedDocuments() const { return m_printed; }
    std::shared_ptr<const engine::Document> lastPrinted() const;
    void setPreviewHandler(std::function<void(QWidget *preview)> handler) { m_previewHandler = std::move(handler); }
    QStringList texts(MessageKind kind) const;
    void clear();

    void message(QWidget *parent, MessageKind kind, const QString &text) override;
    bool printDialog(QWidget *parent, QPrinter &printer, const PrintDialogRequest &request) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &suggested, const QStringList &filters,
                         int *filterIndex) override;
    void reportPrinted(QWidget *parent, const std::shared_ptr<const engine::Document> &document) override;
    void previewOpening(QWidget *preview) override;

private:
    UiSeam *m_previous;
    PrintAnswer m_answer;
    SaveFileAnswer m_saveAnswer;
    std::vector<QStringList> m_saveDialogs;
    std::vector<QString> m_saveSuggestions;
    std::vector<Message> m_messages;
    std::vector<PrintDialogRequest> m_printDialogs;
    std::vector<std::shared_ptr<const engine::Document>> m_printed;
    std::function<void(QWidget *)> m_previewHandler;
};

} // namespace voran::uiseam
