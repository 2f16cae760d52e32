/*
 * Turns dates into text and text into dates by Oracle-style format models, on top of plain
 * calendar arithmetic. DateModel::parse breaks a model string into a list of elements, each
 * carrying its letter case, its suffixes and the FM and FX state in force where it stood. format()
 * walks that list and appends one piece of text per element. read() walks the same list with a
 * Reader, which first collects raw fields from the input and only afterwards, in toDate(), checks
 * them together and fills the gaps from the current date. Day counts relative to 1970-01-01 link
 * the calendar functions, so weekdays, ISO weeks, days of the year and Julian days rest on the
 * same pair of conversions.
 */
#include "dateformat_p.h"
#include "numberformat_p.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace voran::oradialect {

namespace {

// Indexed by month minus one. The first three letters of each name are distinct, which lets MON
// and the month reader use them as the abbreviation.
const char *const kMonths[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                               "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
// Starts at Sunday because dayOfWeek() returns 1 for Sunday; the two must stay in step, as
// format() indexes with dayOfWeek() - 1.
const char *const kDays[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};

// Days from 1970-01-01 to a Gregorian date, negative before it. The year is counted from March so
// that the leap day falls at its end and month lengths follow one formula. For 1970-01-01 the
// shifted year is 1969, era 4, year of era 369 and day of year 306, giving 584388 + 135080 -
// 719468 = 0.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // January and February belong to the previous March-based year.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted first to round down: -1 gives
    // era -1 and year of era 399. The ISO week of a date in year 1 does ask for January of year 0,
    // which gets here as -1.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: 0 for
    // March, 31 for April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 Gregorian years hold 146097 days, and 719468 is the day count from March 1st of year 0
    // to 1970-01-01.
    return era * 146097 + int64_t(doe) - 719468;
}

// The inverse of daysFromCivil, through the same eras of 400 years starting in March. It accepts
// days outside years 1 to 9999, so a caller with unchecked input has to test the result.
void civilFromDays(int64_t z, int &y, int &m, int &d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last term matters on the final day of an
    // era: 146096 - 100 + 4 - 1 = 145999, which gives year 399 rather than 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    // Month 0 is March here, so 0 to 9 become March to December, and 10 and 11 become January and
    // February.
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}

// letterCase is 0 for upper case, 1 for a capital first letter and 2 for lower case. The input
// must already be upper case, since letters are only ever lowered: MONDAY with 1 gives Monday.
std::string applyCase(const char *upper, int letterCase)
{
    std::string s(upper);
    if (letterCase == 0)
        return s;
    // Starting at index 1 keeps the first letter as it is. Dots are passed over, so A.M. with case
    // 1 becomes A.m.
    for (size_t i = (letterCase == 1 ? 1 : 0); i < s.size(); ++i)
        if (s[i] >= 'A' && s[i] <= 'Z')
            s[i] = char(s[i] - 'A' + 'a');
    return s;
}

const char *const kOnes[] = {"ZERO",     "ONE",     "TWO",     "THREE",     "FOUR",     "FIVE",    "SIX",
                             "SEVEN",    "EIGHT",   "NINE",    "TEN",       "ELEVEN",   "TWELVE",  "THIRTEEN",
                             "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
// The first two entries only hold the places of 0 and 10, because numbers under 20 are taken from
// kOnes.
const char *const kTens[] = {"", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};

// Words for 1 to 999, in upper case: 342 gives THREE HUNDRED FORTY-TWO. The caller leaves out
// groups that are zero; a value of 1000 or more would index past kOnes.
std::string spellBelowThousand(int64_t n)
{
    std::string out;
    if (n >= 100) {
        out = std::string(kOnes[n / 100]) + " HUNDRED";
        n %= 100;
        // Without this return, 300 would go on to read THREE HUNDRED ZERO.
        if (n == 0)
            return out;
        out += ' ';
    }
    if (n < 20)
        return out + kOnes[n];
    out += kTens[n / 10];
    if (n % 10)
        out += std::string("-") + kOnes[n % 10];
    return out;
}

// English words for n (SP), optionally as an ordinal (SPTH): TWO THOUSAND TWENTY-FOURTH
std::string spelled(int64_t n, bool ordinal, int letterCase)
{
    static const char *const scales[] = {"", " THOUSAND", " MILLION", " BILLION"};
    std::string out;
    if (n == 0) {
        out = "ZERO";
    } else {
        std::vector<std::string> groups;
        // Splits n into groups of three digits from the right and puts each in front of the
        // earlier ones. 2024 yields TWENTY-FOUR, then TWO THOUSAND. A zero group adds nothing, so
        // 2000 is just TWO THOUSAND. Four scales cover numbers below 10^12.
        for (int scale = 0; n > 0 && scale < 4; ++scale, n /= 1000)
            if (n % 1000)
                groups.insert(groups.begin(), spellBelowThousand(n % 1000) + scales[scale]);
        for (size_t i = 0; i < groups.size(); ++i)
            out += (i ? " " : "") + groups[i];
    }
    if (ordinal) {
        static const struct
        {
            const char *word, *ordinal;
        } irregular[] = {{"ONE", "FIRST"},    {"TWO", "SECOND"}, {"THREE", "THIRD"},   {"FIVE", "FIFTH"},
                         {"EIGHT", "EIGHTH"}, {"NINE", "NINTH"}, {"TWELVE", "TWELFTH"}};
        // Only the last word takes the ordinal form, and it may follow a hyphen as well as a
        // blank: in TWENTY-FOUR it is FOUR.
        const size_t start = out.find_last_of(" -") == std::string::npos ? 0 : out.find_last_of(" -") + 1;
        std::string last = out.substr(start);
        out.erase(start);
        bool done = false;
        for (const auto &w : irregular)
            if (last == w.word) {
                last = w.ordinal;
                done = true;
            }
        // Regular words add TH, and the tens ending in Y change it to IETH: TWENTY becomes
        // TWENTIETH, while FOUR becomes FOURTH.
        if (!done) {
            if (last.back() == 'Y')
                last = last.substr(0, last.size() - 1) + "IETH";
            else
                last += "TH";
        }
        out += last;
    }
    // upper, capitalised words, or lower, as the element is written
    bool wordStart = true;
    for (char &c : out) {
        if (c >= 'A' && c <= 'Z' && (letterCase == 2 || (letterCase == 1 && !wordStart)))
            c = char(c - 'A' + 'a');
        // A hyphen starts a new word too, so the capitalised form is Twenty-Fourth and not
        // Twenty-fourth.
        wordStart = c == ' ' || c == '-';
    }
    return out;
}

// The teens are tested on the last two digits before the last digit is looked at: 12 and 112 take
// TH, while 22 takes ND.
std::string ordinalSuffix(int64_t n, bool upper)
{
    const int64_t last2 = n % 100, last = n % 10;
    const char *s = (last2 >= 11 && last2 <= 13) ? "TH" : last == 1 ? "ST" : last == 2 ? "ND" : last == 3 ? "RD" : "TH";
    std::string out(s);
    if (!upper)
        for (char &c : out)
            c = char(c - 'A' + 'a');
    return out;
}

// FM suppresses the zero padding and ignores the width: 5 with width 2 is 05, or 5 under FM. The
// width is a minimum, so a longer value is not cut.
std::string padded(int value, int width, bool fm)
{
    char buf[32];
    if (fm)
        std::snprintf(buf, sizeof buf, "%d", value);
    else
        std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

// Folds only ASCII letters, on both sides, so the letter case of the text and of the word makes no
// difference. Bytes of multi-byte UTF-8 characters must be equal. An empty word matches.
bool startsWithNoCase(std::string_view text, std::string_view word)
{
    if (text.size() < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char a = text[i], b = word[i];
        if (a >= 'a' && a <= 'z')
            a = char(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = char(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

// Valid Oracle datetime elements and suffixes this dialect does not implement, longest first.
const char *unsupportedAt(std::string_view s)
{
    static const char *const unsupported[] = {"SYEAR", "YEAR", "TZH", "TZM", "TZR", "TZD", "FF",
                                              "DS",    "DL",   "TS",  "EE",  "E",   "X"};
    for (const char *u : unsupported)
        if (startsWithNoCase(s, u))
            return u;
    return nullptr;
}

// Bytes from 0x80 up count as alphanumeric so that a punctuation element, which consumes a single
// byte, cannot take part of a multi-byte UTF-8 character.
bool isAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
        || (static_cast<unsigned char>(c) >= 0x80);
}

} // namespace

// Reads exactly the 19 characters that canonical() writes for a valid date, such as 2024-03-05
// 14:30:00. Different separators, blanks or signs among the digits, and impossible dates such as
// February 30th all give nullopt.
std::optional<DateTime> DateTime::fromCanonical(std::string_view t)
{
    if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' || t[16] != ':')
        return std::nullopt;
    // Sets its output only when the whole range consists of digits. The indexes need no check
    // because the length was tested above.
    auto num = [&t](size_t from, size_t len, int &out) {
        int v = 0;
        for (size_t i = from; i < from + len; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return false;
            v = v * 10 + (t[i] - '0');
        }
        out = v;
        return true;
    };
    DateTime d;
    if (!num(0, 4, d.year) || !num(5, 2, d.month) || !num(8, 2, d.day) || !num(11, 2, d.hour) || !num(14, 2, d.minute)
        || !num(17, 2, d.second))
        return std::nullopt;
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// Fixed widths make the text of valid dates sort in time order: year 24 is written 0024. The
// fields are not checked here.
std::string DateTime::canonical() const
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

// Leap years follow the Gregorian rule, so February has 29 days in 2000 and 28 in 1900. A month
// outside 1 to 12 gives 0, which leaves no valid day.
int DateTime::daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0))
        return 29;
    return m >= 1 && m <= 12 ? days[m - 1] : 0;
}

bool DateTime::isValid() const
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month)
        && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// Seconds since 1970-01-01 00:00:00, with no time zone and 86400 seconds in each day. The day
// count is 64-bit, which keeps the product from overflowing for early or late years.
int64_t DateTime::toSeconds() const
{
    return daysFromCivil(year, unsigned(month), unsigned(day)) * 86400 + hour * 3600 + minute * 60 + second;
}

DateTime DateTime::fromSeconds(int64_t s)
{
    // Rounds the day down for negative values too, so the remainder stays within 0 to 86399. For s
    // = -1 the day is -1 and the remainder 86399, that is 1969-12-31 23:59:59.
    int64_t days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
    int64_t rest = s - days * 86400;
    DateTime d;
    civilFromDays(days, d.year, d.month, d.day);
    d.hour = int(rest / 3600);
    d.minute = int(rest / 60 % 60);
    d.second = int(rest % 60);
    return d;
}

// Returns 1 for Sunday to 7 for Saturday, whatever the territory.
int DateTime::dayOfWeek() const
{
    const int64_t z = daysFromCivil(year, unsigned(month), unsigned(day));
    // Day 0 was a Thursday, so 0 + 4 gives 4, returned as 5. Below -4 the plain remainder would be
    // negative, hence the second form: -5 gives 0 + 6, returned as 7, a Saturday.
    const int64_t w = z >= -4 ? (z + 4) % 7 : (z + 5) % 7 + 6;
    return int(w) + 1;
}

int DateTime::dayOfYear() const
{
    return int(daysFromCivil(year, unsigned(month), unsigned(day)) - daysFromCivil(year, 1, 1)) + 1;
}

// ---------------------------------------------------------------------------------------

std::optional<DateModel> DateModel::parse(const QString &model) { return parse(model, nullptr); }

// Scans the UTF-8 form of the model from left to right. On failure it returns nullopt and, when
// failedAt is not null, stores the byte offset where scanning stopped; on success failedAt is left
// alone. An empty model parses to an empty list.
std::optional<DateModel> DateModel::parse(const QString &model, size_t *failedAt)
{
    // DS and DL stand alone (with TS, the only element they combine with, they are refused
    // by name) and write AMERICA's short and long date as Oracle writes them, the short one
    // without leading zeros (3/5/2024); the caller refuses them in another territory
    for (const char *territorial : {"DS", "DL"}) {
        if (model.compare(QLatin1StringView(territorial), Qt::CaseInsensitive) == 0) {
            // Replaces the element by an ordinary model and parses that. The replacement is
            // neither DS nor DL, so the recursion goes one level deep.
            auto m =
                parse(territorial[1] == 'S' ? QStringLiteral("fmMM/DD/RRRR") : QStringLiteral("fmDay, Month dd, yyyy"),
                      failedAt);
            if (m)
                m->m_territorial = territorial;
            return m;
        }
    }
    DateModel m;
    const QByteArray bytes = model.toUtf8();
    const std::string_view s(bytes.constData(), size_t(bytes.size()));
    bool fm = false, fx = false;
    size_t i = 0;
    struct Word
    {
        const char *text;
        Kind kind;
    };
    // longest first: a shorter element never takes the start of a longer one
    static const Word words[] = {
        {"SYYYY", Kind::SYYYY}, {"Y,YYY", Kind::YCOMMA}, {"SSSSS", Kind::SSSSS}, {"MONTH", Kind::MONTH},
        {"A.M.", Kind::AMDOT},  {"P.M.", Kind::AMDOT},   {"A.D.", Kind::ADDOT},  {"B.C.", Kind::ADDOT},
        {"YYYY", Kind::YYYY},   {"RRRR", Kind::RRRR},    {"HH24", Kind::HH24},   {"HH12", Kind::HH12},
        {"IYYY", Kind::IYYY},   {"YYY", Kind::YYY},      {"MON", Kind::MON},     {"DAY", Kind::DAY},
        {"DDD", Kind::DDD},     {"IYY", Kind::IYY},      {"SCC", Kind::CC},      {"YY", Kind::YY},
        {"RR", Kind::RR},       {"MM", Kind::MM},        {"DD", Kind::DD},       {"DY", Kind::DY},
        {"HH", Kind::HH12},     {"MI", Kind::MI},        {"SS", Kind::SS},       {"AM", Kind::AM},
        {"PM", Kind::AM},       {"AD", Kind::AD},        {"BC", Kind::AD},       {"CC", Kind::CC},
        {"WW", Kind::WW},       {"IW", Kind::IW},        {"IY", Kind::IY},       {"RM", Kind::RM},
        {"Y", Kind::Y},         {"D", Kind::D},          {"Q", Kind::Q},         {"W", Kind::W},
        {"I", Kind::I},         {"J", Kind::J}};
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"') {
            // Quoted text is kept without its quotes and may be empty. With no closing quote, the
            // failure is reported at the opening one.
            size_t end = s.find('"', i + 1);
            if (end == std::string_view::npos) {
                if (failedAt)
                    *failedAt = i;
                return std::nullopt;
            }
            m.m_elements.push_back({Kind::Literal, std::string(s.substr(i + 1, end - i - 1)), 0, fm, fx});
            i = end + 1;
            continue;
        }
        // Each punctuation character becomes an element of its own. The comma of Y,YYY and the
        // dots of A.M. do not get here, because those elements are matched whole from their first
        // letter.
        if (c == '-' || c == '/' || c == ',' || c == '.' || c == ';' || c == ':' || c == ' ') {
            m.m_elements.push_back({Kind::Punct, std::string(1, c), 0, fm, fx});
            ++i;
            continue;
        }
        // FM and FX are switches and add no element. Each later element copies the current state,
        // so in fmMM/fmDD the month is written without a leading zero and the day with one.
        if (startsWithNoCase(s.substr(i), "FM")) {
            fm = !fm;
            i += 2;
            continue;
        }
        if (startsWithNoCase(s.substr(i), "FX")) {
            fx = !fx;
            i += 2;
            continue;
        }
        bool matched = false;
        // an element this dialect lacks must not be read as a shorter one it knows (DL as D)
        const char *lacking = unsupportedAt(s.substr(i));
        for (const Word &w : words) {
            const std::string_view text(w.text);
            // For DL, the two-letter entries are still tried, but the loop stops before D, and the
            // model is refused at that point.
            if (lacking && std::strlen(lacking) > text.size())
                break;
            if (startsWithNoCase(s.substr(i), text)) {
                // The first two letters decide the case: MONTH is 0, Month is 1 and month is 2.
                // Reading s[i + 1] stays in range because a text of at least two characters has
                // just matched.
                int letterCase = 0;
                if (s[i] >= 'a' && s[i] <= 'z')
                    letterCase = 2;
                else if (text.size() > 1 && s[i + 1] >= 'a' && s[i + 1] <= 'z')
                    letterCase = 1;
                Element e{w.kind, std::string(text), letterCase, fm, fx};
                i += text.size();
                // TH, SP, SPTH / THSP after a number element
                if (isNumber(w.kind)) {
                    // The four-letter suffixes come first; otherwise SP would match the start of
                    // SPTH and leave TH behind to be read as an element.
                    for (const char *suffix : {"SPTH", "THSP", "SP", "TH"}) {
                        if (startsWithNoCase(s.substr(i), suffix)) {
                            const std::string_view sx(suffix);
                            e.sp = sx.find("SP") != std::string_view::npos;
                            e.th = sx.find("TH") != std::string_view::npos;
                            // The suffix is upper case only when both the element and the suffix
                            // are written so: DDTH gives 5TH under FM, while DDth and ddTH give
                            // 5th.
                            e.upperSuffix = letterCase == 0 && s[i] >= 'A' && s[i] <= 'Z';
                            i += sx.size();
                            break;
                        }
                    }
                }
                m.m_elements.push_back(e);
                matched = true;
                break;
            }
        }
        if (!matched) {
            if (failedAt)
                *failedAt = i;
            return std::nullopt;
        }
    }
    return m;
}

