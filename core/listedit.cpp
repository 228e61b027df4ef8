/*
 * Reads a list file into rows that can be edited, checked, sorted and written back with the
 * untouched lines byte for byte. ListDocument keeps the bytes it read in raw_; a row with an
 * origin and no edit has no text of its own and is looked up there. On saving, the file's present
 * bytes are compared with raw_ by diffLines, and the edits are merged into them or refused with
 * ListConflict. Writing does not check the rows, so firstProblem has to be asked before.
 */
#include "core/listedit.h"

#include "core/convert.h"
#include "core/datafile.h"
#include "core/filelock.h"
#include "core/textdecode.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <unordered_map>

namespace quillon {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names compared as the lists compare them: ASCII letters without case, every other byte
// as it is.
struct FoldHash {
    // Has to agree with FoldEqual: texts equal under folding must hash alike, so both fold the
    // same 26 letters. Eight bytes are mixed at a time and the rest singly.
    std::size_t operator()(std::string_view text) const {
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        constexpr std::uint64_t highs = ones * 0x80;
        std::uint64_t hash = 14695981039346656037ULL ^ text.size();
        std::size_t i = 0;
        for (; i + 8 <= text.size(); i += 8) {
            std::uint64_t word = 0;
            // Copied because the text may start at any address. The value depends on the machine's
            // byte order, so the hash is fit for use in memory and not for storing.
            std::memcpy(&word, text.data() + i, 8);
            // Each byte from A to Z gains 0x20, eight at a time.
            const std::uint64_t low = word & ~highs;
            // Marks the top bit of each byte from A to Z. For 'A', 0x41 + 0x3F reaches 0x80 while
            // 0x41 + 0x25 does not, so it is marked, and the mark shifted by 2 is the 0x20 that
            // makes it 'a'. '[' reaches 0x80 in both sums and drops out, as do bytes from 0x80
            // through ~word. With the top bits cleared first, no sum carries into the next byte.
            const std::uint64_t upper =
                (low + ones * (0x80 - 'A')) & ~(low + ones * (0x80 - 'Z' - 1)) & ~word & highs;
            hash = (hash ^ (word | (upper >> 2))) * 0x9E3779B97F4A7C15ULL;
            hash ^= hash >> 29;
        }
        for (; i < text.size(); ++i)
            hash = (hash ^ static_cast<unsigned char>(foldAscii(text[i]))) * 1099511628211ULL;
        // Mixes the upper half into the lower, because repeatedNames picks its slot from the low
        // bits.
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
        // Compared as unsigned, so bytes from 0x80 sort after ASCII whether or not char is signed.
        // Where one name begins the other, the shorter comes first.
        const auto x = static_cast<unsigned char>(foldAscii(a[i]));
        const auto y = static_cast<unsigned char>(foldAscii(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

std::string withoutNul(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes)
        if (c != '\0')
            out += c;
    return out;
}

// '\0' stands for no visible byte at all, whether the text is empty or holds nothing but NULs.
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

// The length 3 is spelled out because the set contains a NUL, which would otherwise end it. A NUL
// counts as a break since decoded drops it, so it would not read back.
bool breaksLine(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A line of the output: its text's bytes and its own line end, empty for one that takes
// the file's.
struct Piece {
    // Both are views, so the documents' bytes and the newly encoded texts have to live until
    // joinPieces has copied them.
    std::string_view content;
    std::string_view end;
};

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
        // A line ending in CR followed by an empty line ending in LF would put CR LF together and
        // lose the empty line. Writing CR LF LF keeps both. The ends are filled in by the loop
        // above, which must therefore come first.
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

// Half-open ranges: lines base0 up to but not including base1 were replaced by lines their0 up to
// their1. An insertion has base0 equal to base1, a deletion their0 equal to their1.
struct Hunk {
    int32_t base0, base1, their0, their1;
};

// The smallest edits from a to b (Myers), as the runs of lines that differ. Past a
// thousand edits the differing middle is taken as one run.
std::vector<Hunk> diffLines(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    const auto n = static_cast<int32_t>(a.size());
    const auto m = static_cast<int32_t>(b.size());
    int32_t head = 0;
    // Equal lines at both ends are cut off, so the search covers the middle alone. For 1 2 3
    // against 1 3, head and tail are 1 each and one line against none is left.
    while (head < n && head < m && a[head] == b[head])
        ++head;
    int32_t tail = 0;
    // The bounds leave out the head, so that no line is counted at both ends.
    while (tail < n - head && tail < m - head && a[n - 1 - tail] == b[m - 1 - tail])
        ++tail;
    const int32_t na = n - head - tail;
    const int32_t nb = m - head - tail;
    if (na == 0 && nb == 0)
        return {};
    const auto at = [&](int32_t i) { return a[head + i]; };
    const auto bt = [&](int32_t j) { return b[head + j]; };

    // Bounds time and memory, because step d keeps a copy of 2d + 1 numbers for the walk back.
    constexpr int32_t kMostEdits = 1000;
    const int32_t most = std::min(na + nb, kMostEdits);
    // v holds for each diagonal k = x - y the furthest x reached. The offset makes negative
    // diagonals valid indexes, and the spare place at either end lets k - 1 and k + 1 be read at
    // the edges. The zeros make step 0 start at the top left.
    std::vector<int32_t> v(static_cast<std::size_t>(2 * most + 3), 0);
    const int32_t offset = most + 1;
    std::vector<std::vector<int32_t>> trace;
    int32_t found = -1;
    for (int32_t d = 0; d <= most && found < 0; ++d) {
        // The state before step d, diagonals -d to d, so the walk back finds diagonal k at index k
        // + d.
        trace.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
        for (int32_t k = -d; k <= d; k += 2) {
            // Reaches diagonal k by taking a line of b from k + 1, which keeps x, or by dropping a
            // line of a from k - 1, which adds one to x, whichever gets further. The equal lines
            // that follow cost no edit.
            int32_t x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1]))
                            ? v[offset + k + 1]
                            : v[offset + k - 1] + 1;
            int32_t y = x - k;
            while (x < na && y < nb && at(x) == bt(y)) {
                ++x;
                ++y;
            }
            v[offset + k] = x;
            if (x >= na && y >= nb) {
                found = d;
                break;
            }
        }
    }
    // Too many edits: the whole middle is one run. That is still correct, but coarser, so a merge
    // may report more conflicts.
    if (found < 0)
        return {Hunk{head, head + na, head, head + nb}};

    // Matched pairs, walked back from the end.
    std::vector<std::pair<int32_t, int32_t>> matches;
    int32_t x = na, y = nb;
    for (int32_t d = found; d > 0; --d) {
        const std::vector<int32_t>& before = trace[static_cast<std::size_t>(d)];
        const auto prev = [&](int32_t k) { return before[static_cast<std::size_t>(k + d)]; };
        const int32_t k = x - y;
        // The same choice as in the forward search, made on the saved state. The two conditions
        // must stay alike, or the walk leaves the path that was found.
        const int32_t prevK = (k == -d || (k != d && prev(k - 1) < prev(k + 1))) ? k + 1 : k - 1;
        const int32_t prevX = prev(prevK);
        const int32_t prevY = prevX - prevK;
        while (x > prevX && y > prevY) {
            --x;
            --y;
            matches.emplace_back(x, y);
        }
        x = prevX;
        y = prevY;
    }
    // What is left belongs to step 0, equal lines from the very start of the middle.
    while (x > 0 && y > 0) {
        --x;
        --y;
        matches.emplace_back(x, y);
    }
    std::reverse(matches.begin(), matches.end());

    std::vector<Hunk> hunks;
    int32_t pa = 0, pb = 0;
    // A pretended match just past the end, so the loop also closes a run that reaches the end. For
    // A B C against A X C the middle has no match, and this pair alone yields the run 1 to 2 on
    // both sides.
    matches.emplace_back(na, nb);
    for (const auto& [ma, mb] : matches) {
        if (ma > pa || mb > pb)
            hunks.push_back(Hunk{head + pa, head + ma, head + pb, head + mb});
        pa = ma + 1;
        pb = mb + 1;
    }
    return hunks;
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

ListRow ListRow::made(std::string name, std::string ingots) {
    ListRow row;
    row.name = std::move(name);
    row.ingots = std::move(ingots);
    return row;
}

// The base class is initialised before rows_, so the message reads the numbers before they are
// moved away.
ListConflict::ListConflict(const std::string& file, std::vector<int32_t> rows)
    : Error("Another copy of Quillon changed " + file + " meanwhile, in rows changed here too (" +
            joinNumbers(rows) + "). Nothing was saved: Cancel, then edit the list again"),
      rows_(std::move(rows)) {}

ListDocument ListDocument::parse(std::string bytes) {
    ListDocument list;
    // The lines hold offsets into raw_ and not pointers, so they stay right when the document is
    // copied or moved. The offsets are 32 bits wide, which presumes a file below 4 GiB.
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
    // An empty file or one of NUL bytes alone has no lines, not even a heading.
    if (skipNul(0) < n) {
        for (;;) {
            const std::size_t start = pos;
            while (pos < n && raw[pos] != '\r' && raw[pos] != '\n')
                ++pos;
            const std::size_t contentEnd = pos;
            if (pos < n && raw[pos] == '\r') {
                ++pos;
                // NULs between CR and LF do not part them: CR NUL LF is one line end, kept with
                // its NUL so that it is written back the same.
                const std::size_t q = skipNul(pos);
                if (q < n && raw[q] == '\n')
                    pos = q + 1;
            } else if (pos < n) {
                ++pos;
            }
            // NULs after the last line end join that line end; otherwise they would make a line
            // with nothing visible in it.
            if (skipNul(pos) == n)
                pos = n;
            list.lines_.push_back(Line{static_cast<uint32_t>(start),
                                       static_cast<uint32_t>(contentEnd - start),
                                       static_cast<uint32_t>(pos - contentEnd)});
            if (pos >= n)
                break;
        }
    }
    // The first line end found, without its NULs, is the one new lines will get.
    for (std::size_t i = 0; i < list.lines_.size(); ++i) {
        const std::string end = withoutNul(list.terminator(static_cast<int32_t>(i)));
        if (!end.empty()) {
            list.lineEnd_ = end;
            break;
        }
    }
    const bool marked =
        !list.lines_.empty() && withoutNul(list.content(0)).starts_with(kByteOrderMark);
    // Tells nameKey that each line can be used as it stands, which saves checking every line
    // again.
    list.plainUtf8_ = list.raw_.find('\0') == std::string::npos && isValidUtf8(list.raw_);
    // A mark decides by itself, even if later bytes are no valid UTF-8. Without one, a single
    // invalid sequence anywhere makes the file Windows-1252. This governs how edited lines are
    // written; how a line is read is decided line by line in decoded.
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

// A view into raw_, without the line end and with any NULs still in it.
std::string_view ListDocument::content(int32_t line) const {
    const Line& l = lines_[static_cast<std::size_t>(line)];
    return std::string_view(raw_).substr(l.start, l.length);
}

std::string_view ListDocument::terminator(int32_t line) const {
    const Line& l = lines_[static_cast<std::size_t>(line)];
    return std::string_view(raw_).substr(l.start + l.length, l.endLength);
}

// Judges each line alone, so one stray Windows-1252 line does not spoil the others: a lone byte
// 0xE9 is no UTF-8 and reads as "é". The byte order mark is removed from the heading line, where
// parse looks for it.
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
    // Typing the original text back makes the heading unedited again, so it no longer counts as a
    // change and its old bytes are written.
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
    // The "=" is sure to be found: the item flag was set from the line's bytes, and neither
    // dropping NULs nor decoding removes it. The name ends at the first one, so later ones belong
    // to the ingots.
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
    // An edited row no longer reads from its origin, so the ingots have to be carried over along
    // with the new name.
    std::string ingotsText = ingots(index);
    r.edited = true;
    if (r.item) {
        // An "=" typed into an item's name stays in the name, and problemIn reports it.
        r.name = text;
    } else if (const std::size_t equals = text.find('='); equals != std::string::npos) {
        // A line that gets an "=" is an item from now on.
        r.item = true;
        r.name = text.substr(0, equals);
        // "Sword=5" typed into a plain line gives the name Sword and the ingots 5.
        ingotsText = text.substr(equals + 1);
    } else {
        r.name = text;
    }
    r.ingots = std::move(ingotsText);
    setRow(index, std::move(r));
}

void ListDocument::setIngots(int32_t index, const std::string& text) {
    ListRow r = row(index);
    // The name is taken over from the original line, for the same reason as the ingots in setName.
    r.name = name(index);
    r.edited = true;
    r.ingots = text;
    // Clearing an empty cell of a plain line changes nothing; any other text makes the line an
    // item.
    if (!r.item && text.empty())
        return;
    r.item = true;
    setRow(index, std::move(r));
}

void ListDocument::setRow(int32_t index, ListRow value) {
    if (value.origin >= 0 && value.edited) {
        const std::string text = value.item ? value.name + "=" + value.ingots : value.name;
        // The text alone does not settle it: a plain line named "a=b" reads the same as an item a
        // with b. So the row returns to its origin only if the kind agrees as well.
        const bool wasItem = content(value.origin).find('=') != std::string_view::npos;
        if (wasItem == value.item && decoded(value.origin) == text)
            value = baseRow(value.origin);
    }
    rows_.at(static_cast<std::size_t>(index)) = std::move(value);
}

// `at` runs from 0 to the number of rows, the latter appending; it is not checked here.
void ListDocument::insert(int32_t at, std::vector<ListRow> rows) {
    rows_.insert(rows_.begin() + at, std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
}

// Hands back the rows with their origins and edits, so that inserting them again at the same place
// restores the list. The range has to lie within the rows.
std::vector<ListRow> ListDocument::remove(int32_t at, int32_t count) {
    std::vector<ListRow> taken(std::make_move_iterator(rows_.begin() + at),
                               std::make_move_iterator(rows_.begin() + at + count));
    rows_.erase(rows_.begin() + at, rows_.begin() + at + count);
    return taken;
}

// `to` counts in the list after the row was taken out: moving 0 to 2 in A B C gives B C A.
void ListDocument::move(int32_t from, int32_t to) {
    ListRow r = std::move(rows_.at(static_cast<std::size_t>(from)));
    rows_.erase(rows_.begin() + from);
    rows_.insert(rows_.begin() + to, std::move(r));
}

// The key points into raw_ or into `store`, so both must outlive it. The store is a deque because
// adding to its end leaves the earlier strings where they are; a vector would move them and break
// the keys already given out.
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
    // The places the items occupy, in rising order. For b, a plain line and A these are 0 and 2;
    // sorted by name they become 2 and 0, so the order returned is 2, 1, 0.
    std::vector<int32_t> items;
    std::vector<std::string_view> keys(rows_.size());
    for (int32_t i = 0; i < size(); ++i) {
        if (isItem(i)) {
            items.push_back(i);
            keys[static_cast<std::size_t>(i)] = nameKey(i, store);
        }
    }
    std::vector<int32_t> sorted = items;
    // Stable, so items whose names differ in nothing but ASCII case keep their order, and a sorted
    // list gives an unchanged order.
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

// order[i] is the old index of the row that goes to i. Each index must occur exactly once: rows
// are moved, so a repeated one would come out emptied and a missing one would be lost.
void ListDocument::reorder(const std::vector<int32_t>& order) {
    std::vector<ListRow> rows;
    rows.reserve(rows_.size());
    for (const int32_t from : order)
        rows.push_back(std::move(rows_.at(static_cast<std::size_t>(from))));
    rows_ = std::move(rows);
}

// Gives nothing when the file's encoding cannot hold the text. The mark that decoded removed is
// put back on the heading.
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
    // An unedited row goes back byte for byte, so there is nothing to check about writing it.
    if (r.edited || r.origin < 0) {
        if (breaksLine(r.name))
            return problem(heading ? ListColumn::Heading : ListColumn::Item,
                           "A line of the list cannot hold a line break");
        if (breaksLine(r.ingots))
            return problem(ListColumn::Ingots, "A line of the list cannot hold a line break");
        // Every line is shown as UTF-8 where its bytes are UTF-8, so Windows-1252 bytes
        // that happen to be UTF-8 would read back as other text.
        const std::string text = r.item ? r.name + "=" + r.ingots : r.name;
        // Encodes the text, reads it back as decoded would and compares. In a Windows-1252 file
        // "Ã©" becomes the bytes C3 A9, which are UTF-8 for "é", so the row is refused although
        // each of its letters can be encoded.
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
    // From here unedited items are checked too, so a bad name or count already in the file is
    // found as well.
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
    // A power of two lets the mask stand in for a remainder. At least twice as many slots as rows
    // leaves some empty, so the search below always ends: 20 rows get 64 slots.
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
        // Tries the next slot until it finds an empty one or the same name. Comparing the stored
        // hashes first spares most comparisons of text.
        while (first[at] >= 0 &&
               (hashes[at] != h || !same(keys[static_cast<std::size_t>(first[at])], key)))
            at = (at + 1) & (capacity - 1);
        if (first[at] < 0) {
            first[at] = i;
            hashes[at] = h;
        } else {
            // The first row of a name is marked along with each later one, so the whole group
            // shows.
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
        // Rows in file order have rising origins, so a lower one after a higher, as in 1, 3, 2,
        // means a move. Added rows are passed over and do not count as one.
        if (r.origin < previous)
            changes.reordered = true;
        previous = r.origin;
    }
    // Starts at 1, since the heading is no row and cannot be removed.
    for (std::size_t i = 1; i < lines_.size(); ++i)
        if (!kept[i])
            ++changes.removed;
    return changes;
}

std::string ListDocument::render() const {
    return changes().any() ? renderLines() : raw_;
}

std::string ListDocument::renderLines() const {
    // A deque, because the pieces hold views of these strings while more are added.
    std::deque<std::string> made;
    std::vector<Piece> pieces;
    pieces.reserve(rows_.size() + 1);
    const auto add = [&](const ListRow& r, bool heading) {
        if (!r.edited && r.origin >= 0) {
            pieces.push_back(Piece{content(r.origin), terminator(r.origin)});
            return;
        }
        // A text that cannot be encoded would come out as an empty line here; problemIn reports
        // such a row beforehand.
        made.push_back(encoded(r, heading).value_or(std::string()));
        // A new row has no line end of its own, and joinPieces gives it the file's.
        pieces.push_back(Piece{made.back(), r.origin >= 0 ? terminator(r.origin) : ""});
    };
    // Once there are rows the heading is written even if empty, or the first row would be read
    // back as the heading.
    if (heading_.origin >= 0 || !rowText(heading_).empty() || !rows_.empty())
        add(heading_, true);
    for (const ListRow& r : rows_)
        add(r, false);
    if (pieces.empty())
        return raw_; // nothing but NUL bytes, or nothing at all
    return joinPieces(pieces, lineEnd_, endsWithoutLineEnd());
}

// A three-way merge: raw_ is the common base, this document's rows are one side and `current`, the
// file as it is now, the other. Changes on one side are taken, and lines changed differently on
// both sides end in ListConflict.
std::string ListDocument::mergeInto(const std::string& current, const std::string& file) const {
    if (current == raw_)
        return render();
    const ListDocument theirs = parse(current);
    // Lines compared by their bytes, each text numbered once.
    std::unordered_map<std::string_view, int32_t> ids;
    // Equal texts get equal numbers across both files, so diffLines compares integers. Line ends
    // are left out, so a file whose line ends alone changed shows no differing lines. The keys are
    // views into both documents, which outlive the map.
    const auto idsOf = [&](const ListDocument& list) {
        std::vector<int32_t> out;
        out.reserve(list.lines_.size());
        for (std::size_t i = 0; i < list.lines_.size(); ++i)
            out.push_back(ids.try_emplace(list.content(static_cast<int32_t>(i)),
                                          static_cast<int32_t>(ids.size()))
                              .first->second);
        return out;
    };
    const std::vector<int32_t> baseIds = idsOf(*this);
    const std::vector<int32_t> theirIds = idsOf(theirs);
    const std::vector<Hunk> hunks = diffLines(baseIds, theirIds);

    // This editor's lines: 0 the heading, then the rows; where each line read went.
    std::vector<const ListRow*> mine;
    mine.reserve(rows_.size() + 1);
    mine.push_back(&heading_);
    for (const ListRow& r : rows_)
        mine.push_back(&r);
    // The line of theirs that each line read matches, where it is in no run of changes.
    std::vector<int32_t> matchOf(lines_.size(), -1);
    {
        int32_t base = 0, their = 0;
        // Between two runs the files agree line for line, so both positions advance together.
        const auto matchUpTo = [&](int32_t end) {
            for (; base < end; ++base, ++their)
                matchOf[static_cast<std::size_t>(base)] = their;
        };
        for (const Hunk& h : hunks) {
            matchUpTo(h.base0);
            base = h.base1;
            their = h.their1;
        }
        matchUpTo(static_cast<int32_t>(lines_.size()));
    }
    // Where each original line now stands in `mine`, 0 for the heading and p for row p - 1; -1
    // means it was deleted here.
    std::vector<int32_t> placeOf(lines_.size(), -1);
    for (std::size_t p = 0; p < mine.size(); ++p)
        if (mine[p]->origin >= 0)
            placeOf[static_cast<std::size_t>(mine[p]->origin)] = static_cast<int32_t>(p);

    // Their lines go before or after one of mine, or in its place.
    struct Insert {
        int32_t their0, their1;
    };
    // Keyed by a place in `mine`. Entries with the same key keep the order they were added in, so
    // their lines stay in file order.
    std::multimap<int32_t, Insert> before, after;
    std::vector<int32_t> replacedBy(mine.size(), -1);
    std::vector<bool> dropped(mine.size(), false);
    std::vector<int32_t> conflicts;
    for (const Hunk& h : hunks) {
        const auto deleted = [&](int32_t line) {
            return placeOf[static_cast<std::size_t>(line)] < 0;
        };
        const auto edited = [&](int32_t line) {
            return !deleted(line) &&
                   mine[static_cast<std::size_t>(placeOf[static_cast<std::size_t>(line)])]->edited;
        };
        const int32_t count = h.base1 - h.base0;
        if (count == h.their1 - h.their0 && count > 0) {
            // Line for line: each one is theirs where this editor left it alone.
            for (int32_t k = 0; k < count; ++k) {
                const int32_t line = h.base0 + k;
                if (deleted(line)) {
                    // Deleted here but changed there: neither side can win.
                    conflicts.push_back(line);
                } else if (edited(line)) {
                    // Both sides changed the line. If they arrived at the same bytes there is no
                    // conflict, and this editor's row stands.
                    const auto ours = encoded(
                        *mine[static_cast<std::size_t>(placeOf[static_cast<std::size_t>(line)])],
                        line == 0);
                    if (!ours || *ours != theirs.content(h.their0 + k))
                        conflicts.push_back(line);
                } else {
                    replacedBy[static_cast<std::size_t>(placeOf[static_cast<std::size_t>(line)])] =
                        h.their0 + k;
                }
            }
            continue;
        }
        bool touched = false;
        bool onlyDeleted = true;
        for (int32_t line = h.base0; line < h.base1; ++line) {
            touched = touched || deleted(line) || edited(line);
            onlyDeleted = onlyDeleted && !edited(line);
        }
        // A run whose length changed cannot be paired line by line, so an edit or deletion here
        // within it is a conflict. The exception is a run deleted there in which this editor did
        // nothing but delete: both wanted the lines gone.
        if (touched && !(onlyDeleted && h.their0 == h.their1)) {
            for (int32_t line = h.base0; line < h.base1; ++line)
                if (deleted(line) || edited(line))
                    conflicts.push_back(line);
            continue;
        }
        int32_t first = -1;
        for (int32_t line = h.base0; line < h.base1; ++line) {
            const int32_t place = placeOf[static_cast<std::size_t>(line)];
            if (place < 0)
                continue;
            // Their version replaces these rows, and its lines go in at the first of them. The
            // lowest place is sought because rows may have been reordered here.
            dropped[static_cast<std::size_t>(place)] = true;
            if (first < 0 || place < first)
                first = place;
        }
        if (h.their0 == h.their1)
            continue;
        if (first >= 0) {
            before.emplace(first, Insert{h.their0, h.their1});
            continue;
        }
        // An insertion: after the nearest line above it that is still there.
        int32_t anchor = -1;
        for (int32_t line = h.base0 - 1; line >= 0 && anchor < 0; --line)
            anchor = placeOf[static_cast<std::size_t>(line)];
        if (anchor >= 0)
            after.emplace(anchor, Insert{h.their0, h.their1});
        else
            before.emplace(0, Insert{h.their0, h.their1});
    }
    if (!conflicts.empty()) {
        // The runs come in file order, but each number should appear once and in order in the
        // message.
        std::sort(conflicts.begin(), conflicts.end());
        conflicts.erase(std::unique(conflicts.begin(), conflicts.end()), conflicts.end());
        throw ListConflict(file, conflicts);
    }

    std::deque<std::string> made;
    std::vector<Piece> pieces;
    pieces.reserve(mine.size() + theirs.lines_.size());
    const auto addTheirs = [&](int32_t from, int32_t to) {
        for (int32_t t = from; t < to; ++t)
            pieces.push_back(Piece{theirs.content(t), theirs.terminator(t)});
    };
    for (std::size_t p = 0; p < mine.size(); ++p) {
        const auto place = static_cast<int32_t>(p);
        for (auto [it, end] = before.equal_range(place); it != end; ++it)
            addTheirs(it->second.their0, it->second.their1);
        const ListRow& r = *mine[p];
        const bool heading = p == 0;
        // Their changed line takes the place of the row, so a move made here is kept along with
        // the change made there.
        if (replacedBy[p] >= 0) {
            addTheirs(replacedBy[p], replacedBy[p] + 1);
        } else if (!dropped[p] &&
                   !(heading && r.origin < 0 && rowText(r).empty() && rows_.empty())) {
            if (!r.edited && r.origin >= 0 && matchOf[static_cast<std::size_t>(r.origin)] >= 0) {
                // The same text; its line end as the file has it now.
                const int32_t t = matchOf[static_cast<std::size_t>(r.origin)];
                addTheirs(t, t + 1);
            } else if (!r.edited && r.origin >= 0) {
                pieces.push_back(Piece{content(r.origin), terminator(r.origin)});
            } else {
                // A changed line keeps its line end as the file has it now, where it has it.
                std::string_view end;
                if (r.origin >= 0) {
                    const int32_t t = matchOf[static_cast<std::size_t>(r.origin)];
                    // An edited line whose original lies in a run of changes has no counterpart
                    // there and keeps the line end it was read with.
                    end = t >= 0 ? theirs.terminator(t) : terminator(r.origin);
                }
                made.push_back(encoded(r, heading).value_or(std::string()));
                pieces.push_back(Piece{made.back(), end});
            }
        }
        for (auto [it, end] = after.equal_range(place); it != end; ++it)
            addTheirs(it->second.their0, it->second.their1);
    }
    if (pieces.empty())
        return current;
    // New lines take the file's line end as it is now; ours where it has none.
    bool theirEnds = false;
    // lineEnd_ has a value even if the file had no line end at all, so the lines have to be looked
    // at to tell.
    for (std::size_t t = 0; t < theirs.lines_.size() && !theirEnds; ++t)
        theirEnds = !withoutNul(theirs.terminator(static_cast<int32_t>(t))).empty();
    return joinPieces(pieces, theirEnds ? std::string_view(theirs.lineEnd_) : lineEnd(),
                      theirs.endsWithoutLineEnd());
}

std::string ListDocument::save(const std::string& path) const {
    std::string written;
    const std::size_t slash = path.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // The merge runs on the bytes changeFile hands over, not on those read at opening, so what
    // others saved in between is taken in. A copy is kept for the return value, while this
    // document keeps its old bytes and edits.
    changeFile(path, [&](const std::string& now) {
        written = mergeInto(now, file);
        return written;
    });
    return written;
}

std::vector<ListRow> pastedRows(std::string_view text) {
    std::vector<ListRow> rows;
    bool first = true;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // Without a line feed the rest is one last line, and emptying `text` ends the loop.
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const bool header = first && line == "Item\tIngots";
        first = false;
        if (line.empty() || header)
            continue;
        // The tab is looked for before "=", so a cell that contains "=" is not split there.
        if (const std::size_t tab = line.find('\t'); tab != std::string_view::npos) {
            const std::string_view rest = line.substr(tab + 1);
            rows.push_back(ListRow::made(std::string(line.substr(0, tab)),
                                         std::string(rest.substr(0, rest.find('\t')))));
        } else if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
            rows.push_back(ListRow::made(std::string(line.substr(0, equals)),
                                         std::string(line.substr(equals + 1))));
        } else {
            rows.push_back(ListRow::made(std::string(line), {}));
        }
    }
    return rows;
}

std::string copiedRows(const ListDocument& list, const std::vector<int32_t>& rows) {
    std::string text;
    for (const int32_t row : rows) {
        text += list.name(row);
        if (list.isItem(row))
            text += "\t" + list.ingots(row);
        text += "\n";
    }
    return text;
}

// Names just the weightiest change: counted items first, then a new order, then the heading. Two
// rows added and one edited give "3 items changed" even if the order changed too, and no change
// gives an empty note.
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
