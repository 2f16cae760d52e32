// voran-sampledb: writes the deterministic sample beef plant into an embedded
// suite database file.

#include "platform/db/error.h"
#include "platform/suitedb/sampleplant.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

using voran::suitedb::SamplePlant;
using voran::suitedb::SamplePlantOptions;

namespace {

// The stream is the caller's choice: standard output when help was asked for, standard error when
// it comes with a failure. The head limits are filled in from SamplePlant's constants, the same
// ones that main() hands to number(), so text and check stay in step.
void usage(FILE *to)
{
    std::fprintf(to,
                 "Usage: voran-sampledb --out PATH [--seed N] [--head N] [--date YYYY-MM-DD] [--days N]\n"
                 "                      [--user U --password P] [--role-password P]\n"
                 "  --out PATH           file to write (an earlier sample there is replaced)\n"
                 "  --seed N             random seed (default 1); the same options give the same rows\n"
                 "  --head N             animals per slaughter day, all lines together (default 300, %d..%d)\n"
                 "  --date YYYY-MM-DD    first slaughter day (default 2024-03-05)\n"
                 "  --days N             consecutive slaughter days (default 2)\n"
                 "  --user U --password P  database user of the sample (default VORAN / voran)\n"
                 "  --role-password P    password of the role VORAN_USER, capitals and digits (a digit may\n"
                 "                       come first); default: VORAN_ROLE_PASSWORD, else the development\n"
                 "                       password documented in docs/suitedb.md\n"
                 "  --print-default-role-password\n"
                 "                       prints that development password (for scripts that open sample files)\n",
                 SamplePlant::kMinimumHead, SamplePlant::kMaximumHead);
}

// Ends the process with status 2, for bad arguments and for a database error alike. Being
// noreturn, it lets callers go on without a return of their own, as number() does after its range
// check.
[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "voran-sampledb: %s\n", qPrintable(message));
    std::exit(2);
}

// Parses in 64 bits and checks the range before narrowing, so a value too large for int is refused
// and not wrapped: --days 5000000000 parses, exceeds max and fails. The bounds are ints, which
// makes the final cast lossless.
int number(const QString &option, const QString &text, int min, int max)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (!ok || v < min || v > max)
        fail(QStringLiteral("%1 expects a whole number from %2 to %3, got '%4'").arg(option).arg(min).arg(max).arg(text));
    return int(v);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    SamplePlantOptions options;
    QString out;
    bool userGiven = false, passwordGiven = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // Help and the password printout act as soon as the scan reaches them, before later
        // arguments are looked at and without needing --out.
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            usage(stdout);
            return 0;
        }
        if (a == QLatin1String("--print-default-role-password")) {
            std::printf("%s\n", SamplePlant::kDevelopmentRolePassword);
            return 0;
        }
        // The options below this point take a value, so a last argument standing alone fails here
        // whether it is known or not; the message therefore names both causes.
        if (i + 1 >= args.size()) {
            usage(stderr);
            fail(QStringLiteral("unknown option or missing value: %1").arg(a));
        }
        // Advancing i here consumes the value, so the loop's own step lands on the next option.
        const QString value = args.at(++i);
        if (a == QLatin1String("--out"))
            out = value;
        else if (a == QLatin1String("--seed")) {
            bool ok = false;
            // The seed is parsed as an unsigned 64-bit number and not through number(), whose int
            // result would narrow it.
            options.seed = value.toULongLong(&ok);
            if (!ok)
                fail(QStringLiteral("--seed expects a non-negative whole number, got '%1'").arg(value));
        } else if (a == QLatin1String("--head"))
            options.head = number(a, value, SamplePlant::kMinimumHead, SamplePlant::kMaximumHead);
        else if (a == QLatin1String("--days"))
            options.days = number(a, value, 1, SamplePlant::kMaximumDays);
        else if (a == QLatin1String("--date")) {
            // A well-formed date that is not in the calendar, such as 2024-02-30, also gives an
            // invalid QDate and is refused.
            options.firstDate = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
            if (!options.firstDate.isValid())
                fail(QStringLiteral("--date expects YYYY-MM-DD, got '%1'").arg(value));
        } else if (a == QLatin1String("--user")) {
            // The flag records that the option was given, whatever its value, for the pairing
            // check after the loop.
            options.user = value;
            userGiven = true;
        } else if (a == QLatin1String("--password")) {
            options.password = value;
            passwordGiven = true;
        } else if (a == QLatin1String("--role-password")) {
            // What the library accepts in VORAN_ROLE_PASSWORD: capitals and digits, a digit
            // first included. The value itself is never echoed.
            static const QRegularExpression allowed(QStringLiteral("^[A-Z0-9]+$"));
            if (!allowed.match(value).hasMatch())
                fail(QStringLiteral(
                    "--role-password must be capital letters A-Z and digits 0-9 only, as VORAN_ROLE_PASSWORD"));
            options.rolePassword = value;
        } else {
            usage(stderr);
            fail(QStringLiteral("unknown option: %1").arg(a));
        }
    }
    if (out.isEmpty()) {
        usage(stderr);
        fail(QStringLiteral("--out PATH is required"));
    }
    // Unequal flags mean that one of the two was given alone. With neither, the user and password
    // already in SamplePlantOptions stay in force.
    if (userGiven != passwordGiven)
        fail(QStringLiteral("--user and --password go together"));

    QElapsedTimer timer;
    timer.start();
    try {
        const auto s = SamplePlant::write(out, options);
        std::printf("%s: %d lots, %d slaughter registrations, %d half carcasses, %d chamber openings, "
                    "%d anomalies (%lld ms)\n",
                    qPrintable(out), s.lots, s.registrations, s.halves, s.openings, s.anomalies, timer.elapsed());
    } catch (const voran::db::Error &e) {
        fail(e.message());
    }
    return 0;
}
