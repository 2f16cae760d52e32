#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voran::oradialect {

// An Oracle DATE: date and time to the second. Stored in SQLite as 'YYYY-MM-DD HH:MM:SS'.
struct DateTime
{
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    static std::optional<DateTime> fromCanonical(std::string_view text);
    static bool isCanonical(std::string_view text) { return fromCanonical(text).has_value(); }
    std::string canonical() const;

    bool isValid() const;
    int64_t toSeconds() const; // since 1970-01-01 00:00:00
    static DateTime fromSeconds(int64_t seconds);
    int dayOfWeek() const; // 1 = Sunday
    int dayOfYear() const;
    static int daysInMonth(int year, int month);
};

// A date format model (DD/MM/YYYY HH24:MI:SS, DD-MON-RR, FMDay...). English month and day
// names, as an AMERICAN session writes them.
class DateModel
{
public:
    static std::optional<DateModel> parse(const QString &model);
    // Why parse refused a model: "unsupported construct: date format element CC" for a valid
    // Oracle element this dialect does not implement, else ORA-01821.
    static std::string whyInvalid(const QString &model);

    std::string format(const DateTime &value) const;
    // TO_DATE: fills out, or error with Oracle's message.
    bool read(std::string_view text, const DateTime &now, DateTime &out, std::string &error) const;
    // "DS" or "DL" for a model that is the territory's short or long date, else nullptr
    const char *territorial() const { return m_territorial; }

private:
    static std::optional<DateModel> parse(const QString &model, size_t *failedAt);
    enum class Kind {
        Literal,
        Punct,
        YYYY,
        YYY,
        YY,
        Y,
        RRRR,
        RR,
        MM,
        MON,
        MONTH,
        DD,
        DDD,
        D,
        DAY,
        DY,
        HH12,
        HH24,
        MI,
        SS,
        SSSSS,
        AM,
        AMDOT,
        AD,
        ADDOT,
        CC,
        Q,
        WW,
        W,
        IW,
        IYYY,
        IYY,
        IY,
        I,
        J,
        RM,
        SYYYY,
        YCOMMA
    };
    struct Element
    {
        Kind kind;
        std::string literal; // Literal / Punct text
        int letterCase = 0;  // 0 upper, 1 capitalised, 2 lower
        bool fm = false;
        bool fx = false; // format exact: TO_DATE matches punctuation and widths exactly
        bool th = false; // ordinal suffix: 4TH
        bool sp = false; // spelled: FOUR (with th: FOURTH)
        bool upperSuffix = true;
    };
    struct Reader;
    static bool isNumber(Kind k);
    static int64_t numberOf(Kind k, const DateTime &v, int &width);
    std::vector<Element> m_elements;
    const char *m_territorial = nullptr;
};

} // namespace voran::oradialect
