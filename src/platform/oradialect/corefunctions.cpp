/*
 * Implements Oracle's built-in functions as SQLite user functions and enters them in a
 * FunctionCatalog. SQLite has no date type, so a date travels as 19-character canonical text and a
 * function finds out at run time whether a text is a date. Arguments pass through shared
 * converters (appendText, argDecimal, argInt, operand) that apply the session's decimal character
 * and date format, and results leave through the result helpers, which turn empty text into NULL.
 * Aggregates other than $ONEROW keep a heap object whose pointer lies in SQLite's aggregate
 * memory; their final function frees it.
 */
#include "corefunctions.h"

#include "dateformat_p.h"
#include "emitter_p.h"
#include "functioncatalog.h"
#include "numberformat_p.h"
#include "dialectsession.h"

#include <QHash>
#include <QPair>
#include <QRegularExpression>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace voran::oradialect {

namespace {

// Oracle's VARCHAR2 limit for || and LISTAGG results.
constexpr size_t kMaxText = 4000;

// The Session registered as the function's user data. It may be null: the code then falls back to
// '.' and ',' for numbers, DD-MON-RR for dates and the system clock.
Session *sessionOf(sqlite3_context *ctx) { return static_cast<Session *>(sqlite3_user_data(ctx)); }

// One character as UTF-8 bytes. A separator outside ASCII, such as a no-break space, takes two
// bytes, which is why Nls holds its separators as strings rather than chars.
std::string utf8(QChar c)
{
    if (c.unicode() < 0x80)
        return std::string(1, char(c.unicode()));
    return QString(c).toStdString();
}

// The number characters and currency symbols one call works with. They start as the session's and
// may then be overridden by applyNlsParam, so an nlsparam argument affects that call and leaves
// the session as it was.
struct Nls
{
    std::string decimal;
    std::string group;
    Currencies currencies;
    explicit Nls(const Session *s)
        : decimal(s ? utf8(s->decimalChar) : std::string("."))
        , group(s ? utf8(s->groupChar) : std::string(","))
    {
        // iso may end up empty when isoCurrencyOf finds no code for the session's setting. That is
        // no error here: TO_CHAR and TO_NUMBER check it when the format model asks for the ISO
        // currency.
        if (s) {
            currencies.local = s->currency.toStdString();
            currencies.dual = s->dualCurrency.toStdString();
            currencies.iso = isoCurrencyOf(s->isoCurrency.toStdString());
        }
    }
};

// Sets a text result, with empty text as NULL. Functions rely on this instead of testing for
// emptiness themselves: a TRANSLATE that drops every character ends as NULL here. SQLITE_TRANSIENT
// makes SQLite copy the bytes, so s may point into a local string.
void resultText(sqlite3_context *ctx, std::string_view s)
{
    if (s.empty())
        sqlite3_result_null(ctx); // Oracle has no empty string
    else
        sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

// Returns an integer where the decimal fits one, so 3.0 comes back as INTEGER 3 and keeps all its
// digits; other values, such as 2.5, become REAL.
void resultDecimal(sqlite3_context *ctx, const Decimal &d)
{
    int64_t i;
    if (d.fitsInt64(i))
        sqlite3_result_int64(ctx, i);
    else
        sqlite3_result_double(ctx, d.toDouble());
}

// Sets a computed double as the result. Whole values go out as INTEGER, so a quotient of 6.0 reads
// as 6 and its text has no fraction.
void resultNumber(sqlite3_context *ctx, double v)
{
    // Infinity and NaN are stopped first: SQLite would turn a NaN result into NULL, and an
    // overflow would look like a missing value.
    if (!std::isfinite(v)) {
        sqlite3_result_error(ctx, "ORA-01426: numeric overflow", -1);
        return;
    }
    // A double holds whole numbers exactly up to 2^53, about 9.007e15. Below 9.0e15 the cast to
    // int64 therefore changes nothing; a larger value such as 1e16 stays REAL.
    if (v == std::floor(v) && std::fabs(v) < 9.0e15)
        sqlite3_result_int64(ctx, int64_t(v));
    else
        sqlite3_result_double(ctx, v);
}

// The text of a value without a copy; NULL gives an empty view. sqlite3_value_text must run before
// sqlite3_value_bytes, since it may convert the value and so change the byte count. The view
// points into SQLite's memory and lasts no longer than the value in its present form.
std::string_view textOf(sqlite3_value *v)
{
    const unsigned char *p = sqlite3_value_text(v);
    return p ? std::string_view(reinterpret_cast<const char *>(p), size_t(sqlite3_value_bytes(v))) : std::string_view();
}

// Writes a date in the session's format. A session format that does not parse is no error here;
// the canonical text is returned instead.
std::string formatDate(const DateTime &d, const Session *s)
{
    if (auto model = DateModel::parse(s ? s->dateFormat : QStringLiteral("DD-MON-RR")))
        return model->format(d);
    return d.canonical();
}

// Oracle's implicit conversion to text: numbers as TO_CHAR(n) with the session's decimal
// character, dates by the session's date format. Appends to out; false for NULL.
bool appendText(sqlite3_value *v, const Session *s, std::string &out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return false;
    case SQLITE_INTEGER: {
        // The longest int64, -9223372036854775808, has 20 characters, so to_chars cannot run out
        // of room and its error code needs no check.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, sqlite3_value_int64(v));
        out.append(buf, size_t(r.ptr - buf));
        return true;
    }
    case SQLITE_FLOAT: out += Decimal::fromDouble(sqlite3_value_double(v)).toText(Nls(s).decimal); return true;
    case SQLITE_TEXT: {
        std::string_view t = textOf(v);
        // Canonical dates have 19 characters, so this cheap length test spares most texts the
        // attempt to parse a date. A text that has the length but does not parse is appended as it
        // stands.
        if (t.size() == 19) {
            if (auto d = DateTime::fromCanonical(t)) {
                out += formatDate(*d, s);
                return true;
            }
        }
        out.append(t);
        // Empty text counts as NULL, as in Oracle. Nothing was appended in that case, so a caller
        // that ignores the return value still has the right text.
        return !t.empty();
    }
    default: { // BLOB: as RAW, in hex
        const auto *p = static_cast<const unsigned char *>(sqlite3_value_blob(v));
        const int n = sqlite3_value_bytes(v);
        static const char hex[] = "0123456789ABCDEF";
        // Two digits per byte, high half first: the byte 0xA7 is written as A7.
        for (int i = 0; i < n; ++i) {
            out.push_back(hex[p[i] >> 4]);
            out.push_back(hex[p[i] & 15]);
        }
        return n > 0;
    }
    }
}

// The text of an argument, or nullopt for NULL.
std::optional<std::string> argText(sqlite3_value *v, const Session *s)
{
    // Both tests are needed to keep the promise that a returned string is not empty. Callers build
    // on it: REPLACE would loop forever on an empty search text, and LPAD would divide by a filler
    // length of zero.
    std::string out;
    if (!appendText(v, s, out) || out.empty())
        return std::nullopt;
    return out;
}

// Oracle's implicit conversion to number.
enum class NumResult { Null, Ok, Invalid };
// Converts to a Decimal; out is written when the result is Ok and left alone otherwise. Text is
// parsed with the session's decimal character, so the same column text may be valid in one session
// and Invalid in another. A BLOB is Invalid.
NumResult argDecimal(sqlite3_value *v, const Session *s, Decimal &out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return NumResult::Null;
    case SQLITE_INTEGER: out = Decimal::fromInt(sqlite3_value_int64(v)); return NumResult::Ok;
    case SQLITE_FLOAT: out = Decimal::fromDouble(sqlite3_value_double(v)); return NumResult::Ok;
    case SQLITE_TEXT: {
        auto d = Decimal::parse(textOf(v), Nls(s).decimal);
        if (!d)
            return NumResult::Invalid;
        out = *d;
        return NumResult::Ok;
    }
    default: return NumResult::Invalid;
    }
}

// Integer argument (positions, lengths): Oracle truncates fractions.
NumResult argInt(sqlite3_value *v, const Session *s, int64_t &out)
{
    // Integers skip the Decimal detour. Everything else goes through argDecimal, so the text '3'
    // works as a position as well.
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        out = sqlite3_value_int64(v);
        return NumResult::Ok;
    }
    Decimal d;
    NumResult r = argDecimal(v, s, d);
    if (r != NumResult::Ok)
        return r;
    // Truncation runs toward zero before the range test: 2.9 becomes 2 and -2.9 becomes -2.
    d = d.truncated(0);
    // What still does not fit is out of range. It is set to half the int64 limit, so a caller can
    // add a text length or subtract one without overflowing; a length of 1e30 in SUBSTR simply
    // means up to the end.
    if (!d.fitsInt64(out))
        out = d.negative ? INT64_MIN / 2 : INT64_MAX / 2;
    return NumResult::Ok;
}

// SQLite copies an error message, so the callers of sqlite3_result_error in this file may also
// pass the c_str() of a local string. The length -1 means up to the terminating zero.
void invalidNumber(sqlite3_context *ctx) { sqlite3_result_error(ctx, "ORA-01722: invalid number", -1); }

// DEFAULT ... ON CONVERSION ERROR: while $ONERROR runs a conversion, a failure to convert the
// value is noted instead of raised; format models stay uncached, their argument places differ.
thread_local bool t_tryConversion = false;
// Set by conversionError and read by fnOnError straight after the conversion returns. Both happen
// on one thread within one function call, so thread_local keeps connections on other threads
// apart.
thread_local bool t_conversionFailed = false;
thread_local bool t_noModelCache = false;

// Reports a value that does not convert. Outside $ONERROR this is an ordinary error. Inside it the
// result becomes NULL for the moment, and fnOnError overwrites it by converting the default.
// Faults of the format model do not come through here and are raised in both cases.
void conversionError(sqlite3_context *ctx, const char *message)
{
    if (t_tryConversion) {
        t_conversionFailed = true;
        sqlite3_result_null(ctx);
    } else {
        sqlite3_result_error(ctx, message, -1);
    }
}

// ---- UTF-8 character positions ---------------------------------------------------------

bool isAscii(std::string_view s)
{
    // In ASCII text byte positions and character positions are the same, so callers can cut it
    // directly and skip the table of offsets.
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Counts characters by counting the bytes that start one. UTF-8 continuation bytes have the form
// 10xxxxxx, which the mask 0xC0 picks out, so the two bytes of 'é' count once.
size_t charCount(std::string_view s)
{
    size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

// byte offsets of each character start, plus the end
std::vector<size_t> charOffsets(std::string_view s)
{
    std::vector<size_t> o;
    o.reserve(s.size() + 1);
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            o.push_back(i);
    // With the end included, character i is the range from o[i] to o[i + 1], the last one too. For
    // "aé" the offsets are 0, 1 and 3, and an empty text has the single offset 0.
    o.push_back(s.size());
    return o;
}

// Splits text into characters, each a view into s, so s must outlive the result. Comparing such
// views compares whole characters, which keeps the functions built on it from cutting a multi-byte
// character in two.
std::vector<std::string_view> chars(std::string_view s)
{
    std::vector<std::string_view> out;
    const auto o = charOffsets(s);
    // Written as i + 1 < size rather than i < size - 1; for empty text the table has one entry and
    // the loop does not run.
    for (size_t i = 0; i + 1 < o.size(); ++i)
        out.push_back(s.substr(o[i], o[i + 1] - o[i]));
    return out;
}

// ---- functions -------------------------------------------------------------------------

void fnSysdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    const Session *s = sessionOf(ctx);
    const QDateTime now = s ? s->sysdate() : QDateTime::currentDateTime();
    // The result is plain text in kStoredDateTimeFormat, taken from the session's clock where
    // there is a session.
    const QByteArray text = now.toString(kStoredDateTimeFormat).toUtf8();
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void fnUser(sqlite3_context *ctx, int, sqlite3_value **)
{
    const Session *s = sessionOf(ctx);
    // Without a session the empty string becomes NULL in resultText.
    resultText(ctx, s ? s->user.toStdString() : std::string());
}

void fnConcat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const Session *s = sessionOf(ctx);
    thread_local std::string out; // runs once per row: keep the buffer
    out.clear();
    // The return value of appendText is ignored on purpose: a NULL operand adds nothing, so 'a' ||
    // NULL is 'a'. When all operands are NULL the buffer stays empty and resultText returns NULL.
    for (int i = 0; i < argc; ++i)
        appendText(argv[i], s, out);
    // The limit counts bytes, not characters: 4000 bytes pass and 4001 raise the error.
    if (out.size() > kMaxText) {
        sqlite3_result_error(ctx, "ORA-01489: result of string concatenation is too long", -1);
        return;
    }
    resultText(ctx, out);
}

// Operands of +, -, *, / whose class is known only now: numbers, dates or numeric text.
struct Operand
{
    // The kind tells which field counts: i for Int, d for Real, seconds for Date. Null and Invalid
    // carry no value, and the fields then hold their zeros.
    enum class Kind { Null, Int, Real, Date, Invalid } kind = Kind::Null;
    int64_t i = 0;
    double d = 0;
    int64_t seconds = 0;
};

// Classifies one operand. Text is tried as a date first and as a number next, so '2024-03-05
// 00:00:00' is a Date, '12' an Int, '2.5' a Real under a decimal point, and 'abc' Invalid. No
// error is set here; the caller decides what Invalid means.
Operand operand(sqlite3_value *v, const Session *s)
{
    Operand o;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return o;
    case SQLITE_INTEGER:
        o.kind = Operand::Kind::Int;
        o.i = sqlite3_value_int64(v);
        return o;
    case SQLITE_FLOAT:
        o.kind = Operand::Kind::Real;
        o.d = sqlite3_value_double(v);
        return o;
    case SQLITE_TEXT: {
        std::string_view t = textOf(v);
        if (auto date = DateTime::fromCanonical(t)) {
            o.kind = Operand::Kind::Date;
            o.seconds = date->toSeconds();
            return o;
        }
        auto dec = Decimal::parse(t, Nls(s).decimal);
        if (!dec) {
            o.kind = Operand::Kind::Invalid;
            return o;
        }
        int64_t i;
        // Text that holds a whole number becomes Int, so that arithmetic on it takes the exact
        // integer path just as a stored INTEGER does.
        if (dec->fitsInt64(i)) {
            o.kind = Operand::Kind::Int;
            o.i = i;
        } else {
            o.kind = Operand::Kind::Real;
            o.d = dec->toDouble();
        }
        return o;
    }
    default: o.kind = Operand::Kind::Invalid; return o;
    }
}

// Meaningful for Int and Real. Other kinds would yield the unused d, which is 0, so callers rule
// them out first. An Int beyond 2^53 may lose its last digits.
double asDouble(const Operand &o) { return o.kind == Operand::Kind::Int ? double(o.i) : o.d; }

