/*
 * Turns clipboard text into list rows and list rows into clipboard text, one row a line with a tab
 * between name and ingots. Pasting also accepts the list file's own "name=ingots" form, and plain
 * lines.
 */
#include "core/listedit.h"

namespace quillon {

// The rows as a spreadsheet's clipboard holds them.

std::vector<ListRow> pastedRows(std::string_view text) {
    std::vector<ListRow> rows;
    bool first = true;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // The column titles are skipped on the first line alone; further down the same text is a
        // row.
        const bool header = first && line == "Item\tIngots";
        first = false;
        if (line.empty() || header)
            continue;
        if (const std::size_t tab = line.find('\t'); tab != std::string_view::npos) {
            const std::string_view rest = line.substr(tab + 1);
            // Columns after the second are dropped: "Sword", "5" and "x" parted by tabs give Sword
            // with 5.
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
        // A line that is no item gets no tab, so it pastes back as a plain line.
        if (list.isItem(row))
            text += "\t" + list.ingots(row);
        text += "\n";
    }
    return text;
}

} // namespace quillon
