/*
 * Runs the destination, lot and chamber filter fields of a report window against a generated plant
 * database. Each test first reads the expected rows with a plain query, then lets the real dialog
 * offer, tick and confirm them, and compares the two lists. make() builds a field on a small
 * window and chooseAll() drives the modal dialog behind its button. Two of the tests go on to
 * fill() and read back the rows it leaves in voran.clausula_in. The database file is written once
 * and opened anew by each test.
 */
#include "searchfixture.h"
#include "suitequery.h"

#include "platform/uiseam/uiseam.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/suitedb/sampleplant.h"
#include "platform/suitedb/suitedb.h"
#include "search/C_PesquisaGlobal7Report.h"
#include "search/filterfield.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace voran;
using search::FilterField;

namespace {

// The three searches of a report window on the sample plant, line 1 of company 1 on
// its first slaughter day; what they offer is checked against plain queries.
class SamplePlantSearch : public ::testing::Test
{
protected:
    // The plant is costly enough to share: one file is written before the first test, and SetUp()
    // opens it for each test.
    static void SetUpTestSuite()
    {
        suitedb::registerEmbeddedExtension();
        dir = new QTemporaryDir;
        suitedb::SamplePlantOptions options;
        options.head = suitedb::SamplePlant::kMinimumHead;
        // The plant holds a single slaughter day, so the date given in make() and the dates in the
        // queries must be that day.
        options.days = 1;
        suitedb::SamplePlant::write(dir->filePath(QStringLiteral("plant.db")), options);
    }
    static void TearDownTestSuite()
    {
        // By now the last fixture object is gone and its connection with it, so the temporary
        // directory can delete the file.
        delete dir;
        dir = nullptr;
    }

    void SetUp() override
    {
        test::openAsVoran(connection, dir->filePath(QStringLiteral("plant.db")));
        dialog = std::make_unique<search::TF_PesquisaGlobal7Report>(connection);
        dialog->findChild<QLineEdit *>(QStringLiteral("Word_Search"))->clear();
        window.resize(300, 150);
    }

    QStringList values(const QString &sql) { return test::columnTexts(connection, sql); }

    // Plain pointers for the tests to use. The memo and the button are children of the fixture's
    // window, so a Field is valid only as long as the fixture.
    struct Field
    {
        FilterField *field;
        QPlainTextEdit *memo;
        QToolButton *button;
    };
    Field make(const FilterField::Config &config, int company = suitedb::SamplePlant::kCompanyWithBands)
    {
        auto *memo = new QPlainTextEdit(&window);
        auto *button = new QToolButton(&window);
        button->move(90, 0);
        auto *label = new QLabel(&window);
        label->move(120, 0);
        FilterField::Context context;
        context.connection = &connection;
        context.dialog = dialog.get();
        // The queries spell this same day as 05/03/2024; change both together.
        context.slaughterDate = [] { return QDate(2024, 3, 5); };
        // The company is captured by value because the field may ask for it long after make() has
        // returned.
        context.company = [company] { return db::Value::fromInt32(company); };
        auto *field = new FilterField(memo, button, label, config, context, &window);
        window.show();
        return {field, memo, button};
    }

    // Searches with the field's button, notes what is offered, ticks all and confirms.
    QStringList chooseAll(const Field &f)
    {
        QStringList offered;
        // The driver is armed before the click, because the click does not return until the modal
        // dialog closes. The script therefore runs inside that call.
        ModalDriver driver(dialog.get(), [&] {
            // Column 0 holds the check boxes, so the first text column is 1. It is read before
            // anything is ticked or confirmed.
            offered = shownColumn(dialog->findChild<QTableView *>(QStringLiteral("cxGrid1")), 1);
            dialog->findChild<QToolButton *>(QStringLiteral("b_SelecionarTodos"))->click();
            dialog->findChild<QToolButton *>(QStringLiteral("B_OK"))->click();
        });
        QTest::mouseClick(f.button, Qt::LeftButton);
        // An empty result could also mean that the dialog never opened; this check tells the two
        // apart.
        EXPECT_TRUE(driver.ran());
        return offered;
    }

    static QTemporaryDir *dir;
    // Members are destroyed in reverse order: the window with its child widgets goes first, then
    // the dialog, and the connection they work on last. Keep this order.
    db::Connection connection;
    uiseam::RecordingSeam seam;
    std::unique_ptr<search::TF_PesquisaGlobal7Report> dialog;
    QWidget window;
    // No test expects -1, so a 1 read after fill() must have been written by the field.
    qint16 flag = -1;
    QString header;
};

QTemporaryDir *SamplePlantSearch::dir = nullptr;

} // namespace

