/*
 * Turns one up or down step on a field's text into a new position and, if the number changed, new
 * text. stepSpin parses with wholeNumber, then steps from the position when there is no number, in
 * 64-bit arithmetic up to kExactDigits digits, and on the decimal string through lessOne beyond
 * that.
 */
#include "core/spinstep.h"

#include <algorithm>

namespace quillon {

namespace {

// A number of more digits than this may not fit 64 bits; it is stepped as its digits.
constexpr std::size_t kExactDigits = 18;

struct WholeNumber {
    bool negative = false;
    std::string digits; // without leading zeros; "0" for zero
};

std::optional<WholeNumber> wholeNumber(std::string_view text) {
    const auto space = [](char c) { return c == ' '; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    WholeNumber number;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        number.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    // For "000" the search gives npos, so the minimum keeps the last zero; "007" becomes "7".
    const std::size_t first = std::min(text.find_first_not_of('0'), text.size() - 1);
    number.digits = std::string(text.substr(first));
    if (number.digits == "0")
        number.negative = false;
    return number;
}

// The magnitude less one, of a number of many digits (never zero).
std::string lessOne(std::string digits) {
    std::size_t i = digits.size();
    // Borrows leftward: "1000" turns into "0999", and the leading zero is cut below.
    while (i-- > 0) {
        if (digits[i] != '0') {
            --digits[i];
            break;
        }
        digits[i] = '9';
    }
    const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
    return digits.substr(first);
}

} // namespace

SpinStep stepSpin(std::string_view fieldText, int32_t position, int32_t min, int32_t max, bool up) {
    // std::clamp needs its low bound no higher than its high one.
    max = std::max(min, max);
    const int64_t delta = up ? 1 : -1;
    const std::optional<WholeNumber> number = wholeNumber(fieldText);
    if (!number) {
        const int32_t from = std::clamp(position, min, max);
        // Added in 64 bits, so a step up from the largest int32_t cannot overflow before the
        // clamp.
        const auto next = static_cast<int32_t>(std::clamp<int64_t>(from + delta, min, max));
        if (next == from)
            return {from, std::nullopt};
        return {next, std::to_string(next)};
    }
    if (number->digits.size() > kExactDigits) {
        // Far outside the range: toward it is toward zero.
        const bool toward = number->negative == up;
        const int32_t end = number->negative ? min : max;
        if (!toward)
            return {end, std::nullopt};
        return {end, (number->negative ? "-" : "") + lessOne(number->digits)};
    }
    const int64_t value = (number->negative ? -1 : 1) * std::stoll(number->digits);
    // With a range of 0 to 10, 15 steps down to 14 with position 10, while 15 up and 10 up change
    // nothing.
    int64_t next = value + delta;
    if (value >= min && value <= max)
        next = std::clamp<int64_t>(next, min, max);
    else if ((value > max && up) || (value < min && !up))
        next = value; // never away from the range
    const auto clamped = static_cast<int32_t>(std::clamp<int64_t>(next, min, max));
    if (next == value)
        return {clamped, std::nullopt};
    return {clamped, std::to_string(next)};
}

} // namespace quillon