// Writes seconds back as canonical date text. Date arithmetic does not check its range on the way;
// the year is tested here, once, so a sum that runs past the supported years fails instead of
// being stored.
void resultDate(sqlite3_context *ctx, int64_t seconds)
{
    const DateTime d = DateTime::fromSeconds(seconds);
    if (!d.isValid()) {
        sqlite3_result_error(ctx, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0", -1);
        return;
    }
    const std::string text = d.canonical();
    sqlite3_result_text(ctx, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

// Rounds to the nearest second. A fraction such as 1/24 has no exact double, and cutting it off
// could lose a second: 1/24 must give 3600 and 0.5 must give 43200.
int64_t daysToSeconds(double days) { return int64_t(std::llround(days * 86400.0)); }

enum class Op { Add, Sub, Mul, Div };

// The shared body of $ADD, $SUB, $MUL and $DIV. The order of the tests matters: NULL wins over an
// invalid operand, so NULL + 'abc' is NULL; dates come next; two integers are computed exactly
// where possible; what remains is done in doubles.
void arithmetic(sqlite3_context *ctx, sqlite3_value **argv, Op op)
{
    const Session *s = sessionOf(ctx);
    const Operand a = operand(argv[0], s);
    const Operand b = operand(argv[1], s);
    if (a.kind == Operand::Kind::Null || b.kind == Operand::Kind::Null) {
        sqlite3_result_null(ctx);
        return;
    }
    if (a.kind == Operand::Kind::Invalid || b.kind == Operand::Kind::Invalid) {
        invalidNumber(ctx);
        return;
    }
    const bool aDate = a.kind == Operand::Kind::Date, bDate = b.kind == Operand::Kind::Date;
    // From here on at least one operand is a date and the other is a date or a number, since NULL
    // and invalid ones have returned. The branches rely on that when they call asDouble on the
    // other side.
    if (aDate || bDate) {
        if (op == Op::Add && aDate && bDate) {
            sqlite3_result_error(ctx, "ORA-00975: date + date not allowed", -1);
        } else if (op == Op::Add) {
            // A number of days may stand on either side of the plus: noon on 5 March + 0.5 and 0.5
            // + noon on 5 March both give midnight of 6 March.
            resultDate(ctx, aDate ? a.seconds + daysToSeconds(asDouble(b)) : b.seconds + daysToSeconds(asDouble(a)));
        } else if (op == Op::Sub && aDate && bDate) {
            // The difference of two dates is a number of days with a fraction: dates 36 hours
            // apart give 1.5, and whole days come back as integers.
            resultNumber(ctx, double(a.seconds - b.seconds) / 86400.0);
        } else if (op == Op::Sub && aDate) {
            resultDate(ctx, a.seconds - daysToSeconds(asDouble(b)));
        } else {
            // What is left is a number minus a date, and a product or quotient with a date in it.
            sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE", -1);
        }
        return;
    }
    if (a.kind == Operand::Kind::Int && b.kind == Operand::Kind::Int) {
        int64_t r;
        switch (op) {
        case Op::Add:
            // The builtin returns true on overflow. The break then leaves the switch and the sum
            // is computed again in doubles below, so the largest int64 plus 1 yields about 9.22e18
            // as REAL instead of wrapping round.
            if (!__builtin_add_overflow(a.i, b.i, &r)) {
                sqlite3_result_int64(ctx, r);
                return;
            }
            break;
        case Op::Sub:
            if (!__builtin_sub_overflow(a.i, b.i, &r)) {
                sqlite3_result_int64(ctx, r);
                return;
            }
            break;
        case Op::Mul:
            if (!__builtin_mul_overflow(a.i, b.i, &r)) {
                sqlite3_result_int64(ctx, r);
                return;
            }
            break;
        case Op::Div:
            if (b.i == 0) {
                sqlite3_result_error(ctx, "ORA-01476: divisor is equal to zero", -1);
                return;
            }
            // A quotient stays INTEGER when it comes out even: 6 / 3 is 2, while 7 / 2 goes on to
            // the doubles and gives 3.5. The smallest int64 divided by -1 does not fit an int64,
            // and that test must come before the %, which is undefined for the same pair.
            if (!(a.i == INT64_MIN && b.i == -1) && a.i % b.i == 0) {
                sqlite3_result_int64(ctx, a.i / b.i);
                return;
            }
            break;
        }
    }
    const double x = asDouble(a), y = asDouble(b);
    switch (op) {
    case Op::Add: resultNumber(ctx, x + y); break;
    case Op::Sub: resultNumber(ctx, x - y); break;
    case Op::Mul: resultNumber(ctx, x * y); break;
    case Op::Div:
        // Catches a zero divisor that is REAL, or an integer zero under a REAL dividend; two
        // integers were tested above.
        if (y == 0) {
            sqlite3_result_error(ctx, "ORA-01476: divisor is equal to zero", -1);
            return;
        }
        resultNumber(ctx, x / y);
        break;
    }
}

void fnAdd(sqlite3_context *ctx, int, sqlite3_value **argv) { arithmetic(ctx, argv, Op::Add); }
void fnSub(sqlite3_context *ctx, int, sqlite3_value **argv) { arithmetic(ctx, argv, Op::Sub); }
void fnMul(sqlite3_context *ctx, int, sqlite3_value **argv) { arithmetic(ctx, argv, Op::Mul); }
void fnDiv(sqlite3_context *ctx, int, sqlite3_value **argv) { arithmetic(ctx, argv, Op::Div); }

void fnNeg(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Operand a = operand(argv[0], sessionOf(ctx));
    switch (a.kind) {
    case Operand::Kind::Null: sqlite3_result_null(ctx); break;
    case Operand::Kind::Int:
        // The smallest int64 has no positive counterpart, so it is negated as a double, about
        // 9.22e18.
        if (a.i == INT64_MIN)
            resultNumber(ctx, -double(a.i));
        else
            sqlite3_result_int64(ctx, -a.i);
        break;
    case Operand::Kind::Real: resultNumber(ctx, -a.d); break;
    case Operand::Kind::Date:
        sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE", -1);
        break;
    case Operand::Kind::Invalid: invalidNumber(ctx); break;
    }
}

// SUBSTR(s, position[, length]): position 0 acts as 1, negative counts from the end,
// a length below 1 or a start outside the text gives NULL.
void fnSubstr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const Session *s = sessionOf(ctx);
    auto text = argText(argv[0], s);
    int64_t pos = 0, len = 0;
    NumResult rp = argInt(argv[1], s, pos);
    NumResult rl = argc > 2 ? argInt(argv[2], s, len) : NumResult::Ok;
    // Invalid numbers are reported before NULLs are looked at, so SUBSTR(NULL, 'x') raises
    // ORA-01722 rather than returning NULL.
    if (rp == NumResult::Invalid || rl == NumResult::Invalid)
        return invalidNumber(ctx);
    if (!text || rp == NumResult::Null || rl == NumResult::Null || (argc > 2 && len < 1))
        return sqlite3_result_null(ctx);
    const bool ascii = isAscii(*text);
    // Both branches give the length in characters; ASCII text saves the count because its bytes
    // are its characters.
    const int64_t count = ascii ? int64_t(text->size()) : int64_t(charCount(*text));
    // A negative position counts back from the end: -3 in a text of 5 characters gives 5 - 3 + 1 =
    // 3. One that reaches back past the first character gives a start below 1 and so NULL.
    int64_t start = pos == 0 ? 1 : pos > 0 ? pos : count + pos + 1;
    if (start < 1 || start > count)
        return sqlite3_result_null(ctx);
    // For SUBSTR('HELLO', 2, 3) end is min(5, 1 + 3) = 4, so characters 2 to 4 are taken: 'ELL'. A
    // length that runs past the text stops at count.
    int64_t end = argc > 2 ? std::min(count, start - 1 + len) : count; // last char, 1-based
    if (ascii)
        return resultText(ctx, std::string_view(*text).substr(size_t(start - 1), size_t(end - start + 1)));
    // The offsets hold count + 1 entries, so o[end] exists even when the last character is
    // included.
    const auto o = charOffsets(*text);
    resultText(ctx, std::string_view(*text).substr(o[size_t(start - 1)], o[size_t(end)] - o[size_t(start - 1)]));
}

void fnLength(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // A BLOB is measured in bytes. Going through argText would count its hex digits, twice as
    // many.
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB)
        return sqlite3_result_int64(ctx, sqlite3_value_bytes(argv[0]));
    // The length is that of the value's text form, so a number counts its digits and a date counts
    // the characters of the session's date format, not the 19 of the stored text.
    auto text = argText(argv[0], sessionOf(ctx));
    if (!text)
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, int64_t(charCount(*text)));
}

// strips the characters of set (one or several) from the chosen ends
std::string_view trimSet(std::string_view t, std::string_view set, bool left, bool right)
{
    // The set is split into characters, so a multi-byte character in it matches as a whole and its
    // single bytes do not match parts of others. The result is a view into t, which has to outlive
    // it.
    const auto setChars = chars(set);
    auto inSet = [&setChars](std::string_view c) {
        return std::find(setChars.begin(), setChars.end(), c) != setChars.end();
    };
    auto cs = chars(t);
    size_t a = 0, b = cs.size();
    if (left)
        while (a < b && inSet(cs[a]))
            ++a;
    // The second loop stops at a, so text made up of set characters alone ends with a equal to b
    // instead of crossing over.
    if (right)
        while (b > a && inSet(cs[b - 1]))
            --b;
    // Covers empty text too, where cs[b - 1] below would reach before the first element.
    if (a == b)
        return {};
    // The characters lie next to each other in t, so the rest is one run from the start of the
    // first kept one to the end of the last.
    const char *from = cs[a].data();
    const char *to = cs[b - 1].data() + cs[b - 1].size();
    return std::string_view(from, size_t(to - from));
}

// TRIM (c FROM s): one character off either end or both
void trimChar(sqlite3_context *ctx, sqlite3_value *value, sqlite3_value *character, bool left, bool right)
{
    const Session *s = sessionOf(ctx);
    auto text = argText(value, s);
    auto set = argText(character, s);
    if (!text || !set)
        return sqlite3_result_null(ctx);
    // Counted in characters, so a single 'é' passes although it has two bytes. LTRIM and RTRIM do
    // not go through here and accept longer sets.
    if (charCount(*set) != 1)
        return sqlite3_result_error(ctx, "ORA-30001: trim set should have only one character", -1);
    resultText(ctx, trimSet(*text, *set, left, right));
}

// TRIM (s), or TRIM (s, c) for the parser's TRIM (c FROM s)
void fnTrim(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc > 1)
        return trimChar(ctx, argv[0], argv[1], true, true);
    auto text = argText(argv[0], sessionOf(ctx));
    if (!text)
        return sqlite3_result_null(ctx);
    std::string_view t = *text;
    // The blank is one byte that cannot occur inside a multi-byte UTF-8 character, so a plain byte
    // search is enough and the split into characters is saved.
    size_t a = t.find_first_not_of(' ');
    if (a == std::string_view::npos)
        return sqlite3_result_null(ctx);
    size_t b = t.find_last_not_of(' ');
    resultText(ctx, t.substr(a, b - a + 1));
}

// TRIM(LEADING|TRAILING|BOTH c FROM s) as $TRIM(s, c, 'L'|'T'|'B')
void fnTrimFrom(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const std::string_view mode = textOf(argv[2]);
    // 'L' switches the right end off and 'T' the left end; 'B' matches neither and trims both.
    trimChar(ctx, argv[0], argv[1], mode != "T", mode != "L");
}

// The shared body of LTRIM and RTRIM; left chooses the end. The set may hold several characters in
// any order: LTRIM('xyxab', 'xy') strips x, y and x and stops at a, giving 'ab'.
void sideTrim(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool left)
{
    const Session *s = sessionOf(ctx);
    auto text = argText(argv[0], s);
    // Leaving the set out means a blank, but a set that is given and NULL makes the result NULL.
    std::optional<std::string> set = argc > 1 ? argText(argv[1], s) : std::optional<std::string>(" ");
    if (!text || !set)
        return sqlite3_result_null(ctx);
    resultText(ctx, trimSet(*text, *set, left, !left));
}

void fnLtrim(sqlite3_context *ctx, int argc, sqlite3_value **argv) { sideTrim(ctx, argc, argv, true); }
void fnRtrim(sqlite3_context *ctx, int argc, sqlite3_value **argv) { sideTrim(ctx, argc, argv, false); }

enum class CaseOp { Upper, Lower, Initcap };

