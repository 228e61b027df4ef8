// Without Qt D-Bus, or without the platform interface the start-up id is handed over
// by, Qt opens the session bus alone: no thread, and the environment stays as it is.
#include "platform/sessionbus.h"

namespace quillon {

SessionBusOpener::SessionBusOpener(int, const char* const*, const char*, std::function<void()>) {}

void SessionBusOpener::restoreEnvironment() {}

} // namespace quillon
