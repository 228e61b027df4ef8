#pragma once

#include <cstdint>
#include <string>

namespace quillon {

// Decimal with an optional sign, or "$" and up to FFFFFFFF in hex, after leading spaces;
// anything else throws "'text' is not a valid integer value".
int32_t textToInt(const std::string& text);
// The same for a value as a file holds it: the message quotes it as the program shows that
// file's text, in UTF-8 as every message is.
int32_t fileTextToInt(const std::string& bytes);
std::string intToText(int32_t value);

} // namespace quillon