// The shared body of UPPER, LOWER and INITCAP. ASCII text is changed in place, byte by byte; other
// text goes through QString, which knows the case of letters outside ASCII. Both ways use the same
// rule for where a word starts.
void changeCase(sqlite3_context *ctx, sqlite3_value **argv, CaseOp op)
{
    auto text = argText(argv[0], sessionOf(ctx));
    if (!text)
        return sqlite3_result_null(ctx);
    std::string &t = *text;
    if (isAscii(t)) {
        // A word starts at the beginning and after each character that is neither letter nor
        // digit, so INITCAP of o'neil gives O'Neil, while the b in 1b stays small because a digit
        // does not end a word.
        bool wordStart = true;
        for (char &c : t) {
            // Taken before c is changed and used after it for the next character; the change of
            // case does not alter the answer.
            const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            const bool up = op == CaseOp::Upper || (op == CaseOp::Initcap && wordStart);
            if (up && c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
            else if (!up && c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            wordStart = !alnum;
        }
        return resultText(ctx, t);
    }
    QString q = QString::fromUtf8(t.data(), qsizetype(t.size()));
    if (op == CaseOp::Upper) {
        q = q.toUpper();
    } else if (op == CaseOp::Lower) {
        q = q.toLower();
    } else {
        bool wordStart = true;
        for (qsizetype i = 0; i < q.size(); ++i) {
            q[i] = wordStart ? q[i].toUpper() : q[i].toLower();
            wordStart = !q[i].isLetterOrNumber();
        }
    }
    resultText(ctx, q.toStdString());
}

void fnUpper(sqlite3_context *ctx, int, sqlite3_value **argv) { changeCase(ctx, argv, CaseOp::Upper); }
void fnLower(sqlite3_context *ctx, int, sqlite3_value **argv) { changeCase(ctx, argv, CaseOp::Lower); }
void fnInitcap(sqlite3_context *ctx, int, sqlite3_value **argv) { changeCase(ctx, argv, CaseOp::Initcap); }

// REPLACE(s, search[, replacement]): a NULL search returns s, a NULL replacement removes.
void fnReplace(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const Session *s = sessionOf(ctx);
    auto text = argText(argv[0], s);
    if (!text)
        return sqlite3_result_null(ctx);
    auto search = argText(argv[1], s);
    // A NULL search text must leave here: an empty search would match at every position without
    // moving on.
    if (!search)
        return resultText(ctx, *text);
    std::string repl;
    // A NULL replacement appends nothing, so repl stays empty and the matches are removed.
    if (argc > 2)
        appendText(argv[2], s, repl);
    std::string out;
    size_t from = 0;
    for (;;) {
        // Searching bytes is right for UTF-8, because the bytes of one character cannot begin in
        // the middle of another.
        size_t at = text->find(*search, from);
        if (at == std::string::npos)
            break;
        out.append(*text, from, at - from);
        out += repl;
        // The search goes on behind the match, so neither the replacement nor overlapping matches
        // are looked at again: REPLACE('aaa', 'aa', 'a') replaces the first two and keeps the
        // third, giving 'aa'.
        from = at + search->size();
    }
    out.append(*text, from, std::string::npos);
    // The limit here is 32767 bytes, larger than the kMaxText that || and LISTAGG keep to.
    if (out.size() > 32767)
        return sqlite3_result_error(ctx, "ORA-01489: result of string concatenation is too long", -1);
    resultText(ctx, out);
}

// INSTR(s, sub[, position[, occurrence]]), in characters
void fnInstr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const Session *s = sessionOf(ctx);
    auto text = argText(argv[0], s);
    auto sub = argText(argv[1], s);
    int64_t pos = 1, occ = 1;
    NumResult rp = argc > 2 ? argInt(argv[2], s, pos) : NumResult::Ok;
    NumResult ro = argc > 3 ? argInt(argv[3], s, occ) : NumResult::Ok;
    if (rp == NumResult::Invalid || ro == NumResult::Invalid)
        return invalidNumber(ctx);
    if (!text || !sub || rp == NumResult::Null || ro == NumResult::Null)
        return sqlite3_result_null(ctx);
    if (occ < 1)
        return sqlite3_result_error(ctx, "ORA-01428: argument is out of range", -1);
    // Position 0 finds nothing, unlike in SUBSTR, where 0 acts as 1.
    if (pos == 0)
        return sqlite3_result_int64(ctx, 0);
    const auto cs = chars(*text);
    const auto ss = chars(*sub);
    const int64_t n = int64_t(cs.size()), m = int64_t(ss.size());
    // Tests for sub at the 0-based character i. The bounds test is needed for the backward search,
    // which starts at places where sub would run over the end.
    auto matchAt = [&](int64_t i) {
        if (i < 0 || i + m > n)
            return false;
        for (int64_t k = 0; k < m; ++k)
            if (cs[size_t(i + k)] != ss[size_t(k)])
                return false;
        return true;
    };
    int64_t found = 0;
    if (pos > 0) {
        // The start moves on by one character, so overlapping matches count: INSTR('aaaa', 'aa',
        // 1, 2) is 2.
        for (int64_t i = pos - 1; i + m <= n; ++i)
            if (matchAt(i) && ++found == occ)
                return sqlite3_result_int64(ctx, i + 1);
    } else {
        // A negative position sets the last place a match may begin, and the search runs toward
        // the start. INSTR('abcab', 'ab', -1) begins at index 4, where 'ab' does not fit, and
        // finds index 3, so the result is 4. A position before the first character skips the loop
        // and gives 0.
        for (int64_t i = n + pos; i >= 0; --i)
            if (matchAt(i) && ++found == occ)
                return sqlite3_result_int64(ctx, i + 1);
    }
    sqlite3_result_int64(ctx, 0);
}

// The shared body of LPAD and RPAD. Width counts characters; a width below 1, or a NULL argument,
// gives NULL.
void pad(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool left)
{
    const Session *s = sessionOf(ctx);
    auto text = argText(argv[0], s);
    int64_t width = 0;
    NumResult rw = argInt(argv[1], s, width);
    std::optional<std::string> filler = argc > 2 ? argText(argv[2], s) : std::optional<std::string>(" ");
    if (rw == NumResult::Invalid)
        return invalidNumber(ctx);
    if (!text || rw == NumResult::Null || !filler || width < 1)
        return sqlite3_result_null(ctx);
    // Capping the width bounds the text built below, however large a number the statement asks
    // for.
    width = std::min<int64_t>(width, 32767);
    auto cs = chars(*text);
    // Text that is long enough is cut, and both functions keep its first characters: LPAD('hello',
    // 3) is 'hel'.
    if (int64_t(cs.size()) >= width) {
        std::string out;
        for (int64_t i = 0; i < width; ++i)
            out += cs[size_t(i)];
        return resultText(ctx, out);
    }
    const auto fc = chars(*filler);
    std::string fill;
    // The filler repeats and its last copy is cut: LPAD('7', 6, 'ab') needs 5 characters and gives
    // 'ababa7'. fc is not empty, because argText returns no value for empty text, so the modulo
    // has a divisor.
    for (int64_t i = 0, need = width - int64_t(cs.size()); i < need; ++i)
        fill += fc[size_t(i) % fc.size()];
    resultText(ctx, left ? fill + *text : *text + fill);
}

void fnLpad(sqlite3_context *ctx, int argc, sqlite3_value **argv) { pad(ctx, argc, argv, true); }
void fnRpad(sqlite3_context *ctx, int argc, sqlite3_value **argv) { pad(ctx, argc, argv, false); }

// Parsed format models are kept with the statement (auxdata) while the model argument is
// constant. SQLite may drop auxdata at once, so it is handed over only when the function is done.
template<typename Model> class AuxModel
{
public:
    // index is the place of the model argument in the call, under which SQLite files the auxdata.
    // A call uses the model SQLite kept from an earlier row, or else parses the argument into
    // m_local.
    AuxModel(sqlite3_context *ctx, sqlite3_value *arg, int index)
        : m_ctx(ctx)
        , m_index(index)
    {
        m_cached = t_noModelCache ? nullptr : static_cast<const Model *>(sqlite3_get_auxdata(ctx, index));
        if (!m_cached) {
            const std::string_view text = textOf(arg);
            // A model that does not parse leaves m_local empty, so get() returns null; callers
            // must test that before use and then word the error with modelError.
            m_local = Model::parse(QString::fromUtf8(text.data(), qsizetype(text.size())));
        }
    }
    ~AuxModel()
    {
        // Stores a heap copy together with the function that deletes it, so SQLite owns the copy
        // from here on. A cached model is not stored again, and one that failed to parse is not
        // stored at all.
        if (!m_cached && m_local && !t_noModelCache)
            sqlite3_set_auxdata(m_ctx, m_index, new Model(*m_local), [](void *p) { delete static_cast<Model *>(p); });
    }
    // A copy would hand the model to SQLite a second time from its own destructor.
    AuxModel(const AuxModel &) = delete;
    AuxModel &operator=(const AuxModel &) = delete;

    // The pointer lasts as long as this object, since it may point at m_local.
    const Model *get() const { return m_cached ? m_cached : m_local ? &*m_local : nullptr; }

private:
    sqlite3_context *m_ctx;
    int m_index;
    const Model *m_cached = nullptr;
    std::optional<Model> m_local;
};

// The nlsparam argument of TO_CHAR, TO_NUMBER and TO_DATE: "NLS_NUMERIC_CHARACTERS = ',.'",
// "NLS_DATE_LANGUAGE = AMERICAN", "NLS_CURRENCY = 'AusDollars'", "NLS_ISO_CURRENCY = BRAZIL",
// "NLS_DUAL_CURRENCY = '€'". Month and day names are English only, so another date language is
// refused, and so is a territory whose ISO currency code this dialect does not hold.
bool applyNlsParam(sqlite3_context *ctx, sqlite3_value *arg, Nls &nls)
{
    // A NULL parameter changes nothing and counts as success. False means that an error is already
    // set on ctx, and the caller must return without setting a result.
    if (!arg || sqlite3_value_type(arg) == SQLITE_NULL)
        return true;
    const std::string text(textOf(arg));
    size_t i = 0;
    auto blanks = [&]() {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n'))
            ++i;
    };
    // Sets the error and returns false, so that a failing step can simply return invalid().
    auto invalid = [&]() {
        sqlite3_result_error(ctx, "ORA-12702: invalid NLS parameter string used in SQL function", -1);
        return false;
    };
    // Each round reads one NAME = value pair and applies it to nls; later pairs override earlier
    // ones. Running out of text before a name is the one way to succeed, so text of blanks alone
    // is accepted.
    for (;;) {
        blanks();
        if (i >= text.size())
            return true;
        size_t start = i;
        while (i < text.size() && (asciiAlnum(text[i]) || text[i] == '_'))
            ++i;
        std::string name = text.substr(start, i - start);
        for (char &c : name)
            c = char(asciiUpper(c));
        blanks();
        if (name.empty() || i >= text.size() || text[i] != '=')
            return invalid();
        ++i;
        blanks();
        std::string value;
        // A quoted value may contain blanks and ends at the next quote of the same sort. A quote
        // that is not closed is an error. An unquoted value runs to the next space or tab.
        if (i < text.size() && (text[i] == '\'' || text[i] == '"')) {
            const char quote = text[i];
            const size_t end = text.find(quote, i + 1);
            if (end == std::string::npos)
                return invalid();
            value = text.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            start = i;
            while (i < text.size() && text[i] != ' ' && text[i] != '\t')
                ++i;
            value = text.substr(start, i - start);
        }
        if (name == "NLS_NUMERIC_CHARACTERS") {
            const auto cs = chars(value);
            // Digits, signs and angle brackets have a meaning of their own in the text of a
            // number, so they cannot serve as decimal character or group separator.
            auto bad = [](std::string_view c) {
                return c.size() == 1
                    && ((c[0] >= '0' && c[0] <= '9') || c[0] == '+' || c[0] == '-' || c[0] == '<' || c[0] == '>');
            };
            // Exactly two different characters are needed, decimal first: ",." makes the comma the
            // decimal character and the point the group separator. The same character in both
            // roles could not be read back.
            if (cs.size() != 2 || cs[0] == cs[1] || bad(cs[0]) || bad(cs[1]))
                return invalid();
            nls.decimal = std::string(cs[0]);
            nls.group = std::string(cs[1]);
        } else if (name == "NLS_DATE_LANGUAGE") {
            std::string lang = value;
            for (char &c : lang)
                c = char(asciiUpper(c));
            if (lang != "AMERICAN" && lang != "ENGLISH") {
                // The value is cut to 30 bytes to keep the message short, whatever the statement
                // passes.
                const std::string msg = "unsupported construct: NLS_DATE_LANGUAGE = " + value.substr(0, 30);
                sqlite3_result_error(ctx, msg.c_str(), -1);
                return false;
            }
        } else if (name == "NLS_CURRENCY" || name == "NLS_DUAL_CURRENCY") {
            // ten characters are available for a currency symbol
            if (value.empty() || chars(value).size() > 10) {
                const std::string msg =
                    "unsupported construct: " + name + " of " + std::to_string(chars(value).size()) + " characters";
                sqlite3_result_error(ctx, msg.c_str(), -1);
                return false;
            }
            (name == "NLS_CURRENCY" ? nls.currencies.local : nls.currencies.dual) = value;
        } else if (name == "NLS_ISO_CURRENCY") {
            // An empty code means the territory is not known. It is refused here, as the caller
            // asked for it by name, while an unknown territory of the session is let through until
            // a model needs it.
            const std::string code = isoCurrencyOf(value);
            if (code.empty()) {
                const std::string msg = "unsupported construct: NLS_ISO_CURRENCY = " + value.substr(0, 30);
                sqlite3_result_error(ctx, msg.c_str(), -1);
                return false;
            }
            nls.currencies.iso = code;
        } else {
            return invalid();
        }
    }
}

// DS and DL write the short and long date of the session's territory; only AMERICA's are known.
bool refusesTerritory(sqlite3_context *ctx, const DateModel &model, const Session *s)
{
    // True when an error was set. Models without DS or DL pass, and so do calls without a session.
    if (!model.territorial() || !s || s->territory.compare(QLatin1StringView("AMERICA"), Qt::CaseInsensitive) == 0)
        return false;
    const std::string msg = std::string("unsupported construct: date format element ") + model.territorial()
        + " in territory " + s->territory.left(30).toStdString();
    sqlite3_result_error(ctx, msg.c_str(), -1);
    return true;
}

// A model parse refused: Oracle's error, or "unsupported construct: ... element X" for a valid
// element this dialect does not implement. No model argument: the session's date format.
template<typename Model> void modelError(sqlite3_context *ctx, sqlite3_value *arg, const Session *s = nullptr)
{
    // Called after parse has failed. whyInvalid goes over the same text once more just to word the
    // message, so the work falls on the failing path alone. Without an argument the text is the
    // session's format, with the same default the parsers use.
    QString text;
    if (arg) {
        const std::string_view t = textOf(arg);
        text = QString::fromUtf8(t.data(), qsizetype(t.size()));
    } else {
        text = s ? s->dateFormat : QStringLiteral("DD-MON-RR");
    }
    const std::string msg = Model::whyInvalid(text);
    sqlite3_result_error(ctx, msg.c_str(), -1);
}

// Dispatches on the class of the value. Canonical date text is written with a DateModel; other
// text without a model is returned as it is, and with a model has to convert to a number; numbers
// are written with a NumberModel. NULL and BLOB are dealt with before that, and a NULL model gives
// NULL too.
void fnToChar(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const Session *s = sessionOf(ctx);
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL || (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_NULL))
        return sqlite3_result_null(ctx);
    if (type == SQLITE_BLOB)
        return sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected CHAR got BLOB", -1);

    if (type == SQLITE_TEXT) {
        const std::string_view t = textOf(argv[0]);
        if (auto date = DateTime::fromCanonical(t)) {
            if (argc == 1)
                return resultText(ctx, formatDate(*date, s));
            AuxModel<DateModel> model(ctx, argv[1], 1);
            if (!model.get())
                return modelError<DateModel>(ctx, argv[1]);
            if (refusesTerritory(ctx, *model.get(), s))
                return;
            // The parameter is read for its errors alone here: format takes no Nls, as month and
            // day names are English in any case.
            Nls nls(s);
            if (argc > 2 && !applyNlsParam(ctx, argv[2], nls))
                return;
            return resultText(ctx, model.get()->format(*date));
        }
        if (argc == 1)
            return resultText(ctx, t); // TO_CHAR of text is the text
    }
    Decimal value;
    if (argDecimal(argv[0], s, value) != NumResult::Ok)
        return invalidNumber(ctx);
    Nls nls(s);
    if (argc > 2 && !applyNlsParam(ctx, argv[2], nls))
        return;
    if (argc == 1)
        return resultText(ctx, value.toText(nls.decimal));
    AuxModel<NumberModel> model(ctx, argv[1], 1);
    if (!model.get())
        return modelError<NumberModel>(ctx, argv[1]);
    // The model can parse and still be unable to write this value. These refusals have to come
    // before format, which has no way to report them.
    if (model.get()->refuses(value))
        return sqlite3_result_error(ctx, "unsupported construct: negative value with number format element X", -1);
    if (model.get()->refusesTextMinimum(value))
        return sqlite3_result_error(ctx,
                                    "unsupported construct: number format element TM of a value over 64 characters", -1);
    // The ISO currency may be unknown for the session's territory. This is checked when the model
    // asks for it, so other models work in such a session.
    if (model.get()->currency() == 'C' && nls.currencies.iso.empty())
        return sqlite3_result_error(ctx, "unsupported construct: NLS_ISO_CURRENCY of the session", -1);
    resultText(ctx, model.get()->format(value, nls.decimal, nls.group, nls.currencies));
}

void fnToNumber(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const Session *s = sessionOf(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_NULL))
        return sqlite3_result_null(ctx);
    // A value that is a number already ignores the model: TO_NUMBER(5, '999') is 5. Text without a
    // model is read by the implicit conversion, with the session's decimal character.
    if (argc == 1 || sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        Decimal d;
        if (argDecimal(argv[0], s, d) != NumResult::Ok)
            return conversionError(ctx, "ORA-01722: invalid number");
        return resultDecimal(ctx, d);
    }
    AuxModel<NumberModel> model(ctx, argv[1], 1);
    // Raised directly instead of through conversionError, since a faulty model is not a value that
    // fails to convert, and DEFAULT ... ON CONVERSION ERROR must not hide it.
    if (!model.get())
        return modelError<NumberModel>(ctx, argv[1]);
    if (!model.get()->readable())
        return sqlite3_result_error(ctx, "unsupported construct: number format element RN in TO_NUMBER", -1);
    Nls nls(s);
    if (argc > 2 && !applyNlsParam(ctx, argv[2], nls))
        return;
    if (model.get()->currency() == 'C' && nls.currencies.iso.empty())
        return sqlite3_result_error(ctx, "unsupported construct: NLS_ISO_CURRENCY of the session", -1);
    // The raw text goes to the model, which needs to see group separators and currency symbols as
    // they were written.
    auto d = model.get()->read(textOf(argv[0]), nls.decimal, nls.group, nls.currencies);
    if (!d)
        return conversionError(ctx, "ORA-01722: invalid number");
    resultDecimal(ctx, *d);
}

// Today's date for DateModel::read, by the session's clock where there is one. The time fields
// keep the defaults of DateTime, so the present time of day does not get into a date read from
// text.
DateTime nowOf(const Session *s)
{
    const QDateTime now = s ? s->sysdate() : QDateTime::currentDateTime();
    DateTime d;
    d.year = now.date().year();
    d.month = now.date().month();
    d.day = now.date().day();
    return d;
}

void fnToDate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const Session *s = sessionOf(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_NULL))
        return sqlite3_result_null(ctx);
    if (argc == 1 && sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        const std::string_view t = textOf(argv[0]);
        if (DateTime::isCanonical(t)) // already a date
            return sqlite3_result_text(ctx, t.data(), int(t.size()), SQLITE_TRANSIENT);
    }
    // text is read as written: TO_DATE('2024-03-05 14:30:00', 'YYYY-MM-DD HH24:MI:SS')
    std::string text;
    // appendText would recognise a canonical date and rewrite it in the session's format, and the
    // given model would then not match. So text is taken raw, and other types alone go through it.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT)
        text = std::string(textOf(argv[0]));
    else
        appendText(argv[0], s, text);
    std::optional<DateModel> sessionModel;
    // Both holders are declared out here because model points into one of them and is used down to
    // the end of the function. The optional delays the AuxModel until it is known that there is a
    // model argument.
    std::optional<AuxModel<DateModel>> given;
    const DateModel *model = nullptr;
    if (argc > 1) {
        given.emplace(ctx, argv[1], 1);
        model = given->get();
    } else {
        // The session's format is no argument of the call, so there is no auxdata place for it and
        // it is parsed on each call.
        sessionModel = DateModel::parse(s ? s->dateFormat : QStringLiteral("DD-MON-RR"));
        model = sessionModel ? &*sessionModel : nullptr;
    }
    if (!model)
        return modelError<DateModel>(ctx, argc > 1 ? argv[1] : nullptr, s);
    if (refusesTerritory(ctx, *model, s))
        return;
    Nls nls(s);
    if (argc > 2 && !applyNlsParam(ctx, argv[2], nls))
        return;
    DateTime d;
    std::string error;
    // A failure to read goes through conversionError, with the message that read filled in, so
    // that $ONERROR can switch to its default.
    if (!model->read(text, nowOf(s), d, error))
        return conversionError(ctx, error.c_str());
    const std::string out = d.canonical();
    sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

// $DATELIT(witness, text): the text as a date when the witness is a date and the text reads
// as one in the session's format; otherwise the text unchanged.
void fnDateLiteral(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT
        && DateTime::isCanonical(textOf(argv[0]))) {
        const Session *s = sessionOf(ctx);
        const std::string_view text = textOf(argv[1]);
        // Text that is a canonical date already needs no reading and falls through to the
        // unchanged return.
        if (!DateTime::isCanonical(text)) {
            // Failures are silent here: with a format that does not parse, or a text that does not
            // match it, the literal stays text and the comparison around it goes on with that.
            if (auto model = DateModel::parse(s ? s->dateFormat : QStringLiteral("DD-MON-RR"))) {
                DateTime d;
                std::string error;
                if (model->read(text, nowOf(s), d, error)) {
                    const std::string out = d.canonical();
                    return sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
                }
            }
        }
    }
    sqlite3_result_value(ctx, argv[1]);
}

// Midnight of a day in seconds, the scale of DateTime::toSeconds. The time fields are left at
// their defaults; callers work out year and month overflow themselves before they call.
int64_t dayStart(int year, int month, int day)
{
    DateTime d;
    d.year = year;
    d.month = month;
    d.day = day;
    return d.toSeconds();
}

// Monday of ISO week 1 of an ISO year: the week holding January 4th
int64_t isoYearStart(int year)
{
    DateTime jan4;
    jan4.year = year;
    jan4.day = 4;
    // dayOfWeek counts Sunday as 1, so Monday gives (2 + 5) % 7 = 0 and Sunday gives 6. 4 January
    // 2024 is a Thursday, 5, which gives 3 days back: week 1 starts on 1 January. The month is not
    // set above and relies on DateTime defaulting to January.
    const int monday = (jan4.dayOfWeek() + 5) % 7; // days since Monday
    return jan4.toSeconds() - int64_t(monday) * 86400;
}

