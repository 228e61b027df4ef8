#include "core/listedit.h"

#include "core/convert.h"
#include "core/datafile.h"
#include "core/listpieces.h"
#include "core/textdecode.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace quillon {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names compared as the lists compare them: ASCII letters without case, every other byte
// as it is.
struct FoldHash {
    std::size_t operator()(std::string_view text) const {
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        constexpr std::uint64_t highs = ones * 0x80;
        std::uint64_t hash = 14695981039346656037ULL ^ text.size();
        std::size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + i, 8);
            // Each byte from A to Z gains 0x20, eight at a time.
            const std::uint64_t low = word & ~highs;
            const std::uint64_t upper =
                (low + ones * (0x80 - 'A')) & ~(low + ones * (0x80 - 'Z' - 1)) & ~word & highs;
            hash = (hash ^ (word | (upper >> 2))) * 0x9E3779B97F4A7C15ULL;
            hash ^= hash >> 29;
        }
        for (; i < text.size(); ++i)
            hash = (hash ^ static_cast<unsigned char>(foldAscii(text[i]))) * 1099511628211ULL;
        return static_cast<std::size_t>(hash ^ (hash >> 32));
    }
};
struct FoldEqual {
    bool operator()(std::string_view a, std::string_view b) const {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (foldAscii(a[i]) != foldAscii(b[i]))
                return false;
        return true;
    }
};
bool foldLess(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(foldAscii(a[i]));
        const auto y = static_cast<unsigned char>(foldAscii(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

char firstNonNul(std::string_view bytes) {
    for (const char c : bytes)
        if (c != '\0')
            return c;
    return '\0';
}

char lastNonNul(std::string_view bytes) {
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it)
        if (*it != '\0')
            return *it;
    return '\0';
}

bool breaksLine(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string joinNumbers(const std::vector<int32_t>& rows) {
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            text += ", ";
        // Row 0 is the heading, which has no number on screen.
        text += rows[i] == 0 ? std::string("the heading") : std::to_string(rows[i]);
    }
    return text;
}

} // namespace

std::string withoutNul(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes)
        if (c != '\0')
            out += c;
    return out;
}

// The lines one after another. Every line but the last ends; the last ends as the file
// did. A line end that finishes in CR before an empty line ending in LF would read back
// as one CR LF, so it becomes CR LF itself.
std::string joinPieces(std::vector<Piece>& pieces, std::string_view lineEnd, bool openEnd) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const bool last = i + 1 == pieces.size();
        // An empty last line without a line end would be no line at all.
        if (last && openEnd && firstNonNul(pieces[i].content) != '\0')
            pieces[i].end = {};
        else if (pieces[i].end.empty())
            pieces[i].end = lineEnd;
    }
    std::size_t size = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i + 1 < pieces.size() && lastNonNul(pieces[i].end) == '\r' &&
            firstNonNul(pieces[i + 1].content) == '\0' && firstNonNul(pieces[i + 1].end) == '\n')
            pieces[i].end = "\r\n";
        size += pieces[i].content.size() + pieces[i].end.size();
    }
    std::string out;
    out.reserve(size);
    for (const Piece& piece : pieces) {
        out += piece.content;
        out += piece.end;
    }
    return out;
}

ListRow ListRow::made(std::string name, std::string ingots) {
    ListRow row;
    row.name = std::move(name);
    row.ingots = std::move(ingots);
    return row;
}

ListConflict::ListConflict(const std::string& file, std::vector<int32_t> rows)
    : Error("Another copy of Quillon changed " + file + " meanwhile, in rows changed here too (" +
            joinNumbers(rows) + "). Nothing was saved: Cancel, then edit the list again"),
      rows_(std::move(rows)) {}

