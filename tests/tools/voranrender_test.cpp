// voran-render r08 as a newcomer runs it: a PDF and a page dump from the sample plant,
// the window's message and a failing status when nothing is found.
#include "runprogram.h"
#include "sampleplantsuite.h"
#include "suitefixture.h"

#include "platform/suitedb/sampleplant.h"
#include "platform/suitedb/suiteadmin.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tests check the exit status together with stderr, because a refusal must both fail and say
// why; stdout matters for --check-fit, which lists its findings there.
struct Result
{
    int status = -1;
    QString out;
    QString err;
};

// session() is static and still reaches dir, so the directory does not belong to a single test
// object. The tests therefore write under different file names, so that one test's output is not
// mistaken for another's.
class VoranRender : public SamplePlantSuite
{
protected:
    // Runs the program to its end with the given arguments. The role password and the Qt platform
    // go through the environment, and offscreen lets the reports be drawn without a display.
    static Result render(QStringList args)
    {
        ProcessOptions options;
        options.env.insert("VORAN_ROLE_PASSWORD", voran::suitedb::SamplePlant::kDevelopmentRolePassword);
        options.env.insert("QT_QPA_PLATFORM", "offscreen");
        options.timeoutMs = 120000;
        const ProcessResult r = runProgram(VORAN_RENDER_EXE, args, options);
        // EXPECT rather than ASSERT: the fatal macros return without a value, which a function
        // returning Result cannot do. After a timeout the caller still gets a Result and goes on
        // to its own checks.
        EXPECT_FALSE(r.timedOut) << r.err.toStdString();
        return {r.exitCode, r.out, r.err};
    }
    // The report name comes first, then the connection options. Each call builds a new list, so a
    // test can append to it with << without changing what the next run gets.
    static QStringList session()
    {
        return {"r08",    "--server",  "sqlite:" + dir->filePath("plant.db"),
                "--user", "VORAN",     "--password",
                "voran",  "--company", "1"};
    }
};

TEST_F(VoranRender, WritesThePdfAndThePageDumpOfTheBusiestDay)
{
    const QString pdf = dir->filePath("r08.pdf"), dump = dir->filePath("r08.json");
    const Result r = render(session() << "--busiest"
                                      << "--assinaturas"
                                      << "--pdf" << pdf << "--dump" << dump);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QFile pdfFile(pdf);
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdfFile.read(5).startsWith("%PDF-"));
    QFile dumpFile(dump);
    ASSERT_TRUE(dumpFile.open(QIODevice::ReadOnly));
    const QJsonObject doc = QJsonDocument::fromJson(dumpFile.readAll()).object();
    // The first and last page are checked separately below, so there must be at least two. A dump
    // that is not valid JSON gives an empty object, whose pageCount reads as 0 and stops the test
    // here.
    ASSERT_GT(doc["pageCount"].toInt(), 1);
    QStringList firstPage, lastPage;
    const QJsonArray pages = doc["pages"].toArray();
    for (const QJsonValue &item : pages.first().toObject()["items"].toArray())
        firstPage << item.toObject()["text"].toString();
    for (const QJsonValue &item : pages.last().toObject()["items"].toArray())
        lastPage << item.toObject()["text"].toString();
    // contains() on a string list compares whole entries, so the title must be one complete text
    // item of the page, not a part of a longer one.
    EXPECT_TRUE(firstPage.contains("Mapeamento de Câmaras de Resfriamento"));
    EXPECT_TRUE(firstPage.contains("1 - Abate Bovinos - Linha 1")); // the busiest line of the sample
    EXPECT_TRUE(lastPage.contains("Inspetor da Rastreabilidade"));
}

TEST_F(VoranRender, NothingFoundFailsWithTheWindowsMessage)
{
    const Result r = render(session() << "--line"
                                      << "1"
                                      << "--date"
                                      << "01/01/2020"
                                      << "--pdf" << dir->filePath("none.pdf"));
    // Exactly 1, which keeps an empty result apart from the 2 expected for bad PNG options and the
    // 3 expected for a fit fault.
    EXPECT_EQ(r.status, 1);
    // The space after the exclamation mark belongs to the expected message.
    EXPECT_TRUE(r.err.contains("Nenhum Mapeamento Encontrado Nesta Data! ")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir->filePath("none.pdf")));
}

TEST_F(VoranRender, BadArgumentsAreRefusedBeforeAnythingRuns)
{
    struct Case
    {
        QStringList extra;
        const char *mentions;
    };
    // One refusal each: a day that does not exist, no output chosen, an option r08 does not take,
    // and an unknown line. The message must name what was wrong.
    const Case cases[] = {
        {{"--line", "1", "--date", "32/01/2024", "--pdf", "x.pdf"}, "--date"},
        {{"--busiest"}, "--pdf or --dump"},
        {{"--busiest", "--pdf", "x.pdf", "--situacao", "1"}, "--situacao"},
        {{"--line", "99", "--date", "05/03/2024", "--pdf", "x.pdf"}, "line 99"},
    };
    for (const Case &c : cases) {
        const Result r = render(session() + c.extra);
        EXPECT_NE(r.status, 0) << c.mentions;
        EXPECT_TRUE(r.err.contains(c.mentions)) << r.err.toStdString();
    }
}

