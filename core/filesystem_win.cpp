// The file system of Windows: the wide-character calls alone, every name turned from
// UTF-8 to UTF-16 and back, so no name passes through a code page.
#include "core/filesystem.h"

#include <algorithm>

#include <windows.h>

namespace quillon {

namespace {

// Measures first, then converts into a string of exactly that length. The size is passed
// explicitly, so no terminator is counted: the two UTF-8 bytes of "é" give length 1. An empty path
// must leave early, because MultiByteToWideChar treats a size of 0 as an error.
std::wstring wide(const std::string& path) {
    if (path.empty())
        return {};
    const int size = static_cast<int>(path.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, path.data(), size, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, path.data(), size, result.data(), length);
    return result;
}

// The size -1 makes the call read up to the terminator and count it, so L"ab" gives length 3 and a
// string of 2. Length 1 is an empty name and 0 a failed conversion; both give an empty string.
std::string narrow(const wchar_t* name) {
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    // The second call is given the full length and writes its NUL onto the string's own
    // terminator, which may be overwritten with that value alone.
    std::string result(static_cast<std::size_t>(length - 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, name, -1, result.data(), length, nullptr, nullptr);
    return result;
}

// Maps the system's codes to portable conditions. The mapping loses detail, so fail passes the raw
// code along beside it.
std::errc conditionOf(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    // A name Windows cannot accept can belong to no file, so it counts as a missing one.
    case ERROR_INVALID_NAME:
        return std::errc::no_such_file_or_directory;
    case ERROR_ACCESS_DENIED:
    // Another program has the file open in a way that excludes this one.
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return std::errc::permission_denied;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return std::errc::file_exists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::errc::no_space_on_device;
    case ERROR_LOCK_VIOLATION:
        return std::errc::no_lock_available;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
        return std::errc::not_supported;
    default:
        return std::errc::io_error;
    }
}

// The system's own wording, without the full stop and line break it ends with.
std::string reasonOf(DWORD code) {
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address in
    // `text`, hence the cast of a pointer to the pointer. Inserts are ignored because no arguments
    // are passed for them.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0 || text == nullptr)
        return "system error " + std::to_string(code);
    // narrow copies the text, so the system's buffer can be freed before the trimming.
    std::string reason = narrow(text);
    ::LocalFree(text);
    // "Access is denied.\r\n" becomes "Access is denied".
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == '.' || reason.back() == ' '))
        reason.pop_back();
    return reason;
}

[[noreturn]] void fail(DWORD code) {
    throw FileFault(conditionOf(code), static_cast<int>(code), reasonOf(code));
}

// To be called straight after the failing call, since another system call in between may replace
// the last error.
[[noreturn]] void failLast() {
    fail(::GetLastError());
}

HANDLE handleOf(FileSystem::Handle file) {
    return reinterpret_cast<HANDLE>(file);
}

// INVALID_HANDLE_VALUE becomes -1 here, in line with unlock, which takes a negative handle as
// none.
FileSystem::Handle fromHandle(HANDLE handle) {
    return reinterpret_cast<FileSystem::Handle>(handle);
}

// The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. High 1
// and low 5 give 4294967301.
std::uint64_t joined(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// Throws when the handle cannot be queried and leaves it open; the caller still has to close it.
FileStatus statusOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info))
        failLast();
    FileStatus status;
    status.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    status.regular = !status.folder;
    status.size = static_cast<std::int64_t>(joined(info.nFileSizeHigh, info.nFileSizeLow));
    // Only the read-only attribute is looked at, so the mode is one of two values, the same for
    // owner, group and others.
    status.mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
    // The volume's serial number and the file's index on that volume together tell whether two
    // handles mean the same file.
    status.device = info.dwVolumeSerialNumber;
    status.node = joined(info.nFileIndexHigh, info.nFileIndexLow);
    return status;
}

// Splits an offset into the two halves ReadFile and WriteFile expect: 4294967301 gives Offset 5
// and OffsetHigh 1. The files are opened without FILE_FLAG_OVERLAPPED, so the calls still wait
// until they are done.
OVERLAPPED at(std::int64_t offset) {
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xffffffffu);
    place.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return place;
}

