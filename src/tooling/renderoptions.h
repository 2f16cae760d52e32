#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace voran::tooling {

// An option a report adds to the common ones of voran-render and the bench.
struct ReportOption
{
    QString name;      // without the dashes: "sem-conforme-para"
    QString valueName; // "" for a flag
    QString help;
};

// The command line of a headless report run:
//   <report> --server S --user U (--password P | --password-file F) [--company N]
//            (--line ID --date DD/MM/YYYY | --busiest)
//            [--destinos A,B] [--lotes 1,2] [--camaras 3,4] [--pdf FILE] [--dump FILE]
//            [report options]
// --db PATH is accepted as a short form of --server sqlite:PATH. The three lists become
// the filter memos' lines, exactly as a user would type them one per line.
struct RenderOptions
{
    QString report;
    QString server;
    QString user;
    QString password;
    std::optional<QString> company;
    std::optional<double> line;
    std::optional<QDate> date;
    bool busiest = false;
    QStringList destinos;
    QStringList lotes;
    QStringList camaras;
    QString pdf;
    QString dump;
    QString xlsx;      // the workbook of the run
    bool pdfa = false; // --pdf as archival PDF/A-1b
    // Report options given: flags map to "", options with a value to their value.
    QMap<QString, QString> extra;

    bool flag(const QString &name) const { return extra.contains(name); }
    // The connection text DBSyncXE takes (SERVER NAME, USER NAME, PASSWORD, DEFAULT COMPANY).
    QString connectionText() const;
};

// What parseRenderOptions requires; the bench relaxes all three (it opens a sample
// database as its default user and takes the busiest line and date by default).
struct RenderSyntax
{
    QList<ReportOption> reportOptions; // of the report named in args
    bool needUser = true;              // --user and --password
    bool needOutput = true;            // --pdf, --dump or --xlsx
    bool needLineAndDate = true;       // --line and --date, or --busiest
};

// Parses args (without the program name; args[0] is the report). Returns an error text
// that names the offending argument, "" when usable. --password-file F reads the
// password from F's first line, so that it does not show in the process list.
// `askPassword` is asked when --user comes without a password (a terminal prompt); none,
// or no answer, makes that an error.
QString parseRenderOptions(const QStringList &args, const RenderSyntax &syntax, RenderOptions &out,
                           const std::function<std::optional<QString>()> &askPassword = {});

// Splits "A,B" of --destinos/--lotes/--camaras into memo lines; items are kept as typed.
QStringList splitListOption(const QString &value);

// The usage text of the common options, for --help.
QString commonRenderUsage();

} // namespace voran::tooling
