/*
 * Moves codes between a memo, one per line, and rows stored under a numeric key through
 * DeleteClausulaIn and InsertClausulaIn. A button click or F3 runs the search: the memo is written
 * under the search key, the dialog offers rows not yet listed there, and the picked codes are
 * appended to the memo. fill() later writes the same lines under the report key and sets the
 * window's flag and header text. The memo is the source of truth, since each write deletes the
 * key's rows first and builds them again from its lines.
 */
#include "filterfield.h"
#include "windowfactories.h"

#include "C_PesquisaGlobal7Report.h"

#include "platform/uiseam/uiseam.h"
#include "session/U_Global_Library.h"
#include "session/U_VORAN7.h"
#include "platform/db/error.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>

#include <limits>

namespace voran::search {

namespace {

const QString kTodas = QStringLiteral("<Todas>");
const QString kTodos = QStringLiteral("<Todos>");

// Destinations of type 'P' not yet listed under the search key.
const QString kDestinosSql =
    QStringLiteral("select 0 SEL, d.sigla \"Destino\", d.descricao \"Descrição\", d.ativo ATIVO\n"
                   "  from voran_pec.destino_abate d\n"
                   " where d.tipo_destino = 'P'\n"
                   "   and not exists (select 1 from voran.clausula_in c\n"
                   "                    where c.chave = :CHAVE_PESQUISA and c.caracter = d.sigla)\n"
                   " order by prioridade");

// Cooling chambers of the line's company, opened for the slaughter date, not yet listed.
const QString kCamarasSql = QStringLiteral(
    "SELECT 0 SEL, C.CODIGO_CAMARA \"Código\", C.DESCRICAO \"Descrição\", C.ATIVO\n"
    "  FROM VORAN_MAT.CAMARA C\n"
    " WHERE C.TIPO_CAMARA = 'C'\n"
    "   AND C.CODIGO_CAMARA NOT IN (SELECT CI.NUMERO FROM VORAN.CLAUSULA_IN CI WHERE CI.CHAVE = :CHAVE_PESQUISA)\n"
    "   AND EXISTS (SELECT 1 FROM VORAN_MAT.ENDERECO_ALMOXARIFADO E, VORAN_MAT.ALMOXARIFADO A\n"
    "                WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO\n"
    "                  AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
    "                  AND E.ID_CAMARA = C.ID_CAMARA)\n"
    "   AND EXISTS (SELECT 1 FROM VORAN_PEC.HISTORICO_ABERTURA_CAMARA H\n"
    "                WHERE H.ID_CAMARA = C.ID_CAMARA\n"
    "                  AND H.DATA_ABATE = :DATA_ABATE)\n"
    " ORDER BY C.CODIGO_CAMARA ASC");

// Lots of the line's company slaughtered on the date, not yet listed. A lot's date may
// carry the time it was recorded: compared by its day.
const QString kLotesSql =
    QStringLiteral("select 0 SEL, l.sequencia \"Sequência\",\n"
                   "       '( '||l.sequencia||' )'||voran_pec.pkg_lote_abate.nome_pecuarista_lote(l.id_lote_abate)"
                   "||' - '||voran_pec.pkg_lote_abate.propriedade_rural_lote(l.id_lote_abate) \"Propriedade Rural\"\n"
                   "  from voran_pec.lote_abate l, voran_pec.ordem_compra_gado o\n"
                   " where l.id_ordem_compra_gado = o.id_ordem_compra_gado\n"
                   "   and o.codigo_empresa = :CODIGO_EMPRESA\n"
                   "   and trunc(l.data) = :DATA_ABATE\n"
                   "   and not exists (select 1 from voran.clausula_in c\n"
                   "                    where c.chave = :CHAVE_PESQUISA and c.numero = l.sequencia)\n"
                   " order by l.sequencia");

// Lines holding only whitespace count as blank too, so stray spaces or empty lines in the memo
// never become rows.
bool isBlank(const QString &line) { return line.trimmed().isEmpty(); }

// A date editor's value counts only when it is after the zero date (30/12/1899).
bool hasDate(const QDate &date) { return date.isValid() && date > QDate(1899, 12, 30); }

} // namespace

// Works in 64 bits and narrows only at the end, so range errors show up as a ConvertError rather
// than as a wrapped number. Only spaces are skipped in front, and nothing may follow the digits: "
// -12" gives -12, while "12 " and "1.5" throw.
qint32 StrToInt(const QString &text)
{
    // Declared to return qint32 so that callers can write "return fail()"; it always throws and
    // never yields a value.
    auto fail = [&text]() -> qint32 {
        throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    };
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Catches text without any digit: empty, spaces only, or a lone sign such as "+".
    if (i >= text.size())
        return fail();
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return fail();
        value = value * 10 + (c.unicode() - '0');
        // Allows one more than the 32-bit maximum, because the sign is applied later:
        // "-2147483648" passes here as 2147483648. Stopping at that bound also keeps value from
        // overflowing 64 bits on a long run of digits.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            return fail();
    }
    if (negative)
        value = -value;
    // Settles the one value the loop lets through too far: 2147483648 without a minus sign fails
    // here, with one it is the lowest qint32.
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
        return fail();
    return qint32(value);
}

