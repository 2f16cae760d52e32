// voran-render's outputs read back: the workbook of a run against the page dump of the
// same run, files that fail half-way, and a quiet normal run.
#include "printedreport.h"
#include "printers.h"
#include "runprogram.h"
#include "sampleplantsuite.h"
#include "suitefixture.h"
#include "tools.h"
#include "xlsxreader.h"

#include "platform/suitedb/sampleplant.h"
#include "reports/r08/r08elements.h"
#include "reports/r10/r10elements.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <tuple>

namespace {

using voran::test::PrintedReport;
using voran::test::PrintedText;
using xlsxtest::Cell;
using xlsxtest::printedNumber;
using xlsxtest::Sheet;
using xlsxtest::Workbook;
namespace r08 = voran::reports::r08;
namespace r10 = voran::reports::r10;

// The two output streams stay apart so that a test can demand silence on each. The status is -1
// until a run fills it in.
struct Result
{
    int status = -1;
    QString out;
    QString err;
};

// Two columns per page: the texts of the right one start past half the A4 landscape width.
constexpr double kColumnSplit = 297.0 / 2;

// One text per legend row: a description wrapped onto a second line (3.2 mm below, where
// the next row starts 4 mm below) joins its row again.
QStringList legendRowsOf(const PrintedReport &report, const QString &name)
{
    QStringList out;
    // Points into lines, which stays unchanged for the whole loop.
    const PrintedText *last = nullptr;
    const std::vector<PrintedText> lines = report.texts(name);
    for (const PrintedText &i : lines) {
        // The distance is taken from the text just before, not from the row's first one, so a
        // third line would join as well. With y at 100.0, 103.2 and 107.2 the second is 3.2 below
        // and joins, the third is 4.0 below and starts a row. Without the page test, the first
        // text of a new page would give a negative distance and be glued to the last row of the
        // page before.
        if (last && last->page == i.page && i.y - last->y < 3.6)
            out.last() += QLatin1Char(' ') + i.text;
        else
            out << i.text;
        last = &i;
    }
    return out;
}

// Cells after a row's last written one are empty.
const Cell &at(const QVector<Cell> &row, int col)
{
    // Static because a reference to it is returned and has to outlive the call.
    static const Cell empty;
    return col < row.size() ? row[col] : empty;
}

// A row or column past the end reads as an empty string, so a sheet that is too short shows up as
// a difference in the comparison.
QString text(const Sheet &sheet, int row, int col)
{
    return row < sheet.rows.size() && col < sheet.rows[row].size() ? sheet.rows[row][col].value : QString();
}

QStringList header(const Sheet &sheet)
{
    QStringList out;
    if (!sheet.rows.isEmpty())
        for (const Cell &c : sheet.rows[0])
            out << c.value;
    return out;
}

// Rows 1.. up to the first empty row (the data under the filter).
int dataRows(const Sheet &sheet)
{
    // With a header and three rows, rows.size() is 4 and the count stops at 3, so the data are
    // rows 1 to n inclusive. A totals row set off by a blank row is not counted.
    int n = 0;
    while (n + 1 < sheet.rows.size() && !sheet.rows[n + 1].isEmpty())
        ++n;
    return n;
}

// Runs the voran-render executable as a child process against the suite's sample plant. The
// helpers all end in run(), so each child gets the same environment and time limit. The folder in
// dir is shared by the suite's tests, which is why their output files carry different names.
class ExportRender : public SamplePlantSuite
{
protected:
    static QProcessEnvironment environment()
    {
        // Starts from this process's environment, so PATH and the like reach the child.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VORAN_ROLE_PASSWORD", voran::suitedb::SamplePlant::kDevelopmentRolePassword);
        env.remove("XDG_RUNTIME_DIR");
        // The test program's main sets this variable for itself, and the child would inherit it.
        // Removed, voran-render has to manage without a platform chosen for it.
        env.remove("QT_QPA_PLATFORM");
        return env;
    }