// Parses the model again to find where it stops, then names the unsupported element there or gives
// the general Oracle error. An empty result means the model is valid.
std::string DateModel::whyInvalid(const QString &model)
{
    size_t at = 0;
    if (parse(model, &at))
        return {};
    const QByteArray bytes = model.toUtf8();
    // The offset counts UTF-8 bytes, so it has to be applied to the encoded model and not to the
    // QString.
    const std::string_view rest =
        std::string_view(bytes.constData(), size_t(bytes.size())).substr(std::min(at, size_t(bytes.size())));
    if (const char *u = unsupportedAt(rest)) {
        const std::string element(u);
        // DS and DL alone are written; with TS or anything else they are not
        if (element == "DS" || element == "DL")
            return "unsupported construct: date format element " + element + " with other elements";
        return "unsupported construct: date format element " + element;
    }
    return "ORA-01821: date format not recognized";
}

// Decides which elements may carry TH or SP, and where a preceding number must stop when digits
// run together. A kind not listed here counts as a number, so a new textual kind has to be added
// to the list.
bool DateModel::isNumber(Kind k)
{
    switch (k) {
    case Kind::Literal:
    case Kind::Punct:
    case Kind::MON:
    case Kind::MONTH:
    case Kind::DAY:
    case Kind::DY:
    case Kind::AM:
    case Kind::AMDOT:
    case Kind::AD:
    case Kind::ADDOT: return false;
    default: return true;
    }
}

