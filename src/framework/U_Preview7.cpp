/*
 * Shows a report in a maximised modal window where the user can page, zoom, search, print and
 * export. Execute gives the report to the viewer and enters the modal loop; showing the window
 * moves the focus to the page box, and entering that box starts generation. m_executed keeps later
 * entries from generating again, and is cleared when the window is shown anew or generation fails.
 * The page box is also the keyboard's way to scroll the viewer, so focus is sent back to it after
 * a zoom change. Printing and exporting first finish generation, then work on the viewer's
 * document.
 */
#include "U_Preview7.h"

#include "numedit.h"
#include "ui_U_Preview7.h"
#include "platform/uiseam/uiseam.h"

#include "platform/engine/document.h"
#include "platform/engine/output.h"
#include "platform/engine/viewer/outlinepanel.h"
#include "platform/engine/viewer/reportviewer.h"
#include "platform/engine/viewer/thumbnailstrip.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace voran::framework {

using uiseam::execPrintDialog;
using uiseam::getSaveFileName;
using uiseam::PrintDialogRequest;
using uiseam::runHandler;
using uiseam::showError;

namespace {

// Bold (from the layout) navy captions, as on the report windows' tool bars.
void navy(QWidget *w)
{
    // Sets two roles because buttons draw their text with ButtonText and labels with WindowText.
    QPalette p = w->palette();
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    w->setPalette(p);
}

} // namespace

TCF_Preview7::TCF_Preview7(QWidget *owner)
    : QDialog(owner)
    , ui(std::make_unique<Ui::TCF_Preview7>())
{
    // Replaces the dialog type with a plain window so that it can be minimised and maximised;
    // exec() still makes it modal.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    ui->setupUi(this);
    for (QWidget *w : {static_cast<QWidget *>(ui->B_Sair), static_cast<QWidget *>(ui->B_Imprime),
                       static_cast<QWidget *>(ui->B_Exporta), static_cast<QWidget *>(ui->Label2),
                       static_cast<QWidget *>(ui->Label3), static_cast<QWidget *>(ui->LabelLocalizar)})
        navy(w);
    addSidePanel();
    buildPopupMenu();
    connectControls();
}

// Defaulted here, where the generated layout class is complete and can be deleted.
TCF_Preview7::~TCF_Preview7() = default;

engine::ReportViewer *TCF_Preview7::viewer() const { return ui->ppViewer1; }

// The outline and the thumbnails need the viewer: the layout holds their tab widget only.
void TCF_Preview7::addSidePanel()
{
    // Both panels get the tab widget as parent, so Qt deletes them with it.
    outline = new engine::OutlinePanel(ui->ppViewer1, ui->sidePanel);
    thumbnails = new engine::ThumbnailStrip(ui->ppViewer1, ui->sidePanel);
    ui->sidePanel->addTab(outline, QStringLiteral("Estrutura"));
    ui->sidePanel->addTab(thumbnails, QStringLiteral("Páginas"));
    // Pane 1 takes the extra width when the window grows; pane 0 keeps its own.
    ui->splitter->setStretchFactor(1, 1);
    ui->splitter->setSizes({190, 750});
    // Stays hidden until setOutlineVisible or setThumbnailsVisible turns a tab on.
    ui->sidePanel->setVisible(false);
}

// The pop-up menu over the layout's actions; their shortcuts work anywhere in the window.
void TCF_Preview7::buildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each action is added to the window as well as to the menu. That makes its shortcut work
    // while the menu is closed and puts it in actions(), the list eventFilter searches.
    auto addItem = [this](QAction *a, auto slot) {
        connect(a, &QAction::triggered, this, slot);
        PopupMenu1->addAction(a);
        addAction(a);
    };
    // Menu items click the real button, so they share its error handling and do nothing while it
    // is disabled.
    addItem(ui->Imprime1, [this] { ui->B_Imprime->click(); });
    addItem(ui->Exporta1, [this] { ui->B_Exporta->click(); });
    PopupMenu1->addSeparator();
    addItem(ui->Irparapgina1, [this] { ui->NumEdit1->setFocus(Qt::ShortcutFocusReason); });
    addItem(ui->Zoom1, [this] { ui->AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); });
    PopupMenu1->addSeparator();
    // Esc (a widget shortcut) is left to the focused control first (see eventFilter): an
    // open pop-up (the zoom list, a menu) takes it for itself and closes, not the window.
    addItem(ui->Sair1, [this] { ui->B_Sair->click(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives a position inside the window, while popup() needs screen coordinates.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });
}

