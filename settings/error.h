#pragma once

#include <stdexcept>
#include <string>

namespace quillon {

// Every failure the program reports to the user; what() is the message shown in the
// error box, without the full stop the box may add.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that is no whole number, told apart so that a reader of many values can go on
// past one bad value.
class InvalidInteger : public Error {
public:
    using Error::Error;
};

} // namespace quillon