// Follows the destinations from dialog to memo to clausula_in. List comparison includes order, so
// the ranking by prioridade has to survive each step.
TEST_F(SamplePlantSearch, DestinationsChosenInTheDialogReachTheReportKey)
{
    const QStringList active = values(QStringLiteral(
        "select sigla from voran_pec.destino_abate where tipo_destino = 'P' and ativo = 1 order by prioridade"));
    // With fewer than two destinations neither the order nor the separator in the header would be
    // tested.
    ASSERT_GE(active.size(), 2);
    const Field f = make(FilterField::destinos(&flag, &header));
    EXPECT_EQ(chooseAll(f), active);
    EXPECT_EQ(f.memo->toPlainText().split(QLatin1Char('\n')), active);
    EXPECT_TRUE(chooseAll(f).isEmpty()); // all listed: nothing active left to offer

    f.field->fill();
    // Destinations are stored as text in caracter under key 3, while lots and chambers use numero
    // under keys 4 and 2.
    EXPECT_EQ(values(QStringLiteral("select caracter from voran.clausula_in where chave = 3")), active);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(header, active.join(QStringLiteral(", ")));
    EXPECT_TRUE(seam.messages().empty());
}

// Company 2 dates its lots with the time of day they were recorded: they are the lots
// of that day all the same.
TEST_F(SamplePlantSearch, LotsDatedWithATimeOfDayAreOfferedOnTheirDay)
{
    // The half-open range takes in a lot stamped 05/03 at 14:30 and leaves out one stamped 06/03
    // at 00:00. Plain equality with the date would miss the first.
    const QStringList lots =
        values(QStringLiteral("select to_char(l.sequencia) from voran_pec.lote_abate l "
                              "join voran_pec.ordem_compra_gado o on o.id_ordem_compra_gado = l.id_ordem_compra_gado "
                              "where o.codigo_empresa = 2 and l.data >= to_date('05/03/2024', 'dd/mm/yyyy') "
                              "and l.data < to_date('06/03/2024', 'dd/mm/yyyy') order by l.sequencia"));
    ASSERT_FALSE(lots.isEmpty());
    // Guards the premise of the test: the lots of company 2 whose date differs from its truncated
    // value must be as many as the lots of the day. A single lot stamped at midnight would make
    // the counts differ.
    EXPECT_EQ(
        values(QStringLiteral("select count(*) from voran_pec.lote_abate l "
                              "join voran_pec.ordem_compra_gado o on o.id_ordem_compra_gado = l.id_ordem_compra_gado "
                              "where o.codigo_empresa = 2 and l.data <> trunc(l.data)")),
        QStringList{QString::number(lots.size())})
        << "the sample's lots of company 2 carry no time";
    // The queries above write the company as 2, so this constant has to stand for the same number.
    const Field lot = make(FilterField::lotes(&flag, &header), suitedb::SamplePlant::kCompanyWithoutBands);
    EXPECT_EQ(chooseAll(lot), lots);
}

TEST_F(SamplePlantSearch, LotsAndChambersOfTheDayAreOffered)
{
    // Sorting uses the numeric column and not its to_char text, so lot 2 comes before lot 12.
    const QStringList lots = values(QStringLiteral(
        "select to_char(l.sequencia) from voran_pec.lote_abate l "
        "join voran_pec.ordem_compra_gado o on o.id_ordem_compra_gado = l.id_ordem_compra_gado "
        "where o.codigo_empresa = 1 and l.data = to_date('05/03/2024', 'dd/mm/yyyy') order by l.sequencia"));
    ASSERT_GE(lots.size(), 2);
    const Field lot = make(FilterField::lotes(&flag, &header));
    EXPECT_EQ(chooseAll(lot), lots);
    lot.field->fill();
    EXPECT_EQ(values(QStringLiteral("select to_char(numero) from voran.clausula_in where chave = 4")), lots);

    // Both conditions are subqueries and not joins, so a chamber with several addresses or
    // openings is still listed once.
    const QStringList chambers = values(QStringLiteral(
        "select to_char(c.codigo_camara) from voran_mat.camara c "
        "where c.tipo_camara = 'C' and c.ativo = 1 "
        "and c.id_camara in (select e.id_camara from voran_mat.endereco_almoxarifado e "
        "                    join voran_mat.almoxarifado a on a.codigo_almoxarifado = e.codigo_almoxarifado "
        "                    where a.codigo_empresa = 1) "
        "and c.id_camara in (select h.id_camara from voran_pec.historico_abertura_camara h "
        "                    where h.data_abate = to_date('05/03/2024', 'dd/mm/yyyy')) "
        "order by c.codigo_camara"));
    ASSERT_GE(chambers.size(), 1);
    // A flag of its own, since the lots field has already had the shared one to write to.
    qint16 chamberFlag = -1;
    QString chamberHeader;
    const Field chamber = make(FilterField::camarasR10(&chamberFlag, &chamberHeader));
    EXPECT_EQ(chooseAll(chamber), chambers);
    chamber.field->fill();
    EXPECT_EQ(values(QStringLiteral("select to_char(numero) from voran.clausula_in where chave = 2")), chambers);
    EXPECT_EQ(chamberFlag, 1);
    EXPECT_TRUE(seam.messages().empty());
}
