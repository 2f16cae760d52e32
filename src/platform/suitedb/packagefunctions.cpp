#include "packagefunctions.h"

#include "accounts.h"
#include "sessionstate_p.h"

#include "platform/oradialect/functioncatalog.h"
#include "platform/oradialect/dialectsession.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voran::suitedb {

namespace {

SessionState *stateOf(sqlite3_context *ctx) { return static_cast<SessionState *>(sqlite3_user_data(ctx)); }

void resultError(sqlite3_context *ctx, const QString &message)
{
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

// The result of a function that goes through the result cache (see cached below) is
// also kept under the call's key.
void keepResult(sqlite3_context *ctx, std::optional<std::string> result)
{
    SessionState *state = stateOf(ctx);
    if (state->pendingKey)
        state->storeResult(*state->pendingKey, std::move(result));
}

// Oracle returns NULL for an empty string.
void resultText(sqlite3_context *ctx, const std::string &text)
{
    if (text.empty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, text.data(), int(text.size()), SQLITE_TRANSIENT);
    keepResult(ctx, text.empty() ? std::nullopt : std::optional<std::string>(text));
}

void resultNull(sqlite3_context *ctx)
{
    sqlite3_result_null(ctx);
    keepResult(ctx, std::nullopt);
}

// A per-row function's arguments as a key: the function's tag, then each argument's
// storage class and bytes.
std::string cacheKey(char tag, int argc, sqlite3_value **argv)
{
    std::string key(1, tag);
    for (int i = 0; i < argc; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        key += char('0' + type);
        switch (type) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_value_int64(argv[i]);
            key.append(reinterpret_cast<const char *>(&v), sizeof v);
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_value_double(argv[i]);
            key.append(reinterpret_cast<const char *>(&v), sizeof v);
            break;
        }
        case SQLITE_NULL: break;
        default: {
            const auto *p = static_cast<const char *>(sqlite3_value_blob(argv[i]));
            const int n = sqlite3_value_bytes(argv[i]);
            key.append(reinterpret_cast<const char *>(&n), sizeof n);
            if (p)
                key.append(p, size_t(n));
        }
        }
    }
    return key;
}

// The per-row functions are pure functions of the database's contents: a report runs
// them for the same halves in several statements (a chamber's lots and its halves, the
// summary) and again for each page of a long chamber. Their results are reused while
// the database is unchanged; an error is never kept.
template<char Tag, void (*Impl)(sqlite3_context *, int, sqlite3_value **)>
void cached(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    SessionState *state = stateOf(ctx);
    std::string key = cacheKey(Tag, argc, argv);
    if (const std::string *const *hit = state->cachedResult(key)) {
        if (*hit)
            sqlite3_result_text(ctx, (*hit)->data(), int((*hit)->size()), SQLITE_TRANSIENT);
        else
            sqlite3_result_null(ctx);
        return;
    }
    const std::string *outer = state->pendingKey;
    state->pendingKey = &key;
    Impl(ctx, argc, argv);
    state->pendingKey = outer;
}

void resultNumber(sqlite3_context *ctx, double v)
{
    if (std::floor(v) == v && std::fabs(v) < 9.0e15)
        sqlite3_result_int64(ctx, std::int64_t(v));
    else
        sqlite3_result_double(ctx, v);
}

enum class Arg { Ok, Null, Invalid };

// A numeric argument as Oracle would convert it (text holding a number is accepted).
Arg numberArg(sqlite3_value *v, double *out)
{
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_NULL: return Arg::Null;
    case SQLITE_INTEGER: *out = double(sqlite3_value_int64(v)); return Arg::Ok;
    case SQLITE_FLOAT: *out = sqlite3_value_double(v); return Arg::Ok;
    default: return Arg::Invalid;
    }
}

bool requireNumber(sqlite3_context *ctx, sqlite3_value *v, double *out, bool *isNull)
{
    switch (numberArg(v, out)) {
    case Arg::Ok: *isNull = false; return true;
    case Arg::Null: *isNull = true; return true;
    case Arg::Invalid: break;
    }
    resultError(ctx, QStringLiteral("ORA-01722: invalid number"));
    return false;
}

// Binds a numeric argument keeping its kind (integer or real).
void bindNumber(sqlite3_stmt *stmt, int index, double v)
{
    if (std::floor(v) == v && std::fabs(v) < 9.0e15)
        sqlite3_bind_int64(stmt, index, std::int64_t(v));
    else
        sqlite3_bind_double(stmt, index, v);
}

