// Loading and saving a StringList on real files; its rules on their own are in
// test_stringlist.cpp.
#include "settings/stringlist.h"
#include "tests/support/errorof.h"
#include "tests/support/lists.h"
#include "tests/support/splitcases.h"
#include "tests/support/workdir.h"

#include <QDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillon {
namespace {

using Lines = std::vector<std::string>;
using test::errorOf;
using test::local;
using test::SplitCase;
using test::splitCases;
using test::WorkDir;

using test::listOf;

TEST(StringListFiles, LoadSplitsLikeTheBytes) {
    WorkDir dir;
    for (const SplitCase& c : splitCases) {
        SCOPED_TRACE(c.name);
        dir.write("list.txt", c.bytes);
        StringList list = listOf({"stale"});
        list.loadLines(local("list.txt"));
        EXPECT_EQ(list.lines(), c.lines);
    }
}

TEST(StringListSave, EveryLineEndsInCrLf) {
    WorkDir dir;
    dir.write("list.txt", std::string("A=1\nB=2\r\rC=3\0junk\nD=4", 23));
    StringList list;
    list.loadLines(local("list.txt"));
    list.saveLines(local("list.txt"));
    EXPECT_EQ(dir.read("list.txt"), "A=1\r\nB=2\r\n\r\nC=3junk\r\nD=4\r\n")
        << "a NUL byte goes, and nothing after it";

    list.clearLines();
    list.saveLines(local("list.txt"));
    EXPECT_EQ(dir.read("list.txt"), "");

    // A new file is created too.
    listOf({"x", "", "y=1"}).saveLines(local("new.txt"));
    EXPECT_EQ(dir.read("new.txt"), "x\r\n\r\ny=1\r\n");
}

TEST(StringListFiles, FailuresQuoteThePathAndKeepTheLines) {
    WorkDir dir;
    StringList list = listOf({"ARHQ=18", "plate"});
    const StringList before = list;

    EXPECT_EQ(errorOf([&] { list.loadLines(local("armour.txt")); }),
              "Cannot open file " + local("armour.txt"));
    EXPECT_EQ(list, before);
    EXPECT_EQ(errorOf([&] { list.loadLines("./nowhere/../armour.txt"); }),
              "Cannot open file ./nowhere/../armour.txt");

    ASSERT_TRUE(QDir().mkdir(QStringLiteral("folder")));
    EXPECT_EQ(errorOf([&] { list.loadLines(local("folder")); }),
              "Cannot open file " + local("folder"));
    EXPECT_EQ(list, before);

    EXPECT_EQ(errorOf([&] { list.saveLines("./missing/list.txt"); }),
              "Cannot create file ./missing/list.txt");
    EXPECT_EQ(errorOf([&] { list.saveLines(local("folder")); }),
              "Cannot create file " + local("folder"));
    EXPECT_FALSE(dir.exists("missing"));
}

} // namespace
} // namespace quillon
