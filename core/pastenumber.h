#pragma once

#include "core/calculator.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quillon {

// The digit and decimal keys that type a pasted text, when the text is a plain number:
// digits with at most one decimal mark ("." or the user's separator), white space
// around them, and thousands separators between groups of three digits before the mark
// (spaces, apostrophes, or whichever of "." and "," is not the mark). `group` is the
// user's own thousands separator, when it is "." or ","; 0 otherwise. A text that is
// digits in groups of exactly three after a first group of one to three, joined by that
// separator, is a whole number ("1.500" under a German locale); otherwise, when one "."
// or "," could be either, it is the decimal mark. Nothing otherwise: signs, exponents,
// letters and every other text are refused. The text is UTF-8.
std::optional<std::vector<Calculator::Key>> pastedKeys(std::string_view text, char separator,
                                                       char group);

} // namespace quillon