std::string_view textArg(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? std::string_view(p, size_t(sqlite3_value_bytes(v))) : std::string_view();
}

void bindText(sqlite3_stmt *stmt, int index, std::string_view text)
{
    if (text.empty())
        sqlite3_bind_null(stmt, index);
    else
        sqlite3_bind_text(stmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

std::string_view columnText(sqlite3_stmt *stmt, int column)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return p ? std::string_view(p, size_t(sqlite3_column_bytes(stmt, column))) : std::string_view();
}

// Runs a cached statement to its end, resetting it whatever happens.
class Cursor
{
public:
    Cursor(sqlite3_context *ctx, SessionState::Sql which)
        : m_ctx(ctx)
        , m_state(stateOf(ctx))
    {
        QString error;
        m_stmt = m_state->statement(which, &error);
        if (!m_stmt)
            resultError(ctx, error);
    }
    ~Cursor()
    {
        if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    explicit operator bool() const { return m_stmt != nullptr; }
    sqlite3_stmt *operator*() const { return m_stmt; }

    // false at the end or on error (then the error is the function's result).
    bool next()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE) {
            m_failed = true;
            resultError(m_ctx, QString::fromUtf8(sqlite3_errmsg(m_state->db)));
        }
        return false;
    }
    bool failed() const { return m_failed; }

private:
    sqlite3_context *m_ctx;
    SessionState *m_state;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_failed = false;
};

// ---- dates -------------------------------------------------------------------------

std::int64_t daysFromCivil(int y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

void civilFromDays(std::int64_t z, int *y, unsigned *m, unsigned *d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = int(std::int64_t(yoe) + era * 400 + (*m <= 2));
}

// Stored dates are 'YYYY-MM-DD HH:MM:SS' (the time part may be absent).
bool parseDate(std::string_view s, std::int64_t *secondsSinceEpoch)
{
    auto digits = [&](size_t pos, size_t n, int *out) {
        if (pos + n > s.size())
            return false;
        int v = 0;
        for (size_t i = pos; i < pos + n; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return false;
            v = v * 10 + (s[i] - '0');
        }
        *out = v;
        return true;
    };
    int y, mo, d, h = 0, mi = 0, se = 0;
    if (!digits(0, 4, &y) || s.size() < 10 || s[4] != '-' || !digits(5, 2, &mo) || s[7] != '-' || !digits(8, 2, &d))
        return false;
    if (s.size() > 10) {
        if (s.size() != 19 || (s[10] != ' ' && s[10] != 'T') || !digits(11, 2, &h) || s[13] != ':'
            || !digits(14, 2, &mi) || s[16] != ':' || !digits(17, 2, &se))
            return false;
    }
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 59)
        return false;
    *secondsSinceEpoch = daysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + se;
    return true;
}

std::string dayText(std::int64_t day)
{
    int y;
    unsigned m, d;
    civilFromDays(day, &y, &m, &d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u 00:00:00", y, m, d);
    return buf;
}

bool requireDate(sqlite3_context *ctx, sqlite3_value *v, std::int64_t *seconds, bool *isNull, const char *function)
{
    *isNull = sqlite3_value_type(v) == SQLITE_NULL;
    if (*isNull)
        return true;
    const std::string_view text = textArg(v);
    if (sqlite3_value_type(v) == SQLITE_TEXT && parseDate(text, seconds))
        return true;
    resultError(ctx,
                QStringLiteral("%1: '%2' is not a date")
                    .arg(QLatin1String(function), QString::fromUtf8(text.data(), qsizetype(text.size()))));
    return false;
}

// ---- VORAN --------------------------------------------------------------------------

void setNlsParameters(sqlite3_context *ctx, int, sqlite3_value **)
{
    oradialect::Session *session = stateOf(ctx)->session;
    session->decimalChar = QLatin1Char(',');
    session->groupChar = QLatin1Char('.');
    session->dateFormat = QStringLiteral("DD/MM/YYYY");
    sqlite3_result_null(ctx);
}

void setEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double company = 0;
    bool isNull = false;
    if (!requireNumber(ctx, argv[0], &company, &isNull))
        return;
    SessionState *state = stateOf(ctx);
    if (isNull)
        state->company.reset();
    else
        state->company = company;
    sqlite3_result_null(ctx);
}

void getEmpresa(sqlite3_context *ctx, int, sqlite3_value **)
{
    const SessionState *state = stateOf(ctx);
    if (state->company)
        resultNumber(ctx, *state->company);
    else
        sqlite3_result_null(ctx);
}

void permissaoEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double company = 0;
    bool isNull = false;
    if (!requireNumber(ctx, argv[0], &company, &isNull))
        return;
    if (isNull) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    Cursor c(ctx, SessionState::Permissao);
    if (!c)
        return;
    const QByteArray user = stateOf(ctx)->session->user.toUtf8();
    bindText(*c, 1, std::string_view(user.constData(), size_t(user.size())));
    bindNumber(*c, 2, company);
    const bool granted = c.next();
    if (!c.failed())
        sqlite3_result_int(ctx, granted ? 1 : 0);
}

void diferencaDataHora(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    std::int64_t a = 0, b = 0;
    bool aNull = false, bNull = false;
    if (!requireDate(ctx, argv[0], &a, &aNull, "VORAN.DIFERENCA_DATA_HORA")
        || !requireDate(ctx, argv[1], &b, &bNull, "VORAN.DIFERENCA_DATA_HORA"))
        return;
    if (aNull || bNull)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_double(ctx, double(a - b) / 86400.0);
}

void horas(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double days = 0;
    bool isNull = false;
    if (!requireNumber(ctx, argv[0], &days, &isNull))
        return;
    if (isNull) {
        sqlite3_result_null(ctx);
        return;
    }
    // Whole minutes, then hours.minutes: 1 day 0 h 30 min -> 24.30.
    const double minutes = std::floor(std::fabs(days) * 1440.0 + 1e-7);
    const double hours = std::floor(minutes / 60.0);
    const double value = hours + (minutes - hours * 60.0) / 100.0;
    sqlite3_result_double(ctx, days < 0 ? -value : value);
}

void setRole(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    SessionState *state = stateOf(ctx);
    const std::string_view roleText = textArg(argv[0]);
    const QString role = QString::fromUtf8(roleText.data(), qsizetype(roleText.size())).toUpper();
    const std::string_view pw = textArg(argv[1]);
    const QString password = QString::fromUtf8(pw.data(), qsizetype(pw.size()));
    accounts::RoleCheck check = accounts::RoleCheck::UnknownRole;
    try {
        check = accounts::verifyRole(state->db, role, password);
    } catch (const std::exception &e) {
        resultError(ctx, QString::fromUtf8(e.what()));
        return;
    }
    switch (check) {
    case accounts::RoleCheck::Granted:
        state->enabledRole = role;
        sqlite3_result_null(ctx);
        return;
    case accounts::RoleCheck::UnknownRole:
        resultError(ctx, QStringLiteral("ORA-01919: role '%1' does not exist").arg(role));
        return;
    case accounts::RoleCheck::WrongPassword:
        resultError(ctx, QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role));
        return;
    }
}

// ---- VORAN_PEC ----------------------------------------------------------------------

struct TotalCache
{
    std::int64_t count;
};

void totalAbatidoRastreado(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // The report passes the same bound line and date on every row: keep the count
    // for the statement's run (SQLite drops it when an argument is not constant).
    if (auto *cached = static_cast<TotalCache *>(sqlite3_get_auxdata(ctx, 0)); cached && sqlite3_get_auxdata(ctx, 1)) {
        sqlite3_result_int64(ctx, cached->count);
        return;
    }
    double line = 0;
    bool lineNull = false, dateNull = false;
    std::int64_t date = 0;
    if (!requireNumber(ctx, argv[0], &line, &lineNull)
        || !requireDate(ctx, argv[1], &date, &dateNull, "VORAN_PEC.PKG_ORDEM_COMPRA_GADO.TOTAL_ABATIDO_RASTREADO"))
        return;
    if (lineNull || dateNull) {
        sqlite3_result_null(ctx);
        return;
    }
    Cursor c(ctx, SessionState::TotalAbatidoRastreado);
    if (!c)
        return;
    const std::int64_t day = date >= 0 ? date / 86400 : (date - 86399) / 86400;
    const std::string from = dayText(day), to = dayText(day + 1);
    bindNumber(*c, 1, line);
    bindText(*c, 2, from);
    bindText(*c, 3, to);
    if (!c.next())
        return;
    const std::int64_t count = sqlite3_column_int64(*c, 0);
    sqlite3_result_int64(ctx, count);
    sqlite3_set_auxdata(ctx, 0, new TotalCache{count}, [](void *p) { delete static_cast<TotalCache *>(p); });
    static char marker;
    sqlite3_set_auxdata(ctx, 1, &marker, nullptr);
}

