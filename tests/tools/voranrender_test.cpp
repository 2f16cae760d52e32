// voran-render r08 as a newcomer runs it: a PDF and a page dump from the sample plant,
// the window's message and a failing status when nothing is found.
#include "runprogram.h"
#include "sampleplantsuite.h"
#include "suitefixture.h"

#include "platform/suitedb/sampleplant.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Result
{
    int status = -1;
    QString out;
    QString err;
};

class VoranRender : public SamplePlantSuite
{
protected:
    static Result render(QStringList args)
    {
        ProcessOptions options;
        options.env.insert("VORAN_ROLE_PASSWORD", voran::suitedb::SamplePlant::kDevelopmentRolePassword);
        options.env.insert("QT_QPA_PLATFORM", "offscreen");
        options.timeoutMs = 120000;
        const ProcessResult r = runProgram(VORAN_RENDER_EXE, args, options);
        EXPECT_FALSE(r.timedOut) << r.err.toStdString();
        return {r.exitCode, r.out, r.err};
    }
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
    ASSERT_GT(doc["pageCount"].toInt(), 1);
    QStringList firstPage, lastPage;
    const QJsonArray pages = doc["pages"].toArray();
    for (const QJsonValue &item : pages.first().toObject()["items"].toArray())
        firstPage << item.toObject()["text"].toString();
    for (const QJsonValue &item : pages.last().toObject()["items"].toArray())
        lastPage << item.toObject()["text"].toString();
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
    EXPECT_EQ(r.status, 1);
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
    const QStringList files = QDir(pngs).entryList({"*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), pages);
    EXPECT_EQ(files.first(), "page-001.png");
    // A4 landscape at 50 dpi, white paper with ink on it.
    const QImage first(QDir(pngs).filePath(files.first()));
    EXPECT_EQ(first.size(), QSize(585, 413));
    EXPECT_EQ(first.pixelColor(2, 2), QColor(Qt::white));
    int dark = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            dark += qGray(first.pixel(x, y)) < 128;
    EXPECT_GT(dark, 1000);

    struct Case
    {
        QStringList extra;
        const char *mentions;
    };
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