class WindowsFileSystem final : public FileSystem {
public:
    Handle open(const std::string& path, OpenFor how, unsigned mode) override {
        DWORD access = GENERIC_READ;
        // Others may read the file meanwhile, and write it where appending is shared.
        DWORD share = FILE_SHARE_READ;
        DWORD disposition = OPEN_EXISTING;
        DWORD attributes = FILE_ATTRIBUTE_NORMAL;
        switch (how) {
        // With reading alone shared, this open fails with a sharing violation while a writer has
        // the file, and a writer cannot open it until the reader closes it.
        case OpenFor::Read:
            break;
        case OpenFor::Write:
            access |= GENERIC_WRITE;
            share |= FILE_SHARE_WRITE;
            break;
        case OpenFor::Append:
            access |= GENERIC_WRITE;
            share |= FILE_SHARE_WRITE | FILE_SHARE_DELETE;
            // Appending makes a missing file, where reading and writing require one.
            disposition = OPEN_ALWAYS;
            break;
        case OpenFor::CreateNew:
            access = GENERIC_WRITE;
            // Nobody else can open the new file until this handle is closed. CREATE_NEW fails on
            // an existing name, so of two programs making the same file one gets file_exists.
            share = 0;
            disposition = CREATE_NEW;
            // `mode` matters here alone: without a write bit, as in 0444, the file becomes
            // read-only. The attribute binds later opens, so this handle can still write.
            if ((mode & 0222) == 0)
                attributes = FILE_ATTRIBUTE_READONLY;
            break;
        }
        const HANDLE file = ::CreateFileW(wide(path).c_str(), access, share, nullptr, disposition,
                                          attributes, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            failLast();
        // A device or a pipe is refused as Windows refuses a folder.
        if (::GetFileType(file) != FILE_TYPE_DISK) {
            ::CloseHandle(file);
            // The code is given outright, because the open itself succeeded and left no error that
            // would describe the refusal.
            fail(ERROR_ACCESS_DENIED);
        }
        return fromHandle(file);
    }

    void close(Handle file) override {
        if (!::CloseHandle(handleOf(file)))
            failLast();
    }

    FileStatus status(Handle file) override { return statusOf(handleOf(file)); }

    std::optional<FileStatus> status(const std::string& path) override {
        // Asking for attributes alone does not clash with the sharing modes of other programs, and
        // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder.
        const HANDLE file =
            ::CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD code = ::GetLastError();
            // Just these two codes mean that nothing is there. Anything else, a malformed name
            // included, is thrown.
            if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
                return std::nullopt;
            fail(code);
        }
        // The handle has to be closed on both ways out, since statusOf may throw.
        try {
            FileStatus status = statusOf(file);
            ::CloseHandle(file);
            return status;
        } catch (const FileFault&) {
            ::CloseHandle(file);
            throw;
        }
    }

    std::size_t read(Handle file, char* to, std::size_t most, std::int64_t offset) override {
        DWORD got = 0;
        OVERLAPPED place = at(offset);
        // The system call counts in 32 bits, so one call takes at most 1 GiB. A caller asking for
        // 3 GiB gets 1 GiB or less and has to ask again.
        const DWORD size = static_cast<DWORD>(std::min<std::size_t>(most, 1u << 30));
        // A negative offset reads at the handle's current position instead of a given one.
        if (!::ReadFile(handleOf(file), to, size, &got, offset < 0 ? nullptr : &place)) {
            const DWORD code = ::GetLastError();
            // Reading at an offset past the end is reported as an error, while reading at the
            // current position there succeeds with 0 bytes. Both come out as 0.
            if (code == ERROR_HANDLE_EOF)
                return 0;
            fail(code);
        }
        return got;
    }

    std::size_t write(Handle file, const char* from, std::size_t size,
                      std::int64_t offset) override {
        const HANDLE handle = handleOf(file);
        OVERLAPPED place{};
        if (offset < 0) {
            // At the end as one piece: an offset of all ones writes there.
            place.Offset = 0xffffffffu;
            place.OffsetHigh = 0xffffffffu;
        } else {
            place = at(offset);
        }
        DWORD put = 0;
        // Like read, this may take less than `size`, and the caller has to go on from the returned
        // count. An append is one piece only up to this limit.
        const DWORD most = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        if (!::WriteFile(handle, from, most, &put, &place))
            failLast();
        return put;
    }

    // FlushFileBuffers needs a handle with write access, so a file opened for reading fails here.
    void sync(Handle file) override {
        if (!::FlushFileBuffers(handleOf(file)))
            failLast();
    }

    // Sets the end of the file without moving the handle's position; a size beyond the present end
    // makes the file longer.
    void truncate(Handle file, std::int64_t size) override {
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = size;
        if (!::SetFileInformationByHandle(handleOf(file), FileEndOfFileInfo, &end, sizeof end))
            failLast();
    }

    bool reserve(Handle, std::int64_t) override { return false; }

    void keepOwnerAndMode(Handle, const FileStatus&) override {
        // A replacement is made writable, as the file it replaces was (saveFile refuses
        // a read-only one), and Windows gives it the folder's permissions.
    }

    // Looks at the read-only attribute and not at permissions, so a later open or rename may still
    // be refused. A missing file throws too.
    void checkWritable(const std::string& path) override {
        const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            failLast();
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
            fail(ERROR_ACCESS_DENIED);
    }

