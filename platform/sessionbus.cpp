/*
 * Joins the opener's thread before touching the environment, on destruction too.
 */
#include "platform/sessionbus.h"

namespace quillon {

SessionBusOpener::~SessionBusOpener() {
    wait();
}

void SessionBusOpener::wait() {
    if (thread_.joinable())
        thread_.join();
    restoreEnvironment();
}

} // namespace quillon
