/*
 * Gives the R10 tests a sample plant database, a session on it, a report window driven through its
 * own controls, and the printed page read back as rows. A test opens a session, builds a window on
 * that session's connection, chooses line and day, may set filters, then prints; halvesOf() turns
 * the result into half carcasses. The session must outlive the window, which is given a pointer to
 * its connection. Sessions opened without a path share one database file, so a test that alters
 * rows works on a copy.
 */
#include "r10fixture.h"
#include "librarysampleplant.h"
#include "reports/r10/r10elements.h"
#include "suitequery.h"

#include "reports/r10/U_RMapaRegistroPHV6.h"

#include "framework/dateedit.h"
#include "framework/dblookupcombobox.h"
#include "platform/uiseam/uiseam.h"
#include "session/U_Global_Library.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/engine/document.h"
#include "platform/suitedb/sampleplant.h"
#include "platform/suitedb/suiteadmin.h"
#include "platform/suitedb/suitedb.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <stdexcept>

using namespace voran;
using namespace voran::reports::r10;

// Initialised at program start, so a static in another source file must not read it during its own
// initialisation.
const QDate R10Sample::kDay(2024, 3, 5);

namespace {

// Runs before the sample is written and again for each session, since a session on another file
// may never ask for the shared path.
void prepareEnvironment() { startLibraryForSamplePlants(); }

} // namespace

QString R10Sample::sharedPath()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        prepareEnvironment();
        const QString p = dir.filePath(QStringLiteral("plant.db"));
        suitedb::SamplePlantOptions options;
        options.rolePassword = QString::fromLatin1(suitedb::SamplePlant::kDevelopmentRolePassword);
        suitedb::SamplePlant::write(p, options);
        // Set last: if the write throws, path stays empty and the next caller tries again.
        path = p;
    }
    return path;
}

QString R10Sample::copy(QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("plant.db"));
    // QFile::copy() does not overwrite, and the name is fixed, so a second copy into the same
    // directory throws.
    if (!QFile::copy(sharedPath(), path))
        throw std::runtime_error("cannot copy the sample plant");
    return path;
}

// Takes SQLite's own SQL, where schema and table form one quoted name, unlike the Oracle SQL given
// to column().
void R10Sample::change(const QString &path, const QString &sqliteSql) { suitedb::SuiteAdmin(path).execute(sqliteSql); }

R10Session::R10Session(const QString &path, int company)
{
    prepareEnvironment();
    // Must be set before the connection is opened below, or the hook would miss that connect.
    connection.setAfterConnect(&session::TGlobal_Library::DBXConnectionAfterConnect);
    test::openAsVoran(connection, path, company);
}

QStringList R10Session::column(const QString &oracleSql, const std::vector<std::pair<QString, db::Value>> &params)
{
    return test::columnTexts(connection, oracleSql, params);
}

// Duplicates are kept: two halves bound for IND give "IND|1" twice.
QStringList R10Session::clausulaIn(int key)
{
    QStringList rows =
        column(QStringLiteral("SELECT CARACTER || '|' || TO_CHAR(NUMERO) FROM VORAN.CLAUSULA_IN WHERE CHAVE = :K"),
               {{QStringLiteral("K"), db::Value::fromInt32(key)}});
    // The query has no ORDER BY; callers compare with lists sorted the same way.
    rows.sort();
    return rows;
}

