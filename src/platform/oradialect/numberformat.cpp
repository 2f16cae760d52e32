/*
 * Converts numbers to and from text under Oracle-style format models, working on decimal digits
 * rather than binary doubles. A Decimal stands for 0.digits times ten to the power point, and the
 * arithmetic here relies on normalise having removed the zeros at both ends. NumberModel::parse
 * turns a model string into flags plus two lists of digit places. format then rounds the value to
 * the model's decimals, lays the integer digits over the places, adds the fraction, currency and
 * sign, and trims last. read goes the other way: it strips the decoration, hands the plain number
 * to Decimal::parse and checks the result against the model.
 */
#include "numberformat_p.h"

#include <QRegularExpression>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace voran::oradialect {

namespace {

// Restores the invariant the other Decimal code counts on. A leading zero takes one off point,
// because the first digit sits just after the implied decimal point; a trailing zero carries no
// weight, so point stays. The integer 120 arrives as "120" with point 3 and leaves as "12" with
// point 3, which is 0.12 times 1000.
void normalise(Decimal &d)
{
    size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0')
        ++lead;
    if (lead) {
        d.digits.erase(0, lead);
        d.point -= int(lead);
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    // Zero has a single form, without sign and with point 0, so a minus sign never survives on a
    // value rounded down to nothing.
    if (d.digits.empty()) {
        d.negative = false;
        d.point = 0;
    }
}

} // namespace

Decimal Decimal::fromInt(int64_t v)
{
    Decimal d;
    // Negating in unsigned arithmetic keeps INT64_MIN defined; -v would overflow for it.
    uint64_t u = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    d.negative = v < 0;
    d.digits = std::to_string(u);
    d.point = int(d.digits.size());
    normalise(d);
    return d;
}

Decimal Decimal::fromDouble(double v)
{
    // Both zeros, infinities and NaN all come back as the zero Decimal, so a caller that must tell
    // them apart has to test beforehand.
    if (v == 0 || !std::isfinite(v))
        return {};
    // Whole numbers below 9e15 lie under 2^53, where a double holds every integer exactly, so all
    // 16 digits are kept here instead of being cut to 15. The limit also keeps the cast to int64_t
    // in range.
    if (std::fabs(v) < 9e15 && v == std::trunc(v))
        return fromInt(int64_t(v));
    // to_chars, not printf: the C locale's decimal character would follow the machine's
    char buf[64] = {};
    // One digit before the point and 14 after make the 15 significant digits. to_chars writes no
    // terminator, so the last byte of the zeroed buffer is held back for the loop and atoi below.
    // 5.8 becomes 5.80000000000000e+00, then digits "58" with point 1.
    std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific, 14);
    // d.dddddddddddddde[+-]xx
    Decimal d;
    d.negative = v < 0;
    d.digits.push_back(buf[0]);
    // Starts after the first digit and the decimal point.
    const char *p = buf + 2;
    while (*p && *p != 'e')
        d.digits.push_back(*p++);
    int exp = *p == 'e' ? std::atoi(p + 1) : 0;
    // Scientific notation has one digit before the point while Decimal has none, hence the one
    // added to the exponent.
    d.point = exp + 1;
    normalise(d);
    return d;
}

// Accepts the text only as a whole: once the outer blanks are gone, anything left after the number
// gives nullopt, and so does text without a digit. A blank between sign and digits is refused too.
// The decimal character is compared as a string, so it may take several bytes, and an empty one
// means no fraction is recognised.
std::optional<Decimal> Decimal::parse(std::string_view text, std::string_view decimalChar)
{
    size_t i = 0, n = text.size();
    auto blank = [&](size_t k) { return text[k] == ' ' || text[k] == '\t' || text[k] == '\n' || text[k] == '\r'; };
    while (i < n && blank(i))
        ++i;
    while (n > i && blank(n - 1))
        --n;
    Decimal d;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        d.negative = text[i] == '-';
        ++i;
    }
    bool anyDigit = false, seenPoint = false;
    int intDigits = 0;
    while (i < n) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            d.digits.push_back(c);
            if (!seenPoint)
                ++intDigits;
            anyDigit = true;
            ++i;
        } else if (!seenPoint && !decimalChar.empty() && text.substr(i, decimalChar.size()) == decimalChar) {
            seenPoint = true;
            i += decimalChar.size();
        } else {
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    int exp = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool neg = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            neg = text[i] == '-';
            ++i;
        }
        // An exponent letter, with or without a sign, must be followed by something: "1e" and
        // "1e+" are refused here, while "1ex" fails the final test on i.
        if (i >= n)
            return std::nullopt;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            // Further digits are consumed but ignored once exp reaches 100000, so it stops at
            // 999999 at most and the int cannot overflow.
            if (exp < 100000)
                exp = exp * 10 + (text[i] - '0');
            ++i;
        }
        if (neg)
            exp = -exp;
    }
    if (i != n)
        return std::nullopt;
    // "1.5e3" has one integer digit and exponent 3, so "15" gets point 4, which is 1500. "0.05"
    // starts as "005" with point 1, and normalise makes it "5" with point -1.
    d.point = intDigits + exp;
    normalise(d);
    return d;
}

