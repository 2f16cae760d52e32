/*
 * Prepares the library's database session, hands it out and writes a text log. The TGlobal_Library
 * constructor installs a hook on each of its two connections, so this must happen before either is
 * opened. When DBXConnection connects, its hook enables the application role with a password from
 * the environment, runs the NLS procedure and sets the working company from the connection's
 * parameters. Other code gets that connection from mainConnection(), which throws unless the
 * global pointer is set and the connection is open.
 */
#include "U_Global_Library.h"

#include "platform/db/error.h"
#include "platform/db/formatsettings.h"
#include "platform/db/query.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(_WIN32)
#    include <windows.h>
#endif

namespace voran::session {

TGlobal_Library *Global_Library = nullptr;

namespace {

const char *const kRolePasswordSetting = "VORAN_ROLE_PASSWORD";

// SET ROLE takes no bind variables, so the password is vetted before it becomes text.
QString rolePassword()
{
    const QString password = qEnvironmentVariable(kRolePasswordSetting);
    if (password.isEmpty())
        throw db::Error(QStringLiteral("A senha do papel VORAN_USER não está configurada: defina %1.")
                            .arg(QLatin1String(kRolePasswordSetting)));
    // The password is later placed between double quotes in a statement, so a quote inside it
    // would end the text early. Testing for plain A to Z and 0 to 9 also refuses accented
    // capitals, which QChar::isUpper() would let through.
    for (QChar c : password)
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            throw db::Error(QStringLiteral("A configuração %1 deve conter apenas letras maiúsculas e dígitos.")
                                .arg(QLatin1String(kRolePasswordSetting)));
    return password;
}

void execute(db::Connection &connection, const QString &sql)
{
    db::Query query(connection);
    query.setSql(sql);
    query.execSql();
}

QString hostProgramFolder()
{
    // applicationDirPath() needs an application object, which a host that is not a Qt program may
    // not have; the code below then asks the system for the executable's path.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
#if defined(_WIN32)
    wchar_t exe[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, exe, DWORD(sizeof exe / sizeof exe[0]));
    // On a path too long for the buffer the call returns the full buffer size, here 1040 with
    // MAX_PATH at 260. Such a cut-off path is refused and the current folder is used.
    if (n > 0 && n < sizeof exe / sizeof exe[0])
        return QFileInfo(QString::fromWCharArray(exe, int(n))).absolutePath();
    return QDir::currentPath();
#else
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
#endif
}

// An embedded file without the suite fails the role statement first; the filter-list
// table every suite database has tells that apart from a wrong role password. (On
// Oracle the role may be what grants the table, so it is not asked there.)
void requireSuiteDatabase(db::Connection &connection)
{
    const auto path = db::embeddedPath(connection.param(QStringLiteral("Database")));
    if (!path)
        return;
    try {
        db::Query probe(connection);
        // The false condition means no row is counted, yet the statement still fails if the table
        // does not exist, which is all the probe asks.
        probe.setSql(QStringLiteral("SELECT COUNT(*) FROM VORAN.CLAUSULA_IN WHERE 1 = 0"));
        probe.open();
    } catch (const db::Error &) {
        throw db::Error(QStringLiteral("O arquivo %1 não contém o banco de dados da suíte (falta a tabela "
                                       "VORAN.CLAUSULA_IN). Confira SERVER NAME ou crie o banco com voran-sampledb.")
                            .arg(*path));
    }
}

} // namespace

TGlobal_Library::TGlobal_Library(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("Global_Library"));
    DBXConnection.setAfterConnect(&TGlobal_Library::DBXConnectionAfterConnect);
    SQLconectionThreads.setBeforeConnect([this](db::Connection &c) { SQLconectionThreadsBeforeConnect(c); });
    FormCreate();
}

TGlobal_Library::~TGlobal_Library()
{
    SQLconectionThreads.close();
    DBXConnection.close();
}

void TGlobal_Library::FormCreate() { SQLconectionThreads.close(); }

