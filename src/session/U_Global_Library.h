#pragma once

#include "platform/db/connection.h"

#include <QDateTime>
#include <QObject>
#include <QString>

namespace voran::session {

// The session data module: owner of the library's database access. Every statement of
// the library runs on DBXConnection; each (re)connection of it runs the session set-up
// (application role, NLS procedure, working company) before open() returns.
// A plain QObject: it holds no widgets and is never shown.
class TGlobal_Library : public QObject
{
    Q_OBJECT
public:
    explicit TGlobal_Library(QObject *parent = nullptr);
    ~TGlobal_Library() override;

    db::Connection DBXConnection;
    // Second connection: kept closed; if opened it would take DBXConnection's
    // parameters with "EnableBCD" False and run no set-up.
    db::Connection SQLconectionThreads;

    // Runs the company statement on DBXConnection; "DEFAULT COMPANY" is left as it was.
    void SetEmpresa(double codigo_empresa);
    // Appends a line to <host program folder>/LogPDV/<Nome or "Notificacoes_">yymmdd.txt.
    void SaveLog(const QString &msg, const QString &Nome);

    // The session set-up, for any connection opened the library's way.
    static void DBXConnectionAfterConnect(db::Connection &connection);
    void SQLconectionThreadsBeforeConnect(db::Connection &connection);

    // The company text as the set-up reads it: the library's number format, 0 when
    // empty or not a number.
    static double companyFromText(const QString &text);
    // Runs the company statement on any open connection.
    static void runSetEmpresa(db::Connection &connection, double codigo_empresa);
    // SaveLog with its folder and clock given; false when nothing could be written.
    static bool SaveLog(const QString &msg, const QString &Nome, const QString &folder, const QDateTime &now);

private:
    void FormCreate();
};

// The module instance: created at start-up, destroyed by LibExit; null otherwise.
extern TGlobal_Library *Global_Library;

// Global_Library->DBXConnection; fails with a clear error (in Portuguese, as every
// message of the library) when the library has not started or the session is not open.
db::Connection &mainConnection();

} // namespace voran::session