Decimal Decimal::rounded(int scale) const
{
    // keep is the number of leading digits that survive. A negative scale rounds to the left of
    // the decimal point.
    const long keep = long(point) + scale;
    if (keep >= long(digits.size()))
        return *this;
    Decimal r;
    r.negative = negative;
    r.point = point;
    // The first digit lies at least one place below the rounding digit, so the value is under a
    // tenth of the last kept unit and rounds to zero: 0.05 at scale 0. When keep is exactly 0 the
    // first digit still decides, and 0.5 becomes 1.
    if (keep < 0)
        return {};
    r.digits = digits.substr(0, size_t(keep));
    if (digits[size_t(keep)] >= '5') {
        // Carries leftwards over nines. If all the kept digits were nines, or none were kept, a
        // new leading 1 appears and point moves up with it: 9.96 at scale 1 keeps "99", turns it
        // to "00", then "100" with point 2, which is 10.
        long k = long(r.digits.size()) - 1;
        while (k >= 0 && r.digits[size_t(k)] == '9') {
            r.digits[size_t(k)] = '0';
            --k;
        }
        if (k < 0) {
            r.digits.insert(r.digits.begin(), '1');
            r.point += 1;
        } else {
            r.digits[size_t(k)] += 1;
        }
    }
    normalise(r);
    return r;
}

// Cuts towards zero, with no carry. The cut can expose a zero at the end, as when 1.05 at scale 1
// leaves "10", so the result is normalised again.
Decimal Decimal::truncated(int scale) const
{
    const long keep = long(point) + scale;
    if (keep >= long(digits.size()))
        return *this;
    if (keep <= 0)
        return {};
    Decimal r = *this;
    r.digits.resize(size_t(keep));
    normalise(r);
    return r;
}

bool Decimal::fitsInt64(int64_t &out) const
{
    if (digits.empty()) {
        out = 0;
        return true;
    }
    // With no trailing zeros stored, more digits than point means a fraction exists. Integers of
    // more than 18 digits are refused, so the loop below cannot overflow. out is left untouched
    // when the answer is false.
    if (point < int(digits.size()) || point > 18)
        return false;
    int64_t v = 0;
    for (int i = 0; i < point; ++i)
        v = v * 10 + (i < int(digits.size()) ? digits[size_t(i)] - '0' : 0);
    out = negative ? -v : v;
    return true;
}