namespace {

// ISO 8601 year and week of a date: weeks start on Monday, week 1 holds January 4th
void isoWeek(const DateTime &v, int &isoYear, int &week)
{
    const int64_t day = daysFromCivil(v.year, unsigned(v.month), unsigned(v.day));
    // The day number of the Monday that starts week 1 of a year: January 4th less the days since
    // its own Monday.
    auto week1 = [](int year) {
        const int64_t jan4 = daysFromCivil(year, 1, 4);
        // The second remainder brings negative results, which occur before 1970, back into 0 to 6.
        const int64_t monday = ((jan4 + 3) % 7 + 7) % 7; // days since Monday (1970-01-01 was a Thursday)
        return jan4 - monday;
    };
    isoYear = v.year;
    // Days near New Year may belong to a neighbouring ISO year. 2024-12-30 is the Monday of the
    // week holding 2025-01-04, so it is week 1 of 2025. 2021-01-01 lies before week 1 of 2021 and
    // is week 53 of 2020.
    if (day >= week1(v.year + 1))
        isoYear = v.year + 1;
    else if (day < week1(v.year))
        isoYear = v.year - 1;
    week = int((day - week1(isoYear)) / 7) + 1;
}

} // namespace

// Gives the value of an element and, through width, the digits it is zero-padded to. format() uses
// it when the number is to be spelled, given a suffix or taken from the CC to RM range; the other
// plain elements are written by its switch, so a changed rule has to be changed in both.
int64_t DateModel::numberOf(Kind k, const DateTime &v, int &width)
{
    int isoYear = 0, week = 0;
    switch (k) {
    case Kind::YYYY:
    case Kind::RRRR:
    case Kind::SYYYY:
    case Kind::YCOMMA: width = 4; return v.year;
    case Kind::YYY: width = 3; return v.year % 1000;
    case Kind::YY:
    case Kind::RR: width = 2; return v.year % 100;
    case Kind::Y: width = 1; return v.year % 10;
    case Kind::MM: width = 2; return v.month;
    case Kind::DD: width = 2; return v.day;
    case Kind::DDD: width = 3; return v.dayOfYear();
    case Kind::D: width = 1; return v.dayOfWeek();
    // Midnight and noon both show as 12, and 13 shows as 1.
    case Kind::HH12: width = 2; return v.hour % 12 == 0 ? 12 : v.hour % 12;
    case Kind::HH24: width = 2; return v.hour;
    case Kind::MI: width = 2; return v.minute;
    case Kind::SS: width = 2; return v.second;
    case Kind::SSSSS: width = 5; return v.hour * 3600 + v.minute * 60 + v.second;
    // A century ends with its round year: 2000 is in century 20 and 2001 in century 21.
    case Kind::CC: width = 2; return (v.year - 1) / 100 + 1;
    case Kind::Q: width = 1; return (v.month - 1) / 3 + 1;
    // Weeks here are blocks of seven days from January 1st, whatever the weekday: day 7 is in week
    // 1 and day 8 in week 2. W counts the same way from the first of the month.
    case Kind::WW: width = 2; return (v.dayOfYear() - 1) / 7 + 1;
    case Kind::W: width = 1; return (v.day - 1) / 7 + 1;
    case Kind::IW:
        isoWeek(v, isoYear, week);
        width = 2;
        return week;
    case Kind::IYYY:
        isoWeek(v, isoYear, week);
        width = 4;
        return isoYear;
    case Kind::IYY:
        isoWeek(v, isoYear, week);
        width = 3;
        return isoYear % 1000;
    case Kind::IY:
        isoWeek(v, isoYear, week);
        width = 2;
        return isoYear % 100;
    case Kind::I:
        isoWeek(v, isoYear, week);
        width = 1;
        return isoYear % 10;
    // 2440588 is the Julian day number of 1970-01-01, so 2024-01-01, day 19723, gives 2460311.
    case Kind::J: width = 7; return daysFromCivil(v.year, unsigned(v.month), unsigned(v.day)) + 2440588;
    case Kind::RM: width = 4; return v.month;
    default: width = 1; return 0;
    }
}