// ROUND / TRUNC of a date to a unit of Oracle's table: the result in seconds, or nullopt with
// Oracle's error. Weeks start on Sunday (DAY), on Monday (IW), on the weekday of January 1st
// (WW) or of the month's first day (W).
std::optional<int64_t> roundDate(const DateTime &d, const std::string &unit, bool round, std::string &error)
{
    const int64_t t = d.toSeconds();
    const int64_t day = dayStart(d.year, d.month, d.day);
    // the start of the period holding t, and that of the next one; ROUND takes the next
    // from the given point on (a midpoint unless the unit names another)
    auto pick = [&](int64_t start, int64_t next, int64_t roundFrom) -> int64_t {
        return round && t >= roundFrom ? next : start;
    };
    auto weeks = [&](int64_t anchor) {
        // anchor: a day on which such weeks start
        const int64_t days = (day - anchor) / 86400;
        // The number of days may be negative for dates before the anchor, and % keeps that sign,
        // so 7 is added to bring the remainder into 0 to 6. Wednesday 2024-03-06 is 65 days after
        // Monday 2024-01-01; 65 % 7 = 2, so the week starts on 4 March.
        const int64_t start = day - (((days % 7) + 7) % 7) * 86400;
        // Half of seven days is 302400 seconds, so rounding goes up from noon of the week's fourth
        // day.
        return pick(start, start + 7 * 86400, start + 7 * 86400 / 2);
    };
    if (unit == "CC" || unit == "SCC") {
        // Centuries run from year 1 to year 100: 2024 gives 2023 / 100 * 100 + 1 = 2001, and 2000
        // still belongs to the one that starts in 1901. Rounding goes up from the 51st year, here
        // 2051.
        const int first = (d.year - 1) / 100 * 100 + 1;
        const int64_t start = dayStart(first, 1, 1);
        if (round && d.year >= first + 50)
            return first + 100 > 9999 ? std::nullopt : std::optional<int64_t>(dayStart(first + 100, 1, 1));
        return start;
    }
    if (unit == "SYYYY" || unit == "YYYY" || unit == "YEAR" || unit == "SYEAR" || unit == "YYY" || unit == "YY"
        || unit == "Y")
        return pick(dayStart(d.year, 1, 1), dayStart(d.year + 1, 1, 1), dayStart(d.year, 7, 1));
    if (unit == "IYYY" || unit == "IYY" || unit == "IY" || unit == "I") {
        if (round) {
            error = "unsupported construct: ROUND of a date to ISO year";
            return std::nullopt;
        }
        // The calendar year may differ from the ISO year at both ends, so three starts are tried.
        // 2024-12-31 lies after 2024-12-30, where ISO year 2025 begins; 2023-01-01 lies before
        // 2023-01-02 and so belongs to the ISO year of 2022.
        const int64_t next = isoYearStart(d.year + 1);
        const int64_t start = isoYearStart(d.year);
        return t >= next ? next : t >= start ? start : isoYearStart(d.year - 1);
    }
    if (unit == "Q") {
        // The quarter's first month: May gives (5 - 1) / 3 * 3 + 1 = 4. ROUND moves to the next
        // quarter from the 16th of the second month, here 16 May, not from the exact middle.
        const int first = (d.month - 1) / 3 * 3 + 1;
        const int64_t next = first + 3 > 12 ? dayStart(d.year + 1, 1, 1) : dayStart(d.year, first + 3, 1);
        return pick(dayStart(d.year, first, 1), next, dayStart(d.year, first + 1, 16));
    }
    if (unit == "MONTH" || unit == "MON" || unit == "MM" || unit == "RM") {
        // December has to step into January of the next year, since dayStart does not carry a
        // month 13. Rounding goes up from the 16th, whatever the length of the month.
        const int64_t next = d.month == 12 ? dayStart(d.year + 1, 1, 1) : dayStart(d.year, d.month + 1, 1);
        return pick(dayStart(d.year, d.month, 1), next, dayStart(d.year, d.month, 16));
    }
    if (unit == "WW")
        return weeks(dayStart(d.year, 1, 1));
    if (unit == "IW")
        return weeks(dayStart(2024, 1, 1)); // a Monday
    if (unit == "W")
        return weeks(dayStart(d.year, d.month, 1));
    // ROUND of a date goes up from noon, 43200 seconds into the day.
    if (unit == "DDD" || unit == "DD" || unit == "J")
        return pick(day, day + 86400, day + 43200);
    if (unit == "DAY" || unit == "DY" || unit == "D")
        return weeks(dayStart(2024, 1, 7)); // a Sunday
    if (unit == "HH" || unit == "HH12" || unit == "HH24") {
        const int64_t start = day + d.hour * 3600;
        return pick(start, start + 3600, start + 1800);
    }
    if (unit == "MI") {
        const int64_t start = day + d.hour * 3600 + d.minute * 60;
        return pick(start, start + 60, start + 30);
    }
    // Reached by unit names not listed above. The names are compared exactly, so the caller passes
    // them in upper case and without trailing blanks.
    error = "ORA-01899: bad precision specifier";
    return std::nullopt;
}

// TRUNC and ROUND of numbers and of dates
void truncOrRound(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool round)
{
    const Session *s = sessionOf(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_NULL))
        return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        // Text that is a canonical date takes the date way with the second argument as a unit
        // name; other text goes on and has to convert to a number, with the second argument as a
        // scale.
        if (auto date = DateTime::fromCanonical(textOf(argv[0]))) {
            // Without a unit the day is meant, so TRUNC of a date drops its time.
            std::string unit = "DD";
            if (argc > 1) {
                unit = std::string(textOf(argv[1]));
                while (!unit.empty() && unit.back() == ' ')
                    unit.pop_back();
                for (char &c : unit)
                    if (c >= 'a' && c <= 'z')
                        c = char(c - 'a' + 'A');
            }
            std::string error;
            const std::optional<int64_t> secs = roundDate(*date, unit, round, error);
            if (!secs)
                return sqlite3_result_error(ctx, error.c_str(), -1);
            return resultDate(ctx, *secs);
        }
    }
    Decimal v;
    if (argDecimal(argv[0], s, v) != NumResult::Ok)
        return invalidNumber(ctx);
    int64_t scale = 0;
    if (argc > 1) {
        NumResult r = argInt(argv[1], s, scale);
        if (r == NumResult::Invalid)
            return invalidNumber(ctx);
        // The clamp makes the later cast to int lossless for huge arguments.
        scale = std::clamp<int64_t>(scale, -200, 200);
    }
    // A negative scale works to the left of the point: ROUND(1234.567, -2) is 1200, and
    // TRUNC(1.29, 1) is 1.2.
    resultDecimal(ctx, round ? v.rounded(int(scale)) : v.truncated(int(scale)));
}

void fnTrunc(sqlite3_context *ctx, int argc, sqlite3_value **argv) { truncOrRound(ctx, argc, argv, false); }
void fnRound(sqlite3_context *ctx, int argc, sqlite3_value **argv) { truncOrRound(ctx, argc, argv, true); }

// Applies f to one number; dates are refused as invalid numbers. f works on doubles, which are
// exact for whole numbers up to 2^53, so keepInt is there for functions that change no more than
// the sign of an integer.
void numeric1(sqlite3_context *ctx, sqlite3_value **argv, double (*f)(double), bool keepInt)
{
    const Operand a = operand(argv[0], sessionOf(ctx));
    switch (a.kind) {
    case Operand::Kind::Null: return sqlite3_result_null(ctx);
    case Operand::Kind::Invalid:
    case Operand::Kind::Date: return invalidNumber(ctx);
    case Operand::Kind::Int:
        // f supplies just the sign, and the digits come from the integer itself, so
        // ABS(9007199254740993) keeps its last digit. The smallest int64 is left out because llabs
        // has no result for it.
        if (keepInt && a.i != INT64_MIN)
            return sqlite3_result_int64(ctx, int64_t(f(double(a.i)) < 0 ? -std::llabs(a.i) : std::llabs(a.i)));
        return resultNumber(ctx, f(double(a.i)));
    case Operand::Kind::Real: return resultNumber(ctx, f(a.d));
    }
}

void fnAbs(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    numeric1(
        ctx, argv, [](double x) { return std::fabs(x); }, true);
}
void fnFloor(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    numeric1(
        ctx, argv, [](double x) { return std::floor(x); }, false);
}
void fnCeil(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    numeric1(
        ctx, argv, [](double x) { return std::ceil(x); }, false);
}
void fnSign(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    numeric1(
        ctx, argv, [](double x) { return x > 0 ? 1.0
                                      : x < 0  ? -1.0
                                               : 0.0; }, false);
}

// MOD(a, b): a when b is 0; the sign of a otherwise
void fnMod(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Session *s = sessionOf(ctx);
    const Operand a = operand(argv[0], s), b = operand(argv[1], s);
    if (a.kind == Operand::Kind::Null || b.kind == Operand::Kind::Null)
        return sqlite3_result_null(ctx);
    if (a.kind == Operand::Kind::Invalid || b.kind == Operand::Kind::Invalid || a.kind == Operand::Kind::Date
        || b.kind == Operand::Kind::Date)
        return invalidNumber(ctx);
    if (a.kind == Operand::Kind::Int && b.kind == Operand::Kind::Int) {
        // MOD by zero returns the dividend instead of raising an error as $DIV does.
        if (b.i == 0)
            return sqlite3_result_int64(ctx, a.i);
        // The remainder by -1 is 0 for every integer. It is returned without dividing, because the
        // smallest int64 % -1 overflows.
        if (b.i == -1)
            return sqlite3_result_int64(ctx, 0);
        // The C++ remainder takes the sign of the dividend, as MOD does: MOD(-7, 3) is -1. fmod
        // below follows the same rule.
        return sqlite3_result_int64(ctx, a.i % b.i);
    }
    const double x = asDouble(a), y = asDouble(b);
    resultNumber(ctx, y == 0 ? x : std::fmod(x, y));
}

// A date in its stored form, or nothing. Text in another format is not converted here; dateArg and
// dateArgOrError add that step.
std::optional<DateTime> argDate(sqlite3_value *v)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    return DateTime::fromCanonical(textOf(v));
}

bool textAsDate(std::string_view text, const Session *s, std::string &canonical, std::string &error);

// A DATE argument, text read in the session's date format as Oracle converts it; nullopt
// with the context's error set (the format's own error, or ORA-00932 for a number).
std::optional<DateTime> dateArgOrError(sqlite3_context *ctx, sqlite3_value *v)
{
    if (auto d = argDate(v))
        return d;
    std::string canonical, error;
    if (sqlite3_value_type(v) != SQLITE_TEXT) {
        sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected DATE got NUMBER", -1);
        return std::nullopt;
    }
    // When nothing is returned the error is set already, so a caller just returns and must not set
    // a result of its own over it.
    if (!textAsDate(textOf(v), sessionOf(ctx), canonical, error)) {
        conversionError(ctx, error.c_str());
        return std::nullopt;
    }
    return DateTime::fromCanonical(canonical);
}