TEST_F(VoranRender, PngWritesEveryPageAtTheAskedResolution)
{
    const QString pngs = dir->filePath("pngs"), dump = dir->filePath("pngs.json");
    const Result r = render(session() << "--busiest"
                                      << "--png" << pngs << "--dpi"
                                      << "50"
                                      << "--dump" << dump);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QFile dumpFile(dump);
    ASSERT_TRUE(dumpFile.open(QIODevice::ReadOnly));
    const int pages = QJsonDocument::fromJson(dumpFile.readAll()).object()["pageCount"].toInt();
    // Sorting by name gives page order because the page number is padded with zeros, so the first
    // entry is page 1.
    const QStringList files = QDir(pngs).entryList({"*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), pages);
    EXPECT_EQ(files.first(), "page-001.png");
    // A4 landscape at 50 dpi, white paper with ink on it.
    const QImage first(QDir(pngs).filePath(files.first()));
    // A4 landscape is 297 x 210 mm: 297 / 25.4 * 50 = 584.6 and 210 / 25.4 * 50 = 413.4, rounded
    // to 585 x 413.
    EXPECT_EQ(first.size(), QSize(585, 413));
    EXPECT_EQ(first.pixelColor(2, 2), QColor(Qt::white));
    int dark = 0;
    // Each comparison adds 0 or 1, so this counts the pixels darker than mid grey. A blank page
    // gives 0; the 1000 asked for is about 0.4% of the 241605 pixels.
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            dark += qGray(first.pixel(x, y)) < 128;
    EXPECT_GT(dark, 1000);

    struct Case
    {
        QStringList extra;
        const char *mentions;
    };
    // The extra arguments go at the end of the command line, so in the first case --png is the
    // last word and has no value. The others give a resolution that is too low, one that is not a
    // number, and one without PNG output.
    const Case cases[] = {
        {{"--busiest", "--png"}, "--png needs a directory"},
        {{"--busiest", "--png", pngs, "--dpi", "5"}, "--dpi needs a resolution"},
        {{"--busiest", "--png", pngs, "--dpi", "many"}, "--dpi needs a resolution"},
        {{"--busiest", "--pdf", "x.pdf", "--dpi", "100"}, "--dpi goes with --png"},
    };
    for (const Case &c : cases) {
        const Result bad = render(session() + c.extra);
        EXPECT_EQ(bad.status, 2) << c.mentions;
        EXPECT_TRUE(bad.err.contains(c.mentions)) << bad.err.toStdString();
    }
}

} // namespace

// The fit audit on the large plant-day, with every wide value of the sample: nothing cut
// without its mark in either report; a lot number no cell can hold fails the run.
TEST_F(VoranRender, CheckFitListsWhatDidNotPrintWholeAndFailsOnAFault)
{
    const QString large = dir->filePath("large.db");
    voran::suitedb::SamplePlantOptions options;
    options.head = 4000;
    options.days = 1;
    // Must be the same password that render() puts in the environment, or the program could not
    // use this database's role.
    options.rolePassword = QString::fromLatin1(voran::suitedb::SamplePlant::kDevelopmentRolePassword);
    voran::suitedb::SamplePlant::write(large, options);
    // Builds the whole command line instead of using session(), since both the report and the
    // database vary here. No output file is asked for: --check-fit is enough with --busiest.
    auto args = [&](const char *report, const QString &path) {
        return QStringList{report,      "--server", "sqlite:" + path, "--user",     "VORAN", "--password", "voran",
                           "--company", "1",        "--busiest",      "--check-fit"};
    };
    QString r10out;
    for (const char *report : {"r08", "r10"}) {
        SCOPED_TRACE(report);
        const Result r = render(args(report, large));
        EXPECT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
        // The page and text counts may vary, but the faults must be exactly 0: "10 fault(s)" does
        // not match, because the 0 has to follow the comma and space.
        EXPECT_NE(r.out.indexOf(QRegularExpression("check-fit: \\d+ page\\(s\\), \\d+ text\\(s\\) not printed whole, 0 "
                                                   "fault\\(s\\)\n")),
                  -1)
            << r.out.toStdString();
        EXPECT_EQ(r.out.indexOf("(fault)"), -1) << r.out.toStdString();
        if (QLatin1String(report) == QLatin1String("r10"))
            r10out = r.out;
    }
    // A cut text is listed with its page, element and whole value (R10's status cells).
    EXPECT_NE(r10out.indexOf(QRegularExpression("page \\d+\tppDBText24\tcut\tprinted \"[^\"]*\u2026\"\tvalue \"")), -1)
        << r10out.toStdString();

    // A four-digit lot is wider than R08's lot cells even at the floor size: "###" and a fault.
    const QString wide = dir->filePath("widelot.db");
    // The lots are changed in a copy, so plant.db keeps its values for the other tests.
    QFile::copy(dir->filePath("plant.db"), wide);
    // Lots from 0 to 999 become four-digit numbers and stay distinct: 5 turns into 9005 and 950
    // into 8950. That is why the pattern below accepts a first digit of 8 or 9. The quotes make
    // the dot part of the table name.
    voran::suitedb::SuiteAdmin(wide).execute("UPDATE \"VORAN_PEC.LOTE_ABATE\" SET SEQUENCIA = SEQUENCIA + CASE WHEN "
                                             "SEQUENCIA < 900 THEN 9000 ELSE 8000 END");
    const Result bad = render(args("r08", wide));
    EXPECT_EQ(bad.status, 3) << bad.out.toStdString() << bad.err.toStdString();
    EXPECT_NE(bad.out.indexOf(QRegularExpression("page \\d+\tppDBText3\toverflow \\(fault\\)\tprinted \"###\"\tvalue "
                                                 "\"[89]\\d\\d\\d\"")),
              -1)
        << bad.out.toStdString();
}
