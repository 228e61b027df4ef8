#pragma once

#include <QLoggingCategory>

namespace quillon {

// What the rules do quietly with files, off unless QT_LOGGING_RULES turns it on
// ("quillon.files=true"), as the platform's categories (platform/log.h):
//   quillon.files  a file system without locks, a folder that cannot be listed for stale
//                  temporary files, old bytes that could not be put back, a temporary
//                  file or a torn part that could not be removed, a file system that
//                  cannot sync, an owner that cannot be kept, a link to nowhere, an
//                  option whose stored text is no whole number, a kept tape's failure
//                  that could not be reported
Q_DECLARE_LOGGING_CATEGORY(logFiles)

} // namespace quillon
