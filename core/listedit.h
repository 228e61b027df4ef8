#pragma once

#include "core/error.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// How a list file's text is written: the encoding its bytes were read in, which new and
// changed lines are written in as well.
enum class ListEncoding {
    Utf8,         // valid UTF-8 without a byte-order mark (plain ASCII included)
    Utf8WithMark, // a UTF-8 byte-order mark before the heading
    Windows1252,  // anything else, as Windows editors save it
};

// One row of an edited list: a line of the file as read (`origin`), unchanged while
// `edited` is false, or a line of the editor's own (`origin` -1, or `edited`) made of
// `name` and, for an item, "=" and `ingots`. A line without "=" holds its whole text in
// `name`.
struct ListRow {
    int32_t origin = -1;
    bool edited = false;
    bool item = true;
    std::string name;   // UTF-8
    std::string ingots; // UTF-8

    static ListRow made(std::string name, std::string ingots);
};

enum class ListColumn { Heading, Item, Ingots };

// Why a row cannot be saved, and where: `row` counts the items from 0, -1 for the heading.
struct ListProblem {
    int32_t row = -1;
    ListColumn column = ListColumn::Item;
    std::string message;
};

// What a save changed against the file as it was opened.
struct ListChanges {
    int32_t added = 0;
    int32_t removed = 0;
    int32_t edited = 0;
    bool reordered = false;
    bool heading = false;
    bool any() const { return added || removed || edited || reordered || heading; }
};

// Another copy saved the file since it was opened, and changed rows this one changed
// too; `rows` are their numbers as the editor opened (1 for the first item, 0 for the
// heading).
class ListConflict : public Error {
public:
    ListConflict(const std::string& file, std::vector<int32_t> rows);
    const std::vector<int32_t>& rows() const { return rows_; }

private:
    std::vector<int32_t> rows_;
};

// An item list file open for editing. The bytes read are kept: a line the editor leaves
// as it is is written back byte for byte (letter case, spaces, its own line end), and a
// line it changes or adds is written in the file's encoding with the file's line end. The
// heading, the file's first line, never moves; the rows below it are the items in file
// order, lines without "=" among them where they stand.
class ListDocument {
public:
    // Lines as StringList splits them (CR, LF, CR LF; NUL bytes dropped).
    static ListDocument parse(std::string bytes);
    // The file read with the messages of every data file: "Cannot open file <path>",
    // "File too large: <path> (over 64 MiB)", "Cannot read <path>: <reason>".
    static ListDocument open(const std::string& path);

    ListEncoding encoding() const { return encoding_; }
    // The line end that new lines take: the file's first one, CR LF for a file without.
    std::string_view lineEnd() const { return lineEnd_; }
    const std::string& bytes() const { return raw_; }

    std::string heading() const;
    void setHeading(const std::string& text);

    int32_t size() const { return static_cast<int32_t>(rows_.size()); }
    const ListRow& row(int32_t row) const { return rows_.at(static_cast<size_t>(row)); }
    bool isItem(int32_t row) const;
    // The Item column: the name before the first "=", or a whole line without one.
    std::string name(int32_t row) const;
    // The Ingots column: the text after the first "="; empty for a line without one.
    std::string ingots(int32_t row) const;
    // A line without "=" that gets ingots becomes an item.
    void setName(int32_t row, const std::string& name);
    void setIngots(int32_t row, const std::string& ingots);
    // Back to the file's own bytes when the text is the line's own again.
    void setRow(int32_t row, ListRow value);

    void insert(int32_t at, std::vector<ListRow> rows);
    std::vector<ListRow> remove(int32_t at, int32_t count);
    void move(int32_t from, int32_t to);
    // Row i of the sorted list is row order[i] now: items by name, ASCII letters without
    // case, lines of equal names and lines without "=" keeping their order among them.
    std::vector<int32_t> sortedOrder() const;
    void reorder(const std::vector<int32_t>& order);

    // The first row that cannot be saved, in order: the heading, then the rows. Items as
    // the program prices them: a name, no "=" in it, ingots that the integer reading
    // takes, from 0 to 2147483647; every line in what the file's encoding can hold.
    std::optional<ListProblem> firstProblem() const;
    std::optional<ListProblem> problemOf(int32_t row) const;
    // Per row: whether another item has the same name, ASCII letters without case.
    std::vector<bool> repeatedNames() const;

    ListChanges changes() const;
    // The file's bytes as the edits make them; the bytes read when nothing changed.
    std::string render() const;
    // The same for a file that another copy has saved meanwhile: its changes to rows this
    // editor left alone are kept. Throws ListConflict naming the rows both changed.
    std::string mergeInto(const std::string& current, const std::string& file) const;
    // Saves the edits as one change of the file (changeFile): under the lock every copy
    // of the program takes for it, the file is read again and the edits merged into what
    // it holds now (mergeInto), then it is replaced as a whole. Returns the bytes written.
    std::string save(const std::string& path) const;

    // The bytes the rows give, built line by line, even when nothing changed.
    std::string renderLines() const;

private:
    struct Line {
        uint32_t start = 0;
        uint32_t length = 0;    // the text, NUL bytes included
        uint32_t endLength = 0; // the line end, with any NUL bytes around it
    };
    std::string_view content(int32_t line) const;
    std::string_view terminator(int32_t line) const;
    // The line's text as UTF-8, without NUL bytes or the byte-order mark.
    std::string decoded(int32_t line) const;
    std::string rowText(const ListRow& row) const;
    // The bytes of a changed or new line; none when the encoding cannot hold its text.
    std::optional<std::string> encoded(const ListRow& row, bool heading) const;
    std::optional<ListProblem> problemIn(const ListRow& row, int32_t index) const;
    // The row's name as bytes to compare, kept in `store` where it had to be decoded.
    std::string_view nameKey(int32_t row, std::deque<std::string>& store) const;
    ListRow baseRow(int32_t line) const;
    bool endsWithoutLineEnd() const;

    std::string raw_;
    std::vector<Line> lines_;
    ListEncoding encoding_ = ListEncoding::Utf8;
    bool plainUtf8_ = false; // every line is UTF-8 without NUL bytes
    std::string lineEnd_ = "\r\n";
    ListRow heading_;
    std::vector<ListRow> rows_;
};

// Rows pasted from a spreadsheet ("name<TAB>ingots", more columns ignored) or as
// "name=ingots" lines; a line with neither is a name alone. Empty lines are skipped, and
// a first line "Item<TAB>Ingots" as the editor's own columns name them.
std::vector<ListRow> pastedRows(std::string_view text);
// Rows as a spreadsheet takes them: "name<TAB>ingots" lines, each ending in a line feed;
// a line without "=" as its text alone.
std::string copiedRows(const ListDocument& list, const std::vector<int32_t>& rows);

// "armour.txt: 3 items changed", "1 item changed", or "armour.txt: items reordered"; empty
// when nothing changed.
std::string changeNote(const std::string& fileName, const ListChanges& changes);

} // namespace quillon
