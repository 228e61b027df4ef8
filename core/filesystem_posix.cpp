// The file system of POSIX systems.
#include "core/filesystem.h"

#include "core/log.h"
#include "core/preallocate.h"
#include "core/readfile.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

namespace {

[[noreturn]] void fail(int err) {
    throw FileFault(static_cast<std::errc>(err), ioCodeFromErrno(err),
                    std::generic_category().message(err));
}

// ENOENT says nothing of which part of the path is missing; a missing folder on the
// way is the "no such path" case of the input/output messages.
[[noreturn]] void failOpen(int err, const std::string& path) {
    if (err == ENOENT) {
        struct stat info {};
        const std::string parent = folderOf(path);
        if (::stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            throw FileFault(std::errc::no_such_file_or_directory, 3,
                            std::generic_category().message(err));
    }
    fail(err);
}

FileStatus statusOf(const struct stat& info) {
    FileStatus status;
    status.regular = S_ISREG(info.st_mode);
    status.folder = S_ISDIR(info.st_mode);
    status.size = info.st_size;
    status.mode = info.st_mode & 07777;
    status.owner = info.st_uid;
    status.group = info.st_gid;
    status.device = info.st_dev;
    status.node = info.st_ino;
    return status;
}

// What an open descriptor is; closed, and the reason thrown, when it is no regular file.
struct stat checkRegular(int opened) {
    struct stat info {};
    int err = 0;
    if (::fstat(opened, &info) != 0)
        err = errno;
    else if (!S_ISREG(info.st_mode))
        err = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
    if (err != 0) {
        ::close(opened);
        fail(err);
    }
    return info;
}

int fd(FileSystem::Handle file) {
    return static_cast<int>(file);
}

class PosixFileSystem final : public FileSystem {
public:
    Handle open(const std::string& path, OpenFor how, unsigned mode) override {
        int flags = O_CLOEXEC | O_NOCTTY;
        switch (how) {
        case OpenFor::Read:
            flags |= O_RDONLY | O_NONBLOCK;
            break;
        case OpenFor::Write:
            flags |= O_RDWR | O_NONBLOCK;
            break;
        case OpenFor::Append:
            flags |= O_RDWR | O_APPEND | O_CREAT;
            break;
        case OpenFor::CreateNew:
            flags |= O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
            break;
        }
        if (how != OpenFor::CreateNew) {
            // Looked at before it is opened: opening a device or a FIFO may wait or act.
            struct stat info {};
            if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
                fail(S_ISDIR(info.st_mode) ? EISDIR : EACCES);
        }
        int opened = -1;
        do
            opened = ::open(path.c_str(), flags, static_cast<mode_t>(mode));
        while (opened < 0 && errno == EINTR);
        if (opened < 0)
            failOpen(errno, path);
        checkRegular(opened);
        return opened;
    }

    void close(Handle file) override {
        // A close interrupted by a signal has still released the descriptor on Linux.
        if (::close(fd(file)) != 0 && errno != EINTR)
            fail(errno);
    }

    FileStatus status(Handle file) override {
        struct stat info {};
        if (::fstat(fd(file), &info) != 0)
            fail(errno);
        return statusOf(info);
    }

    std::optional<FileStatus> status(const std::string& path) override {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0)
            return statusOf(info);
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        fail(errno);
    }

    std::size_t read(Handle file, char* to, std::size_t most, std::int64_t at) override {
        for (;;) {
            const ssize_t got = at < 0 ? ::read(fd(file), to, most)
                                       : ::pread(fd(file), to, most, static_cast<off_t>(at));
            if (got >= 0)
                return static_cast<std::size_t>(got);
            if (errno != EINTR)
                fail(errno);
        }
    }

    std::size_t write(Handle file, const char* from, std::size_t size, std::int64_t at) override {
        for (;;) {
            const ssize_t put = at < 0 ? ::write(fd(file), from, size)
                                       : ::pwrite(fd(file), from, size, static_cast<off_t>(at));
            if (put >= 0)
                return static_cast<std::size_t>(put);
            if (errno != EINTR)
                fail(errno);
        }
    }

    void sync(Handle file) override {
        // Some file systems report a full disk only here. Those that cannot sync at all
        // say EINVAL or ENOTSUP.
        if (::fsync(fd(file)) == 0)
            return;
        if (errno != EINVAL && errno != ENOTSUP)
            fail(errno);
        qCInfo(logFiles) << "A file system that cannot sync a file: passed over";
    }

    void truncate(Handle file, std::int64_t size) override {
        while (::ftruncate(fd(file), static_cast<off_t>(size)) != 0)
            if (errno != EINTR)
                fail(errno);
    }

    bool reserve(Handle file, std::int64_t size) override {
        const int err = preallocate(fd(file), size);
        if (err != 0 && err != EOPNOTSUPP)
            fail(err);
        return err == 0;
    }

    void keepOwnerAndMode(Handle file, const FileStatus& old) override {
        // Only root may give a file away; anyone else just ends up owning the new one.
        if ((old.owner != ::geteuid() || old.group != ::getegid()) &&
            ::fchown(fd(file), static_cast<uid_t>(old.owner), static_cast<gid_t>(old.group)) != 0) {
            if (errno != EPERM)
                fail(errno);
            qCInfo(logFiles) << "The replaced file's owner" << old.owner << "and group" << old.group
                             << "cannot be kept: the new file is ours";
        }
        if (::fchmod(fd(file), static_cast<mode_t>(old.mode)) != 0)
            fail(errno);
    }

    void checkWritable(const std::string& path) override {
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            fail(errno);
    }

    void rename(const std::string& from, const std::string& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0)
            fail(errno);
    }

