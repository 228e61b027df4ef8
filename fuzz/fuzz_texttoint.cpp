/*
 * Feeds arbitrary bytes to textToInt: a rejection must carry the exact error message, and an
 * accepted value must survive printing and a second parse.
 */
#include "core/convert.h"
#include "core/error.h"
#include "fuzz/check.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t value = 0;
    try {
        value = quillon::textToInt(text);
    } catch (const quillon::Error& e) {
        // what() ends at the first NUL of the text.
        const std::string expected = "'" + text + "' is not a valid integer value";
        QUILLON_CHECK(std::string(e.what()) == expected.c_str());
        return 0;
    }
    const std::string printed = quillon::intToText(value);
    // Outside the try, so an Error thrown on reparsing escapes instead of passing as a rejection.
    QUILLON_CHECK(quillon::textToInt(printed) == value);
    return 0;
}
