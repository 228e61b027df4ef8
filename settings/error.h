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

} // namespace quillon
