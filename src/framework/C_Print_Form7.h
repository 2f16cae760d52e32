#pragma once

#include "C_Global_Form7.h"

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPrinter;
class QToolButton;

namespace voran::engine {
class Report;
}

namespace voran::framework {

// Base of the report parameter windows: Visualiza / Imprime / Sair on the tool bar and
// the guard through which the two action buttons run the derived window's handler.
//
// A derived window hooks in by overriding B_VisualizaClick and/or B_ImprimeClick, or by
// binding another handler with bindVisualizaClick / bindImprimeClick (typically in its
// constructor). The handler receives the pressed button as sender, so one handler can
// serve both buttons. A button left alone keeps the base's empty handler.
//
// Every click (mouse, Alt accelerator, menu item) first takes the focus off the current
// field, so its exit handling runs; a click that arrives while a handler is still
// running is dropped silently; an error ending a handler is shown in the standard error
// box and the window stays usable.
class TCF_Print_Form7 : public TCF_Global_Form7
{
    Q_OBJECT
public:
    using ClickHandler = std::function<void(QObject *sender)>;

    explicit TCF_Print_Form7(QWidget *parent = nullptr);
    ~TCF_Print_Form7() override;

    QToolButton *B_Visualiza() const;
    QToolButton *B_Imprime() const;
    QToolButton *B_Sair() const;
    // Built but not attached to the window: neither it nor its shortcuts are active
    // unless a derived window attaches it.
    QMenu *Print_PopupMenu() const;

    // Replaces the handler a button runs behind the guard.
    void bindVisualizaClick(ClickHandler handler);
    void bindImprimeClick(ClickHandler handler);

    // Opens the print set-up dialog (page range enabled); nothing on these windows is
    // bound to it.
    void B_ConfiguraClick(QObject *sender);
    // The printer PrintDialog1 configures, created on first use.
    QPrinter *PrintDialog1Printer();

    // Shows report in a new preview window owned by this window's owner (the library's
    // application window), modally; returns when the user closes it, and releases the
    // preview once control is back in the event loop, also when previewing failed.
    // Errors go on to the caller.
    void Preview(QObject *sender, engine::Report &report);

protected:
    virtual void B_VisualizaClick(QObject *sender);
    virtual void B_ImprimeClick(QObject *sender);
    void B_SairClick(QObject *sender);

    void Visualiza1Click(QObject *sender);
    void Imprime1Click(QObject *sender);
    void Sair1Click(QObject *sender);

private:
    void FormCreate();
    void ExecutaVisualiza(QObject *sender);
    void ExecutaImprime(QObject *sender);
    void executaGuardado(const ClickHandler &handler, QObject *sender);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace voran::framework