double Decimal::toDouble() const
{
    if (digits.empty())
        return 0;
    // Writes the value just as Decimal defines it: -1.5 becomes "-0.15e1".
    std::string s(negative ? "-0." : "0.");
    s += digits;
    s += 'e';
    s += std::to_string(point);
    // from_chars, not strtod: strtod reads the process locale's decimal mark (pt_BR: ',').
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// Pads with zeros on whichever side point falls outside the digits: "12" with point 4 gives 1200,
// "5" with point -1 gives .05. A value below one gets no zero before the decimal character.
std::string Decimal::toText(std::string_view decimalChar) const
{
    if (digits.empty())
        return "0";
    std::string s;
    if (negative)
        s.push_back('-');
    const int n = int(digits.size());
    if (point > 0) {
        s.append(digits, 0, size_t(std::min(point, n)));
        if (point > n)
            s.append(size_t(point - n), '0');
    }
    if (point < n) {
        s.append(decimalChar);
        if (point < 0)
            s.append(size_t(-point), '0');
        s.append(digits, size_t(std::max(point, 0)), std::string::npos);
    }
    return s;
}

// ---------------------------------------------------------------------------------------

std::optional<NumberModel> NumberModel::parse(const QString &model)
{
    // Matching runs on the upper-cased copy, while the caller's spelling is looked at again only
    // to choose the letter case of hexadecimal and Roman output. TM, X and RN forms must fill the
    // whole model after FM and return early, leaving the digit lists empty.
    NumberModel m;
    const QString u = model.toUpper();
    int i = 0;
    const int n = int(u.size());
    if (u.startsWith(QLatin1StringView("FM"))) {
        m.m_fm = true;
        i = 2;
    }
    const QStringView rest = QStringView(u).mid(i);
    if (rest == u"TM" || rest == u"TM9" || rest == u"TME") {
        m.m_tm = true;
        m.m_tmE = rest == u"TME";
        return m;
    }
    {
        // X: hexadecimal, preceded only by 0 (leading zeros) or FM
        static const QRegularExpression hex(QStringLiteral("^0*X+$"));
        if (hex.match(rest).hasMatch()) {
            m.m_hexZeros = rest.startsWith(u'0');
            // The width counts the leading zeros as well as the X places, so 00XX holds four
            // digits.
            m.m_hex = int(rest.size());
            m.m_hexLower = QStringView(model).mid(i).contains(u'x');
            return m;
        }
    }
    if (rest == u"RN") {
        m.m_roman = QStringView(model).mid(i).startsWith(u"rn") ? 2 : 1;
        return m;
    }
    // Each accepted element adds one to m_length at the foot of the loop, and some branches
    // correct that beforehand. format uses the total as the width of its row of # signs. PR and MI
    // count as one although they are two letters.
    bool inV = false;
    bool anyDigit = false;
    for (; i < n; ++i) {
        const QChar c = u[i];
        if (c == u'9' || c == u'0') {
            (m.m_hasDecimal ? m.m_frac : m.m_int).push_back(char(c.unicode()));
            anyDigit = true;
            if (inV)
                ++m.m_vDigits;
        } else if (c == u'$' && !m.m_dollar && !m.m_currency && !m.m_hasDecimal) {
            m.m_dollar = true;
        } else if ((c == u'L' || c == u'C' || c == u'U') && !m.m_currency && !m.m_dollar && !anyDigit && !m.m_hasDecimal
                   && !m.m_blankZero) {
            // the currency goes just before the first digit written; L and U keep a field of
            // ten characters (the longest symbol), C writes its three letters
            m.m_currency = char(c.unicode());
            if (c != u'C')
                m.m_length += 9;
            else
                m.m_length += 2;
        } else if (c == u'B' && !m.m_blankZero && !anyDigit && !m.m_currency) {
            m.m_blankZero = true;
        } else if (c == u'V' && !inV && !m.m_hasDecimal && anyDigit) {
            inV = true;
            --m.m_length; // V itself writes nothing
        } else if (c == u'P' && i == n - 2 && u[i + 1] == u'R' && m.m_sign == Sign::Default) {
            m.m_pr = true;
            ++i;
        } else if (c == u'E' && QStringView(u).mid(i) == u"EEEE" && anyDigit && m.m_sign == Sign::Default) {
            m.m_eeee = true;
            i = n - 1;
        } else if (c == u'D' || c == u'.') {
            if (m.m_hasDecimal || inV)
                return std::nullopt;
            m.m_hasDecimal = true;
            m.m_decimalKind = char(c.unicode());
        } else if (c == u'G' || c == u',') {
            // A group separator needs a digit place before it and cannot stand in the fraction.
            if (m.m_hasDecimal || !anyDigit)
                return std::nullopt;
            m.m_int.push_back(char(c.unicode()));
        } else if (c == u'S') {
            if (m.m_sign != Sign::Default)
                return std::nullopt;
            // S is taken only as the first element after an optional FM, or as the very last one.
            if (i == (m.m_fm ? 2 : 0))
                m.m_sign = Sign::LeadingS;
            else if (i == n - 1)
                m.m_sign = Sign::TrailingS;
            else
                return std::nullopt;
        } else if (c == u'M' && i == n - 2 && u[i + 1] == u'I') {
            if (m.m_sign != Sign::Default)
                return std::nullopt;
            m.m_sign = Sign::TrailingMI;
            ++i;
        } else {
            return std::nullopt; // B, C, L, U, V, X, EEEE, RN, PR, $: not supported
        }
        ++m.m_length;
    }
    // A model made only of signs or currency has nowhere to put a digit.
    if (!anyDigit && !m.m_hasDecimal)
        return std::nullopt;
    // scientific notation takes one digit before the decimal character
    if (m.m_eeee && (m.m_int.size() != 1 || m.m_dollar || m.m_blankZero || m.m_vDigits || m.m_currency))
        return std::nullopt;
    // the padding Oracle gives C is not known here: only the FM form is written
    if (m.m_currency == 'C' && !m.m_fm)
        return std::nullopt;
    if (m.m_pr && m.m_sign != Sign::Default)
        return std::nullopt;
    return m;
}

// Meant for a model parse has already refused; it does not check that itself. Only the first L, C
// or U is examined, and the tests run from position to companions, so the first reason that
// applies is the one reported.
std::string NumberModel::whyInvalid(const QString &model)
{
    const QString u = model.toUpper();
    QStringView rest(u);
    const bool fm = rest.startsWith(u"FM");
    if (fm)
        rest = rest.mid(2);
    // L, C and U are letters of no other number element: where parse refused one, say which
    // use of it this dialect lacks
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        if (c != u'L' && c != u'C' && c != u'U')
            continue;
        const std::string element(1, char(c.unicode()));
        const QStringView before = rest.left(i);
        if (before.contains(u'9') || before.contains(u'0') || before.contains(u'D') || before.contains(u'.'))
            return "unsupported construct: number format element " + element + " after the first digit";
        if (rest.contains(u'B'))
            return "unsupported construct: number format element " + element + " with B";
        if (rest.contains(QLatin1StringView("EEEE")))
            return "unsupported construct: number format element " + element + " with EEEE";
        if (c == u'C' && !fm)
            return "unsupported construct: number format element C without FM";
        break;
    }
    return "ORA-01481: invalid number format model";
}

