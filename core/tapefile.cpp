#include "core/tapefile.h"

#ifdef _WIN32
// QSaveFile refuses to build after a macro named open, so Qt comes first.
#include <QString>
#include <QtGlobal>

#include <windows.h>
#endif

#include "core/datafile.h"
#include "core/descriptor.h"
#include "core/error.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillon {

std::string tapeFileLine(const TapeEntry& entry) {
    std::string line = entry.time;
    line += '\t';
    for (const char c : entry.text)
        line += c == '\n' || c == '\r' ? ' ' : c;
    line += '\n';
    return line;
}

TapeFileText readTapeText(std::string_view bytes) {
    TapeFileText read;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            read.torn = true;
            break;
        }
        std::string line;
        line.reserve(end - start);
        for (std::size_t i = start; i < end; ++i) {
            if (bytes[i] == '\0')
                read.untidy = true;
            else
                line += bytes[i];
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = end + 1;
        if (line.empty()) {
            read.untidy = true;
            continue;
        }
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            read.lines.push_back({std::string(), std::move(line)});
        else
            read.lines.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return read;
}

namespace {

std::string tidyText(const std::vector<KeptLine>& lines, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < lines.size(); ++i) {
        const KeptLine& line = lines[i];
        if (!line.time.empty()) {
            text += line.time;
            text += '\t';
        }
        text += line.text;
        text += '\n';
    }
    return text;
}

// The lines the file keeps after start-up tidied it.
std::size_t firstKept(const TapeFileText& read) {
    return read.lines.size() > kCompactAbove ? read.lines.size() - kCompactTo : 0;
}

bool needsTidying(const TapeFileText& read) {
    return read.torn || read.untidy || read.lines.size() > kCompactAbove;
}

std::string writeFailure(const std::string& path, const std::string& reason) {
    return "Cannot keep the price tape in " + path + ": " + reason;
}

// Lines are far shorter than this; a longer piece without a line feed was not left by a
// kill, and stays.
constexpr std::uint64_t kTornAtMost = 64 * 1024;

// Where the search for the last line feed of a file of `size` bytes starts.
std::uint64_t tornLineSearchStart(std::uint64_t size) {
    return size > kTornAtMost ? size - kTornAtMost : 0;
}

// The length that keeps every whole line of a file of `size` bytes whose bytes from
// `start` on are `tail`: up to and with the last line feed.
std::uint64_t lengthWithoutTornLine(std::uint64_t size, std::uint64_t start,
                                    std::string_view tail) {
    const std::size_t feed = tail.rfind('\n');
    if (feed == std::string_view::npos)
        return start > 0 ? size : 0;
    return start + feed + 1;
}

} // namespace

#ifdef _WIN32

namespace {

std::wstring widePath(const std::string& path) {
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())).toStdWString();
}

std::string systemReason(DWORD code) {
    return qt_error_string(static_cast<int>(code)).toStdString();
}

} // namespace

std::vector<KeptLine> TapeFile::open() {
    if (::GetFileAttributesW(widePath(path_).c_str()) == INVALID_FILE_ATTRIBUTES &&
        ::GetLastError() == ERROR_FILE_NOT_FOUND)
        return {};
    const TapeFileText read = readTapeText(readDataFile(path_));
    const std::size_t from = firstKept(read);
    if (needsTidying(read))
        saveFile(path_, tidyText(read.lines, from), InPlace::Allowed);
    return {read.lines.begin() + static_cast<std::ptrdiff_t>(from), read.lines.end()};
}

namespace {

// Cuts a last line without its line feed, which a power cut or a killed program left, so
// the next line does not run on from it. A write of one line is never seen half done
// on a local disk, so no other program's line is cut.
bool cutTornLine(const std::wstring& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    bool ok = ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileSizeEx(file, &size);
    if (ok && size.QuadPart > 0) {
        const auto total = static_cast<std::uint64_t>(size.QuadPart);
        const std::uint64_t start = tornLineSearchStart(total);
        std::string tail(static_cast<std::size_t>(total - start), '\0');
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<LONGLONG>(start);
        DWORD got = 0;
        ok = ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
             ::ReadFile(file, tail.data(), static_cast<DWORD>(tail.size()), &got, nullptr) &&
             got == tail.size();
        const std::uint64_t whole = ok ? lengthWithoutTornLine(total, start, tail) : total;
        if (ok && whole != total) {
            at.QuadPart = static_cast<LONGLONG>(whole);
            ok = ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
        }
    }
    const DWORD code = ok ? 0 : ::GetLastError();
    ::CloseHandle(file);
    ::SetLastError(code);
    return ok;
}

} // namespace

