/*
 * Holds StringList, splitLines and joinLines against a plain model of their rules, on inputs
 * supplied by libFuzzer. An input is cut into a name, a value and file bytes; the bytes become
 * lines, and looking up the name must agree with expectedIndex. storeValue then runs on a copy of
 * the list while the same change is made by hand on a vector of lines, and the two must match. A
 * difference aborts through QUILLON_CHECK.
 */
#include "core/stringlist.h"
#include "fuzz/check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Folds ASCII letters only, whatever the locale, so bytes from 0x80 up must match exactly.
char fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

const std::string kMark = "\xEF\xBB\xBF";

// The bytes of a byte-order mark that start line `index`: only the first line has one.
size_t markLength(const std::vector<std::string>& lines, size_t index) {
    return index == 0 && !lines.empty() && lines[0].compare(0, kMark.size(), kMark) == 0
               ? kMark.size()
               : 0;
}

// The lookup rule written out plainly, to hold findName against.
int32_t expectedIndex(const std::vector<std::string>& lines, const std::string& name) {
    // The first match wins, so of duplicate names the later ones are not reached.
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t mark = markLength(lines, i);
        const size_t equals = lines[i].find('=', mark);
        // The name ends at the line's first "=", so comparing lengths first keeps the loop below
        // in bounds. A name that itself holds "=" never matches, while an empty name matches a
        // line such as "=5".
        if (equals == std::string::npos || equals - mark != name.size())
            continue;
        bool same = true;
        for (size_t k = 0; k < name.size() && same; ++k)
            same = fold(lines[i][mark + k]) == fold(name[k]);
        if (same)
            return static_cast<int32_t>(i);
    }
    return -1;
}

std::string_view takeField(std::string_view& rest) {
    // Without a NUL, substr takes all that is left and rest becomes empty, so the fields after it
    // are empty too.
    const size_t nul = rest.find('\0');
    const std::string_view field = rest.substr(0, nul);
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    return field;
}

} // namespace

// The input is name NUL value NUL file bytes; missing parts are empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string name(takeField(rest));
    const std::string value(takeField(rest));

    const std::vector<std::string> lines = quillon::splitLines(rest);
    // The length 3 is given because the literal would otherwise be taken to end before its NUL.
    for (const std::string& line : lines)
        QUILLON_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    // The round trip is checked on the lines, not on the bytes, so line ends may be written
    // differently from how they were read.
    QUILLON_CHECK(quillon::splitLines(quillon::joinLines(lines)) == lines);

    quillon::StringList list;
    for (const std::string& line : lines)
        list.appendLine(line);

    const int32_t found = list.findName(name);
    QUILLON_CHECK(found == expectedIndex(lines, name));
    if (found >= 0) {
        const std::string& line = list.lineAt(found);
        QUILLON_CHECK(line.find('=') != std::string::npos);
        QUILLON_CHECK(list.valueOf(name) == line.substr(line.find('=') + 1));
    } else {
        QUILLON_CHECK(list.valueOf(name).empty());
    }
    for (int32_t i = 0; i < list.lineCount(); ++i) {
        if (list.lineAt(i).find('=') == std::string::npos)
            continue;
        // With duplicate names the lookup may stop at an earlier line, hence at most i rather than
        // equal to it.
        const int32_t first = list.findName(list.nameAt(i));
        QUILLON_CHECK(first >= 0 && first <= i);
        QUILLON_CHECK(list.lineAt(first).find('=') != std::string::npos);
    }

    // A name with "=" cannot be stored under itself, so storing is tried only without.
    if (name.find('=') != std::string::npos)
        return 0;
    quillon::StringList stored = list;
    stored.storeValue(name, value);
    std::vector<std::string> expected = lines;
    if (value.empty()) {
        if (found >= 0) {
            // The mark belongs to the start of the text, not to the entry: removing "a" from a
            // marked "a=1" followed by "b=2" must leave a marked "b=2".
            const size_t mark = markLength(lines, static_cast<size_t>(found));
            expected.erase(expected.begin() + found);
            if (mark && !expected.empty())
                expected[0].insert(0, kMark);
        }
        QUILLON_CHECK(stored.lines() == expected);
        QUILLON_CHECK(stored.findName(name) == expectedIndex(expected, name));
        return 0;
    }
    // The whole entry is rewritten, so the name takes the spelling just given: storing "a" and "2"
    // over "A=1" gives "a=2", after the mark if the line had one.
    if (found >= 0)
        expected[static_cast<size_t>(found)] =
            lines[static_cast<size_t>(found)].substr(
                0, markLength(lines, static_cast<size_t>(found))) +
            name + "=" + value;
    else
        expected.push_back(name + "=" + value);
    QUILLON_CHECK(stored.lines() == expected);
    QUILLON_CHECK(stored.findName(name) == expectedIndex(expected, name));
    // A name that starts with the mark, stored as the first line, is read as marked.
    if (name.compare(0, kMark.size(), kMark) != 0) {
        // An added line lands at the old line count, which list still has because the change was
        // made to the copy.
        QUILLON_CHECK(stored.findName(name) == (found >= 0 ? found : list.lineCount()));
        QUILLON_CHECK(stored.valueOf(name) == value);
    }
    return 0;
}
