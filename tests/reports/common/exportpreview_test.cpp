// The preview's "Exporta" (Ctrl+E): the file name comes through the UI seam; the
// workbook of the run shown, a PDF/A, and a path that cannot be written.
#include "filesizelimit.h"
#include "printedreport.h"
#include "runprogram.h"
#include "suitefixture.h"
#include "tools.h"
#include "xlsxreader.h"

#include "tooling/headlessrunner.h"
#include "tooling/headlessreport.h"
#include "reports/common/workbook.h"

#include "framework/U_Preview7.h"
#include "framework/dateedit.h"
#include "framework/C_Print_Form7.h"
#include "reports/r08/r08elements.h"
#include "platform/uiseam/uiseam.h"
#include "app/lifecycle.h"
#include "app/startlibrary.h"
#include "platform/engine/document.h"
#include "platform/engine/pagedump.h"
#include "platform/engine/viewer/reportviewer.h"
#include "platform/suitedb/sampleplant.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <csignal>

namespace {

QString pdfInfo(const QString &path, const QStringList &flags = {})
{
    ProcessOptions options;
    options.timeoutMs = 30000;
    const ProcessResult r = runProgram(QStandardPaths::findExecutable("pdfinfo"), flags + QStringList{path}, options);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out;
}

QString pdfMeta(const QString &path) { return pdfInfo(path, {"-meta"}); }

TEST(PreviewExporta, WritesTheWorkbookOrPdfAOfTheRunShownAndNamesAPathItCannotWrite)
{
    qputenv("VORAN_ROLE_PASSWORD", voran::suitedb::SamplePlant::kDevelopmentRolePassword);
    QTemporaryDir dir;
    voran::suitedb::SamplePlantOptions plant;
    plant.head = voran::suitedb::SamplePlant::kMinimumHead;
    plant.days = 1;
    plant.rolePassword = QString::fromLatin1(voran::suitedb::SamplePlant::kDevelopmentRolePassword);
    voran::suitedb::SamplePlant::write(dir.filePath("plant.db"), plant);

    voran::app::startLibrary();
    voran::tooling::RenderOptions options;
    options.server = "sqlite:" + dir.filePath("plant.db");
    options.user = "VORAN";
    options.password = "voran";
    options.company = "1";
    options.busiest = true;
    std::unique_ptr<voran::framework::TCF_Print_Form7> window =
        voran::tooling::openHeadlessWindow(*voran::tooling::findHeadlessReport("r08"), options);

    voran::uiseam::RecordingSeam seam;
    const QString xlsx = dir.filePath("r08.xlsx"), pdfa = dir.filePath("r08-arquivo"),
                  bad = dir.filePath("no/such/dir/r08.xlsx"), printed = dir.filePath("impresso.pdf");
    seam.setPrintAnswer({true, printed, 0, 0});
    const QString line = window->findChild<QWidget *>("DBLookupComboBoxLinha")->property("currentText").toString();
    const QDate day = window->findChild<voran::framework::DateEdit *>("cxDateEditDataAbate")->date();
    QStringList filters;
    QKeySequence shortcut;
    int printedRows = -1;
    QStringList errorsAfterCancel;
    seam.setPreviewHandler([&](QWidget *created) {
        auto *preview = qobject_cast<voran::framework::TCF_Preview7 *>(created);
        ASSERT_NE(preview, nullptr);
        QTimer::singleShot(0, preview, [&, preview] {
            QAction *exporta = preview->findChild<QAction *>("Exporta1");
            ASSERT_NE(exporta, nullptr);
            shortcut = exporta->shortcut();
            ASSERT_NE(preview->findChild<QToolButton *>("B_Exporta"), nullptr);

            seam.setSaveFileAnswer({QString(), 0}); // cancelled: nothing happens
            exporta->trigger();
            errorsAfterCancel = seam.texts(voran::uiseam::MessageKind::Error);
            seam.setSaveFileAnswer({xlsx, 0});
            exporta->trigger();
            ASSERT_FALSE(seam.saveFileDialogs().empty());
            filters = seam.saveFileDialogs().back();
            seam.setSaveFileAnswer({pdfa, 2}); // no suffix given: ".pdf" is added
            exporta->trigger();
            seam.setSaveFileAnswer({bad, 0});
            exporta->trigger();
            printedRows = int(
                voran::test::allTexts(*preview->viewer()->document(), voran::reports::r08::kSlaughterSequenceText).size());
            preview->findChild<QAction *>("Imprime1")->trigger();
            preview->B_SairClick();
        });
        QTimer::singleShot(120000, preview, [preview] { preview->B_SairClick(); });
    });
    window->B_Visualiza()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(shortcut, QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_TRUE(errorsAfterCancel.isEmpty()) << errorsAfterCancel.join('\n').toStdString();
    EXPECT_EQ(filters, (QStringList{"Planilha do Excel (*.xlsx)", "PDF (*.pdf)", "PDF/A-1b para arquivamento (*.pdf)"}));

    // Exporta suggests "<report>-<line>-<day>" in the documents folder, then wherever the
    // user saved last, for the rest of the session.
    ASSERT_FALSE(line.isEmpty());
    ASSERT_TRUE(day.isValid());
    const std::vector<QString> &suggested = seam.saveFileSuggestions();
    ASSERT_EQ(suggested.size(), 4u);
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(documents).exists())
        documents = QDir::homePath(); // a machine without a documents folder
    const QFileInfo first(suggested[0]);
    EXPECT_EQ(first.absolutePath(), QDir(documents).absolutePath());
    EXPECT_TRUE(first.fileName().startsWith("R08-")) << first.fileName().toStdString();
    EXPECT_TRUE(first.fileName().endsWith("-" + day.toString("yyyy-MM-dd") + ".xlsx")) << first.fileName().toStdString();
    EXPECT_FALSE(first.fileName().contains(' ')) << "the line's name is made safe for a file name";
    EXPECT_EQ(QFileInfo(suggested[1]).absolutePath(), first.absolutePath()) << "a cancelled dialog moves nothing";
    EXPECT_EQ(QFileInfo(suggested[2]).absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(QFileInfo(suggested[2]).fileName(), first.fileName());

    const xlsxtest::Workbook book = xlsxtest::readWorkbook(xlsx);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    ASSERT_EQ(book.sheets.size(), 3);
    int rows = 0;
    while (rows + 1 < book.sheets[0].rows.size() && !book.sheets[0].rows[rows + 1].isEmpty())
        ++rows;
    EXPECT_GT(printedRows, 20);
    EXPECT_EQ(rows, printedRows);

    ASSERT_TRUE(QFile::exists(pdfa + ".pdf"));
    if (voran::test::haveTool("pdfinfo")) {
        const QString meta = pdfMeta(pdfa + ".pdf");
        EXPECT_TRUE(meta.contains("pdfaid:part=\"1\"")) << meta.toStdString();
        EXPECT_TRUE(meta.contains("R08 - Mapeamento de Câmaras de Resfriamento")) << meta.toStdString();
        EXPECT_TRUE(meta.contains("<rdf:li>VORAN</rdf:li>")) << meta.toStdString();
        // The preview's Imprime to a file: the report's title, the job name stays "Report".
        ASSERT_TRUE(QFile::exists(printed));
        const QString info = pdfInfo(printed);
        EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+R08 - Mapeamento de Câmaras de Resfriamento\n")))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression("Author:\\s+VORAN\n"))) << info.toStdString();
        EXPECT_TRUE(pdfMeta(printed).contains("<rdf:li>VORAN</rdf:li>"));
    }

    const QStringList errors = seam.texts(voran::uiseam::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].contains(bad)) << errors[0].toStdString();
    EXPECT_FALSE(QFile::exists(bad));

    window.reset();
    voran::app::LibExit();
}

} // namespace

