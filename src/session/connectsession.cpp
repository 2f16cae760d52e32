#include "connectsession.h"

#include "U_Global_Library.h"
#include "connectiontext.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"

#include <QFile>
#include <QFileInfo>

namespace voran::session {

namespace {

// The embedded engine would create a missing file and then fail far from the cause
// (no suite objects); a mistyped path is named instead.
void requireExistingEmbeddedFile(const QString &server)
{
    const auto embedded = db::embeddedPath(server);
    if (!embedded)
        return;
    const QString &path = *embedded;
    if (path.isEmpty())
        throw db::Error(QStringLiteral("SERVER NAME sem o caminho do banco de dados (esperado sqlite:<caminho>)."));
    if (!QFileInfo(path).isFile())
        throw db::Error(QStringLiteral("Arquivo de banco de dados não encontrado: %1").arg(path));
    // An empty or foreign file would fail at the role statement, which blames the role's
    // password; what is wrong is the file.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw db::Error(
            QStringLiteral("Não foi possível ler o arquivo de banco de dados %1: %2").arg(path, file.errorString()));
    const QByteArray header = file.read(16);
    if (header.isEmpty())
        throw db::Error(
            QStringLiteral("O arquivo de banco de dados %1 está vazio (0 bytes): não é um banco de dados da "
                           "suíte. Confira SERVER NAME ou crie o banco com voran-sampledb.")
                .arg(path));
    if (header != QByteArray("SQLite format 3\0", 16))
        throw db::Error(QStringLiteral("O arquivo %1 não é um banco de dados SQLite: não é um banco de dados da suíte. "
                                       "Confira SERVER NAME.")
                            .arg(path));
}

} // namespace

void connectSession(db::Connection &connection, const ConnectionText &text)
{
    const QString server = text.value(QStringLiteral("SERVER NAME"));
    // Without a server the Qt SQL backend would be chosen and blame its driver.
    if (text.isEmpty())
        throw db::Error(QStringLiteral("O texto de conexão está vazio: esperadas as linhas SERVER NAME=, USER NAME=, "
                                       "PASSWORD= e DEFAULT COMPANY=."));
    if (server.isEmpty())
        throw db::Error(
            QStringLiteral("O texto de conexão não informa o servidor: falta a linha SERVER NAME=<servidor> "
                           "(ou SERVER NAME=sqlite:<caminho>)."));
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