FilterField::Config FilterField::destinos(qint16 *filtrarProcedencia, QString *listaProcedenciaFiltro)
{
    // The values are matched to Config's fields by position, so a field added or moved in Config
    // changes what these four factories set. The two pointers are kept and written by fill(), so
    // their targets must outlive the field.
    return {FilterSearch::Destinos, 3, 3, Storage::Text, kTodas, true, filtrarProcedencia, listaProcedenciaFiltro};
}

FilterField::Config FilterField::lotes(qint16 *filtrarLote, QString *listaLoteFiltro)
{
    return {FilterSearch::Lotes, 4, 4, Storage::Integer, kTodos, true, filtrarLote, listaLoteFiltro};
}

FilterField::Config FilterField::camarasR08()
{
    // Search and report share key 1, so whichever of searchClick() and fill() ran last decides the
    // rows under it.
    return {FilterSearch::Camaras, 1, 1, Storage::Integer, kTodas, true, nullptr, nullptr};
}

FilterField::Config FilterField::camarasR10(qint16 *filtrarCamara, QString *listaCamaraFiltro)
{
    // The search writes key 1 and fill() writes key 2, so running a search leaves the rows the
    // last fill() stored for the report untouched.
    return {FilterSearch::Camaras, 1, 2, Storage::Integer, kTodas, true, filtrarCamara, listaCamaraFiltro};
}

FilterField::FilterField(QPlainTextEdit *memo, QAbstractButton *button, QLabel *scopeLabel, const Config &config,
                         Context context, QObject *parent)
    : QObject(parent)
    , m_memo(memo)
    , m_button(button)
    , m_scopeLabel(scopeLabel)
    , m_config(config)
    , m_context(std::move(context))
{
    // Every label starts as "<Todas>", the lots label too, until the first refresh.
    m_scopeLabel->setText(kTodas);
    // Clicking the button must not take the focus (and run the memo's exit) first.
    m_button->setFocusPolicy(Qt::NoFocus);
    // Passing this as the context object ends the connection when the field is destroyed, so the
    // lambda can't run on a dead object.
    connect(m_button, &QAbstractButton::clicked, this, [this] { runClick(); });
    m_memo->installEventFilter(this);
}

// Both the click and F3 come through here, because an exception must not travel out of a slot or
// event filter into Qt's event loop. Code that calls searchClick() directly handles failures
// itself.
void FilterField::runClick()
{
    uiseam::runHandler([this] { searchClick(); }, m_memo->window());
}

bool FilterField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_memo) {
        // The type test has to come before the cast, since only a KeyPress event may be read as a
        // QKeyEvent.
        if (event->type() == QEvent::KeyPress && m_config.f3 && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3) {
            runClick();
            return false; // the key goes on to the memo
        }
        if (event->type() == QEvent::FocusOut) {
            // Another window taking over (the dialog, a message box) is no exit.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // Tabbing or clicking to another widget refreshes the label; opening the memo's
            // context menu, which reports a popup reason, does not.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                exitRefresh();
        }
    }
    return QObject::eventFilter(watched, event);
}

// An empty memo yields one empty string, not an empty list, so loops over the result must skip
// blank lines.
QStringList FilterField::memoLines() const { return m_memo->toPlainText().split(QLatin1Char('\n')); }

db::Connection &FilterField::connection() const
{
    return m_context.connection ? *m_context.connection : session::mainConnection();
}

TF_PesquisaGlobal7Report &FilterField::dialog() const
{
    if (m_context.dialog)
        return *m_context.dialog;
    // The cast gives null both when no shared dialog exists and when the object is of another
    // class; either way the caller gets the db::Error below instead of a null reference.
    auto *shared = qobject_cast<TF_PesquisaGlobal7Report *>(sharedReportDialog());
    if (!shared)
        throw db::Error(QStringLiteral("O diálogo de pesquisa não foi criado."));
    return *shared;
}