void TapeFile::append(const TapeEntry& entry) {
    const std::string line = tapeFileLine(entry);
    const std::wstring path = widePath(path_);
    // Opened for appending only: every write goes to the end as one piece, whoever else
    // appends meanwhile.
    HANDLE file = ::CreateFileW(path.c_str(), FILE_APPEND_DATA | FILE_READ_DATA | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw Error(writeFailure(path_, systemReason(::GetLastError())));
    // The file ends where a line does, or its torn last line goes first.
    LARGE_INTEGER size{};
    if (::GetFileType(file) == FILE_TYPE_DISK && ::GetFileSizeEx(file, &size) &&
        size.QuadPart > 0) {
        OVERLAPPED at{};
        const auto last = static_cast<std::uint64_t>(size.QuadPart - 1);
        at.Offset = static_cast<DWORD>(last & 0xffffffffu);
        at.OffsetHigh = static_cast<DWORD>(last >> 32);
        char byte = '\n';
        DWORD got = 0;
        if (::ReadFile(file, &byte, 1, &got, &at) && got == 1 && byte != '\n' &&
            !cutTornLine(path)) {
            const DWORD code = ::GetLastError();
            ::CloseHandle(file);
            throw Error(writeFailure(path_, systemReason(code)));
        }
    }
    DWORD written = 0;
    const bool ok =
        ::GetFileType(file) == FILE_TYPE_DISK &&
        ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
        written == line.size() && ::FlushFileBuffers(file);
    const DWORD code = ok ? 0 : ::GetLastError();
    ::CloseHandle(file);
    if (!ok)
        throw Error(writeFailure(path_, code ? systemReason(code) : "Stream write error"));
}

void TapeFile::clear() {
    if (::GetFileAttributesW(widePath(path_).c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    saveFile(path_, std::string(), InPlace::Allowed);
}

#else

namespace {

std::string systemReason(int err) {
    return std::generic_category().message(err);
}

// Appenders hold the file shared while they write, the tidying at start-up holds it
// alone; a lock that stays taken (a program stopped mid-write) is waited for a little
// while only, and then gone without.
bool lockFile(int fd, int how) {
    for (int tries = 0; tries < 250; ++tries) {
        if (::flock(fd, how | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Only a regular file, or a link to one, is opened: a FIFO or a device could block or
// act on the open.
int openExisting(const std::string& path, int flags, struct stat& info) {
    if (::stat(path.c_str(), &info) != 0)
        return -1;
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
        return -1;
    }
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

// Whether the file ends where a line does: empty, or its last byte a line feed. A file
// that cannot be read is taken as it is.
bool endsWithLineFeed(int fd) {
    struct stat info {};
    char last = '\n';
    return ::fstat(fd, &info) != 0 || info.st_size == 0 ||
           ::pread(fd, &last, 1, info.st_size - 1) != 1 || last == '\n';
}

// Cuts a last line without its line feed, which a program killed in the middle of its
// write left, so the next line does not run on from it. Only safe while the file is held
// alone: another program's write under way also looks torn.
bool cutTornLine(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return false;
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    const std::uint64_t start = tornLineSearchStart(size);
    std::string tail(static_cast<std::size_t>(size - start), '\0');
    const ssize_t got = ::pread(fd, tail.data(), tail.size(), static_cast<off_t>(start));
    if (got != static_cast<ssize_t>(tail.size())) {
        if (got >= 0)
            errno = EIO;
        return false;
    }
    const std::uint64_t whole = lengthWithoutTornLine(size, start, tail);
    return whole == size || ::ftruncate(fd, static_cast<off_t>(whole)) == 0;
}

} // namespace

std::vector<KeptLine> TapeFile::open() {
    struct stat info {};
    if (::lstat(path_.c_str(), &info) != 0 && errno == ENOENT)
        return {};
    TapeFileText read = readTapeText(readDataFile(path_));
    if (needsTidying(read)) {
        // Read again while no one appends, so no line added meanwhile is lost, nor one
        // being written taken for torn.
        const Descriptor locked(openExisting(path_, O_RDONLY, info));
        if (locked.fd >= 0 && lockFile(locked.fd, LOCK_EX)) {
            read = readTapeText(readDataFile(path_));
            if (needsTidying(read))
                saveFile(path_, tidyText(read.lines, firstKept(read)), InPlace::Allowed);
        }
    }
    const std::size_t from = firstKept(read);
    return {read.lines.begin() + static_cast<std::ptrdiff_t>(from), read.lines.end()};
}

void TapeFile::append(const TapeEntry& entry) {
    const std::string line = tapeFileLine(entry);
    // A tidying elsewhere may replace the file between the open and the lock; the line
    // then goes to the new one.
    for (int attempt = 0;; ++attempt) {
        struct stat info {};
        bool made = false;
        Descriptor file(openExisting(path_, O_RDWR | O_APPEND, info));
        if (file.fd < 0 && errno == ENOENT) {
            file.fd = ::open(path_.c_str(),
                             O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            made = file.fd >= 0;
            if (file.fd < 0 && errno == EEXIST && attempt < 5)
                continue;
        }
        if (file.fd < 0)
            throw Error(writeFailure(path_, systemReason(errno)));
        const bool locked = lockFile(file.fd, LOCK_SH);
        struct stat now {};
        if (locked && attempt < 5 && (::stat(path_.c_str(), &now) != 0 || !sameFile(now, info)))
            continue;
        // A torn line is cut while the file is held alone, when no other program is in the
        // middle of a write; the file may be replaced while the lock changes hands.
        if (locked && !endsWithLineFeed(file.fd) && lockFile(file.fd, LOCK_EX)) {
            if (attempt < 5 && (::stat(path_.c_str(), &now) != 0 || !sameFile(now, info)))
                continue;
            if (!cutTornLine(file.fd))
                throw Error(writeFailure(path_, systemReason(errno)));
        }
        ssize_t written = -1;
        do
            written = ::write(file.fd, line.data(), line.size());
        while (written < 0 && errno == EINTR);
        if (written < 0)
            throw Error(writeFailure(path_, systemReason(errno)));
        if (static_cast<std::size_t>(written) != line.size())
            throw Error(writeFailure(path_, systemReason(ENOSPC)));
        if (::fdatasync(file.fd) != 0 && errno != EINVAL && errno != ENOTSUP)
            throw Error(writeFailure(path_, systemReason(errno)));
        if (made)
            syncFolderOf(path_);
        return;
    }
}

void TapeFile::clear() {
    struct stat info {};
    const Descriptor file(openExisting(path_, O_WRONLY, info));
    if (file.fd < 0) {
        if (errno == ENOENT)
            return;
        throw Error(writeFailure(path_, systemReason(errno)));
    }
    lockFile(file.fd, LOCK_EX);
    if (::ftruncate(file.fd, 0) != 0 || ::fsync(file.fd) != 0)
        throw Error(writeFailure(path_, systemReason(errno)));
}

#endif

KeptTape::KeptTape(Tape& tape, std::string path, Failed failed)
    : tape_(tape), file_(std::move(path)), failed_(std::move(failed)) {
    tape_.setSink(this);
}

KeptTape::~KeptTape() {
    tape_.setSink(nullptr);
}

template <class F> void KeptTape::attempt(F&& step) noexcept {
    if (!writing())
        return;
    try {
        step();
    } catch (const std::exception& e) {
        failedOnce_ = true;
        if (failed_)
            failed_(e.what());
    }
}

void KeptTape::startSession() {
    on_ = true;
    failedOnce_ = false;
    attempt([this] { tape_.restore(file_.open()); });
    // With the file or without it, the session starts with its rule.
    tape_.startSession();
}

void KeptTape::turnOn() {
    on_ = true;
    failedOnce_ = false;
    // What a cut left at the end is tidied first, so the next line starts a line of its own.
    attempt([this] { file_.open(); });
}

void KeptTape::turnOff() {
    on_ = false;
}

void KeptTape::added(const TapeEntry& entry) noexcept {
    attempt([&] { file_.append(entry); });
}

void KeptTape::cleared() noexcept {
    attempt([this] { file_.clear(); });
}

// --- Saving the tape ---

std::string tapePlainFile(const std::deque<TapeEntry>& entries) {
    std::string text;
    for (const TapeEntry& entry : entries) {
        text += entry.text;
        text += "\r\n";
    }
    return text;
}

namespace {

void addField(std::string& row, std::string_view field, char delimiter) {
    const bool quoted =
        field.find_first_of(std::string{delimiter, '"', '\r', '\n'}) != std::string_view::npos;
    if (!quoted) {
        row += field;
        return;
    }
    row += '"';
    for (const char c : field) {
        if (c == '"')
            row += '"';
        row += c;
    }
    row += '"';
}

std::string notAFormula(const std::string& text) {
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        return "'" + text;
    return text;
}

} // namespace

std::string tapeCsvFile(const std::deque<TapeEntry>& entries, char decimalSeparator) {
    const char delimiter = decimalSeparator == ',' ? ';' : ',';
    std::string csv = "\xEF\xBB\xBF";
    const auto addRow = [&](std::initializer_list<std::string_view> fields) {
        bool first = true;
        for (const std::string_view field : fields) {
            if (!first)
                csv += delimiter;
            first = false;
            addField(csv, field, delimiter);
        }
        csv += "\r\n";
    };
    addRow(
        {"time", "step", "description", "quality", "ingots", "ingot value", "operator", "number"});
    for (const TapeEntry& entry : entries) {
        // A line of an earlier session is known by its text only.
        const std::string description =
            notAFormula(entry.step == TapeStep::Kept ? entry.text : entry.description);
        addRow({entry.time, stepName(entry.step), description, entry.quality, entry.ingots,
                entry.ingotValue, entry.op, entry.number});
    }
    return csv;
}

} // namespace quillon