// Expects a valid date, since month and weekday index the name tables directly. Elements are
// written in order with nothing added between them.
std::string DateModel::format(const DateTime &v) const
{
    std::string out;
    for (const Element &e : m_elements) {
        // The range test depends on the order in which Kind declares its values; moving or
        // inserting kinds between CC and RM changes which elements take this path.
        if (isNumber(e.kind) && (e.th || e.sp || (e.kind >= Kind::CC && e.kind <= Kind::RM))) {
            int width = 0;
            const int64_t n = numberOf(e.kind, v, width);
            if (e.sp) {
                out += spelled(n, e.th, e.letterCase);
            } else if (e.kind == Kind::RM) {
                std::string r = romanNumeral(n, e.letterCase != 0);
                // Four characters fit the longest month numeral, VIII, so the column keeps its
                // width unless FM is on.
                if (!e.fm)
                    r.resize(4, ' ');
                out += r;
            } else {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%0*lld", e.fm ? 1 : width, static_cast<long long>(n));
                out += buf;
                if (e.th)
                    out += ordinalSuffix(n, e.upperSuffix);
            }
            continue;
        }
        switch (e.kind) {
        case Kind::CC:
        case Kind::Q:
        case Kind::WW:
        case Kind::W:
        case Kind::IW:
        case Kind::IYYY:
        case Kind::IYY:
        case Kind::IY:
        case Kind::I:
        case Kind::J:
        case Kind::RM: break;
        case Kind::Literal:
        case Kind::Punct: out += e.literal; break;
        case Kind::YYYY:
        case Kind::RRRR: out += padded(v.year, 4, e.fm); break;
        case Kind::YYY: out += padded(v.year % 1000, 3, e.fm); break;
        case Kind::YY:
        case Kind::RR: out += padded(v.year % 100, 2, e.fm); break;
        case Kind::Y: out += padded(v.year % 10, 1, e.fm); break;
        case Kind::MM: out += padded(v.month, 2, e.fm); break;
        case Kind::MON: out += applyCase(std::string(kMonths[v.month - 1]).substr(0, 3).c_str(), e.letterCase); break;
        case Kind::MONTH: {
            std::string name = applyCase(kMonths[v.month - 1], e.letterCase);
            // Nine is the length of SEPTEMBER, and for DAY of WEDNESDAY, so names line up in
            // columns. FM removes the padding.
            if (!e.fm)
                name.resize(9, ' ');
            out += name;
            break;
        }
        case Kind::DD: out += padded(v.day, 2, e.fm); break;
        case Kind::DDD: out += padded(v.dayOfYear(), 3, e.fm); break;
        case Kind::D: out += padded(v.dayOfWeek(), 1, e.fm); break;
        case Kind::DAY: {
            std::string name = applyCase(kDays[v.dayOfWeek() - 1], e.letterCase);
            if (!e.fm)
                name.resize(9, ' ');
            out += name;
            break;
        }
        case Kind::DY:
            out += applyCase(std::string(kDays[v.dayOfWeek() - 1]).substr(0, 3).c_str(), e.letterCase);
            break;
        case Kind::HH12: out += padded(v.hour % 12 == 0 ? 12 : v.hour % 12, 2, e.fm); break;
        case Kind::HH24: out += padded(v.hour, 2, e.fm); break;
        case Kind::MI: out += padded(v.minute, 2, e.fm); break;
        case Kind::SS: out += padded(v.second, 2, e.fm); break;
        case Kind::SSSSS: out += padded(v.hour * 3600 + v.minute * 60 + v.second, 5, e.fm); break;
        // The AM and PM elements share one kind, so either of them writes the half of the day the
        // hour really falls in.
        case Kind::AM: out += applyCase(v.hour < 12 ? "AM" : "PM", e.letterCase); break;
        // a DATE here is always of the Christian era (years 1 to 9999)
        case Kind::AD: out += applyCase("AD", e.letterCase); break;
        case Kind::ADDOT: out += applyCase("A.D.", e.letterCase); break;
        case Kind::SYYYY:
            // The leading blank stands in the place of the sign, and FM drops it.
            out += e.fm ? "" : " ";
            out += padded(v.year, 4, e.fm);
            break;
        case Kind::YCOMMA: {
            char buf[16];
            // The part after the comma keeps three digits: 2024 gives 2,024 and year 24 gives
            // 0,024.
            std::snprintf(buf, sizeof buf, "%d,%03d", v.year / 1000, v.year % 1000);
            out += buf;
            break;
        }
        case Kind::AMDOT: out += applyCase(v.hour < 12 ? "A.M." : "P.M.", e.letterCase); break;
        }
    }
    return out;
}