    void remove(const std::string& path) override {
        if (::unlink(path.c_str()) != 0)
            fail(errno);
    }

    void syncFolder(const std::string& folder) override {
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0 && (errno == EACCES || errno == EPERM)) {
            // A folder the user may write but not read cannot be opened to be synced;
            // syncing every file system makes its new names last all the same.
            qCInfo(logFiles).noquote() << "Cannot open" << QString::fromStdString(folder)
                                       << "to sync it: every file system is synced";
            ::sync();
            return;
        }
        if (dir < 0)
            fail(errno);
        const int err = ::fsync(dir) == 0 ? 0 : errno;
        ::close(dir);
        if (err == EINVAL || err == ENOTSUP)
            qCInfo(logFiles).noquote() << "A file system that cannot sync"
                                       << QString::fromStdString(folder) << ": passed over";
        else if (err != 0)
            fail(err);
    }

    std::string linkTarget(const std::string& path) override {
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode))
            return path;
        char* real = ::realpath(path.c_str(), nullptr);
        if (real == nullptr) {
            qCInfo(logFiles).noquote() << "The link" << QString::fromStdString(path)
                                       << "names no file: the link itself is replaced";
            return path;
        }
        std::string target(real);
        ::free(real);
        return target;
    }

    std::vector<std::string> list(const std::string& folder) override {
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr)
            fail(errno);
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir))
            names.emplace_back(entry->d_name);
        ::closedir(dir);
        return names;
    }

    long processId() override { return static_cast<long>(::getpid()); }

    bool processEnded(long pid) override {
        return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    }

    Lock lock(const std::string& path, bool create) override {
        // The file itself is locked, and looked at again once it is: a copy that
        // replaced it meanwhile leaves the lock on a file no longer there.
        for (int attempt = 0;; ++attempt) {
            Lock held;
            // Looked at first, as open() does: a device or a FIFO is not opened at all.
            struct stat before {};
            if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode))
                fail(S_ISDIR(before.st_mode) ? EISDIR : EACCES);
            int opened = -1;
            do
                opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
            while (opened < 0 && errno == EINTR);
            if (opened < 0 && errno == ENOENT && create) {
                opened =
                    ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
                // Made meanwhile by another copy; a link to nowhere stays "there" for ever.
                if (opened < 0 && errno == EEXIST && attempt < 5)
                    continue;
                held.made = opened >= 0;
            }
            if (opened < 0)
                failOpen(errno, path);
            const struct stat info = checkRegular(opened);
            while (::flock(opened, LOCK_EX) != 0) {
                if (errno != EINTR) {
                    const int err = errno;
                    ::close(opened);
                    fail(err);
                }
            }
            struct stat now {};
            if (::stat(path.c_str(), &now) == 0 && now.st_dev == info.st_dev &&
                now.st_ino == info.st_ino) {
                held.handle = opened;
                return held;
            }
            ::close(opened);
        }
    }

    void unlock(Lock& lock) override {
        if (lock.handle < 0)
            return;
        const int was = fd(lock.handle);
        lock.handle = -1;
        ::close(was);
    }
};

} // namespace

const char* const kPathSeparators = "/";
const char kNativeSeparator = '/';

FileSystem& systemFileSystem() {
    static PosixFileSystem system;
    return system;
}

} // namespace quillon