namespace {

voran::reports::xlsx::Sheet bigSheet()
{
    using voran::reports::xlsx::CellKind;
    voran::reports::xlsx::Sheet sheet;
    sheet.name = "pH";
    sheet.columns = {{"Lote", CellKind::Integer},
                     {"pH", CellKind::Decimal2},
                     {"Coleta", CellKind::DateTime},
                     {"Texto", CellKind::Text}};
    for (int i = 0; i < 20000; ++i)
        sheet.rows.append({i, 5.0 + (i % 100) / 100.0, QDateTime(QDate(2024, 3, 5), QTime(i % 24, i % 60)),
                           QStringLiteral("meia carcaça %1 %2").arg(i).arg(QString(i % 37, QLatin1Char('x')))});
    return sheet;
}

} // namespace

// Dates and times are written from their fields: a day whose local midnight the plant's
// zone skipped (04/11/2018) is that day at 00:00, a skipped local time is still a time.
TEST(Workbook, DatesKeepTheirDayAndTimeWhereTheMachinesZoneSkipsThem)
{
    using voran::reports::xlsx::CellKind;
    PlantTimeZone zone;
    voran::reports::xlsx::Sheet sheet;
    sheet.name = "Datas";
    sheet.columns = {{"Dia", CellKind::Date}, {"Fechamento", CellKind::DateTime}};
    const QDate day(2018, 11, 4);
    sheet.rows.append({day, QDateTime(day, QTime(0, 30))}); // the machine's local time
    sheet.rows.append({QDateTime(day, QTime(0, 0), Qt::UTC), QDateTime(day, QTime(0, 30), Qt::UTC)}); // as read
    QTemporaryDir dir;
    const QString path = dir.filePath("datas.xlsx");
    voran::reports::xlsx::writeWorkbook({sheet}, path);
    const xlsxtest::Workbook book = xlsxtest::readWorkbook(path);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    ASSERT_EQ(book.sheets.size(), 1);
    ASSERT_EQ(book.sheets[0].rows.size(), 3);
    const double serial = double(QDate(1899, 12, 30).daysTo(day)); // the spreadsheet's day count
    for (int r = 1; r <= 2; ++r) {
        SCOPED_TRACE(r);
        const auto &row = book.sheets[0].rows[r];
        EXPECT_EQ(row[0].type, "n");
        EXPECT_NEAR(row[0].number(), serial, 1e-9);
        EXPECT_EQ(row[1].type, "n");
        EXPECT_NEAR(row[1].number(), serial + 0.5 / 24, 1e-9);
    }
}

