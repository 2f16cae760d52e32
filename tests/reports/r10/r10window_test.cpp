// The R10 parameter window: defaults, the line's issue-date switch, the report request
// and its failures.
#include "r10fixture.h"
#include "reports/r10/r10elements.h"

#include "tooling/headlessrunner.h"
#include "tooling/headlessreport.h"
#include "reports/r10/windowfactory.h"
#include "reports/r10/U_RMapaRegistroPHV6.h"

#include "framework/U_Preview7.h"
#include "framework/dateedit.h"
#include "framework/dblookupcombobox.h"
#include "platform/uiseam/uiseam.h"
#include "app/lifecycle.h"
#include "app/startlibrary.h"
#include "platform/db/dataset.h"
#include "platform/engine/document.h"
#include "platform/engine/viewer/reportviewer.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace voran;
using namespace voran::reports::r10;
using reports::r10::TF_RMapaRegistroPHV6;

TEST(R10Window, ShowSetsTodayTheFirstLineAndTodas)
{
    R10Session session;
    R10Window w(session);
    TF_RMapaRegistroPHV6 &win = w.window();
    EXPECT_EQ(win.windowTitle(), QStringLiteral("R10 - Registro de pH em Meias Carcaças"));
    EXPECT_EQ(win.cxDateEditDataAbate()->date(), QDate::currentDate());
    EXPECT_EQ(win.rgSituacaoItemIndex(), 2);
    QStringList items;
    for (QRadioButton *b : win.rgSituacao()->findChildren<QRadioButton *>())
        items << b->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("Conforme"), QStringLiteral("Não Conforme"), QStringLiteral("Todas")}));
    // Lines of the working company first, then the others the user may see.
    EXPECT_EQ(win.DBLookupComboBoxLinha()->currentText(), QStringLiteral("Abate Bovinos - Linha 1"));
    EXPECT_EQ(win.DBLookupComboBoxLinha()->keyValue().toDouble(), 1.0);
    EXPECT_TRUE(win.ImprimiDataEmissao());
}

// Closing the line list reads the issue-date switch of the chosen line's company.
TEST(R10Window, IssueDateSwitchFollowsTheChosenLine)
{
    struct Case
    {
        int line;
        bool switchOn;
    };
    const Case cases[] = {
        {2, true},  // company 1: parameter 1
        {5, false}, // company 2: parameter 0
        {6, false}, // company 3: no parameters row
        {1, true},
    };
    R10Session session;
    R10Window w(session);
    for (const Case &c : cases) {
        w.choose(c.line, R10Sample::kDay);
        EXPECT_EQ(w.window().ImprimiDataEmissao(), c.switchOn) << c.line;
    }
}

// Each request rewrites filter lists 2, 3 and 4 with the flags and header texts before
// the report's statements run, also when the print dialog is then cancelled.
TEST(R10Window, RequestRewritesTheFilterListsFirst)
{
    R10Session session;
    R10Window w(session);
    w.choose(R10Sample::kLine, R10Sample::kDay);
    w.setFilters(QStringLiteral("UE\n  \nMI"), QStringLiteral("1\n1"), QStringLiteral("1002"));
    {
        uiseam::RecordingSeam seam; // the print dialog is cancelled
        w.window().B_Imprime()->click();
        EXPECT_TRUE(seam.printedDocuments().empty());
        EXPECT_EQ(seam.printDialogs().size(), 1u);
        EXPECT_TRUE(seam.messages().empty());
    }
    EXPECT_EQ(session.clausulaIn(2), QStringList{QStringLiteral("|1002")});
    EXPECT_EQ(session.clausulaIn(3), (QStringList{QStringLiteral("MI|"), QStringLiteral("UE|")}));
    EXPECT_EQ(session.clausulaIn(4), (QStringList{QStringLiteral("|1"), QStringLiteral("|1")}));
    const TF_RMapaRegistroPHV6 &win = w.window();
    EXPECT_EQ(win.filtrarCamara(), 1);
    EXPECT_EQ(win.filtrarProcedencia(), 1);
    EXPECT_EQ(win.filtrarLote(), 1);
    EXPECT_EQ(win.listaLoteFiltro(), QStringLiteral("1, 1"));
    EXPECT_EQ(win.cds_Relatorio().recordCount(), 1);

    w.setFilters(QString(), QStringLiteral("\n"), QString());
    const PrintedReport report = w.print();
    for (int key : {2, 3, 4})
        EXPECT_TRUE(session.clausulaIn(key).isEmpty()) << key;
    EXPECT_EQ(win.filtrarCamara() + win.filtrarProcedencia() + win.filtrarLote(), 0);
    EXPECT_EQ(win.listaCamaraFiltro(), QStringLiteral("<Todas>"));
    EXPECT_EQ(win.listaLoteFiltro(), QStringLiteral("<Todas>"));
    EXPECT_EQ(win.cds_Relatorio().recordCount(), 3);
}

