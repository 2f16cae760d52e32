#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voran::oradialect {

// ASCII case and classes whatever the machine's locale (a Turkish one upper-cases 'i' to 'İ')
inline char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
inline bool asciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Roman numerals of 1 to 3999, for the date element RM and the number element RN
std::string romanNumeral(int64_t n, bool lowerCase);

// A number as Oracle's NUMBER holds it: a sign, the significant decimal digits and the
// place of the decimal point. Doubles are read to 15 significant digits, so 5.8 is 5.8.
struct Decimal
{
    bool negative = false;
    std::string digits; // no leading or trailing zeros; empty for zero
    int point = 0;      // digits before the decimal point; may be <= 0 or beyond digits

    static Decimal fromInt(int64_t v);
    static Decimal fromDouble(double v);
    // Plain numeric text: blanks, sign, digits, one decimal character, exponent.
    static std::optional<Decimal> parse(std::string_view text, std::string_view decimalChar);

    bool isZero() const { return digits.empty(); }
    Decimal rounded(int scale) const; // half away from zero
    Decimal truncated(int scale) const;
    bool fitsInt64(int64_t &out) const; // integral and in range
    double toDouble() const;
    // TO_CHAR(n) without a model: "2", "1,5", ",5", "-3"
    std::string toText(std::string_view decimalChar) const;
};

// The texts the currency elements write: L the local symbol, C the ISO code, U the dual one.
struct Currencies
{
    std::string local = "$";
    std::string iso = "USD";
    std::string dual = "$";
};

// The ISO currency code of an Oracle territory name (NLS_ISO_CURRENCY), empty when unknown.
std::string isoCurrencyOf(std::string_view territory);

// A TO_CHAR number format model: FM, 9, 0, D, G, '.', ',', S, MI, PR, $, L, C, U, B, V, EEEE,
// RN, X, TM, TM9, TME.
class NumberModel
{
public:
    // Returns nullopt for a model Oracle would refuse or one this dialect does not know.
    static std::optional<NumberModel> parse(const QString &model);
    // Why parse refused a model: "unsupported construct: number format element $" for a valid
    // Oracle element this dialect does not implement, else ORA-01481.
    static std::string whyInvalid(const QString &model);

    std::string format(const Decimal &value, std::string_view decimalChar, std::string_view groupChar,
                       const Currencies &currencies) const;
    std::string formatScientific(const Decimal &value, std::string_view decimalChar) const;
    // TO_NUMBER(text, model); false for the elements read() does not take (RN)
    bool readable() const { return m_roman == 0; }
    // X takes no negative value: Oracle raises an error for one
    bool refuses(const Decimal &value) const { return m_hex && value.negative && !value.rounded(0).isZero(); }
    std::optional<Decimal> read(std::string_view text, std::string_view decimalChar, std::string_view groupChar,
                                const Currencies &currencies) const;
    // TM9 of a value whose fixed notation would pass 64 characters: Oracle switches to
    // scientific notation with a precision this dialect does not reproduce
    bool refusesTextMinimum(const Decimal &value) const;
    char currency() const { return m_currency; } // 'L', 'C', 'U' or 0

private:
    enum class Sign { Default, LeadingS, TrailingS, TrailingMI };
    std::string formatRoman(const Decimal &input) const;
    std::string formatHex(const Decimal &input) const;
    static std::string integerDigits(const Decimal &r);
    std::string integerText(const std::string &intStr, int intDigits, std::string_view groupChar) const;
    std::string fractionText(const Decimal &r) const;
    void addCurrencySigns(std::string &intText, const Currencies &currencies) const;
    std::string trimmedForFm(std::string result) const;
    std::string withAngleBrackets(const std::string &body, bool neg) const;
    std::string withSign(const std::string &body, bool neg) const;

    bool m_fm = false;
    bool m_tm = false;
    bool m_tmE = false;  // TME: text minimum in scientific notation
    char m_currency = 0; // L, C or U before the digits
    Sign m_sign = Sign::Default;
    std::vector<char> m_int; // '9', '0', 'G' or ','
    bool m_hasDecimal = false;
    char m_decimalKind = 'D'; // 'D' or '.'
    std::vector<char> m_frac; // '9' or '0'
    int m_length = 0;         // characters of the model without FM
    bool m_dollar = false;    // $: a dollar sign before the first digit
    bool m_blankZero = false; // B: blanks when the integer part is zero
    bool m_pr = false;        // PR: a negative value in <angle brackets>
    bool m_eeee = false;      // EEEE: scientific notation
    int m_vDigits = 0;        // V: the value times 10 to this power
    int m_roman = 0;          // RN: 1 upper case, 2 lower case
    int m_hex = 0;            // X: the number of hexadecimal digits
    bool m_hexLower = false;
    bool m_hexZeros = false; // 0XX: leading zeros, no leading blank
};

} // namespace voran::oradialect