void TCF_Preview7::connectControls()
{
    engine::ReportViewer *viewer = ui->ppViewer1;
    TNumEdit *pageBox = ui->NumEdit1;
    QLineEdit *find = ui->edtLocalizar;
    connect(pageBox, &TNumEdit::entered, this, &TCF_Preview7::NumEdit1Enter);
    // Wrapped here and not inside NumEdit1Exit, because NumEdit1KeyDown also calls that method
    // from within its own runHandler.
    connect(pageBox, &TNumEdit::exited, this, [this] { runHandler([this] { NumEdit1Exit(); }, this); });
    connect(pageBox, &TNumEdit::keyDown, this, &TCF_Preview7::NumEdit1KeyDown);
    // activated is sent for a choice made by the user, also when the current entry is picked
    // again, so a zoom can be reapplied.
    connect(ui->AdrockComboBox1, &QComboBox::activated, this, &TCF_Preview7::AdrockComboBox1Change);
    // Page changes in the viewer come back through this signal, which keeps the box in step with
    // the page on screen.
    connect(viewer, &engine::ReportViewer::pageChanged, this, [pageBox](int page) { pageBox->setValue(page); });
    connect(viewer, &engine::ReportViewer::statusChanged, ui->L_Status, &QLabel::setText);
    connect(viewer, &engine::ReportViewer::generationFailed, this, [this](const QString &message) {
        m_executed = false; // the next entry into the page box generates again
        showError(message, this);
    });
    connect(ui->SpeedButton3, &QToolButton::clicked, this,
            [this, viewer] { runHandler([viewer] { viewer->firstPage(); }, this); });
    connect(ui->SpeedButton4, &QToolButton::clicked, this,
            [this, viewer] { runHandler([viewer] { viewer->priorPage(); }, this); });
    connect(ui->SpeedButton5, &QToolButton::clicked, this,
            [this, viewer] { runHandler([viewer] { viewer->nextPage(); }, this); });
    connect(ui->SpeedButton6, &QToolButton::clicked, this,
            [this, viewer] { runHandler([viewer] { viewer->lastPage(); }, this); });
    connect(ui->B_Imprime, &QToolButton::clicked, this, [this] { runHandler([this] { B_ImprimeClick(); }, this); });
    connect(ui->B_Sair, &QToolButton::clicked, this, &TCF_Preview7::B_SairClick);
    connect(ui->B_Exporta, &QToolButton::clicked, this, [this] { runHandler([this] { ExportaClick(); }, this); });
    // Enter in the search field does the same as the next-match button.
    connect(find, &QLineEdit::returnPressed, this, [viewer, find] { viewer->findNext(find->text()); });
    connect(ui->btnLocalizarProxima, &QToolButton::clicked, this, [viewer, find] { viewer->findNext(find->text()); });
    connect(ui->btnLocalizarAnterior, &QToolButton::clicked, this,
            [viewer, find] { viewer->findPrevious(find->text()); });
}

void TCF_Preview7::setOutlineVisible(bool visible)
{
    m_outline = visible;
    // The tab is found by its widget, so its position may change freely.
    ui->sidePanel->setTabVisible(ui->sidePanel->indexOf(outline), visible);
    // The panel shows while at least one tab is wanted: with the outline off and the thumbnails
    // on, just the outline's tab goes away.
    ui->sidePanel->setVisible(m_outline || m_thumbnails);
}

void TCF_Preview7::setThumbnailsVisible(bool visible)
{
    m_thumbnails = visible;
    ui->sidePanel->setTabVisible(ui->sidePanel->indexOf(thumbnails), visible);
    ui->sidePanel->setVisible(m_outline || m_thumbnails);
}

