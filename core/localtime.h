#pragma once

#include <ctime>

namespace quillon {

// `t` in the local time zone, and that zone's offset from UTC at `t` in seconds (east
// positive); false when the system cannot convert it.
bool localTime(std::time_t t, std::tm& local, long& offset);

} // namespace quillon