    // A run past the five minutes is recorded as a failure, but its result is still returned:
    // ASSERT cannot be used in a function that returns a value, so the caller's status check has
    // to end the test.
    static Result run(const QString &program, const QStringList &args, const QString &workDir = QString())
    {
        ProcessOptions options;
        options.env = environment();
        options.workDir = workDir;
        options.timeoutMs = 300000;
        const ProcessResult r = runProgram(program, args, options);
        EXPECT_FALSE(r.timedOut) << r.err.toStdString();
        return {r.exitCode, r.out, r.err};
    }
    static Result render(const QStringList &args) { return run(VORAN_RENDER_EXE, args); }
    // voran-render with every file write past `kb` KiB failing, as on a full disk.
    static Result renderOnAFullDisk(int kb, const QStringList &args)
    {
        // Single quotes keep blanks and other shell characters in a path literal. An argument must
        // not contain a single quote itself, as that would end the quoting.
        QStringList quoted;
        for (const QString &a : args)
            quoted << "'" + a + "'";
        // Going past the limit normally raises SIGXFSZ, which ends the process. The empty trap
        // ignores the signal, and an ignored signal stays ignored across exec, so the program sees
        // a failed write instead. ulimit -f counts blocks of 512 bytes, hence kb * 2: 24 KiB is 48
        // blocks. exec puts the program in the shell's place, so the exit status is its own.
        return run(
            "/bin/sh",
            {"-c",
             QStringLiteral("trap '' XFSZ; ulimit -f %1; exec '%2' %3").arg(kb * 2).arg(VORAN_RENDER_EXE, quoted.join(' '))});
    }
    // voran-render killed by the system in the middle of writing (SIGXFSZ past `kb` KiB).
    static Result renderKilledWhileWriting(int kb, const QStringList &args)
    {
        QStringList quoted;
        for (const QString &a : args)
            quoted << "'" + a + "'";
        // Without the trap the signal keeps its default action, so the process dies at the write
        // that crosses the limit and runs no cleanup of its own.
        return run(
            "/bin/sh",
            {"-c", QStringLiteral("ulimit -f %1; exec '%2' %3").arg(kb * 2).arg(VORAN_RENDER_EXE, quoted.join(' '))});
    }
    // The arguments the runs have in common, ending in --busiest. A test that wants a particular
    // line and date has to build its own list, because --busiest is refused together with them.
    static QStringList session(const char *report)
    {
        return {report,     "--server",  "sqlite:" + dir->filePath("plant.db"),
                "--user",   "VORAN",     "--password",
                "voran",    "--company", "1",
                "--busiest"};
    }
};

TEST_F(ExportRender, R08WorkbookHoldsThePrintedHalfCarcassesSummaryAndLegends)
{
    const QString dump = dir->filePath("r08.json"), xlsx = dir->filePath("r08.xlsx");
    // One run writes both files, so a difference found below lies between the two outputs and not
    // between two runs.
    const Result r = render(session("r08") << "--dump" << dump << "--xlsx" << xlsx);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const Workbook book = xlsxtest::readWorkbook(xlsx);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    ASSERT_EQ(book.sheets.size(), 3);
    EXPECT_EQ(book.sheets[0].name, QStringLiteral("Meias Carcaças"));
    EXPECT_EQ(book.sheets[1].name, QStringLiteral("Resumo"));
    EXPECT_EQ(book.sheets[2].name, QStringLiteral("Legendas"));
    const PrintedReport report = PrintedReport::fromDump(dump);

    // Half carcasses: every printed row (lot, sequence, band, habilitation under its
    // chamber) is a row of the sheet, and no other.
    const Sheet &halves = book.sheets[0];
    // The cell numbers used further down rest on this order: 4 is the lot, 5 the sequence, 6 the
    // side, 7 the habilitation and 10 Conforme Para. A column put in here moves them all.
    ASSERT_EQ(header(halves),
              (QStringList{"Câmara", "Descrição da Câmara", "Data Fechamento", "Maturação", "Lote", "Seq.", "Banda",
                           "Habilitação", "SISBOV", "Motivo Desclassificação", "Conforme Para"}));
    using Row = std::tuple<QString, QString, QString, QString, QString>;
    std::vector<Row> printed, exported;
    QStringList printedChambers, exportedChambers;
    int statusChecked = 0;
    // One sequence text stands for one printed half carcass. Its other fields are looked up on the
    // same line of the page, with the column split so that the neighbour column's row is not mixed
    // in.
    for (const PrintedText &seq : report.texts(r08::kSlaughterSequenceText)) {
        const QString chamber = report.firstOnPage(seq.page, r08::kChamberText);
        printed.emplace_back(chamber, report.sameRow(seq, r08::kLotSequenceText, kColumnSplit), seq.text,
                             report.sameRow(seq, r08::kSideText, kColumnSplit),
                             report.sameRow(seq, r08::kHabilitacaoText, kColumnSplit));
        // Only a change of chamber is noted, so the list keeps the order of the groups: A, A, B, A
        // becomes A, B, A, and a chamber torn into two groups would show.
        if (printedChambers.isEmpty() || printedChambers.last() != chamber)
            printedChambers << chamber;
    }
    const int n = dataRows(halves);
    // Makes sure there is something to compare, and ends the test before the loops index rows that
    // do not exist.
    ASSERT_GT(n, 20);
    for (int row = 1; row <= n; ++row) {
        const QVector<Cell> &c = halves.rows[row];
        // The sheet splits the chamber into two columns; joined with " - " they form the printed
        // text again.
        const QString chamber = at(c, 0).value + " - " + at(c, 1).value;
        exported.emplace_back(chamber, at(c, 4).value, at(c, 5).value, at(c, 6).value, at(c, 7).value);
        if (exportedChambers.isEmpty() || exportedChambers.last() != chamber)
            exportedChambers << chamber;
        // Typed cells: numbers for the chamber, lot and sequence, a date-time for the
        // closing, text for the identifiers.
        EXPECT_EQ(at(c, 0).type, "n");
        EXPECT_EQ(at(c, 4).type, "n");
        EXPECT_EQ(at(c, 5).type, "n");
        // The closing time may be missing, and a missing cell has no type or format to check.
        if (!at(c, 2).isEmpty()) {
            // A workbook stores a date as a plain number; only the cell's format makes it a date,
            // so both are checked.
            EXPECT_EQ(at(c, 2).type, "n");
            EXPECT_EQ(at(c, 2).format, "dd/mm/yyyy hh:mm");
        }
        // Identifiers have to be strings: as numbers they would lose leading zeros, and long ones
        // could be shown in exponent form.
        EXPECT_EQ(at(c, 8).type, "s");
        if (!at(c, 10).isEmpty()) {
            EXPECT_EQ(at(c, 10).type, "s");
        }
    }
    EXPECT_EQ(exported.size(), printed.size());
    EXPECT_EQ(exportedChambers, printedChambers); // chamber by chamber, in print order
    // Sorted, the lists are compared without regard to order, yet a row that occurs twice must
    // occur twice on both sides. The order of the chambers has been checked just above.
    std::sort(printed.begin(), printed.end());
    std::sort(exported.begin(), exported.end());
    EXPECT_EQ(exported, printed);

    // "Conforme Para" holds the whole text: the printed cell's first line starts it.
    for (const PrintedText &seq : report.texts(r08::kSlaughterSequenceText)) {
        const QString shown = report.sameRow(seq, r08::kHalfConformeParaText, kColumnSplit).trimmed();
        // A half with nothing printed in this cell skips the search altogether. The others are
        // found by sequence, lot and side together, since the sequence alone does not have to be
        // unique.
        for (int row = 1; row <= n && !shown.isEmpty(); ++row) {
            if (at(halves.rows[row], 5).value == seq.text
                && at(halves.rows[row], 4).value == report.sameRow(seq, r08::kLotSequenceText, kColumnSplit)
                && at(halves.rows[row], 6).value == report.sameRow(seq, r08::kSideText, kColumnSplit)) {
                EXPECT_TRUE(at(halves.rows[row], 10).value.startsWith(shown)) << shown.toStdString();
                ++statusChecked;
                break;
            }
        }
    }
    // A printed row without a match in the sheet fails nothing in the loop, so this count is what
    // shows that the texts were really compared.
    EXPECT_GT(statusChecked, 20);

    // The header row: bold, frozen, filtered; columns sized to their content.
    for (const Cell &c : halves.rows[0])
        EXPECT_TRUE(c.bold) << c.value.toStdString();
    // Matched against the raw XML, with room for other attributes between the two that matter.
    EXPECT_TRUE(halves.xml.contains(QRegularExpression(R"(<pane ySplit="1"[^>]*state="frozen")")))
        << halves.xml.left(600).toStdString();
    // The filter covers the header and the n data rows, so 40 rows give A1:K41; K is the eleventh
    // and last column.
    EXPECT_TRUE(halves.xml.contains(QStringLiteral("<autoFilter ref=\"A1:K%1\"/>").arg(n + 1)));
    // The widths at 8 and 10 are indexed next, so a shorter list has to end the test here.
    ASSERT_GE(halves.widths.size(), 11);
    EXPECT_GE(halves.widths[8], 15); // SISBOV numbers are 15 digits
    EXPECT_GT(halves.widths[10], halves.widths[6]);

    // Summary: the printed rows and the printed totals; the chamber split into its number
    // and name as on the half-carcass sheet.
    const Sheet &summary = book.sheets[1];
    ASSERT_EQ(header(summary),
              (QStringList{"Câmara", "Descrição da Câmara", "Habilitação", "Conforme Para", "Motivo Desclassificação",
                           "Total", "Desclassificadas Abate", "Habilitadas p/ Exportação"}));
    const int summaryRows = dataRows(summary);
    // The printed side has one total per summary row, so counting those texts counts the rows.
    EXPECT_EQ(summaryRows, report.strings(r08::kSummaryTotalText).size());
    EXPECT_EQ(at(summary.rows[1], 5).type, "n");
    QStringList halvesChambers, summaryChambers;
    for (int row = 1; row <= n; ++row)
        halvesChambers << at(halves.rows[row], 0).value + " - " + at(halves.rows[row], 1).value;
    for (int row = 1; row <= summaryRows; ++row) {
        EXPECT_EQ(at(summary.rows[row], 0).type, "n");
        summaryChambers << at(summary.rows[row], 0).value + " - " + at(summary.rows[row], 1).value;
        // The name is built the same way on both sheets, so a chamber split differently on the
        // summary would not be found among the half carcasses.
        EXPECT_TRUE(halvesChambers.contains(summaryChambers.last())) << summaryChambers.last().toStdString();
        EXPECT_EQ(at(summary.rows[row], 5).number(),
                  at(summary.rows[row], 6).number() + at(summary.rows[row], 7).number());
    }
    // Data fill rows 1 to summaryRows, one row stays blank and the totals follow: with 5 rows they
    // are in row 7. value() gives an empty row when the sheet ends earlier, and the size check
    // then stops the test.
    const QVector<Cell> &totals = summary.rows.value(summaryRows + 2);
    ASSERT_GE(totals.size(), 8);
    EXPECT_EQ(at(totals, 0).value, "Total");
    // The printout groups thousands with dots while the cell holds a bare number, so the printed
    // side is converted: "1.234" and 1234 are equal.
    EXPECT_EQ(at(totals, 5).number(), printedNumber(report.strings(r08::kGrandTotalCalc).value(0)));
    EXPECT_EQ(at(totals, 6).number(), printedNumber(report.strings(r08::kGrandDeclassifiedCalc).value(0)));
    EXPECT_EQ(at(totals, 7).number(), printedNumber(report.strings(r08::kGrandClassifiedCalc).value(0)));

    // Printing: landscape, one page wide, the header row on every page, the run stated.
    for (const Sheet &sheet : book.sheets) {
        SCOPED_TRACE(sheet.name.toStdString());
        EXPECT_TRUE(sheet.xml.contains("orientation=\"landscape\"")) << sheet.xml.right(800).toStdString();
        EXPECT_TRUE(sheet.xml.contains("<pageSetUpPr fitToPage=\"1\"/>"));
        EXPECT_TRUE(sheet.xml.contains("fitToHeight=\"0\""));
        // Ten characters are the length of dd/mm/yyyy, which drops whatever is printed after the
        // date.
        EXPECT_TRUE(sheet.xml.contains("Data do Abate: " + report.strings(r08::kSlaughterDateText).value(0).left(10)))
            << sheet.xml.right(800).toStdString();
        // The sheet's XML is searched unparsed, so the angle brackets appear in their escaped
        // form.
        EXPECT_TRUE(sheet.xml.contains("Habilitação: &lt;Todas&gt;; Lote: &lt;Todas&gt;; Câmara: &lt;Todas&gt;"))
            << sheet.xml.right(800).toStdString();
        // The header row on every page (a name with blanks is quoted).
        EXPECT_TRUE(book.xml.contains(QRegularExpression(
            QStringLiteral("_xlnm.Print_Titles\" localSheetId=\"\\d+\">'?%1'?!\\$1:\\$1<").arg(sheet.name))))
            << book.xml.toStdString();
    }

    // Legends: the three printed legends, in order.
    const Sheet &legends = book.sheets[2];
    QStringList printedLegends, exportedLegends;
    // The order of these names is the order the sheet must have, because the two lists are
    // compared unsorted. The sheet also has to run the legends together, as dataRows() stops at
    // the first blank row.
    for (QLatin1StringView name : {r08::kHabilitacoesLegendText, r08::kConformeParaLegendText, r08::kAnomaliesLegendText})
        printedLegends += legendRowsOf(report, name);
    for (int row = 1; row <= dataRows(legends); ++row)
        exportedLegends << text(legends, row, 1);
    EXPECT_EQ(exportedLegends, printedLegends);
    EXPECT_FALSE(printedLegends.isEmpty());

    // A parser of its own reads the same workbook.
    if (voran::test::haveTool("xlsx2csv")) {
        // Reached only when the tool is installed; without it the rest of the test still counts,
        // except under CI=true, where haveTool() has recorded a failure.
        const QString xlsx2csv = QStandardPaths::findExecutable("xlsx2csv");
        const Result csv = run(xlsx2csv, {"-n", "Meias Carcaças", xlsx});
        EXPECT_TRUE(csv.out.startsWith("Câmara,Descrição da Câmara,Data Fechamento,")) << csv.out.left(200).toStdString();
        // One line for the header and one per data row. This holds as long as no cell contains a
        // line break.
        EXPECT_EQ(csv.out.count('\n'), n + 1);
    }
}

TEST_F(ExportRender, R08WithoutConformeParaLeavesItOutOfSummaryAndLegends)
{
    const QString dump = dir->filePath("r08s.json"), xlsx = dir->filePath("r08s.xlsx");
    const Result r = render(session("r08") << "--sem-conforme-para"
                                           << "--dump" << dump << "--xlsx" << xlsx);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const Workbook book = xlsxtest::readWorkbook(xlsx);
    ASSERT_EQ(book.sheets.size(), 3);
    EXPECT_FALSE(header(book.sheets[1]).contains("Conforme Para"));
    EXPECT_TRUE(header(book.sheets[0]).contains("Conforme Para")); // the list always prints it
    const PrintedReport report = PrintedReport::fromDump(dump);
    QStringList exportedLegends;
    for (int row = 1; row <= dataRows(book.sheets[2]); ++row)
        exportedLegends << text(book.sheets[2], row, 1);
    // The middle one of the three legends is gone, and the other two keep their order.
    EXPECT_EQ(exportedLegends,
              legendRowsOf(report, r08::kHabilitacoesLegendText) + legendRowsOf(report, r08::kAnomaliesLegendText));
    // Checks the printout itself, so that leaving this legend out of the expected list above hides
    // nothing.
    EXPECT_TRUE(report.strings(r08::kConformeParaLegendText).isEmpty());
}

TEST_F(ExportRender, R10WorkbookHoldsThePrintedPhTotalsAndReasons)
{
    const QString dump = dir->filePath("r10.json"), xlsx = dir->filePath("r10.xlsx"), pdf = dir->filePath("r10.pdf");
    const Result r = render(session("r10") << "--pdf" << pdf << "--dump" << dump << "--xlsx" << xlsx);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
    const Workbook book = xlsxtest::readWorkbook(xlsx);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    ASSERT_EQ(book.sheets.size(), 3);
    EXPECT_EQ(book.sheets[0].name, "pH");
    EXPECT_EQ(book.sheets[1].name, "Totais");
    EXPECT_EQ(book.sheets[2].name, "Motivos");
    const PrintedReport report = PrintedReport::fromDump(dump);

    const Sheet &ph = book.sheets[0];
    // Fixes the column numbers for this sheet, which differ from R08's: 1 is the lot, 2 the
    // sequence, 3 the side, 6 the pH, 9 and 10 the collection window.
    ASSERT_EQ(header(ph),
              (QStringList{"Câmara", "Lote", "Seq.", "Banda", "Habilitação", "SISBOV", "pH", "Conforme Para",
                           "Motivo Desclassificação", "Início Coleta", "Final Coleta"}));
    using Row = std::tuple<QString, QString, QString, QString, QString>;
    std::vector<Row> printed, exported;
    for (const PrintedText &seq : report.texts(r10::kHalfSequenceText))
        printed.emplace_back(report.firstOnPage(seq.page, r10::kChamberText),
                             report.sameRow(seq, r10::kHalfLotText, kColumnSplit), seq.text,
                             report.sameRow(seq, r10::kSideText, kColumnSplit),
                             report.sameRow(seq, r10::kPhText, kColumnSplit));
    const int n = dataRows(ph);
    ASSERT_GT(n, 20);
    int measured = 0;
    QStringList exportedTimes;
    for (int row = 1; row <= n; ++row) {
        const QVector<Cell> &c = ph.rows[row];
        // Brings the number into its printed form: 5.8 becomes "5.80" and then "5,80". An empty
        // cell becomes an empty string and not "0,00", so a half without a reading stays distinct
        // from a reading of zero.
        const QString value =
            !at(c, 6).isEmpty() ? QString::number(at(c, 6).number(), 'f', 2).replace('.', ',') : QString();
        exported.emplace_back(at(c, 0).value, at(c, 1).value, at(c, 2).value, at(c, 3).value, value);
        if (!at(c, 6).isEmpty()) {
            EXPECT_EQ(at(c, 6).type, "n");
            EXPECT_EQ(at(c, 6).format, "0.00");
            ++measured;
        }
        EXPECT_EQ(at(c, 1).type, "n");
        // The collection window as printed, to the second.
        for (int column : {9, 10}) {
            // A half may lack either end of the window; what has been collected is checked for
            // being non-empty after the loop.
            if (at(c, column).isEmpty())
                continue;
            EXPECT_EQ(at(c, column).format, "dd/mm/yyyy hh:mm:ss");
            // Excel's day serial, read back without the machine's zone.
            const QDateTime shown =
                QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).addMSecs(qRound64(at(c, column).number() * 86400000.0));
            // The serial counts days from 30 December 1899, so 45356.5 is 05/03/2024 12:00:00.
            // Rounding to the millisecond matters because toString() cuts fractions of a second: a
            // product a hair too small would otherwise show the second before.
            exportedTimes << shown.toString("dd/MM/yyyy hh:mm:ss");
        }
    }
    // Without one measured half, the format checks in the loop would never have run.
    EXPECT_GT(measured, 0);
    // Start and end times go into one list, and the check runs one way only: a time in the sheet
    // must have been printed. The sheet repeats the window on its rows, so the counts need not
    // agree.
    const QStringList printedTimes = report.strings(r10::kReadingStartText) + report.strings(r10::kReadingEndText);
    EXPECT_FALSE(exportedTimes.isEmpty());
    for (const QString &time : exportedTimes)
        EXPECT_TRUE(printedTimes.contains(time)) << time.toStdString();
    EXPECT_EQ(exported.size(), printed.size());
    std::sort(printed.begin(), printed.end());
    std::sort(exported.begin(), exported.end());
    EXPECT_EQ(exported, printed);