// The report must stay alive until this returns. It is set before exec() because showing the
// window leads to generation, and the maximised state is added before the window first appears.
void TCF_Preview7::Execute(engine::Report *report)
{
    ui->ppViewer1->setReport(report);
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

// Installing the same filter again on a later show does not make it run twice, since Qt just moves
// it to the front.
void TCF_Preview7::showEvent(QShowEvent *event)
{
    // Every control, also one added after construction, lets the window's shortcuts through.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window; it
    // must not reset the zoom box or generate again.
    if (!event->spontaneous())
        FormShow();
}

// Sees the events of the child controls before they do. Returning true consumes the event; the
// mouse release above all must go on to the box, so that branch only selects the text and falls
// through.
bool TCF_Preview7::eventFilter(QObject *watched, QEvent *event)
{
    // The page box holds the focus most of the time: a click into it selects its number,
    // so the page typed next replaces it (a drag still selects what it covers).
    if (watched == ui->NumEdit1 && event->type() == QEvent::MouseButtonRelease && !ui->NumEdit1->hasSelectedText())
        ui->NumEdit1->selectAll();
    // Esc closes the window from every control, unless a pop-up is open: that one closes.
    if (event->type() == QEvent::KeyPress && !QApplication::activePopupWidget()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked out, so it does not matter, but Esc with Shift, Ctrl or Alt is
        // left to the control.
        if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            ui->B_Sair->click();
            return true;
        }
    }
    // Ctrl+A would type character 1, which the page box refuses with a beep.
    if (watched == ui->NumEdit1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::SelectAll)) {
        ui->NumEdit1->selectAll();
        return true;
    }
    // A line edit claims Ctrl+Z (undo) before shortcuts are looked up, and the page box
    // has the focus most of the time: a key that is one of the window's shortcuts is
    // left to the shortcut.
    if (event->type() == QEvent::ShortcutOverride && !QApplication::activePopupWidget()) {
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        for (const QAction *action : actions()) {
            if (action->isEnabled() && action->shortcuts().contains(pressed)) {
                // An accepted ShortcutOverride would hand the key to the control as plain input.
                // Ignoring it, and returning true so that the control cannot accept it, lets Qt go
                // on to the shortcut.
                event->ignore();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TCF_Preview7::FormShow()
{
    // Must come before setFocus below, since entering the page box tests this flag to decide
    // whether to generate.
    m_executed = false;
    // Selecting by program does not run the zoom handler: the viewer starts at page width.
    const QSignalBlocker block(ui->AdrockComboBox1);
    ui->AdrockComboBox1->setCurrentIndex(0);
    ui->NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TCF_Preview7::NumEdit1Enter()
{
    if (m_executed)
        return;
    runHandler(
        [this] {
            ui->ppViewer1->generate();
            // Set only once generate() has returned, so if it throws, the next entry into the box
            // tries again.
            m_executed = true;
        },
        this);
}

// Goes to the page typed in the box. Runs when the box is left and on Enter; a conversion error is
// thrown to the caller's runHandler.
void TCF_Preview7::NumEdit1Exit()
{
    // Whatever was typed (a page past the end, a negative one, pasted text), the box
    // ends up showing the page on screen.
    const auto showPageOnScreen = qScopeGuard([this] { ui->NumEdit1->setValue(ui->ppViewer1->absolutePageNo()); });
    // The box's value converted to a whole number; too large for 32 bits is the conversion error.
    const double value = ui->NumEdit1->Value();
    // Cuts towards zero: 3.9 gives 3 and -2.7 gives -2.
    const double whole = std::trunc(value);
    // Tested while still a double, because casting a value outside int's range is undefined.
    // 2147483647.5 has become 2147483647 and passes; 2147483648 throws.
    if (whole > double(std::numeric_limits<qint32>::max()) || whole < double(std::numeric_limits<qint32>::min()))
        throw std::runtime_error(
            QStringLiteral("'%1' não é um valor inteiro válido").arg(QString::number(whole, 'f', 0)).toStdString());
    ui->ppViewer1->gotoPage(int(whole));
}

// Turns keys pressed in the page box into scrolling and page turns, so the reader need not move
// the focus to the viewer.
void TCF_Preview7::NumEdit1KeyDown(QKeyEvent *event)
{
    QScrollBar *v = ui->ppViewer1->verticalScrollBar();
    QScrollBar *h = ui->ppViewer1->horizontalScrollBar();
    // Keypad keys carry an extra modifier flag; without this mask Ctrl+End on the keypad would not
    // count as Ctrl alone.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrlAlone = mods == Qt::ControlModifier;
    runHandler(
        [&] {
            switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter: NumEdit1Exit(); break;
            case Qt::Key_PageUp:
                if (v->value() != 0) {
                    // The scroll bar clamps to its range. With a step of 20 and a value of 150,
                    // 150 - 200 ends at 0, and the next Page Up turns the page.
                    v->setValue(v->value() - 10 * v->singleStep());
                } else if (ui->ppViewer1->absolutePageNo() > 1) {
                    // The page turns first, so the maximum read next is taken after the turn.
                    // Landing at the bottom lets the reader continue upwards without a gap.
                    ui->ppViewer1->priorPage();
                    v->setValue(v->maximum());
                }
                break;
            case Qt::Key_PageDown:
                // A page that fits the view has a maximum of 0, so the value is already there and
                // Page Down turns the page at once.
                if (v->value() == v->maximum()) {
                    // During generation the page count may still grow, so the next page is asked
                    // for even from the last one known.
                    if (ui->ppViewer1->absolutePageNo() < ui->ppViewer1->pageCount() || ui->ppViewer1->isGenerating()) {
                        ui->ppViewer1->nextPage();
                        v->setValue(0);
                    }
                } else {
                    v->setValue(v->value() + 10 * v->singleStep());
                }
                break;
            case Qt::Key_End:
                // Ctrl alone jumps to the last page; otherwise End goes to the bottom of the
                // current page. Home mirrors this.
                if (ctrlAlone)
                    ui->ppViewer1->lastPage();
                else
                    v->setValue(v->maximum());
                break;
            case Qt::Key_Home:
                if (ctrlAlone)
                    ui->ppViewer1->firstPage();
                else
                    v->setValue(0);
                break;
            case Qt::Key_Left: h->setValue(h->value() - h->singleStep()); break;
            case Qt::Key_Right: h->setValue(h->value() + h->singleStep()); break;
            case Qt::Key_Up: v->setValue(v->value() - v->singleStep()); break;
            case Qt::Key_Down: v->setValue(v->value() + v->singleStep()); break;
            default: break;
            }
        },
        this);
}

void TCF_Preview7::AdrockComboBox1Change()
{
    // Entries are matched by their exact text, so the layout's list and these literals must be
    // changed together. A percentage loses its last character: "75%" gives 75. Text that fits no
    // case leaves the zoom as it is.
    const QString entry = ui->AdrockComboBox1->currentText();
    if (entry == QStringLiteral("Largura da Página"))
        ui->ppViewer1->setZoomMode(engine::ReportViewer::ZoomMode::PageWidth);
    else if (entry == QStringLiteral("Página Inteira"))
        ui->ppViewer1->setZoomMode(engine::ReportViewer::ZoomMode::WholePage);
    else if (entry == QStringLiteral("Tamanho Normal"))
        ui->ppViewer1->setZoomPercentage(100);
    else if (entry.endsWith(QLatin1Char('%')))
        ui->ppViewer1->setZoomPercentage(entry.chopped(1).toInt());
    // Gives the scrolling keys back to the page box. Entering it does not generate again while
    // m_executed is set.
    ui->NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TCF_Preview7::B_ImprimeClick()
{
    // There is no document if generation has not produced one yet, for example after a failed
    // start.
    if (!ui->ppViewer1->document()) {
        ui->ppViewer1->generate();
        m_executed = true;
    }
    // The page range below needs the final count, so generation is completed before the dialog
    // opens.
    ui->ppViewer1->finishGeneration();
    const auto document = ui->ppViewer1->document();
    // Local to this call, so printer choices are not carried over to the next print from here.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Report"));
    PrintDialogRequest request;
    request.pageRangeEnabled = true;
    request.minPage = 1;
    request.maxPage = document->pageCount();
    // Nothing is printed when the dialog is not confirmed.
    if (!execPrintDialog(printer, this, request))
        return;
    engine::print(*document, printer, 0, 0, m_author, documentTitle());
}

void TCF_Preview7::B_SairClick() { close(); }

// A set exporter adds the workbook format to ExportaClick as its first choice; an empty one leaves
// just the PDF formats.
void TCF_Preview7::setWorkbookExporter(std::function<void(const QString &path)> exporter)
{
    m_workbookExporter = std::move(exporter);
}

void TCF_Preview7::setDocumentAuthor(const QString &author) { m_author = author; }

void TCF_Preview7::setExportBaseName(const QString &baseName) { m_exportBaseName = baseName; }

// Joins report, line and date with hyphens into a file name without extension. "R08" with "Abate
// Bovinos - Linha 1" gives "R08-Abate_Bovinos-Linha_1", then the date. An empty line or an invalid
// date is left out.
QString TCF_Preview7::exportBaseName(const QString &report, const QString &line, const QDate &date)
{
    QString safeLine;
    for (const QChar c : line.trimmed()) {
        // Letters are judged by Unicode, so accented ones stay. A run of other characters becomes
        // one underscore: "A / B" gives "A_B".
        const bool keep = c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.');
        if (keep)
            safeLine += c;
        else if (!safeLine.endsWith(QLatin1Char('_')))
            safeLine += QLatin1Char('_');
    }
    safeLine.replace(QStringLiteral("_-_"), QStringLiteral("-")); // "Abate Bovinos - Linha 1"
    // A line made up only of replaced characters ends up empty here and adds no part to the name.
    while (safeLine.endsWith(QLatin1Char('_')))
        safeLine.chop(1);
    // report goes in unchanged, so the caller must pass text that can stand in a file name.
    QStringList parts{report};
    if (!safeLine.isEmpty())
        parts << safeLine;
    if (date.isValid())
        parts << date.toString(QStringLiteral("yyyy-MM-dd"));
    return parts.join(QLatin1Char('-'));
}

QString TCF_Preview7::documentTitle() const
{
    // The report window's caption ("R08 - Mapeamento ..."), which the PDF's title carries.
    return parentWidget() ? parentWidget()->window()->windowTitle() : windowTitle();
}

void TCF_Preview7::ExportaClick()
{
    // What is saved is what the preview shows: the whole run, laid out.
    if (!ui->ppViewer1->document()) {
        ui->ppViewer1->generate();
        m_executed = true;
    }
    ui->ppViewer1->finishGeneration();
    const auto document = ui->ppViewer1->document();
    // Generation can end without a full document; throwing here, before the file dialog, means no
    // partial file is written.
    if (!document || !document->isComplete())
        throw std::runtime_error("O relatório não foi gerado por inteiro: nada foi exportado.");

    enum class Kind { Workbook, Pdf, PdfA };
    QStringList filters;
    // Runs parallel to filters: the index the dialog returns picks the format, so both lists must
    // be extended in the same order.
    QList<Kind> kinds;
    if (m_workbookExporter) {
        filters << QStringLiteral("Planilha do Excel (*.xlsx)");
        kinds << Kind::Workbook;
    }
    filters << QStringLiteral("PDF (*.pdf)") << QStringLiteral("PDF/A-1b para arquivamento (*.pdf)");
    kinds << Kind::Pdf << Kind::PdfA;
    // The folder of the last export, for the library's whole session.
    static QString lastFolder = [] {
        // Runs once, on the first export, and falls back to the home folder if the documents
        // folder does not exist.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return QDir(documents).exists() ? documents : QDir::homePath();
    }();
    const QString baseName = m_exportBaseName.isEmpty() ? QStringLiteral("Report") : m_exportBaseName;
    // Matches the first filter, which is the one preselected: "Report.xlsx" with a workbook
    // exporter, "Report.pdf" without.
    const QString firstSuffix = kinds.constFirst() == Kind::Workbook ? QStringLiteral(".xlsx") : QStringLiteral(".pdf");
    const QString suggested = lastFolder.isEmpty() ? QString() : QDir(lastFolder).filePath(baseName + firstSuffix);
    int chosen = 0;
    QString path = getSaveFileName(this, QStringLiteral("Exporta"), suggested, filters, &chosen);
    // An empty path means the dialog was cancelled; the remembered folder stays as it was.
    if (path.isEmpty())
        return;
    // Stored before writing, so the folder is remembered even if the export then fails.
    lastFolder = QFileInfo(path).absolutePath();
    // An index outside the list falls back to the first format.
    const Kind kind = kinds.value(chosen, kinds.constFirst());
    // A suffix is added only when the name has none: "mapa" becomes "mapa.pdf", while any suffix
    // typed is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += kind == Kind::Workbook ? QStringLiteral(".xlsx") : QStringLiteral(".pdf");
    if (kind == Kind::Workbook) {
        // Workbook is in kinds only when an exporter is set, so this call cannot meet an empty
        // function.
        m_workbookExporter(path);
    } else {
        engine::PdfOptions options;
        options.title = documentTitle();
        options.author = m_author;
        // Both PDF choices share this path and differ in this one option.
        options.archival = kind == Kind::PdfA;
        engine::exportPdf(*document, path, options);
    }
    // Reached only if the export did not throw, so the status line names a finished file.
    ui->L_Status->setText(QStringLiteral("Exportado: %1").arg(path));
}

} // namespace voran::framework
