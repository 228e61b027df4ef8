// The item list rules without widgets: reversal, the wrapping product, each line's own
// number, the session's list and kind, and the names of the files and options.
#include "core/error.h"
#include "core/items.h"
#include "tests/support/errorof.h"
#include "tests/support/lists.h"
#include "tests/support/workdir.h"

#include <QDir>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace quillon;
using quillon::test::local;
using quillon::test::WorkDir;

namespace {

using Lines = std::vector<std::string>;

using test::listOf;

// `before` is used twice: as the input, and as the result expected once a second reversal has
// undone the first.
struct ReverseRow {
    Lines before;
    Lines after;
};

TEST(ItemRules, ReversalSwapsBelowTheHeadingOnly) {
    // The rows run from no lines at all to a heading with five items, so they cover odd and even
    // item counts. With 1, 2, 3 the middle item stays put while 1 and 3 change places; with 1, 2
    // both move.
    const ReverseRow rows[] = {
        {{}, {}},
        {{"H"}, {"H"}},
        {{"H", "1"}, {"H", "1"}},
        {{"H", "1", "2"}, {"H", "2", "1"}},
        {{"H", "1", "2", "3"}, {"H", "3", "2", "1"}},
        {{"H", "1", "2", "3", "4"}, {"H", "4", "3", "2", "1"}},
        {{"H", "1", "2", "3", "4", "5"}, {"H", "5", "4", "3", "2", "1"}},
    };
    for (const ReverseRow& row : rows) {
        SCOPED_TRACE(row.before.size());
        StringList list = listOf(row.before);
        reverseBelowHeading(list);
        EXPECT_EQ(list.lines(), row.after);
        reverseBelowHeading(list);
        EXPECT_EQ(list.lines(), row.before) << "reversing twice restores the file order";
    }
}

struct ProductRow {
    int32_t count, value, price;
};

// Products are taken modulo 2^32 and read back as signed. 65537 x 65537 is 4295098369, less
// 4294967296 leaves 131073; the largest int32 times 2 is 4294967294, which reads as -2; the
// smallest times -1 comes back to itself.
TEST(ItemRules, PriceIsAWrappingThirtyTwoBitProduct) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const ProductRow rows[] = {
        {10, 18, 180}, {-5, 18, -90},     {kMax, 2, -2},          {kMin, -1, kMin},
        {kMin, 2, 0},  {65536, 65536, 0}, {65537, 65537, 131073}, {7, 0, 0},
    };
    for (const ProductRow& row : rows)
        EXPECT_EQ(wrappedProduct(row.count, row.value), row.price)
            << row.count << " x " << row.value;
}

TEST(ItemRules, EachLinePricesFromItsOwnNumber) {
    // The index given to itemPrice is the position in this list, heading included, so "Helm=5" is
    // 1 and the Windows-1252 line is 10.
    const StringList items = listOf({"Heading", "Helm=5", "helm=8", "Helm=9", "Axe=", "no equals",
                                     "=4", "Bad=1x", "Hex=$10", "A=b=3", "Caf\xe9=\x80"});
    EXPECT_EQ(itemPrice(items, 1, 10), 50);
    EXPECT_EQ(itemPrice(items, 2, 10), 80) << "a repeated description keeps its own number";
    EXPECT_EQ(itemPrice(items, 3, 10), 90);
    // An empty description is still a priced line: "=4" gives 4 x 10.
    EXPECT_EQ(itemPrice(items, 6, 10), 40);
    // The number may be hexadecimal with a leading $: $10 is 16, and 16 x 2 is 32.
    EXPECT_EQ(itemPrice(items, 8, 2), 32);
    EXPECT_EQ(test::errorOf([&] { itemPrice(items, 4, 10); }), "'' is not a valid integer value");
    EXPECT_EQ(test::errorOf([&] { itemPrice(items, 5, 10); }), "'' is not a valid integer value")
        << "a line without = has an empty number, whatever line begins with =";
    EXPECT_EQ(test::errorOf([&] { itemPrice(items, 7, 10); }), "'1x' is not a valid integer value");
    // The number starts after the first =, so "A=b=3" yields "b=3" and not 3.
    EXPECT_EQ(test::errorOf([&] { itemPrice(items, 9, 10); }),
              "'b=3' is not a valid integer value");
    EXPECT_EQ(test::errorOf([&] { itemPrice(items, 10, 10); }),
              "'\xe2\x82\xac' is not a valid integer value")
        << "the count is quoted as UTF-8, read as the list's Windows-1252";
}

// Counts what an item view would be told.
struct ListChanges : ItemListObserver {
    // One string records calls in order: a whole replacement writes "[]", and a rewritten range
    // writes its first and last row, as in "1-2".
    std::string log;
    void beginReplace() override { log += "["; }
    void endReplace() override { log += "]"; }
    void rewritten(int32_t first, int32_t last) override {
        log += std::to_string(first) + "-" + std::to_string(last);
    }
};

