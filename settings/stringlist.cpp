// QSaveFile refuses to build after a macro named open, so it comes first.
#include <QSaveFile>

#include "settings/stringlist.h"

#include "settings/error.h"

#include <QByteArray>
#include <QFile>
#include <limits>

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

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Locale-independent on purpose: the same file must give the same lookups on every
// machine, so only ASCII letters fold and every other byte must match exactly.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    }
    return true;
}

[[noreturn]] void invalidInteger(const std::string& text) {
    throw InvalidInteger("'" + text + "' is not a valid integer value");
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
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

std::vector<std::string> splitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    size_t pos = 0;
    const size_t end = bytes.size();
    while (pos < end && bytes[pos] != '\0') {
        const size_t start = pos;
        while (pos < end && bytes[pos] != '\r' && bytes[pos] != '\n' && bytes[pos] != '\0')
            ++pos;
        lines.emplace_back(bytes.substr(start, pos - start));
        if (pos < end && bytes[pos] == '\r')
            ++pos;
        if (pos < end && bytes[pos] == '\n')
            ++pos;
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void StringList::loadLines(const std::string& path) {
    QFile file(filePath(path));
    if (!file.open(QIODevice::ReadOnly))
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

int32_t StringList::lineCount() const {
    return static_cast<int32_t>(lines_.size());
}

void StringList::checkIndex(int32_t index) const {
    if (index < 0 || index >= lineCount())
        throw Error("List index out of bounds (" + std::to_string(index) + ")");
}

const std::string& StringList::lineAt(int32_t index) const {
    checkIndex(index);
    return lines_[static_cast<size_t>(index)];
}

void StringList::setLineAt(int32_t index, const std::string& text) {
    checkIndex(index);
    lines_[static_cast<size_t>(index)] = text;
}

int32_t StringList::appendLine(const std::string& text) {
    lines_.push_back(text);
    return lineCount() - 1;
}

void StringList::removeLine(int32_t index) {
    checkIndex(index);
    lines_.erase(lines_.begin() + index);
}

void StringList::clearLines() {
    lines_.clear();
}

std::string StringList::nameAt(int32_t index) const {
    const std::string& line = lineAt(index);
    const size_t equals = line.find('=');
    return equals == std::string::npos ? std::string() : line.substr(0, equals);
}

int32_t StringList::findName(const std::string& name) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::string_view line = lines_[i];
        const size_t equals = line.find('=');
        if (equals != std::string_view::npos && sameName(line.substr(0, equals), name))
            return static_cast<int32_t>(i);
    }
    return -1;
}

std::string StringList::valueOf(const std::string& name) const {
    const int32_t index = findName(name);
    if (index < 0)
        return {};
    const std::string& line = lines_[static_cast<size_t>(index)];
    return line.substr(line.find('=') + 1);
}

void StringList::storeValue(const std::string& name, const std::string& value) {
    int32_t index = findName(name);
    if (value.empty()) {
        if (index >= 0)
            removeLine(index);
        return;
    }
    if (index < 0)
        index = appendLine({});
    setLineAt(index, name + "=" + value);
}

int32_t textToInt(const std::string& text) {
    size_t pos = 0;
    const size_t end = text.size();
    while (pos < end && text[pos] == ' ')
        ++pos;

    if (pos < end && text[pos] == '$') {
        if (++pos == end)
            invalidInteger(text);
        uint64_t value = 0;
        for (; pos < end; ++pos) {
            const int digit = hexDigit(text[pos]);
            if (digit < 0)
                invalidInteger(text);
            value = value * 16 + static_cast<uint64_t>(digit);
            if (value > std::numeric_limits<uint32_t>::max())
                invalidInteger(text);
        }
        // Hex is a bit pattern: $FFFFFFFF is -1.
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    }

    bool negative = false;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos == end)
        invalidInteger(text);
    constexpr int64_t magnitudeLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t value = 0;
    for (; pos < end; ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9')
            invalidInteger(text);
        value = value * 10 + (c - '0');
        if (value > magnitudeLimit)
            invalidInteger(text);
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max())
        invalidInteger(text);
    return static_cast<int32_t>(value);
}

std::string intToText(int32_t value) {
    return std::to_string(value);
}

std::string localPath(const std::string& fileName) {
#ifdef _WIN32
    return ".\\" + fileName;
#else
    return "./" + fileName;
#endif
}

} // namespace quillon
