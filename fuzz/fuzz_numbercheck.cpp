#include "core/error.h"
#include "core/numbercheck.h"
#include "core/numbers.h"
#include "fuzz/check.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

// The first byte picks the separator; the rest is the field text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const char separator = (data[0] & 1) ? ',' : '.';
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const quillon::NumberCheck check = quillon::checkNumber(text, separator);
    if (!check.valid) {
        QUILLON_CHECK(check.value == 0);
        return 0;
    }
    QUILLON_CHECK(std::isfinite(check.value));
    QUILLON_CHECK(std::fabs(check.value) < 0x1p127);
    // What the field accepts, the calculator's reader accepts too.
    try {
        quillon::readDisplay(text, separator);
    } catch (const quillon::Error&) {
        QUILLON_CHECK(false);
    }
    return 0;
}