// The name is matched whole, ignoring ASCII case.
std::string isoCurrencyOf(std::string_view territory)
{
    std::string name;
    for (char c : territory)
        name.push_back(char(asciiUpper(c)));
    static const struct
    {
        const char *territory;
        const char *code;
    } table[] = {
        {"AMERICA", "USD"},        {"BRAZIL", "BRL"},    {"ARGENTINA", "ARS"}, {"URUGUAY", "UYU"},
        {"PARAGUAY", "PYG"},       {"CHILE", "CLP"},     {"MEXICO", "MXN"},    {"CANADA", "CAD"},
        {"UNITED KINGDOM", "GBP"}, {"AUSTRALIA", "AUD"}, {"JAPAN", "JPY"},     {"GERMANY", "EUR"},
        {"FRANCE", "EUR"},         {"ITALY", "EUR"},     {"SPAIN", "EUR"},     {"PORTUGAL", "EUR"},
    };
    for (const auto &t : table)
        if (name == t.territory)
            return t.code;
    return {};
}

bool NumberModel::refusesTextMinimum(const Decimal &value) const
{
    // The count includes the sign and the decimal mark. A one-byte "." is used so that a longer
    // decimal character cannot change the answer. format does not repeat this test, so ask before
    // formatting.
    return m_tm && !m_tmE && value.toText(".").size() > 64;
}