ListDocument ListDocument::parse(std::string bytes) {
    ListDocument list;
    list.raw_ = std::move(bytes);
    const std::string& raw = list.raw_;
    const std::size_t n = raw.size();
    const auto skipNul = [&](std::size_t q) {
        while (q < n && raw[q] == '\0')
            ++q;
        return q;
    };
    // The rules of splitLines, with every NUL byte passed over but kept in its line.
    std::size_t pos = 0;
    if (skipNul(0) < n) {
        for (;;) {
            const std::size_t start = pos;
            while (pos < n && raw[pos] != '\r' && raw[pos] != '\n')
                ++pos;
            const std::size_t contentEnd = pos;
            if (pos < n && raw[pos] == '\r') {
                ++pos;
                const std::size_t q = skipNul(pos);
                if (q < n && raw[q] == '\n')
                    pos = q + 1;
            } else if (pos < n) {
                ++pos;
            }
            if (skipNul(pos) == n)
                pos = n;
            list.lines_.push_back(Line{static_cast<uint32_t>(start),
                                       static_cast<uint32_t>(contentEnd - start),
                                       static_cast<uint32_t>(pos - contentEnd)});
            if (pos >= n)
                break;
        }
    }
    for (std::size_t i = 0; i < list.lines_.size(); ++i) {
        const std::string end = withoutNul(list.terminator(static_cast<int32_t>(i)));
        if (!end.empty()) {
            list.lineEnd_ = end;
            break;
        }
    }
    const bool marked =
        !list.lines_.empty() && withoutNul(list.content(0)).starts_with(kByteOrderMark);
    list.plainUtf8_ = list.raw_.find('\0') == std::string::npos && isValidUtf8(list.raw_);
    list.encoding_ = marked                                      ? ListEncoding::Utf8WithMark
                     : list.plainUtf8_ || isValidUtf8(list.raw_) ? ListEncoding::Utf8
                                                                 : ListEncoding::Windows1252;
    list.heading_.item = false;
    if (!list.lines_.empty())
        list.heading_ = list.baseRow(0);
    list.rows_.reserve(list.lines_.size());
    for (std::size_t i = 1; i < list.lines_.size(); ++i)
        list.rows_.push_back(list.baseRow(static_cast<int32_t>(i)));
    return list;
}

ListDocument ListDocument::open(const std::string& path) {
    return parse(readDataFile(path));
}

ListRow ListDocument::baseRow(int32_t line) const {
    ListRow row;
    row.origin = line;
    row.item = line > 0 && content(line).find('=') != std::string_view::npos;
    return row;
}

std::string_view ListDocument::content(int32_t line) const {
    const Line& l = lines_[static_cast<std::size_t>(line)];
    return std::string_view(raw_).substr(l.start, l.length);
}

std::string_view ListDocument::terminator(int32_t line) const {
    const Line& l = lines_[static_cast<std::size_t>(line)];
    return std::string_view(raw_).substr(l.start + l.length, l.endLength);
}

std::string ListDocument::decoded(int32_t line) const {
    std::string text = withoutNul(content(line));
    if (line == 0 && std::string_view(text).starts_with(kByteOrderMark))
        text.erase(0, kByteOrderMark.size());
    return isValidUtf8(text) ? text : windows1252ToUtf8(text);
}

std::string ListDocument::rowText(const ListRow& row) const {
    if (!row.edited && row.origin >= 0)
        return decoded(row.origin);
    return row.item ? row.name + "=" + row.ingots : row.name;
}

bool ListDocument::endsWithoutLineEnd() const {
    return !lines_.empty() && terminator(static_cast<int32_t>(lines_.size()) - 1).empty();
}

std::string ListDocument::heading() const {
    return rowText(heading_);
}

void ListDocument::setHeading(const std::string& text) {
    ListRow row = heading_;
    row.edited = true;
    row.item = false;
    row.name = text;
    row.ingots.clear();
    if (row.origin >= 0 && decoded(row.origin) == text)
        row = baseRow(row.origin);
    heading_ = std::move(row);
}

bool ListDocument::isItem(int32_t index) const {
    return row(index).item;
}

std::string ListDocument::name(int32_t index) const {
    const ListRow& r = row(index);
    if (r.edited || r.origin < 0)
        return r.name;
    std::string text = decoded(r.origin);
    if (r.item)
        text.resize(text.find('='));
    return text;
}

std::string ListDocument::ingots(int32_t index) const {
    const ListRow& r = row(index);
    if (r.edited || r.origin < 0)
        return r.ingots;
    if (!r.item)
        return {};
    const std::string text = decoded(r.origin);
    return text.substr(text.find('=') + 1);
}

void ListDocument::setName(int32_t index, const std::string& text) {
    ListRow r = row(index);
    std::string ingotsText = ingots(index);
    r.edited = true;
    if (r.item) {
        r.name = text;
    } else if (const std::size_t equals = text.find('='); equals != std::string::npos) {
        // A line that gets an "=" is an item from now on.
        r.item = true;
        r.name = text.substr(0, equals);
        ingotsText = text.substr(equals + 1);
    } else {
        r.name = text;
    }
    r.ingots = std::move(ingotsText);
    setRow(index, std::move(r));
}

void ListDocument::setIngots(int32_t index, const std::string& text) {
    ListRow r = row(index);
    r.name = name(index);
    r.edited = true;
    r.ingots = text;
    if (!r.item && text.empty())
        return;
    r.item = true;
    setRow(index, std::move(r));
}

