/*
 * Validates a field text and reduces it to a number of limited precision and range. The syntax is
 * checked first, then readDisplay converts the text in long double, and the result is rounded
 * before its magnitude is tested.
 */
#include "core/numbercheck.h"

#include "core/error.h"
#include "core/numbers.h"

#include <cmath>

namespace quillon {

namespace {

constexpr int kExponentLimit = 500;
constexpr int kSignificantBits = 40;
constexpr long double kTooLarge = 0x1p127L;
constexpr long double kTooSmall = 0x1p-128L;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The syntax alone, with the exponent digit rule that the calculator's reader lacks.
bool wellFormed(const std::string& text, char separator) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && *p == ' ')
        ++p;
    if (p != end && (*p == '+' || *p == '-'))
        ++p;
    bool mantissa = false;
    for (; p != end && isDigit(*p); ++p)
        mantissa = true;
    if (p != end && *p == separator) {
        ++p;
        // The separator alone counts as a mantissa, so a lone separator reads as 0.
        mantissa = true;
        while (p != end && isDigit(*p))
            ++p;
    }
    if (!mantissa)
        return false;
    if (p != end && (*p == 'E' || *p == 'e')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        for (int exponent = 0; p != end && isDigit(*p); ++p) {
            // Tested before the digit is added, so the exponent never passes 4999 and the int
            // cannot overflow.
            if (exponent >= kExponentLimit)
                return false;
            exponent = exponent * 10 + (*p - '0');
        }
    }
    while (p != end && *p == ' ')
        ++p;
    return p == end;
}

// Nearest value with 40 significant bits, halves away from zero.
long double roundTo40Bits(long double v) {
    if (v == 0 || !std::isfinite(v))
        return v;
    int exponent = 0;
    const long double mantissa = std::frexp(v, &exponent); // 0.5 <= |mantissa| < 1
    // Scaling by 2^40 puts the kept bits in the integer part, where std::round settles the rest. 1
    // + 2^-40 has mantissa 0.5 + 2^-41, scales to 2^39 + 0.5, rounds to 2^39 + 1 and comes back as
    // 1 + 2^-39.
    return std::ldexp(std::round(std::ldexp(mantissa, kSignificantBits)),
                      exponent - kSignificantBits);
}

} // namespace

NumberCheck checkNumber(const std::string& text, char separator) {
    if (!wellFormed(text, separator))
        return {false, 0};
    long double value = 0;
    try {
        value = readDisplay(text, separator);
    } catch (const Error&) {
        return {false, 0}; // beyond the extended range
    }
    // Rounding comes before the limits, so a value just under 2^127 that rounds up to it is
    // refused.
    value = roundTo40Bits(value);
    if (std::fabs(value) >= kTooLarge)
        return {false, 0};
    // Zero also ends here, so "-0" gives a plain 0.
    if (std::fabs(value) < kTooSmall)
        return {true, 0};
    // Exact, since 40 significant bits fit in a double's 53.
    return {true, static_cast<double>(value)};
}

} // namespace quillon
