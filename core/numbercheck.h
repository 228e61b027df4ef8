#pragma once

#include <string>

namespace quillon {

struct NumberCheck {
    bool valid;
    double value; // 0 when not valid
};

// Reads a whole field text as a number: spaces, optional sign, digits with an optional
// separator and more digits (at least one digit or the separator), an optional exponent
// whose digits may be missing, spaces. Exponent digits are taken only while the exponent
// read so far is below 500, so leading zeros never count and "1e-5000" fails while
// "1e-4999" reads. The value is rounded to 40 significant bits, halves away from zero;
// a magnitude of 2^127 or more after that fails, one below 2^-128 reads as 0.
// Independent of the process locale.
NumberCheck checkNumber(const std::string& text, char separator);

} // namespace quillon
