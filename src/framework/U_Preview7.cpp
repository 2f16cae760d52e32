#include "U_Preview7.h"

#include "numedit.h"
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
#include <QFrame>
#include <QHBoxLayout>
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
#include <QVBoxLayout>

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

QToolButton *toolButton(QWidget *parent, const char *name, const QString &caption, const QString &hint, QSize size)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true); // flat
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumSize(size); // grows with its caption's font
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QFrame *panel(QWidget *parent, const char *name, QSize size)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameStyle(QFrame::Panel | QFrame::Sunken); // lowered inner bevel
    f->setMinimumSize(size);
    return f;
}

void navyBold(QWidget *w)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
    QPalette p = w->palette();
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    w->setPalette(p);
}

// A sunken tool-bar panel with a navy bold caption on top; returns the layout below it.
QVBoxLayout *captionedPanel(QWidget *parent, const char *name, QSize size, const QString &caption,
                            const char *captionName = nullptr)
{
    QFrame *f = panel(parent, name, size);
    auto *layout = new QVBoxLayout(f);
    layout->setContentsMargins(3, 1, 3, 1);
    layout->setSpacing(1);
    auto *label = new QLabel(caption, f);
    if (captionName)
        label->setObjectName(QLatin1String(captionName));
    navyBold(label);
    layout->addWidget(label);
    return layout;
}

} // namespace