// TO_DATE's reading of a text against the model, one element at a time: the fields the
// text gives, then the date they make with the defaults the current date supplies.
struct DateModel::Reader
{
    // The text and the error string belong to the caller of read() and must outlive the Reader.
    // These two members stay first because read() initialises them by position.
    std::string_view text;
    std::string &error;
    size_t pos = 0;
    // Set by element() before it dispatches; number() takes the FX and FM state from here.
    const Element *current = nullptr;
    // fields read from the text; -1: not given
    int year = -1, month = -1, day = -1, hour = -1, minute = 0, second = 0, dayOfYear = -1, seconds = -1, julian = -1;
    // How many digits the year was given with. It tells RR with 99 from RR with 1999, and limits
    // how much of the year is compared with a Julian date.
    int yearDigits = 0;
    Kind yearKind = Kind::YYYY;
    int meridian = -1; // 0 AM, 1 PM
    bool hour12 = false;

    // Returns false so that a reading step can record its message and stop in one statement.
    bool fail(const char *message)
    {
        error = message;
        return false;
    }
    void skipBlanks()
    {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
    }
    bool number(int maxDigits, int &value, int &digits);
    bool element(const Element &e, bool lastNumber);
    bool readLiteral(const Element &e);
    bool readYear(const Element &e, bool lastNumber);
    bool readMonthName(const Element &e);
    bool readMonth(const Element &e);
    bool readDay(const Element &e);
    bool readTime(const Element &e);
    bool readEra();
    bool readMeridian();
    bool toDate(const DateTime &now, DateTime &out);
    int resolvedYear(const DateTime &now) const;
    bool resolveDay(DateTime &r);
    bool resolveTime(DateTime &r);
};