enum class Band { A, B, Whole, Unknown };

Band bandArg(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return Band::Whole;
    const std::string_view t = textArg(v);
    if (t == "A")
        return Band::A;
    if (t == "B")
        return Band::B;
    if (t == "AB")
        return Band::Whole;
    return Band::Unknown;
}

enum class Stage { Chamber, Final };

void concatenaDestinos(sqlite3_context *ctx, int argc, sqlite3_value **argv, Stage stage)
{
    double reg = 0;
    bool regNull = false;
    if (!requireNumber(ctx, argv[0], &reg, &regNull))
        return;
    const Band band = argc > 1 ? bandArg(argv[1]) : Band::Whole;
    if (regNull || band == Band::Unknown) {
        resultNull(ctx);
        return;
    }
    // A half condemned at the chamber goes to the rendering plant and conforms for nothing else.
    bool graxA = false, graxB = false;
    {
        Cursor g(ctx, SessionState::GraxariaCamara);
        if (!g)
            return;
        bindNumber(*g, 1, reg);
        if (!g.next()) {
            if (!g.failed())
                resultNull(ctx);
            return;
        }
        graxA = sqlite3_column_int(*g, 0) == 1;
        graxB = sqlite3_column_int(*g, 1) == 1;
    }
    const bool grax = band == Band::A ? graxA : band == Band::B ? graxB : (graxA && graxB);
    if (grax) {
        resultText(ctx, "GRAX");
        return;
    }
    if (band == Band::Whole && (graxA || graxB)) {
        resultNull(ctx);
        return;
    }
    const bool whole = band == Band::Whole;
    const SessionState::Sql which = stage == Stage::Chamber
        ? (whole ? SessionState::DestinosCamaraAnimal : SessionState::DestinosCamaraMeia)
        : (whole ? SessionState::DestinosFinalAnimal : SessionState::DestinosFinalMeia);
    Cursor c(ctx, which);
    if (!c)
        return;
    bindNumber(*c, 1, reg);
    if (!whole)
        bindText(*c, 2, band == Band::A ? "A" : "B");
    struct Item
    {
        double priority;
        std::string sigla;
    };
    std::vector<Item> items;
    while (c.next())
        items.push_back({sqlite3_column_double(*c, 0), std::string(columnText(*c, 1))});
    if (c.failed())
        return;
    std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        return a.priority != b.priority ? a.priority < b.priority : a.sigla < b.sigla;
    });
    std::string out;
    for (const Item &i : items) {
        if (!out.empty())
            out += ',';
        out += i.sigla;
    }
    resultText(ctx, out);
}

void concatenaDestinoCamara(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    concatenaDestinos(ctx, argc, argv, Stage::Chamber);
}

void concatenaDestino(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    concatenaDestinos(ctx, argc, argv, Stage::Final);
}

// (registration, control point, only NR/NE (0/1), show the point (0/1), band)
void concatenaAnomalias(sqlite3_context *ctx, sqlite3_value **argv, SessionState::Sql which)
{
    double reg = 0, onlyDisqualifying = 0, showPoint = 0;
    bool regNull = false, n1Null = false, n2Null = false;
    if (!requireNumber(ctx, argv[0], &reg, &regNull) || !requireNumber(ctx, argv[2], &onlyDisqualifying, &n1Null)
        || !requireNumber(ctx, argv[3], &showPoint, &n2Null))
        return;
    const std::string_view point = textArg(argv[1]);
    if (regNull || point.empty()) {
        resultNull(ctx);
        return;
    }
    Cursor c(ctx, which);
    if (!c)
        return;
    bindNumber(*c, 1, reg);
    bindText(*c, 2, point);
    if (sqlite3_value_type(argv[4]) == SQLITE_NULL)
        sqlite3_bind_null(*c, 3);
    else
        bindText(*c, 3, textArg(argv[4]));
    sqlite3_bind_int(*c, 4, !n1Null && onlyDisqualifying != 0 ? 1 : 0);
    const bool withPoint = !n2Null && showPoint != 0;

    std::vector<std::string> items;
    while (c.next()) {
        std::string item;
        if (withPoint) {
            item = columnText(*c, 0);
            item += ':';
        }
        item += columnText(*c, 1);
        bool seen = false;
        for (const std::string &i : items)
            seen = seen || i == item;
        if (!seen)
            items.push_back(std::move(item));
    }
    if (c.failed())
        return;
    std::string out;
    for (const std::string &i : items) {
        if (!out.empty())
            out += ',';
        out += i;
    }
    resultText(ctx, out);
}

