// Windows has no X server to look for.
#include "platform/windowsystem.h"

namespace quillon {

bool xServerReachable(const char*, const char*) {
    return false;
}

} // namespace quillon
