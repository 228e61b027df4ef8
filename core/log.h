#pragma once

#include <QLoggingCategory>

namespace quillon {

// What the rules do quietly with files, off unless QT_LOGGING_RULES turns it on
// ("quillon.files=true"), as the platform's categories (platform/log.h):
//   quillon.files  a file system without locks, a folder that cannot be listed for stale
//                  temporary files or one that cannot be removed, old bytes that could
//                  not be put back, a torn tape line left, a tape failure not reported
Q_DECLARE_LOGGING_CATEGORY(logFiles)

} // namespace quillon
