#include "core/localtime.h"

namespace quillon {

bool localTime(std::time_t t, std::tm& local, long& offset) {
    if (::localtime_r(&t, &local) == nullptr)
        return false;
    offset = local.tm_gmtoff;
    return true;
}

} // namespace quillon
