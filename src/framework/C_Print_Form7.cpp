/*
 * Builds a parameter window whose two action buttons run handlers supplied by a derived window. A
 * click, or a menu action that clicks the button, goes through executaGuardado, which takes the
 * focus off the current field, drops the call if a handler is already running and then runs the
 * stored handler. One flag covers both buttons, so a running preview also holds back printing.
 * Preview blocks until its window closes, so a handler that calls it keeps the flag set all that
 * time.
 */
#include "C_Print_Form7.h"

#include "U_Preview7.h"

#include "ui_C_Print_Form7.h"
#include "platform/uiseam/uiseam.h"

#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QScopeGuard>

namespace voran::framework {

using uiseam::execPrintDialog;
using uiseam::PrintDialogRequest;
using uiseam::runHandler;

// Separate from the base class's own d, which is private there and hidden by this one.
struct TCF_Print_Form7::Private
{
    Ui::TCF_Print_Form7_ToolBar ui;
    QMenu *popupMenu = nullptr;
    std::unique_ptr<QPrinter> printer;
    // True while either action button's handler runs.
    bool botaoClicado = false;
    ClickHandler eventoVisualizaFilho;
    ClickHandler eventoImprimeFilho;
};

TCF_Print_Form7::TCF_Print_Form7(QWidget *parent)
    : TCF_Global_Form7(parent)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("CF_Print_Form7"));
    setWindowTitle(QStringLiteral("Relatorio"));
    // CustomizeWindowHint drops the default title bar hints, so the window gets just those listed
    // here, without minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    resize(481, 199);

    d->ui.setupUi(ToolBar1());
    for (QToolButton *button : {d->ui.B_Visualiza, d->ui.B_Imprime, d->ui.B_Sair}) {
        QPalette p = button->palette();
        p.setColor(QPalette::ButtonText, QColor(0, 0, 128)); // navy
        button->setPalette(p);
    }

    d->popupMenu = new QMenu(this);
    d->popupMenu->setObjectName(QStringLiteral("Print_PopupMenu"));
    d->popupMenu->addAction(d->ui.Visualiza1);
    d->popupMenu->addAction(d->ui.Imprime1);
    d->popupMenu->addSeparator()->setObjectName(QStringLiteral("N2"));
    d->popupMenu->addAction(d->ui.Sair1);

    connect(d->ui.Visualiza1, &QAction::triggered, this, [this] { Visualiza1Click(d->ui.Visualiza1); });
    connect(d->ui.Imprime1, &QAction::triggered, this, [this] { Imprime1Click(d->ui.Imprime1); });
    connect(d->ui.Sair1, &QAction::triggered, this, [this] { Sair1Click(d->ui.Sair1); });
    connect(d->ui.B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(d->ui.B_Sair); });

    FormCreate();
}

// Defaulted here because unique_ptr needs the complete Private to delete it.
TCF_Print_Form7::~TCF_Print_Form7() = default;

QToolButton *TCF_Print_Form7::B_Visualiza() const { return d->ui.B_Visualiza; }
QToolButton *TCF_Print_Form7::B_Imprime() const { return d->ui.B_Imprime; }
QToolButton *TCF_Print_Form7::B_Sair() const { return d->ui.B_Sair; }
QMenu *TCF_Print_Form7::Print_PopupMenu() const { return d->popupMenu; }

void TCF_Print_Form7::FormCreate()
{
    // The stored handlers dispatch virtually when called, so an override in the derived
    // window is what runs; bind*Click replaces them outright.
    d->eventoVisualizaFilho = [this](QObject *sender) { B_VisualizaClick(sender); };
    d->eventoImprimeFilho = [this](QObject *sender) { B_ImprimeClick(sender); };
    connect(d->ui.B_Visualiza, &QToolButton::clicked, this, [this] { ExecutaVisualiza(d->ui.B_Visualiza); });
    connect(d->ui.B_Imprime, &QToolButton::clicked, this, [this] { ExecutaImprime(d->ui.B_Imprime); });
    d->botaoClicado = false;
}

// The button connections read this field at click time, so a later binding needs no reconnecting.
void TCF_Print_Form7::bindVisualizaClick(ClickHandler handler) { d->eventoVisualizaFilho = std::move(handler); }
void TCF_Print_Form7::bindImprimeClick(ClickHandler handler) { d->eventoImprimeFilho = std::move(handler); }

void TCF_Print_Form7::ExecutaVisualiza(QObject *sender) { executaGuardado(d->eventoVisualizaFilho, sender); }
void TCF_Print_Form7::ExecutaImprime(QObject *sender) { executaGuardado(d->eventoImprimeFilho, sender); }

void TCF_Print_Form7::executaGuardado(const ClickHandler &handler, QObject *sender)
{
    const ClickHandler run = handler; // the handler may rebind while it runs
    QPointer<TCF_Print_Form7> self(this);
    runHandler(
        [&] {
            // Leaving the field runs its exit handling before anything else.
            if (QWidget *field = focusWidget())
                field->clearFocus();
            // Tested after the focus change, so even a dropped click leaves the field.
            if (d->botaoClicado)
                return;
            d->botaoClicado = true;
            // Clears the flag also when the handler throws. If the handler destroyed the window,
            // self is null and d is gone too.
            const auto release = qScopeGuard([&] {
                if (self)
                    d->botaoClicado = false;
            });
            // An empty handler may be bound; the button then does nothing more.
            if (run)
                run(sender);
        },
        this);
}

void TCF_Print_Form7::B_VisualizaClick(QObject *) { }
void TCF_Print_Form7::B_ImprimeClick(QObject *) { }

void TCF_Print_Form7::B_SairClick(QObject *) { close(); }

// click() does nothing on a disabled button and otherwise emits clicked, so the menu follows the
// button's state and passes the same guard.
void TCF_Print_Form7::Visualiza1Click(QObject *) { d->ui.B_Visualiza->click(); }
void TCF_Print_Form7::Imprime1Click(QObject *) { d->ui.B_Imprime->click(); }
void TCF_Print_Form7::Sair1Click(QObject *) { d->ui.B_Sair->click(); }

QPrinter *TCF_Print_Form7::PrintDialog1Printer()
{
    if (!d->printer)
        d->printer = std::make_unique<QPrinter>();
    return d->printer.get();
}

void TCF_Print_Form7::B_ConfiguraClick(QObject *)
{
    PrintDialogRequest request;
    request.pageRangeEnabled = true;
    // The same printer object is passed each time. Nothing is printed here and the dialog's result
    // is not used.
    execPrintDialog(*PrintDialog1Printer(), this, request);
}

void TCF_Print_Form7::Preview(QObject *, engine::Report &report)
{
    // A QPointer because the owner may delete its child while the modal loop runs; the release
    // step then finds null and leaves it alone.
    QPointer<TCF_Preview7> preview = new TCF_Preview7(parentWidget());
    const auto release = qScopeGuard([&preview] {
        if (preview)
            preview->deleteLater();
    });
    preview->Execute(&report);
}

} // namespace voran::framework
