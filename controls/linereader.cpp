#include "controls/linereader.h"

#include <cerrno>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillon {

namespace {

constexpr char cr = 13;
constexpr char lf = 10;
constexpr char ctrlZ = 26;
constexpr std::size_t chunkSize = 64 * 1024;

} // namespace

bool LineSplitter::feed(std::string_view bytes, std::vector<std::string>& lines) {
    std::size_t at = 0;
    while (at < bytes.size() && !ended_) {
        if (afterCr_) {
            afterCr_ = false;
            if (bytes[at] == lf) {
                ++at;
                continue;
            }
        }
        // Everything up to the next CR or Ctrl-Z belongs to the line, taken in one piece.
        std::size_t end = at;
        while (end < bytes.size() && bytes[end] != cr && bytes[end] != ctrlZ)
            ++end;
        if (end > at) {
            line_.append(bytes.data() + at, end - at);
            lineStarted_ = true;
        }
        if (end == bytes.size())
            break;
        if (bytes[end] == ctrlZ) {
            finish(lines);
        } else {
            lines.push_back(std::move(line_));
            line_.clear();
            lineStarted_ = false;
            afterCr_ = true;
        }
        at = end + 1;
    }
    return !ended_;
}

void LineSplitter::finish(std::vector<std::string>& lines) {
    if (ended_)
        return;
    // The end is tested before every line: only a line that has begun is kept.
    if (lineStarted_)
        lines.push_back(std::move(line_));
    line_.clear();
    lineStarted_ = false;
    ended_ = true;
}

std::vector<std::string> readTextLines(std::string_view bytes) {
    std::vector<std::string> lines;
    LineSplitter splitter;
    splitter.feed(bytes, lines);
    splitter.finish(lines);
    return lines;
}

int ioCodeFromErrno(int err) {
    // The Windows system error a user would meet in the same situation, so one table
    // of messages and numbers serves both systems.
    switch (err) {
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    // Windows refuses a folder, or any object that is no file, as access denied.
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENXIO:
    case ENODEV:
        return 5;
    case ENOMEM:
        return 8; // ERROR_NOT_ENOUGH_MEMORY
    case EIO:
        return 30; // ERROR_READ_FAULT
    case EAGAIN:
        return 33; // ERROR_LOCK_VIOLATION: a mandatory lock held by another program
    case EINVAL:
        return 87; // ERROR_INVALID_PARAMETER
    // A network file system whose server went away.
    case ENOTCONN:
    case ETIMEDOUT:
    case ECONNRESET:
    case ECONNABORTED:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ENOLINK:
#ifdef ESTALE
    case ESTALE:
#endif
#ifdef EHOSTDOWN
    case EHOSTDOWN:
#endif
#ifdef ECOMM
    case ECOMM:
#endif
#ifdef EREMOTEIO
    case EREMOTEIO:
#endif
        return 64; // ERROR_NETNAME_DELETED
    default:
        return 1000 + err;
    }
}

#ifdef _WIN32

void readTextFile(const std::string& path, std::vector<std::string>& lines) {
    // Others may read the file meanwhile but not write it.
    const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw IoError(static_cast<int>(::GetLastError()));
    LineSplitter splitter;
    // Not cleared first: a short file then touches only the pages it fills.
    const std::unique_ptr<char[]> buffer(new char[chunkSize]);
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file, buffer.get(), static_cast<DWORD>(chunkSize), &got, nullptr)) {
            const int code = static_cast<int>(::GetLastError());
            ::CloseHandle(file);
            throw IoError(code);
        }
        if (got == 0) {
            splitter.finish(lines);
            break;
        }
        if (!splitter.feed(std::string_view(buffer.get(), got), lines))
            break;
    }
    if (!::CloseHandle(file))
        throw IoError(static_cast<int>(::GetLastError()));
}

#else

namespace {

// ENOENT says nothing of which part of the path is missing; a missing folder on the
// way is the "no such path" case.
int openFailureCode(int err, const std::string& path) {
    if (err != ENOENT)
        return ioCodeFromErrno(err);
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return 2;
    const std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat info {};
    if (::stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return 3;
    return 2;
}

} // namespace

void readTextFile(const std::string& path, std::vector<std::string>& lines) {
    int fd = -1;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw IoError(openFailureCode(errno, path));

    LineSplitter splitter;
    // Not cleared first: a short file then touches only the pages it fills.
    const std::unique_ptr<char[]> buffer(new char[chunkSize]);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.get(), chunkSize);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int code = ioCodeFromErrno(errno);
            ::close(fd);
            throw IoError(code);
        }
        if (got == 0) {
            splitter.finish(lines);
            break;
        }
        if (!splitter.feed(std::string_view(buffer.get(), static_cast<std::size_t>(got)), lines))
            break;
    }
    // A close interrupted by a signal has still released the descriptor on Linux, so
    // EINTR is not retried.
    if (::close(fd) != 0 && errno != EINTR)
        throw IoError(ioCodeFromErrno(errno));
}

#endif

} // namespace quillon