void TGlobal_Library::DBXConnectionAfterConnect(db::Connection &connection)
{
    // Read before any statement is sent, so a missing or malformed setting fails without touching
    // the session. After that each step runs only if the one before it succeeded.
    const QString password = rolePassword();
    try {
        // Quoted: an unquoted password must start with a letter, and the setting may
        // start with a digit. The content is capitals and digits only (rolePassword).
        execute(connection, QStringLiteral("SET ROLE VORAN_USER IDENTIFIED BY \"%1\"").arg(password));
    } catch (const db::Error &e) {
        // A driver may quote the statement in its message; the password never leaves here.
        QString message = e.message();
        message.replace(password, QStringLiteral("********"));
        // If the probe fails, its own error leaves from here in place of the role error. The
        // message below is therefore reached only when the database is not embedded or the table
        // does exist.
        requireSuiteDatabase(connection);
        throw db::Error(QStringLiteral("Não foi possível habilitar o papel VORAN_USER; confira a configuração %1. %2")
                            .arg(QLatin1String(kRolePasswordSetting), message));
    }
    execute(connection, QStringLiteral("BEGIN VORAN.SET_NLS_PARAMETERS; END;"));
    runSetEmpresa(connection, companyFromText(connection.param(QStringLiteral("DEFAULT COMPANY"))));
}

void TGlobal_Library::SQLconectionThreadsBeforeConnect(db::Connection &connection)
{
    connection.copyParamsFrom(DBXConnection);
    // Set after the copy, which could otherwise bring back DBXConnection's own value. The copy is
    // repeated at each connect, so later changes to DBXConnection's parameters are picked up.
    connection.setParam(QStringLiteral("EnableBCD"), QStringLiteral("False"));
}

double TGlobal_Library::companyFromText(const QString &text)
{
    bool ok = false;
    const double value = FormatSettings::library().parseFloat(text, &ok);
    // Unreadable text becomes company 0 instead of an exception, so a bad company parameter does
    // not by itself stop the set-up.
    return ok ? value : 0.0;
}

void TGlobal_Library::runSetEmpresa(db::Connection &connection, double codigo_empresa)
{
    db::Query query(connection);
    query.setSql(QStringLiteral("BEGIN VORAN.PKG_VORAN.SET_EMPRESA(:empresa); END;"));
    query.setParam(QStringLiteral("empresa"), db::Value::fromDouble(codigo_empresa));
    query.execSql();
}

// Lasts only for the current session: a reconnection runs the set-up again and returns to the
// company in "DEFAULT COMPANY".
void TGlobal_Library::SetEmpresa(double codigo_empresa) { runSetEmpresa(DBXConnection, codigo_empresa); }

void TGlobal_Library::SaveLog(const QString &msg, const QString &Nome)
{
    // The result is dropped, so a log that cannot be written goes unnoticed by the caller.
    SaveLog(msg, Nome, hostProgramFolder() + QStringLiteral("/LogPDV"), QDateTime::currentDateTime());
}

bool TGlobal_Library::SaveLog(const QString &msg, const QString &Nome, const QString &folder, const QDateTime &now)
{
    if (!QDir().mkpath(folder))
        return false;
    const QString base = Nome.isEmpty() ? QStringLiteral("Notificacoes_") : Nome;
    QFile file(QDir(folder).filePath(base + now.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".txt")));
    // Binary: the same \n line ends on Windows as on Linux (text mode would write \r\n).
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QString text;
    // The match is case-sensitive and may fall anywhere in the message. INICIO is tested first, so
    // a message holding both words gets one line end. Neither marker line gets a time stamp, and
    // the empty line after FIM sets one run apart from the next.
    if (msg.contains(QLatin1String("INICIO")))
        text = msg + QLatin1Char('\n');
    else if (msg.contains(QLatin1String("FIM")))
        text = msg + QStringLiteral("\n\n");
    else
        text = now.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral(" - ") + msg + QLatin1Char('\n');
    return file.write(text.toUtf8()) >= 0;
}

db::Connection &mainConnection()
{
    if (!Global_Library)
        throw db::Error(QStringLiteral("A biblioteca não foi iniciada: chame DBSyncXE primeiro."));
    if (!Global_Library->DBXConnection.isOpen())
        throw db::Error(QStringLiteral("A conexão com o banco de dados não está aberta: chame DBSyncXE primeiro."));
    // The reference points into Global_Library, so it must not be kept beyond that object's life.
    return Global_Library->DBXConnection;
}

} // namespace voran::session
