// voran-sql --db PATH [--user U --password P [--company N]] STATEMENT...
// Runs Oracle SQL statements in one session on an embedded database; with a user, the
// session is opened and set up exactly as the library's DBSyncXE does it.
#include "library/U_Global_Library.h"
#include "library/connectiontext.h"
#include "library/lifecycle.h"
#include "library/session.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

namespace {

const char kUsage[] = "usage: voran-sql --db PATH [--user U --password P [--company N]] STATEMENT...\n";

void write(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

struct Options
{
    QString db, user, password, company;
    bool hasUser = false, hasPassword = false, hasCompany = false;
    QStringList statements;
};

// Returns an error text, "" when the arguments are usable.
QString parse(const QStringList &args, Options &o)
{
    int i = 1;
    for (; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&](QString &into, bool *seen) -> QString {
            if (i + 1 >= args.size())
                return a + QStringLiteral(" needs a value");
            into = args[++i];
            if (seen)
                *seen = true;
            if (into.contains(QLatin1Char('\r')) || into.contains(QLatin1Char('\n')))
                return a + QStringLiteral(" must be a single line");
            return QString();
        };
        QString err;
        if (a == QLatin1String("--db"))
            err = value(o.db, nullptr);
        else if (a == QLatin1String("--user"))
            err = value(o.user, &o.hasUser);
        else if (a == QLatin1String("--password"))
            err = value(o.password, &o.hasPassword);
        else if (a == QLatin1String("--company"))
            err = value(o.company, &o.hasCompany);
        else if (a == QLatin1String("--")) {
            ++i;
            break;
        } else if (a.startsWith(QLatin1String("--")))
            err = QStringLiteral("unknown option ") + a;
        else
            break;
        if (!err.isEmpty())
            return err;
    }
    o.statements = args.mid(i);
    if (o.db.isEmpty())
        return QStringLiteral("--db is required");
    if (o.hasUser != o.hasPassword)
        return QStringLiteral("--user and --password go together");
    if (o.hasCompany && !o.hasUser)
        return QStringLiteral("--company needs --user");
    return QString();
}

void printRows(voran::db::DataSet &rows)
{
    QStringList cells;
    for (int f = 0; f < rows.fieldCount(); ++f)
        cells << rows.field(f).name;
    write(stdout, cells.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    for (rows.first(); !rows.eof(); rows.next()) {
        cells.clear();
        for (int f = 0; f < rows.fieldCount(); ++f)
            cells << rows.value(f).toString(); // canonical: NULL "", C-locale numbers, ISO date-times
        write(stdout, cells.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Options options;
    const QString usageError = parse(app.arguments(), options);
    if (!usageError.isEmpty()) {
        write(stderr, QStringLiteral("voran-sql: ") + usageError + QLatin1Char('\n'));
        std::fputs(kUsage, stderr);
        return 2;
    }

    voran::library::initialise();
    voran::library::TGlobal_Library module;
    voran::db::Connection plain;
    voran::db::Connection *connection = &plain;
    try {
        const QString server = QStringLiteral("sqlite:") + options.db;
        if (options.hasUser) {
            QStringList lines{QStringLiteral("SERVER NAME=") + server, QStringLiteral("USER NAME=") + options.user,
                              QStringLiteral("PASSWORD=") + options.password};
            if (options.hasCompany)
                lines << QStringLiteral("DEFAULT COMPANY=") + options.company;
            voran::library::connectSession(module.DBXConnection,
                                           voran::library::ConnectionText::parse(lines.join(QLatin1Char('\n'))));
            connection = &module.DBXConnection;
        } else {
            plain.setParam(QStringLiteral("Database"), server);
            plain.open();
        }
        for (const QString &statement : options.statements) {
            voran::db::Query query(*connection);
            query.setSql(statement);
            voran::db::DataSet rows = query.open();
            if (rows.fieldCount() > 0)
                printRows(rows);
            std::fflush(stdout);
        }
    } catch (const std::exception &e) {
        std::fflush(stdout);
        write(stderr, QStringLiteral("voran-sql: ") + QString::fromUtf8(e.what()) + QLatin1Char('\n'));
        return 1;
    }
    return 0;
}
