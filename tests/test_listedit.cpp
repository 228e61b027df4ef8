// The list editor's model: the bytes a list file keeps through an edit and a save, the
// rows it refuses, and two copies saving one list.
#include "core/listedit.h"

#include "core/stringlist.h"
#include "tests/support/workdir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon {
namespace {

using test::WorkDir;

// Row i holds "Item number i", so a test can tell rows by their index. The numbers start again
// after 976, which keeps them small; item 977 has 0.
std::string bigList() {
    std::string bytes = "Armour - ingots per item\r\n";
    for (int i = 0; i < 100000; ++i)
        bytes += "Item number " + std::to_string(i) + "=" + std::to_string(i % 977) + "\r\n";
    return bytes;
}

// The name is what SCOPED_TRACE prints, so a failure says which bytes it was about.
struct FileCase {
    const char* name;
    std::string bytes;
};

const std::vector<FileCase>& files() {
    // Built once, as the last case is large. The one with NUL bytes gives its length, because a
    // string made from the literal alone would end at the first NUL; 21 counts the 20 bytes
    // written and the literal's closing NUL.
    static const std::vector<FileCase> cases = {
        {"crlf", "Armour\r\nHelm=3\r\nGloves=4\r\n"},
        {"lf", "Armour\nHelm=3\nGloves=4\n"},
        {"cr", "Armour\rHelm=3\rGloves=4\r"},
        {"mixed", "Armour\r\nHelm=3\nGloves=4\rBoots=2"},
        {"byteOrderMark", "\xEF\xBB\xBFR\xC3\xBCstung\r\nHelm=3\r\n"},
        {"windows1252", "R\xFCstung\r\nHelm \x80=3\r\n"},
        {"trailingSpaces", "Armour  \r\nHelm = 3 \r\n Gloves=4  \r\n"},
        {"comments", "Armour\r\n-- heavy --\r\nHelm=3\r\n\r\nGloves=4\r\n"},
        {"repeatedNames", "Armour\r\nHelm=3\r\nHELM=5\r\n"},
        {"emptyHeading", "\r\nHelm=3\r\n"},
        {"noLastLineEnd", "Armour\r\nHelm=3"},
        {"nulBytes", std::string("Armour\r\0\nHe\0lm=3\r\n\0\0", 21)},
        {"empty", ""},
        {"hundredThousand", bigList()},
    };
    return cases;
}

// Read, no edit, save: the same bytes, and the same lines as the main window reads.
TEST(ListEdit, UneditedFilesKeepEveryByte) {
    for (const FileCase& c : files()) {
        SCOPED_TRACE(c.name);
        const ListDocument list = ListDocument::parse(c.bytes);
        // Parsing alone must not count as a change, whatever the file looks like.
        EXPECT_FALSE(list.changes().any());
        EXPECT_EQ(list.render(), c.bytes);
        EXPECT_EQ(list.renderLines(), c.bytes);
        const std::vector<std::string> lines = splitLines(c.bytes);
        // size() leaves out the heading, so a file of 3 lines has size 2. An empty file has no
        // heading line either, hence the 0.
        ASSERT_EQ(list.size() + (lines.empty() ? 0 : 1), static_cast<int32_t>(lines.size()));
    }
}

TEST(ListEdit, ReadsTheColumnsAndTheEncoding) {
    // The mark gives the encoding and is not part of the heading.
    const ListDocument marked = ListDocument::parse("\xEF\xBB\xBFR\xC3\xBCstung\r\nHelm=3\r\n");
    EXPECT_EQ(marked.encoding(), ListEncoding::Utf8WithMark);
    EXPECT_EQ(marked.heading(), "R\xC3\xBCstung");
    // A lone \xFC is not valid UTF-8, so the file is read as Windows-1252. The texts come out in
    // UTF-8 all the same: byte \x80 is the euro sign, \xE2\x82\xAC.
    const ListDocument old = ListDocument::parse("R\xFCstung\nHelm \x80=3\n-- note\n");
    EXPECT_EQ(old.encoding(), ListEncoding::Windows1252);
    EXPECT_EQ(old.lineEnd(), "\n");
    EXPECT_EQ(old.heading(), "R\xC3\xBCstung");
    EXPECT_EQ(old.name(0), "Helm \xE2\x82\xAC");
    EXPECT_EQ(old.ingots(0), "3");
    EXPECT_FALSE(old.isItem(1));
    // A line without "=" is kept whole as the name, with empty ingots.
    EXPECT_EQ(old.name(1), "-- note");
    EXPECT_EQ(old.ingots(1), "");
}

// The edit is run on the parsed bytes, and expected is the whole file afterwards, so a line that
// should have been left alone is checked too.
struct EditCase {
    const char* name;
    std::string bytes;
    std::function<void(ListDocument&)> edit;
    std::string expected;
};

TEST(ListEdit, EachEditChangesOnlyItsLines) {
    // A line keeps its own spaces and line end and takes them along when it moves: in "movedUp"
    // Gloves goes up with its CRLF and Helm down with its LF. If the last line was open, a row
    // added after it closes it and is left open itself, so the file still ends without a line end.
    // An empty file gets an empty heading line first, or the new item would be read back as the
    // heading. Sorting leaves lines without "=" where they are.
    const std::vector<EditCase> cases = {
        {"ingots", "Armour\r\nHelm = 3 \r\nGloves=4\n",
         [](ListDocument& l) { l.setIngots(1, "5"); }, "Armour\r\nHelm = 3 \r\nGloves=5\n"},
        {"name", "Armour\nHelm=3\nGloves=4\n", [](ListDocument& l) { l.setName(0, "Great Helm"); },
         "Armour\nGreat Helm=3\nGloves=4\n"},
        {"backToItsOwnText", "Armour\r\nhelm=3\r\n",
         [](ListDocument& l) {
             l.setName(0, "x");
             // Back at its first text, the line must give its first bytes again.
             l.setName(0, "helm");
         },
         "Armour\r\nhelm=3\r\n"},
        {"addedAtTheEnd", "Armour\rHelm=3\r",
         [](ListDocument& l) { l.insert(1, {ListRow::made("Boots", "2")}); },
         "Armour\rHelm=3\rBoots=2\r"},
        {"addedAfterAnOpenLastLine", "Armour\r\nHelm=3",
         [](ListDocument& l) { l.insert(1, {ListRow::made("Boots", "2")}); },
         "Armour\r\nHelm=3\r\nBoots=2"},
        {"addedToAnEmptyFile", "",
         [](ListDocument& l) { l.insert(0, {ListRow::made("Boots", "2")}); }, "\r\nBoots=2\r\n"},
        {"deleted", "Armour\n-- c\nHelm=3\nGloves=4\n", [](ListDocument& l) { l.remove(1, 1); },
         "Armour\n-- c\nGloves=4\n"},
        {"movedUp", "Armour\r\nHelm=3\nGloves=4\r\n", [](ListDocument& l) { l.move(1, 0); },
         "Armour\r\nGloves=4\r\nHelm=3\n"},
        {"sortedAroundAComment", "Armour\nc=1\n-- note\nB=2\na=3\n",
         [](ListDocument& l) { l.reorder(l.sortedOrder()); }, "Armour\na=3\n-- note\nB=2\nc=1\n"},
        {"heading",
         "\xEF\xBB\xBF"
         "Armour\r\nHelm=3\r\n",
         [](ListDocument& l) { l.setHeading("R\xC3\xBCstung"); },
         "\xEF\xBB\xBFR\xC3\xBCstung\r\nHelm=3\r\n"},
        {"windows1252Kept", "R\xFCstung\r\nHelm=3\r\n",
         [](ListDocument& l) { l.setName(0, "M\xC3\xBCtze \xE2\x82\xAC"); },
         "R\xFCstung\r\nM\xFCtze \x80=3\r\n"},
        {"commentGetsIngots", "Armour\nHelm\n", [](ListDocument& l) { l.setIngots(0, "7"); },
         "Armour\nHelm=7\n"},
        // A CR line end before an empty LF line would read back as one line end.
        {"crBeforeEmptyLfLine", "Armour\r\nA=1\r\n\nB=2\rC=3\n",
         [](ListDocument& l) { l.move(2, 1); }, "Armour\r\nA=1\r\nB=2\r\n\nC=3\n"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        ListDocument list = ListDocument::parse(c.bytes);
        c.edit(list);
        EXPECT_EQ(list.render(), c.expected);
        // Read back, the lines are the edited ones.
        std::vector<std::string> lines = {list.heading()};
        for (int32_t i = 0; i < list.size(); ++i)
            lines.push_back(list.isItem(i) ? list.name(i) + "=" + list.ingots(i) : list.name(i));
        // Equal bytes are not enough: had two lines run together or one been split, the expected
        // text would read back as other rows than the edited list holds.
        const ListDocument back = ListDocument::parse(c.expected);
        std::vector<std::string> read = {back.heading()};
        for (int32_t i = 0; i < back.size(); ++i)
            read.push_back(back.isItem(i) ? back.name(i) + "=" + back.ingots(i) : back.name(i));
        EXPECT_EQ(read, lines);
    }
}

TEST(ListEdit, SavesTheEditToTheFile) {
    // Comes first, as the files are written into it and read back from it.
    WorkDir dir;
    dir.write("armour.txt", "Armour\r\nHelm=3\r\n");
    ListDocument list = ListDocument::open(test::local("armour.txt"));
    list.insert(1, {ListRow::made("Boots", "2")});
    // save() returns the text it wrote, which has to match what is then read from the file.
    EXPECT_EQ(list.save(test::local("armour.txt")), "Armour\r\nHelm=3\r\nBoots=2\r\n");
    EXPECT_EQ(dir.read("armour.txt"), "Armour\r\nHelm=3\r\nBoots=2\r\n");
    // No lock file may be left beside the list after a save.
    EXPECT_FALSE(dir.exists("armour.txt.lock"));
}

TEST(ListEdit, RefusesWhatCannotBeOpened) {
    WorkDir dir;
    // Over 64 MiB, and sparse, so the test writes nothing.
    dir.write("armour.txt", "Armour\r\n");
    // 64 << 20 is 67,108,864 bytes; the one more puts the file just over the limit.
    std::filesystem::resize_file(dir.path("armour.txt"), (std::uintmax_t{64} << 20) + 1);
    // weapons.txt is not written, so it stands for a missing file.
    const std::pair<std::string, std::string> cases[] = {
        {"weapons.txt", "Cannot open file " + test::local("weapons.txt")},
        {"armour.txt", "File too large: " + test::local("armour.txt") + " (over 64 MiB)"},
    };
    for (const auto& [file, message] : cases) {
        try {
            ListDocument::open(test::local(file));
            // Not fatal, so the other file is still tried.
            ADD_FAILURE() << file << " opened";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

TEST(ListEdit, RowsAreCheckedAsTheProgramPricesThem) {
    // Column is where the fault is expected. It defaults to the ingots, so the cases about a name
    // have to say Item. An empty message means that the row is accepted.
    struct Case {
        std::string name, ingots, message;
        ListColumn column = ListColumn::Ingots;
    };
    // Spaces before a number are accepted, a space after it is not. "$" starts a hexadecimal
    // number: $7FFFFFFF is 2147483647, the largest count. 2147483648 is one too many and no valid
    // integer, while -5 and $FFFFFFFF do read as integers but not as counts, hence the other
    // message.
    const std::vector<Case> cases = {
        {"Helm", "12 ", "'12 ' is not a valid integer value"},
        {"Helm", "", "'' is not a valid integer value"},
        {"Helm", "2147483648", "'2147483648' is not a valid integer value"},
        {"Helm", "-5", "'-5' is no count of ingots (0 to 2147483647)"},
        {"Helm", "$FFFFFFFF", "'$FFFFFFFF' is no count of ingots (0 to 2147483647)"},
        {"Helm", "  42", ""},
        {"Helm", "$7FFFFFFF", ""},
        {"", "3", "An item needs a name", ListColumn::Item},
        {"a=b", "3", "An item's name cannot hold \"=\": 'a=b'", ListColumn::Item},
        {"a\tb", "3", ""},
        {"line\nbreak", "3", "A line of the list cannot hold a line break", ListColumn::Item},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + "=" + c.ingots);
        ListDocument list = ListDocument::parse("Armour\r\nBoots=1\r\n");
        // Goes in after Boots, which is right, so the problem has to be reported for row 1.
        list.insert(1, {ListRow::made(c.name, c.ingots)});
        const auto problem = list.firstProblem();
        if (c.message.empty()) {
            // The message is read only when the check fails, and then there is a problem to read
            // it from.
            EXPECT_FALSE(problem) << problem->message;
            continue;
        }
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->row, 1);
        EXPECT_EQ(problem->column, c.column);
        EXPECT_EQ(problem->message, c.message);
    }
    // A line of the file with a wrong number is found too; one without "=" is no item.
    const ListDocument read = ListDocument::parse("Armour\r\n-- c\r\nHelm=3\r\nBoots=3 \r\n");
    ASSERT_TRUE(read.firstProblem());
    // "-- c" is row 0 and Helm row 1. Boots, row 2, has a space after its number.
    EXPECT_EQ(read.firstProblem()->row, 2);
    // Windows-1252 holds the euro sign but no omega.
    ListDocument old = ListDocument::parse("R\xFCstung\r\nHelm=3\r\n");
    old.setName(0, "\xE2\x82\xAC");
    EXPECT_FALSE(old.firstProblem());
    // The same cell with a letter the file's encoding cannot hold: the row is reported instead of
    // being written with another character.
    old.setName(0, "\xCE\xA9");
    ASSERT_TRUE(old.firstProblem());
    EXPECT_EQ(old.firstProblem()->row, 0);
}

TEST(ListEdit, MarksRepeatedNamesIgnoringCase) {
    const ListDocument list =
        ListDocument::parse("Armour\r\nHelm=3\r\n-- Helm\r\nSword=1\r\nhELM=5\r\n");
    // "-- Helm" has no "=", so it neither repeats a name nor makes one repeated.
    EXPECT_EQ(list.repeatedNames(), (std::vector<bool>{true, false, false, true}));
    // A repeated name is marked but does not stop a save.
    EXPECT_FALSE(list.firstProblem());
}

TEST(ListEdit, PastesAndCopiesSpreadsheetRows) {
    // Six lines give four rows: the column titles and the empty line are dropped. A third column
    // is ignored, a line without a tab is split at its "=", and one with neither becomes a row
    // without ingots.
    const std::vector<ListRow> rows =
        pastedRows("Item\tIngots\r\nHelm\t5\r\nSword\t7\tsteel\r\n\r\nBoots=2\nLoose note");
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[0].name, "Helm");
    EXPECT_EQ(rows[0].ingots, "5");
    EXPECT_EQ(rows[1].ingots, "7");
    EXPECT_EQ(rows[2].name, "Boots");
    EXPECT_EQ(rows[2].ingots, "2");
    EXPECT_EQ(rows[3].name, "Loose note");
    EXPECT_EQ(rows[3].ingots, "");
    const ListDocument list = ListDocument::parse("Armour\nHelm=3\n-- c\nBoots=2\n");
    // Name, tab, ingots and LF; a line without "=" gets no tab, so pasting it does not make an
    // item of it.
    EXPECT_EQ(copiedRows(list, {0, 1, 2}), "Helm\t3\n-- c\nBoots\t2\n");
}

TEST(ListEdit, NotesWhatChanged) {
    ListDocument list = ListDocument::parse("Armour\r\nA=1\r\nB=2\r\nC=3\r\n");
    // Nothing changed gives an empty note.
    EXPECT_EQ(changeNote("armour.txt", list.changes()), "");
    // The order is now C, A, B, with the texts unchanged.
    list.move(2, 0);
    EXPECT_EQ(changeNote("armour.txt", list.changes()), "armour.txt: items reordered");
    list.setIngots(0, "9");
    // Once an item has changed, the note counts items and no longer mentions the order.
    EXPECT_EQ(changeNote("armour.txt", list.changes()), "armour.txt: 1 item changed");
    list.remove(1, 1);
    list.insert(0, {ListRow::made("D", "4")});
    // Three items: C edited, A removed and D added.
    EXPECT_EQ(changeNote("armour.txt", list.changes()), "armour.txt: 3 items changed");
}

// Two copies open one list; the other one saves first.
struct MergeCase {
    const char* name;
    std::function<void(ListDocument&)> mine;
    std::function<void(ListDocument&)> theirs;
    std::string expected; // empty: a conflict
    // Counted with the heading as 0, so they are one higher than the index given to setIngots or
    // remove: index 1 is row 2.
    std::vector<int32_t> conflicts = {};
};

TEST(ListEdit, ASecondSaveKeepsTheOtherCopysChanges) {
    const std::string base = "Armour\r\nA=1\r\nB=2\r\nC=3\r\nD=4\r\n";
    // Changes to different rows are both kept, and a row moved here but edited there takes the new
    // number to its new place. The same change on both sides, or the same row deleted, is no
    // conflict. Two different values for one row are, and so is deleting a row that was edited
    // there.
    const std::vector<MergeCase> cases = {
        {"differentRows", [](ListDocument& l) { l.setIngots(0, "10"); },
         [](ListDocument& l) { l.setIngots(2, "30"); }, "Armour\r\nA=10\r\nB=2\r\nC=30\r\nD=4\r\n"},
        {"bothAdd", [](ListDocument& l) { l.insert(4, {ListRow::made("E", "5")}); },
         [](ListDocument& l) { l.insert(1, {ListRow::made("AB", "9")}); },
         "Armour\r\nA=1\r\nAB=9\r\nB=2\r\nC=3\r\nD=4\r\nE=5\r\n"},
        {"deleteAndEdit", [](ListDocument& l) { l.remove(0, 1); },
         [](ListDocument& l) { l.setName(3, "Dd"); }, "Armour\r\nB=2\r\nC=3\r\nDd=4\r\n"},
        {"sortedHereEditedThere", [](ListDocument& l) { l.move(0, 3); },
         [](ListDocument& l) { l.setIngots(0, "11"); }, "Armour\r\nB=2\r\nC=3\r\nD=4\r\nA=11\r\n"},
        {"sameChange", [](ListDocument& l) { l.setIngots(1, "7"); },
         [](ListDocument& l) { l.setIngots(1, "7"); }, "Armour\r\nA=1\r\nB=7\r\nC=3\r\nD=4\r\n"},
        {"bothDelete", [](ListDocument& l) { l.remove(1, 1); },
         [](ListDocument& l) { l.remove(1, 1); }, "Armour\r\nA=1\r\nC=3\r\nD=4\r\n"},
        {"sameRow",
         [](ListDocument& l) { l.setIngots(1, "7"); },
         [](ListDocument& l) { l.setIngots(1, "8"); },
         "",
         {2}},
        {"editedThereDeletedHere",
         [](ListDocument& l) { l.remove(2, 1); },
         [](ListDocument& l) { l.setName(2, "Cc"); },
         "",
         {3}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        WorkDir dir;
        dir.write("armour.txt", base);
        const std::string path = test::local("armour.txt");
        ListDocument first = ListDocument::open(path);
        // Both copies are opened before either saves; opened later, the first would already have
        // the other's change and nothing would be merged.
        ListDocument other = ListDocument::open(path);
        c.theirs(other);
        other.save(path);
        // Kept to show that a refused save leaves the other copy's file as it was.
        const std::string saved = dir.read("armour.txt");
        c.mine(first);
        if (c.expected.empty()) {
            try {
                first.save(path);
                FAIL() << "no conflict";
            } catch (const ListConflict& e) {
                // The rows come with the exception, so the caller need not take them out of the
                // message.
                EXPECT_EQ(e.rows(), c.conflicts);
                EXPECT_NE(std::string(e.what()).find("armour.txt"), std::string::npos);
            }
            EXPECT_EQ(dir.read("armour.txt"), saved);
            continue;
        }
        first.save(path);
        EXPECT_EQ(dir.read("armour.txt"), c.expected);
    }
}

// Another program saved the file with other line ends meanwhile: the lines this editor
// adds or changes take the file's line ends as it is now.
TEST(ListEdit, MergedLinesTakeTheLineEndsTheFileHasNow) {
    ListDocument mine = ListDocument::parse("Armour\r\nA=1\r\nB=2\r\n");
    mine.setIngots(0, "5");
    mine.insert(2, {ListRow::made("C", "3")});
    // A and B are still found as the same lines although their line ends differ. The edited A and
    // the new C both get LF, not the CRLF they had or would have had here.
    EXPECT_EQ(mine.mergeInto("Armour\nA=1\nB=2\n", "armour.txt"), "Armour\nA=5\nB=2\nC=3\n");
}

// The message names the heading as the heading: its number 0 tells a player nothing.
TEST(ListEdit, AConflictNamesTheHeadingAndTheRows) {
    const std::string base = "Armour\r\nA=1\r\nB=2\r\n";
    ListDocument mine = ListDocument::parse(base);
    mine.setHeading("Mine");
    // Both copies change the heading and B, each to another text, so there are two conflicts: the
    // heading as 0 and B as 2.
    mine.setIngots(1, "5");
    try {
        mine.mergeInto("Theirs\r\nA=1\r\nB=6\r\n", "armour.txt");
        FAIL() << "no conflict";
    } catch (const ListConflict& e) {
        // The list keeps the heading's 0; the message puts words in its place.
        EXPECT_EQ(e.rows(), std::vector<int32_t>({0, 2}));
        EXPECT_STREQ(e.what(), "Another copy of Quillon changed armour.txt meanwhile, in rows "
                               "changed here too (the heading, 2). Nothing was saved: Cancel, "
                               "then edit the list again");
    }
}

TEST(ListEdit, MergesFarApartChangesInALongList) {
    const std::string base = bigList();
    ListDocument mine = ListDocument::parse(base);
    ListDocument theirs = ListDocument::parse(base);
    mine.setIngots(10, "1");
    // Set before the removal, which moves the later rows up by one: the other way round, 90000
    // would be a different item. The expected list below keeps the same order.
    theirs.setIngots(90000, "2");
    theirs.remove(50000, 1);
    ListDocument expected = ListDocument::parse(base);
    expected.setIngots(10, "1");
    expected.setIngots(90000, "2");
    expected.remove(50000, 1);
    // The expected list is made by applying the edits of both copies to one document, so the merge
    // has to match it byte for byte over some 100,000 lines.
    EXPECT_EQ(mine.mergeInto(theirs.render(), "armour.txt"), expected.render());
}

} // namespace
} // namespace quillon
