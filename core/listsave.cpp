// The list files' lock and replacement; the rules of the edit live in listedit.cpp.
#include "core/listedit.h"

#include "core/datafile.h"

#include <QByteArray>
#include <QFile>
#include <QLockFile>
#include <QLoggingCategory>

namespace quillon {

namespace {
// Off unless QT_LOGGING_RULES turns it on, as the program's other quiet fallbacks.
Q_LOGGING_CATEGORY(lcListFiles, "quillon.files", QtCriticalMsg)

// Long enough for another copy's save of a large list on a slow disk.
constexpr int kLockWaitMs = 10000;
} // namespace

void replaceLocked(const std::string& path,
                   const std::function<std::string(const std::string& now)>& make) {
    QLockFile lock(QFile::decodeName(QByteArray::fromStdString(path + ".lock")));
    if (!lock.tryLock(kLockWaitMs)) {
        // A folder that takes no new file takes no lock either; the save rewrites the
        // file in place there, unlocked as every save in such a folder is.
        if (lock.error() != QLockFile::PermissionError)
            throw Error("Cannot lock file " + path + ": another copy of Quillon holds it");
        qCWarning(lcListFiles, "no lock beside %s: the folder refuses new files", path.c_str());
    }
    const std::string now = readDataFile(path);
    saveFile(path, make(now), InPlace::Allowed);
}

} // namespace quillon
