#include "uiseam.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace voran::uiseam {

namespace {

UiSeam *g_installed = nullptr;

} // namespace

QString messageTitle(const QWidget *parent)
{
    // The caption of the window the box belongs to, as the suite titles its boxes; the
    // application's name would be the host's executable.
    const QString caption = parent ? parent->window()->windowTitle().trimmed() : QString();
    return caption.isEmpty() ? kProductTitle : caption;
}

namespace {

void applyAnswer(QPrinter &printer, const PrintAnswer &answer)
{
    if (!answer.pdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(answer.pdfFile);
        printer.setPdfVersion(answer.archivalPdf ? QPagedPaintDevice::PdfVersion_A1b : QPagedPaintDevice::PdfVersion_1_4);
    }
    if (answer.fromPage > 0 && answer.toPage >= answer.fromPage) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(answer.fromPage, answer.toPage);
    } else {
        printer.setPrintRange(QPrinter::AllPages);
    }
}

// Every column of the detail view at least as wide as its title ("Data de modificação"
// cut short otherwise), and the dialog as wide as that needs, within its screen.
void fitFileDialogColumns(QFileDialog &dialog)
{
    auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!tree)
        return;
    QHeaderView *header = tree->header();
    for (int i = 0; i < header->count(); ++i)
        header->resizeSection(i, std::max(header->sectionSize(i), header->sectionSizeHint(i)));
    const int missing = header->length() - tree->viewport()->width();
    if (missing <= 0)
        return;
    int width = dialog.width() + missing + tree->verticalScrollBar()->sizeHint().width();
    if (const QScreen *screen = dialog.screen())
        width = std::min(width, screen->availableGeometry().width());
    dialog.resize(width, dialog.height());
}

