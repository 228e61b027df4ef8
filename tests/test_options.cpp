#include "core/error.h"
#include "core/options.h"
#include "tests/support/asuser.h"
#include "tests/support/errorof.h"
#include "tests/support/workdir.h"

#include <QDir>
#include <QStringList>
#include <cstdint>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#ifdef __linux__
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quillon {
namespace {

using test::errorOf;
using test::isRoot;
#ifdef __linux__
using test::kNobody;
using test::kNogroup;
#endif
using test::local;
using test::runAsUser;
using test::WorkDir;

// Files are addressed relative to the current folder, as the program does, so the
// same helpers serve a WorkDir and a disk mounted inside it.
void writeHere(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + name);
}

std::string readHere(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The entries of a folder, hidden ones included, sorted and joined for readable diffs.
std::string namesIn(const QString& folder = QStringLiteral(".")) {
    const QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    return names.join(QStringLiteral(", ")).toStdString();
}

int32_t readOption(const std::string& name) {
    return findOption(optionsPath(), name);
}

void writeOption(const std::string& name, int32_t value) {
    saveOption(optionsPath(), name, value);
}

TEST(Options, MissingFileIsNeitherReadNorCreated) {
    WorkDir dir;
    const std::string message = "Cannot open file " + local("options.txt");
    EXPECT_EQ(errorOf([] { readOption("ARHQ"); }), message);
    EXPECT_EQ(errorOf([] { writeOption("ARHQ", 18); }), message);
    EXPECT_EQ(namesIn(), "");
}

TEST(Options, FindOptionReadsTheFirstMatchingLine) {
    struct Case {
        const char* name;
        std::string file;
        std::string key;
        int32_t value;
    };
    const std::vector<Case> cases = {
        {"empty file", "", "ARHQ", 0},
        {"absent key", "ARMQ=14\r\n", "ARHQ", 0},
        {"empty value", "Hints=\r\n", "Hints", 0},
        {"plain", "ARHQ=18\r\n", "ARHQ", 18},
        {"other letter case in the file", "arhq=20\r\n", "ARHQ", 20},
        {"spaces around = make another key", "ARHQ = 18\r\n", "ARHQ", 0},
        {"hexadecimal", "ARHQ=$12", "ARHQ", 18},
        {"negative", "ARHQ=-5\r\n", "ARHQ", -5},
        {"leading spaces", "ARHQ=  7\r\n", "ARHQ", 7},
        {"first of two", "ARHQ=5\r\nARHQ=9\r\n", "ARHQ", 5},
        {"among other lines and terminators", "; ingots\nARHQ=18\rSHMQ=8\n\rWPLQ=6", "SHMQ", 8},
        {"a NUL byte dropped alone", std::string("ARMQ=1\r\n\0ARHQ=5\r\n", 17), "ARHQ", 5},
        {"first line after a byte-order mark",
         "\xEF\xBB\xBF"
         "DefaultQuality=2\r\n",
         "DefaultQuality", 2},
    };
    WorkDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeHere("options.txt", c.file);
        EXPECT_EQ(readOption(c.key), c.value);
        EXPECT_EQ(readHere("options.txt"), c.file) << "a read must not write";
    }
}

TEST(Options, FindOptionRefusesAValueThatIsNoInteger) {
    WorkDir dir;
    writeHere("options.txt", "ARHQ=18 \r\nARMQ=1.5\r\nHints=on\r\nKeys=Cott\xe9\r\n");
    EXPECT_EQ(errorOf([] { readOption("ARHQ"); }), "'18 ' is not a valid integer value");
    EXPECT_EQ(errorOf([] { readOption("ARMQ"); }), "'1.5' is not a valid integer value");
    EXPECT_EQ(errorOf([] { readOption("hints"); }), "'on' is not a valid integer value");
    // A message is UTF-8: the value is quoted as the program shows the file's text, here in
    // Windows-1252, the code page of an English Windows too.
    EXPECT_EQ(errorOf([] { readOption("Keys"); }), "'Cott\xc3\xa9' is not a valid integer value");
}

TEST(Options, SaveOptionRewritesTheFirstMatchOrAppends) {
    struct Case {
        const char* name;
        std::string before;
        std::string key;
        int32_t value;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"empty file", "", "ARHQ", 18, "ARHQ=18\r\n"},
        {"replaced in the caller's case", "arhq=20\r\nHints=1", "ARHQ", 7, "ARHQ=7\r\nHints=1\r\n"},
        {"spaces around = are another key", "ARHQ = 18\r\n", "ARHQ", 7, "ARHQ = 18\r\nARHQ=7\r\n"},
        {"only the first of two", "ARHQ=5\r\nARHQ=9\r\n", "ARHQ", 1, "ARHQ=1\r\nARHQ=9\r\n"},
        {"empty value replaced", "Hints=\r\nKeys=1\r\n", "Hints", 1, "Hints=1\r\nKeys=1\r\n"},
        {"other lines kept in place, terminators become CR LF",
         "; comment\nHints=0\n\nplate\rKeys=1", "Keys", 0,
         "; comment\r\nHints=0\r\n\r\nplate\r\nKeys=0\r\n"},
        {"negative", "ARHQ=1\r\n", "ARHQ", -5, "ARHQ=-5\r\n"},
        {"lowest", "", "WPLQ", std::numeric_limits<int32_t>::min(), "WPLQ=-2147483648\r\n"},
        {"byte-order mark kept before the first line it replaces",
         "\xEF\xBB\xBF"
         "DefaultQuality=1\r\nHints=0\r\n",
         "DefaultQuality", 2,
         "\xEF\xBB\xBF"
         "DefaultQuality=2\r\nHints=0\r\n"},
        {"byte-order mark kept when a line is appended",
         "\xEF\xBB\xBF"
         "Hints=0",
         "Keys", 1,
         "\xEF\xBB\xBF"
         "Hints=0\r\nKeys=1\r\n"},
    };
    WorkDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeHere("options.txt", c.before);
        writeOption(c.key, c.value);
        EXPECT_EQ(readHere("options.txt"), c.after);
        EXPECT_EQ(readOption(c.key), c.value);
    }
}

