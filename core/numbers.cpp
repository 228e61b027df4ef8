#include "core/numbers.h"

#include "core/error.h"

#include <algorithm>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#if defined(__APPLE__)
#include <xlocale.h>
#elif !defined(_WIN32)
#include <locale.h>
#endif

#if LDBL_MANT_DIG != 64
#pragma message("long double is not 80-bit here: calculator results may differ in the last digits")
#endif

namespace quillon {

namespace {

// The application object installs the user's locale, which would change the decimal point
// strtold and printf take and give; every conversion here goes through the "C" locale, or
// leaves the locale nothing to change.
#if defined(__MINGW32__)
// The Microsoft runtime's conversions know only its own 64-bit long double, so MinGW's
// 80-bit one goes through MinGW's own, which follow the global locale: harmless, as the
// canonical text has no decimal point and the printed one is skipped.
long double parseCanonical(const char* text) {
    return __mingw_strtold(text, nullptr);
}

void printExtended(char* buffer, std::size_t size, long double v) {
    __mingw_snprintf(buffer, size, "%.17Le", v);
}
#elif defined(_WIN32)
_locale_t cLocale() {
    static const _locale_t locale = _create_locale(LC_ALL, "C");
    return locale;
}

long double parseCanonical(const char* text) {
    return _strtold_l(text, nullptr, cLocale());
}

void printExtended(char* buffer, std::size_t size, long double v) {
    _snprintf_l(buffer, size, "%.17Le", cLocale(), v);
}
#else
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

long double parseCanonical(const char* text) {
    return strtold_l(text, nullptr, cLocale());
}

void printExtended(char* buffer, std::size_t size, long double v) {
    const locale_t previous = uselocale(cLocale());
    std::snprintf(buffer, size, "%.17Le", v);
    uselocale(previous);
}
#endif

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

[[noreturn]] void notAFloat(const std::string& text) {
    throw Error("'" + text + "' is not a valid floating point value");
}

using Limits = std::numeric_limits<long double>;
// Decimal magnitudes (value in [10^(m-1), 10^m)) outside these bounds surely overflow or
// surely round to zero, so huge exponents never reach the conversion.
constexpr int64_t kOverflowMagnitude = Limits::max_exponent10 + 2;
constexpr int64_t kZeroMagnitude = Limits::min_exponent10 - 2 * Limits::max_digits10;
// Exponent digits beyond this add nothing but the risk of overflowing the arithmetic.
constexpr int64_t kExponentCap = 1'000'000'000'000'000;

// The smallest magnitude that rounds to a float infinity: the midpoint between FLT_MAX and
// 2^128, where the tie goes to the even 2^128.
constexpr long double kFloatOverflow =
    static_cast<long double>(std::numeric_limits<float>::max()) + 0x1p103L;

} // namespace

long double readDisplay(const std::string& text, char separator) {
    const char* p = text.data();
    const char* const end = p + text.size();

    while (p != end && *p == ' ')
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';

    // "[-]digits e scale" with significant digits only (leading zeros skipped, trailing ones
    // moved into the scale), and no decimal point for any locale to misread.
    std::string canonical = negative ? "-" : "";
    bool anyMantissa = false;
    int64_t fractionDigits = 0;
    auto takeDigits = [&](bool fraction) {
        for (; p != end && isDigit(*p); ++p) {
            anyMantissa = true;
            fractionDigits += fraction;
            if (*p != '0' || canonical.size() > std::size_t(negative))
                canonical += *p;
        }
    };
    takeDigits(false);
    if (p != end && *p == separator) {
        ++p;
        anyMantissa = true;
        takeDigits(true);
    }
    if (!anyMantissa)
        notAFloat(text);

    int64_t exponent = 0;
    if (p != end && (*p == 'E' || *p == 'e')) {
        ++p;
        bool exponentNegative = false;
        if (p != end && (*p == '+' || *p == '-'))
            exponentNegative = *p++ == '-';
        for (; p != end && isDigit(*p); ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), kExponentCap);
        if (exponentNegative)
            exponent = -exponent;
    }
    while (p != end && *p == ' ')
        ++p;
    if (p != end)
        notAFloat(text);

    int64_t scale = exponent - fractionDigits;
    while (canonical.size() > std::size_t(negative) && canonical.back() == '0') {
        canonical.pop_back();
        ++scale;
    }
    const int64_t significant = int64_t(canonical.size()) - negative;
    const long double zero = negative ? -0.0L : 0.0L;
    if (significant == 0)
        return zero;
    const int64_t magnitude = significant + scale;
    if (magnitude > kOverflowMagnitude)
        notAFloat(text);
    if (magnitude < kZeroMagnitude)
        return zero;

    canonical += 'e';
    canonical += std::to_string(scale);
    const long double value = parseCanonical(canonical.c_str());
    if (std::isinf(value))
        notAFloat(text);
    return value;
}

std::string formatResult(long double v, char separator) {
    if (v == 0)
        return "0";
    if (!std::isfinite(v))
        throw std::domain_error("formatResult: value is not finite");

    // "d.ddddddddddddddddde±x": the 18 digits rounded to nearest, ties to even.
    char printed[64];
    printExtended(printed, sizeof printed, std::fabs(v));
    char digits[18];
    int count = 0;
    const char* p = printed;
    for (; *p != 'e'; ++p)
        if (isDigit(*p) && count < 18)
            digits[count++] = *p;
    ++p;
    const bool exponentNegative = *p == '-';
    int exponent = 0;
    for (++p; isDigit(*p); ++p)
        exponent = exponent * 10 + (*p - '0');
    // Digits before the decimal point of 0.d1d2...d18 x 10^e.
    int e = (exponentNegative ? -exponent : exponent) + 1;

    const int n = std::min(e, 7);
    if (n < 0)
        return "0";
    // Round half up to n digits, with carry.
    char kept[7];
    std::copy(digits, digits + n, kept);
    int length = n;
    if (digits[n] >= '5') {
        int i = n - 1;
        while (i >= 0 && kept[i] == '9')
            kept[i--] = '0';
        if (i < 0) {
            kept[0] = '1';
            length = 1;
            ++e;
        } else {
            ++kept[i];
        }
    }
    while (length > 0 && kept[length - 1] == '0')
        --length;
    if (length == 0)
        return "0";

    std::string text = v < 0 ? "-" : "";
    if (e <= 7) {
        text.append(kept, length);
        text.append(e - length, '0');
    } else {
        text += kept[0];
        if (length > 1) {
            text += separator;
            text.append(kept + 1, length - 1);
        }
        text += 'E';
        text += std::to_string(e - 1);
    }
    return text;
}

float storeFloat(long double v) {
    if (std::fabs(v) >= kFloatOverflow)
        throw Error("Floating point overflow");
    return static_cast<float>(v);
}

long double compute(Operation op, float total, float operand) {
    const long double a = total;
    const long double b = operand;
    switch (op) {
    case opAdd:
        return a + b;
    case opSubtract:
        return a - b;
    case opMultiply:
        return a * b;
    case opDivide:
        if (b == 0)
            throw Error(a == 0 ? "Invalid floating point operation"
                               : "Floating point division by zero");
        return a / b;
    case opNone:
        break;
    }
    throw std::invalid_argument("compute: no operation");
}

} // namespace quillon