    // Totals per status of each chamber, as its footer printed them: the printed status
    // is cut to its cell, the sheet holds the whole text.
    std::vector<std::pair<int, QString>> printedTotals, exportedTotals;
    for (const PrintedText &quantity : report.texts(r10::kTotalQuantityText))
        printedTotals.emplace_back(quantity.text.toInt(),
                                   report.sameRow(quantity, r10::kTotalDestinationText, kColumnSplit));
    const Sheet &totals = book.sheets[1];
    for (int row = 1; row <= dataRows(totals); ++row)
        exportedTotals.emplace_back(text(totals, row, 2).toInt(), text(totals, row, 1));
    // Pairs sort by quantity first and by text second, which lets the two lists be walked side by
    // side.
    std::sort(printedTotals.begin(), printedTotals.end());
    std::sort(exportedTotals.begin(), exportedTotals.end());
    EXPECT_FALSE(printedTotals.empty());
    // The loop uses one index for both lists, so unequal lengths have to end the test first.
    ASSERT_EQ(exportedTotals.size(), printedTotals.size());
    for (size_t i = 0; i < printedTotals.size(); ++i) {
        EXPECT_EQ(exportedTotals[i].first, printedTotals[i].first);
        EXPECT_TRUE(exportedTotals[i].second.startsWith(printedTotals[i].second))
            << exportedTotals[i].second.toStdString() << " / " << printedTotals[i].second.toStdString();
    }

