// Qt's own dialogs in the library's language, without overriding a host's translation.
#include "tools.h"

#include "app/lifecycle.h"
#include "app/startlibrary.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

using namespace voran;

namespace {

// The lookup runs anew on each call, so the result shows which translators are installed at that
// moment: the source text, the library's text or the host's.
QString cancel() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }
QString print() { return QCoreApplication::translate("QPrintDialog", "Print"); }

// A host that translates Qt's strings into a language of its own.
class HostTranslator : public QTranslator
{
public:
    // Nothing is loaded from a .qm file here, so the base class would call this translator empty,
    // and Qt reports installing an empty translator as a failure.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (QLatin1String(context) == QLatin1String("QPlatformTheme") && QLatin1String(source) == QLatin1String("Cancel"))
            return QStringLiteral("Anular");
        // A null string means "not translated here": Qt goes on to the next translator and in the
        // end shows the source text.
        return {};
    }
};

bool haveQtPortuguese()
{
    return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_pt_BR.qm"));
}

} // namespace

TEST(QtTranslations, MissingFileLeavesQtDialogsAsTheyAre)
{
    EXPECT_FALSE(app::installQtTranslations(QStringLiteral("/nonexistent/translations")));
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
}

TEST(QtTranslations, StartUpOnTheHostsApplicationTranslatesQtDialogsUntilLibExit)
{
    if (!voran::test::installed(haveQtPortuguese(), QStringLiteral("qtbase_pt_BR.qm")))
        GTEST_SKIP() << "qtbase_pt_BR.qm is not installed (qt6-translations-l10n)";
    app::startLibrary();
    app::startUp();
    EXPECT_EQ(cancel(), QStringLiteral("Cancelar"));
    EXPECT_EQ(print(), QStringLiteral("Imprimir"));
    app::startUp(); // again: still one translation, still Portuguese
    EXPECT_EQ(cancel(), QStringLiteral("Cancelar"));
    // Also keeps the Portuguese texts out of later tests in the same process.
    app::LibExit();
    EXPECT_EQ(cancel(), QStringLiteral("Cancel")) << "the library's translation leaves with it";
}

TEST(QtTranslations, HostsOwnTranslationOfQtIsKept)
{
    if (!voran::test::installed(haveQtPortuguese(), QStringLiteral("qtbase_pt_BR.qm")))
        GTEST_SKIP() << "qtbase_pt_BR.qm is not installed (qt6-translations-l10n)";
    // Installed before start-up, so that startUp() meets a translation already in place.
    HostTranslator host;
    QCoreApplication::installTranslator(&host);
    app::startLibrary();
    app::startUp();
    EXPECT_EQ(cancel(), QStringLiteral("Anular"));
    // The host has no text for "Print", so a library translator installed beside it would show
    // through here as "Imprimir".
    EXPECT_EQ(print(), QStringLiteral("Print")) << "no translation of the library's mixed into the host's";
    app::LibExit();
    QCoreApplication::removeTranslator(&host);
}
