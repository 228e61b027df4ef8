#include "core/localtime.h"

namespace quillon {

bool localTime(std::time_t t, std::tm& local, long& offset) {
    if (::localtime_s(&local, &t) != 0)
        return false;
    offset = static_cast<long>(::_mkgmtime(&local) - t);
    return true;
}

} // namespace quillon
