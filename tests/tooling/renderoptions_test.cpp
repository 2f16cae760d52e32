/*
 * Runs whole command lines through parseRenderOptions, which answers with an empty string on
 * success and with a message otherwise. The first two tests check the options filled in from good
 * lines, under two different syntaxes; the last walks a table of bad lines and looks for the fault
 * in the message.
 */
#include "tooling/renderoptions.h"

#include <gtest/gtest.h>

using namespace voran::tooling;

namespace {

// Splits at blanks with no quoting, so a value in these lines cannot contain a space.
QStringList words(const char *line) { return QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// Two extra switches: the first test passes one and leaves the other out, to see flag() answer
// both ways.
const RenderSyntax r08Syntax{{{"sem-conforme-para", "", ""}, {"assinaturas", "", ""}}};

TEST(RenderOptions, ReadsEveryOptionOfAReportRun)
{
    RenderOptions o;
    const QString err = parseRenderOptions(
        words("r08 --server sqlite:/tmp/x.db --user VORAN --password voran --company 2 --line 3 --date 05/03/2024"
              " --destinos UE,,CHINA --lotes 1,2 --camaras 7 --sem-conforme-para --pdf out.pdf --dump out.json"),
        r08Syntax, o);
    ASSERT_EQ(err, QString());
    EXPECT_EQ(o.report, "r08");
    EXPECT_EQ(o.connectionText(), "SERVER NAME=sqlite:/tmp/x.db\nUSER NAME=VORAN\nPASSWORD=voran\nDEFAULT COMPANY=2");
    EXPECT_EQ(o.line, 3.0);
    // The date is read day first: 05/03/2024 is 5 March.
    EXPECT_EQ(o.date, QDate(2024, 3, 5));
    EXPECT_FALSE(o.busiest);
    EXPECT_EQ(o.destinos, QStringList({"UE", "", "CHINA"})); // a blank memo line stays a line
    EXPECT_EQ(o.lotes, QStringList({"1", "2"}));
    EXPECT_EQ(o.camaras, QStringList({"7"}));
    EXPECT_TRUE(o.flag("sem-conforme-para"));
    EXPECT_FALSE(o.flag("assinaturas"));
    EXPECT_EQ(o.pdf, "out.pdf");
    EXPECT_EQ(o.dump, "out.json");
}

TEST(RenderOptions, BenchDefaultsToTheBusiestLineAndDate)
{
    RenderOptions o;
    // Under this syntax a line without user, password, output, line or date is accepted.
    ASSERT_EQ(parseRenderOptions(words("r10 --db /tmp/s.db"), {{}, false, false, false}, o), QString());
    // --db is a short form: its path arrives as a server with "sqlite:" in front.
    EXPECT_EQ(o.server, "sqlite:/tmp/s.db");
    EXPECT_TRUE(o.busiest);
}

struct BadCase
{
    const char *args;
    const char *mentions;
};

TEST(RenderOptions, RefusesBadCommandLinesNamingTheFault)
{
    // After the first, each line has a single fault and is otherwise complete, so the message can
    // only be about that fault. 31/02/2024 is well formed but no day of the calendar.
    const BadCase cases[] = {
        {"--server s", "report"},
        {"r08 --server s --user u --password p --line 1 --date 31/02/2024 --pdf x", "--date"},
        {"r08 --server s --user u --password p --line um --date 01/02/2024 --pdf x", "--line"},
        {"r08 --server s --user u --password p --line 1 --pdf x", "--line and --date"},
        {"r08 --server s --user u --password p --busiest --line 1 --date 01/02/2024 --pdf x", "--busiest"},
        {"r08 --server s --user u --password p --pdf x", "--busiest"},
        {"r08 --server s --user u --password p --busiest", "--pdf"},
        {"r08 --server s --user u --busiest --pdf x", "--password"},
        {"r08 --user u --password p --busiest --pdf x", "--server"},
        {"r08 --server s --user u --password p --busiest --pdf", "needs a value"},
        {"r08 --server s --user u --password p --busiest --pdf x --situacao 1", "--situacao"},
        {"r08 --server s --user u --password p --busiest --pdf x --company dois", "--company"},
        {"r08 --server s --user u --password p --busiest --pdf x extra", "extra"},
    };
    for (const BadCase &c : cases) {
        RenderOptions o;
        const QString err = parseRenderOptions(words(c.args), r08Syntax, o);
        // Only the mention is checked, which leaves the wording of the messages free.
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.mentions))) << c.args << " -> " << err.toStdString();
    }
}

} // namespace
