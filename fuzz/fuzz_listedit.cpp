#include "core/listedit.h"
#include "core/stringlist.h"
#include "core/textdecode.h"
#include "fuzz/check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using quillon::ListDocument;
using quillon::ListRow;

// A line of the file as the editor shows it.
std::string shown(std::string line, bool heading) {
    if (heading && line.starts_with("\xEF\xBB\xBF"))
        line.erase(0, 3);
    return quillon::isValidUtf8(line) ? line : quillon::windows1252ToUtf8(line);
}

std::vector<std::string> texts(const ListDocument& list, bool withHeading) {
    std::vector<std::string> out;
    if (withHeading)
        out.push_back(list.heading());
    for (int32_t i = 0; i < list.size(); ++i)
        out.push_back(list.isItem(i) ? list.name(i) + "=" + list.ingots(i) : list.name(i));
    return out;
}

// Three bytes an edit: its kind, and two numbers for rows and texts.
void edit(ListDocument& list, std::string_view ops) {
    for (std::size_t i = 0; i + 3 <= ops.size(); i += 3) {
        const auto a = static_cast<unsigned char>(ops[i + 1]);
        const auto b = static_cast<unsigned char>(ops[i + 2]);
        const int32_t size = list.size();
        switch (static_cast<unsigned char>(ops[i]) % 7) {
        case 0:
            if (size > 0)
                list.setIngots(a % size, std::to_string(b));
            break;
        case 1:
            if (size > 0)
                list.setName(a % size, "n" + std::to_string(b));
            break;
        case 2:
            list.insert(a % (size + 1), {ListRow::made("x" + std::to_string(b), "1")});
            break;
        case 3:
            if (size > 0)
                list.remove(a % size, 1);
            break;
        case 4:
            if (size > 0)
                list.move(a % size, b % size);
            break;
        case 5:
            list.reorder(list.sortedOrder());
            break;
        default:
            list.setHeading(b % 2 ? "h" + std::to_string(a) : list.heading());
            break;
        }
    }
}

} // namespace

// The input: one byte with the number of edits of this copy (low half) and of another
// copy that saves first (high half), three bytes for each edit, then the file's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    if (rest.empty())
        return 0;
    const auto counts = static_cast<unsigned char>(rest[0]);
    rest.remove_prefix(1);
    const std::size_t mineLength = std::min<std::size_t>(rest.size(), (counts & 0x0F) * 3U);
    const std::string_view mineOps = rest.substr(0, mineLength);
    rest.remove_prefix(mineLength);
    const std::size_t theirLength = std::min<std::size_t>(rest.size(), (counts >> 4) * 3U);
    const std::string_view theirOps = rest.substr(0, theirLength);
    rest.remove_prefix(theirLength);
    const std::string file(rest);

    // Read, no edit, save: the same bytes, and the lines the main window reads.
    const ListDocument read = ListDocument::parse(file);
    QUILLON_CHECK(read.render() == file);
    QUILLON_CHECK(read.renderLines() == file);
    const std::vector<std::string> lines = quillon::splitLines(file);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < lines.size(); ++i)
        expected.push_back(shown(lines[i], i == 0));
    QUILLON_CHECK(texts(read, !lines.empty()) == expected);

    // Edited, the file reads back as the edited lines.
    ListDocument mine = read;
    edit(mine, mineOps);
    const std::string saved = mine.render();
    const ListDocument back = ListDocument::parse(saved);
    // A changed row that the file's encoding cannot write back is refused by OK.
    std::vector<std::string> want = texts(mine, true);
    std::vector<std::string> got = texts(back, true);
    QUILLON_CHECK(want.size() == got.size());
    for (int32_t i = 0; i < mine.size(); ++i)
        if (mine.row(i).edited || mine.row(i).origin < 0)
            if (const auto problem = mine.problemOf(i);
                problem && problem->column == quillon::ListColumn::Item)
                got[static_cast<std::size_t>(i) + 1] = want[static_cast<std::size_t>(i) + 1];
    QUILLON_CHECK(got == want);

    // Another copy saved first: its file stays as it is under no edits of this one, and
    // this one's edits stand alone over an unchanged file.
    ListDocument theirs = read;
    edit(theirs, theirOps);
    const std::string other = theirs.render();
    QUILLON_CHECK(read.mergeInto(other, "armour.txt") == other);
    QUILLON_CHECK(mine.mergeInto(file, "armour.txt") == saved);
    try {
        const ListDocument merged = ListDocument::parse(mine.mergeInto(other, "armour.txt"));
        QUILLON_CHECK(merged.renderLines() == merged.bytes());
    } catch (const quillon::ListConflict& conflict) {
        QUILLON_CHECK(!conflict.rows().empty());
    }
    return 0;
}
