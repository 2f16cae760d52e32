// Fuzzes the number and date format models through TO_CHAR, TO_NUMBER and TO_DATE. The input
// is lines: the model, a text to read with it, a value to write with it and an optional NLS
// parameter ("NLS_NUMERIC_CHARACTERS = '.,'"). Every call must give a result or a clean error;
// a date TO_DATE returns must be a real date, and what TO_DATE or TO_NUMBER read, written back
// with the same model, must read again to the same date or number (save a TM or EEEE model,
// which reads any number but writes only the digits it shows, a short or repeated year that
// reads back in another century, an hour named twice, whose last code read wins, and an FM
// date model, whose numbers may run together).

#include "platform/oradialect/corefunctions.h"
#include "platform/oradialect/dateformat_p.h"
#include "platform/oradialect/functioncatalog.h"
#include "platform/oradialect/dialectsession.h"

#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace voran::oradialect;

namespace {

enum Query {
    CharOfText, // TO_CHAR(value, model): a date when the value is one, else a number
    CharOfTextNls,
    CharOfReal, // TO_CHAR(CAST(value AS REAL), model)
    NumberOf,   // TO_NUMBER(text, model)
    NumberOfNls,
    DateOf, // TO_DATE(text, model)
    DateOfNls,
    CharOfDate,   // TO_CHAR(date, model)
    CharOfNumber, // TO_CHAR(number, model)
    QueryCount
};

const char *const querySql[QueryCount] = {
    "SELECT ORA_TO_CHAR(?3, ?1)",     "SELECT ORA_TO_CHAR(?3, ?1, ?4)",   "SELECT ORA_TO_CHAR(CAST(?3 AS REAL), ?1)",
    "SELECT ORA_TO_NUMBER(?2, ?1)",   "SELECT ORA_TO_NUMBER(?2, ?1, ?4)", "SELECT ORA_TO_DATE(?2, ?1)",
    "SELECT ORA_TO_DATE(?2, ?1, ?4)", "SELECT ORA_TO_CHAR(?5, ?1)",       "SELECT ORA_TO_CHAR(?6, ?1)",
};

struct Env
{
    Session session;
    FunctionCatalog catalog;
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmts[QueryCount] = {};