TCF_Preview7::TCF_Preview7(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("CF_Preview7"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    resize(941, 658);
    buildWindow();
}

TCF_Preview7::~TCF_Preview7() = default;

void TCF_Preview7::buildWindow()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *toolBar = new QFrame(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setMinimumHeight(55);
    toolBar->setFrameStyle(QFrame::NoFrame);
    auto *bar = new QHBoxLayout(toolBar);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(0);

    B_Sair = toolButton(toolBar, "B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), QSize(65, 50));
    B_Imprime = toolButton(toolBar, "B_Imprime", QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"),
                           QSize(65, 50));
    B_Exporta = toolButton(toolBar, "B_Exporta", QStringLiteral("&Exporta"),
                           QStringLiteral("Exportar o relatório (planilha, PDF, PDF/A)"), QSize(65, 50));
    navyBold(B_Sair);
    navyBold(B_Imprime);
    navyBold(B_Exporta);
    bar->addWidget(B_Sair);
    bar->addWidget(B_Imprime);
    bar->addWidget(B_Exporta);
    bar->addSpacing(8); // ToolButton7

    auto *panel4 = new QWidget(toolBar);
    panel4->setObjectName(QStringLiteral("Panel4"));
    auto *p4 = new QHBoxLayout(panel4);
    p4->setContentsMargins(0, 0, 0, 0);
    p4->setSpacing(2);

    QVBoxLayout *p2 = captionedPanel(panel4, "Panel2", QSize(155, 49), QStringLiteral("Paginação"), "Label2");
    QWidget *panel2 = p2->parentWidget();
    auto *pages = new QHBoxLayout;
    pages->setSpacing(1);
    SpeedButton3 =
        toolButton(panel2, "SpeedButton3", QStringLiteral("|◀"), QStringLiteral("Primeira página"), QSize(27, 24));
    SpeedButton4 =
        toolButton(panel2, "SpeedButton4", QStringLiteral("◀"), QStringLiteral("Página anterior"), QSize(27, 24));
    NumEdit1 = new TNumEdit(panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setFixedSize(34, 24);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setAlignment(Qt::AlignHCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    QFont numFont = NumEdit1->font();
    numFont.setBold(true);
    numFont.setPointSize(10);
    NumEdit1->setFont(numFont);
    SpeedButton5 =
        toolButton(panel2, "SpeedButton5", QStringLiteral("▶"), QStringLiteral("Próxima página"), QSize(27, 24));
    SpeedButton6 =
        toolButton(panel2, "SpeedButton6", QStringLiteral("▶|"), QStringLiteral("Última página"), QSize(27, 24));
    for (QWidget *w :
         {static_cast<QWidget *>(SpeedButton3), static_cast<QWidget *>(SpeedButton4), static_cast<QWidget *>(NumEdit1),
          static_cast<QWidget *>(SpeedButton5), static_cast<QWidget *>(SpeedButton6)})
        pages->addWidget(w);
    p2->addLayout(pages);
    p4->addWidget(panel2);

    QVBoxLayout *p3 = captionedPanel(panel4, "Panel3", QSize(138, 49), QStringLiteral("Zoom"), "Label3");
    QWidget *panel3 = p3->parentWidget();
    AdrockComboBox1 = new QComboBox(panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    AdrockComboBox1->setMinimumWidth(124);
    AdrockComboBox1->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                               QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                               QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                               QStringLiteral("150%")});
    p3->addWidget(AdrockComboBox1);
    p4->addWidget(panel3);

    // Text search across the pages.
    QVBoxLayout *pf = captionedPanel(panel4, "PanelLocalizar", QSize(200, 49), QStringLiteral("Localizar"));
    QWidget *findPanel = pf->parentWidget();
    auto *findRow = new QHBoxLayout;
    edtLocalizar = new QLineEdit(findPanel);
    edtLocalizar->setObjectName(QStringLiteral("edtLocalizar"));
    edtLocalizar->setToolTip(QStringLiteral("Localizar texto no relatório (Enter: próxima ocorrência)"));
    auto *findPrev = toolButton(findPanel, "btnLocalizarAnterior", QStringLiteral("▲"),
                                QStringLiteral("Ocorrência anterior"), QSize(22, 22));
    auto *findNext = toolButton(findPanel, "btnLocalizarProxima", QStringLiteral("▼"),
                                QStringLiteral("Próxima ocorrência"), QSize(22, 22));
    findRow->addWidget(edtLocalizar);
    findRow->addWidget(findPrev);
    findRow->addWidget(findNext);
    pf->addLayout(findRow);
    p4->addWidget(findPanel);
    bar->addWidget(panel4);
    bar->addStretch();
    root->addWidget(toolBar);

    auto *line = new QFrame(this); // bottom edge of the tool bar
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    root->addWidget(line);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    ppViewer1 = new engine::ReportViewer(splitter);
    sidePanel = new QTabWidget(splitter);
    sidePanel->setObjectName(QStringLiteral("sidePanel"));
    outline = new engine::OutlinePanel(ppViewer1, sidePanel);
    thumbnails = new engine::ThumbnailStrip(ppViewer1, sidePanel);
    sidePanel->addTab(outline, QStringLiteral("Estrutura"));
    sidePanel->addTab(thumbnails, QStringLiteral("Páginas"));
    splitter->insertWidget(0, sidePanel);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({190, 750});
    sidePanel->setVisible(false);
    root->addWidget(splitter, 1);

    auto *panel1 = new QFrame(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setMinimumHeight(15);
    auto *p1 = new QHBoxLayout(panel1);
    p1->setContentsMargins(4, 0, 4, 0);
    L_Status = new QLabel(QStringLiteral("..."), panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont sf = L_Status->font();
    sf.setBold(true);
    L_Status->setFont(sf);
    p1->addWidget(L_Status);
    root->addWidget(panel1);

    // The page box is the first control to take the focus.
    setTabOrder(NumEdit1, AdrockComboBox1);
    setTabOrder(AdrockComboBox1, edtLocalizar);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto addItem = [this](const char *name, const QString &caption, const QKeySequence &shortcut, auto slot) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WindowShortcut); // the menu's shortcuts work anywhere in the window
        connect(a, &QAction::triggered, this, slot);
        PopupMenu1->addAction(a);
        addAction(a);
    };
    addItem("Imprime1", QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { B_Imprime->click(); });
    addItem("Exporta1", QStringLiteral("Exporta"), QKeySequence(Qt::CTRL | Qt::Key_E), [this] { B_Exporta->click(); });
    PopupMenu1->addSeparator();
    addItem("Irparapgina1", QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G),
            [this] { NumEdit1->setFocus(Qt::ShortcutFocusReason); });
    addItem("Zoom1", QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z),
            [this] { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); });
    PopupMenu1->addSeparator();
    addItem("Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape), [this] { B_Sair->click(); });
    // Esc is left to the focused control first (see eventFilter): an open pop-up (the zoom
    // list, a menu) takes it for itself and closes, not the window.
    findChild<QAction *>(QStringLiteral("Sair1"))->setShortcutContext(Qt::WidgetShortcut);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    connect(NumEdit1, &TNumEdit::entered, this, &TCF_Preview7::NumEdit1Enter);
    connect(NumEdit1, &TNumEdit::exited, this, [this] { runHandler([this] { NumEdit1Exit(); }, this); });
    connect(NumEdit1, &TNumEdit::keyDown, this, &TCF_Preview7::NumEdit1KeyDown);
    connect(AdrockComboBox1, &QComboBox::activated, this, &TCF_Preview7::AdrockComboBox1Change);
    connect(ppViewer1, &engine::ReportViewer::pageChanged, this, [this](int page) { NumEdit1->setValue(page); });
    connect(ppViewer1, &engine::ReportViewer::statusChanged, L_Status, &QLabel::setText);
    connect(ppViewer1, &engine::ReportViewer::generationFailed, this, [this](const QString &message) {
        m_executed = false; // the next entry into the page box generates again
        showError(message, this);
    });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { runHandler([this] { ppViewer1->firstPage(); }, this); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { runHandler([this] { ppViewer1->priorPage(); }, this); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { runHandler([this] { ppViewer1->nextPage(); }, this); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { runHandler([this] { ppViewer1->lastPage(); }, this); });
    connect(B_Imprime, &QToolButton::clicked, this, [this] { runHandler([this] { B_ImprimeClick(); }, this); });
    connect(B_Sair, &QToolButton::clicked, this, &TCF_Preview7::B_SairClick);
    connect(B_Exporta, &QToolButton::clicked, this, [this] { runHandler([this] { ExportaClick(); }, this); });
    connect(edtLocalizar, &QLineEdit::returnPressed, this, [this] { ppViewer1->findNext(edtLocalizar->text()); });
    connect(findNext, &QToolButton::clicked, this, [this] { ppViewer1->findNext(edtLocalizar->text()); });
    connect(findPrev, &QToolButton::clicked, this, [this] { ppViewer1->findPrevious(edtLocalizar->text()); });
}

void TCF_Preview7::setOutlineVisible(bool visible)
{
    m_outline = visible;
    sidePanel->setTabVisible(sidePanel->indexOf(outline), visible);
    sidePanel->setVisible(m_outline || m_thumbnails);
}

void TCF_Preview7::setThumbnailsVisible(bool visible)
{
    m_thumbnails = visible;
    sidePanel->setTabVisible(sidePanel->indexOf(thumbnails), visible);
    sidePanel->setVisible(m_outline || m_thumbnails);
}

void TCF_Preview7::Execute(engine::Report *report)
{
    ppViewer1->setReport(report);
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TCF_Preview7::showEvent(QShowEvent *event)
{
    // Every control, also one added after construction, lets the window's shortcuts through.
    for (QWidget *control : findChildren<QWidget *>())
        control->installEventFilter(this);
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

bool TCF_Preview7::eventFilter(QObject *watched, QEvent *event)
{
    // The page box holds the focus most of the time: a click into it selects its number,
    // so the page typed next replaces it (a drag still selects what it covers).
    if (watched == NumEdit1 && event->type() == QEvent::MouseButtonRelease && !NumEdit1->hasSelectedText())
        NumEdit1->selectAll();
    // Esc closes the window from every control, unless a pop-up is open: that one closes.
    if (event->type() == QEvent::KeyPress && !QApplication::activePopupWidget()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            B_Sair->click();
            return true;
        }
    }
    // Ctrl+A would type character 1, which the page box refuses with a beep.
    if (watched == NumEdit1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::SelectAll)) {
        NumEdit1->selectAll();
        return true;
    }
    // A line edit claims Ctrl+Z (undo) before shortcuts are looked up, and the page box
    // has the focus most of the time: a key that is one of the window's shortcuts is
    // left to the shortcut.
    if (event->type() == QEvent::ShortcutOverride && !QApplication::activePopupWidget()) {
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        for (const QAction *action : actions()) {
            if (action->isEnabled() && action->shortcuts().contains(pressed)) {
                event->ignore();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TCF_Preview7::FormShow()
{
    m_executed = false;
    // Selecting by program does not run the zoom handler: the viewer starts at page width.
    const QSignalBlocker block(AdrockComboBox1);
    AdrockComboBox1->setCurrentIndex(0);
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TCF_Preview7::NumEdit1Enter()
{
    if (m_executed)
        return;
    runHandler(
        [this] {
            ppViewer1->generate();
            m_executed = true;
        },
        this);
}

void TCF_Preview7::NumEdit1Exit()
{
    // Whatever was typed (a page past the end, a negative one, pasted text), the box
    // ends up showing the page on screen.
    const auto showPageOnScreen = qScopeGuard([this] { NumEdit1->setValue(ppViewer1->absolutePageNo()); });
    // The box's value converted to a whole number; too large for 32 bits is the conversion error.
    const double value = NumEdit1->Value();
    const double whole = std::trunc(value);
    if (whole > double(std::numeric_limits<qint32>::max()) || whole < double(std::numeric_limits<qint32>::min()))
        throw std::runtime_error(
            QStringLiteral("'%1' não é um valor inteiro válido").arg(QString::number(whole, 'f', 0)).toStdString());
    ppViewer1->gotoPage(int(whole));
}

void TCF_Preview7::NumEdit1KeyDown(QKeyEvent *event)
{
    QScrollBar *v = ppViewer1->verticalScrollBar();
    QScrollBar *h = ppViewer1->horizontalScrollBar();
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrlAlone = mods == Qt::ControlModifier;
    runHandler(
        [&] {
            switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter: NumEdit1Exit(); break;
            case Qt::Key_PageUp:
                if (v->value() != 0) {
                    v->setValue(v->value() - 10 * v->singleStep());
                } else if (ppViewer1->absolutePageNo() > 1) {
                    ppViewer1->priorPage();
                    v->setValue(v->maximum());
                }
                break;
            case Qt::Key_PageDown:
                if (v->value() == v->maximum()) {
                    if (ppViewer1->absolutePageNo() < ppViewer1->pageCount() || ppViewer1->isGenerating()) {
                        ppViewer1->nextPage();
                        v->setValue(0);
                    }
                } else {
                    v->setValue(v->value() + 10 * v->singleStep());
                }
                break;
            case Qt::Key_End:
                if (ctrlAlone)
                    ppViewer1->lastPage();
                else
                    v->setValue(v->maximum());
                break;
            case Qt::Key_Home:
                if (ctrlAlone)
                    ppViewer1->firstPage();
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
    const QString entry = AdrockComboBox1->currentText();
    if (entry == QStringLiteral("Largura da Página"))
        ppViewer1->setZoomMode(engine::ReportViewer::ZoomMode::PageWidth);
    else if (entry == QStringLiteral("Página Inteira"))
        ppViewer1->setZoomMode(engine::ReportViewer::ZoomMode::WholePage);
    else if (entry == QStringLiteral("Tamanho Normal"))
        ppViewer1->setZoomPercentage(100);
    else if (entry.endsWith(QLatin1Char('%')))
        ppViewer1->setZoomPercentage(entry.chopped(1).toInt());
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TCF_Preview7::B_ImprimeClick()
{
    if (!ppViewer1->document()) {
        ppViewer1->generate();
        m_executed = true;
    }
    ppViewer1->finishGeneration();
    const auto document = ppViewer1->document();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Report"));
    PrintDialogRequest request;
    request.pageRangeEnabled = true;
    request.minPage = 1;
    request.maxPage = document->pageCount();
    if (!execPrintDialog(printer, this, request))
        return;
    engine::print(*document, printer, 0, 0, m_author, documentTitle());
}

void TCF_Preview7::B_SairClick() { close(); }

void TCF_Preview7::setWorkbookExporter(std::function<void(const QString &path)> exporter)
{
    m_workbookExporter = std::move(exporter);
}

void TCF_Preview7::setDocumentAuthor(const QString &author) { m_author = author; }

void TCF_Preview7::setExportBaseName(const QString &baseName) { m_exportBaseName = baseName; }

QString TCF_Preview7::exportBaseName(const QString &report, const QString &line, const QDate &date)
{
    QString safeLine;
    for (const QChar c : line.trimmed()) {
        const bool keep = c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.');
        if (keep)
            safeLine += c;
        else if (!safeLine.endsWith(QLatin1Char('_')))
            safeLine += QLatin1Char('_');
    }
    safeLine.replace(QStringLiteral("_-_"), QStringLiteral("-")); // "Abate Bovinos - Linha 1"
    while (safeLine.endsWith(QLatin1Char('_')))
        safeLine.chop(1);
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
    if (!ppViewer1->document()) {
        ppViewer1->generate();
        m_executed = true;
    }
    ppViewer1->finishGeneration();
    const auto document = ppViewer1->document();
    if (!document || !document->isComplete())
        throw std::runtime_error("O relatório não foi gerado por inteiro: nada foi exportado.");

    enum class Kind { Workbook, Pdf, PdfA };
    QStringList filters;
    QList<Kind> kinds;
    if (m_workbookExporter) {
        filters << QStringLiteral("Planilha do Excel (*.xlsx)");
        kinds << Kind::Workbook;
    }
    filters << QStringLiteral("PDF (*.pdf)") << QStringLiteral("PDF/A-1b para arquivamento (*.pdf)");
    kinds << Kind::Pdf << Kind::PdfA;
    // The folder of the last export, for the library's whole session.
    static QString lastFolder = [] {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return QDir(documents).exists() ? documents : QDir::homePath();
    }();
    const QString baseName = m_exportBaseName.isEmpty() ? QStringLiteral("Report") : m_exportBaseName;
    const QString firstSuffix = kinds.constFirst() == Kind::Workbook ? QStringLiteral(".xlsx") : QStringLiteral(".pdf");
    const QString suggested = lastFolder.isEmpty() ? QString() : QDir(lastFolder).filePath(baseName + firstSuffix);
    int chosen = 0;
    QString path = getSaveFileName(this, QStringLiteral("Exporta"), suggested, filters, &chosen);
    if (path.isEmpty())
        return;
    lastFolder = QFileInfo(path).absolutePath();
    const Kind kind = kinds.value(chosen, kinds.constFirst());
    if (QFileInfo(path).suffix().isEmpty())
        path += kind == Kind::Workbook ? QStringLiteral(".xlsx") : QStringLiteral(".pdf");
    if (kind == Kind::Workbook) {
        m_workbookExporter(path);
    } else {
        engine::PdfOptions options;
        options.title = documentTitle();
        options.author = m_author;
        options.archival = kind == Kind::PdfA;
        engine::exportPdf(*document, path, options);
    }
    L_Status->setText(QStringLiteral("Exportado: %1").arg(path));
}

} // namespace voran::framework