void concatenaAnomaliasPontoCtrl(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    concatenaAnomalias(ctx, argv, SessionState::AnomaliasPonto);
}

void concatAnomaliasMaiorQPonto(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    concatenaAnomalias(ctx, argv, SessionState::AnomaliasMaiorQuePonto);
}

void nomePecuaristaLote(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double lot = 0;
    bool isNull = false;
    if (!requireNumber(ctx, argv[0], &lot, &isNull))
        return;
    if (isNull) {
        resultNull(ctx);
        return;
    }
    Cursor c(ctx, SessionState::NomePecuarista);
    if (!c)
        return;
    bindNumber(*c, 1, lot);
    if (c.next())
        resultText(ctx, std::string(columnText(*c, 0)));
    else if (!c.failed())
        resultNull(ctx);
}

void propriedadeRuralLote(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double lot = 0;
    bool isNull = false;
    if (!requireNumber(ctx, argv[0], &lot, &isNull))
        return;
    if (isNull) {
        resultNull(ctx);
        return;
    }
    Cursor c(ctx, SessionState::PropriedadeRural);
    if (!c)
        return;
    bindNumber(*c, 1, lot);
    if (!c.next()) {
        if (!c.failed())
            resultNull(ctx);
        return;
    }
    // "Fazenda Santa Luzia (Barretos/SP)"
    std::string out(columnText(*c, 0));
    const std::string_view city = columnText(*c, 1), uf = columnText(*c, 2);
    if (!city.empty()) {
        out += " (";
        out += city;
        if (!uf.empty()) {
            out += '/';
            out += uf;
        }
        out += ')';
    }
    resultText(ctx, out);
}

oradialect::FunctionDef def(const char *name, int minArgs, int maxArgs, oradialect::FunctionDef::Impl impl,
                            SessionState *state)
{
    oradialect::FunctionDef f;
    f.oracleName = QString::fromLatin1(name);
    f.minArgs = minArgs;
    f.maxArgs = maxArgs;
    f.impl = impl;
    f.userData = state;
    return f;
}

} // namespace

void addPackageFunctions(oradialect::FunctionCatalog &catalog, SessionState *state)
{
    auto procedure = [&](const char *name, int args, oradialect::FunctionDef::Impl impl) {
        oradialect::FunctionDef f = def(name, args, args, impl, state);
        f.procedure = true;
        catalog.add(f);
    };
    procedure("VORAN.SET_NLS_PARAMETERS", 0, setNlsParameters);
    procedure("VORAN.PKG_VORAN.SET_EMPRESA", 1, setEmpresa);
    procedure("SYS.SET_ROLE", 2, setRole);

    oradialect::FunctionDef getCompany = def("VORAN.PKG_VORAN.GET_EMPRESA", 0, 0, getEmpresa, state);
    getCompany.callableWithoutParens = true;
    catalog.add(getCompany);

    catalog.add(def("VORAN.PERMISSAO_EMPRESA", 1, 1, permissaoEmpresa, state));

    oradialect::FunctionDef difference = def("VORAN.DIFERENCA_DATA_HORA", 2, 2, diferencaDataHora, state);
    difference.deterministic = true;
    catalog.add(difference);
    oradialect::FunctionDef hours = def("VORAN.HORAS", 1, 1, horas, state);
    hours.deterministic = true;
    catalog.add(hours);

    catalog.add(def("VORAN_PEC.PKG_ORDEM_COMPRA_GADO.TOTAL_ABATIDO_RASTREADO", 2, 2, totalAbatidoRastreado, state));
    catalog.add(
        def("VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA", 2, 2, cached<'c', concatenaDestinoCamara>, state));
    catalog.add(def("VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO", 1, 2, cached<'d', concatenaDestino>, state));
    catalog.add(def("VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL", 5, 5,
                    cached<'p', concatenaAnomaliasPontoCtrl>, state));
    catalog.add(def("VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCAT_ANOMALIAS_MAIOR_Q_PONTO", 5, 5,
                    cached<'m', concatAnomaliasMaiorQPonto>, state));
    catalog.add(def("VORAN_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE", 1, 1, cached<'n', nomePecuaristaLote>, state));
    catalog.add(def("VORAN_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE", 1, 1, cached<'r', propriedadeRuralLote>, state));
}

} // namespace voran::suitedb
