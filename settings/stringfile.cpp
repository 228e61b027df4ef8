// Loading and saving of StringList, apart from its rules so those need no file layer.
// QSaveFile refuses to build after a macro named open, so it comes first.
#include <QSaveFile>

#include "settings/stringlist.h"

#include "core/error.h"

#include <QByteArray>
#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillon {

namespace {

QString filePath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

#ifdef Q_OS_UNIX
// The replacement is a new file; give it the old one's owner where we may, so saving as
// another user (root, say) does not take the file over. Only root may give a file away;
// anyone else just ends up owning the new one.
bool keepOwner(QSaveFile& file, const std::string& path) {
    struct stat old {};
    if (::stat(path.c_str(), &old) != 0)
        return false;
    if (old.st_uid == ::geteuid() && old.st_gid == ::getegid())
        return true;
    return ::fchown(file.handle(), old.st_uid, old.st_gid) == 0;
}

// QSaveFile flushes but ignores a failed sync; some filesystems only report a full
// disk there, and the old file must then stay.
bool syncedToDisk(QFileDevice& file) {
    return ::fsync(file.handle()) == 0 || errno == EINVAL || errno == ENOTSUP;
}
#endif

bool writeAll(QFileDevice& file, const std::string& text) {
    const auto size = static_cast<qint64>(text.size());
    bool written = file.write(text.data(), size) == size;
#ifdef Q_OS_UNIX
    written = written && syncedToDisk(file);
#endif
    return written;
}

// For a folder that lets the file be rewritten but not replaced, as a shared folder with
// the sticky bit does for a file of another user. Only a file that is there is opened,
// so nothing is created where new files are refused.
void writeInPlace(const std::string& path, const std::string& text) {
    QFile file(filePath(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::ExistingOnly |
                   QIODevice::Unbuffered))
        throw Error("Cannot create file " + path);
    if (!writeAll(file, text))
        throw Error("Stream write error");
}

} // namespace

void StringList::loadLines(const std::string& path) {
    QFile file(filePath(path));
    // Read whole, straight into the result: a buffered device would first fill a
    // buffer of its own.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw Error("Cannot open file " + path);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error("Stream read error");
    lines_ = splitLines(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void StringList::saveLines(const std::string& path) const {
    const std::string text = joinLines(lines_);
    // Written beside the target and renamed over it, so a failure at any point leaves
    // the old file whole. Following a symbolic link and keeping the permissions are
    // QSaveFile's own doing. A folder that takes no new files (mode 0555, say) gets the
    // file rewritten in place instead.
    QSaveFile file(filePath(path));
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Error("Cannot create file " + path);
#ifdef Q_OS_UNIX
    keepOwner(file, path);
#endif
    if (!writeAll(file, text)) {
        file.cancelWriting();
        throw Error("Stream write error");
    }
    if (!file.commit()) {
        // Everything was written, so only the final replacement can have failed.
        if (file.error() == QFileDevice::RenameError)
            writeInPlace(path, text);
        else
            throw Error("Stream write error");
    }
}

} // namespace quillon