void writeToStderr(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

bool isHeadlessEnvironment()
{
    // Widgets need a QApplication; with one, only the display-less platforms are headless.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return true;
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

UiSeam &uiSeam()
{
    if (g_installed)
        return *g_installed;
    if (isHeadlessEnvironment())
        return HeadlessSeam::instance();
    static QtDialogSeam dialogs;
    return dialogs;
}

void installUiSeam(UiSeam *seam) { g_installed = seam; }
UiSeam *installedUiSeam() { return g_installed; }

void showWarning(const QString &text, QWidget *parent) { uiSeam().message(parent, MessageKind::Warning, text); }
void showInformation(const QString &text, QWidget *parent) { uiSeam().message(parent, MessageKind::Information, text); }
void showError(const QString &text, QWidget *parent) { uiSeam().message(parent, MessageKind::Error, text); }

QString exceptionText(const std::exception &e) { return QString::fromUtf8(e.what()); }

bool runHandler(const std::function<void()> &handler, QWidget *parent)
{
    try {
        handler();
        return true;
    } catch (const std::exception &e) {
        showError(exceptionText(e), parent);
    } catch (...) {
        showError(QStringLiteral("Erro desconhecido."), parent);
    }
    return false;
}

bool execPrintDialog(QPrinter &printer, QWidget *parent, const PrintDialogRequest &request)
{
    return uiSeam().printDialog(parent, printer, request);
}

QString UiSeam::saveFileName(QWidget *, const QString &, const QString &, const QStringList &, int *)
{
    return QString();
}

void UiSeam::reportPrinted(QWidget *, const std::shared_ptr<const engine::Document> &) { }

void UiSeam::previewOpening(QWidget *) { }

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &suggested, const QStringList &filters,
                        int *filterIndex)
{
    int chosen = 0;
    const QString name = uiSeam().saveFileName(parent, caption, suggested, filters, &chosen);
    if (filterIndex)
        *filterIndex = chosen;
    return name;
}

QString QtDialogSeam::saveFileName(QWidget *parent, const QString &caption, const QString &suggested,
                                   const QStringList &filters, int *filterIndex)
{
    QFileDialog dialog(parent, caption);
    // A desktop's native dialog speaks the desktop's language, not the library's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setNameFilters(filters);
    if (!suggested.isEmpty()) {
        const QFileInfo file(suggested);
        dialog.setDirectory(file.absolutePath());
        dialog.selectFile(file.fileName());
    }
    QTimer::singleShot(0, &dialog, [&dialog] { fitFileDialogColumns(dialog); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    if (filterIndex)
        *filterIndex = std::max(0, int(filters.indexOf(dialog.selectedNameFilter())));
    return dialog.selectedFiles().constFirst();
}

void QtDialogSeam::message(QWidget *parent, MessageKind kind, const QString &text)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        HeadlessSeam::instance().message(parent, kind, text);
        return;
    }
    const QMessageBox::Icon icon = kind == MessageKind::Warning ? QMessageBox::Warning
        : kind == MessageKind::Information                      ? QMessageBox::Information
                                                                : QMessageBox::Critical;
    QMessageBox box(icon, messageTitle(parent), text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtDialogSeam::printDialog(QWidget *parent, QPrinter &printer, const PrintDialogRequest &request)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, request.pageRangeEnabled);
    dialog.setMinMax(request.minPage, request.maxPage);
    return dialog.exec() == QDialog::Accepted;
}

HeadlessSeam::HeadlessSeam()
{
    const QString pdf = qEnvironmentVariable("VORAN_PRINT_PDF");
    if (!pdf.isEmpty()) {
        m_answer.accept = true;
        m_answer.pdfFile = pdf;
    }
}

HeadlessSeam &HeadlessSeam::instance()
{
    static HeadlessSeam seam;
    return seam;
}

void HeadlessSeam::message(QWidget *, MessageKind kind, const QString &text)
{
    const char *label = kind == MessageKind::Warning ? "Aviso"
        : kind == MessageKind::Information           ? "Informação"
                                                     : "Erro";
    writeToStderr(QString::fromUtf8(label) + QStringLiteral(": ") + text);
}

bool HeadlessSeam::printDialog(QWidget *, QPrinter &printer, const PrintDialogRequest &)
{
    if (!m_answer.accept) {
        writeToStderr(QStringLiteral("Impressão cancelada: sem tela e sem arquivo de saída (VORAN_PRINT_PDF)."));
        return false;
    }
    applyAnswer(printer, m_answer);
    return true;
}

QString HeadlessSeam::saveFileName(QWidget *, const QString &caption, const QString &, const QStringList &,
                                   int *filterIndex)
{
    if (m_saveAnswer.fileName.isEmpty()) {
        writeToStderr(caption + QStringLiteral(": cancelado, sem tela."));
        return QString();
    }
    if (filterIndex)
        *filterIndex = m_saveAnswer.filterIndex;
    return m_saveAnswer.fileName;
}

QString RecordingSeam::saveFileName(QWidget *, const QString &, const QString &suggested, const QStringList &filters,
                                    int *filterIndex)
{
    m_saveDialogs.push_back(filters);
    m_saveSuggestions.push_back(suggested);
    if (filterIndex)
        *filterIndex = m_saveAnswer.filterIndex;
    return m_saveAnswer.fileName;
}

RecordingSeam::RecordingSeam()
    : m_previous(installedUiSeam())
{
    installUiSeam(this);
}

RecordingSeam::~RecordingSeam()
{
    if (installedUiSeam() == this)
        installUiSeam(m_previous);
}

QStringList RecordingSeam::texts(MessageKind kind) const
{
    QStringList out;
    for (const Message &m : m_messages)
        if (m.kind == kind)
            out << m.text;
    return out;
}

void RecordingSeam::clear()
{
    m_messages.clear();
    m_printDialogs.clear();
    m_saveDialogs.clear();
    m_saveSuggestions.clear();
    m_printed.clear();
}

std::shared_ptr<const engine::Document> RecordingSeam::lastPrinted() const
{
    return m_printed.empty() ? nullptr : m_printed.back();
}

void RecordingSeam::reportPrinted(QWidget *, const std::shared_ptr<const engine::Document> &document)
{
    m_printed.push_back(document);
}

void RecordingSeam::previewOpening(QWidget *preview)
{
    if (m_previewHandler)
        m_previewHandler(preview);
}

void RecordingSeam::message(QWidget *parent, MessageKind kind, const QString &text)
{
    m_messages.push_back({kind, text, parent ? parent->window()->objectName() : QString()});
}

bool RecordingSeam::printDialog(QWidget *, QPrinter &printer, const PrintDialogRequest &request)
{
    m_printDialogs.push_back(request);
    if (m_answer.accept)
        applyAnswer(printer, m_answer);
    return m_answer.accept;
}

} // namespace voran::uiseam
