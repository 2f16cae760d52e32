/*
 * Turns the command line of the report tools into RenderOptions, and those into the text that
 * opens the session. Parsing first goes through the arguments one by one, then checks the
 * combinations, since options may come in any order. The common options are handled here; the
 * report's own come from the RenderSyntax and are stored as text for its applyOptions. Problems
 * come back as an error text, and an empty text means success.
 */
#include "renderoptions.h"

#include "toolpassword.h"

#include "platform/db/connection.h"

#include <algorithm>

namespace voran::tooling {

namespace {

// connectionText writes one KEY=value per line, so a line break inside a value would start a new
// entry; the filter fields also take one item per line.
bool singleLine(const QString &v) { return !v.contains(QLatin1Char('\n')) && !v.contains(QLatin1Char('\r')); }

} // namespace

QString RenderOptions::connectionText() const
{
    QStringList lines{QStringLiteral("SERVER NAME=") + server, QStringLiteral("USER NAME=") + user,
                      QStringLiteral("PASSWORD=") + password};
    // Without --company the line is left out altogether, which differs from sending a blank
    // company.
    if (company)
        lines << QStringLiteral("DEFAULT COMPANY=") + *company;
    return lines.join(QLatin1Char('\n'));
}

// Items are neither trimmed nor dropped: "A, B" gives "A" and " B", and "1,,2" keeps an empty item
// in the middle.
QStringList splitListOption(const QString &value) { return value.split(QLatin1Char(',')); }

// On an error `out` may be partly filled, so callers should use it only when the returned text is
// empty. askPassword may be empty, for a tool that cannot ask.
QString parseRenderOptions(const QStringList &args, const RenderSyntax &syntax, RenderOptions &out,
                           const std::function<std::optional<QString>()> &askPassword)
{
    out = RenderOptions();
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-')))
        return QStringLiteral("the first argument names the report");
    out.report = args.first();

    bool hasUser = false, hasPassword = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (!arg.startsWith(QLatin1String("--")))
            return QStringLiteral("unexpected argument \"%1\"").arg(arg);
        const QString name = arg.mid(2);
        QString value;
        auto takeValue = [&]() -> QString {
            if (i + 1 >= args.size())
                return arg + QStringLiteral(" needs a value");
            // The next argument is taken whatever it looks like, so a value may itself begin with
            // dashes.
            value = args[++i];
            if (!singleLine(value))
                return arg + QStringLiteral(" must be a single line");
            return QString();
        };

        static const QStringList valued{"server", "db",       "user",  "password", "password-file", "company", "line",
                                        "date",   "destinos", "lotes", "camaras",  "pdf",           "dump",    "xlsx"};
        if (valued.contains(name)) {
            if (const QString err = takeValue(); !err.isEmpty())
                return err;
            if (name == QLatin1String("server")) {
                out.server = value;
            } else if (name == QLatin1String("db")) {
                // Writes to the same field as --server; if both are given, the later one wins.
                out.server = db::embeddedServer(value);
            } else if (name == QLatin1String("user")) {
                out.user = value;
                hasUser = true;
            } else if (name == QLatin1String("password") || name == QLatin1String("password-file")) {
                // Both spellings share one flag, so a second password is refused in either form,
                // unlike most options, where the last one given counts.
                if (hasPassword)
                    return QStringLiteral("give --password or --password-file, once");
                if (name == QLatin1String("password-file")) {
                    QString error;
                    // From here on `value` is the password that was read, no longer the file's
                    // path.
                    value = readPasswordFile(value, &error);
                    if (!error.isEmpty())
                        return error;
                }
                out.password = value;
                hasPassword = true;
            } else if (name == QLatin1String("company")) {
                bool ok = false;
                // Only tests that the text is a number; the company is kept as typed, because it
                // goes into the connection text.
                value.toDouble(&ok);
                if (!ok)
                    return QStringLiteral("--company \"%1\" is not a number").arg(value);
                out.company = value;
            } else if (name == QLatin1String("line")) {
                bool ok = false;
                const double line = value.toDouble(&ok);
                if (!ok)
                    return QStringLiteral("--line \"%1\" is not a number").arg(value);
                out.line = line;
            } else if (name == QLatin1String("date")) {
                // Also turns down days that do not exist, such as 31/02/2024.
                const QDate date = QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
                if (!date.isValid())
                    return QStringLiteral("--date \"%1\" is not a date DD/MM/YYYY").arg(value);
                out.date = date;
            } else if (name == QLatin1String("destinos")) {
                out.destinos = splitListOption(value);
            } else if (name == QLatin1String("lotes")) {
                out.lotes = splitListOption(value);
            } else if (name == QLatin1String("camaras")) {
                out.camaras = splitListOption(value);
            } else if (name == QLatin1String("pdf")) {
                out.pdf = value;
            } else if (name == QLatin1String("xlsx")) {
                out.xlsx = value;
            } else {
                // Takes whatever name is left in `valued`, which is now only "dump". A name added
                // to that list needs a branch of its own above, or its value would land here.
                out.dump = value;
            }
            continue;
        }
        if (name == QLatin1String("busiest")) {
            out.busiest = true;
            continue;
        }
        if (name == QLatin1String("pdfa")) {
            out.pdfa = true;
            continue;
        }
        // Reached only after the common names, so a report option that reuses one of them would
        // never be found here.
        const auto own = std::find_if(syntax.reportOptions.begin(), syntax.reportOptions.end(),
                                      [&](const ReportOption &o) { return o.name == name; });
        if (own == syntax.reportOptions.end())
            return QStringLiteral("unknown option %1 for %2").arg(arg, out.report);
        if (!own->valueName.isEmpty()) {
            if (const QString err = takeValue(); !err.isEmpty())
                return err;
        }
        // A switch is stored with an empty value, so its presence is what counts; "--situacao 1"
        // stores "1" under "situacao".
        out.extra.insert(name, value);
    }

