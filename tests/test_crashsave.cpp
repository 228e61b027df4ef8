// Saves killed at random moments, in a folder that takes new files and, as a user that
// file modes bind, in one that does not, where the file is rewritten in place.
#include "core/options.h"
#include "core/stringlist.h"
#include "tests/support/asuser.h"
#include "tests/support/crashsave.h"
#include "tests/support/lists.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillon {
namespace {

using Lines = std::vector<std::string>;

// Two option files of different lengths, so saves both grow and shrink the file.
const Lines shortOptions = {"ARHQ=18", "ARMQ=14", "ARLQ=10", "SHHQ=10",      "SHMQ=8",
                            "SHLQ=5",  "WPHQ=14", "WPMQ=10", "WPLQ=6",       "DefaultQuality=1",
                            "Hints=0", "Ontop=1", "Keys=1",  "ReverseList=1"};
const Lines longOptions = {"; ingot values, changed by the options dialog",
                           "ARHQ=1800000",
                           "ARMQ=1400000",
                           "ARLQ=1000000",
                           "SHHQ=1000000",
                           "SHMQ=800000",
                           "SHLQ=500000",
                           "WPHQ=1400000",
                           "WPMQ=1000000",
                           "WPLQ=600000",
                           "; preferences",
                           "DefaultQuality=2",
                           "Hints=1",
                           "Ontop=0",
                           "Keys=0",
                           "ReverseList=0"};

test::CrashSave optionsSaves() {
    test::CrashSave crash;
    const std::vector<Lines> states = {shortOptions, longOptions};
    crash.save = [states](int state) {
        test::listOf(states[static_cast<std::size_t>(state)]).saveLines(optionsPath());
    };
    crash.texts = {joinLines(shortOptions), joinLines(longOptions)};
    return crash;
}

// A fresh folder made current, in memory where the machine has /dev/shm: a disk's syncs
// would take most of each save, and the kills would fall mostly into them.
class CrashSave : public ::testing::Test {
protected:
    void SetUp() override {
        const QString base = QDir(QStringLiteral("/dev/shm")).isReadable()
                                 ? QStringLiteral("/dev/shm/quillon-crashsave-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/quillon-crashsave-XXXXXX");
        folder.emplace(base);
        ASSERT_TRUE(folder->isValid());
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder->path()));
    }
    void TearDown() override {
        ::chmod(".", 0700);
        QDir::setCurrent(previous);
    }

    static void write(const std::string& text) {
        test::listOf(splitLines(text)).saveLines(optionsPath());
    }

    std::optional<QTemporaryDir> folder;
    QString previous;
};

TEST_F(CrashSave, KilledSavesLeaveTheOldOrTheNewFileWhole) {
    const test::CrashSave crash = optionsSaves();
    write(crash.texts[0]);
    EXPECT_EQ(test::killWhileSaving(crash), "");
}

// One option written as the program writes it, load, change and save; the two texts are
// those its two values give.
TEST_F(CrashSave, KilledOptionWritesLeaveOneValue) {
    write(joinLines(shortOptions));
    test::CrashSave crash;
    crash.save = [](int state) { saveOption(optionsPath(), "ARHQ", state == 0 ? 7 : 1234567); };
    crash.kills = 100;
    EXPECT_EQ(test::killWhileSaving(crash), "");
}

// The dialog's OK writes all fourteen options in one save: a kill leaves every one of
// them old or every one new, never some of each, with the file's other lines in place.
test::CrashSave okSaves() {
    test::CrashSave crash;
    crash.save = [](int state) {
        Options chosen;
        int32_t value = state == 0 ? 3 : 4000000;
        for (const Option& option : kOptions)
            chosen.set(option, value++);
        chosen.save(optionsPath());
    };
    crash.kills = 150;
    return crash;
}

TEST_F(CrashSave, KilledOkSavesLeaveAllOptionsOldOrAllNew) {
    write("; kept where it is\r\nARHQ=1\r\nKeepPlace=1\r\nWPLQ=2");
    EXPECT_EQ(test::killWhileSaving(okSaves()), "");
}

TEST_F(CrashSave, KilledInPlaceOkSavesLeaveAllOptionsOldOrAllNew) {
    write("; kept where it is\r\nARHQ=1\r\nKeepPlace=1\r\nWPLQ=2");
    test::CrashSave crash = okSaves();
    crash.asUser = true;
    crash.emptyLinesAllowed = true;
    if (test::isRoot()) {
        ASSERT_EQ(::chown(".", test::kNobody, test::kNogroup), 0);
        ASSERT_EQ(::chown("options.txt", test::kNobody, test::kNogroup), 0);
    }
    ASSERT_EQ(::chmod(".", 0555), 0);
    EXPECT_EQ(test::killWhileSaving(crash), "");
}

TEST_F(CrashSave, KilledInPlaceRewritesLeaveOneTextWholeAndAtMostEmptyLines) {
    test::CrashSave crash = optionsSaves();
    crash.asUser = true;
    crash.emptyLinesAllowed = true;
    write(crash.texts[1]);
    // The folder takes no new files, so every save rewrites the file in place.
    if (test::isRoot()) {
        ASSERT_EQ(::chown(".", test::kNobody, test::kNogroup), 0);
        ASSERT_EQ(::chown("options.txt", test::kNobody, test::kNogroup), 0);
    }
    ASSERT_EQ(::chmod(".", 0555), 0);
    EXPECT_EQ(test::killWhileSaving(crash), "");
}

} // namespace
} // namespace quillon