// What the options dialog's OK does: fourteen load-change-save cycles in a row.
TEST(Options, RunOfWritesKeepsOtherLinesAndAppendsInWriteOrder) {
    WorkDir dir;
    writeHere("options.txt", "; Quillon options\r\nARHQ=18\r\n\r\nhints=1\n# end");
    const std::vector<std::pair<std::string, int32_t>> writes = {
        {"DefaultQuality", -1}, {"Hints", 0}, {"Ontop", 1}, {"Keys", 1},
        {"ReverseList", 1},     {"ARHQ", 20}, {"ARMQ", 14}, {"ARLQ", 10},
        {"SHHQ", 10},           {"SHMQ", 8},  {"SHLQ", 5},  {"WPHQ", 14},
        {"WPMQ", 10},           {"WPLQ", -5},
    };
    for (const auto& [key, value] : writes)
        writeOption(key, value);
    EXPECT_EQ(readHere("options.txt"), "; Quillon options\r\n"
                                       "ARHQ=20\r\n"
                                       "\r\n"
                                       "Hints=0\r\n"
                                       "# end\r\n"
                                       "DefaultQuality=-1\r\n"
                                       "Ontop=1\r\n"
                                       "Keys=1\r\n"
                                       "ReverseList=1\r\n"
                                       "ARMQ=14\r\n"
                                       "ARLQ=10\r\n"
                                       "SHHQ=10\r\n"
                                       "SHMQ=8\r\n"
                                       "SHLQ=5\r\n"
                                       "WPHQ=14\r\n"
                                       "WPMQ=10\r\n"
                                       "WPLQ=-5\r\n");
    for (const auto& [key, value] : writes)
        EXPECT_EQ(readOption(key), value) << key;
    EXPECT_EQ(namesIn(), "options.txt") << "no temporary file left";
}

