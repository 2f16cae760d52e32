// The preview's "Exporta" (Ctrl+E): the file name comes through the UI seam; the
// workbook of the run shown, a PDF/A, and a path that cannot be written.
#include "xlsxreader.h"

#include "reports/common/headlessreport.h"
#include "reports/common/reportoutput.h"

#include "framework/U_Preview7.h"
#include "framework/c_print_form7.h"
#include "framework/uiseam.h"
#include "library/lifecycle.h"
#include "library/windowfactories.h"
#include "platform/report/document.h"
#include "platform/report/pagedump.h"
#include "platform/report/viewer/reportviewer.h"
#include "platform/suitedb/sampleplant.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

int itemsNamed(const voran::report::Document &document, const QString &name)
{
    int n = 0;
    const QJsonArray pages = QJsonDocument::fromJson(voran::report::PageDump::toJson(document)).object()["pages"].toArray();
    for (const QJsonValue &page : pages)
        for (const QJsonValue &item : page.toObject()["items"].toArray())
            if (item.toObject()["name"].toString() == name)
                ++n;
    return n;
}

QString pdfMeta(const QString &path)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable("pdfinfo"), {"-meta", path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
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
    voran::reports::r08::registerHeadlessReport();
    voran::reports::RenderOptions options;
    options.server = "sqlite:" + dir.filePath("plant.db");
    options.user = "VORAN";
    options.password = "voran";
    options.company = "1";
    options.busiest = true;
    std::unique_ptr<voran::framework::TCF_Print_Form7> window =
        voran::reports::openHeadlessWindow(*voran::reports::findHeadlessReport("r08"), options);

    voran::framework::RecordingSeam seam;
    const QString xlsx = dir.filePath("r08.xlsx"), pdfa = dir.filePath("r08-arquivo"), bad = dir.filePath("no/such/dir/r08.xlsx");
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
    if (!QStandardPaths::findExecutable("pdfinfo").isEmpty()) {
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
