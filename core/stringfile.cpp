// Loading and saving of StringList, apart from its rules so those need no file layer.
#ifdef _WIN32
// QSaveFile refuses to build after a macro named open, so it comes first.
#include <QSaveFile>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#endif

#include "core/stringlist.h"

#include "core/datafile.h"
#include "core/descriptor.h"
#include "core/error.h"
#include "core/readfile.h"

#ifndef _WIN32
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#endif

namespace quillon {

std::string readDataFile(const std::string& path) {
    try {
        return readWholeFile(path);
    } catch (const OpenError&) {
        throw Error("Cannot open file " + path);
    } catch (const FileTooLarge&) {
        throw Error("File too large: " + path + " (over 64 MiB)");
    } catch (const IoError&) {
        throw Error("Stream read error");
    }
}

void StringList::loadLines(const std::string& path) {
    lines_ = splitLines(readDataFile(path));
}

void StringList::saveLines(const std::string& path) const {
    saveFile(path, joinLines(lines_), InPlace::Allowed);
}

namespace {

// Empty lines, `size` bytes of them, which every reader of these files passes over: they
// stand in for the old text's tail while a file is rewritten in place.
std::string emptyLines(std::size_t size) {
    std::string lines;
    lines.reserve(size);
    if (size % 2 != 0)
        lines += '\n';
    while (lines.size() < size)
        lines += "\r\n";
    return lines;
}

} // namespace

#ifdef _WIN32

namespace {

// Names are UTF-8, whatever the system's code page.
QString filePath(const std::string& path) {
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

bool writeAt(QFile& file, qint64 offset, const std::string& bytes) {
    const auto size = static_cast<qint64>(bytes.size());
    return file.seek(offset) && file.write(bytes.data(), size) == size;
}

// For a folder that lets the file be rewritten but takes no new files. The old text stays
// whole until the one write of the new text over it, which is padded to the old length.
void writeInPlace(const std::string& path, const std::string& text) {
    QFile file(filePath(path));
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        throw Error("Cannot create file " + path);
    const qint64 oldSize = file.size();
    const auto newSize = static_cast<qint64>(text.size());
    if (newSize > oldSize &&
        !writeAt(file, oldSize, emptyLines(static_cast<std::size_t>(newSize - oldSize)))) {
        file.resize(oldSize);
        throw Error("Stream write error");
    }
    std::string padded = text;
    if (newSize < oldSize)
        padded += emptyLines(static_cast<std::size_t>(oldSize - newSize));
    if (!writeAt(file, 0, padded) || (newSize < oldSize && !file.resize(newSize)))
        throw Error("Stream write error");
}

} // namespace

void saveFile(const std::string& path, const std::string& text, InPlace inPlace) {
    // A read-only file stays as it is, which a rename over it would not see to.
    const QFileInfo target(filePath(path));
    if (target.exists() && !target.isWritable())
        throw Error("Cannot create file " + path);
    // Written beside the target and renamed over it, so a failure at any point leaves
    // the old file whole.
    QSaveFile file(filePath(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (inPlace == InPlace::Refused || !QFile::exists(filePath(path)))
            throw Error("Cannot create file " + path);
        writeInPlace(path, text);
        return;
    }
    const auto size = static_cast<qint64>(text.size());
    if (file.write(text.data(), size) != size) {
        file.cancelWriting();
        throw Error("Stream write error");
    }
    // A file that another program holds open (an editor, a virus scan) cannot be
    // replaced; it is rewritten in place where that program shares writing, and refused
    // where it does not. The new file is gone by then.
    if (!file.commit()) {
        if (inPlace == InPlace::Refused)
            throw Error("Stream write error");
        writeInPlace(path, text);
    }
}

#else

namespace {

// A temporary file's name, removed when it goes out of scope unless released first.
class TemporaryName {
public:
    explicit TemporaryName(std::string path) : path_(std::move(path)) {}
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    ~TemporaryName() {
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    const char* path() const { return path_.c_str(); }
    // Nothing to remove: it was never made, is gone, or became the file.
    void release() { path_.clear(); }

private:
    std::string path_;
};

bool writeAt(int fd, const std::string& bytes, off_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Some filesystems only report a full disk here. Those that cannot sync at all say
// EINVAL or ENOTSUP, which is no failure of the save.
bool synced(int fd) {
    return ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
}

// The replacement is a new file; give it the old one's owner where we may, so saving as
// another user (root, say) does not take the file over. Only root may give a file away;
// anyone else just ends up owning the new one.
bool keepOwner(int fd, const struct stat& old) {
    if (old.st_uid == ::geteuid() && old.st_gid == ::getegid())
        return true;
    return ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

bool refusedForPermission(int err) {
    return err == EACCES || err == EPERM;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a save replaces: a symbolic link is followed, so the link stays and its file
// gets the text.
std::string targetOf(const std::string& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
        return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return path;
    std::string target(real);
    ::free(real);
    return target;
}

// The temporary file of a save is named after the file and the saving process, as in
// "options.txt.1234.tmp", so a process killed in the middle of a save leaves a name
// that tells it is gone.
std::string temporaryName(const std::string& name, long pid) {
    return name + "." + std::to_string(pid) + ".tmp";
}

// Removes what saves killed before their rename left beside the file: the temporary
// files of processes that have ended. A name of a live process, or of one we may not
// signal, is left alone.
void removeStale(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const std::string prefix = name + ".";
    constexpr std::string_view suffix = ".tmp";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view found = entry->d_name;
        if (found.size() <= prefix.size() + suffix.size() || !found.starts_with(prefix) ||
            !found.ends_with(suffix))
            continue;
        const std::string_view digits =
            found.substr(prefix.size(), found.size() - prefix.size() - suffix.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// A new name in a folder lasts through a power cut only once the folder is synced. Some
// folders cannot be opened or synced; the save has happened all the same.
void syncFolder(const std::string& folder) {
    const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0)
        ::fsync(dir.fd);
}

// Room for the new length before a byte of the old text changes, so a full disk refuses
// the save with the file as it was.
bool makeRoom(int fd, off_t oldSize, off_t newSize) {
#ifdef __linux__
    // Reserved past the end, the size unchanged: a kill leaves the file as it was.
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, newSize) == 0)
        return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
#endif
    // Grown by empty lines instead, and cut back if the disk has no room for them.
    if (writeAt(fd, emptyLines(static_cast<std::size_t>(newSize - oldSize)), oldSize))
        return true;
    // Shrinking takes no room, so the old length comes back.
    if (::ftruncate(fd, oldSize) != 0) {
    }
    return false;
}

// For a folder that lets the file be rewritten but not replaced: one that takes no new
// files, or a shared folder with the sticky bit and a file of another user. A kill at
// any moment leaves the old text or the new one, followed at most by empty lines: room
// is made first, then the new text goes in one write over the old, padded with empty
// lines to the old length, and the padding is cut last.
void writeInPlace(const std::string& path, const std::string& target, const std::string& text) {
    // Only a file that is there is opened, so nothing is created where new files are
    // refused.
    Descriptor file(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        throw Error("Cannot create file " + path);
    const off_t oldSize = info.st_size;
    const auto newSize = static_cast<off_t>(text.size());
    if (newSize > oldSize && !makeRoom(file.fd, oldSize, newSize))
        throw Error("Stream write error");
    if (newSize >= oldSize) {
        if (!writeAt(file.fd, text, 0))
            throw Error("Stream write error");
    } else {
        if (!writeAt(file.fd, text + emptyLines(static_cast<std::size_t>(oldSize - newSize)), 0) ||
            ::ftruncate(file.fd, newSize) != 0)
            throw Error("Stream write error");
    }
    if (!synced(file.fd) || !file.close())
        throw Error("Stream write error");
}

} // namespace

void saveFile(const std::string& path, const std::string& text, InPlace inPlace) {
    const std::string target = targetOf(path);
    // A file the user may not write is refused, even where the folder would let it be
    // replaced.
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists &&
        (!S_ISREG(old.st_mode) || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0))
        throw Error("Cannot create file " + path);

    // Written beside the target, synced, and renamed over it, so a failure or a kill at
    // any point leaves the old file whole.
    const std::string folder = folderOf(target);
    removeStale(folder, nameOf(target));
    TemporaryName temporary{folder + "/" + temporaryName(nameOf(target), ::getpid())};
    // A replacement starts private and takes the old file's mode once it is ours; a new
    // file gets the usual mode under the user's umask.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
    const mode_t mode = exists ? 0600 : 0666;
    Descriptor file(::open(temporary.path(), flags, mode));
    if (file.fd < 0 && errno == EEXIST) {
        // Ours from an earlier save of this process, or of an ended one with our number.
        ::unlink(temporary.path());
        file.fd = ::open(temporary.path(), flags, mode);
    }
    if (file.fd < 0) {
        const int err = errno;
        temporary.release();
        // Only the folder's mode refusing new files; an immutable folder (EPERM) refuses
        // every change, and the file stays as it is.
        if (exists && err == EACCES && inPlace == InPlace::Allowed) {
            writeInPlace(path, target, text);
            return;
        }
        throw Error("Cannot create file " + path);
    }
    if (exists) {
        keepOwner(file.fd, old);
        ::fchmod(file.fd, old.st_mode & 07777);
    }
    if (!writeAt(file.fd, text, 0) || !synced(file.fd) || !file.close())
        throw Error("Stream write error");
    if (::rename(temporary.path(), target.c_str()) != 0) {
        const int err = errno;
        // Gone before the file is touched in place, so a kill then leaves no name behind.
        ::unlink(temporary.path());
        temporary.release();
        // Where the folder lets the file be rewritten but not replaced; any other failure
        // leaves the old file.
        if (!refusedForPermission(err))
            throw Error("Stream write error");
        if (inPlace == InPlace::Refused)
            throw Error("Cannot create file " + path);
        writeInPlace(path, target, text);
        return;
    }
    temporary.release();
    syncFolder(folder);
}

void syncFolderOf(const std::string& path) {
    syncFolder(folderOf(path));
}

#endif

} // namespace quillon