// The options as one value: one reading gives what findOption gives option by option,
// and one save writes what a run of saveOption calls would.
TEST(Options, OneReadingGivesEveryOptionAsFindOptionDoes) {
    WorkDir dir;
    writeHere("options.txt", "arhq=20\r\nARHQ=5\r\nHints=\r\nOntop = 1\r\nKeys=$10\r\n"
                             "WPLQ=-7\r\nSHMQ=9x\r\nReverseList=1 \r\nWPHQ=\xbd\r\n");
    const Options options = Options::read(local("options.txt"));
    // Edited after the reading: the value keeps what it read.
    writeHere("options.txt", "ARHQ=1\r\n");
    const struct {
        Option option;
        std::optional<int32_t> value; // none: refused
        const char* message;
    } rows[] = {
        {option::ARHQ, 20, ""},
        {option::Hints, 0, ""},
        {option::Ontop, 0, ""},
        {option::Keys, 16, ""},
        {option::WPLQ, -7, ""},
        {option::ARMQ, 0, ""},
        {option::SHMQ, std::nullopt, "'9x' is not a valid integer value"},
        {option::ReverseList, std::nullopt, "'1 ' is not a valid integer value"},
        {option::WPHQ, std::nullopt, "'\xc2\xbd' is not a valid integer value"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.option.name);
        if (row.value)
            EXPECT_EQ(options.get(row.option), *row.value);
        else
            EXPECT_EQ(errorOf([&] { options.get(row.option); }), row.message);
    }
    EXPECT_EQ(errorOf([] { Options::read(local("missing.txt")); }),
              "Cannot open file " + local("missing.txt"));
}

TEST(Options, OneSaveWritesTheOptionsItHoldsAndKeepsEveryOtherLine) {
    WorkDir dir;
    const std::string before = "; Quillon options\r\nARHQ=18\r\n\r\nhints=1\n# end";
    writeHere("options.txt", before);
    Options all;
    const std::vector<std::pair<Option, int32_t>> values = {
        {option::DefaultQuality, -1}, {option::Hints, 0}, {option::Ontop, 1}, {option::Keys, 1},
        {option::ReverseList, 1},     {option::ARHQ, 20}, {option::ARMQ, 14}, {option::ARLQ, 10},
        {option::SHHQ, 10},           {option::SHMQ, 8},  {option::SHLQ, 5},  {option::WPHQ, 14},
        {option::WPMQ, 10},           {option::WPLQ, -5}};
    for (const auto& [option, value] : values)
        all.set(option, value);
    all.save(local("options.txt"));
    const std::string saved = readHere("options.txt");
    // The same file, written option by option.
    writeHere("options.txt", before);
    for (const auto& [option, value] : values)
        saveOption(local("options.txt"), option.name, value);
    EXPECT_EQ(saved, readHere("options.txt"));

    // Only what it holds: one option set, the rest of the file as it was.
    writeHere("options.txt", "Keys=0\r\nARHQ=7\r\n");
    Options one;
    one.set(option::Keys, 1);
    one.save(local("options.txt"));
    EXPECT_EQ(readHere("options.txt"), "Keys=1\r\nARHQ=7\r\n");

    // A value read with a text that is no integer is written back as it stood.
    writeHere("options.txt", "SHMQ=9x\r\nKeys=0\r\n");
    Options read = Options::read(local("options.txt"));
    read.set(option::Keys, 1);
    read.save(local("options.txt"));
    EXPECT_EQ(readHere("options.txt").substr(0, 17), "SHMQ=9x\r\nKeys=1\r\n");

    // Like saveOption, a save needs the file.
    dir.remove("options.txt");
    EXPECT_EQ(errorOf([&] { one.save(local("options.txt")); }),
              "Cannot open file " + local("options.txt"));
    EXPECT_FALSE(dir.exists("options.txt"));
}

