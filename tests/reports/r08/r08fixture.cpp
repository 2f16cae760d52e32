#include "r08fixture.h"
#include "librarysampleplant.h"
#include "suitequery.h"

#include "reports/r08/U_RMapeamentoCamaraResfriamentoV6.h"

#include "framework/dateedit.h"
#include "framework/dblookupcombobox.h"
#include "platform/uiseam/uiseam.h"
#include "session/U_Global_Library.h"
#include "app/lifecycle.h"
#include "app/sessionexports.h"
#include "session/connectsession.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/suitedb/sampleplant.h"

#include <QToolButton>

using namespace voran;

const QDate R08Sample::kDay(2024, 3, 5);

std::shared_ptr<const engine::Document> R08Line1::line1;

void R08Line1::SetUp()
{
    // A print that fails leaves this null, so the next test tries again and stops at its own
    // assertion.
    if (!line1)
        line1 = print(kLine1);
    ASSERT_TRUE(line1);
}

void R08Line1::TearDownTestSuite()
{
    line1.reset();
    // gtest calls only the most derived TearDownTestSuite, so the base's has to be called by hand.
    LibraryOnSamplePlant::TearDownTestSuite();
}

db::Connection &R08Sample::connection() { return session::mainConnection(); }

db::DataSet R08Sample::rows(const QString &sql, const std::vector<std::pair<QString, db::Value>> &binds)
{
    db::Query q(connection());
    q.setSql(sql);
    for (const auto &[name, value] : binds)
        q.setParam(name, value);
    return q.open();
}

QStringList R08Sample::column(const QString &sql, const std::vector<std::pair<QString, db::Value>> &binds)
{
    return test::columnTexts(connection(), sql, binds);
}

std::unique_ptr<R08Sample::Window> R08Sample::openWindow()
{
    QWidget *w = app::windowFactories().rMapeamentoCamaraResfriamentoV6(app::applicationWindow());
    auto *window = qobject_cast<Window *>(w);
    EXPECT_NE(window, nullptr) << "the library's factory made no R08 window";
    std::unique_ptr<Window> owned(window);
    if (window)
        window->show();
    return owned;
}

void R08Sample::choose(Window &window, double line, const QDate &date)
{
    window.DBLookupComboBoxLinha()->setKeyValue(line);
    // The list is never opened here, so its closing signal is emitted by hand.
    emit window.DBLookupComboBoxLinha()->closeUp();
    window.cxDateEditDataAbate()->setDate(date);
}

R08Sample::Run R08Sample::imprime(Window &window)
{
    uiseam::RecordingSeam seam;
    uiseam::PrintAnswer answer;
    answer.accept = true;
    answer.pdfFile = dir->filePath(QStringLiteral("r08.pdf"));
    seam.setPrintAnswer(answer);
    Run run;
    // Qt's click() runs directly connected slots before it returns, so the seam can be read right
    // after it.
    window.B_Imprime()->click();
    run.document = seam.lastPrinted();
    run.information = seam.texts(uiseam::MessageKind::Information);
    run.errors = seam.texts(uiseam::MessageKind::Error);
    run.printDialogs = int(seam.printDialogs().size());
    return run;
}

std::shared_ptr<const engine::Document> R08Sample::print(double line, const QDate &date,
                                                         const std::function<void(Window &)> &setUp)
{
    auto window = openWindow();
    if (!window)
        return nullptr;
    choose(*window, line, date);
    // Comes after line and date, so a caller's set-up can also replace them.
    if (setUp)
        setUp(*window);
    const Run run = imprime(*window);
    // EXPECT, not ASSERT: gtest's fatal macros need a function that returns void.
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(run.information.isEmpty()) << run.information.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(run.document) << "nothing printed";
    return run.document;
}
