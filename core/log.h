#pragma once

#include <QLoggingCategory>

namespace quillon {

// What the rules do quietly with files, off unless QT_LOGGING_RULES turns it on
// ("quillon.files=true"), as the platform's categories (platform/log.h):
//   quillon.files  a file system without locks, a folder that cannot be listed for stale
//                  temporary files, old bytes that could not be put back
Q_DECLARE_LOGGING_CATEGORY(logFiles)

} // namespace quillon
