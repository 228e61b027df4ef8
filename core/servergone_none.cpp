// Systems whose C library names no more of these than every system does.
#include "core/servergone.h"

namespace quillon {

bool serverGone(int) {
    return false;
}

} // namespace quillon
