// voran-sql: an Oracle SQL shell on an embedded database, with the habits of sqlite3 and
// sqlplus. Statements come from the arguments, else from --file, else from standard
// input (a prompt with line editing when that is a terminal). With a user, the session
// is opened and set up exactly as the library's DBSyncXE does it.
#include "lineinput.h"
#include "scriptsplitter.h"

#include "session/U_Global_Library.h"
#include "session/connectiontext.h"
#include "app/startlibrary.h"
#include "session/connectsession.h"

#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/embeddedbackend.h"
#include "platform/db/query.h"
#include "tooling/toolpassword.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include <unistd.h>

#if defined(_WIN32)
#    include <fcntl.h>
#    include <io.h>
#    include <windows.h>
#endif

namespace {

const char kUsage[] =
    "usage: voran-sql --db PATH | --server S [--user U [--password-file F] [--company N]] [options] [STATEMENT...]\n";

const char kHelp[] = "Runs Oracle SQL on an embedded database (an SQLite file with Oracle semantics) or,\n"
                     "with --server, on a database server through the Qt SQL driver VORAN_SQL_DRIVER names.\n"
                     "\n"
                     "Statements come from the arguments; when there are none, from --file, else from\n"
                     "standard input. A ';' outside strings and comments ends a statement; a block that\n"
                     "begins with BEGIN or DECLARE ends at a line holding only '/'. On a terminal with no\n"
                     "statements given, an interactive prompt reads them (line editing and history;\n"
                     "'exit' or Ctrl-D leaves).\n"
                     "\n"
                     "  --db PATH          the database file; a path that does not exist becomes a new,\n"
                     "                     empty scratch database (said so on standard error)\n"
                     "  --server S         a server as the library's SERVER NAME takes it: an Oracle\n"
                     "                     connect identifier (driver VORAN_SQL_DRIVER, default QOCI)\n"
                     "                     or sqlite:PATH\n"
                     "  --user U           open a suite session as U, set up as the library does: role,\n"
                     "                     national-language settings, company; the password is asked\n"
                     "                     on a terminal unless one of these gives it:\n"
                     "  --password-file F  the first line of F\n"
                     "  --password P       P itself (any user of the machine can read it with ps)\n"
                     "  --company N        the session's working company\n"
                     "  --file F           read the statements from F\n"
                     "  --csv              rows as CSV (RFC 4180) with a header line\n"
                     "  --continue         go on after a failing statement (the exit status is still 1)\n"
                     "  --plan             print each statement's query plan instead of running it\n"
                     "  --translate        print the SQLite text each statement runs as instead of running it\n"
                     "  --help             this text\n"
                     "\n"
                     "Rows are an aligned table on a terminal, tab-separated lines otherwise; NULL is\n"
                     "an empty cell, numbers and dates are written canonically (1.5, 2024-03-05 00:00:00).\n"
                     "Exit status: 0 all statements ran, 1 a statement or the connection failed, 2 bad usage.\n";

// Writes UTF-8 with an explicit length, so the output does not depend on the locale and a NUL
// inside a value does not cut it short.
void write(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

// main() picks Csv when --csv is given, else Table when standard output is a terminal and Tabs
// when it is a pipe or a file.
enum class Format { Table, Tabs, Csv };

// Filled by parse(). The flags beginning with "has" record that an option was given even if its
// value is empty, so an empty --password still counts as one; db and server have no flag and count
// as missing when empty.
struct Options
{
    QString db, server, user, password, company, file;
    bool hasUser = false, hasPassword = false, hasCompany = false, hasFile = false;
    bool csv = false, keepGoing = false, plan = false, translate = false, help = false;
    QStringList statements;
};

// Returns an error text, "" when the arguments are usable.
QString parse(const QStringList &args, Options &o)
{
    // Index 0 is the program name. The scan ends at the first argument that is not an option;
    // everything from there on is a statement, so an option placed after a statement is not
    // recognised as one.
    int i = 1;
    for (; i < args.size(); ++i) {
        const QString &a = args[i];
        // Takes the next argument as the option's value, moves i onto it and returns an error
        // text, or an empty string on success. The reference a stays on the option, so messages
        // name the option and not its value.
        auto value = [&](QString &into, bool *seen) -> QString {
            if (i + 1 >= args.size())
                return a + QStringLiteral(" needs a value");
            into = args[++i];
            if (seen)
                *seen = true;
            // main() joins the session settings as NAME=value lines, where a line break inside a
            // value would begin another line.
            if (into.contains(QLatin1Char('\r')) || into.contains(QLatin1Char('\n')))
                return a + QStringLiteral(" must be a single line");
            return QString();
        };
        QString err;
        if (a == QLatin1String("--db"))
            err = value(o.db, nullptr);
        else if (a == QLatin1String("--server"))
            err = value(o.server, nullptr);
        else if (a == QLatin1String("--user"))
            err = value(o.user, &o.hasUser);
        else if (a == QLatin1String("--password") || a == QLatin1String("--password-file")) {
            // Both spellings share one flag, so giving either twice is refused just like giving
            // both.
            if (o.hasPassword)
                return QStringLiteral("give --password or --password-file, once");
            // With --password-file the field holds the path at first and is then overwritten with
            // what was read from that file.
            err = value(o.password, &o.hasPassword);
            if (err.isEmpty() && a == QLatin1String("--password-file"))
                o.password = voran::tooling::readPasswordFile(o.password, &err);
        } else if (a == QLatin1String("--company"))
            err = value(o.company, &o.hasCompany);
        else if (a == QLatin1String("--file"))
            err = value(o.file, &o.hasFile);
        else if (a == QLatin1String("--csv"))
            o.csv = true;
        else if (a == QLatin1String("--continue"))
            o.keepGoing = true;
        else if (a == QLatin1String("--plan"))
            o.plan = true;
        else if (a == QLatin1String("--translate"))
            o.translate = true;
        else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            // Returning at once skips the checks below, so --help works without --db or --server.
            o.help = true;
            return QString();
        } else if (a == QLatin1String("--")) {
            // Steps over the "--" itself. It is needed before a statement that opens with an SQL
            // comment, such as "-- totals", which would otherwise be taken for an unknown option.
            ++i;
            break;
        } else if (a.startsWith(QLatin1String("--")))
            err = QStringLiteral("unknown option ") + a;
        else
            break;
        if (!err.isEmpty())
            return err;
    }
    // i is now at the first statement, or at args.size() when there is none, which gives an empty
    // list.
    o.statements = args.mid(i);
    // Equal means that both were given or neither was; one of the two must be there.
    if (o.db.isEmpty() == o.server.isEmpty())
        return QStringLiteral("give either --db PATH or --server S");
    if (o.hasUser && !o.hasPassword) {
        // The prompt comes after the --db/--server check, so a command line that fails there does
        // not ask for a password. Without an answer hasPassword stays false and the next check
        // reports it.
        if (const std::optional<QString> asked = voran::tooling::askPasswordOnTerminal(QStringLiteral("Password: "))) {
            o.password = *asked;
            o.hasPassword = true;
        }
    }
    if (o.hasUser != o.hasPassword)
        return o.hasUser ? QStringLiteral("--user needs a password: --password-file FILE (or --password P), or run on "
                                          "a terminal to be asked for it")
                         : QStringLiteral("--user and --password go together");
    // The company is passed on only among the settings of a user's session; the plain connection
    // has no use for it.
    if (o.hasCompany && !o.hasUser)
        return QStringLiteral("--company needs --user");
    if (o.hasFile && !o.statements.isEmpty())
        return QStringLiteral("--file and statements as arguments exclude each other");
    return QString();
}

// Quotes a field only if it holds a comma, a quote or a line break, and doubles the quotes inside:
// 5" pipe, cut becomes "5"" pipe, cut". Other values pass unchanged.
QString csvField(const QString &v)
{
    if (!v.contains(QLatin1Char(',')) && !v.contains(QLatin1Char('"')) && !v.contains(QLatin1Char('\n'))
        && !v.contains(QLatin1Char('\r')))
        return v;
    QString q = v;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Holds the whole result in memory before writing, because the table's widths depend on all rows.
// The other formats take the same path, so a large result costs memory there too.
void printRows(voran::db::DataSet &rows, Format format)
{
    const int columns = rows.fieldCount();
    QStringList header;
    for (int f = 0; f < columns; ++f)
        header << rows.field(f).name;
    std::vector<QStringList> cells;
    for (rows.first(); !rows.eof(); rows.next()) {
        QStringList row;
        for (int f = 0; f < columns; ++f)
            row << rows.value(f).toString(); // canonical: NULL "", C-locale numbers, ISO date-times
        cells.push_back(row);
    }
    if (format == Format::Tabs || format == Format::Csv) {
        const QLatin1Char sep(format == Format::Csv ? ',' : '\t');
        auto line = [&](const QStringList &row) {
            QStringList out = row;
            if (format == Format::Csv)
                for (QString &v : out)
                    v = csvField(v);
            write(stdout, out.join(sep) + QLatin1Char('\n'));
        };
        // The names go out even when there are no rows, so an empty result still shows its
        // columns.
        line(header);
        for (const QStringList &row : cells)
            line(row);
        return;
    }
    // A table as sqlplus prints one: names, a rule, numbers to the right.
    std::vector<qsizetype> width(static_cast<size_t>(columns));
    std::vector<bool> right(static_cast<size_t>(columns));
    for (int f = 0; f < columns; ++f) {
        // The width starts at the column's name and grows to the longest cell: a column ID holding
        // 7 and 1200 becomes 4 wide.
        width[size_t(f)] = header[f].size();
        const voran::db::Value::Kind k = rows.field(f).kind;
        // The range test relies on the order of the enumerators in Value::Kind: a kind placed
        // between Int8 and Currency is right-aligned as a number.
        right[size_t(f)] = k >= voran::db::Value::Kind::Int8 && k <= voran::db::Value::Kind::Currency;
        for (const QStringList &row : cells)
            width[size_t(f)] = std::max(width[size_t(f)], row[f].size());
    }
    auto line = [&](const QStringList &row) {
        QString out;
        for (int f = 0; f < columns; ++f) {
            if (f)
                out += QLatin1Char(' ');
            const int w = int(width[size_t(f)]);
            // Right-aligned cells are padded in front, others behind, except in the last column,
            // where padding would only leave trailing blanks. With widths 4 and 5, a number 7 and
            // a text Ox print as "   7 Ox".
            out += right[size_t(f)] ? row[f].rightJustified(w) : (f + 1 < columns ? row[f].leftJustified(w) : row[f]);
        }
        write(stdout, out + QLatin1Char('\n'));
    };
    line(header);
    QStringList rule;
    for (int f = 0; f < columns; ++f)
        rule << QString(width[size_t(f)], QLatin1Char('-'));
    write(stdout, rule.join(QLatin1Char(' ')) + QLatin1Char('\n'));
    for (const QStringList &row : cells)
        line(row);
    write(stdout,
          QStringLiteral("(%1 %2)\n")
              .arg(cells.size())
              .arg(cells.size() == 1 ? QStringLiteral("row") : QStringLiteral("rows")));
}

// Runs statements on a connection it does not own and remembers whether one has failed. It keeps
// references to the connection and the options, so both must outlive it; main() declares them
// before the shell. The statement count runs on across calls, whichever of the input routes feeds
// it.
class Shell
{
public:
    Shell(voran::db::Connection &connection, const Options &options, Format format)
        : m_connection(connection)
        , m_options(options)
        , m_format(format)
    {
    }

    // Runs one statement; false when it failed (the error is on standard error).
    bool run(const voran::tools::ScriptStatement &s)
    {
        // Counted before running, so the number in an error message is that of the failing
        // statement, starting at 1.
        ++m_number;
        try {
            if (m_options.plan || m_options.translate) {
                // The cast gives null for a connection to any other kind of backend. The exception
                // thrown then is caught below and reported as this statement's failure.
                auto *embedded = dynamic_cast<voran::db::EmbeddedBackend *>(m_connection.backend());
                if (!embedded)
                    throw std::runtime_error("query plans and translations come from the embedded engine only");
                // With both --translate and --plan the translation is printed first, then the
                // plan; the statement is not run in either case.
                if (m_options.translate)
                    write(stdout, embedded->translation(s.text) + QLatin1Char('\n'));
                if (m_options.plan)
                    for (const QString &step : embedded->queryPlan(s.text))
                        write(stdout, step + QLatin1Char('\n'));
            } else {
                voran::db::Query query(m_connection);
                query.setSql(s.text);
                // Queries and other statements alike go through open(). A result without fields
                // has nothing to show, so such a statement succeeds silently.
                voran::db::DataSet rows = query.open();
                if (rows.fieldCount() > 0)
                    printRows(rows, m_format);
            }
            // Hands over each statement's output as soon as it is done, so a reader at the end of
            // a pipe need not wait for the buffer to fill.
            std::fflush(stdout);
            return true;
        } catch (const std::exception &e) {
            // Output already written by this or earlier statements must leave the buffer first, or
            // the error could appear ahead of it when both streams go to the same place.
            std::fflush(stdout);
            write(stderr,
                  QStringLiteral("voran-sql: statement %1 (line %2): %3\n")
                      .arg(m_number)
                      .arg(s.line)
                      .arg(QString::fromUtf8(e.what())));
            // Stays set for the life of the shell, so a later success does not hide an earlier
            // failure from the exit status.
            m_failed = true;
            return false;
        }
    }

    // Runs the statements of a script; stops at the first failure unless --continue.
    bool runAll(const std::vector<voran::tools::ScriptStatement> &statements)
    {
        // A false result means the script was cut short. With --continue the loop reaches the end
        // and returns true despite failures, so the exit status has to come from failed().
        for (const auto &s : statements)
            if (!run(s) && !m_options.keepGoing)
                return false;
        return true;
    }

    bool failed() const { return m_failed; }

private:
    voran::db::Connection &m_connection;
    const Options &m_options;
    Format m_format;
    int m_number = 0;
    bool m_failed = false;
};

// Standard input read as it comes, so a long script streams and a failure stops at once.
void runStream(Shell &shell, std::istream &in, bool keepGoing)
{
    // The splitter keeps an unfinished statement between lines, so a single one has to serve the
    // whole stream.
    voran::tools::ScriptSplitter splitter;
    std::string raw;
    while (std::getline(in, raw)) {
        // The explicit length keeps a NUL byte within the line from ending it.
        QString line = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
        // getline() removes the \n only; in a script with \r\n line ends the \r would otherwise
        // stay in the statement text.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // One line can complete several statements. Returning on a failure leaves the rest of the
        // input unread and also skips the unfinished statement that finish() would give.
        for (const auto &s : splitter.addLine(line))
            if (!shell.run(s) && !keepGoing)
                return;
    }
    // Runs a last statement that the input ended without closing. Its result can be ignored here
    // because the shell itself records a failure.
    if (auto last = splitter.finish())
        shell.run(*last);
}

// Accepts any letter case, surrounding blanks and one closing semicolon: " Quit ; " is trimmed,
// loses the semicolon, is trimmed again and compares as "quit".
bool isExitCommand(const QString &line)
{
    QString t = line.trimmed();
    if (t.endsWith(QLatin1Char(';')))
        t.chop(1);
    t = t.trimmed().toLower();
    return t == QLatin1String("exit") || t == QLatin1String("quit");
}

// Reads, splits and runs until an exit command or the end of input. A failing statement does not
// end the session, with or without --continue, though the exit status will still be 1. A statement
// left unfinished at the end is dropped, whereas runStream() would run it.
void runInteractive(Shell &shell)
{
    voran::tools::ScriptSplitter splitter;
    voran::tools::LineInput input;
    write(stdout, QStringLiteral("voran-sql: end statements with ';', blocks with a line holding '/'; 'exit' leaves.\n"));
    std::fflush(stdout);
    QString pendingHistory;
    for (;;) {
        // The second prompt shows that the splitter still holds an open statement and expects more
        // of it.
        const char *prompt = splitter.isPending() ? "   ...> " : "voran> ";
        const std::optional<QString> read = input.read(prompt);
        if (!read)
            break;
        const QString &line = *read;
        // Tested only between statements, so a line reading EXIT; inside a block, as in a loop,
        // remains part of that block.
        if (!splitter.isPending() && isExitCommand(line))
            break;
        // Collects the lines as typed, joined by \n, so a statement spread over three lines comes
        // back from the history as one entry.
        pendingHistory += (pendingHistory.isEmpty() ? QString() : QStringLiteral("\n")) + line;
        const auto done = splitter.addLine(line);
        // The entry is stored before the statements run, so one that fails can be recalled and
        // corrected. Blank input is not stored.
        if (!splitter.isPending() && !pendingHistory.trimmed().isEmpty()) {
            input.remember(pendingHistory);
            pendingHistory.clear();
        }
        // Drops blank lines typed between statements, which the branch above leaves in place; they
        // would otherwise open the next history entry.
        if (!splitter.isPending())
            pendingHistory.clear();
        for (const auto &s : done)
            shell.run(s);
    }
    // Moves off the prompt's line, where Ctrl-D would leave the cursor.
    write(stdout, QStringLiteral("\n"));
}

} // namespace

// Checks the arguments, reads the script, opens the connection and only then runs statements, so a
// usage error or an unreadable file ends the run before a database is touched or created.
int main(int argc, char **argv)
{
#if defined(_WIN32)
    // The same bytes as on Linux: UTF-8 with \n line ends (no text-mode \r\n), which a
    // console shows right once its output code page is UTF-8.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
#endif
    QCoreApplication app(argc, argv);
    Options options;
    const QString usageError = parse(app.arguments(), options);
    if (options.help) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (!usageError.isEmpty()) {
        write(stderr, QStringLiteral("voran-sql: ") + usageError + QLatin1Char('\n'));
        std::fputs(kUsage, stderr);
        std::fputs("voran-sql --help tells more\n", stderr);
        return 2;
    }

    // Read the script first: a file that cannot be read runs nothing.
    std::vector<voran::tools::ScriptStatement> script;
    if (options.hasFile) {
        QFile file(options.file);
        if (!file.open(QIODevice::ReadOnly)) {
            write(stderr, QStringLiteral("voran-sql: cannot read %1: %2\n").arg(options.file, file.errorString()));
            return 1;
        }
        script = voran::tools::splitScript(QString::fromUtf8(file.readAll()));
    } else {
        // Each argument is split on its own, so a statement cannot begin in one argument and end
        // in the next.
        for (const QString &argument : options.statements)
            for (auto &s : voran::tools::splitScript(argument))
                script.push_back(std::move(s));
    }
    // Depends on which options were given and not on the script being empty: an empty --file runs
    // nothing and does not fall back to standard input.
    const bool fromStdin = !options.hasFile && options.statements.isEmpty();
    const bool interactive = fromStdin && isatty(STDIN_FILENO);
    // Looks at the output alone, so a script piped in still prints tables when its results go to a
    // terminal.
    const Format format = options.csv ? Format::Csv : isatty(STDOUT_FILENO) ? Format::Table : Format::Tabs;

    voran::app::startLibrary();
    voran::session::TGlobal_Library module;
    voran::db::Connection plain;
    // Points to whichever connection is opened: this plain one, or the library module's when a
    // user is given. Both live until main() returns, as the shell's reference requires.
    voran::db::Connection *connection = &plain;
    // Stays empty when --server does not name an embedded file. Then existed is true, and neither
    // the removal after a failure nor the notice about a new database applies.
    const QString dbFile =
        options.db.isEmpty() ? voran::db::embeddedPath(options.server).value_or(QString()) : options.db;
    // Must be determined before connecting, since opening may create the file. After a failure
    // only a file that was absent here and is still of size 0 is removed, so an existing database
    // is never deleted.
    const bool existed = dbFile.isEmpty() || QFileInfo::exists(dbFile);
    try {
        // Turns --db PATH into the server form, so both options follow the same route from here
        // on.
        const QString server = options.db.isEmpty() ? options.server : voran::db::embeddedServer(options.db);
        if (options.hasUser) {
            QStringList lines{QStringLiteral("SERVER NAME=") + server, QStringLiteral("USER NAME=") + options.user,
                              QStringLiteral("PASSWORD=") + options.password};
            if (options.hasCompany)
                lines << QStringLiteral("DEFAULT COMPANY=") + options.company;
            voran::session::connectSession(module.DBXConnection,
                                           voran::session::ConnectionText::parse(lines.join(QLatin1Char('\n'))));
            connection = &module.DBXConnection;
        } else {
            // Without a user only the database is set; none of the session's role, language or
            // company settings are made.
            plain.setParam(QStringLiteral("Database"), server);
            plain.open();
        }
    } catch (const std::exception &e) {
        // A file made only by this failed attempt is not left behind.
        if (!existed && QFileInfo(dbFile).size() == 0)
            QFile::remove(dbFile);
        write(stderr, QStringLiteral("voran-sql: ") + QString::fromUtf8(e.what()) + QLatin1Char('\n'));
        return 1;
    }
    // Goes to standard error so that rows on standard output stay clean for a pipe, and makes a
    // mistyped path noticeable.
    if (!existed)
        write(stderr, QStringLiteral("voran-sql: %1 did not exist: created a new, empty database\n").arg(dbFile));

    Shell shell(*connection, options, format);
    if (interactive)
        runInteractive(shell);
    else if (fromStdin)
        runStream(shell, std::cin, options.keepGoing);
    else
        shell.runAll(script);
    // The run methods' results are not used; one failed statement on any route is enough for
    // status 1.
    return shell.failed() ? 1 : 0;
}