    // MOVEFILE_COPY_ALLOWED is left out, so a move to another volume fails instead of turning into
    // a copy. syncFolder relies on MOVEFILE_WRITE_THROUGH here.
    void rename(const std::string& from, const std::string& to) override {
        if (!::MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            failLast();
    }

    void remove(const std::string& path) override {
        if (!::DeleteFileW(wide(path).c_str()))
            failLast();
    }

    void syncFolder(const std::string&) override {
        // A rename made with MOVEFILE_WRITE_THROUGH is on the disk when it returns.
    }

    std::string linkTarget(const std::string& path) override { return path; }

    // Gives bare names without the folder, in the order the system finds them, with subfolders and
    // the entries "." and ".." among them.
    std::vector<std::string> list(const std::string& folder) override {
        WIN32_FIND_DATAW found{};
        const HANDLE search = ::FindFirstFileW(wide(folder + "\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            const DWORD code = ::GetLastError();
            if (code == ERROR_FILE_NOT_FOUND)
                return {};
            fail(code);
        }
        std::vector<std::string> names;
        // FindFirstFileW has already filled in the first entry, so it is taken before the next is
        // asked for.
        do
            names.push_back(narrow(found.cFileName));
        while (::FindNextFileW(search, &found));
        ::FindClose(search);
        return names;
    }

    long processId() override { return static_cast<long>(::GetCurrentProcessId()); }

    bool processEnded(long pid) override {
        const HANDLE process =
            ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
        // This code means that no process has the id. Any other failure, such as denied access,
        // shows that one exists, so it counts as running.
        if (process == nullptr)
            return ::GetLastError() == ERROR_INVALID_PARAMETER;
        DWORD code = 0;
        // An ended process can still be opened while somebody holds a handle to it, so its exit
        // code decides.
        const bool ended = ::GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
        ::CloseHandle(process);
        return ended;
    }

    // A file is replaced by a rename, which Windows refuses while the file is open, so
    // the lock is no lock on the file: a mutex named after the file's full path, which
    // every program of the session sees and Windows lets go when its holder ends.
    Lock lock(const std::string& path, bool create) override {
        Lock held;
        const std::wstring name = wide(path);
        // The file is opened just to make it when asked and to check what it is. It is closed
        // again before the wait, so that waiting does not stand in the way of a rename.
        const HANDLE file = ::CreateFileW(
            name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            failLast();
        // OPEN_ALWAYS succeeds either way and tells by the last error whether the file was there,
        // so this is read before any other system call.
        held.made = create && ::GetLastError() != ERROR_ALREADY_EXISTS;
        const bool disk = ::GetFileType(file) == FILE_TYPE_DISK;
        ::CloseHandle(file);
        if (!disk)
            fail(ERROR_ACCESS_DENIED);
        // Created without taking ownership, so the wait below is the one way to get it, whether
        // the mutex is new or already exists.
        const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, mutexName(name).c_str());
        if (mutex == nullptr)
            failLast();
        // An abandoned mutex, of a program that ended holding it, is ours all the same.
        const DWORD waited = ::WaitForSingleObject(mutex, INFINITE);
        if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
            const DWORD code = ::GetLastError();
            ::CloseHandle(mutex);
            fail(code);
        }
        // The lock's handle is the mutex. Windows ties a mutex to the thread that waited for it,
        // so unlock has to run on the same thread.
        held.handle = fromHandle(mutex);
        return held;
    }

    void unlock(Lock& lock) override {
        // The handle is set to -1 below, so unlocking twice does nothing the second time.
        if (lock.handle < 0)
            return;
        const HANDLE mutex = handleOf(lock.handle);
        lock.handle = -1;
        ::ReleaseMutex(mutex);
        ::CloseHandle(mutex);
    }

private:
    // "Local\Quillon-lock-" and a hash of the full path in lower case, so that every
    // way of naming one file gives one name, of a length a mutex may have.
    static std::wstring mutexName(const std::wstring& path) {
        std::wstring full(32768, L'\0');
        const DWORD length =
            ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        // On success the call returns the length without the terminator, and when the buffer is
        // too small the size it needs. A value below the buffer's size therefore means success;
        // otherwise the path is hashed as it was given.
        full.resize(length > 0 && length < full.size() ? length : 0);
        if (full.empty())
            full = path;
        ::CharLowerBuffW(full.data(), static_cast<DWORD>(full.size()));
        // Each UTF-16 unit is mixed in by xor and multiplication, wrapping modulo 2^64. Programs
        // exclude each other only if they compute the same name, so a change here separates them
        // from those that still use the old one.
        std::uint64_t hash = 14695981039346656037ull;
        for (const wchar_t c : full) {
            hash ^= static_cast<std::uint16_t>(c);
            hash *= 1099511628211ull;
        }
        // Sixteen digits and a terminator. They are filled from the right with leading zeros kept:
        // a hash of 0x1f ends in "1f" after fourteen zeros.
        wchar_t digits[17] = {};
        for (int i = 15; i >= 0; --i, hash >>= 4)
            digits[i] = L"0123456789abcdef"[hash & 0xf];
        return std::wstring(L"Local\\Quillon-lock-") + digits;
    }
};

} // namespace

const char* const kPathSeparators = "/\\";
const char kNativeSeparator = '\\';

FileSystem& systemFileSystem() {
    // Made on the first call, which C++ keeps to one construction even when threads race for it.
    static WindowsFileSystem system;
    return system;
}

} // namespace quillon