void fnAddMonths(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Session *s = sessionOf(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    auto d = dateArgOrError(ctx, argv[0]);
    int64_t months = 0;
    if (!d)
        return;
    if (argInt(argv[1], s, months) != NumResult::Ok)
        return invalidNumber(ctx);
    // 120000 months are 10000 years, enough to leave the supported range from any valid year.
    // Larger counts thus end in the range error below, and the sums stay small.
    months = std::clamp<int64_t>(months, -120000, 120000);
    // A date on the last day of its month stays on the last day: 29 February 2024 plus one month
    // is 31 March, not 29 March.
    const bool lastDay = d->day == DateTime::daysInMonth(d->year, d->month);
    // Months are counted from zero so that the division splits them again: November 2024 plus 3 is
    // 2024 * 12 + 10 + 3 = 24301, which gives year 2025 with remainder 1, and so February.
    int64_t total = int64_t(d->year) * 12 + (d->month - 1) + months;
    DateTime r = *d;
    r.year = int(total / 12);
    r.month = int(total % 12) + 1;
    const int dim = DateTime::daysInMonth(r.year, r.month);
    // A day the target month does not have becomes its last one: 30 January 2024 plus one month is
    // 29 February. The time of day is kept from the copy.
    r.day = lastDay || d->day > dim ? dim : d->day;
    if (!r.isValid())
        return sqlite3_result_error(ctx, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0", -1);
    const std::string out = r.canonical();
    sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

void fnLastDay(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    auto d = dateArgOrError(ctx, argv[0]);
    if (!d)
        return;
    // Just the day changes, so the time of day survives.
    d->day = DateTime::daysInMonth(d->year, d->month);
    const std::string out = d->canonical();
    sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

// CHR(n): the character whose UTF-8 bytes, read as one number, are n
void fnChr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    int64_t n = 0;
    NumResult r = argInt(argv[0], sessionOf(ctx), n);
    if (r == NumResult::Null)
        return sqlite3_result_null(ctx);
    // Four bytes are the most a UTF-8 character takes, hence the upper limit.
    if (r == NumResult::Invalid || n < 0 || n > 0xFFFFFFFF)
        return invalidNumber(ctx);
    std::string bytes;
    // Takes the bytes from the highest down and skips leading zeros: 50089 is 0xC3A9 and gives the
    // bytes C3 A9, 'é'. The lowest byte is kept even when it is zero, so CHR(0) has one byte.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char b = char((n >> shift) & 0xFF);
        if (b || !bytes.empty() || shift == 0)
            bytes.push_back(b);
    }
    // Bytes that are not valid UTF-8 are replaced in the conversion and do not come back the same.
    // CHR(200), a lone lead byte, therefore gives NULL instead of broken text.
    const QString check = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    if (check.toStdString() != bytes)
        return sqlite3_result_null(ctx);
    sqlite3_result_text(ctx, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
}

// ---- more numeric, text and date functions ---------------------------------------------

// Two numeric arguments as doubles; false (result set) for NULL or an invalid number.
bool twoNumbers(sqlite3_context *ctx, sqlite3_value **argv, double &x, double &y)
{
    // Callers stop at once on false, because the NULL or the error is already the result. x and y
    // are not written then.
    const Session *s = sessionOf(ctx);
    const Operand a = operand(argv[0], s), b = operand(argv[1], s);
    if (a.kind == Operand::Kind::Null || b.kind == Operand::Kind::Null) {
        sqlite3_result_null(ctx);
        return false;
    }
    if (a.kind == Operand::Kind::Invalid || b.kind == Operand::Kind::Invalid || a.kind == Operand::Kind::Date
        || b.kind == Operand::Kind::Date) {
        invalidNumber(ctx);
        return false;
    }
    x = asDouble(a);
    y = asDouble(b);
    return true;
}

bool oneNumber(sqlite3_context *ctx, sqlite3_value **argv, double &x)
{
    const Operand a = operand(argv[0], sessionOf(ctx));
    if (a.kind == Operand::Kind::Null) {
        sqlite3_result_null(ctx);
        return false;
    }
    if (a.kind == Operand::Kind::Invalid || a.kind == Operand::Kind::Date) {
        invalidNumber(ctx);
        return false;
    }
    x = asDouble(a);
    return true;
}

void argumentOutOfRange(sqlite3_context *ctx) { sqlite3_result_error(ctx, "ORA-01428: argument is out of range", -1); }

// Results of transcendental functions to Oracle's 38 digits are beyond a double; 15
// significant digits are what the dialect gives (SQRT(26) is 5.09901951359278).
void resultRounded(sqlite3_context *ctx, double v)
{
    // Tested before the conversion so that the Decimal gets finite values alone. EXP(1000) is
    // infinite as a double and ends here.
    if (!std::isfinite(v))
        return sqlite3_result_error(ctx, "ORA-01426: numeric overflow", -1);
    resultDecimal(ctx, Decimal::fromDouble(v));
}

void fnPower(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double x, y;
    if (!twoNumbers(ctx, argv, x, y))
        return;
    // A negative base has no real power for a fractional exponent: POWER(-8, 0.5) is refused,
    // while POWER(-2, 3) gives -8.
    if (x < 0 && y != std::floor(y))
        return argumentOutOfRange(ctx);
    resultRounded(ctx, std::pow(x, y));
}

void fnSqrt(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double x;
    if (!oneNumber(ctx, argv, x))
        return;
    if (x < 0)
        return argumentOutOfRange(ctx);
    resultRounded(ctx, std::sqrt(x));
}

void fnExp(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double x;
    if (oneNumber(ctx, argv, x))
        resultRounded(ctx, std::exp(x));
}

void fnLn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double x;
    if (!oneNumber(ctx, argv, x))
        return;
    // Zero is refused with the negative numbers, as its logarithm would be minus infinity.
    if (x <= 0)
        return argumentOutOfRange(ctx);
    resultRounded(ctx, std::log(x));
}

// LOG(base, n)
void fnLog(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    double b, x;
    if (!twoNumbers(ctx, argv, b, x))
        return;
    // Base 1 has the logarithm 0 and would make the quotient below divide by zero.
    if (b <= 0 || b == 1 || x <= 0)
        return argumentOutOfRange(ctx);
    // The quotient of two logarithms may be off in its last bits; the rounding to 15 digits in
    // resultRounded is what lets LOG(2, 8) come out as 3.
    resultRounded(ctx, std::log(x) / std::log(b));
}

// REMAINDER(n2, n1): n2 - n1 * N, N the integer nearest n2/n1 (the even one at .5)
void fnRemainder(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Session *s = sessionOf(ctx);
    const Operand a = operand(argv[0], s), b = operand(argv[1], s);
    // Two integers are handled without doubles to keep all digits. The other cases, NULL, a zero
    // divisor and the smallest int64 among them, go on to the code below.
    if (a.kind == Operand::Kind::Int && b.kind == Operand::Kind::Int && b.i != 0 && a.i != INT64_MIN) {
        const int64_t q = a.i / b.i, r = a.i % b.i;
        int64_t n = q;
        const uint64_t twice = uint64_t(r < 0 ? -r : r) * 2, div = uint64_t(b.i < 0 ? -b.i : b.i);
        const bool sameSign = (r < 0) == (b.i < 0);
        // Comparing twice the remainder with the divisor tells whether the quotient's fraction is
        // above one half. REMAINDER(11, 4) has q 2 and r 3; 6 > 4 makes n 3 and the result -1. At
        // a tie n becomes the even neighbour: REMAINDER(6, 4) takes 2 and gives -2, while
        // REMAINDER(10, 4) stays at 2 and gives 2.
        if (r != 0 && (twice > div || (twice == div && (q % 2 != 0))))
            n += sameSign ? 1 : -1;
        return sqlite3_result_int64(ctx, a.i - b.i * n);
    }
    double x, y;
    if (!twoNumbers(ctx, argv, x, y))
        return;
    if (y == 0)
        return sqlite3_result_error(ctx, "ORA-01476: divisor is equal to zero", -1);
    // std::remainder applies the same rule, nearest integer and even at a tie, to doubles.
    resultRounded(ctx, std::remainder(x, y));
}

void fnBitand(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Session *s = sessionOf(ctx);
    int64_t x = 0, y = 0;
    // argInt cuts fractions off, so BITAND(6.9, 3) works on 6 and 3 and gives 2.
    const NumResult rx = argInt(argv[0], s, x), ry = argInt(argv[1], s, y);
    if (rx == NumResult::Null || ry == NumResult::Null)
        return sqlite3_result_null(ctx);
    if (rx == NumResult::Invalid || ry == NumResult::Invalid)
        return invalidNumber(ctx);
    sqlite3_result_int64(ctx, x & y);
}

// ASCII(c): the first character's code; the number its UTF-8 bytes make, as CHR reads it
void fnAscii(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto text = argText(argv[0], sessionOf(ctx));
    if (!text)
        return sqlite3_result_null(ctx);
    // argText does not return empty text, so there is a first character to look at.
    const std::vector<std::string_view> cs = chars(*text);
    int64_t n = 0;
    // 'é' is C3 A9 and gives 195 * 256 + 169 = 50089, the number from which CHR builds the same
    // character again.
    for (char b : cs.front())
        n = n * 256 + static_cast<unsigned char>(b);
    sqlite3_result_int64(ctx, n);
}

// TRANSLATE(s, from, to): each character of from becomes the one at its place in to, or
// disappears when to is shorter; NULL when any argument is
void fnTranslate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Session *s = sessionOf(ctx);
    auto text = argText(argv[0], s), from = argText(argv[1], s), to = argText(argv[2], s);
    if (!text || !from || !to)
        return sqlite3_result_null(ctx);
    const auto f = chars(*from), t = chars(*to);
    std::string out;
    for (std::string_view c : chars(*text)) {
        // find stops at the first match, so a character that occurs twice in from uses its first
        // place. TRANSLATE('a-b', 'a-', 'x') turns a into x, drops the '-', which has no partner,
        // and copies b: 'xb'.
        auto it = std::find(f.begin(), f.end(), c);
        if (it == f.end())
            out += c;
        else if (size_t(it - f.begin()) < t.size())
            out += t[size_t(it - f.begin())];
    }
    resultText(ctx, out);
}

bool textAsDate(std::string_view text, const Session *s, std::string &canonical, std::string &error);

// A DATE argument; text is read in the session's date format, as Oracle converts it.
std::optional<DateTime> dateArg(sqlite3_value *v, const Session *s)
{
    // Works like dateArgOrError but sets no error: a number, a BLOB and text that does not read
    // all come back as nothing, and the caller reports them with expectedDate.
    if (auto d = argDate(v))
        return d;
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    std::string canonical, error;
    if (!textAsDate(textOf(v), s, canonical, error))
        return std::nullopt;
    return DateTime::fromCanonical(canonical);
}

void expectedDate(sqlite3_context *ctx)
{
    sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected DATE got NUMBER", -1);
}

// MONTHS_BETWEEN(d1, d2): whole months when the days are equal or both the last of their
// month; otherwise the day and time difference counts in months of 31 days
void fnMonthsBetween(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    auto a = dateArg(argv[0], sessionOf(ctx)), b = dateArg(argv[1], sessionOf(ctx));
    if (!a || !b)
        return expectedDate(ctx);
    // Calendar months apart, days disregarded; negative when the first date is the earlier one.
    const int64_t months = (int64_t(a->year) - b->year) * 12 + (a->month - b->month);
    const bool lastA = a->day == DateTime::daysInMonth(a->year, a->month);
    const bool lastB = b->day == DateTime::daysInMonth(b->year, b->month);
    // The time of day is left out of account in these two cases, so 31 March and 29 February 2024
    // are exactly 1 month apart at whatever hours.
    if (a->day == b->day || (lastA && lastB))
        return sqlite3_result_int64(ctx, months);
    // Seconds since the start of each month, up to a constant that cancels in the difference. 15
    // March against 10 February gives 1 + 5 / 31, about 1.161; an earlier day in the first date
    // lowers the result instead.
    const double secondsA = a->day * 86400.0 + a->hour * 3600 + a->minute * 60 + a->second;
    const double secondsB = b->day * 86400.0 + b->hour * 3600 + b->minute * 60 + b->second;
    resultRounded(ctx, double(months) + (secondsA - secondsB) / (31.0 * 86400.0));
}

// The order follows DateTime::dayOfWeek, which counts from 1 for Sunday, so the weekday of entry i
// is i + 1.
const char *const kDayNames[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};

// NEXT_DAY(d, 'TUESDAY'): the first such weekday after d, time kept; names in English, full
// or abbreviated to three letters
void fnNextDay(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    auto d = dateArg(argv[0], sessionOf(ctx));
    if (!d)
        return expectedDate(ctx);
    std::string name(textOf(argv[1]));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    for (char &c : name)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    int target = -1;
    for (int i = 0; i < 7 && target < 0; ++i) {
        const std::string_view full(kDayNames[i]);
        // Accepts a name cut off anywhere after its third letter, TUE or TUES as well as TUESDAY.
        // Three letters tell all seven names apart, so the first match is the right one.
        if (name.size() >= 3 && full.substr(0, name.size()) == name)
            target = i + 1;
    }
    if (target < 0)
        return sqlite3_result_error(ctx, "ORA-01846: not a valid day of the week", -1);
    // Days ahead to the weekday, 0 to 6. From Tuesday 2024-03-05 (3) to FRIDAY (6) it is 3, giving
    // 8 March. A result of 0 means the date is such a weekday itself and becomes 7, since the day
    // asked for must come after d.
    const int ahead = (target - d->dayOfWeek() + 7) % 7;
    resultDate(ctx, d->toSeconds() + int64_t(ahead == 0 ? 7 : ahead) * 86400);
}

bool textAsDate(std::string_view text, const Session *s, std::string &canonical, std::string &error);
// What asNumber finds. Beyond the outcomes of NumResult it has Date for a value of the wrong
// class, which gets a different Oracle error than text that is no number.
enum class Conv { Null, Ok, Invalid, Date };
Conv asNumber(sqlite3_value *v, const Session *s, Decimal &out);

// $EXTRACT(d, 'YEAR' | 'MONTH' | 'DAY')
void fnExtract(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Just stored dates qualify; text in the session's date format is refused instead of
    // converted.
    auto d = argDate(argv[0]);
    if (!d)
        return sqlite3_result_error(ctx, "ORA-30076: invalid extract field for extract source", -1);
    const std::string_view f = textOf(argv[1]);
    // Fields other than YEAR and MONTH fall to the day, so the translator must not pass anything
    // beyond the three.
    sqlite3_result_int(ctx, f == "YEAR" ? d->year : f == "MONTH" ? d->month : d->day);
}

// $CASTNUM(x, precision, scale): NULL precision keeps every digit; the scale rounds
void fnCastNumber(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Session *s = sessionOf(ctx);
    Decimal d;
    const Conv c = asNumber(argv[0], s, d);
    if (c == Conv::Null)
        return sqlite3_result_null(ctx);
    if (c == Conv::Date)
        return sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE", -1);
    if (c == Conv::Invalid)
        return conversionError(ctx, "ORA-01722: invalid number");
    // With a NULL precision the scale is not looked at either, and the number passes through
    // unrounded.
    if (sqlite3_value_type(argv[1]) != SQLITE_NULL) {
        const int64_t precision = sqlite3_value_int64(argv[1]);
        const int64_t scale = sqlite3_value_int64(argv[2]);
        if (precision < 1 || precision > 38 || scale < -84 || scale > 127)
            return sqlite3_result_error(ctx, "ORA-01727: numeric precision specifier is out of range (1 to 38)", -1);
        // The rounding must come before the size test. NUMBER(3,1) leaves 3 - 1 = 2 places before
        // the point; 99.96 would pass as it stands but rounds to 100.0 and is refused. Zero fits a
        // column of any size.
        d = d.rounded(int(scale));
        if (!d.isZero() && d.point > precision - scale)
            return sqlite3_result_error(ctx, "ORA-01438: value larger than specified precision allowed for this column",
                                        -1);
    }
    resultDecimal(ctx, d);
}

// $CASTTEXT(x, length): the text Oracle writes for x, refused when longer than length
void fnCastText(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    std::string out;
    if (!appendText(argv[0], sessionOf(ctx), out))
        return sqlite3_result_null(ctx);
    // The length limit counts characters, so a text with accents is not refused for its extra
    // bytes.
    if (int64_t(charCount(out)) > sqlite3_value_int64(argv[1]))
        return sqlite3_result_error(ctx, "ORA-25137: Data value out of range", -1);
    resultText(ctx, out);
}

// $CASTCHAR(x, n): x as CHAR(n), blank-padded to n characters
void fnCastChar(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    std::string out;
    if (!appendText(argv[0], sessionOf(ctx), out))
        return sqlite3_result_null(ctx);
    const int64_t n = sqlite3_value_int64(argv[1]);
    if (n < 1 || n > 2000)
        return sqlite3_result_error(ctx, "ORA-00910: specified length too long for its datatype", -1);
    const int64_t length = int64_t(charCount(out));
    if (length > n)
        return sqlite3_result_error(ctx, "ORA-25137: Data value out of range", -1);
    // The number of blanks comes from the character count: 'ab' as CHAR(5) gets three. Text that
    // is too long has been refused above, so the difference is not negative.
    out.append(size_t(n - length), ' ');
    resultText(ctx, out);
}

// WIDTH_BUCKET(x, low, high, n): the bucket of x among n equal ones from low to high; 0 below
// them, n + 1 above; low > high numbers the buckets downwards
void fnWidthBucket(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const Session *s = sessionOf(ctx);
    // The bounds and the bucket count are tested before x, so a NULL among them is an error even
    // when x is NULL, while a NULL x alone gives NULL. The message counts arguments from 1.
    for (int i = 1; i < 4; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            const std::string msg =
                "ORA-30494: The argument [" + std::to_string(i + 1) + "] of WIDTH_BUCKET function is NULL or invalid.";
            return sqlite3_result_error(ctx, msg.c_str(), -1);
        }
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    double v[4];
    for (int i = 0; i < 4; ++i) {
        Operand o = operand(argv[i], s);
        if (o.kind == Operand::Kind::Invalid || o.kind == Operand::Kind::Date)
            return invalidNumber(ctx);
        v[i] = o.kind == Operand::Kind::Int ? double(o.i) : o.d;
    }
    // A fractional bucket count is rounded down, so one below 1 leaves no bucket and is refused
    // next.
    const double x = v[0], low = v[1], high = v[2], n = std::floor(v[3]);
    if (n < 1)
        return sqlite3_result_error(ctx, "ORA-30494: The argument [4] of WIDTH_BUCKET function is NULL or invalid.", -1);
    // Equal bounds would make the width zero and the formulas below divide by it.
    if (low == high)
        return sqlite3_result_error(ctx, "ORA-30494: The argument [3] of WIDTH_BUCKET function is NULL or invalid.", -1);
    int64_t bucket;
    // The low bound belongs to bucket 1 and the high bound lies outside. WIDTH_BUCKET(35, 0, 100,
    // 4) is floor(35 * 4 / 100) + 1 = 2, and x = 100 gives 5. The other branch mirrors this for
    // falling bounds.
    if (low < high)
        bucket = x < low ? 0 : x >= high ? int64_t(n) + 1 : int64_t(std::floor((x - low) * n / (high - low))) + 1;
    else
        bucket = x > low ? 0 : x <= high ? int64_t(n) + 1 : int64_t(std::floor((low - x) * n / (low - high))) + 1;
    sqlite3_result_int64(ctx, bucket);
}

// $CASTDATE(x): a date stays; text is read in the session's date format
void fnCastDate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (type != SQLITE_TEXT)
        return sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected DATE got NUMBER", -1);
    const std::string_view t = textOf(argv[0]);
    // A date is passed on as the same value, with its time of day.
    if (DateTime::isCanonical(t))
        return sqlite3_result_value(ctx, argv[0]);
    std::string out, error;
    // textAsDate leaves error empty when the session's format itself does not parse; the message
    // for that case is supplied here.
    if (!textAsDate(t, sessionOf(ctx), out, error))
        return conversionError(ctx, error.empty() ? "ORA-01821: date format not recognized" : error.c_str());
    sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

// $ONERROR('ORA_TO_NUMBER', default, x, ...): the conversion of x, or of the default when x
// does not convert; NULL for a NULL x
void fnOnError(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const std::string_view fn = textOf(argv[0]);
    // The names are those under which the translator knows the conversions; they are matched here
    // so that one registered function can serve all four.
    FunctionDef::Impl impl = fn == "ORA_TO_NUMBER" ? fnToNumber
        : fn == "ORA_TO_DATE"                      ? fnToDate
        : fn == "ORA$CASTNUM"                      ? fnCastNumber
        : fn == "ORA$CASTDATE"                     ? fnCastDate
                                                   : nullptr;
    if (!impl)
        return sqlite3_result_error(ctx, "unsupported construct: DEFAULT ... ON CONVERSION ERROR", -1);
    if (sqlite3_value_type(argv[2]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // The function name and the default are cut off, so x and the arguments after it stand where
    // the conversion expects them in a direct call.
    std::vector<sqlite3_value *> args(argv + 2, argv + argc);
    // The model cache goes by argument place, and the places differ here: what the conversion
    // calls argument 1 is the default in the real call. Caching under that number would file the
    // model with the wrong argument.
    t_noModelCache = true;
    t_tryConversion = true;
    t_conversionFailed = false;
    impl(ctx, int(args.size()), args.data());
    // Must be cleared before the default is converted, so that a default that fails raises its
    // error instead of turning into NULL. The cache stays off until both conversions are done.
    t_tryConversion = false;
    // An error that did not go through conversionError, such as a faulty model, leaves the flag
    // unset and stays the result.
    if (t_conversionFailed) {
        // the default converts under the same model, and its own failure is raised
        args[0] = argv[1];
        impl(ctx, int(args.size()), args.data());
    }
    t_noModelCache = false;
}

// ---- Oracle's implicit conversions in comparisons --------------------------------------

void inconsistentDate(sqlite3_context *ctx)
{
    sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE", -1);
}

// A number, or text read as a number (the session's decimal character), as Oracle converts
// text compared with a number.
Conv asNumber(sqlite3_value *v, const Session *s, Decimal &out)
{
    // The date test must come first, so that a date compared with a number is reported as a wrong
    // type and not as a malformed number.
    if (sqlite3_value_type(v) == SQLITE_TEXT && DateTime::isCanonical(textOf(v)))
        return Conv::Date;
    switch (argDecimal(v, s, out)) {
    case NumResult::Null: return Conv::Null;
    case NumResult::Ok: return Conv::Ok;
    case NumResult::Invalid: break;
    }
    // A BLOB shares the outcome of a date: the wrong class of value, reported as inconsistent
    // datatypes.
    return sqlite3_value_type(v) == SQLITE_BLOB ? Conv::Date : Conv::Invalid;
}

// Turns a failed conversion into its error and returns true when it did, so the caller can stop.
// Null and Ok both return false; a caller that can meet NULL has to test for it first.
bool reportConv(sqlite3_context *ctx, Conv c)
{
    if (c == Conv::Invalid)
        invalidNumber(ctx);
    else if (c == Conv::Date)
        inconsistentDate(ctx);
    return c == Conv::Invalid || c == Conv::Date;
}

// $NUM(x): x as a number
void fnNum(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    // Numbers keep their exact stored value and NULL stays NULL; just text and BLOB need the
    // conversion.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT || type == SQLITE_NULL)
        return sqlite3_result_value(ctx, argv[0]);
    Decimal d;
    const Conv c = asNumber(argv[0], sessionOf(ctx), d);
    if (!reportConv(ctx, c))
        resultDecimal(ctx, d);
}

// $NUMOK(column): 1 when SQLite's numeric affinity reads the column's value as Oracle reads
// it; ORA-01722 for text that is no number. Text written with a decimal comma is a number to
// Oracle but not to the affinity, so it is refused rather than compared wrongly.
void fnNumOk(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type != SQLITE_TEXT && type != SQLITE_BLOB)
        return sqlite3_result_int(ctx, 1);
    const Session *s = sessionOf(ctx);
    Decimal d;
    // Text that is no number, and dates, raise their error here, so what goes on is known to be a
    // number to Oracle.
    if (reportConv(ctx, asNumber(argv[0], s, d)))
        return;
    const std::string decimal = Nls(s).decimal;
    // In a session with a decimal comma, '1,5' is 1.5 to Oracle, but SQLite's affinity would leave
    // it as text. Whole numbers such as '15' contain no comma and pass.
    if (decimal != "." && textOf(argv[0]).find(decimal) != std::string_view::npos) {
        const std::string msg = "unsupported construct: text '" + std::string(textOf(argv[0]).substr(0, 40))
            + "' with a decimal comma compared with a number";
        return sqlite3_result_error(ctx, msg.c_str(), -1);
    }
    sqlite3_result_int(ctx, 1);
}

// $TXTOK(column): a column compared with a text that is no number; a number in it makes
// Oracle convert that text, which fails.
void fnTextOk(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return invalidNumber(ctx);
    sqlite3_result_int(ctx, 1);
}

// Whole numbers compare exactly, which matters beyond 2^53; as soon as one side has a fraction or
// is too large, both are compared as doubles.
int compareDecimals(const Decimal &a, const Decimal &b)
{
    int64_t x, y;
    if (a.fitsInt64(x) && b.fitsInt64(y))
        return x < y ? -1 : x > y ? 1 : 0;
    const double p = a.toDouble(), q = b.toDouble();
    return p < q ? -1 : p > q ? 1 : 0;
}

// A text compared with a DATE is read in the session's date format.
bool textAsDate(std::string_view text, const Session *s, std::string &canonical, std::string &error)
{
    // canonical is written on success alone. error comes from read, so it stays empty when the
    // session's format does not parse, and a caller that needs a message has to supply one then.
    auto model = DateModel::parse(s ? s->dateFormat : QStringLiteral("DD-MON-RR"));
    DateTime d;
    if (!model || !model->read(text, nowOf(s), d, error))
        return false;
    canonical = d.canonical();
    return true;
}

// Oracle's comparison of two values whose class shows only now: -1, 0, 1 or NULL (one is
// NULL). A number against a text compares numbers; a date against a text, dates; else bytes.
// An error leaves the context's error set and returns false.
bool oracleCompare(sqlite3_context *ctx, sqlite3_value *a, sqlite3_value *b, std::optional<int> &out)
{
    // A reset out with a return value of true means the comparison is NULL. False means an error
    // is set, and out is not to be used.
    out.reset();
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL)
        return true;
    const Session *s = sessionOf(ctx);
    const bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT, nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
    if (na || nb) {
        // The common case of two integers is decided without building Decimals.
        if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
            const int64_t x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
            out = x < y ? -1 : x > y ? 1 : 0;
            return true;
        }
        Decimal x, y;
        // The || stops at the first failure, so a second one cannot replace its error. NULLs were
        // dealt with above, so x and y are filled when both tests pass.
        if (reportConv(ctx, asNumber(a, s, x)) || reportConv(ctx, asNumber(b, s, y)))
            return false;
        out = compareDecimals(x, y);
        return true;
    }
    std::string_view x = textOf(a), y = textOf(b);
    // Declared at this level because x or y may point into converted until the comparison at the
    // end.
    std::string converted, error;
    const bool da = DateTime::isCanonical(x), db = DateTime::isCanonical(y);
    // Exactly one of the two is a date: the other is read in the session's format and takes
    // canonical form, so equal dates have equal bytes. Two dates, or two plain texts, are compared
    // as they are.
    if (da != db && ta == SQLITE_TEXT && tb == SQLITE_TEXT) {
        if (!textAsDate(da ? y : x, s, converted, error)) {
            sqlite3_result_error(ctx, error.empty() ? "ORA-01858: invalid date" : error.c_str(), -1);
            return false;
        }
        (da ? y : x) = converted;
    }
    // The common prefix decides first, and if it is equal the shorter text is the smaller: 'ab'
    // comes before 'abc'. memcmp looks at unsigned bytes, which puts UTF-8 text in code point
    // order.
    const int c = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
    out = c < 0 ? -1 : c > 0 ? 1 : x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
    return true;
}