// Takes the largest value that still fits, again and again; having 900, 90, 9 and the like in the
// table yields the subtractive pairs without special cases. 1994 goes M, CM, XC, IV. The table
// must stay in descending order. Zero or less gives an empty string.
std::string romanNumeral(int64_t n, bool lowerCase)
{
    static const struct
    {
        int value;
        const char *text;
    } digits[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                  {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    std::string out;
    for (const auto &d : digits)
        for (; n >= d.value; n -= d.value)
            out += d.text;
    if (lowerCase)
        for (char &c : out)
            c = char(c - 'A' + 'a');
    return out;
}

// 9.99EEEE: one digit, the fraction, E, the exponent's sign and at least two digits; the
// exponent field holds three, so a two-digit exponent leaves a blank in front
std::string NumberModel::formatScientific(const Decimal &value, std::string_view decimalChar) const
{
    const int fracDigits = int(m_frac.size());
    Decimal m = value;
    int exponent = 0;
    if (!m.isZero()) {
        // Setting point to 1 turns the digits into a mantissa with one digit before the decimal
        // point, and the power taken out goes to exponent. 1234 becomes 1.234 with exponent 3.
        exponent = m.point - 1;
        m.point = 1;
        m = m.rounded(fracDigits);
        if (m.point > 1) { // 9.99 rounded up to 10.0
            ++exponent;
            m.point = 1;
        }
    }
    std::string body;
    body += m.isZero() ? '0' : m.digits[0];
    if (m_hasDecimal) {
        body.append(m_decimalKind == 'D' ? decimalChar : std::string_view("."));
        // Rounding strips trailing zeros, so missing places are filled again: 1.5 under 9.99EEEE
        // prints 1.50.
        for (int i = 1; i <= fracDigits; ++i)
            body += i < int(m.digits.size()) ? m.digits[size_t(i)] : '0';
    }
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    body += exp;
    std::string result =
        std::string(std::abs(exponent) < 100 ? 1 : 0, ' ') + (value.negative && !value.isZero() ? "-" : " ") + body;
    if (m_fm) {
        const size_t a = result.find_first_not_of(' ');
        result = result.substr(a);
    }
    return result;
}

namespace {

// Counts characters by skipping UTF-8 continuation bytes, those of the form 10xxxxxx; the
// three-byte euro sign counts as one.
size_t characters(std::string_view utf8)
{
    size_t n = 0;
    for (char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// TME: the significant digits with one before the decimal character, E, a sign and at least
// two exponent digits: 1.234E+03, -5E-01, 0E+00
std::string textMinimumScientific(const Decimal &v, std::string_view decimalChar)
{
    std::string out;
    int exponent = 0;
    if (v.isZero()) {
        out = "0";
    } else {
        if (v.negative)
            out.push_back('-');
        out.push_back(v.digits[0]);
        // A single digit is written without a decimal character.
        if (v.digits.size() > 1) {
            out.append(decimalChar);
            out.append(v.digits, 1, std::string::npos);
        }
        exponent = v.point - 1;
    }
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    return out + exp;
}

} // namespace

// TM, RN, EEEE and X each write a complete field of their own and leave first. The rest follows a
// fixed order: V shift, rounding, overflow test, digits, currency, fraction, B blanks, sign.
std::string NumberModel::format(const Decimal &input, std::string_view decimalChar, std::string_view groupChar,
                                const Currencies &currencies) const
{
    if (m_tm)
        return m_tmE ? textMinimumScientific(input, decimalChar) : input.toText(decimalChar);
    if (m_roman)
        return formatRoman(input);
    if (m_eeee)
        return formatScientific(input, decimalChar);
    if (m_hex)
        return formatHex(input);
    Decimal value = input;
    // Moving point multiplies by a power of ten: 1.2 under 9V9 becomes 12. Zero must keep point 0,
    // otherwise integerDigits would return "0" instead of an empty string and the B test below
    // would miss it.
    if (m_vDigits && !value.isZero())
        value.point += m_vDigits;

    // Rounding comes before the overflow test because it can add a digit: 99.6 under 99 becomes
    // 100 and prints ###.
    const Decimal r = value.rounded(int(m_frac.size()));
    const std::string intStr = integerDigits(r);
    int intDigits = 0;
    for (char c : m_int)
        if (c == '9' || c == '0')
            ++intDigits;
    // A model without S or MI gets one extra column for the sign; those two already counted theirs
    // in m_length.
    if (int(intStr.size()) > intDigits)
        return std::string(size_t(m_length + (m_sign == Sign::Default ? 1 : 0)), '#');

    std::string intText = integerText(intStr, intDigits, groupChar);
    const std::string fracStr = fractionText(r);
    const bool anyIntDigit = intText.find_first_not_of(' ') != std::string::npos;
    if (m_fm && !anyIntDigit && fracStr.empty()) {
        // FM999D99 of 0 is "0." rather than "."
        if (intText.empty())
            intText.push_back('0');
        else
            intText.back() = '0';
    }
    // Must come before the fraction is appended. With no integer digit printed, the sign then
    // lands at the end of the blanks, right before the decimal character: 0.5 under $999.99 gives
    // $.50 after its padding.
    addCurrencySigns(intText, currencies);
    std::string body = intText;
    if (m_hasDecimal) {
        body.append(m_decimalKind == 'D' ? decimalChar : std::string_view("."));
        body.append(fracStr);
    }
    // intText already holds any currency sign at this point, so that is blanked along with the
    // integer places.
    if (m_blankZero && intStr.empty()) {
        // B: a zero integer part is written as blanks (the fraction too when it is zero)
        const size_t blanks = r.isZero() ? body.size() : intText.size();
        body.replace(0, blanks, blanks, ' ');
    }
    // Taken from the rounded value, so -0.4 under 9 prints as 0 without a minus.
    const bool neg = r.negative && !r.isZero();
    return m_pr ? withAngleBrackets(body, neg) : withSign(body, neg);
}

std::string NumberModel::formatRoman(const Decimal &input) const
{
    int64_t n = 0;
    const Decimal r = input.rounded(0);
    // The longest numeral in this range, MMMDCCCLXXXVIII for 3888, has 15 letters, so the padding
    // below cannot go negative.
    if (!r.fitsInt64(n) || n < 1 || n > 3999)
        return std::string(15, '#');
    const std::string text = romanNumeral(n, m_roman == 2);
    return m_fm ? text : std::string(15 - text.size(), ' ') + text;
}

std::string NumberModel::formatHex(const Decimal &input) const
{
    int64_t n = 0;
    const Decimal r = input.rounded(0);
    // The sign is tested after rounding, so -0.4 passes as zero.
    if (r.negative || !r.fitsInt64(n))
        return std::string(size_t(m_hex + 1), '#');
    char buf[32];
    std::snprintf(buf, sizeof buf, m_hexLower ? "%llx" : "%llX", static_cast<unsigned long long>(n));
    std::string digits(buf);
    // This test must stay ahead of the padding, whose unsigned subtractions would wrap around for
    // a number that is too long. 255 under XXXX has two digits and gets three blanks, one of them
    // the sign column; under 0XXX it becomes 00FF with no such column.
    if (int(digits.size()) > m_hex)
        return std::string(size_t(m_hex + 1), '#');
    if (m_fm)
        return digits;
    if (m_hexZeros)
        return std::string(size_t(m_hex) - digits.size(), '0') + digits;
    return std::string(size_t(m_hex + 1) - digits.size(), ' ') + digits;
}

// The digits of the rounded value's integer part, empty when it is zero.
std::string NumberModel::integerDigits(const Decimal &r)
{
    std::string intStr;
    if (r.point > 0) {
        const int n = int(r.digits.size());
        intStr.assign(r.digits, 0, size_t(std::min(r.point, n)));
        // Puts back the trailing zeros Decimal does not store: "12" with point 4 is 1200.
        if (r.point > n)
            intStr.append(size_t(r.point - n), '0');
    }
    return intStr;
}

// The integer part laid over the model's digit places and group separators.
std::string NumberModel::integerText(const std::string &intStr, int intDigits, std::string_view groupChar) const
{
    // digit index from the right of the leftmost '0': from there on zeros are printed
    int forcedFrom = -1;
    {
        // Places are numbered from the right, the units place being 0. In 9099 the leftmost 0 is
        // place 2, so 5 prints as a blank followed by 005.
        int k = intDigits - 1;
        for (char c : m_int) {
            if (c == '0') {
                forcedFrom = k;
                break;
            }
            if (c == '9')
                --k;
        }
    }
    if (intStr.empty() && forcedFrom < 0 && m_frac.empty())
        forcedFrom = 0; // TO_CHAR(0, '999') is '   0'

    std::string intText;
    // Separators stay blank until a digit has been printed to their left: 1234 under 9,999,999
    // shows only the second comma, and the first becomes one blank.
    bool leftPrinted = false;
    int k = intDigits - 1;
    for (char c : m_int) {
        if (c == '9' || c == '0') {
            char out = ' ';
            if (k < int(intStr.size()))
                out = intStr[intStr.size() - 1 - size_t(k)];
            else if (k <= forcedFrom)
                out = '0';
            intText.push_back(out);
            leftPrinted = out != ' ';
            --k;
        } else if (leftPrinted) {
            intText.append(c == 'G' ? groupChar : std::string_view(","));
        } else {
            intText.push_back(' ');
        }
    }
    return intText;
}

// The fraction's digits; FM drops the trailing zeros that stand on a '9'.
std::string NumberModel::fractionText(const Decimal &r) const
{
    const int fracDigits = int(m_frac.size());
    std::string fracStr;
    if (fracDigits == 0)
        return fracStr;
    const int n = int(r.digits.size());
    for (int i = 0; i < fracDigits; ++i) {
        // An index outside the stored digits means an implied zero. For 0.05, point is -1, so the
        // first place reads index -1 and prints 0, and the second reads index 0 and prints 5.
        const int idx = r.point + i;
        fracStr.push_back(idx >= 0 && idx < n ? r.digits[size_t(idx)] : '0');
    }
    if (m_fm) {
        // Stops at a 0 place even if more nines stand before it: 1.5 under FM9.909 drops the last
        // zero but keeps 1.50.
        int i = fracDigits - 1;
        while (i >= 0 && m_frac[size_t(i)] == '9' && fracStr[size_t(i)] == '0') {
            fracStr.pop_back();
            --i;
        }
    }
    return fracStr;
}

// $ and the L, C, U currency texts go just before the first character written.
void NumberModel::addCurrencySigns(std::string &intText, const Currencies &currencies) const
{
    if (m_dollar) {
        const size_t first = intText.find_first_not_of(' ');
        intText.insert(first == std::string::npos ? intText.size() : first, "$");
    }
    if (m_currency) {
        const std::string &symbol = m_currency == 'L' ? currencies.local
            : m_currency == 'C'                       ? currencies.iso
                                                      : currencies.dual;
        const size_t first = intText.find_first_not_of(' ');
        intText.insert(first == std::string::npos ? intText.size() : first, symbol);
        // Pads on the left to the width parse reserved in m_length, so normal output and the row
        // of # signs line up. R$ under L gets eight more blanks; a symbol longer than ten
        // characters gets none and widens the field.
        const size_t width = m_currency == 'C' ? 3 : 10;
        const size_t used = characters(symbol);
        if (used < width)
            intText.insert(0, width - used, ' ');
    }
}

// Outside FM the text passes through unchanged, so the sign methods can call this unconditionally.
// A field of nothing but blanks becomes an empty string.
std::string NumberModel::trimmedForFm(std::string result) const
{
    if (!m_fm)
        return result;
    const size_t a = result.find_first_not_of(' ');
    const size_t b = result.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : result.substr(a, b - a + 1);
}

// PR: a negative value in <angle brackets>, a positive one between blanks.
std::string NumberModel::withAngleBrackets(const std::string &body, bool neg) const
{
    // The opening bracket goes right against the number, after the padding: a body of two blanks
    // and 5 becomes two blanks and <5>. Both branches add two columns, so positive and negative
    // values stay aligned.
    const size_t lead = body.find_first_not_of(' ');
    std::string result;
    if (neg)
        result = std::string(lead == std::string::npos ? 0 : lead, ' ') + "<"
            + body.substr(lead == std::string::npos ? body.size() : lead) + ">";
    else
        result = " " + body + " ";
    return trimmedForFm(std::move(result));
}

std::string NumberModel::withSign(const std::string &body, bool neg) const
{
    std::string result;
    switch (m_sign) {
    case Sign::Default:
    case Sign::LeadingS: {
        result.assign(1, ' ');
        result += body;
        // result is body shifted right by one, so index j, the first printed character of body,
        // names the blank just before it in result. The sign therefore hugs the number: two blanks
        // and 5 become two blanks and -5. For an all-blank body, j is the last index of result and
        // still valid.
        size_t j = body.find_first_not_of(' ');
        if (j == std::string::npos)
            j = body.size();
        if (neg)
            result[j] = '-';
        else if (m_sign == Sign::LeadingS)
            result[j] = '+';
        break;
    }
    case Sign::TrailingS:
        result = body;
        result.push_back(neg ? '-' : '+');
        break;
    case Sign::TrailingMI:
        result = body;
        // A non-negative value gets a blank, which keeps the column width and which FM then trims.
        result.push_back(neg ? '-' : ' ');
        break;
    }
    return trimmedForFm(std::move(result));
}

// Currency signs, brackets and group separators are removed where found but not demanded, so plain
// digits are read too. nullopt means the text is no number or does not fit the model.
std::optional<Decimal> NumberModel::read(std::string_view text, std::string_view decimalChar,
                                         std::string_view groupChar, const Currencies &currencies) const
{
    if (m_tm || m_eeee)
        return Decimal::parse(text, decimalChar);
    if (m_roman)
        return std::nullopt;
    if (m_hex) {
        size_t a = 0, b = text.size();
        while (a < b && text[a] == ' ')
            ++a;
        while (b > a && text[b - 1] == ' ')
            --b;
        // Fifteen hexadecimal digits are 60 bits, so the sum below always fits int64_t.
        if (a == b || b - a > size_t(m_hex) || b - a > 15)
            return std::nullopt;
        int64_t n = 0;
        for (size_t k = a; k < b; ++k) {
            const char c = text[k];
            const int v = c >= '0' && c <= '9' ? c - '0'
                : c >= 'a' && c <= 'f'         ? c - 'a' + 10
                : c >= 'A' && c <= 'F'         ? c - 'A' + 10
                                               : -1;
            if (v < 0)
                return std::nullopt;
            n = n * 16 + v;
        }
        return Decimal::fromInt(n);
    }
    std::string stripped(text);
    bool bracketed = false;
    if (m_pr) {
        const size_t a = stripped.find_first_not_of(' '), b = stripped.find_last_not_of(' ');
        // Matching both brackets implies two distinct positions, so the length b - a - 1 cannot
        // wrap.
        if (a != std::string::npos && stripped[a] == '<' && stripped[b] == '>') {
            stripped = stripped.substr(a + 1, b - a - 1);
            bracketed = true;
        }
    }
    if (m_dollar) {
        const size_t at = stripped.find('$');
        if (at != std::string::npos)
            stripped.erase(at, 1);
    }
    if (m_currency) {
        // '-AusDollars100': the symbol may follow the sign
        const std::string &symbol = m_currency == 'L' ? currencies.local
            : m_currency == 'C'                       ? currencies.iso
                                                      : currencies.dual;
        const size_t at = symbol.empty() ? std::string::npos : stripped.find(symbol);
        if (at != std::string::npos)
            stripped.erase(at, symbol.size());
    }
    // text now views the local copy, so stripped must not be changed after this line.
    text = stripped;
    const std::string_view dec = m_decimalKind == 'D' ? decimalChar : std::string_view(".");
    bool usesG = false, usesComma = false;
    for (char c : m_int) {
        usesG |= c == 'G';
        usesComma |= c == ',';
    }
    std::string clean;
    bool negative = false;
    size_t i = 0;
    while (i < text.size()) {
        // Where the group and decimal characters both match here, the decimal one wins and the
        // text is kept for Decimal::parse.
        if (usesG && !groupChar.empty() && text.substr(i, groupChar.size()) == groupChar
            && text.substr(i, dec.size()) != dec) {
            i += groupChar.size();
            continue;
        }
        // a comma is the model's group comma unless the model also reads a decimal comma
        if (usesComma && text[i] == ',' && (!m_hasDecimal || dec != ",")) {
            ++i;
            continue;
        }
        // Decimal::parse knows a sign only in front, so one at the end is taken off here and
        // applied afterwards.
        if ((m_sign == Sign::TrailingMI || m_sign == Sign::TrailingS) && i == text.size() - 1
            && (text[i] == '-' || text[i] == '+')) {
            negative = text[i] == '-';
            ++i;
            continue;
        }
        clean.push_back(text[i]);
        ++i;
    }
    auto d = Decimal::parse(clean, dec);
    if (!d)
        return std::nullopt;
    // Zero is left alone to keep it unsigned.
    if ((negative || bracketed) && !d->isZero())
        d->negative = !d->negative;
    // Undoes the shift format makes: "12" under 9V9 reads as 1.2.
    if (m_vDigits && !d->isZero())
        d->point -= m_vDigits;
    // more digits than the model holds is an error, as in Oracle
    const int intLen = d->point > 0 ? d->point : 0;
    int intDigits = 0;
    for (char c : m_int)
        if (c == '9' || c == '0')
            ++intDigits;
    if (intLen > intDigits)
        return std::nullopt;
    // and so are more decimals (V's digits are decimals of the value read)
    const int fracLen = int(d->digits.size()) - d->point;
    // Decimal stores no trailing zeros, so 1.500 counts as one decimal and is accepted under 9.9,
    // while 1.55 is refused. For a number like 1200 the count is negative and passes.
    if (fracLen > int(m_frac.size()) + m_vDigits)
        return std::nullopt;
    return d;
}

} // namespace voran::oradialect
