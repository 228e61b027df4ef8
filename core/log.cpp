#include "core/log.h"

namespace quillon {

// Critical as the least severity shown: warnings and notes stay off by default.
Q_LOGGING_CATEGORY(logFiles, "quillon.files", QtCriticalMsg)

} // namespace quillon