// The program's own options in the same value: read without a word where the file
// holds nothing usable, and the show/hide key as text, removed when emptied.
TEST(Options, TheProgramsOwnOptionsAreReadSilentlyAndTheKeyAsText) {
    WorkDir dir;
    writeHere("options.txt", "keepplace=1\r\nWindowLeft=-40\r\nWindowTop=4O\r\nOpacity=\r\n"
                             "hotkey=Ctrl+Alt+Q\r\n; the user's\r\n");
    const Options read = Options::read(local("options.txt"));
    EXPECT_EQ(read.find(option::KeepPlace), 1);
    EXPECT_EQ(read.find(option::WindowLeft), -40);
    EXPECT_EQ(read.find(option::WindowTop), std::nullopt) << "no whole number";
    EXPECT_EQ(read.find(option::Opacity), std::nullopt) << "empty";
    EXPECT_EQ(read.find(option::KeepTape), std::nullopt) << "absent";
    EXPECT_EQ(read.text(option::HotKey), "Ctrl+Alt+Q");

    // A value read and saved writes back what the file held, and adds nothing.
    read.save(local("options.txt"));
    EXPECT_EQ(readHere("options.txt"), "KeepPlace=1\r\nWindowLeft=-40\r\nWindowTop=4O\r\n"
                                       "Opacity=\r\nHotKey=Ctrl+Alt+Q\r\n; the user's\r\n");

    // The place and its switch in one save, appended in table order; no key removes the
    // line.
    Options place;
    place.set(option::WindowTop, 7);
    place.set(option::KeepTape, 1);
    place.set(option::HotKey, "");
    place.save(local("options.txt"));
    EXPECT_EQ(readHere("options.txt"), "KeepPlace=1\r\nWindowLeft=-40\r\nWindowTop=7\r\n"
                                       "Opacity=\r\n; the user's\r\nKeepTape=1\r\n");
    Options key;
    key.set(option::HotKey, "Meta+F5");
    key.save(local("options.txt"));
    EXPECT_EQ(Options::read(local("options.txt")).text(option::HotKey), "Meta+F5");
}

// A copy edited after a showing writes only what was changed in it, and what the file
// lacks, leaving the rest to whoever saved the file since: two programs in one folder
// no longer undo each other's saves.
TEST(Options, SaveOfAShownCopyWritesItsChangesAndWhatTheFileLacks) {
    const struct {
        const char* name;
        std::string now;              // the file as the save finds it
        std::optional<int32_t> shown; // ARHQ as shown; none: the showing could not read it
        int32_t chosen;
        std::string after;
    } rows[] = {
        {"unchanged keeps another's save", "ARHQ=25\r\nHints=1\r\n", 18, 18,
         "ARHQ=25\r\nHints=1\r\n"},
        {"changed is written over it", "ARHQ=25\r\nHints=1\r\n", 18, 20, "ARHQ=20\r\nHints=1\r\n"},
        {"changed back is unchanged", "ARHQ=25\r\nHints=1\r\n", 25, 25, "ARHQ=25\r\nHints=1\r\n"},
        {"kept in the file's own form", "arhq=$19\r\nHints=2\r\n", 18, 18,
         "arhq=$19\r\nHints=2\r\n"},
        {"lacking in the file", "Hints=1\r\n", 18, 18, "Hints=1\r\nARHQ=18\r\n"},
        {"empty in the file", "ARHQ=\r\nHints=1\r\n", 18, 18, "ARHQ=18\r\nHints=1\r\n"},
        {"no number in the file", "ARHQ=1.5\r\nHints=1\r\n", 18, 18, "ARHQ=18\r\nHints=1\r\n"},
        {"not read at the showing", "ARHQ=25\r\nHints=1\r\n", std::nullopt, 18,
         "ARHQ=18\r\nHints=1\r\n"},
    };
    WorkDir dir;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeHere("options.txt", row.now);
        Options shown;
        if (row.shown)
            shown.set(option::ARHQ, *row.shown);
        shown.set(option::Hints, 0);
        Options chosen;
        chosen.set(option::ARHQ, row.chosen);
        chosen.set(option::Hints, 0);
        chosen.saveChanged(local("options.txt"), shown);
        EXPECT_EQ(readHere("options.txt"), row.after);
    }
    // Only what the copy holds is ever written.
    writeHere("options.txt", "Keys=1.5\r\n");
    Options none;
    none.saveChanged(local("options.txt"), Options());
    EXPECT_EQ(readHere("options.txt"), "Keys=1.5\r\n");
}