void ListDocument::setRow(int32_t index, ListRow value) {
    if (value.origin >= 0 && value.edited) {
        const std::string text = value.item ? value.name + "=" + value.ingots : value.name;
        const bool wasItem = content(value.origin).find('=') != std::string_view::npos;
        if (wasItem == value.item && decoded(value.origin) == text)
            value = baseRow(value.origin);
    }
    rows_.at(static_cast<std::size_t>(index)) = std::move(value);
}

void ListDocument::insert(int32_t at, std::vector<ListRow> rows) {
    rows_.insert(rows_.begin() + at, std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
}

std::vector<ListRow> ListDocument::remove(int32_t at, int32_t count) {
    std::vector<ListRow> taken(std::make_move_iterator(rows_.begin() + at),
                               std::make_move_iterator(rows_.begin() + at + count));
    rows_.erase(rows_.begin() + at, rows_.begin() + at + count);
    return taken;
}

void ListDocument::move(int32_t from, int32_t to) {
    ListRow r = std::move(rows_.at(static_cast<std::size_t>(from)));
    rows_.erase(rows_.begin() + from);
    rows_.insert(rows_.begin() + to, std::move(r));
}

std::string_view ListDocument::nameKey(int32_t index, std::deque<std::string>& store) const {
    const ListRow& r = row(index);
    if (!r.edited && r.origin > 0) {
        // A line of plain UTF-8 text is its own name; only others are decoded.
        const std::string_view line = content(r.origin);
        if (plainUtf8_ || (line.find('\0') == std::string_view::npos && isValidUtf8(line)))
            return line.substr(0, r.item ? line.find('=') : line.size());
    }
    store.push_back(name(index));
    return store.back();
}

std::vector<int32_t> ListDocument::sortedOrder() const {
    // Lines without "=" stay in their places; the items fill the others in name order.
    std::deque<std::string> store;
    std::vector<int32_t> items;
    std::vector<std::string_view> keys(rows_.size());
    for (int32_t i = 0; i < size(); ++i) {
        if (isItem(i)) {
            items.push_back(i);
            keys[static_cast<std::size_t>(i)] = nameKey(i, store);
        }
    }
    std::vector<int32_t> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(), [&](int32_t a, int32_t b) {
        return foldLess(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)]);
    });
    std::vector<int32_t> order(rows_.size());
    for (int32_t i = 0; i < size(); ++i)
        order[static_cast<std::size_t>(i)] = i;
    for (std::size_t k = 0; k < items.size(); ++k)
        order[static_cast<std::size_t>(items[k])] = sorted[k];
    return order;
}

void ListDocument::reorder(const std::vector<int32_t>& order) {
    std::vector<ListRow> rows;
    rows.reserve(rows_.size());
    for (const int32_t from : order)
        rows.push_back(std::move(rows_.at(static_cast<std::size_t>(from))));
    rows_ = std::move(rows);
}

std::optional<std::string> ListDocument::encoded(const ListRow& row, bool heading) const {
    const std::string text = row.item ? row.name + "=" + row.ingots : row.name;
    if (encoding_ == ListEncoding::Windows1252)
        return utf8ToWindows1252(text);
    if (!isValidUtf8(text))
        return std::nullopt;
    return heading && encoding_ == ListEncoding::Utf8WithMark ? std::string(kByteOrderMark) + text
                                                              : text;
}

std::optional<ListProblem> ListDocument::problemIn(const ListRow& r, int32_t index) const {
    const auto problem = [&](ListColumn column, std::string message) {
        return ListProblem{index, column, std::move(message)};
    };
    const bool heading = index < 0;
    if (r.edited || r.origin < 0) {
        if (breaksLine(r.name))
            return problem(heading ? ListColumn::Heading : ListColumn::Item,
                           "A line of the list cannot hold a line break");
        if (breaksLine(r.ingots))
            return problem(ListColumn::Ingots, "A line of the list cannot hold a line break");
        // Every line is shown as UTF-8 where its bytes are UTF-8, so Windows-1252 bytes
        // that happen to be UTF-8 would read back as other text.
        const std::string text = r.item ? r.name + "=" + r.ingots : r.name;
        const std::optional<std::string> bytes = encoded(r, heading);
        std::string_view back = bytes ? std::string_view(*bytes) : std::string_view();
        if (heading && back.starts_with(kByteOrderMark))
            back.remove_prefix(kByteOrderMark.size());
        if (!bytes || (isValidUtf8(back) ? std::string(back) : windows1252ToUtf8(back)) != text)
            return problem(heading ? ListColumn::Heading : ListColumn::Item,
                           "'" + text + "' cannot be written in " +
                               (encoding_ == ListEncoding::Windows1252
                                    ? "Windows-1252, this file's encoding"
                                    : "this file's encoding"));
    }
    if (heading || !r.item)
        return std::nullopt;
    const std::string itemName = name(index);
    if (itemName.empty())
        return problem(ListColumn::Item, "An item needs a name");
    if (itemName.find('=') != std::string::npos)
        return problem(ListColumn::Item, "An item's name cannot hold \"=\": '" + itemName + "'");
    const std::string count = ingots(index);
    try {
        if (textToInt(count) < 0)
            return problem(ListColumn::Ingots,
                           "'" + count + "' is no count of ingots (0 to 2147483647)");
    } catch (const InvalidInteger& e) {
        return problem(ListColumn::Ingots, e.what());
    }
    return std::nullopt;
}

