/*
 * Supplies the search tests with a small hand-written database and with helpers that operate
 * dialogs and tables as a user would. SearchDatabase creates the schema and rows through an
 * administrator object, then opens the connection that its query helpers share. ModalDriver polls
 * with a timer until a dialog is modal, then runs a script inside the dialog's own event loop. The
 * remaining functions read table models or turn cells into mouse positions.
 */
#include "searchfixture.h"
#include "suitequery.h"

#include <gtest/gtest.h>

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/suitedb/suiteadmin.h"
#include "platform/suitedb/suitedb.h"

#include <QApplication>
#include <QTest>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>

using namespace voran;

// The rows below are dated to this day, with a few on the next day as counterexamples.
const QDate SearchDatabase::kDay(2024, 3, 5);

SearchDatabase::SearchDatabase()
{
    suitedb::registerEmbeddedExtension();
    const QString path = m_dir.filePath(QStringLiteral("search.db"));
    {
        // The inner scope ends the administrator's life before the test connection opens the same
        // file.
        suitedb::SuiteAdmin admin(path);
        admin.createSchema();
        admin.createUser(QStringLiteral("VORAN"), QStringLiteral("voran"));
        admin.grantCompany(QStringLiteral("VORAN"), 1);
        // Most rows that must not be found fail for one reason. For company 1 on 5 March the
        // active destinations of type P are CHN, MI, UE and EUA by priority; RUS is inactive and
        // GRAX has type G. Chambers 101 and 102 qualify, while 103 is inactive, 104 has type T,
        // 105 belongs to company 2 and 106 opened a day later. The lots are 1, 2, 3 and 12, where
        // 12 tells numeric order from text order.
        admin.execute(QStringLiteral(R"SQL(
INSERT INTO "VORAN_PEC.DESTINO_ABATE" (ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO, ATIVO, PRIORIDADE) VALUES
  (1, 'UE', 'Cota Hilton UE', 'P', 1, 3),
  (2, 'CHN', 'China', 'P', 1, 1),
  (3, 'MI', 'mercado interno hilton', 'P', 1, 2),
  (4, 'RUS', 'Rússia', 'P', 0, 4),
  (5, 'GRAX', 'Graxaria', 'G', 1, 0),
  (6, 'EUA', 'Estados Unidos', 'P', 1, 5);
INSERT INTO "VORAN_MAT.ALMOXARIFADO" (CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, DESCRICAO, ATIVO) VALUES
  (10, 1, 'Câmaras frias', 1), (20, 2, 'Câmaras da empresa 2', 1);
INSERT INTO "VORAN_MAT.CAMARA" (ID_CAMARA, CODIGO_CAMARA, NUMERO_CAMARA, DESCRICAO, TIPO_CAMARA, ATIVO) VALUES
  (1, 101, 1, 'Câmara 1', 'C', 1), (2, 102, 2, 'Câmara 2', 'C', 1), (3, 103, 3, 'Câmara 3', 'C', 0),
  (4, 104, 4, 'Túnel', 'T', 1), (5, 105, 5, 'Câmara 5', 'C', 1), (6, 106, 6, 'Câmara 6', 'C', 1);
INSERT INTO "VORAN_MAT.ENDERECO_ALMOXARIFADO" (ID_ENDERECO_ALMOXARIFADO, CODIGO_ALMOXARIFADO, ID_CAMARA, ENDERECO, ATIVO) VALUES
  (1, 10, 1, 'C1', 1), (2, 10, 2, 'C2', 1), (3, 10, 3, 'C3', 1), (4, 10, 4, 'T1', 1), (5, 20, 5, 'C5', 1), (6, 10, 6, 'C6', 1);
INSERT INTO "VORAN_PEC.HISTORICO_ABERTURA_CAMARA" (ID_HISTORICO_ABERTURA_CAMARA, ID_CAMARA, ID_LINHA_PRODUCAO, DATA_ABATE) VALUES
  (1, 1, 1, '2024-03-05 00:00:00'), (2, 2, 1, '2024-03-05 00:00:00'), (3, 3, 1, '2024-03-05 00:00:00'),
  (4, 4, 1, '2024-03-05 00:00:00'), (5, 5, 2, '2024-03-05 00:00:00'), (6, 6, 1, '2024-03-06 00:00:00');
INSERT INTO "VORAN_VEN.ENTIDADE" (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, TIPO_PESSOA, PECUARISTA, FUNCIONARIO) VALUES
  (1, 1, 'João Pecuarista', 'F', 1, 0);
INSERT INTO "VORAN_PEC.PROPRIEDADE_RURAL" (ID_PROPRIEDADE_RURAL, ID_ENTIDADE_PROPRIETARIO, NOME, MUNICIPIO, UF) VALUES
  (1, 1, 'Fazenda Boa Vista', 'Barretos', 'SP');
INSERT INTO "VORAN_PEC.ORDEM_COMPRA_GADO" (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, ID_LINHA_PRODUCAO, NUMERO_ORDEM, DATA_ORDEM,
                                           ID_ENTIDADE_PECUARISTA, QUANTIDADE_CABECAS) VALUES
  (1, 1, 1, 500, '2024-03-01 00:00:00', 1, 40), (2, 2, 2, 501, '2024-03-01 00:00:00', 1, 10);
INSERT INTO "VORAN_PEC.LOTE_ABATE" (ID_LOTE_ABATE, ID_ORDEM_COMPRA_GADO, SEQUENCIA, DATA, ID_DESTINO_ABATE,
                                    ID_ENTIDADE_PECUARISTA, ID_PROPRIEDADE_RURAL, QUANTIDADE_CABECAS, ABATE_HALAL) VALUES
  (1, 1, 1, '2024-03-05 00:00:00', 1, 1, 1, 10, 0), (2, 1, 2, '2024-03-05 00:00:00', 1, 1, 1, 10, 0),
  (3, 1, 3, '2024-03-05 00:00:00', 1, 1, 1, 10, 0), (4, 1, 12, '2024-03-05 00:00:00', 1, 1, 1, 10, 0),
  (5, 2, 4, '2024-03-05 00:00:00', 1, 1, 1, 10, 0), (6, 1, 5, '2024-03-06 00:00:00', 1, 1, 1, 10, 0);
)SQL"));
    }
    test::openAsVoran(connection, path);
}

// Takes names in the Oracle form, schema.table, whereas the script above quotes schema and table
// together as one identifier.
void SearchDatabase::execute(const QString &oracleSql)
{
    db::Query q(connection);
    q.setSql(oracleSql);
    q.execSql();
}

QStringList SearchDatabase::column(const QString &oracleSql) { return test::columnTexts(connection, oracleSql); }

// The column name is pasted into the statement, so pass only a literal such as CARACTER or NUMERO.
// The query sets no order.
QStringList SearchDatabase::clausulaIn(int key, const char *valueColumn)
{
    return column(
        QStringLiteral("SELECT %1 FROM VORAN.CLAUSULA_IN WHERE CHAVE = %2").arg(QLatin1String(valueColumn)).arg(key));
}

struct ModalDriver::Private
{
    QTimer timer;
    int ticks = 0;
};

// Only starts the polling; the caller opens the dialog afterwards. The timer callback uses this
// object and the dialog, so both must outlive the modal call.
ModalDriver::ModalDriver(QDialog *dialog, std::function<void()> script)
    : d(new Private)
{
    d->timer.setInterval(5);
    QObject::connect(&d->timer, &QTimer::timeout, [this, dialog, script = std::move(script)] {
        // Giving up leaves m_ran false, which the caller has to check.
        if (++d->ticks > 2000) { // ten seconds without the dialog showing
            d->timer.stop();
            return;
        }
        // Being visible is not enough: the script waits until the dialog is the active modal
        // widget.
        if (!dialog->isVisible() || QApplication::activeModalWidget() != dialog)
            return;
        // Stopped before anything that processes events, or another tick could start the script a
        // second time.
        d->timer.stop();
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog)) {
            ADD_FAILURE() << "the dialog never became the active window";
            // Closing the dialog lets the blocked caller return, so the test fails instead of
            // hanging.
            dialog->reject();
            return;
        }
        // Set before the script runs, so it says that the script was started, not that it
        // succeeded.
        m_ran = true;
        script();
        // A script that forgets to close the dialog would block the caller for good, so it is
        // rejected here and the fact is recorded.
        if (dialog->isVisible()) {
            m_leftOpen = true;
            dialog->reject();
        }
    });
    d->timer.start();
}

// Deleting the timer also ends any polling still under way.
ModalDriver::~ModalDriver() { delete d; }

// Reads the model and not the screen, so rows scrolled out of sight are included. An empty model
// gives an empty list.
QStringList shownColumn(QTableView *view, int column)
{
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        out << view->model()->index(r, column).data().toString();
    return out;
}

// Returns the first column whose caption matches exactly, case included, or -1 if there is none.
int columnCaptioned(QTableView *view, const QString &header)
{
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (view->model()->headerData(c, Qt::Horizontal).toString() == header)
            return c;
    return -1;
}

// Asks the style where it draws the check box in column 0 and clicks its centre. The row must be
// scrolled into view, since the position is relative to the viewport.
void clickCheckBox(QTableView *view, int row)
{
    const QModelIndex index = view->model()->index(row, 0);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(index);
    // Without this feature the style reserves no room for a check box and the rectangle would be
    // empty.
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect check = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, check.center());
}

void clickCell(QTableView *view, int row, int column, bool doubleClick)
{
    const QPoint at = view->visualRect(view->model()->index(row, column)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    // The double click follows the plain click and does not replace it.
    if (doubleClick)
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}