// FX: exactly the element's width (unless FM), no blanks skipped; else up to the width
bool DateModel::Reader::number(int maxDigits, int &value, int &digits)
{
    if (!current->fx)
        skipBlanks();
    value = 0;
    digits = 0;
    while (pos < text.size() && digits < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    if (digits == 0)
        return fail("ORA-01858: a non-numeric character was found where a numeric was expected");
    // Under FX a DD given as 5 is refused and 05 is accepted; with FM as well, both are accepted.
    if (current->fx && !current->fm && digits != maxDigits)
        return fail("ORA-01862: the numeric value does not match the length of the format item");
    return true;
}

// Reads one element at the current position into the fields. The order of the elements does not
// matter to the result, since the fields are combined only after the whole text is read. TH, SP
// and the kinds that do not determine a date are output only.
bool DateModel::Reader::element(const Element &e, bool lastNumber)
{
    current = &e;
    if (e.th || e.sp)
        return fail("ORA-01820: format code cannot appear in date input format");
    switch (e.kind) {
    case Kind::CC:
    case Kind::Q:
    case Kind::WW:
    case Kind::W:
    case Kind::IW:
    case Kind::IYYY:
    case Kind::IYY:
    case Kind::IY:
    case Kind::I: return fail("ORA-01820: format code cannot appear in date input format");
    case Kind::Literal:
    case Kind::Punct: return readLiteral(e);
    case Kind::YYYY:
    case Kind::RRRR:
    case Kind::RR:
    case Kind::YYY:
    case Kind::YY:
    case Kind::Y:
    case Kind::SYYYY:
    case Kind::YCOMMA: return readYear(e, lastNumber);
    case Kind::MM:
    case Kind::MON:
    case Kind::MONTH:
    case Kind::RM: return readMonth(e);
    case Kind::DD:
    case Kind::DDD:
    case Kind::D:
    case Kind::DAY:
    case Kind::DY:
    case Kind::J: return readDay(e);
    case Kind::HH12:
    case Kind::HH24:
    case Kind::MI:
    case Kind::SS:
    case Kind::SSSSS: return readTime(e);
    case Kind::AM:
    case Kind::AMDOT: return readMeridian();
    case Kind::AD:
    case Kind::ADDOT: return readEra();
    }
    return true;
}

bool DateModel::Reader::readLiteral(const Element &e)
{
    // Quoted text has to be present in the input, though its letter case may differ.
    if (e.kind == Kind::Literal) {
        if (!e.fx)
            skipBlanks();
        if (!startsWithNoCase(text.substr(pos), e.literal))
            return fail("ORA-01861: literal does not match format string");
        pos += e.literal.size();
    } else if (e.fx) {
        // format exact: the same character, no extra blanks
        if (text[pos] != e.literal[0])
            return fail("ORA-01861: literal does not match format string");
        ++pos;
    } else if (e.literal != " ") {
        // blanks are ignored; any one non-alphanumeric character matches the punctuation,
        // which may also be left out
        skipBlanks();
        // The alphanumeric test leaves the next field intact when the separator is missing, so
        // YYYY-MM-DD reads 2024/03/05 and 20240305 alike.
        if (pos < text.size() && !isAlnum(text[pos]) && text[pos] != ' ' && text[pos] != '\t')
            ++pos;
        skipBlanks();
    } else {
        // A blank in the model accepts no blanks or several.
        skipBlanks();
    }
    return true;
}

bool DateModel::Reader::readYear(const Element &e, bool lastNumber)
{
    int v = 0, digits = 0;
    switch (e.kind) {
    case Kind::YYYY:
    case Kind::RRRR:
    case Kind::RR:
        // RR may take four digits only where no number element follows directly. In RRMMDD it must
        // stop after two, or it would swallow the month.
        if (!number(e.kind == Kind::RR && (e.fx || !lastNumber) ? 2 : 4, v, digits))
            return false;
        year = v;
        yearDigits = digits;
        yearKind = e.kind;
        return true;
    case Kind::YYY:
    case Kind::YY:
    case Kind::Y:
        // YY falls back to YYYY for a four-digit year
        if (!number(e.kind == Kind::YYY ? 3 : e.kind == Kind::YY ? (e.fx || !lastNumber ? 2 : 4) : 1, v, digits))
            return false;
        year = v;
        yearDigits = digits;
        // More than two digits make the year a full one: with DD-MM-YY, 05-03-2024 means 2024 and
        // gets no century added.
        yearKind = e.kind == Kind::YY && digits > 2 ? Kind::YYYY : e.kind;
        return true;
    case Kind::SYYYY:
        skipBlanks();
        if (pos < text.size() && text[pos] == '-')
            return fail("unsupported construct: date before the Christian era");
        if (pos < text.size() && text[pos] == '+')
            ++pos;
        if (!number(4, v, digits))
            return false;
        year = v;
        // The year counts as complete however many digits were typed, so a Julian date is compared
        // with all four.
        yearDigits = 4;
        yearKind = Kind::YYYY;
        return true;
    default: { // Y,YYY
        int thousands = 0, rest = 0;
        if (!number(1, thousands, digits))
            return false;
        if (pos >= text.size() || text[pos] != ',')
            return fail("ORA-01861: literal does not match format string");
        ++pos;
        if (!number(3, rest, digits))
            return false;
        // 2,024 is read as 2 and 24, giving 2 * 1000 + 24 = 2024.
        year = thousands * 1000 + rest;
        yearDigits = 4;
        yearKind = Kind::YYYY;
        return true;
    }
    }
}

// MON, MONTH (and MM given a name): the full English name or its first three letters
bool DateModel::Reader::readMonthName(const Element &e)
{
    bool found = false;
    // Each month is tried by its full name before its abbreviation; the other way round, March
    // would be read as MAR and leave ch in the text. The caller has already skipped blanks where
    // that is allowed.
    for (int m = 0; m < 12 && !found; ++m) {
        const std::string_view full(kMonths[m]);
        if (e.fx && e.kind != Kind::MM) {
            // format exact: the name as the element writes it
            const std::string_view name = e.kind == Kind::MON ? full.substr(0, 3) : full;
            if (startsWithNoCase(text.substr(pos), name)) {
                pos += name.size();
                month = m + 1;
                found = true;
            }
        } else if (startsWithNoCase(text.substr(pos), full)) {
            pos += full.size();
            month = m + 1;
            found = true;
        } else if (startsWithNoCase(text.substr(pos), full.substr(0, 3))) {
            pos += 3;
            month = m + 1;
            found = true;
        }
    }
    return found || fail("ORA-01843: not a valid month");
}

bool DateModel::Reader::readMonth(const Element &e)
{
    int digits = 0;
    switch (e.kind) {
    case Kind::MM:
        // MM falls back to MON and MONTH for a month name
        if (!e.fx) {
            skipBlanks();
            if (pos < text.size() && ((text[pos] >= 'A' && text[pos] <= 'Z') || (text[pos] >= 'a' && text[pos] <= 'z')))
                return readMonthName(e);
        }
        return number(2, month, digits);
    case Kind::RM: {
        if (!e.fx)
            skipBlanks();
        int found = -1;
        size_t foundLength = 0;
        // Keeps the longest numeral that matches, because VIII also begins with V, VI and VII, and
        // stopping at one of those would leave letters behind.
        for (int m = 12; m >= 1; --m) {
            const std::string r = romanNumeral(m, false);
            if (r.size() > foundLength && startsWithNoCase(text.substr(pos), r)) {
                found = m;
                foundLength = r.size();
            }
        }
        if (found < 0)
            return fail("ORA-01843: not a valid month");
        pos += foundLength;
        month = found;
        return true;
    }
    default: // MON, MONTH
        if (!e.fx)
            skipBlanks();
        return readMonthName(e);
    }
}

bool DateModel::Reader::readDay(const Element &e)
{
    int v = 0, digits = 0;
    switch (e.kind) {
    case Kind::DD: return number(2, day, digits);
    case Kind::DDD: return number(3, dayOfYear, digits);
    // The weekday number is checked for range and then dropped; it has no influence on the date.
    case Kind::D:
        if (!number(1, v, digits))
            return false;
        if (v < 1 || v > 7)
            return fail("ORA-01839: day of week must be between 1 and 7");
        return true;
    case Kind::J:
        if (!number(7, v, digits))
            return false;
        // The upper limit is 9999-12-31: 5373484 - 2440588 = 2932896 days after 1970-01-01. Low
        // values that fall before year 1 pass here and are refused in toDate().
        if (v < 1 || v > 5373484)
            return fail("ORA-01854: julian date must be between 1 and 5373484");
        julian = v;
        return true;
    default: { // DAY, DY: the name is read and checked, the date comes from the other fields
        skipBlanks();
        bool found = false;
        for (int d = 0; d < 7 && !found; ++d) {
            const std::string_view full(kDays[d]);
            // The full name goes first so that Monday is not read as MON with day left over.
            if (startsWithNoCase(text.substr(pos), full)) {
                pos += full.size();
                found = true;
            } else if (startsWithNoCase(text.substr(pos), full.substr(0, 3))) {
                pos += 3;
                found = true;
            }
        }
        return found || fail("ORA-01846: not a valid day of the week");
    }
    }
}

bool DateModel::Reader::readTime(const Element &e)
{
    int digits = 0;
    switch (e.kind) {
    case Kind::HH12:
    case Kind::HH24:
        if (!number(2, hour, digits))
            return false;
        // Remembers which clock the hour was given on; the range check waits for resolveTime(),
        // because a meridian may come before or after the hour.
        hour12 = e.kind == Kind::HH12;
        return true;
    case Kind::MI: return number(2, minute, digits);
    case Kind::SS: return number(2, second, digits);
    default: // SSSSS
        return number(5, seconds, digits);
    }
}

bool DateModel::Reader::readMeridian()
{
    skipBlanks();
    const std::string_view rest = text.substr(pos);
    // Both spellings are accepted whichever one the model uses, so AM in the model also reads P.M.
    if (startsWithNoCase(rest, "A.M.") || startsWithNoCase(rest, "P.M.")) {
        meridian = startsWithNoCase(rest, "P") ? 1 : 0;
        pos += 4;
    } else if (startsWithNoCase(rest, "AM") || startsWithNoCase(rest, "PM")) {
        meridian = startsWithNoCase(rest, "P") ? 1 : 0;
        pos += 2;
    } else {
        return fail("ORA-01855: AM/A.M. or PM/P.M. required");
    }
    return true;
}

bool DateModel::Reader::readEra()
{
    skipBlanks();
    const std::string_view rest = text.substr(pos);
    const size_t len = startsWithNoCase(rest, "A.D.") || startsWithNoCase(rest, "B.C.") ? 4
        : startsWithNoCase(rest, "AD") || startsWithNoCase(rest, "BC")                  ? 2
                                                                                        : 0;
    if (!len)
        return fail("ORA-01856: BC/B.C. or AD/A.D. required");
    // AD is consumed without being stored, since years here are of that era anyway.
    if (startsWithNoCase(rest, "B"))
        return fail("unsupported construct: date before the Christian era");
    pos += len;
    return true;
}

// The year the fields give: a short year takes the rest from the current one; RR picks the
// century nearest to it.
int DateModel::Reader::resolvedYear(const DateTime &now) const
{
    if (year < 0)
        return now.year;
    const int cur = now.year % 100;
    const int century = now.year - cur;
    if (yearKind == Kind::YY)
        return century + year;
    if (yearKind == Kind::YYY)
        return now.year - now.year % 1000 + year;
    if (yearKind == Kind::Y)
        return now.year - now.year % 10 + year;
    // RRRR with one or two digits follows the RR rule; with more digits the year is taken as
    // written. In 2024, 49 gives 2049 and 50 gives 1950. In 2060, 10 gives 2110 and 70 gives 2070.
    if ((yearKind == Kind::RR || yearKind == Kind::RRRR) && yearDigits <= 2) {
        if (year < 50)
            return cur < 50 ? century + year : century + 100 + year;
        return cur < 50 ? century - 100 + year : century + year;
    }
    // A YYYY year is not completed: 24 means the year 24.
    return year;
}

// month and day: from the day of the year, then the day of the month, given
bool DateModel::Reader::resolveDay(DateTime &r)
{
    if (month >= 0)
        r.month = month;
    if (r.month < 1 || r.month > 12)
        return fail("ORA-01843: not a valid month");
    if (dayOfYear >= 0) {
        const int yearDays = (r.year % 4 == 0 && r.year % 100 != 0) || r.year % 400 == 0 ? 366 : 365;
        if (dayOfYear < 1 || dayOfYear > yearDays)
            return fail("ORA-01848: day of year must be between 1 and 365 (366 for leap year)");
        DateTime jan1;
        jan1.year = r.year;
        // Adds whole days to January 1st and takes month and day from the result: day 60 is
        // February 29th in 2024 and March 1st in 2023. This counts on a new DateTime standing at
        // January 1st.
        DateTime d = DateTime::fromSeconds(jan1.toSeconds() + int64_t(dayOfYear - 1) * 86400);
        r.month = d.month;
        r.day = d.day;
    }
    if (day >= 0)
        r.day = day;
    // Checked last, against the final year and month, so February 29th passes only in a leap year.
    if (r.day < 1 || r.day > DateTime::daysInMonth(r.year, r.month))
        return fail("ORA-01847: day of month must be between 1 and last day of month");
    return true;
}

// the time of day: seconds past midnight (SSSSS), the hour on a 12- or 24-hour clock,
// minutes and seconds
bool DateModel::Reader::resolveTime(DateTime &r)
{
    if (seconds >= 0) {
        if (seconds > 86399)
            return fail("ORA-01853: seconds in day must be between 0 and 86399");
        // 3661 seconds give 01:01:01.
        r.hour = seconds / 3600;
        r.minute = seconds / 60 % 60;
        r.second = seconds % 60;
    }
    if (hour >= 0) {
        // A meridian puts the hour on the 12-hour clock even when the element was HH24, so 14 PM
        // is refused.
        if (hour12 || meridian >= 0) {
            if (hour < 1 || hour > 12)
                return fail("ORA-01849: hour must be between 1 and 12");
            // The remainder turns 12 into 0 before the afternoon is added: 12 AM is 0, 12 PM is 12
            // and 5 PM is 17.
            r.hour = hour % 12 + (meridian == 1 ? 12 : 0);
        } else {
            if (hour > 23)
                return fail("ORA-01850: hour must be between 0 and 23");
            r.hour = hour;
        }
    }
    if (minute > 59)
        return fail("ORA-01851: minutes must be between 0 and 59");
    if (second > 59)
        return fail("ORA-01852: seconds must be between 0 and 59");
    // When SSSSS was given, minutes and seconds come from it, and the separate fields do not
    // replace them.
    if (seconds < 0) {
        r.minute = minute;
        r.second = second;
    }
    return true;
}

// The fields as a date; what the text leaves out is the current year and month, day 1,
// midnight.
bool DateModel::Reader::toDate(const DateTime &now, DateTime &out)
{
    // Runs before the other fields are resolved, because it replaces year, month and day by those
    // of the Julian date and the common path below then completes the result.
    if (julian >= 0) {
        // J gives the whole date; the days since 4712 BC that this calendar can hold
        const DateTime j = DateTime::fromSeconds((int64_t(julian) - 2440588) * 86400);
        if (!j.isValid())
            return fail("unsupported construct: Julian day before year 1");
        // another field of the date must agree with it
        int yearMod = 1;
        // Only as many digits as were given are compared: YY 24 has modulus 100 and agrees with
        // 2024, while YYYY 1924 has modulus 10000 and does not.
        for (int k = 0; k < yearDigits; ++k)
            yearMod *= 10;
        if (dayOfYear >= 0)
            return fail("ORA-01811: Julian date precludes use of day of year");
        if (year >= 0 && year % yearMod != j.year % yearMod)
            return fail("ORA-01831: year conflicts with Julian date");
        if (month >= 0 && month != j.month)
            return fail("ORA-01833: month conflicts with Julian date");
        if (day >= 0 && day != j.day)
            return fail("ORA-01834: day of month conflicts with Julian date");
        // Marking the year as a full YYYY keeps resolvedYear() from adding a century to it.
        year = j.year;
        yearKind = Kind::YYYY;
        yearDigits = 4;
        month = j.month;
        day = j.day;
    }
    DateTime r;
    r.year = resolvedYear(now);
    r.month = now.month;
    // Day 1 exists in each month, so a text giving only a month does not fail because today is the
    // 31st.
    r.day = 1;
    if (r.year < 1 || r.year > 9999)
        return fail("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    // The day comes before the time, so its message wins when both are wrong. The caller's date is
    // assigned only after both succeed.
    if (!resolveDay(r) || !resolveTime(r))
        return false;
    out = r;
    return true;
}

// Returns false with a message in error at the first element that does not fit; out is then
// unchanged. On success error is not touched.
bool DateModel::read(std::string_view text, const DateTime &now, DateTime &out, std::string &error) const
{
    Reader reader{text, error};
    for (size_t index = 0; index < m_elements.size(); ++index) {
        // A text may end before the model does, and the missing fields take their defaults: 2024
        // read with YYYY-MM-DD gives the first day of the current month in 2024.
        if (reader.pos >= text.size())
            break;
        // a number element followed by another reads no further than its width
        const bool lastNumber = index + 1 == m_elements.size() || !isNumber(m_elements[index + 1].kind);
        if (!reader.element(m_elements[index], lastNumber))
            return false;
    }
    // Trailing blanks are allowed, even under FX; other text left over is an error.
    reader.skipBlanks();
    if (reader.pos < text.size())
        return reader.fail("ORA-01830: date format picture ends before converting entire input string");
    return reader.toDate(now, out);
}

} // namespace voran::oradialect
