// How options.txt is saved on Windows, where another program can hold the file open and
// decide what it shares.
#include "core/error.h"
#include "core/options.h"
#include "tests/support/workdir.h"

#include <QDir>
#include <gtest/gtest.h>
#include <windows.h>

using namespace quillon;
using quillon::test::local;
using quillon::test::WorkDir;

namespace {

const char kOptions[] = "Hints=0\r\nARMQ=10\r\n";

// The file held open by "another program": a handle of our own with the given sharing,
// which Windows enforces against every other opening, this process's included.
class HeldOpen {
public:
    HeldOpen(const std::string& path, DWORD share)
        : handle_(CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE);
    }
    ~HeldOpen() { CloseHandle(handle_); }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

private:
    HANDLE handle_;
};

std::string saveFailure() {
    try {
        saveOption(optionsPath(), "ARMQ", 25);
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

QStringList folderFiles() {
    return QDir::current().entryList(QDir::Files, QDir::Name);
}

TEST(WindowsSave, ReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    WorkDir dir;
    dir.write("options.txt", kOptions);
    EXPECT_EQ(saveFailure(), "");
    EXPECT_EQ(dir.read("options.txt"), "Hints=0\r\nARMQ=25\r\n");
    EXPECT_EQ(folderFiles(), QStringList{"options.txt"});
}

struct HolderRow {
    const char* holder;
    DWORD share;
    const char* failure; // empty: saved
    const char* left;
};

// A program that locks the file keeps it from being read, one that shares only reading
// refuses writers; a virus scan that shares writing too lets it be written but not
// replaced, so it is rewritten in place. Nothing is lost either way.
TEST(WindowsSave, AFileAnotherProgramHoldsOpenIsRewrittenWhereItSharesWritingElseRefused) {
    // The reasons as Wine words ERROR_SHARING_VIOLATION.
    const std::string unread = "Cannot open file " + local("options.txt") + ": Sharing violation";
    const std::string refused =
        "Cannot create file " + local("options.txt") + ": Sharing violation";
    const HolderRow rows[] = {
        {"no sharing", 0, unread.c_str(), kOptions},
        {"reading shared", FILE_SHARE_READ, refused.c_str(), kOptions},
        {"reading and writing shared", FILE_SHARE_READ | FILE_SHARE_WRITE, "",
         "Hints=0\r\nARMQ=25\r\n"},
    };
    for (const HolderRow& row : rows) {
        SCOPED_TRACE(row.holder);
        WorkDir dir;
        dir.write("options.txt", kOptions);
        {
            HeldOpen holder(dir.path("options.txt"), row.share);
            EXPECT_EQ(saveFailure(), row.failure);
        }
        EXPECT_EQ(dir.read("options.txt"), row.left);
        EXPECT_EQ(folderFiles(), QStringList{"options.txt"});
    }
}

TEST(WindowsSave, AReadOnlyFileIsRefusedAndKept) {
    WorkDir dir;
    dir.write("options.txt", kOptions);
    ASSERT_TRUE(SetFileAttributesA(dir.path("options.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    // The reason is the system's own wording of ERROR_ACCESS_DENIED.
    EXPECT_EQ(saveFailure(), "Cannot create file " + local("options.txt") + ": Access denied");
    SetFileAttributesA(dir.path("options.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(dir.read("options.txt"), kOptions);
    EXPECT_EQ(folderFiles(), QStringList{"options.txt"});
}

} // namespace
