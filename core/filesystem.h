#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace quillon {

// A call of the file system that failed: the condition the rules look at, the code the
// input/output messages are numbered by (a Windows system code, or the one
// ioCodeFromErrno gives), and the system's own wording of the reason.
class FileFault : public std::exception {
public:
    FileFault(std::errc condition, int ioCode, std::string reason)
        : condition_(condition), ioCode_(ioCode), reason_(std::move(reason)) {}
    std::errc condition() const { return condition_; }
    int ioCode() const { return ioCode_; }
    const std::string& reason() const { return reason_; }
    const char* what() const noexcept override { return reason_.c_str(); }

private:
    std::errc condition_;
    int ioCode_;
    std::string reason_;
};

// What the file system tells of a file.
struct FileStatus {
    bool regular = false; // a plain file (a link is followed)
    bool folder = false;
    std::int64_t size = 0;
    unsigned mode = 0;       // permission bits where the system has them
    std::uint64_t owner = 0; // user and group where the system has them
    std::uint64_t group = 0;
    std::uint64_t device = 0; // with `node`, which file it is: a replaced file has
    std::uint64_t node = 0;   // another pair
    bool sameFileAs(const FileStatus& other) const {
        return device == other.device && node == other.node;
    }
};

enum class OpenFor {
    Read,      // an existing file, for reading
    Write,     // an existing file, for reading and writing in place
    Append,    // for appending; made when missing
    CreateNew, // a new file that must not exist yet, for writing
};

// Every call the rules make of the operating system's files, so that they read the same
// on every system and a test can fail any call in turn. Each call throws FileFault;
// interrupted calls are retried inside. Names are UTF-8 on every system. The program
// has one, fileSystem(); filesystem_posix.cpp and filesystem_win.cpp make it.
class FileSystem {
public:
    using Handle = std::intptr_t;
    virtual ~FileSystem() = default;

    // Only a regular file, or a link to one, is opened for Read, Write and Append;
    // anything else is refused as EACCES (EISDIR for a folder), without waiting.
    virtual Handle open(const std::string& path, OpenFor how, unsigned mode) = 0;
    // Closes in every case; a failure is a write the system reports late.
    virtual void close(Handle file) = 0;
    virtual FileStatus status(Handle file) = 0;
    // Nothing for a name that is not there (a missing folder on the way included).
    virtual std::optional<FileStatus> status(const std::string& path) = 0;
    // Up to `most` bytes from `at`, or from where the last read ended when `at` is
    // negative; 0 at the end.
    virtual std::size_t read(Handle file, char* to, std::size_t most, std::int64_t at) = 0;
    // Writes at `at`, or at the end for a negative `at`; may write fewer bytes than given.
    virtual std::size_t write(Handle file, const char* from, std::size_t size, std::int64_t at) = 0;
    // To the disk; a file system that cannot sync at all is no failure.
    virtual void sync(Handle file) = 0;
    virtual void truncate(Handle file, std::int64_t size) = 0;
    // Room for `size` bytes without changing the size; false where the system has no
    // such call.
    virtual bool reserve(Handle file, std::int64_t size) = 0;
    // Gives a new file the owner (where we may) and the permission bits of `old`.
    virtual void keepOwnerAndMode(Handle file, const FileStatus& old) = 0;
    // Throws the system's reason when the user may not write the file (a read-only file,
    // or a file system mounted read-only).
    virtual void checkWritable(const std::string& path) = 0;
    // Replaces `to` by `from`.
    virtual void rename(const std::string& from, const std::string& to) = 0;
    virtual void remove(const std::string& path) = 0;
    // Makes the names of a folder last through a power cut, where the system needs that;
    // a folder the user may not read is made so by syncing every file system.
    virtual void syncFolder(const std::string& folder) = 0;
    // The file a link names, or the path itself.
    virtual std::string linkTarget(const std::string& path) = 0;
    // The names a folder holds.
    virtual std::vector<std::string> list(const std::string& folder) = 0;
    virtual long processId() = 0;
    // Whether the process has ended; false when that cannot be told.
    virtual bool processEnded(long pid) = 0;

    // An exclusive lock on a shared data file, held until unlock, that every copy of the
    // program takes before it changes the file. It waits as long as another copy holds
    // it, and survives the file's replacement: the next holder locks what replaced it.
    // With `create` a missing file is made empty first and `made` says so; without, a
    // missing file fails as ENOENT.
    struct Lock {
        Handle handle = -1;
        bool made = false;
    };
    virtual Lock lock(const std::string& path, bool create) = 0;
    virtual void unlock(Lock& lock) = 0;
};

// The file system the program uses: the system's own unless a test set another.
FileSystem& fileSystem();
// Sets the file system every later call uses; null gives back the system's own.
void useFileSystem(FileSystem* fileSystem);
// The system's own, for a test's file system to pass calls on to.
FileSystem& systemFileSystem();

// An open file closed when it goes out of scope unless closed by hand first.
class OpenFile {
public:
    OpenFile(const std::string& path, OpenFor how, unsigned mode = 0666)
        : fs_(fileSystem()), handle_(fs_.open(path, how, mode)) {}
    ~OpenFile() {
        if (handle_ >= 0) {
            try {
                fs_.close(handle_);
            } catch (const FileFault&) {
            }
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    FileSystem::Handle handle() const { return handle_; }
    void close() {
        const FileSystem::Handle was = handle_;
        handle_ = -1;
        fs_.close(was);
    }

private:
    FileSystem& fs_;
    FileSystem::Handle handle_;
};

// Writes all of `bytes` at `at`: a part written is followed by the rest; a write that
// takes nothing fails as a short write (ENOSPC, "wrote <n> of <size> bytes").
void writeAll(FileSystem::Handle file, const std::string& bytes, std::int64_t at);

// The characters that end a folder's name in a path: "/" and, on Windows, "\\" too.
extern const char* const kPathSeparators;
// The one the system writes: "\\" on Windows, "/" elsewhere.
extern const char kNativeSeparator;

// The folder that holds `path` ("." for a bare name) and the name within it.
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);

} // namespace quillon