std::vector<PrintedHalf> halvesOf(const PrintedReport &report)
{
    // Each row of the list is found by its "Conforme Para" cell (ppShape18, 66.4 mm into
    // the row); the row's texts are those within the cell's height and the row's width.
    constexpr double kCellLeft = 66.4, kRowWidth = 141.6, kRowHeight = 3.2;
    std::vector<PrintedHalf> out;
    for (const PrintedRect &cell : report.rects(kHalfConformeParaShape)) {
        PrintedHalf h;
        h.page = cell.page;
        h.y = cell.y;
        const double left = cell.x - kCellLeft;
        // A row is 141.6 mm wide, so a column beside the first starts well past 100: a cell at x
        // 214.4 gives left 148, column 1.
        h.column = left < 100 ? 0 : 1;
        h.conformeFill = cell.fill;
        for (const PrintedText &t : report.textsOnPage(cell.page)) {
            // The top edge is included and the bottom one is not, both moved up 0.01 mm for
            // rounding, so a text at the top of the next row, 3.2 mm lower, is not taken here.
            if (t.y < cell.y - 0.01 || t.y >= cell.y + kRowHeight - 0.01 || t.x < left - 0.01 || t.x > left + kRowWidth)
                continue;
            if (t.element == kHalfLotText)
                h.lote = t.text;
            else if (t.element == kHalfSequenceText)
                h.seq = t.text;
            else if (t.element == kSideText)
                h.banda = t.text;
            else if (t.element == kHabilitacaoText)
                h.habilitacao = t.text;
            else if (t.element == kSisbovText)
                h.sisbov = t.text;
            else if (t.element == kPhText)
                h.ph = t.text;
            else if (t.element == kHalfConformeParaText) {
                // A status may print as several texts, joined here with blanks; the colour kept is
                // that of the last one.
                h.conformePara += (h.conformePara.isEmpty() ? QString() : QStringLiteral(" ")) + t.text;
                h.conformeColor = t.color;
            } else if (t.element == kHalfAnomaliesText)
                h.anomalias = t.text;
        }
        out.push_back(h);
    }
    // Rows equal in page, column and height keep the order in which their cells were found.
    std::stable_sort(out.begin(), out.end(), [](const PrintedHalf &a, const PrintedHalf &b) {
        if (a.page != b.page)
            return a.page < b.page;
        if (a.column != b.column)
            return a.column < b.column;
        return a.y < b.y;
    });
    return out;
}

R10Window::R10Window(R10Session &session)
    : m_window(std::make_unique<reports::r10::TF_RMapaRegistroPHV6>(nullptr, &session.connection))
{
    m_window->show();
}

// Defined here because the header only forward-declares the window class, and unique_ptr needs the
// complete type to delete it.
R10Window::~R10Window() = default;

void R10Window::choose(int line, const QDate &day, int situacao)
{
    framework::DBLookupComboBox *lookup = m_window->DBLookupComboBoxLinha();
    lookup->setKeyValue(double(line));
    // A key that matches no row leaves no current entry; stopping here keeps a test from printing
    // without its line.
    if (lookup->currentIndex() < 0)
        throw std::runtime_error("line not in the list");
    // Emitted by hand once the key is set, so that handlers of the list's closing see the chosen
    // line.
    emit lookup->closeUp();
    m_window->cxDateEditDataAbate()->setDate(day);
    m_window->setRgSituacaoItemIndex(situacao);
}

// Each box takes one entry per line, and an empty string clears it. The texts stay for later
// prints of the same window.
void R10Window::setFilters(const QString &destinos, const QString &lotes, const QString &camaras)
{
    m_window->edtDestinos()->setPlainText(destinos);
    m_window->edtLote()->setPlainText(lotes);
    m_window->edtCamara()->setPlainText(camaras);
}

PrintedReport R10Window::print(QStringList *messages)
{
    uiseam::RecordingSeam seam;
    uiseam::PrintAnswer answer;
    answer.accept = true;
    answer.pdfFile = m_dir.filePath(QStringLiteral("r10.pdf"));
    // The answer has to be in place before the click, which runs the print before it returns.
    seam.setPrintAnswer(answer);
    m_window->B_Imprime()->click();
    // The shared pointer keeps the laid-out document alive after the seam goes out of scope.
    const std::shared_ptr<const engine::Document> printed = seam.lastPrinted();
    // Messages are appended, so a list passed to two prints holds those of both.
    if (messages) {
        for (const auto &m : seam.messages())
            *messages << m.text;
    }
    return PrintedReport(printed);
}
