#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace quillon {

// Codes of the pending operator; the values are part of the calculator state.
enum Operation : int32_t { opNone = 0, opDivide = 1, opMultiply = 2, opSubtract = 3, opAdd = 4 };

// The arithmetic and rounding are exact as intended only where long double is the x87
// 80-bit format (64-bit significand). Elsewhere (MSVC, ARM64) the last digits may differ.
constexpr bool kExtendedPrecision = std::numeric_limits<long double>::digits == 64;

// Reads a display text: spaces, optional sign, digits with an optional separator, optional
// exponent (its digits may be absent), spaces. Throws Error
// "'<text>' is not a valid floating point value" when the text does not match or the value
// is beyond the long double range. Independent of the process locale.
long double readDisplay(const std::string& text, char separator);

// The display text of a result: a whole number of at most seven significant digits,
// rounded half away from zero, or "d.ddddddE<exp>" once the rounded magnitude reaches 10^7.
// Independent of the process locale; `separator` is used only in the scientific form.
std::string formatResult(long double v, char separator);

// Rounds to the nearest float, ties to even. Throws Error "Floating point overflow" when
// that is infinite; tiny values silently become denormal or zero.
float storeFloat(long double v);

// total op operand at long double precision. Throws Error "Floating point division by
// zero" for x / 0 and "Invalid floating point operation" for 0 / 0, so the result is
// always finite. `op` must not be opNone.
long double compute(Operation op, float total, float operand);

} // namespace quillon