    if (out.server.isEmpty())
        return QStringLiteral("--server (or --db) is required");
    // Asked only after all arguments are read, as the password may follow the user. No answer
    // leaves hasPassword false and falls into the next check, while an empty answer counts as a
    // password.
    if (hasUser && !hasPassword && askPassword) {
        if (const std::optional<QString> asked = askPassword()) {
            out.password = *asked;
            hasPassword = true;
        }
    }
    // Giving neither passes this test; whether that is allowed depends on needUser below.
    if (hasUser != hasPassword)
        return hasUser ? QStringLiteral("--user needs a password: --password-file FILE (or --password P), or run on a "
                                        "terminal to be asked for it")
                       : QStringLiteral("--user and --password go together");
    if (!hasUser && syntax.needUser)
        return QStringLiteral("--user and --password are required");
    // The busiest search would overwrite a given line and date, so the combination is refused
    // instead of ignored.
    if (out.busiest && (out.line || out.date))
        return QStringLiteral("--busiest replaces --line and --date");
    if (out.line.has_value() != out.date.has_value())
        return QStringLiteral("--line and --date go together");
    if (!out.line && !out.busiest && syntax.needLineAndDate)
        return QStringLiteral("--line and --date (or --busiest) are required");
    // The checks above leave line and date both set or both absent, so testing the line is enough.
    // A tool that does not insist on them gets the busiest pair.
    if (!out.line)
        out.busiest = true;
    if (out.pdfa && out.pdf.isEmpty())
        return QStringLiteral("--pdfa needs --pdf");
    // One output of the three is enough; without --pdf the print still runs, into a temporary
    // file.
    if (syntax.needOutput && out.pdf.isEmpty() && out.dump.isEmpty() && out.xlsx.isEmpty())
        return QStringLiteral("--pdf or --dump (or --xlsx) is required");
    return QString();
}

// This text is written by hand and must be kept in step with the names parseRenderOptions accepts;
// a report's own options are not in it.
QString commonRenderUsage()
{
    return QStringLiteral(
        "  --server S --user U --password-file F\n"
        "                                     the database session (as the suite's host gives it); the\n"
        "                                     password is F's first line, or asked on a terminal when\n"
        "                                     neither --password-file nor --password P is given (P shows\n"
        "                                     in the process list); --db PATH stands for --server sqlite:PATH\n"
        "  --company N                        the working company (DEFAULT COMPANY)\n"
        "  --line ID --date DD/MM/YYYY        production line and slaughter date\n"
        "  --busiest                          the line and date with the most half carcasses\n"
        "  --destinos A,B --lotes 1,2 --camaras 3,4\n"
        "                                     filter fields, one memo line per item\n"
        "  --pdf FILE                         print to this PDF through the window's Imprime\n"
        "  --pdfa                             write --pdf as archival PDF/A-1b (fonts embedded, title, author)\n"
        "  --dump FILE                        write the page display list as JSON\n"
        "  --xlsx FILE                        write the run's data as a workbook (XLSX)\n"
        "  the application role's password comes from VORAN_ROLE_PASSWORD\n");
}

} // namespace voran::tooling