std::optional<ListProblem> ListDocument::problemOf(int32_t index) const {
    return problemIn(row(index), index);
}

std::optional<ListProblem> ListDocument::firstProblem() const {
    if (auto p = problemIn(heading_, -1))
        return p;
    for (int32_t i = 0; i < size(); ++i)
        if (auto p = problemOf(i))
            return p;
    return std::nullopt;
}

std::vector<bool> ListDocument::repeatedNames() const {
    // One open-addressed table of the first row of each name: no allocation per row.
    std::deque<std::string> store;
    std::vector<bool> repeated(rows_.size(), false);
    std::size_t capacity = 16;
    while (capacity < 2 * rows_.size())
        capacity <<= 1;
    std::vector<int32_t> first(capacity, -1);
    std::vector<std::size_t> hashes(capacity);
    std::vector<std::string_view> keys(rows_.size());
    const FoldHash hash;
    const FoldEqual same;
    for (int32_t i = 0; i < size(); ++i) {
        if (!isItem(i))
            continue;
        const std::string_view key = keys[static_cast<std::size_t>(i)] = nameKey(i, store);
        const std::size_t h = hash(key);
        std::size_t at = h & (capacity - 1);
        while (first[at] >= 0 &&
               (hashes[at] != h || !same(keys[static_cast<std::size_t>(first[at])], key)))
            at = (at + 1) & (capacity - 1);
        if (first[at] < 0) {
            first[at] = i;
            hashes[at] = h;
        } else {
            repeated[static_cast<std::size_t>(i)] = true;
            repeated[static_cast<std::size_t>(first[at])] = true;
        }
    }
    return repeated;
}

ListChanges ListDocument::changes() const {
    ListChanges changes;
    changes.heading = heading_.edited;
    std::vector<bool> kept(lines_.size(), false);
    int32_t previous = 0;
    for (const ListRow& r : rows_) {
        if (r.origin < 0) {
            ++changes.added;
            continue;
        }
        kept[static_cast<std::size_t>(r.origin)] = true;
        if (r.edited)
            ++changes.edited;
        if (r.origin < previous)
            changes.reordered = true;
        previous = r.origin;
    }
    for (std::size_t i = 1; i < lines_.size(); ++i)
        if (!kept[i])
            ++changes.removed;
    return changes;
}

std::string ListDocument::render() const {
    return changes().any() ? renderLines() : raw_;
}

std::string ListDocument::renderLines() const {
    std::deque<std::string> made;
    std::vector<Piece> pieces;
    pieces.reserve(rows_.size() + 1);
    const auto add = [&](const ListRow& r, bool heading) {
        if (!r.edited && r.origin >= 0) {
            pieces.push_back(Piece{content(r.origin), terminator(r.origin)});
            return;
        }
        made.push_back(encoded(r, heading).value_or(std::string()));
        pieces.push_back(Piece{made.back(), r.origin >= 0 ? terminator(r.origin) : ""});
    };
    if (heading_.origin >= 0 || !rowText(heading_).empty() || !rows_.empty())
        add(heading_, true);
    for (const ListRow& r : rows_)
        add(r, false);
    if (pieces.empty())
        return raw_; // nothing but NUL bytes, or nothing at all
    return joinPieces(pieces, lineEnd_, endsWithoutLineEnd());
}

std::string changeNote(const std::string& fileName, const ListChanges& changes) {
    const int32_t count = changes.added + changes.removed + changes.edited;
    if (count > 0)
        return fileName + ": " + std::to_string(count) + (count == 1 ? " item" : " items") +
               " changed";
    if (changes.reordered)
        return fileName + ": items reordered";
    if (changes.heading)
        return fileName + ": heading changed";
    return {};
}

} // namespace quillon
