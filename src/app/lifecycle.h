#pragma once

#include <QString>

class QWidget;

// The library's life: non-visual initialisation at load, start-up on the first export
// that needs windows, LibExit. Everything on the host's user-interface thread.
namespace voran::app {

using WindowFactory = QWidget *(*)(QWidget *owner);

struct WindowFactories
{
    WindowFactory pesquisaGlobal7 = nullptr;
    WindowFactory pesquisaGlobal7Report = nullptr;
    WindowFactory rMapeamentoCamaraResfriamentoV6 = nullptr;
    WindowFactory rMapaRegistroPHV6 = nullptr;
};
void setWindowFactories(const WindowFactories &factories);
const WindowFactories &windowFactories();
// A window from factory, owned by the application window and made top-level.
QWidget *createWindow(WindowFactory factory, const char *className);

// Load-time work, no window and no database: the library-wide format settings and the
// embedded database's suite extension. Idempotent.
void initialise();

// Creates, when missing and in this order: the QApplication (only when the host has
// none), the hidden application window that owns the library's windows, Global_Library,
// F_PesquisaGlobal7 and F_PesquisaGlobal7Report; then sets the short date format.
void startUp();
bool isStarted();

// Gives Qt's own dialogs (print, page set-up, file choice) Brazilian Portuguese: loads
// qtbase_pt_BR from `directory` (default: Qt's translations) into the application,
// once, unless the host already translates them. A missing file is no error: the
// dialogs stay in English. startUp() calls it; LibExit() removes it. Returns whether
// the library's translation is in place.
bool installQtTranslations(const QString &directory = QString());

// Destroys F_PesquisaGlobal7, F_PesquisaGlobal7Report, the library's remaining windows,
// Global_Library (closing the session) and the QApplication if the library created it.
// A later DBSyncXE starts the library again; until then the other exports fail with a
// clear error and create nothing.
void LibExit();

bool ownsApplication();
QWidget *applicationWindow(); // null before start-up

// The two search dialogs created at start-up (null before it and after LibExit).
QWidget *F_PesquisaGlobal7();
QWidget *F_PesquisaGlobal7Report();

} // namespace voran::app