#ifdef __linux__

// The replacement of the file on save, checked against targets that really refuse
// writes. Sessions and CI run as root, whom file modes do not stop, so the refusals
// come from a small mounted disk, file attributes, or a child that drops to nobody.

const std::string oldText = "; options\r\nARHQ=18\r\nHints=1\r\n";

std::string createError(const std::string& reason) {
    return "Cannot create file " + local("options.txt") + ": " + reason;
}

struct Cleanup {
    std::function<void()> action;
    ~Cleanup() { action(); }
};

void giveToNobody(const char* path) {
    if (isRoot()) {
        ASSERT_EQ(::chown(path, kNobody, kNogroup), 0) << path;
    }
}

// The Error message `action` gives as a user that file modes bind; "" when none came.
std::string errorAsUser(const std::function<void()>& action) {
    return runAsUser([&] {
        try {
            action();
        } catch (const Error& error) {
            return std::string(error.what());
        } catch (...) {
            return std::string("test: unexpected exception");
        }
        return std::string();
    });
}

// One save that must be refused with `message`, leaving the old file byte for byte and
// no temporary file behind.
void expectSaveRefused(const std::string& message, bool asUser = false) {
    const std::string before = readHere("options.txt");
    const std::string names = namesIn();
    const auto save = [] { writeOption("ARHQ", 99); };
    EXPECT_EQ(asUser ? errorAsUser(save) : errorOf(save), message);
    EXPECT_EQ(readHere("options.txt"), before);
    EXPECT_EQ(namesIn(), names);
}

// Sets a file attribute (immutable, append-only) while it lives; these bind root too.
class FileAttribute {
public:
    FileAttribute(std::string path, int flag) : path_(std::move(path)), flag_(flag) {
        set_ = change(true);
    }
    ~FileAttribute() {
        if (set_)
            change(false);
    }
    FileAttribute(const FileAttribute&) = delete;
    FileAttribute& operator=(const FileAttribute&) = delete;
    bool isSet() const { return set_; }

private:
    bool change(bool on) const {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | flag_) : (flags & ~flag_);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    std::string path_;
    int flag_;
    bool set_ = false;
};