void fnCompare(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    std::optional<int> c;
    if (!oracleCompare(ctx, argv[0], argv[1], c))
        return;
    if (c)
        sqlite3_result_int(ctx, *c);
    else
        sqlite3_result_null(ctx);
}

// GREATEST / LEAST whose first argument's class shows only now: the others become its class.
void extreme(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool greatest)
{
    const Session *s = sessionOf(ctx);
    // One NULL makes the whole result NULL, whatever its place, and spares the loops below from
    // meeting one.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(ctx);
    const int t0 = sqlite3_value_type(argv[0]);
    if (t0 == SQLITE_INTEGER || t0 == SQLITE_FLOAT) {
        Decimal best;
        int bestAt = 0;
        for (int i = 0; i < argc; ++i) {
            Decimal d;
            if (reportConv(ctx, asNumber(argv[i], s, d)))
                return;
            // Replacing needs a strictly better value, so the first of several equal arguments is
            // the one returned.
            const int c = i == 0 ? 0 : compareDecimals(d, best);
            if (i == 0 || (greatest ? c > 0 : c < 0)) {
                best = d;
                bestAt = i;
            }
        }
        // A winner that was stored as a number is returned as that very value, without a round
        // trip through Decimal. Text that was read as a number goes out as the number.
        const int tb = sqlite3_value_type(argv[bestAt]);
        if (tb == SQLITE_INTEGER || tb == SQLITE_FLOAT)
            return sqlite3_result_value(ctx, argv[bestAt]);
        return resultDecimal(ctx, best);
    }
    // The first argument sets the class. If it is a date, the others have to be dates or text that
    // reads as one. If it is other text, the rest is compared as text: GREATEST('10', 9) is '9'.
    const bool date = t0 == SQLITE_TEXT && DateTime::isCanonical(textOf(argv[0]));
    std::string best;
    for (int i = 0; i < argc; ++i) {
        std::string v;
        const std::string_view raw = textOf(argv[i]);
        if (date && sqlite3_value_type(argv[i]) == SQLITE_TEXT && !DateTime::isCanonical(raw)) {
            std::string error;
            if (!textAsDate(raw, s, v, error))
                return sqlite3_result_error(ctx, error.c_str(), -1);
        } else if (date && sqlite3_value_type(argv[i]) != SQLITE_TEXT) {
            return sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected DATE got NUMBER", -1);
        } else if (i == 0 || date) {
            v = std::string(raw);
        } else {
            // Numbers and dates are written as Oracle's implicit conversion writes them before the
            // bytes are compared.
            appendText(argv[i], s, v);
        }
        if (i == 0 || (greatest ? v > best : v < best))
            best = std::move(v);
    }
    resultText(ctx, best);
}

void fnGreatest(sqlite3_context *ctx, int argc, sqlite3_value **argv) { extreme(ctx, argc, argv, true); }
void fnLeast(sqlite3_context *ctx, int argc, sqlite3_value **argv) { extreme(ctx, argc, argv, false); }

// ---- LISTAGG ---------------------------------------------------------------------------

struct ListAgg
{
    struct Entry
    {
        std::string text;
        // Copies made with sqlite3_value_dup, because the arguments of a step call do not outlive
        // it. ~ListAgg frees them, so an entry taken out of the list by other means would have to
        // free its own.
        std::vector<sqlite3_value *> keys;
    };
    std::string separator;
    std::string spec; // per key: A|D then F|L (nulls first / last)
    std::vector<Entry> entries;
    // A running estimate of the joined length, used to reserve the buffer once.
    size_t bytes = 0;

    ~ListAgg()
    {
        for (Entry &e : entries)
            for (sqlite3_value *v : e.keys)
                sqlite3_value_free(v);
    }
};

// SQLite's own order of values: numbers, then text (binary), then blobs
int compareValues(sqlite3_value *a, sqlite3_value *b)
{
    // NULL has no rank of its own here; callers sort it out before they compare. An INTEGER and a
    // REAL compare as doubles, two INTEGERs exactly.
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    auto rank = [](int t) { return t == SQLITE_INTEGER || t == SQLITE_FLOAT ? 0 : t == SQLITE_TEXT ? 1 : 2; };
    if (rank(ta) != rank(tb))
        return rank(ta) < rank(tb) ? -1 : 1;
    if (rank(ta) == 0) {
        if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
            const int64_t x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // The pointers are fetched before the byte counts, in the order SQLite asks for.
    const void *pa = ta == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(a)) : sqlite3_value_blob(a);
    const void *pb = tb == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(b)) : sqlite3_value_blob(b);
    const int na = sqlite3_value_bytes(a), nb = sqlite3_value_bytes(b);
    const int c = std::memcmp(pa, pb, size_t(std::min(na, nb)));
    if (c)
        return c < 0 ? -1 : 1;
    return na < nb ? -1 : na > nb ? 1 : 0;
}

// Two rows' ORDER BY keys in the order spec gives (per key: A|D, then F|L for NULLs first or
// last): -1 when a sorts first, 1 when b does, 0 when they tie
int orderKeys(const std::vector<sqlite3_value *> &a, const std::vector<sqlite3_value *> &b, std::string_view spec)
{
    for (size_t k = 0; k < a.size() && k < b.size(); ++k) {
        // Two letters of spec belong to each key: "AFDL" sorts the first key ascending with NULLs
        // first and the second descending with NULLs last. Keys beyond the end of spec sort
        // ascending with NULLs last.
        const bool desc = 2 * k < spec.size() && spec[2 * k] == 'D';
        const bool nullsFirst = 2 * k + 1 < spec.size() && spec[2 * k + 1] == 'F';
        const bool an = sqlite3_value_type(a[k]) == SQLITE_NULL;
        const bool bn = sqlite3_value_type(b[k]) == SQLITE_NULL;
        if (an || bn) {
            // Two NULLs tie on this key, and the next key decides.
            if (an && bn)
                continue;
            // The place of NULLs follows its own letter and is not turned round for a descending
            // key. With NULLs last, a NULL in b makes a sort first: an and nullsFirst are both
            // false and the result is -1.
            return an == nullsFirst ? -1 : 1;
        }
        const int c = compareValues(a[k], b[k]);
        if (c)
            return desc ? -c : c;
    }
    return 0;
}

void listaggStep(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // SQLite hands out zeroed memory for each group and frees it without running destructors. So
    // it holds just a pointer, null at the first row, to an object with strings and vectors in it.
    auto **slot = static_cast<ListAgg **>(sqlite3_aggregate_context(ctx, sizeof(ListAgg *)));
    if (!slot)
        return sqlite3_result_error_nomem(ctx);
    const Session *s = sessionOf(ctx);
    // Separator and order are read from the group's first row and hold for the whole group. This
    // runs before the NULL test below, so it does not matter if the first row's value is NULL.
    if (!*slot) {
        *slot = new ListAgg;
        appendText(argv[1], s, (*slot)->separator);
        (*slot)->spec = std::string(textOf(argv[2]));
    }
    ListAgg &agg = **slot;
    ListAgg::Entry e;
    if (!appendText(argv[0], s, e.text) || e.text.empty())
        return; // NULLs are left out
    // The sort keys start at argument 3, behind the value, the separator and the order letters.
    for (int i = 3; i < argc; ++i) {
        sqlite3_value *copy = sqlite3_value_dup(argv[i]);
        if (!copy)
            return sqlite3_result_error_nomem(ctx);
        e.keys.push_back(copy);
    }
    agg.bytes += e.text.size() + agg.separator.size();
    agg.entries.push_back(std::move(e));
}

void listaggFinal(sqlite3_context *ctx)
{
    auto **slot = static_cast<ListAgg **>(sqlite3_aggregate_context(ctx, 0));
    // No object means that no row reached the step function, and the result is NULL. Size 0 in the
    // call above keeps SQLite from allocating memory just to find that out.
    if (!slot || !*slot)
        return sqlite3_result_null(ctx);
    // Ownership moves to the unique_ptr, so the object and its copied keys are freed on each way
    // out, the error return included.
    std::unique_ptr<ListAgg> agg(*slot);
    *slot = nullptr;
    const std::string &spec = agg->spec;
    // The stable sort keeps rows with equal keys, or with no keys at all, in the order in which
    // they arrived.
    std::stable_sort(agg->entries.begin(), agg->entries.end(), [&spec](const ListAgg::Entry &x, const ListAgg::Entry &y) {
        return orderKeys(x.keys, y.keys, spec) < 0;
    });
    std::string out;
    out.reserve(agg->bytes);
    for (size_t i = 0; i < agg->entries.size(); ++i) {
        if (i)
            out += agg->separator;
        out += agg->entries[i].text;
    }
    // The joined text is measured with its separators, in bytes, against the same limit as ||.
    if (out.size() > kMaxText)
        return sqlite3_result_error(ctx, "ORA-01489: result of string concatenation is too long", -1);
    resultText(ctx, out);
}

// ---- REGEXP_* ------------------------------------------------------------------------------

// An argument as Oracle turns it into text (numbers and dates included); false for NULL
bool textArgument(sqlite3_value *v, const Session *s, QString &out)
{
    // out is written on success alone. REGEXP_REPLACE builds on that: a NULL replacement leaves
    // its string empty.
    std::string text;
    if (!appendText(v, s, text) || text.empty())
        return false;
    out = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return true;
}

// The compiled pattern of a call, with Oracle's match parameter: i, c (case), n ('.' matches
// a newline), m (^ and $ at each line), x (blanks ignored); the last of i and c counts. Null
// with the context's error set, or for a NULL pattern (then *isNull).
const QRegularExpression *regexOf(sqlite3_context *ctx, sqlite3_value *pattern, sqlite3_value *match, bool &isNull)
{
    isNull = false;
    QString text;
    if (!textArgument(pattern, sessionOf(ctx), text)) {
        isNull = true;
        return nullptr;
    }
    // Makes classes such as \w and \d cover letters and digits outside ASCII as well.
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (match && sqlite3_value_type(match) != SQLITE_NULL) {
        for (char c : textOf(match)) {
            switch (c) {
            case 'i': options |= QRegularExpression::CaseInsensitiveOption; break;
            // Clearing the option is what lets the later of i and c win: 'ic' matches with case,
            // 'ci' without.
            case 'c': options &= ~QRegularExpression::CaseInsensitiveOption; break;
            case 'n': options |= QRegularExpression::DotMatchesEverythingOption; break;
            case 'm': options |= QRegularExpression::MultilineOption; break;
            case 'x': options |= QRegularExpression::ExtendedPatternSyntaxOption; break;
            default: sqlite3_result_error(ctx, "ORA-01760: illegal argument for function", -1); return nullptr;
            }
        }
    }
    // a statement runs one pattern per call site over and over: keep the compiled ones
    thread_local QHash<QPair<QString, int>, QRegularExpression> cache;
    // The options belong to the key, because the same pattern compiled with and without 'i' is two
    // different expressions.
    const QPair<QString, int> key{text, int(options)};
    auto it = cache.find(key);
    if (it == cache.end()) {
        // Patterns may come from a column, so the cache needs a bound. Emptying it whole is simple
        // and costs no more than compiling the patterns in use again.
        if (cache.size() > 256)
            cache.clear();
        QRegularExpression re(text, options);
        if (!re.isValid()) {
            const QString why = re.errorString();
            // Chooses the Oracle error by words in Qt's message; a wording that fits neither test
            // gets the general one. An invalid pattern is not cached, so it is compiled again when
            // it comes up again.
            const char *msg = why.contains(QLatin1StringView("parenthes"))
                ? "ORA-12725: unmatched parentheses in regular expression"
                : why.contains(QLatin1StringView("]")) || why.contains(QLatin1StringView("class"))
                ? "ORA-12726: unmatched bracket in regular expression"
                : "ORA-12722: regular expression internal error";
            sqlite3_result_error(ctx, msg, -1);
            return nullptr;
        }
        it = cache.insert(key, re);
    }
    // The pointer leads into the thread's cache. A later call of regexOf may insert or clear and
    // so invalidate it, which is why callers fetch the expression once per call and do not keep
    // it.
    return &it.value();
}

// An optional whole-number argument at least min; false with ORA-01428 set otherwise
bool countArgument(sqlite3_context *ctx, int argc, sqlite3_value **argv, int i, int64_t min, int64_t &out)
{
    // An argument that was not given leaves out at the default its caller put there. One that is
    // given but NULL is an error here, not a NULL result.
    if (i >= argc)
        return true;
    if (argInt(argv[i], sessionOf(ctx), out) != NumResult::Ok || out < min) {
        sqlite3_result_error(ctx, "ORA-01428: argument is out of range", -1);
        return false;
    }
    return true;
}

// The occurrence-th match at or after position (1-based), or an invalid match
QRegularExpressionMatch nthMatch(const QRegularExpression &re, const QString &text, int64_t position, int64_t occurrence)
{
    QRegularExpressionMatch m;
    qsizetype from = qsizetype(position - 1);
    for (int64_t n = 0; n < occurrence && from <= text.size(); ++n) {
        m = re.match(text, from);
        if (!m.hasMatch())
            return m;
        // After an empty match the search has to step one place further, or it would find the same
        // empty match again without end.
        from = m.capturedEnd() > m.capturedStart() ? m.capturedEnd() : m.capturedEnd() + 1;
    }
    return m;
}

void resultQString(sqlite3_context *ctx, const QString &s)
{
    const QByteArray b = s.toUtf8();
    resultText(ctx, std::string_view(b.constData(), size_t(b.size())));
}

// The pattern and the source text of a REGEXP_ call whose match parameter is argument
// matchAt; false with the result set (NULL for a NULL pattern or source, or the error)
bool regexCall(sqlite3_context *ctx, int argc, sqlite3_value **argv, int matchAt, const QRegularExpression *&re,
               QString &text)
{
    // The pattern is compiled before the source is read, so a faulty pattern raises its error even
    // for a NULL source.
    bool isNull = false;
    re = regexOf(ctx, argv[1], argc > matchAt ? argv[matchAt] : nullptr, isNull);
    if (!re) {
        if (isNull)
            sqlite3_result_null(ctx);
        return false;
    }
    if (!textArgument(argv[0], sessionOf(ctx), text)) {
        sqlite3_result_null(ctx);
        return false;
    }
    return true;
}

// REGEXP_LIKE(source, pattern[, match])
void fnRegexpLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const QRegularExpression *re = nullptr;
    QString text;
    if (!regexCall(ctx, argc, argv, 2, re, text))
        return;
    sqlite3_result_int(ctx, re->match(text).hasMatch() ? 1 : 0);
}

