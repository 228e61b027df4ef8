// Loading and saving a StringList on real files; its rules on their own are in
// test_stringlist.cpp.
#include "core/filesystem.h"
#include "core/readfile.h"
#include "core/stringlist.h"
#include "tests/support/asuser.h"
#include "tests/support/errorof.h"
#include "tests/support/lists.h"
#include "tests/support/splitcases.h"
#include "tests/support/workdir.h"

#include <QDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#ifdef __linux__
#include <QStringList>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillon {
namespace {

using Lines = std::vector<std::string>;
using test::errorOf;
using test::local;
using test::SplitCase;
using test::splitCases;
using test::WorkDir;

using test::listOf;

#ifdef _WIN32
constexpr const char* kNoPath = "Path not found"; // as Wine words ERROR_PATH_NOT_FOUND
#else
constexpr const char* kNoPath = "No such file or directory";
#endif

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
    dir.write("list.txt", std::string("A=1\nB=2\r\rC=3\0junk\nD=4", 21));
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
              std::string("Cannot create file ./missing/list.txt: ") + kNoPath);
    EXPECT_EQ(errorOf([&] { list.saveLines(local("folder")); }),
              "Cannot create file " + local("folder") + ": Is a directory");
    EXPECT_FALSE(dir.exists("missing"));
}

// Names are UTF-8 and reach the system whole, whatever its code page: a folder and a file
// named in three scripts are saved, replaced and read, and the folder holds the name as
// given, with no temporary file.
TEST(StringListFiles, NamesInAnyScriptAreSavedAndReadWhole) {
    WorkDir dir;
    const std::string folder = "Quillon Łódź Ελλάδα 日本語";
    const std::string name = "Цены.txt";
    ASSERT_TRUE(QDir().mkdir(QString::fromUtf8(folder)));
    const std::string path = std::string(".") + kNativeSeparator + folder + kNativeSeparator + name;
    listOf({"ARHQ=18"}).saveLines(path);
    listOf({"ARHQ=20"}).saveLines(path);
    StringList list;
    list.loadLines(path);
    EXPECT_EQ(list.lines(), Lines{"ARHQ=20"});
    EXPECT_EQ(QDir(QString::fromUtf8(folder)).entryList(QDir::Files | QDir::Hidden),
              QStringList{QString::fromUtf8(name)});
}

#ifdef __linux__

// Only a regular file is read: what waits (a FIFO) or never ends (/dev/zero) is a file
// that cannot be opened. The size is capped far above any real list.
TEST(StringListFiles, OnlyRegularFilesUpTo64MiBAreRead) {
    WorkDir dir;
    const StringList before = listOf({"kept"});
    ASSERT_EQ(::mkfifo("fifo.txt", 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", "zero.txt"), 0);
    ASSERT_EQ(::symlink("/dev/null", "null.txt"), 0);
    for (const char* name : {"fifo.txt", "zero.txt", "null.txt"}) {
        StringList list = before;
        EXPECT_EQ(errorOf([&] { list.loadLines(local(name)); }), "Cannot open file " + local(name));
        EXPECT_EQ(list, before);
    }

    dir.write("limit.txt", "A=1\r\n");
    ASSERT_EQ(::truncate("limit.txt", kFileSizeLimit), 0);
    StringList list = before;
    list.loadLines(local("limit.txt"));
    EXPECT_EQ(list.lines(), Lines{"A=1"}) << "the NUL bytes of the hole are dropped";

    ASSERT_EQ(::truncate("limit.txt", kFileSizeLimit + 1), 0);
    list = before;
    EXPECT_EQ(errorOf([&] { list.loadLines(local("limit.txt")); }),
              "File too large: ./limit.txt (over 64 MiB)");
    EXPECT_EQ(list, before);
}

// A rename refused for anything but permission fails the save and leaves the old file
// whole: a file mounted over the target cannot be renamed over (EBUSY).
TEST(StringListSave, RenameFailureLeavesTheOldFile) {
    if (!test::isRoot())
        GTEST_SKIP() << "a bind mount needs root";
    WorkDir dir;
    dir.write("options.txt", "ARHQ=18\r\n");
    dir.write("mounted.txt", "ARHQ=18\r\n");
    const std::string target = dir.path("options.txt");
    if (::mount(dir.path("mounted.txt").c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount a file here";
    EXPECT_EQ(errorOf([] { listOf({"ARHQ=99"}).saveLines(local("options.txt")); }),
              "Cannot create file ./options.txt: Device or resource busy");
    EXPECT_EQ(dir.read("options.txt"), "ARHQ=18\r\n");
    ::umount2(target.c_str(), MNT_DETACH);
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              QStringList({"mounted.txt", "options.txt"}))
        << "no temporary file left";
}

// A folder the user may write but not read can be neither listed for stale temporary
// files nor opened to be synced after the rename (every file system is synced instead);
// the save goes through all the same.
TEST(StringListSave, FolderThatCannotBeReadTakesTheSave) {
    WorkDir dir;
    dir.write("options.txt", "ARHQ=18\r\n");
    if (test::isRoot()) {
        ASSERT_EQ(::chown(".", test::kNobody, test::kNogroup), 0);
        ASSERT_EQ(::chown("options.txt", test::kNobody, test::kNogroup), 0);
    }
    ASSERT_EQ(::chmod(".", 0333), 0);
    const std::string result = test::runAsUser([] {
        try {
            listOf({"ARHQ=99"}).saveLines(local("options.txt"));
        } catch (const Error& error) {
            return std::string(error.what());
        }
        return std::string();
    });
    ASSERT_EQ(::chmod(".", 0700), 0);
    EXPECT_EQ(result, "");
    EXPECT_EQ(dir.read("options.txt"), "ARHQ=99\r\n");
}

#endif

} // namespace
} // namespace quillon
