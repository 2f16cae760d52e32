/*
 * Creates the two search dialogs on the session's connection, and keeps a function pointer through
 * which callers reach the shared report dialog.
 */
#include "windowfactories.h"

#include "C_PesquisaGlobal7.h"
#include "C_PesquisaGlobal7Report.h"

#include "session/U_Global_Library.h"

#include "platform/db/error.h"

// The library creates both dialogs at start-up, after Global_Library, on its connection.
namespace voran::search {

namespace {

db::Connection &dialogConnection()
{
    // Checked here so that creating a dialog too early gives a readable error instead of a null
    // dereference.
    if (!session::Global_Library)
        throw db::Error(QStringLiteral("Global_Library não foi criado."));
    return session::Global_Library->DBXConnection;
}

SharedDialogSource &sharedSource()
{
    static SharedDialogSource source = nullptr;
    return source;
}

} // namespace

QWidget *newTF_PesquisaGlobal7(QWidget *owner) { return new TF_PesquisaGlobal7(dialogConnection(), owner); }

QWidget *newTF_PesquisaGlobal7Report(QWidget *owner) { return new TF_PesquisaGlobal7Report(dialogConnection(), owner); }

void setSharedReportDialogSource(SharedDialogSource source) { sharedSource() = source; }

// The source is asked on each call and its answer is not kept, so a dialog destroyed later is not
// remembered here.
QWidget *sharedReportDialog() { return sharedSource() ? sharedSource()() : nullptr; }

} // namespace voran::search