    Env()
    {
        session.decimalChar = QLatin1Char(',');
        session.groupChar = QLatin1Char('.');
        session.user = QStringLiteral("FUZZ");
        addCoreFunctions(catalog, &session);
        if (sqlite3_open(":memory:", &db) != SQLITE_OK)
            std::abort();
        catalog.install(db);
        for (int q = 0; q < QueryCount; ++q)
            if (sqlite3_prepare_v2(db, querySql[q], -1, &stmts[q], nullptr) != SQLITE_OK) {
                std::fprintf(stderr, "%s: %s\n", querySql[q], sqlite3_errmsg(db));
                std::abort();
            }
    }
};

struct Outcome
{
    bool ok = false; // a row with a non-NULL value
    int type = SQLITE_NULL;
    std::string text;
    sqlite3_int64 integer = 0;
    double real = 0;
};

struct Input
{
    std::string_view model, text, value, nls;
    bool hasNls = false;
};

void bindText(sqlite3_stmt *stmt, int index, std::string_view text)
{
    sqlite3_bind_text(stmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

Outcome run(Env &env, Query q, const Input &in, std::optional<std::string_view> date = {}, const Outcome *number = nullptr)
{
    sqlite3_stmt *stmt = env.stmts[q];
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    bindText(stmt, 1, in.model);
    bindText(stmt, 2, in.text);
    bindText(stmt, 3, in.value);
    if (in.hasNls)
        bindText(stmt, 4, in.nls);
    if (date)
        bindText(stmt, 5, *date);
    if (number && number->type == SQLITE_INTEGER)
        sqlite3_bind_int64(stmt, 6, number->integer);
    else if (number && number->type == SQLITE_FLOAT)
        sqlite3_bind_double(stmt, 6, number->real);
    else if (number)
        bindText(stmt, 6, number->text);
    Outcome out;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
        out.ok = true;
        out.type = sqlite3_column_type(stmt, 0);
        out.integer = sqlite3_column_int64(stmt, 0);
        out.real = sqlite3_column_double(stmt, 0);
        const unsigned char *t = sqlite3_column_text(stmt, 0);
        out.text.assign(reinterpret_cast<const char *>(t), size_t(sqlite3_column_bytes(stmt, 0)));
    } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // an error must say something
        const char *msg = sqlite3_errmsg(env.db);
        if (!msg || !*msg) {
            std::fprintf(stderr, "%s failed without a message\n", querySql[q]);
            std::abort();
        }
    }
    sqlite3_reset(stmt);
    return out;
}

[[noreturn]] void fail(const char *what, const Input &in, const std::string &a, const std::string &b)
{
    std::fprintf(stderr, "%s\nmodel: [%.*s]\ntext: [%.*s]\nfirst: [%s]\nsecond: [%s]\n", what, int(in.model.size()),
                 in.model.data(), int(in.text.size()), in.text.data(), a.c_str(), b.c_str());
    std::abort();
}

void checkDate(const Outcome &o, const Input &in)
{
    if (!o.ok)
        return;
    const auto d = DateTime::fromCanonical(o.text);
    if (!d || !d->isValid())
        fail("TO_DATE returned no valid date", in, o.text, std::string());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Env *env = new Env;
    if (size > 4096)
        return 0;
    const std::string_view all(reinterpret_cast<const char *>(data), size);
    std::vector<std::string_view> lines;
    size_t from = 0;
    while (lines.size() < 3) {
        const size_t nl = all.find('\n', from);
        if (nl == std::string_view::npos)
            break;
        lines.push_back(all.substr(from, nl - from));
        from = nl + 1;
    }
    lines.push_back(all.substr(from));
    Input in;
    in.model = lines[0];
    in.text = lines.size() > 1 ? lines[1] : std::string_view();
    in.value = lines.size() > 2 ? lines[2] : in.text;
    in.hasNls = lines.size() > 3;
    if (in.hasNls)
        in.nls = lines[3];

    for (Query q : {CharOfText, CharOfTextNls, CharOfReal})
        run(*env, q, in);

    const Outcome number = run(*env, NumberOf, in);
    run(*env, NumberOfNls, in);
    std::string upperModel(in.model);
    for (char &c : upperModel)
        c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    // TM and EEEE read any number but write only as many digits as they show
    const bool readsAnyNumber =
        upperModel.find("TM") != std::string::npos || upperModel.find("EEEE") != std::string::npos;
    if (number.ok && !readsAnyNumber) {
        // written back and read again: the same number
        const Outcome written = run(*env, CharOfNumber, in, {}, &number);
        if (written.ok) {
            Input again = in;
            again.text = written.text;
            const Outcome reread = run(*env, NumberOf, again);
            // compared as numbers: results are doubles, written with 15 significant digits
            const double a = number.real, b = reread.real;
            if (reread.ok && std::fabs(a - b) > 1e-14 * std::max(std::fabs(a), std::fabs(b)))
                fail("TO_NUMBER(TO_CHAR(TO_NUMBER(t, m), m), m) differs from TO_NUMBER(t, m)", in, number.text,
                     reread.text);
        }
    }

    const Outcome date = run(*env, DateOf, in);
    checkDate(date, in);
    checkDate(run(*env, DateOfNls, in), in);
    // FM drops the leading zeros that keep neighbouring numbers apart (DDYYYY of the 1st is
    // 12026), and Oracle reads no empty text (it is NULL): neither is read back
    if (date.ok && !in.text.empty() && upperModel.find("FM") == std::string::npos) {
        const Outcome written = run(*env, CharOfDate, in, date.text);
        if (written.ok) {
            Input again = in;
            again.text = written.text;
            const Outcome reread = run(*env, DateOf, again);
            checkDate(reread, again);
            // a model writing fewer than four year digits (YY, RR, Y, YYY) gives another
            // century on reading what it wrote of a year far from today, and one writing the
            // year twice reads the last; only a single four-digit year must come back
            const auto count = [&](char c) { return std::count(upperModel.begin(), upperModel.end(), c); };
            const bool fourDigitYearOnly =
                (count('Y') == 4 && count('R') == 0 && upperModel.find("YYYY") != std::string::npos)
                || (count('Y') == 0 && count('R') == 4 && upperModel.find("RRRR") != std::string::npos);
            const bool shortYear = !fourDigitYearOnly;
            const bool otherYear = reread.ok && reread.text.compare(0, 4, date.text, 0, 4) != 0;
            // so also the hour: HH24 then HH reads 17 from a text that ends after the first,
            // but what it writes ("17" then "05") reads back as 5 o'clock
            size_t hourCodes = 0;
            for (size_t at = upperModel.find("HH"); at != std::string::npos; at = upperModel.find("HH", at + 2))
                ++hourCodes;
            if (hourCodes > 1)
                return 0;
            if (reread.ok && reread.text != date.text && !(shortYear && otherYear))
                fail("TO_DATE(TO_CHAR(TO_DATE(t, m), m), m) differs from TO_DATE(t, m)", in, date.text, reread.text);
        }
    }
    return 0;
}
