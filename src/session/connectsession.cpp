#include "connectsession.h"

#include "U_Global_Library.h"
#include "connectiontext.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"

#include <QFileInfo>

namespace voran::session {

namespace {

const QLatin1String kEmbeddedPrefix("sqlite:");

// The embedded engine would create a missing file and then fail far from the cause
// (no suite objects); a mistyped path is named instead.
void requireExistingEmbeddedFile(const QString &server)
{
    if (!server.startsWith(kEmbeddedPrefix))
        return;
    const QString path = server.mid(kEmbeddedPrefix.size());
    if (path.isEmpty())
        throw db::Error(QStringLiteral("SERVER NAME sem o caminho do banco de dados (esperado sqlite:<caminho>)."));
    if (!QFileInfo(path).isFile())
        throw db::Error(QStringLiteral("Arquivo de banco de dados não encontrado: %1").arg(path));
}

} // namespace

void connectSession(db::Connection &connection, const ConnectionText &text)
{
    const QString server = text.value(QStringLiteral("SERVER NAME"));
    requireExistingEmbeddedFile(server);
    // A second DBSyncXE: the new session is opened and set up beside the working one,
    // which a mistyped text therefore never loses.
    connection.reopen([&](db::Connection &fresh) {
        fresh.setParam(QStringLiteral("Database"), server);
        fresh.setParam(QStringLiteral("User_Name"), text.value(QStringLiteral("USER NAME")));
        fresh.setParam(QStringLiteral("Password"), text.value(QStringLiteral("PASSWORD")));
        fresh.setParam(QStringLiteral("DEFAULT COMPANY"), text.value(QStringLiteral("DEFAULT COMPANY")));
    });
}

} // namespace voran::session