// A lot line that is no number stops the request with the platform's message; the
// window goes on working.
TEST(R10Window, ABadLotLineIsShownAndTheWindowStaysUsable)
{
    R10Session session;
    R10Window w(session);
    w.choose(R10Sample::kLine, R10Sample::kDay);
    w.setFilters(QString(), QStringLiteral("12 "), QString());
    {
        uiseam::RecordingSeam seam;
        w.window().B_Imprime()->click();
        EXPECT_EQ(seam.texts(uiseam::MessageKind::Error),
                  QStringList{QStringLiteral("'12 ' is not a valid integer value")});
        EXPECT_TRUE(seam.printDialogs().empty());
    }
    w.setFilters(QString(), QStringLiteral(" 902"), QString());
    QStringList messages;
    const PrintedReport report = w.print(&messages);
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_FALSE(halvesOf(report).empty());
    for (const PrintedHalf &h : halvesOf(report))
        EXPECT_EQ(h.lote, QStringLiteral("902"));
}

// Visualiza opens the preview owned by the window, without outline and with thumbnails,
// on one blank page when nothing is found and without any message.
TEST(R10Window, VisualizaPreviewsOneBlankPageWhenNothingIsFound)
{
    R10Session session;
    R10Window w(session);
    w.choose(R10Sample::kLine, QDate(2023, 1, 2));
    uiseam::RecordingSeam seam;
    framework::TCF_Preview7 *seen = nullptr;
    int pages = -1;
    QWidget *owner = nullptr;
    seam.setPreviewHandler([&](QWidget *preview) {
        seen = qobject_cast<framework::TCF_Preview7 *>(preview);
        owner = preview->parentWidget();
        // Close once the page box has had the focus and the
        // report is generated.
        auto *poll = new QTimer(preview);
        QObject::connect(poll, &QTimer::timeout, preview, [&, preview, poll] {
            auto *p = qobject_cast<framework::TCF_Preview7 *>(preview);
            if (!p->Executed())
                return;
            p->viewer()->finishGeneration();
            pages = p->viewer()->pageCount();
            poll->stop();
            p->B_SairClick();
        });
        poll->start(10);
    });
    w.window().B_Visualiza()->click();
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(owner, &w.window());
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(seam.messages().empty());
    EXPECT_TRUE(seam.printDialogs().empty());
}

// voran-render's path: the library's own session, the window from the library's
// factory, the report's --situacao option set on the radio group before Imprime.
TEST(R10Headless, SituacaoOptionReachesTheReport)
{
    app::startLibrary();
    const tooling::HeadlessReport *r10 = tooling::findHeadlessReport(QStringLiteral("r10"));
    ASSERT_NE(r10, nullptr);
    tooling::RenderSyntax syntax;
    syntax.reportOptions = r10->options;
    QTemporaryDir out;
    const auto run = [&](const QString &situacao) {
        tooling::RenderOptions options;
        const QString error = tooling::parseRenderOptions(
            {QStringLiteral("r10"), QStringLiteral("--db"), R10Sample::sharedPath(), QStringLiteral("--user"),
             QStringLiteral("VORAN"), QStringLiteral("--password"), QStringLiteral("voran"),
             QStringLiteral("--company"), QStringLiteral("1"), QStringLiteral("--line"), QStringLiteral("1"),
             QStringLiteral("--date"), QStringLiteral("05/03/2024"), QStringLiteral("--situacao"), situacao,
             QStringLiteral("--pdf"), out.filePath(QStringLiteral("r10.pdf"))},
            syntax, options);
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
        return tooling::runHeadlessReport(*r10, options);
    };
    const tooling::HeadlessResult result = run(QStringLiteral("1"));
    EXPECT_EQ(result.exitCode, 0) << result.messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(result.document);
    const PrintedReport report(result.document);
    EXPECT_EQ(report.strings(kSituacaoText).value(0), QStringLiteral("Não Conforme"));
    EXPECT_FALSE(halvesOf(report).empty());
    try {
        run(QStringLiteral("3"));
        ADD_FAILURE() << "--situacao 3 accepted";
    } catch (const std::exception &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("--situacao must be 0, 1 or 2, not '3'"));
    }
    app::LibExit();
}

namespace {

// Answers every print dialog with "cancel" and keeps the job name it was opened with.
class JobNameSeam : public uiseam::RecordingSeam
{
public:
    bool printDialog(QWidget *parent, QPrinter &printer, const uiseam::PrintDialogRequest &request) override
    {
        jobNames << printer.docName();
        return uiseam::RecordingSeam::printDialog(parent, printer, request);
    }
    QStringList jobNames;
};

} // namespace

// Printing from the window and from its preview names the print job the same: "Report".
TEST(R10Window, PrintJobIsNamedReportWhereverItStarts)
{
    R10Session session;
    R10Window w(session);
    w.choose(R10Sample::kLine, R10Sample::kDay);
    {
        JobNameSeam seam;
        w.window().B_Imprime()->click();
        EXPECT_EQ(seam.jobNames, QStringList{QStringLiteral("Report")}) << "Imprime";
    }
    {
        JobNameSeam seam;
        seam.setPreviewHandler([&](QWidget *preview) {
            auto *poll = new QTimer(preview);
            QObject::connect(poll, &QTimer::timeout, preview, [preview, poll] {
                auto *p = qobject_cast<framework::TCF_Preview7 *>(preview);
                if (!p->Executed())
                    return;
                poll->stop();
                p->B_ImprimeClick();
                p->B_SairClick();
            });
            poll->start(10);
        });
        w.window().B_Visualiza()->click();
        EXPECT_EQ(seam.jobNames, QStringList{QStringLiteral("Report")}) << "the preview's print";
    }
}