// REGEXP_SUBSTR(source, pattern[, position[, occurrence[, match[, subexpression]]]])
void fnRegexpSubstr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    int64_t position = 1, occurrence = 1, group = 0;
    if (!countArgument(ctx, argc, argv, 2, 1, position) || !countArgument(ctx, argc, argv, 3, 1, occurrence)
        || !countArgument(ctx, argc, argv, 5, 0, group))
        return;
    const QRegularExpression *re = nullptr;
    QString text;
    if (!regexCall(ctx, argc, argv, 4, re, text))
        return;
    const QRegularExpressionMatch m = nthMatch(*re, text, position, occurrence);
    // An occurrence that does not exist and a sub-expression the pattern does not have both give
    // NULL.
    if (!m.hasMatch() || group > re->captureCount())
        return sqlite3_result_null(ctx);
    // Group 0 is the whole match. A group that took no part in the match is empty text and becomes
    // NULL in resultText. REGEXP_SUBSTR('a1b22', '\d+', 1, 2) is '22'.
    resultQString(ctx, m.captured(int(group)));
}

// REGEXP_INSTR(source, pattern[, position[, occurrence[, return_option[, match[, subexpression]]]]])
void fnRegexpInstr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    int64_t position = 1, occurrence = 1, after = 0, group = 0;
    if (!countArgument(ctx, argc, argv, 2, 1, position) || !countArgument(ctx, argc, argv, 3, 1, occurrence)
        || !countArgument(ctx, argc, argv, 4, 0, after) || !countArgument(ctx, argc, argv, 6, 0, group))
        return;
    const QRegularExpression *re = nullptr;
    QString text;
    if (!regexCall(ctx, argc, argv, 5, re, text))
        return;
    const QRegularExpressionMatch m = nthMatch(*re, text, position, occurrence);
    // capturedStart is -1 for a group that took no part in the match; without this test the sum
    // below would happen to give 0 for the start but not tell the cases apart.
    if (!m.hasMatch() || group > re->captureCount() || m.capturedStart(int(group)) < 0)
        return sqlite3_result_int64(ctx, 0);
    // Qt counts from 0 and Oracle from 1. For 'b' in 'abc' the start is 1 + 1 = 2; with a return
    // option other than 0 it is the place behind the match, 2 + 1 = 3.
    sqlite3_result_int64(ctx, (after ? m.capturedEnd(int(group)) : m.capturedStart(int(group))) + 1);
}

// REGEXP_REPLACE(source, pattern[, replacement[, position[, occurrence[, match]]]]): occurrence
// 0 replaces every match; \1 to \9 in the replacement are the sub-expressions
void fnRegexpReplace(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    int64_t position = 1, occurrence = 0;
    if (!countArgument(ctx, argc, argv, 3, 1, position) || !countArgument(ctx, argc, argv, 4, 0, occurrence))
        return;
    QString text;
    // The source is read before the pattern, because a NULL pattern returns it unchanged.
    if (!textArgument(argv[0], sessionOf(ctx), text))
        return sqlite3_result_null(ctx);
    bool isNull = false;
    const QRegularExpression *re = regexOf(ctx, argv[1], argc > 5 ? argv[5] : nullptr, isNull);
    if (!re) {
        if (isNull) // a NULL pattern replaces nothing
            resultQString(ctx, text);
        return;
    }
    QString replacement;
    if (argc > 2)
        textArgument(argv[2], sessionOf(ctx), replacement);
    QString out;
    // from is where the next search starts, copied is how much of the source is already in out.
    // copied starts at 0, so the text before position is kept although it is not searched.
    qsizetype from = qsizetype(position - 1), copied = 0;
    int64_t n = 0;
    while (from <= text.size()) {
        const QRegularExpressionMatch m = re->match(text, from);
        if (!m.hasMatch())
            break;
        ++n;
        if (occurrence == 0 || n == occurrence) {
            // First the stretch between the last replaced match and this one, which includes
            // matches that were passed over because another occurrence was asked for.
            out += QStringView(text).mid(copied, m.capturedStart() - copied);
            for (qsizetype i = 0; i < replacement.size(); ++i) {
                const QChar c = replacement[i];
                // A backslash and a digit insert that group, so '\1-\2' for the pattern
                // '([a-z])(\d)' turns 'ab12' into 'ab-12'. A backslash before anything else is
                // copied as it stands.
                if (c == u'\\' && i + 1 < replacement.size() && replacement[i + 1].isDigit()) {
                    out += m.captured(replacement[++i].digitValue());
                } else {
                    out += c;
                }
            }
            copied = m.capturedEnd();
            if (occurrence != 0)
                break;
        }
        from = m.capturedEnd() > m.capturedStart() ? m.capturedEnd() : m.capturedEnd() + 1;
    }
    // The rest of the source; without a match copied is still 0 and this is the whole text.
    out += QStringView(text).mid(copied);
    resultQString(ctx, out);
}

// REGEXP_COUNT(source, pattern[, position[, match]])
void fnRegexpCount(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    int64_t position = 1;
    if (!countArgument(ctx, argc, argv, 2, 1, position))
        return;
    const QRegularExpression *re = nullptr;
    QString text;
    if (!regexCall(ctx, argc, argv, 3, re, text))
        return;
    int64_t n = 0;
    qsizetype from = qsizetype(position - 1);
    // The end of the text itself is searched too, so empty matches count there:
    // REGEXP_COUNT('abc', 'x*') finds one at each of the places 0 to 3 and gives 4.
    while (from <= text.size()) {
        const QRegularExpressionMatch m = re->match(text, from);
        if (!m.hasMatch())
            break;
        ++n;
        from = m.capturedEnd() > m.capturedStart() ? m.capturedEnd() : m.capturedEnd() + 1;
    }
    sqlite3_result_int64(ctx, n);
}

// ---- IGNORE NULLS ---------------------------------------------------------------------------

// $NTHVALUE(x, n, fromLast) OVER (...): the n-th non-NULL x of the frame from its start (or
// its end); the window function under FIRST_VALUE, LAST_VALUE, LAG and LEAD ... IGNORE NULLS
struct NonNulls
{
    // A queue, because a sliding frame gains rows at the back and loses them at the front. The
    // values are copies owned by this object and freed by whoever removes them.
    std::deque<sqlite3_value *> values;
    int64_t n = 1;
    bool fromLast = false;

    ~NonNulls()
    {
        for (sqlite3_value *v : values)
            sqlite3_value_free(v);
    }
};

// The group's state, created on demand. With create false SQLite is asked for 0 bytes and
// allocates nothing, so the result is null when no row has been added.
NonNulls *nonNulls(sqlite3_context *ctx, bool create)
{
    auto **slot = static_cast<NonNulls **>(sqlite3_aggregate_context(ctx, create ? int(sizeof(NonNulls *)) : 0));
    if (!slot)
        return nullptr;
    if (!*slot && create)
        *slot = new NonNulls;
    return *slot;
}

void nthValueStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    NonNulls *agg = nonNulls(ctx, true);
    if (!agg)
        return sqlite3_result_error_nomem(ctx);
    // Read again on each row; the last row added sets what nthValueValue uses.
    agg->n = sqlite3_value_int64(argv[1]);
    agg->fromLast = sqlite3_value_int(argv[2]) != 0;
    // NULLs are not stored, and nthValueInverse must skip them in the same way, or it would drop a
    // value that still lies in the frame.
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        agg->values.push_back(sqlite3_value_dup(argv[0]));
}

// the row leaving the frame is its oldest: its value, when not NULL, is the first one kept
void nthValueInverse(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    NonNulls *agg = nonNulls(ctx, false);
    if (agg && sqlite3_value_type(argv[0]) != SQLITE_NULL && !agg->values.empty()) {
        sqlite3_value_free(agg->values.front());
        agg->values.pop_front();
    }
}

void nthValueValue(sqlite3_context *ctx)
{
    NonNulls *agg = nonNulls(ctx, false);
    // A frame with fewer than n non-NULL values gives NULL.
    if (!agg || agg->n < 1 || size_t(agg->n) > agg->values.size())
        return sqlite3_result_null(ctx);
    // With the values a, b, c, n = 2 from the start is index 1, b, and n = 1 from the end is index
    // 3 - 1 = 2, c. The state is left as it is, since the window moves on and asks again.
    const size_t i = agg->fromLast ? agg->values.size() - size_t(agg->n) : size_t(agg->n - 1);
    sqlite3_result_value(ctx, agg->values[i]);
}

void nthValueFinal(sqlite3_context *ctx)
{
    // The result has to be set before the state is freed; sqlite3_result_value makes its own copy.
    nthValueValue(ctx);
    auto **slot = static_cast<NonNulls **>(sqlite3_aggregate_context(ctx, 0));
    if (slot && *slot) {
        delete *slot;
        *slot = nullptr;
    }
}

// ---- KEEP (DENSE_RANK FIRST | LAST ORDER BY ...) -------------------------------------------

bool aggregateNumber(sqlite3_context *ctx, sqlite3_value *v, double &out);

// $KEEP(x, 'MIN'|'MAX'|'SUM'|'AVG'|'COUNT', 'F'|'L' + order spec, keys...): the aggregate of
// x over the rows that rank first (or last) by the keys
struct Keep
{
    // The rows are collected in full, as it is not known before the last one which of them rank
    // first. The destructor frees the copied values and keys.
    struct Row
    {
        sqlite3_value *x = nullptr;
        std::vector<sqlite3_value *> keys;
    };
    std::string function, spec;
    std::vector<Row> rows;

    ~Keep()
    {
        for (Row &r : rows) {
            sqlite3_value_free(r.x);
            for (sqlite3_value *k : r.keys)
                sqlite3_value_free(k);
        }
    }
};

void keepStep(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    auto **slot = static_cast<Keep **>(sqlite3_aggregate_context(ctx, sizeof(Keep *)));
    if (!slot)
        return sqlite3_result_error_nomem(ctx);
    if (!*slot) {
        *slot = new Keep;
        (*slot)->function = std::string(textOf(argv[1]));
        (*slot)->spec = std::string(textOf(argv[2]));
    }
    Keep::Row row;
    // A NULL x is kept as well, because its row still takes part in the ranking; keepFinal leaves
    // it out of the aggregate itself.
    row.x = sqlite3_value_dup(argv[0]);
    for (int i = 3; i < argc; ++i)
        row.keys.push_back(sqlite3_value_dup(argv[i]));
    (*slot)->rows.push_back(std::move(row));
}

void keepFinal(sqlite3_context *ctx)
{
    auto **slot = static_cast<Keep **>(sqlite3_aggregate_context(ctx, 0));
    if (!slot || !*slot)
        return sqlite3_result_null(ctx);
    std::unique_ptr<Keep> agg(*slot);
    *slot = nullptr;
    // The first letter of spec says FIRST or LAST, and the rest is the order in the form orderKeys
    // reads.
    const std::string_view order = std::string_view(agg->spec).substr(1);
    const bool last = agg->spec[0] == 'L';
    const Keep::Row *best = nullptr;
    // The first pass finds one row with the best rank. The second pass below then aggregates the
    // rows that tie with it. best points into agg->rows, which is not changed any more.
    for (const Keep::Row &r : agg->rows) {
        const int c = best ? orderKeys(r.keys, best->keys, order) : -1;
        if (!best || (last ? c > 0 : c < 0))
            best = &r;
    }
    const std::string &fn = agg->function;
    sqlite3_value *extreme = nullptr;
    int64_t count = 0, intSum = 0;
    double sum = 0;
    bool allInt = true;
    for (const Keep::Row &r : agg->rows) {
        if (orderKeys(r.keys, best->keys, order) != 0 || sqlite3_value_type(r.x) == SQLITE_NULL)
            continue;
        ++count;
        if (fn == "MIN" || fn == "MAX") {
            // extreme borrows a value owned by the row, so it is not freed separately.
            const int c = extreme ? compareValues(r.x, extreme) : 0;
            if (!extreme || (fn == "MIN" ? c < 0 : c > 0))
                extreme = r.x;
        } else if (fn != "COUNT") {
            double v = 0;
            if (!aggregateNumber(ctx, r.x, v))
                return;
            // The integer sum is kept up while the values met so far are INTEGER. After the first
            // other value it is abandoned for good, and sum, which has run along in doubles, takes
            // over.
            allInt = allInt && sqlite3_value_type(r.x) == SQLITE_INTEGER;
            if (allInt)
                intSum += sqlite3_value_int64(r.x);
            sum += v;
        }
    }
    // COUNT comes before the NULL return below, since with no values it is 0 and not NULL.
    if (fn == "COUNT")
        return sqlite3_result_int64(ctx, count);
    if (count == 0)
        return sqlite3_result_null(ctx);
    if (extreme)
        return sqlite3_result_value(ctx, extreme);
    if (fn == "SUM")
        return allInt ? sqlite3_result_int64(ctx, intSum) : resultRounded(ctx, sum);
    // What is left is AVG. It starts from the exact integer sum where there is one.
    resultRounded(ctx, (allInt ? double(intSum) : sum) / double(count));
}

// ---- statistics ------------------------------------------------------------------------

// A numeric argument of an aggregate as a double; false with ORA-01722 set for text that is
// no number, ORA-00932 for a date
bool aggregateNumber(sqlite3_context *ctx, sqlite3_value *v, double &out)
{
    // NULL would come out as 0 here, so callers skip NULL values before they call.
    const Operand o = operand(v, sessionOf(ctx));
    if (o.kind == Operand::Kind::Invalid) {
        invalidNumber(ctx);
        return false;
    }
    if (o.kind == Operand::Kind::Date) {
        sqlite3_result_error(ctx, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE", -1);
        return false;
    }
    out = asDouble(o);
    return true;
}

// VARIANCE, VAR_SAMP, VAR_POP, STDDEV, STDDEV_SAMP, STDDEV_POP: Welford's running mean and
// sum of squared deviations
struct Moments
{
    int64_t n = 0;
    // m2 is the sum of squared deviations from the mean so far; the variance is this sum divided
    // by n or n - 1.
    long double mean = 0, m2 = 0; // the extra bits keep 15 digits exact where doubles lose the last
};

void momentsStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // SQLite's aggregate memory is aligned for 8 bytes, a long double wants 16: held by pointer
    auto **slot = static_cast<Moments **>(sqlite3_aggregate_context(ctx, sizeof(Moments *)));
    if (!slot)
        return sqlite3_result_error_nomem(ctx);
    if (!*slot)
        *slot = new Moments;
    Moments *m = *slot;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    double x = 0;
    if (!aggregateNumber(ctx, argv[0], x))
        return;
    // The count goes up first because the new mean divides by it.
    ++m->n;
    // One deviation is taken from the old mean and one from the new, which keeps m2 exact without
    // storing the values. For 2 and then 4, delta is 2, the mean becomes 3 and m2 is 2 * (4 - 3) =
    // 2, so VAR_SAMP is 2 and VAR_POP is 1.
    const long double delta = x - m->mean;
    m->mean += delta / (long double)(m->n);
    m->m2 += delta * (x - m->mean);
}

// Kind: 0 VARIANCE (0 for one row), 1 VAR_SAMP (NULL for one row), 2 VAR_POP; +3: the root
template<int Kind> void momentsFinal(sqlite3_context *ctx)
{
    auto **slot = static_cast<Moments **>(sqlite3_aggregate_context(ctx, 0));
    if (!slot || !*slot)
        return sqlite3_result_null(ctx);
    std::unique_ptr<Moments> m(*slot);
    *slot = nullptr;
    // Kind % 3 is the sort of variance, shared by the VAR functions and their roots. The one-row
    // test keeps VAR_SAMP and STDDEV_SAMP from dividing by n - 1 = 0.
    if (m->n == 0 || (Kind % 3 == 1 && m->n == 1))
        return sqlite3_result_null(ctx);
    long double v = Kind % 3 == 2 ? m->m2 / (long double)(m->n) : m->n == 1 ? 0.0L : m->m2 / (long double)(m->n - 1);
    // Rounding must not leave a tiny negative value, whose root would be NaN.
    if (v < 0)
        v = 0;
    resultRounded(ctx, double(Kind >= 3 ? std::sqrt(v) : v));
}

// $PERCENTILE(x, p, 'CA'|'CD'|'DA'|'DD'): PERCENTILE_CONT (C: interpolated at 1 + p(n - 1))
// or PERCENTILE_DISC (D: the first value whose cumulative distribution reaches p), of x
// ascending (A) or descending (D); MEDIAN is PERCENTILE_CONT(0.5)
struct Percentile
{
    std::vector<double> values;
    // Tells the final function that a whole result can go out as an exact integer.
    bool allInt = true;
    double p = -1;
    std::string spec;
};

void percentileStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto **slot = static_cast<Percentile **>(sqlite3_aggregate_context(ctx, sizeof(Percentile *)));
    if (!slot)
        return sqlite3_result_error_nomem(ctx);
    if (!*slot) {
        // The fraction is checked on the first row alone and holds for the group. Whatever is
        // wrong with it, the range error is the one that remains, because it is set last.
        double p = 0;
        if (sqlite3_value_type(argv[1]) == SQLITE_NULL || !aggregateNumber(ctx, argv[1], p) || p < 0 || p > 1)
            return sqlite3_result_error(ctx, "ORA-30493: The percentile value should be a number between 0 and 1.", -1);
        *slot = new Percentile;
        (*slot)->p = p;
        (*slot)->spec = std::string(textOf(argv[2]));
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    double x = 0;
    if (!aggregateNumber(ctx, argv[0], x))
        return;
    (*slot)->allInt = (*slot)->allInt && sqlite3_value_type(argv[0]) == SQLITE_INTEGER;
    (*slot)->values.push_back(x);
}