TEST(ItemRules, SessionKeepsItsListKindAndOrderThroughAFailedLoad) {
    WorkDir dir;
    dir.write("armour.txt", "Armour\r\nHelm=3\r\nMail=7\r\n");
    dir.write("options.txt", "ARMQ=14\r\nWPMQ=10\r\n");
    ItemSession session;
    ListChanges changes;
    // The observer is attached before the first load, so that load's begin and end calls reach the
    // log too.
    session.setObserver(&changes);
    EXPECT_FALSE(session.kind().has_value());
    EXPECT_EQ(session.ingotValue(Quality::Medium), 0) << "no list, no kind to price with";

    session.load(ItemKind::Armour);
    session.reverse();
    EXPECT_EQ(session.lines().lines(), (Lines{"Armour", "Mail=7", "Helm=3"}));
    EXPECT_EQ(session.kind(), ItemKind::Armour);
    EXPECT_TRUE(session.reversed());
    // The load replaced the whole list; the reversal then reported rows 1 to 2 alone, because the
    // heading in row 0 did not move.
    EXPECT_EQ(changes.log, "[]1-2");

    // A folder where the list file should be cannot be read as one.
    ASSERT_TRUE(QDir(QString::fromStdString(dir.path(""))).mkdir("weapons.txt"));
    EXPECT_EQ(test::errorOf([&] { session.load(ItemKind::Weapon); }),
              "Cannot open file " + local("weapons.txt"));
    EXPECT_EQ(session.lines().lines(), (Lines{"Armour", "Mail=7", "Helm=3"}));
    EXPECT_EQ(session.kind(), ItemKind::Armour);
    EXPECT_TRUE(session.reversed());
    EXPECT_EQ(changes.log, "[]1-2") << "a failed load tells the view nothing";
    // The failed load was for weapons, whose WPMQ is 10. Getting ARMQ's 14 shows that the kind
    // still belongs to the list kept, and row 1, now Mail=7, costs 7 x 14 = 98.
    EXPECT_EQ(session.ingotValue(Quality::Medium), 14);
    EXPECT_EQ(session.price(1, Quality::Medium), 98);
    EXPECT_EQ(session.ingotValue(std::nullopt), 0);

    session.load(ItemKind::Armour);
    EXPECT_FALSE(session.reversed()) << "a load is in file order";
    EXPECT_EQ(session.lines().lines(), (Lines{"Armour", "Helm=3", "Mail=7"}));
}

struct PickRow {
    const char* name;
    const char* options; // null: no options file
    std::optional<Quality> quality;
    int32_t index;
    // Tells apart failures on the two sides of that step: false when the ingot value could not be
    // read, true when the line's own number was bad.
    bool valueRead;    // the step between the value and the line's number ran
    std::string error; // empty: priced at `price`
    int32_t price;
};

TEST(ItemRules, APickReadsItsIngotValueBeforeTheLinesOwnNumber) {
    WorkDir dir;
    dir.write("armour.txt", "Armour\r\nHelm=3\r\nBad=x\r\n");
    ItemSession session;
    session.load(ItemKind::Armour);
    // Without a quality the value counts as 0 and the options file is not opened, so that row is
    // priced at 0 although the file is missing.
    const PickRow rows[] = {
        {"priced", "ARMQ=2\r\n", Quality::Medium, 1, true, "", 6},
        {"bad ingot value", "ARMQ=lots\r\n", Quality::Medium, 1, false,
         "'lots' is not a valid integer value", 0},
        {"no options file", nullptr, Quality::Medium, 1, false,
         "Cannot open file " + local("options.txt"), 0},
        {"no quality reads no file", nullptr, std::nullopt, 1, true, "", 0},
        {"bad number", "ARMQ=2\r\n", Quality::Medium, 2, true, "'x' is not a valid integer value",
         0},
    };
    for (const PickRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row sets up the options file afresh, removing what an earlier row left, while the
        // session and its loaded list are shared by all rows.
        if (row.options)
            dir.write("options.txt", row.options);
        else if (dir.exists("options.txt"))
            dir.remove("options.txt");
        bool valueRead = false;
        // The callback passed as third argument runs inside price(), after the ingot value is
        // known; the flag it sets is checked below even when price() fails.
        const auto pick = [&] {
            return session.price(row.index, row.quality, [&] { valueRead = true; });
        };
        if (row.error.empty())
            EXPECT_EQ(pick(), row.price);
        else
            EXPECT_EQ(test::errorOf([&] { pick(); }), row.error);
        EXPECT_EQ(valueRead, row.valueRead);
    }
}

TEST(ItemRules, KindsAndQualitiesNameTheirFilesAndOptions) {
    EXPECT_EQ(itemListPath(ItemKind::Armour), local("armour.txt"));
    EXPECT_EQ(itemListPath(ItemKind::Shield), local("shields.txt"));
    EXPECT_EQ(itemListPath(ItemKind::Weapon), local("weapons.txt"));
    // Rows follow the numeric values of ItemKind and columns those of Quality, since the loop
    // casts plain integers. Reordering either enum breaks this table.
    const char* const names[3][3] = {
        {"ARHQ", "ARMQ", "ARLQ"}, {"SHHQ", "SHMQ", "SHLQ"}, {"WPHQ", "WPMQ", "WPLQ"}};
    for (int k = 0; k < 3; ++k)
        for (int q = 0; q < 3; ++q)
            EXPECT_STREQ(ingotOptionName(ItemKind(k), Quality(q)), names[k][q]);
}

} // namespace
