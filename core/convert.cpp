/*
 * Parses integers by hand, one character at a time, so trailing characters, even a space, are
 * refused rather than ignored. Every rejection goes through invalidInteger, which quotes the whole
 * text, leading spaces included. fileTextToInt reuses textToInt and only replaces the quoted text
 * in its error.
 */
#include "core/convert.h"

#include "core/error.h"
#include "core/textdecode.h"

#include <cstdint>
#include <limits>

namespace quillon {

namespace {

[[noreturn]] void invalidInteger(const std::string& text) {
    throw InvalidInteger("'" + text + "' is not a valid integer value");
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

int32_t textToInt(const std::string& text) {
    size_t pos = 0;
    const size_t end = text.size();
    while (pos < end && text[pos] == ' ')
        ++pos;

    // The "$" must come first and takes no sign: both "-$10" and "$-1" are refused.
    if (pos < end && text[pos] == '$') {
        if (++pos == end)
            invalidInteger(text);
        uint64_t value = 0;
        for (; pos < end; ++pos) {
            const int digit = hexDigit(text[pos]);
            if (digit < 0)
                invalidInteger(text);
            value = value * 16 + static_cast<uint64_t>(digit);
            // Checked after each digit, so the 64-bit value stays below 2^36 and cannot wrap,
            // however long the text.
            if (value > std::numeric_limits<uint32_t>::max())
                invalidInteger(text);
        }
        // Hex is a bit pattern: $FFFFFFFF is -1.
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    }

    bool negative = false;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos == end)
        invalidInteger(text);
    // The loop lets 2147483648 through because "-2147483648" is valid; without a minus, the check
    // after the sign is applied refuses it.
    constexpr int64_t magnitudeLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t value = 0;
    for (; pos < end; ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9')
            invalidInteger(text);
        value = value * 10 + (c - '0');
        if (value > magnitudeLimit)
            invalidInteger(text);
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max())
        invalidInteger(text);
    return static_cast<int32_t>(value);
}

int32_t fileTextToInt(const std::string& bytes) {
    try {
        return textToInt(bytes);
    } catch (const InvalidInteger&) {
        invalidInteger(shownUtf8(bytes));
    }
}

std::string intToText(int32_t value) {
    return std::to_string(value);
}

} // namespace quillon