void percentileFinal(sqlite3_context *ctx)
{
    auto **slot = static_cast<Percentile **>(sqlite3_aggregate_context(ctx, 0));
    if (!slot || !*slot)
        return sqlite3_result_null(ctx);
    std::unique_ptr<Percentile> agg(*slot);
    *slot = nullptr;
    std::vector<double> &v = agg->values;
    if (v.empty())
        return sqlite3_result_null(ctx);
    const bool descending = agg->spec.size() > 1 && agg->spec[1] == 'D';
    if (descending)
        std::sort(v.begin(), v.end(), std::greater<double>());
    else
        std::sort(v.begin(), v.end());
    // Not zero, as an empty list has returned, so n - 1 and the clamp below have a valid range.
    const size_t n = v.size();
    if (agg->spec[0] == 'D') {
        // the smallest position k (1-based) with k / n >= p
        size_t k = size_t(std::ceil(agg->p * double(n) - 1e-12));
        // p = 0 gives position 0, which the clamp lifts to the first value. For p = 0.5 and four
        // values k is 2. The small amount taken off above keeps a product that lands just over a
        // whole number from moving one place on.
        k = std::clamp<size_t>(k, 1, n);
        return resultNumber(ctx, v[k - 1]);
    }
    // For the values 10, 20, 30, 40 and p = 0.5 the position is 1 + 0.5 * 3 = 2.5, so the result
    // lies halfway between the second and third value: 25.
    const double rn = 1 + agg->p * double(n - 1);
    const double frn = std::floor(rn), crn = std::ceil(rn);
    const double low = v[size_t(frn) - 1], high = v[size_t(crn) - 1];
    // When the position is whole, both weights would be zero and the formula would give 0, so the
    // value itself is taken.
    const double r = frn == crn ? low : (crn - rn) * low + (rn - frn) * high;
    if (agg->allInt && r == std::floor(r))
        return resultNumber(ctx, r);
    resultRounded(ctx, r);
}

// $RAISE(message, value): Oracle's error where the statement meets it at run time; the value
// (one of the row's) keeps SQLite from evaluating the call once ahead of the rows
void fnRaise(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_error(ctx, reinterpret_cast<const char *>(sqlite3_value_text(argv[0])), -1);
}

// $ONEROW(x): the value of a scalar sub-query's only row; NULL for none, ORA-01427 for two
struct OneRow
{
    // Lives directly in SQLite's aggregate memory, whose zero bytes read as a null value and
    // false. It has no constructor or destructor to run, so no heap object is needed.
    sqlite3_value *value = nullptr;
    bool failed = false;
};

void oneRowStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *agg = static_cast<OneRow *>(sqlite3_aggregate_context(ctx, sizeof(OneRow)));
    if (!agg)
        return sqlite3_result_error_nomem(ctx);
    // value is set even when the first row held NULL, because the copy of a NULL is still an
    // object. A second row is therefore noticed in that case too.
    if (agg->value || agg->failed) {
        agg->failed = true;
        return sqlite3_result_error(ctx, "ORA-01427: single-row subquery returns more than one row", -1);
    }
    agg->value = sqlite3_value_dup(argv[0]);
    if (!agg->value)
        sqlite3_result_error_nomem(ctx);
}

void oneRowFinal(sqlite3_context *ctx)
{
    auto *agg = static_cast<OneRow *>(sqlite3_aggregate_context(ctx, 0));
    if (!agg || !agg->value)
        return sqlite3_result_null(ctx);
    if (agg->failed)
        sqlite3_result_error(ctx, "ORA-01427: single-row subquery returns more than one row", -1);
    else
        sqlite3_result_value(ctx, agg->value);
    // The copy is freed whether the result was the value or the error; sqlite3_result_value has
    // made its own.
    sqlite3_value_free(agg->value);
    agg->value = nullptr;
}

} // namespace

// Fills the catalog with the scalar functions of the table below, then the aggregates, then the
// one window function. The definitions keep the bare session pointer as user data, so the session
// must outlive the functions registered with it.
void addCoreFunctions(FunctionCatalog &catalog, Session *session)
{
    // One line per built-in: Oracle's name, its arity, what it returns, how the translator
    // writes a call (null: the plain call of impl) and the function SQLite runs (null:
    // written inline, SQLite's own or a rewrite). Internal helpers ($...) are the
    // translator's; Oracle SQL cannot name them.
    struct Spec
    {
        const char *name;
        int minArgs, maxArgs; // -1: any number
        FunctionDef::Result result;
        FunctionDef::Write write;
        FunctionDef::Impl impl;
        bool internal;
    };
    using R = FunctionDef::Result;
    using E = Emitter;
    static const Spec specs[] = {
        // aggregates and analytics SQLite has natively
        {"COUNT", 1, 1, R::Integer, &E::writeAggregate, nullptr, false},
        {"SUM", 1, 1, R::Number, &E::writeAggregate, nullptr, false},
        {"AVG", 1, 1, R::Number, &E::writeAggregate, nullptr, false},
        {"MIN", 1, 1, R::Unknown, &E::writeAggregate, nullptr, false}, // the argument's type
        {"MAX", 1, 1, R::Unknown, &E::writeAggregate, nullptr, false},
        {"ROW_NUMBER", 0, 0, R::Integer, &E::writeAnalytic, nullptr, false},
        {"RANK", 0, 0, R::Integer, &E::writeAnalytic, nullptr, false},
        {"DENSE_RANK", 0, 0, R::Integer, &E::writeAnalytic, nullptr, false},
        {"CUME_DIST", 0, 0, R::Number, &E::writeAnalytic, nullptr, false},
        {"PERCENT_RANK", 0, 0, R::Number, &E::writeAnalytic, nullptr, false},
        {"NTILE", 1, 1, R::Integer, &E::writeAnalytic, nullptr, false},
        {"LAG", 1, 3, R::Unknown, &E::writeAnalytic, nullptr, false},
        {"LEAD", 1, 3, R::Unknown, &E::writeAnalytic, nullptr, false},
        {"FIRST_VALUE", 1, 1, R::Unknown, &E::writeAnalytic, nullptr, false},
        {"LAST_VALUE", 1, 1, R::Unknown, &E::writeAnalytic, nullptr, false},
        {"LISTAGG", 1, 2, R::Text, &E::writeListagg, nullptr, false},
        {"VARIANCE", 1, 1, R::Number, &E::writeStatistic, nullptr, false},
        {"VAR_SAMP", 1, 1, R::Number, &E::writeStatistic, nullptr, false},
        {"VAR_POP", 1, 1, R::Number, &E::writeStatistic, nullptr, false},
        {"STDDEV", 1, 1, R::Number, &E::writeStatistic, nullptr, false},
        {"STDDEV_SAMP", 1, 1, R::Number, &E::writeStatistic, nullptr, false},
        {"STDDEV_POP", 1, 1, R::Number, &E::writeStatistic, nullptr, false},
        {"MEDIAN", 1, 1, R::Number, &E::writeStatistic, nullptr, false},
        {"PERCENTILE_CONT", 1, 1, R::Number, &E::writeStatistic, nullptr, false},
        {"PERCENTILE_DISC", 1, 1, R::Number, &E::writeStatistic, nullptr, false},
        {"WM_CONCAT", 1, 1, R::Text, &E::writeListagg, nullptr, false},
        // written inline; the result follows the arguments
        {"NVL", 2, 2, R::Unknown, &E::writeNvl, nullptr, false},
        {"NVL2", 3, 3, R::Unknown, &E::writeNvl2, nullptr, false},
        {"COALESCE", 2, 255, R::Unknown, &E::writeCoalesce, nullptr, false},
        {"NULLIF", 2, 2, R::Unknown, &E::writeNullif, nullptr, false},
        {"DECODE", 3, -1, R::Unknown, &E::writeDecode, nullptr, false},
        {"GREATEST", 1, 255, R::Unknown, &E::writeGreatestLeast, nullptr, false},
        {"LEAST", 1, 255, R::Unknown, &E::writeGreatestLeast, nullptr, false},
        {"CONCAT", 2, 2, R::Text, &E::writeConcat, nullptr, false},
        // SQLite's own function where it gives Oracle's result, else ours
        {"SYSDATE", 0, 0, R::Date, &E::writeWithoutArgs, fnSysdate, false},
        {"USER", 0, 0, R::Text, &E::writeWithoutArgs, fnUser, false},
        {"SUBSTR", 2, 3, R::Text, &E::writeSubstr, fnSubstr, false},
        {"LENGTH", 1, 1, R::Integer, &E::writeLength, fnLength, false},
        {"TRIM", 1, 2, R::Text, &E::writeTrim, fnTrim, false},
        {"LTRIM", 1, 2, R::Text, &E::writeLtrimRtrim, fnLtrim, false},
        {"RTRIM", 1, 2, R::Text, &E::writeLtrimRtrim, fnRtrim, false},
        {"REPLACE", 2, 3, R::Text, &E::writeReplace, fnReplace, false},
        {"TO_CHAR", 1, 3, R::Text, &E::writeToChar, fnToChar, false},
        {"TO_NUMBER", 1, 3, R::Number, &E::writeToNumber, fnToNumber, false},
        {"TO_DATE", 1, 3, R::Date, &E::writeToDate, fnToDate, false},
        {"TRUNC", 1, 2, R::Unknown, &E::writeTruncRound, fnTrunc, false}, // a date's or a number's
        {"ROUND", 1, 2, R::Unknown, &E::writeTruncRound, fnRound, false},
        // plain calls
        {"UPPER", 1, 1, R::Text, nullptr, fnUpper, false},
        {"LOWER", 1, 1, R::Text, nullptr, fnLower, false},
        {"INITCAP", 1, 1, R::Text, nullptr, fnInitcap, false},
        {"INSTR", 2, 4, R::Integer, nullptr, fnInstr, false},
        {"LPAD", 2, 3, R::Text, nullptr, fnLpad, false},
        {"RPAD", 2, 3, R::Text, nullptr, fnRpad, false},
        {"MOD", 2, 2, R::Number, nullptr, fnMod, false},
        {"ABS", 1, 1, R::Number, nullptr, fnAbs, false},
        {"FLOOR", 1, 1, R::Number, nullptr, fnFloor, false},
        {"CEIL", 1, 1, R::Number, nullptr, fnCeil, false},
        {"SIGN", 1, 1, R::Number, nullptr, fnSign, false},
        {"ADD_MONTHS", 2, 2, R::Date, nullptr, fnAddMonths, false},
        {"LAST_DAY", 1, 1, R::Date, nullptr, fnLastDay, false},
        {"CHR", 1, 1, R::Text, nullptr, fnChr, false},
        {"POWER", 2, 2, R::Number, nullptr, fnPower, false},
        {"SQRT", 1, 1, R::Number, nullptr, fnSqrt, false},
        {"EXP", 1, 1, R::Number, nullptr, fnExp, false},
        {"LN", 1, 1, R::Number, nullptr, fnLn, false},
        {"LOG", 2, 2, R::Number, nullptr, fnLog, false},
        {"REMAINDER", 2, 2, R::Number, nullptr, fnRemainder, false},
        {"BITAND", 2, 2, R::Number, nullptr, fnBitand, false},
        {"ASCII", 1, 1, R::Number, nullptr, fnAscii, false},
        {"TRANSLATE", 3, 3, R::Text, nullptr, fnTranslate, false},
        {"MONTHS_BETWEEN", 2, 2, R::Number, nullptr, fnMonthsBetween, false},
        {"NEXT_DAY", 2, 2, R::Date, nullptr, fnNextDay, false},
        {"WIDTH_BUCKET", 4, 4, R::Integer, nullptr, fnWidthBucket, false},
        {"REGEXP_LIKE", 2, 3, R::Unknown, nullptr, fnRegexpLike, false},
        {"REGEXP_SUBSTR", 2, 6, R::Text, nullptr, fnRegexpSubstr, false},
        {"REGEXP_INSTR", 2, 7, R::Integer, nullptr, fnRegexpInstr, false},
        {"REGEXP_REPLACE", 2, 6, R::Text, nullptr, fnRegexpReplace, false},
        {"REGEXP_COUNT", 2, 4, R::Integer, nullptr, fnRegexpCount, false},
        {"LNNVL", 1, 1, R::Unknown, &E::writeLnnvl, nullptr, false},
        {"GROUPING", 1, 1, R::Integer, &E::writeGrouping, nullptr, false},
        {"GROUPING_ID", 1, 255, R::Integer, &E::writeGrouping, nullptr, false},
        {"NLS_UPPER", 1, 2, R::Text, &E::writeNlsCase, nullptr, false},
        {"NLS_LOWER", 1, 2, R::Text, &E::writeNlsCase, nullptr, false},
        {"NLS_INITCAP", 1, 2, R::Text, &E::writeNlsCase, nullptr, false},
        // the parser's forms of EXTRACT (x, field) and CAST (x, type[, p[, s]])
        {"$EXTRACT", 2, 2, R::Integer, &E::writeExtract, fnExtract, true},
        {"$CAST", 2, -1, R::Unknown, &E::writeCast, nullptr, true},
        // helpers the translator emits
        {"$CONCAT", 1, -1, R::Text, nullptr, fnConcat, true},
        {"$ADD", 2, 2, R::Unknown, nullptr, fnAdd, true},
        {"$SUB", 2, 2, R::Unknown, nullptr, fnSub, true},
        {"$MUL", 2, 2, R::Number, nullptr, fnMul, true},
        {"$DIV", 2, 2, R::Number, nullptr, fnDiv, true},
        {"$NEG", 1, 1, R::Number, nullptr, fnNeg, true},
        {"$TRIM", 3, 3, R::Text, nullptr, fnTrimFrom, true},
        {"$DATELIT", 2, 2, R::Unknown, nullptr, fnDateLiteral, true},
        {"$NUM", 1, 1, R::Number, nullptr, fnNum, true},
        {"$NUMOK", 1, 1, R::Number, nullptr, fnNumOk, true},
        {"$CMP", 2, 2, R::Number, nullptr, fnCompare, true},
        {"$TXTOK", 1, 1, R::Number, nullptr, fnTextOk, true},
        {"$CASTNUM", 3, 3, R::Number, nullptr, fnCastNumber, true},
        {"$CASTTEXT", 2, 2, R::Text, nullptr, fnCastText, true},
        {"$CASTCHAR", 2, 2, R::Text, nullptr, fnCastChar, true},
        {"$CASTDATE", 1, 1, R::Date, nullptr, fnCastDate, true},
        {"$ONERROR", 3, -1, R::Unknown, nullptr, fnOnError, true},
        {"$GREATEST", 2, -1, R::Unknown, nullptr, fnGreatest, true},
        {"$LEAST", 2, -1, R::Unknown, nullptr, fnLeast, true},
        {"$RAISE", 2, 2, R::Unknown, nullptr, fnRaise, true},
    };
    // A new built-in needs just a row in the table. Its arity must match what the implementation
    // reads from argv, because the functions index their required arguments without checking argc.
    for (const Spec &s : specs) {
        FunctionDef def;
        def.oracleName = QString::fromLatin1(s.name);
        def.minArgs = s.minArgs;
        def.maxArgs = s.maxArgs;
        // constant within one run of a statement, as Oracle evaluates SYSDATE once
        def.deterministic = true;
        def.impl = s.impl;
        def.write = s.write;
        def.userData = session;
        def.result = s.result;
        def.internal = s.internal;
        catalog.add(std::move(def));
    }

    // aggregates of our own: the step and the final function
    auto aggregate = [&](const char *name, int minArgs, int maxArgs, FunctionDef::Impl step, FunctionDef::Final final,
                         FunctionDef::Result result) {
        FunctionDef def;
        def.oracleName = QString::fromLatin1(name);
        def.minArgs = minArgs;
        def.maxArgs = maxArgs;
        def.impl = step;
        def.final = final;
        def.userData = session;
        def.internal = true;
        def.result = result;
        catalog.add(std::move(def));
    };
    // At least three arguments: the value, the separator and the order letters; the sort keys
    // follow in any number.
    aggregate("$LISTAGG", 3, -1, listaggStep, listaggFinal, R::Text);
    // The number is the Kind of momentsFinal. The six share one step function and differ in the
    // last division and in the root.
    aggregate("$VARIANCE", 1, 1, momentsStep, momentsFinal<0>, R::Number);
    aggregate("$VAR_SAMP", 1, 1, momentsStep, momentsFinal<1>, R::Number);
    aggregate("$VAR_POP", 1, 1, momentsStep, momentsFinal<2>, R::Number);
    aggregate("$STDDEV", 1, 1, momentsStep, momentsFinal<3>, R::Number);
    aggregate("$STDDEV_SAMP", 1, 1, momentsStep, momentsFinal<4>, R::Number);
    aggregate("$STDDEV_POP", 1, 1, momentsStep, momentsFinal<5>, R::Number);
    // Four at least: the value, the function name, the order letters and one key to rank by.
    aggregate("$KEEP", 4, -1, keepStep, keepFinal, R::Unknown);
    aggregate("$PERCENTILE", 3, 3, percentileStep, percentileFinal, R::Number);
    aggregate("$ONEROW", 1, 1, oneRowStep, oneRowFinal, R::Unknown);
    // Set up apart from the others because a window function also needs value, which reads the
    // result while the frame moves, and inverse, which takes a row out. It gets no session, and
    // its functions do not ask for one.
    FunctionDef nth;
    nth.oracleName = QStringLiteral("$NTHVALUE");
    nth.minArgs = nth.maxArgs = 3;
    nth.impl = nthValueStep;
    nth.final = nthValueFinal;
    nth.value = nthValueValue;
    nth.inverse = nthValueInverse;
    nth.internal = true;
    catalog.add(std::move(nth));
}

} // namespace voran::oradialect
