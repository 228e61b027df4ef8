#include "core/readfile.h"

#include "core/descriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillon {

namespace {

constexpr std::size_t kPieceSize = 64 * 1024;

} // namespace

FileTooLarge::FileTooLarge() : Error("File too large (over 64 MiB)") {}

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

namespace {

#ifdef _WIN32

// The name as UTF-16, so a folder outside the code page can be read; a name that is no
// UTF-8 is taken in the code page, as the narrow calls would.
std::wstring widePath(const std::string& path) {
    const int size = static_cast<int>(path.size());
    UINT page = CP_UTF8;
    DWORD flags = MB_ERR_INVALID_CHARS;
    int length = ::MultiByteToWideChar(page, flags, path.data(), size, nullptr, 0);
    if (length == 0) {
        page = CP_ACP;
        flags = 0;
        length = ::MultiByteToWideChar(page, flags, path.data(), size, nullptr, 0);
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (length > 0)
        ::MultiByteToWideChar(page, flags, path.data(), size, wide.data(), length);
    return wide;
}

// An open file that closes itself on the way out, whatever ends the read.
class InputFile {
public:
    explicit InputFile(const std::string& path) {
        // Others may read the file meanwhile but not write it.
        handle_ = ::CreateFileW(widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE)
            throw OpenError(static_cast<int>(::GetLastError()));
        LARGE_INTEGER size{};
        if (::GetFileType(handle_) != FILE_TYPE_DISK || !::GetFileSizeEx(handle_, &size)) {
            ::CloseHandle(handle_);
            throw OpenError(5);
        }
        if (size.QuadPart > kFileSizeLimit) {
            ::CloseHandle(handle_);
            throw FileTooLarge();
        }
        size_ = size.QuadPart;
    }
    ~InputFile() {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::int64_t size() const { return size_; }

    // Up to `most` bytes; 0 at the end of the file.
    std::size_t read(char* to, std::size_t most) {
        DWORD got = 0;
        if (!::ReadFile(handle_, to, static_cast<DWORD>(most), &got, nullptr))
            throw IoError(static_cast<int>(::GetLastError()));
        return counted(got);
    }

    void close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        if (!::CloseHandle(handle))
            throw IoError(static_cast<int>(::GetLastError()));
    }

private:
    std::size_t counted(std::size_t got) {
        // A file may grow while it is read, past the size it had when opened.
        total_ += static_cast<std::int64_t>(got);
        if (total_ > kFileSizeLimit)
            throw FileTooLarge();
        return got;
    }

    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::int64_t size_ = 0;
    std::int64_t total_ = 0;
};

#else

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

// An open file that closes itself on the way out, whatever ends the read.
class InputFile {
public:
    explicit InputFile(const std::string& path) {
        // Looked at before it is opened: opening a device may do something by itself.
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0)
            throw OpenError(openFailureCode(errno, path));
        if (!S_ISREG(info.st_mode))
            throw OpenError(5);
        // Non-blocking, so that whatever took the file's place meanwhile cannot make the
        // open wait; for a regular file it changes nothing but a mandatory lock's wait.
        do
            file_.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        while (file_.fd < 0 && errno == EINTR);
        if (file_.fd < 0)
            throw OpenError(openFailureCode(errno, path));
        if (::fstat(file_.fd, &info) != 0)
            throw OpenError(ioCodeFromErrno(errno));
        if (!S_ISREG(info.st_mode))
            throw OpenError(5);
        if (info.st_size > kFileSizeLimit)
            throw FileTooLarge();
        size_ = info.st_size;
    }

    std::int64_t size() const { return size_; }

    // Up to `most` bytes; 0 at the end of the file.
    std::size_t read(char* to, std::size_t most) {
        for (;;) {
            const ssize_t got = ::read(file_.fd, to, most);
            if (got >= 0)
                return counted(static_cast<std::size_t>(got));
            if (errno != EINTR)
                throw IoError(ioCodeFromErrno(errno));
        }
    }

    void close() {
        const int fd = file_.fd;
        file_.fd = -1;
        // A close interrupted by a signal has still released the descriptor on Linux, so
        // EINTR is not retried.
        if (::close(fd) != 0 && errno != EINTR)
            throw IoError(ioCodeFromErrno(errno));
    }

private:
    std::size_t counted(std::size_t got) {
        // A file may grow while it is read, and some (those of /proc) give more than
        // their size says.
        total_ += static_cast<std::int64_t>(got);
        if (total_ > kFileSizeLimit)
            throw FileTooLarge();
        return got;
    }

    Descriptor file_;
    std::int64_t size_ = 0;
    std::int64_t total_ = 0;
};

#endif

} // namespace

void readFilePieces(const std::string& path, const std::function<bool(std::string_view)>& piece) {
    InputFile file(path);
    // Not cleared first: a short file then touches only the pages it fills.
    const std::unique_ptr<char[]> buffer(new char[kPieceSize]);
    for (;;) {
        const std::size_t got = file.read(buffer.get(), kPieceSize);
        if (!piece(std::string_view(buffer.get(), got)) || got == 0)
            break;
    }
    file.close();
}

std::string readWholeFile(const std::string& path) {
    InputFile file(path);
    // One byte more than the size at opening, so the end is seen by the first read.
    std::string bytes(static_cast<std::size_t>(file.size()) + 1, '\0');
    std::size_t length = 0;
    for (;;) {
        // Reads stop one byte past the limit, so the buffer never needs more.
        if (length == bytes.size())
            bytes.resize(static_cast<std::size_t>(std::min<std::int64_t>(
                static_cast<std::int64_t>(bytes.size()) * 2, kFileSizeLimit + 1)));
        const std::size_t got = file.read(bytes.data() + length, bytes.size() - length);
        if (got == 0)
            break;
        length += got;
    }
    file.close();
    bytes.resize(length);
    return bytes;
}

std::string localPath(const std::string& fileName) {
#ifdef _WIN32
    return ".\\" + fileName;
#else
    return "./" + fileName;
#endif
}

} // namespace quillon