// A 64 KiB tmpfs mounted on `folder` and made the current folder while it lives.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& folder)
        : folder_(folder), previous_(QDir::currentPath()) {
        QDir().mkpath(QString::fromStdString(folder));
        mounted_ = ::mount("none", folder.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
        if (mounted_)
            QDir::setCurrent(QString::fromStdString(folder));
    }
    ~SmallDisk() {
        if (!mounted_)
            return;
        QDir::setCurrent(previous_);
        ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    bool makeReadOnly() const {
        return ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // Writes "filler" until not one byte more fits.
    bool fill() const {
        const int fd = ::open("filler", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const std::string block(4096, 'x');
        size_t size = block.size();
        bool full = false;
        while (!full) {
            if (::write(fd, block.data(), size) >= 0)
                continue;
            if (errno != ENOSPC)
                break;
            if (size == 1)
                full = true;
            else
                size = 1;
        }
        ::close(fd);
        return full;
    }

private:
    std::string folder_;
    QString previous_;
    bool mounted_ = false;
};

TEST(OptionsSave, ReadOnlyFileIsRefused) {
    WorkDir dir;
    writeHere("options.txt", oldText);
    // The folder is the user's own, so only the file's mode stands between a rename and
    // the file.
    giveToNobody(".");
    giveToNobody("options.txt");
    ASSERT_EQ(::chmod("options.txt", 0444), 0);
    expectSaveRefused(createError("Permission denied"), true);
}

// One save that must go through as a user that file modes bind, rewriting the file in
// place: the same inode, owner and mode, and nothing else left in the folder.
void expectSavedInPlace() {
    struct stat before {};
    ASSERT_EQ(::stat("options.txt", &before), 0);
    const std::string names = namesIn();
    EXPECT_EQ(errorAsUser([] { writeOption("ARHQ", 99); }), "");
    struct stat after {};
    ASSERT_EQ(::stat("options.txt", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(readHere("options.txt"), "; options\r\nARHQ=99\r\nHints=1\r\n");
    EXPECT_EQ(namesIn(), names);
}

TEST(OptionsSave, WritableFileInAReadOnlyFolderIsWrittenInPlace) {
    WorkDir dir;
    writeHere("options.txt", oldText);
    giveToNobody(".");
    giveToNobody("options.txt");
    ASSERT_EQ(::chmod(".", 0555), 0);
    const Cleanup writable{[] { ::chmod(".", 0700); }};
    expectSavedInPlace();
}

// Like /tmp: anyone may add files, only their owners may replace or remove them.
TEST(OptionsSave, OthersWritableFileInAStickyFolderIsWrittenInPlace) {
    if (!isRoot())
        GTEST_SKIP() << "a file of another user needs root to set up";
    constexpr uid_t otherUser = 12345;
    WorkDir dir;
    ASSERT_EQ(::chmod(".", 0755), 0);
    ASSERT_EQ(::mkdir("shared", 0755), 0);
    ASSERT_EQ(::chmod("shared", 01777), 0);
    writeHere("shared/options.txt", oldText);
    ASSERT_EQ(::chown("shared/options.txt", otherUser, otherUser), 0);
    ASSERT_EQ(::chmod("shared/options.txt", 0666), 0);
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral("shared")));
    const Cleanup back{[] { QDir::setCurrent(QStringLiteral("..")); }};
    expectSavedInPlace();
}

// One test per lock, so that a filesystem refusing one attribute skips that row alone.
struct LockCase {
    const char* name;
    const char* path;
    int flag;
    const char* reason;
};

class OptionsSaveLocked : public ::testing::TestWithParam<LockCase> {};

TEST_P(OptionsSaveLocked, IsRefused) {
    const LockCase& c = GetParam();
    if (!isRoot())
        GTEST_SKIP() << "setting immutable and append-only attributes needs root";
    WorkDir dir;
    writeHere("options.txt", oldText);
    const FileAttribute attribute(c.path, c.flag);
    if (!attribute.isSet())
        GTEST_SKIP() << "this filesystem does not take the attribute for: " << c.name;
    expectSaveRefused(createError(c.reason));
}

INSTANTIATE_TEST_SUITE_P(
    FileOrFolder, OptionsSaveLocked,
    ::testing::Values(
        LockCase{"ImmutableFile", "options.txt", FS_IMMUTABLE_FL, "Operation not permitted"},
        LockCase{"AppendOnlyFile", "options.txt", FS_APPEND_FL, "Operation not permitted"},
        LockCase{"ImmutableFolder", ".", FS_IMMUTABLE_FL, "Operation not permitted"}),
    [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

// A fresh working folder with a small disk mounted in it and made current.
class OptionsSaveOnSmallDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (!isRoot())
            GTEST_SKIP() << "mounting a small disk needs root";
        disk.emplace(dir.path("disk"));
        if (!disk->mounted())
            GTEST_SKIP() << "cannot mount tmpfs here";
    }

    WorkDir dir;
    std::optional<SmallDisk> disk; // unmounted before the folder goes
};

TEST_F(OptionsSaveOnSmallDisk, ReadOnlyFilesystemIsRefused) {
    writeHere("options.txt", oldText);
    writeOption("ARHQ", 20);
    EXPECT_EQ(readHere("options.txt"), "; options\r\nARHQ=20\r\nHints=1\r\n");

    ASSERT_TRUE(disk->makeReadOnly());
    expectSaveRefused(createError("Read-only file system"));
}

TEST_F(OptionsSaveOnSmallDisk, FullDiskKeepsTheOldFile) {
    // LF terminators becoming CR LF grow the file past the pages it holds now, so even a
    // save that reused the old file's space would run out of room.
    std::string old = "ARHQ=18\n";
    for (int i = 0; i < 3000; ++i)
        old += "#\n";
    writeHere("options.txt", old);
    ASSERT_TRUE(disk->fill());
    expectSaveRefused(createError("No space left on device"));

    // Nothing was left taking up the space: with room again the same save goes through.
    ASSERT_EQ(::unlink("filler"), 0);
    writeOption("ARHQ", 99);
    EXPECT_EQ(readHere("options.txt").substr(0, 12), "ARHQ=99\r\n#\r\n");
    EXPECT_EQ(readHere("options.txt").size(), old.size() + 3001);
    EXPECT_EQ(namesIn(), "options.txt");
}

// Nobody may add files to the disk's top folder, so the file is rewritten in place: room
// for the longer text is made before a byte changes, so a full disk refuses the save
// with the old file as it was.
TEST_F(OptionsSaveOnSmallDisk, FullDiskRefusesAnInPlaceWriteUpFront) {
    ASSERT_EQ(::chmod(dir.path("").c_str(), 0755), 0);
    std::string old = "ARHQ=18\n";
    for (int i = 0; i < 3000; ++i)
        old += "#\n";
    writeHere("options.txt", old);
    giveToNobody("options.txt");
    ASSERT_TRUE(disk->fill());
    const auto save = [] { writeOption("ARHQ", 99); };
    EXPECT_EQ(errorAsUser(save), createError("No space left on device"));
    EXPECT_EQ(readHere("options.txt"), old);
    EXPECT_EQ(namesIn(), "filler, options.txt");

    ASSERT_EQ(::unlink("filler"), 0);
    EXPECT_EQ(errorAsUser(save), "");
    std::string full = "ARHQ=99\r\n";
    for (int i = 0; i < 3000; ++i)
        full += "#\r\n";
    EXPECT_EQ(readHere("options.txt"), full);
}

TEST(OptionsSave, KeepsPermissionsAndOwner) {
    WorkDir dir;
    writeHere("options.txt", oldText);
    ASSERT_EQ(::chmod("options.txt", 0640), 0);
    giveToNobody("options.txt");
    writeOption("ARHQ", 20);

    struct stat after {};
    ASSERT_EQ(::stat("options.txt", &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    if (isRoot()) {
        EXPECT_EQ(after.st_uid, kNobody);
        EXPECT_EQ(after.st_gid, kNogroup);
    }
    EXPECT_EQ(readHere("options.txt"), "; options\r\nARHQ=20\r\nHints=1\r\n");
    EXPECT_EQ(namesIn(), "options.txt");
}

TEST(OptionsSave, WritesThroughASymbolicLink) {
    WorkDir dir;
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("store")));
    writeHere("store/real.txt", oldText);
    ASSERT_EQ(::chmod("store/real.txt", 0604), 0);
    ASSERT_EQ(::symlink("store/real.txt", "options.txt"), 0);
    writeOption("ARHQ", 20);

    struct stat link {};
    ASSERT_EQ(::lstat("options.txt", &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    char target[64] = {};
    ASSERT_GT(::readlink("options.txt", target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "store/real.txt");

    struct stat real {};
    ASSERT_EQ(::stat("store/real.txt", &real), 0);
    EXPECT_EQ(real.st_mode & 07777, 0604u);
    EXPECT_EQ(readHere("store/real.txt"), "; options\r\nARHQ=20\r\nHints=1\r\n");
    EXPECT_EQ(readOption("ARHQ"), 20);
    EXPECT_EQ(namesIn(), "options.txt, store");
    EXPECT_EQ(namesIn(QStringLiteral("store")), "real.txt");
}

#endif // __linux__

} // namespace
} // namespace quillon
