#pragma once

#include <cstdint>
#include <string>

namespace quillon {

// Decimal with an optional sign, or "$" and up to FFFFFFFF in hex, after leading spaces;
// anything else throws "'text' is not a valid integer value".
int32_t textToInt(const std::string& text);
std::string intToText(int32_t value);

} // namespace quillon