TEST(Workbook, AFullDiskLeavesThePreviousWorkbookAndNoTemporary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r10.xlsx");
    const QList<voran::reports::xlsx::Sheet> sheets{bigSheet()};
    voran::reports::xlsx::writeWorkbook(sheets, path);
    const xlsxtest::Workbook book = xlsxtest::readWorkbook(path);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    ASSERT_EQ(book.sheets.size(), 1);
    EXPECT_EQ(book.sheets[0].rows.size(), 20001);
    EXPECT_EQ(book.sheets[0].rows[20000][1].format, "0.00");
    EXPECT_EQ(book.sheets[0].rows[20000][2].format, "dd/mm/yyyy hh:mm");
    EXPECT_EQ(book.sheets[0].rows[20000][0].value, "19999");
    const rlim_t size = rlim_t(QFileInfo(path).size());
    ASSERT_GT(size, rlim_t(16 * 1024));

    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("yesterday's workbook");
    }
    // Failing while the library builds its scratch files, and while the finished
    // workbook is copied half-way to its place.
    for (rlim_t limit : {rlim_t(4 * 1024), size / 2}) {
        SCOPED_TRACE(limit);
        try {
            FileSizeLimit full(limit);
            voran::reports::xlsx::writeWorkbook(sheets, path);
            ADD_FAILURE() << "no error reported; size now " << QFileInfo(path).size();
        } catch (const std::exception &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path)) << e.what();
            // What is wrong, in the system's words or plainly: never a bare zip error.
            const QString said = QString::fromUtf8(e.what());
            EXPECT_TRUE(said.contains(QString::fromLocal8Bit(std::strerror(EFBIG))) || said.contains("disk is full")
                        || said.contains("disk full"))
                << e.what();
        }
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("yesterday's workbook"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"r10.xlsx"});
    }
}

// The page header and footer state the run; "&" is the header codes' escape and Excel
// refuses more than 255 bytes, so a long filter list is cut rather than failing the export.
TEST(Workbook, PrintedPagesStateTheRunWithinExcelsLimits)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("run.xlsx");
    voran::reports::xlsx::Sheet sheet;
    sheet.name = "pH";
    sheet.columns = {{"Lote", voran::reports::xlsx::CellKind::Integer}};
    sheet.rows = {{1}, {2}};
    QStringList lots;
    for (int lot = 1; lot <= 200; ++lot)
        lots << QString::number(lot);
    voran::reports::xlsx::RunHeader run;
    run.title = "R10 - Registro de pH em Meias Carcaças";
    run.line = "Linha A & B";
    run.day = QDate(2024, 3, 5);
    run.filters = {"Habilitação: UE", "Lote: " + lots.join(", ")};
    voran::reports::xlsx::writeWorkbook({sheet}, path, run);

    const xlsxtest::Workbook book = xlsxtest::readWorkbook(path);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    const QString xml = book.sheets[0].xml;
    const QRegularExpression header("<oddHeader>(.*)</oddHeader>"), footer("<oddFooter>(.*)</oddFooter>");
    const QString head = header.match(xml).captured(1), foot = footer.match(xml).captured(1);
    EXPECT_EQ(head,
              "&amp;RPágina &amp;P de &amp;N&amp;LR10 - Registro de pH em Meias Carcaças"
              "&amp;CLinha: Linha A &amp;&amp; B - Data do Abate: 05/03/2024");
    EXPECT_TRUE(foot.startsWith("&amp;LHabilitação: UE; Lote: 1, 2, 3,")) << foot.toStdString();
    EXPECT_TRUE(foot.endsWith("…")) << foot.toStdString();
    QString unescaped = foot;
    unescaped.replace("&amp;", "&");
    EXPECT_LE(unescaped.toUtf8().size(), 255);
    EXPECT_GT(unescaped.toUtf8().size(), 240) << "cut only as far as needed";
    EXPECT_TRUE(xml.contains("orientation=\"landscape\""));
    EXPECT_TRUE(book.xml.contains(">pH!$1:$1</definedName>")) << "the header row on every page";
}
