#include "C_PesquisaGlobal7.h"
#include "C_PesquisaGlobal7Report.h"

#include "library/U_Global_Library.h"
#include "library/windowfactories.h"

#include "platform/db/error.h"

// The library creates both dialogs at start-up, after Global_Library, on its connection.
namespace voran::library {

namespace {

db::Connection &dialogConnection()
{
    if (!Global_Library)
        throw db::Error(QStringLiteral("Global_Library não foi criado."));
    return Global_Library->DBXConnection;
}

} // namespace

QWidget *newTF_PesquisaGlobal7(QWidget *owner)
{
    return new search::TF_PesquisaGlobal7(dialogConnection(), owner);
}

QWidget *newTF_PesquisaGlobal7Report(QWidget *owner)
{
    return new search::TF_PesquisaGlobal7Report(dialogConnection(), owner);
}

} // namespace voran::library
