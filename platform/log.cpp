#include "platform/log.h"

namespace quillon {

// Critical as the least severity shown: warnings and notes stay off by default.
Q_LOGGING_CATEGORY(logPlatform, "quillon.platform", QtCriticalMsg)
Q_LOGGING_CATEGORY(logWindow, "quillon.window", QtCriticalMsg)
Q_LOGGING_CATEGORY(logKeys, "quillon.keys", QtCriticalMsg)
Q_LOGGING_CATEGORY(logFonts, "quillon.fonts", QtCriticalMsg)

} // namespace quillon