    // Reasons with their counts, then the printed total.
    const Sheet &reasons = book.sheets[2];
    QStringList printedReasons, exportedReasons;
    // Each reason becomes one string of code, text and quantity, so a failure shows the whole row.
    // No column split is passed here, unlike for the half carcasses.
    for (const PrintedText &code : report.texts(r10::kReasonCodeText))
        printedReasons << code.text + "|" + report.sameRow(code, r10::kReasonText) + "|"
                + report.sameRow(code, r10::kReasonQuantityText);
    const int reasonRows = dataRows(reasons);
    for (int row = 1; row <= reasonRows; ++row) {
        EXPECT_EQ(at(reasons.rows[row], 0).type, "n") << "reason codes are numbers";
        exportedReasons << text(reasons, row, 0) + "|" + text(reasons, row, 1) + "|" + text(reasons, row, 2);
    }
    // Not sorted beforehand: the reasons must also come in the printed order.
    EXPECT_EQ(exportedReasons, printedReasons);
    // The total stands after a blank row, as on R08's summary: three reasons put it in row 5. With
    // no reasons the check is left out.
    if (reasonRows > 0) {
        EXPECT_EQ(reasons.rows.value(reasonRows + 2).value(2).number(),
                  printedNumber(report.strings(r10::kReasonsSumCalc).value(0)));
    }
}

