// The preview's "Exporta" (Ctrl+E): the file name comes through the UI seam; the
// workbook of the run shown, a PDF/A, and a path that cannot be written.
#include "filesizelimit.h"
#include "runprogram.h"
#include "tools.h"
#include "xlsxreader.h"

#include "app/headlessrunner.h"
#include "reports/common/headlessreport.h"
#include "reports/common/reportoutput.h"
#include "reports/common/workbook.h"

#include "framework/U_Preview7.h"
#include "framework/C_Print_Form7.h"
#include "platform/uiseam/uiseam.h"
#include "app/lifecycle.h"
#include "app/windowfactories.h"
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
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <csignal>

namespace {

int itemsNamed(const voran::engine::Document &document, const QString &name)
{
    int n = 0;
    const QJsonArray pages =
        QJsonDocument::fromJson(voran::engine::PageDump::toJson(document)).object()["pages"].toArray();
    for (const QJsonValue &page : pages)
        for (const QJsonValue &item : page.toObject()["items"].toArray())
            if (item.toObject()["name"].toString() == name)
                ++n;
    return n;
}

QString pdfMeta(const QString &path)
{
    ProcessOptions options;
    options.timeoutMs = 30000;
    const ProcessResult r = runProgram(QStandardPaths::findExecutable("pdfinfo"), {"-meta", path}, options);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out;
}

TEST(PreviewExporta, WritesTheWorkbookOrPdfAOfTheRunShownAndNamesAPathItCannotWrite)
{
    qputenv("VORAN_ROLE_PASSWORD", voran::suitedb::SamplePlant::kDevelopmentRolePassword);
    QTemporaryDir dir;
    voran::suitedb::SamplePlantOptions plant;
    plant.head = voran::suitedb::SamplePlant::kMinimumHead;
    plant.days = 1;
    plant.rolePassword = QString::fromLatin1(voran::suitedb::SamplePlant::kDevelopmentRolePassword);
    voran::suitedb::SamplePlant::write(dir.filePath("plant.db"), plant);

    voran::library::installWindowFactories();
    voran::library::initialise();
    voran::library::registerHeadlessReports();
    voran::reports::RenderOptions options;
    options.server = "sqlite:" + dir.filePath("plant.db");
    options.user = "VORAN";
    options.password = "voran";
    options.company = "1";
    options.busiest = true;
    std::unique_ptr<voran::framework::TCF_Print_Form7> window =
        voran::library::openHeadlessWindow(*voran::reports::findHeadlessReport("r08"), options);

    voran::framework::RecordingSeam seam;
    const QString xlsx = dir.filePath("r08.xlsx"), pdfa = dir.filePath("r08-arquivo"),
                  bad = dir.filePath("no/such/dir/r08.xlsx");
    QStringList filters;
    QKeySequence shortcut;
    int printedRows = -1;
    QStringList errorsAfterCancel;
    voran::reports::setOutputObserver({{}, [&](QWidget *created) {
                                           auto *preview = qobject_cast<voran::framework::TCF_Preview7 *>(created);
                                           ASSERT_NE(preview, nullptr);
                                           QTimer::singleShot(0, preview, [&, preview] {
                                               QAction *exporta = preview->findChild<QAction *>("Exporta1");
                                               ASSERT_NE(exporta, nullptr);
                                               shortcut = exporta->shortcut();
                                               ASSERT_NE(preview->findChild<QToolButton *>("B_Exporta"), nullptr);

                                               seam.setSaveFileAnswer({QString(), 0}); // cancelled: nothing happens
                                               exporta->trigger();
                                               errorsAfterCancel = seam.texts(voran::framework::MessageKind::Error);
                                               seam.setSaveFileAnswer({xlsx, 0});
                                               exporta->trigger();
                                               ASSERT_FALSE(seam.saveFileDialogs().empty());
                                               filters = seam.saveFileDialogs().back();
                                               seam.setSaveFileAnswer({pdfa, 2}); // no suffix given: ".pdf" is added
                                               exporta->trigger();
                                               seam.setSaveFileAnswer({bad, 0});
                                               exporta->trigger();
                                               printedRows = itemsNamed(*preview->viewer()->document(), "ppDBText25");
                                               preview->B_SairClick();
                                           });
                                           QTimer::singleShot(120000, preview, [preview] { preview->B_SairClick(); });
                                       }});
    window->B_Visualiza()->click();
    voran::reports::setOutputObserver({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(shortcut, QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_TRUE(errorsAfterCancel.isEmpty()) << errorsAfterCancel.join('\n').toStdString();
    EXPECT_EQ(filters, (QStringList{"Planilha do Excel (*.xlsx)", "PDF (*.pdf)", "PDF/A-1b para arquivamento (*.pdf)"}));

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
    }

    const QStringList errors = seam.texts(voran::framework::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].contains(bad)) << errors[0].toStdString();
    EXPECT_FALSE(QFile::exists(bad));

    window.reset();
    voran::library::LibExit();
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
        }
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("yesterday's workbook"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"r10.xlsx"});
    }
}