// The line is passed on untrimmed. For integer storage a line that is not a whole number throws
// ConvertError, which ends the loop in writeList() or fill() at that line.
db::Value FilterField::lineValue(const QString &line) const
{
    return m_config.storage == Storage::Text ? db::Value::fromText(line) : db::Value::fromInt32(StrToInt(line));
}

void FilterField::writeList(int key)
{
    db::Connection &c = connection();
    session::DeleteClausulaIn(c, key);
    for (const QString &line : memoLines()) {
        if (!isBlank(line))
            session::InsertClausulaIn(c, key, lineValue(line));
    }
}

void FilterField::fill()
{
    db::Connection &c = connection();
    session::DeleteClausulaIn(c, m_config.reportKey);
    // Flag and header are reset before the loop, so results of an earlier fill() don't survive
    // when the memo is now blank.
    if (m_config.flag)
        *m_config.flag = 0;
    if (m_config.headerText)
        m_config.headerText->clear();
    for (const QString &line : memoLines()) {
        if (isBlank(line))
            continue;
        session::InsertClausulaIn(c, m_config.reportKey, lineValue(line));
        if (m_config.flag)
            *m_config.flag = 1;
        // The separator is added only once the header has text. Memo lines "10", "" and "20" give
        // the header "10, 20" and the flag 1.
        if (QString *header = m_config.headerText)
            *header = header->trimmed().isEmpty() ? line : *header + QStringLiteral(", ") + line;
    }
    if (m_config.headerText && m_config.headerText->trimmed().isEmpty())
        *m_config.headerText = kTodas;
}

void FilterField::exitRefresh()
{
    m_scopeLabel->setText(m_memo->toPlainText().trimmed().isEmpty() ? m_config.blankScopeText : QString());
}

FilterField::Statement FilterField::searchStatement() const
{
    Statement s;
    s.params.emplace_back(QStringLiteral("CHAVE_PESQUISA"), db::Value::fromInt32(m_config.searchKey));
    const QDate date = m_context.slaughterDate ? m_context.slaughterDate() : QDate();
    const db::Value company = m_context.company ? m_context.company() : db::Value();
    // Without a date nothing matches the date condition, so nothing is offered.
    const db::Value day = hasDate(date) ? db::Value::fromDate(date) : db::Value();
    // Each case binds just the parameters its statement names; the destination statement uses the
    // key alone.
    switch (m_config.search) {
    case FilterSearch::Destinos: s.sql = kDestinosSql; break;
    case FilterSearch::Camaras:
        s.sql = kCamarasSql;
        s.params.emplace_back(QStringLiteral("CODIGO_EMPRESA"), company);
        s.params.emplace_back(QStringLiteral("DATA_ABATE"), day);
        break;
    case FilterSearch::Lotes:
        s.sql = kLotesSql;
        s.params.emplace_back(QStringLiteral("CODIGO_EMPRESA"), company);
        s.params.emplace_back(QStringLiteral("DATA_ABATE"), day);
        break;
    }
    return s;
}

void FilterField::searchClick()
{
    // Lots are chosen by slaughter date, so without one the dialog would open with an empty list;
    // the warning comes before any row is written.
    if (m_config.search == FilterSearch::Lotes
        && !hasDate(m_context.slaughterDate ? m_context.slaughterDate() : QDate())) {
        uiseam::showWarning(QStringLiteral("Atenção! Informe a Data do Abate antes de informar o Lote. "),
                            m_memo->window());
        return;
    }
    // Must precede Open(): the statements leave out codes stored under the search key, so what the
    // memo already lists isn't offered again.
    writeList(m_config.searchKey);

    TF_PesquisaGlobal7Report &search = dialog();
    Statement statement = searchStatement();
    // Set again on each search, because the dialog returns its parameters to their defaults after
    // use.
    search.parametrosPesquisa.Sql = statement.sql;
    search.parametrosPesquisa.Params = std::move(statement.params);
    search.parametrosPesquisa.utilizaMultiplasSelecao = true;
    const std::optional<QStringList> chosen = search.Open();
    // No value means cancelled, and the memo stays as it was. A confirmed but empty choice goes on
    // and still moves the focus to the memo.
    if (!chosen)
        return;
    for (const QString &code : *chosen)
        m_memo->appendPlainText(code);
    // The dialog belongs to the library, not to this window: take the activation back
    // so that the focus really lands in the memo.
    m_memo->window()->activateWindow();
    m_memo->setFocus();
    // Adding text to the memo doesn't touch the label, so it is refreshed here rather than at the
    // next exit.
    exitRefresh();
}

} // namespace voran::search
