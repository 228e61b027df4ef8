#include "core/stringlist.h"

#include "core/error.h"

namespace quillon {

namespace {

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

// A UTF-8 byte-order mark before the first line, as Windows editors write one: it
// belongs to no name, and a line stored in the first line's place keeps it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view markOf(std::string_view line, size_t index) {
    return index == 0 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark
               ? kByteOrderMark
               : std::string_view();
}

// The line's name=value text: the line without its byte-order mark.
std::string_view pairOf(std::string_view line, size_t index) {
    return line.substr(markOf(line, index).size());
}

} // namespace

std::vector<std::string> splitLines(std::string_view bytes) {
    // A NUL byte is dropped and nothing else with it, so a stray one costs no line
    // after it when the file is saved again.
    std::string withoutNul;
    // The copy is made only when there is a NUL to drop. withoutNul is declared outside this block
    // because bytes is a view of it until the last line is cut.
    if (bytes.find('\0') != std::string_view::npos) {
        withoutNul.reserve(bytes.size());
        for (const char c : bytes)
            if (c != '\0')
                withoutNul += c;
        bytes = withoutNul;
    }
    std::vector<std::string> lines;
    size_t pos = 0;
    const size_t end = bytes.size();
    while (pos < end) {
        const size_t start = pos;
        while (pos < end && bytes[pos] != '\r' && bytes[pos] != '\n')
            ++pos;
        lines.emplace_back(bytes.substr(start, pos - start));
        // CR and then LF are each skipped at most once, so CR LF counts as one end, while in
        // "a\n\rb" the CR is left for the next round and gives "a", "", "b".
        if (pos < end && bytes[pos] == '\r')
            ++pos;
        if (pos < end && bytes[pos] == '\n')
            ++pos;
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    size_t size = 0;
    // The 2 is the CR LF added to each line, so the text is built in one allocation.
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

int32_t StringList::lineCount() const {
    return static_cast<int32_t>(lines_.size());
}

// The line count itself is refused as an index, so on an empty list every index throws.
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
    const std::string_view line = pairOf(lineAt(index), static_cast<size_t>(index));
    const size_t equals = line.find('=');
    return equals == std::string_view::npos ? std::string() : std::string(line.substr(0, equals));
}

std::string StringList::valueAt(int32_t index) const {
    const std::string& line = lineAt(index);
    const size_t equals = line.find('=');
    // The position after "=" may be the end of the line, which substr accepts: "a=" gives an empty
    // value, and "a=b=c" gives "b=c".
    return equals == std::string::npos ? std::string() : line.substr(equals + 1);
}

int32_t StringList::findName(const std::string& name) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::string_view line = pairOf(lines_[i], i);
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
    // findName returns only lines that hold "=", so find cannot fail here.
    return line.substr(line.find('=') + 1);
}

void StringList::storeValue(const std::string& name, const std::string& value) {
    int32_t index = findName(name);
    if (value.empty()) {
        if (index < 0)
            return;
        const std::string mark(
            markOf(lines_[static_cast<size_t>(index)], static_cast<size_t>(index)));
        removeLine(index);
        // The mark stays at the start of the file, before the line that is first now.
        if (!mark.empty() && !lines_.empty())
            lines_.front().insert(0, mark);
        return;
    }
    if (index < 0)
        index = appendLine({});
    const size_t at = static_cast<size_t>(index);
    lines_[at] = std::string(markOf(lines_[at], at)) + name + "=" + value;
}

} // namespace quillon