// The filters and the situation reach the workbook as they reached the printout.
TEST_F(ExportRender, FilteredRunsExportExactlyThePrintedHalves)
{
    struct Case
    {
        const char *report;
        QStringList filters;
        QLatin1StringView seqElement, lotElement, bandElement;
        // These follow the order lot, sequence, band, while the elements above go sequence, lot,
        // band. They are all ints, so the compiler would not notice a new case that mixes them up.
        int lotColumn, seqColumn, bandColumn;
    };
    const Case cases[] = {
        {"r08", {"--destinos", "UE"}, r08::kSlaughterSequenceText, r08::kLotSequenceText, r08::kSideText, 4, 5, 6},
        {"r08",
         {"--lotes", "902", "--sem-conforme-para"},
         r08::kSlaughterSequenceText,
         r08::kLotSequenceText,
         r08::kSideText,
         4,
         5,
         6},
        {"r10", {"--situacao", "1"}, r10::kHalfSequenceText, r10::kHalfLotText, r10::kSideText, 1, 2, 3},
        {"r10", {"--destinos", "UE", "--situacao", "0"}, r10::kHalfSequenceText, r10::kHalfLotText, r10::kSideText, 1, 2, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((QString(c.report) + " " + c.filters.join(' ')).toStdString());
        const QString dump = dir->filePath("filtered.json"), xlsx = dir->filePath("filtered.xlsx");
        const Result r = render(session(c.report) + c.filters + QStringList{"--dump", dump, "--xlsx", xlsx});
        // The cases write to the same two file names. Without this stop, a failed run would leave
        // the files of the case before to be compared with each other.
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        const PrintedReport report = PrintedReport::fromDump(dump);
        std::vector<std::tuple<QString, QString, QString>> printed, exported;
        for (const PrintedText &seq : report.texts(c.seqElement))
            printed.emplace_back(report.sameRow(seq, c.lotElement, kColumnSplit), seq.text,
                                 report.sameRow(seq, c.bandElement, kColumnSplit));
        const Workbook book = xlsxtest::readWorkbook(xlsx);
        ASSERT_FALSE(book.sheets.isEmpty());
        const Sheet &halves = book.sheets[0];
        for (int row = 1; row <= dataRows(halves); ++row)
            exported.emplace_back(text(halves, row, c.lotColumn), text(halves, row, c.seqColumn),
                                  text(halves, row, c.bandColumn));
        std::sort(printed.begin(), printed.end());
        std::sort(exported.begin(), exported.end());
        // Two empty lists are equal, so a filter that lets nothing through would pass unnoticed.
        EXPECT_FALSE(printed.empty());
        EXPECT_EQ(exported, printed);
    }
}

TEST_F(ExportRender, AFullDiskOrAnUnwritablePathLeavesTheOldFilesAndNamesThePath)
{
    // A folder of its own, so that the search for stray files sees nothing from other tests.
    QTemporaryDir out;
    const QByteArray old = "the good file of yesterday";
    // ASSERT_TRUE leaves only this lambda, not the test; if the file could not be written, the
    // comparison with the old contents fails later on. The file is closed when the lambda returns,
    // before the program runs.
    auto writeOld = [&](const QString &path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    };
    // A file that is gone reads as empty, which differs from the old text and so fails the
    // comparison.
    auto contents = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    struct Case
    {
        const char *report;
        const char *option;
        const char *file;
        int kb; // the file-size limit; 0: none (the path is unwritable)
    };
    // The limit applies to each file and not to their sum. It has to be smaller than the output
    // under test, or the write would succeed, and larger than whatever the run must finish writing
    // before it.
    const Case cases[] = {
        {"r08", "--pdf", "r08.pdf", 24},
        {"r08", "--dump", "r08.json", 120}, // the dump is far larger than the PDF printed before it
        {"r10", "--pdf", "r10-pdfa.pdf", 24},
        {"r08", "--xlsx", "missing-folder/r08.xlsx", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.file);
        const QString path = out.filePath(c.file);
        // The case without a limit has no old file, as the folder for it does not exist.
        if (c.kb > 0)
            writeOld(path);
        QStringList args = session(c.report) << c.option << path;
        // The file's name decides whether the run asks for PDF/A; a new case has to keep "pdfa"
        // out of its name unless it wants that.
        if (QString(c.file).contains("pdfa"))
            args << "--pdfa";
        const Result r = c.kb > 0 ? renderOnAFullDisk(c.kb, args) : render(args);
        EXPECT_NE(r.status, 0);
        // The message must give the full path as it was passed, not just the file's name.
        EXPECT_TRUE(r.err.contains(path)) << r.err.toStdString();
        if (c.kb > 0) {
            EXPECT_EQ(contents(path), old);
        } else {
            EXPECT_FALSE(QFile::exists(path));
        }
        // Hidden files are listed too, since a temporary file may begin with a dot.
        QStringList stray = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
        // Files of earlier cases are still in the folder, so the names of all cases are taken out.
        // What remains can only be something a run left behind.
        for (const Case &k : cases)
            stray.removeAll(k.file);
        EXPECT_TRUE(stray.isEmpty()) << stray.join(", ").toStdString();
    }
}

TEST_F(ExportRender, AKillWhileWritingLeavesThePreviousFileAndNoTemporary)
{
    QTemporaryDir out;
    const QByteArray old = "%PDF-1.4 the good file of yesterday";
    for (const char *option : {"--pdf", "--dump"}) {
        SCOPED_TRACE(option);
        const QString path = out.filePath(QString(option) == "--pdf" ? "r08.pdf" : "r08.json");
        {
            // The block closes the file before the run starts, so the old text is on disk and not
            // in a buffer.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        // The dump gets the larger limit here as well, so that the run is not ended by the PDF
        // written before it.
        const Result r =
            renderKilledWhileWriting(QString(option) == "--pdf" ? 24 : 120, session("r08") << option << path);
        EXPECT_NE(r.status, 0);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), old);
        // A killed process cannot delete anything, so a temporary file with a name of its own
        // would still be in this list.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
        // Leaves the folder empty for the next option, whose listing must hold a single file
        // again.
        QFile::remove(path);
    }
}

