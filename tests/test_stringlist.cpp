/*
 * Pins down, byte by byte, how text is split into lines and joined again, how StringList edits its
 * lines and looks up "name=value" pairs, and how 32-bit integers convert to and from text. The
 * larger tests are tables: a loop runs each row against a list or text of its own, so rows share
 * no state and their order doesn't matter. SCOPED_TRACE adds the row's name or text to a failure
 * message. Refused input is checked through errorOf, whose result must equal the exact error
 * message.
 */
#include "core/convert.h"
#include "core/error.h"
#include "core/stringlist.h"
#include "tests/support/errorof.h"
#include "tests/support/lists.h"
#include "tests/support/splitcases.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace quillon {
namespace {

using Lines = std::vector<std::string>;
using test::errorOf;
using test::SplitCase;
using test::splitCases;

using test::listOf;

TEST(StringListSplit, SplitsBytes) {
    for (const SplitCase& c : splitCases)
        EXPECT_EQ(splitLines(c.bytes), c.lines) << c.name;
}

TEST(StringListJoin, EveryLineEndsInCrLf) {
    // CR LF ends a line rather than separating two: three elements give three line ends, the empty
    // one and the last included.
    EXPECT_EQ(joinLines({"x", "", "y=1"}), "x\r\n\r\ny=1\r\n");
    // No lines give no bytes at all, which keeps an empty list distinct from a list of one empty
    // line.
    EXPECT_EQ(joinLines({}), "");
}

TEST(StringListLines, EditsKeepOrder) {
    StringList list;
    EXPECT_EQ(list.appendLine("b=2"), 0);
    // A duplicate is stored again under its own index; appendLine doesn't hand back the index of
    // the equal line at 0.
    EXPECT_EQ(list.appendLine("b=2"), 1);
    EXPECT_EQ(list.appendLine("c"), 2);
    list.setLineAt(0, "a=1");
    // Removal closes the gap: the list is "a=1", "b=2", "c" here, and "c" moves from index 2 to 1.
    list.removeLine(1);
    EXPECT_EQ(list.lines(), (Lines{"a=1", "c"}));
    EXPECT_EQ(list.lineCount(), 2);
    EXPECT_EQ(list.lineAt(1), "c");
    list.clearLines();
    EXPECT_EQ(list.lineCount(), 0);
}

TEST(StringListLines, IndexOutOfBoundsQuotesTheIndex) {
    struct Case {
        const char* name;
        // Takes the list as a parameter so that the loop can give every action a fresh one.
        std::function<void(StringList&)> action;
        const char* message;
    };
    // The list under test has two lines, so 2 is the first index past the end. The lowest int32_t
    // has no positive counterpart, so its row would expose a message built by negating the index.
    const std::vector<Case> cases = {
        {"lineAt below", [](StringList& l) { l.lineAt(-1); }, "List index out of bounds (-1)"},
        {"lineAt past end", [](StringList& l) { l.lineAt(2); }, "List index out of bounds (2)"},
        {"setLineAt past end", [](StringList& l) { l.setLineAt(2, "x"); },
         "List index out of bounds (2)"},
        {"removeLine past end", [](StringList& l) { l.removeLine(7); },
         "List index out of bounds (7)"},
        {"removeLine lowest",
         [](StringList& l) { l.removeLine(std::numeric_limits<int32_t>::min()); },
         "List index out of bounds (-2147483648)"},
        {"nameAt below", [](StringList& l) { l.nameAt(-1); }, "List index out of bounds (-1)"},
        {"valueAt past end", [](StringList& l) { l.valueAt(2); }, "List index out of bounds (2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringList list = listOf({"a=1", "b=2"});
        EXPECT_EQ(errorOf([&] { c.action(list); }), c.message);
        // A refused call must leave the list as it was, which matters for setLineAt and
        // removeLine.
        EXPECT_EQ(list.lines(), (Lines{"a=1", "b=2"}));
    }
    // In an empty list even index 0 is out of bounds.
    EXPECT_EQ(errorOf([] { StringList().lineAt(0); }), "List index out of bounds (0)");
}

TEST(StringListNames, LookupMatchesWholeNamesIgnoringAsciiCase) {
    struct Case {
        const char* name;
        Lines lines;
        std::string lookup;
        // -1 when no line has the name. The value is "" then, but also for "Hints=", so only the
        // index tells an absent name from an empty value.
        int32_t index;
        std::string value;
    };
    // A name is everything before the first "=", spaces included, and the first matching line
    // wins. Only A-Z and a-z fold: "@" and "`" differ by 0x20 just as "A" and "a" do, so folding
    // by that bit without a check for letters would wrongly match them. Literals are split after
    // "\xBF" because a hex escape would otherwise swallow a following hex digit such as "D" or
    // "b".
    const std::vector<Case> cases = {
        {"same case", {"ARHQ=18"}, "ARHQ", 0, "18"},
        {"lower-case lookup", {"ARHQ=18"}, "arhq", 0, "18"},
        {"first of x, X", {"x=1", "X=2"}, "X", 0, "1"},
        {"line without = has no name", {"plate", "plate=5"}, "plate", 1, "5"},
        {"then a line without =", {"plate=5", "plate"}, "plate", 0, "5"},
        {"space before = belongs to the name", {"ARHQ =18"}, "ARHQ", -1, ""},
        {"looked up with its space", {"ARHQ =18"}, "ARHQ ", 0, "18"},
        {"space after = belongs to the value", {"ARHQ= 18 "}, "ARHQ", 0, " 18 "},
        {"prefix is no match", {"ARHQX=1", "ARH=2"}, "ARHQ", -1, ""},
        {"value after the first =", {"a=b=c"}, "a", 0, "b=c"},
        {"name with = never found", {"a=b=c"}, "a=b", -1, ""},
        {"empty value", {"Hints="}, "hints", 0, ""},
        {"names with spaces", {"Short Sword=4", "Long Sword=7"}, "long sword", 1, "7"},
        {"empty name of a line starting with =", {"plate", "=9"}, "", 1, "9"},
        {"empty name, no line with =", {"plate"}, "", -1, ""},
        {"other bytes compare exactly", {"\xC4pfel=1"}, "\xE4pfel", -1, ""},
        {"letters fold around other bytes", {"\xC4pfel=1"}, "\xC4PFEL", 0, "1"},
        {"@ is not a letter", {"`=1"}, "@", -1, ""},
        {"[ is not a letter", {"{=1"}, "[", -1, ""},
        {"empty list", {}, "ARHQ", -1, ""},
        // A byte-order mark before the first line belongs to no name.
        {"mark before the first name",
         {"\xEF\xBB\xBF"
          "DefaultQuality=1"},
         "defaultquality",
         0,
         "1"},
        {"mark before an empty name", {"\xEF\xBB\xBF=9"}, "", 0, "9"},
        {"mark alone on a line without =", {"\xEF\xBB\xBF", "=9"}, "", 1, "9"},
        {"mark before a later line is text",
         {"a=1", "\xEF\xBB\xBF"
                 "b=2"},
         "b",
         -1,
         ""},
        {"later line found with its mark",
         {"a=1", "\xEF\xBB\xBF"
                 "b=2"},
         "\xEF\xBB\xBF"
         "b",
         1,
         "2"},
        {"a second mark is text",
         {"\xEF\xBB\xBF\xEF\xBB\xBF"
          "b=2"},
         "b",
         -1,
         ""},
        {"half a mark is text",
         {"\xEF\xBB"
          "b=2"},
         "b",
         -1,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StringList list = listOf(c.lines);
        EXPECT_EQ(list.findName(c.lookup), c.index);
        EXPECT_EQ(list.valueOf(c.lookup), c.value);
    }
}

TEST(StringListNames, NameAtAndValueAtSplitAtTheFirstEquals) {
    const StringList list = listOf({"\xEF\xBB\xBF"
                                    "a=b=c",
                                    "plate", "=9", " ARHQ = 18", "", "Helm=",
                                    "\xEF\xBB\xBF"
                                    "x=1"});
    // Paired with the lines above by index, so both must grow together: the loop runs to
    // lineCount() and nothing checks the bound of this array. A line without "=", such as "plate",
    // has neither name nor value. The mark is dropped from the name on the first line but stays
    // part of it on the last.
    const std::pair<const char*, const char*> split[] = {{"a", "b=c"},
                                                         {"", ""},
                                                         {"", "9"},
                                                         {" ARHQ ", " 18"},
                                                         {"", ""},
                                                         {"Helm", ""},
                                                         {"\xEF\xBB\xBF"
                                                          "x",
                                                          "1"}};
    for (int32_t i = 0; i < list.lineCount(); ++i) {
        SCOPED_TRACE(list.lineAt(i));
        EXPECT_EQ(list.nameAt(i), split[i].first);
        EXPECT_EQ(list.valueAt(i), split[i].second);
    }
}

TEST(StringListNames, StoreValueChangesOnlyTheFirstMatch) {
    struct Case {
        const char* name;
        Lines before;
        std::string key;
        std::string value;
        Lines after;
    };
    // A non-empty value replaces the first match or, without one, appends a line; an empty value
    // removes the first match or does nothing. After "keys=0" is removed, "KEYS=5" remains, so a
    // later lookup of "Keys" would find 5.
    const std::vector<Case> cases = {
        {"appended when absent", {"Hints=0", "x"}, "Keys", "1", {"Hints=0", "x", "Keys=1"}},
        {"appended to an empty list", {}, "Keys", "1", {"Keys=1"}},
        {"replaced in the caller's case", {"keys=0"}, "Keys", "1", {"Keys=1"}},
        {"only the first replaced",
         {"a=1", "KEYS=0", "keys=1"},
         "Keys",
         "7",
         {"a=1", "Keys=7", "keys=1"}},
        {"a line without = is not the name", {"Keys"}, "Keys", "1", {"Keys", "Keys=1"}},
        {"value with = and spaces", {"Keys=0"}, "Keys", " a=b ", {"Keys= a=b "}},
        {"empty value removes the first only",
         {"x", "keys=0", "y", "KEYS=5"},
         "Keys",
         "",
         {"x", "y", "KEYS=5"}},
        {"empty value for an absent name", {"x", "Hints=1"}, "Keys", "", {"x", "Hints=1"}},
        // A byte-order mark stays where it was, before the first line.
        {"first line replaced behind its mark",
         {"\xEF\xBB\xBF"
          "defaultquality=0",
          "Hints=1"},
         "DefaultQuality",
         "1",
         {"\xEF\xBB\xBF"
          "DefaultQuality=1",
          "Hints=1"}},
        {"appended after a marked first line",
         {"\xEF\xBB\xBF"
          "Hints=1"},
         "Keys",
         "1",
         {"\xEF\xBB\xBF"
          "Hints=1",
          "Keys=1"}},
        {"first line removed, the mark moves to the next",
         {"\xEF\xBB\xBF"
          "Keys=1",
          "Hints=1"},
         "Keys",
         "",
         {"\xEF\xBB\xBF"
          "Hints=1"}},
        {"a later line removed, the mark stays",
         {"\xEF\xBB\xBF"
          "Hints=1",
          "Keys=1"},
         "Keys",
         "",
         {"\xEF\xBB\xBF"
          "Hints=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringList list = listOf(c.before);
        list.storeValue(c.key, c.value);
        // Compares the whole list, so a change to a neighbouring line or to the order fails too.
        EXPECT_EQ(list.lines(), c.after);
    }
}

TEST(IntegerText, TextToIntAcceptsDecimalAndHex) {
    struct Case {
        std::string text;
        int32_t value;
    };
    // Decimal text must fit the signed range, while hex may fill all 32 bits and is read as two's
    // complement: "$FFFFFFFF" is -1. Leading zeros don't count towards the size, so a limit on the
    // number of digits would refuse valid rows.
    const std::vector<Case> cases = {
        {"0", 0},
        {"42", 42},
        {"  42", 42},
        {"+7", 7},
        {"-7", -7},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"+0002147483647", 2147483647},
        {"-000000000000000000002147483648", std::numeric_limits<int32_t>::min()},
        {"$ff", 255},
        {"$FF", 255},
        {"$12", 18},
        {" $10", 16},
        {"$FFFFFFFF", -1},
        {"$7FFFFFFF", 2147483647},
        {"$80000000", std::numeric_limits<int32_t>::min()},
        {"$00000000000000000001", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textToInt(c.text), c.value);
    }
}

TEST(IntegerText, TextToIntRefusesEverythingElse) {
    // Spaces are accepted only in front, and a sign never goes with "$". The range rows lie one
    // step outside: 2147483648 is the maximum plus one, -2147483649 the minimum minus one, and
    // "$100000000" needs a 33rd bit.
    const std::vector<std::string> texts = {
        "",
        " ",
        "   ",
        "42 ",
        "\t42",
        "+",
        "-",
        "$",
        "-$10",
        "+$10",
        "0x10",
        "1.5",
        "1e3",
        "2147483648",
        "-2147483649",
        "$100000000",
        "$FFFFFFFFF",
        "99999999999999999999",
        "$g",
        "- 1",
        "4 2",
        "12a",
        "--1",
        "$ 1",
        "\xEF\xBC\x91",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // The message quotes the text unchanged, so "42 " keeps its trailing space between the
        // quotes.
        EXPECT_EQ(errorOf([&] { textToInt(text); }), "'" + text + "' is not a valid integer value");
    }
    EXPECT_EQ(errorOf([] { textToInt(""); }), "'' is not a valid integer value");
}

TEST(IntegerText, IntToTextIsPlainDecimal) {
    struct Case {
        int32_t value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, "0"},
        {-7, "-7"},
        {100, "100"},
        {std::numeric_limits<int32_t>::max(), "2147483647"},
        {std::numeric_limits<int32_t>::min(), "-2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(intToText(c.value), c.text);
        // Whatever intToText writes, textToInt must read back. The minimum is the hard case: its
        // digits, 2147483648, exceed the largest int32_t, so they can't be gathered as a positive
        // int32_t and negated afterwards.
        EXPECT_EQ(textToInt(intToText(c.value)), c.value);
    }
}

} // namespace
} // namespace quillon
