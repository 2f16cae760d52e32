#include "lifecycle.h"

#include "session/U_Global_Library.h"

#include "platform/db/formatsettings.h"

#include "platform/suitedb/suitedb.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

#include <clocale>
#include <stdexcept>
#include <string>

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
#    include <dlfcn.h>
#endif

namespace voran::app {

namespace {

struct State
{
    WindowFactories factories;
    bool initialised = false;
    QApplication *ownedApplication = nullptr;
    QPointer<QWidget> applicationWindow;
    QPointer<QWidget> pesquisaGlobal7;
    QPointer<QWidget> pesquisaGlobal7Report;
    QPointer<QTranslator> qtTranslator; // Qt's own dialogs in Portuguese, ours to remove
};

State &state()
{
    static State s;
    return s;
}

void setLibraryFormats()
{
    FormatSettings &f = FormatSettings::library();
    f.shortDateFormat = QStringLiteral("dd/MM/yyyy");
    f.decimalSeparator = QLatin1Char(',');
    f.thousandSeparator = QLatin1Char('.');
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// Qt ends the whole process (abort) when its platform cannot reach the display, so an
// X display is tried first with the same library and rules Qt's xcb platform uses.
// Only a platform that is plainly xcb is tried; any other choice is left to Qt.
void requireReachableDisplay()
{
    const QString chosen = qEnvironmentVariable("QT_QPA_PLATFORM");
    const QString platform = chosen.section(QLatin1Char(':'), 0, 0).trimmed();
    if (!platform.isEmpty() && platform != QLatin1String("xcb"))
        return;
    const QString display = qEnvironmentVariable("DISPLAY");
    if (platform.isEmpty() && display.isEmpty())
        return; // no display at all: drawn off screen (below), or Wayland
    const QString where = display.isEmpty() ? QStringLiteral("(vazio)") : display;
    void *xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb)
        throw std::runtime_error(QStringLiteral("Não foi possível abrir o display \"%1\" (DISPLAY): a biblioteca "
                                                "libxcb.so.1 não foi encontrada.")
                                     .arg(where)
                                     .toStdString());
    using Connect = void *(*)(const char *, int *);
    using HasError = int (*)(void *);
    using Disconnect = void (*)(void *);
    const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    int failure = -1;
    if (connect && hasError && disconnect) {
        void *c = connect(nullptr, nullptr);
        failure = c ? hasError(c) : -1;
        if (c)
            disconnect(c); // a failed connection is an object too, freed the same way
    }
    // Not unloaded: Qt's xcb platform needs the library next anyway.
    if (failure != 0)
        throw std::runtime_error(QStringLiteral("Não foi possível conectar ao display \"%1\" (DISPLAY); as janelas "
                                                "da biblioteca não podem ser abertas. Confira a variável DISPLAY.")
                                     .arg(where)
                                     .toStdString());
}
#endif

// Restores the C library's locale when it leaves: QApplication sets it from the
// environment (setlocale(LC_ALL, "")), which would change the host's printf and strtod.
class HostCLocale
{
public:
    HostCLocale()
    {
        const char *current = std::setlocale(LC_ALL, nullptr);
        m_saved = current ? current : "C";
    }
    ~HostCLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
    HostCLocale(const HostCLocale &) = delete;
    HostCLocale &operator=(const HostCLocale &) = delete;

private:
    std::string m_saved;
};

void ensureApplication()
{
    if (QCoreApplication::instance()) {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            throw std::runtime_error("O programa hospedeiro criou um QCoreApplication sem janelas; "
                                     "as janelas da biblioteca precisam de um QApplication.");
        return;
    }
    // Qt keeps pointers to argc/argv for the application's whole life.
    static int argc = 1;
    static char arg0[] = "voran_reports";
    static char optPlatform[] = "-platform";
    static char offscreen[] = "offscreen";
    static char *argv[] = {arg0, optPlatform, offscreen, nullptr};
    argc = 1;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Without any display Qt would abort the host; draw off screen instead.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        argc = 3;
    requireReachableDisplay();
#endif
    const HostCLocale hostLocale;
    state().ownedApplication = new QApplication(argc, argv);
}

} // namespace

bool installQtTranslations(const QString &directory)
{
    State &s = state();
    if (s.qtTranslator || !QCoreApplication::instance())
        return bool(s.qtTranslator);
    // A host that already translates Qt's dialogs keeps its own translation.
    if (QCoreApplication::translate("QPlatformTheme", "Cancel") != QLatin1String("Cancel"))
        return false;
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString dir = directory.isNull() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : directory;
    if (!translator->load(QStringLiteral("qtbase_pt_BR"), dir) || !QCoreApplication::installTranslator(translator)) {
        delete translator; // no file: Qt's dialogs stay in English
        return false;
    }
    s.qtTranslator = translator;
    return true;
}

QWidget *createWindow(WindowFactory factory, const char *className)
{
    if (!factory)
        throw std::logic_error(std::string("Nenhuma fábrica de janela instalada para ") + className + ".");
    QWidget *window = factory(state().applicationWindow);
    if (!window)
        throw std::logic_error(std::string("A fábrica de janela não criou a janela ") + className + ".");
    if (!window->isWindow())
        window->setWindowFlag(Qt::Window, true);
    return window;
}

void setWindowFactories(const WindowFactories &factories) { state().factories = factories; }
const WindowFactories &windowFactories() { return state().factories; }

void initialise()
{
    State &s = state();
    if (s.initialised)
        return;
    s.initialised = true;
    setLibraryFormats();
    suitedb::registerEmbeddedExtension();
}

void startUp()
{
    initialise();
    State &s = state();
    ensureApplication();
    installQtTranslations();
    if (!s.applicationWindow) {
        auto *window = new QWidget;
        window->setObjectName(QStringLiteral("Application"));
        window->setAttribute(Qt::WA_DontShowOnScreen, true);
        s.applicationWindow = window;
    }
    if (!session::Global_Library)
        session::Global_Library = new session::TGlobal_Library(s.applicationWindow);
    if (!s.pesquisaGlobal7)
        s.pesquisaGlobal7 = createWindow(s.factories.pesquisaGlobal7, "TF_PesquisaGlobal7");
    if (!s.pesquisaGlobal7Report)
        s.pesquisaGlobal7Report = createWindow(s.factories.pesquisaGlobal7Report, "TF_PesquisaGlobal7Report");
    setLibraryFormats();
}

bool isStarted() { return session::Global_Library != nullptr; }

void LibExit()
{
    State &s = state();
    const bool hasApplication = QCoreApplication::instance() != nullptr;
    if (hasApplication)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete s.pesquisaGlobal7.data();
    delete s.pesquisaGlobal7Report.data();
    // The report windows still open (modeless ones) go before the connection their
    // statements use.
    QWidget *window = s.applicationWindow.data();
    if (window) {
        QList<QPointer<QWidget>> open;
        for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            open << child;
        for (const QPointer<QWidget> &child : open)
            delete child.data();
    }
    delete session::Global_Library;
    session::Global_Library = nullptr;
    delete window;
    delete s.qtTranslator.data(); // its code leaves with the library; the host's app stays
    if (hasApplication)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (s.ownedApplication) {
        delete s.ownedApplication;
        s.ownedApplication = nullptr;
    }
}

bool ownsApplication() { return state().ownedApplication != nullptr; }
QWidget *applicationWindow() { return state().applicationWindow; }
QWidget *F_PesquisaGlobal7() { return state().pesquisaGlobal7; }
QWidget *F_PesquisaGlobal7Report() { return state().pesquisaGlobal7Report; }

} // namespace voran::app