TEST_F(ExportRender, ANormalRunPrintsNothingButAnEmptyRunStillSaysWhy)
{
    const Result r = render(session("r10") << "--pdf" << dir->filePath("quiet.pdf") << "--pdfa");
    EXPECT_EQ(r.status, 0);
    // Both streams have to be empty, so even a warning from a library fails the test.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    if (voran::test::haveTool("pdfinfo")) {
        const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
        // With -meta the tool prints the XMP metadata, without it the document information. Title
        // and author live in both places, so the two are read separately.
        const Result meta = run(pdfinfo, {"-meta", dir->filePath("quiet.pdf")});
        EXPECT_TRUE(meta.out.contains("pdfaid:part=\"1\"")) << meta.out.toStdString();
        EXPECT_TRUE(meta.out.contains("<rdf:li>VORAN</rdf:li>")) << meta.out.toStdString();
        // The window's Imprime titles the file with the report, not the print job's "Report".
        const Result info = run(pdfinfo, {dir->filePath("quiet.pdf")});
        EXPECT_TRUE(info.out.contains(QRegularExpression("Title:\\s+R10 - Registro de pH em Meias Carcaças\n")))
            << info.out.toStdString();
        EXPECT_TRUE(info.out.contains(QRegularExpression("Author:\\s+VORAN\n"))) << info.out.toStdString();
    }
    // A line and a date take the place of --busiest here, to reach a day without data.
    const Result empty =
        render({"r08", "--server", "sqlite:" + dir->filePath("plant.db"), "--user", "VORAN", "--password", "voran",
                "--line", "1", "--date", "01/01/2020", "--xlsx", dir->filePath("none.xlsx")});
    EXPECT_EQ(empty.status, 1);
    // Trimmed because the message ends its line. Comparing the whole text also shows that nothing
    // else was written to this stream.
    EXPECT_EQ(empty.err.trimmed(), "Nenhum Mapeamento Encontrado Nesta Data!");
    // A run that finds nothing must not leave a workbook behind, not even an empty one.
    EXPECT_FALSE(QFile::exists(dir->filePath("none.xlsx")));
}

} // namespace
