/*
 * Matches an errno against four Linux codes for stale handles and remote failures.
 */
#include "core/servergone.h"

#include <cerrno>

namespace quillon {

bool serverGone(int err) {
    return err == ESTALE || err == EHOSTDOWN || err == ECOMM || err == EREMOTEIO;
}

} // namespace quillon
