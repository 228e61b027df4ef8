#include "core/error.h"
#include "core/numbers.h"
#include "fuzz/check.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// A formatted value must read back and format to the same text.
void checkRoundTrip(long double value, char separator) {
    const std::string text = quillon::formatResult(value, separator);
    long double again = 0;
    try {
        again = quillon::readDisplay(text, separator);
    } catch (const quillon::Error&) {
        std::fprintf(stderr, "formatted text '%s' does not read\n", text.c_str());
        QUILLON_CHECK(false);
    }
    QUILLON_CHECK(quillon::formatResult(again, separator) == text);
}

} // namespace

// The first byte picks the separator; the rest is the display text. The same bytes, where
// there are enough, also make a value straight from a significand and a binary exponent,
// so round trips are tried on values no text reaches easily.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const char separator = (data[0] & 1) ? ',' : '.';
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        const long double value = quillon::readDisplay(text, separator);
        QUILLON_CHECK(std::isfinite(value));
        checkRoundTrip(value, separator);
    } catch (const quillon::Error& e) {
        // what() ends at the first NUL of the text.
        const std::string expected = "'" + text + "' is not a valid floating point value";
        QUILLON_CHECK(std::string(e.what()) == expected.c_str());
    }

    if (size >= 1 + sizeof(uint64_t) + sizeof(int16_t)) {
        uint64_t significand = 0;
        int16_t exponent = 0;
        std::memcpy(&significand, data + 1, sizeof significand);
        std::memcpy(&exponent, data + 1 + sizeof significand, sizeof exponent);
        long double value = std::ldexp(static_cast<long double>(significand), exponent);
        if (data[0] & 2)
            value = -value;
        if (std::isfinite(value))
            checkRoundTrip(value, separator);
    }
    return 0;
}
