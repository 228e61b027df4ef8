// Every save path with each call of the file system failed in turn, and killed at each
// call: the file holds its old or its new bytes whole, no temporary file stays, a failure
// names the file, and the same save works once the fault is gone.
#include "core/filelock.h"
#include "core/listedit.h"
#include "core/options.h"
#include "core/stringlist.h"
#include "core/tapefile.h"
#include "tests/support/errorof.h"
#include "tests/support/faultyfs.h"
#include "tests/support/workdir.h"

#include <QDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <deque>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quillon {
namespace {

using test::Fault;
using test::FaultyFileSystem;
using test::local;
using test::WorkDir;

const std::string kOldOptions = "; kept\r\nARHQ=18\r\nHints=0\r\nOntop=1\r\nHotKey=Ctrl+Alt+Q\r\n";

std::deque<TapeEntry> someEntries() {
    std::deque<TapeEntry> entries;
    for (int i = 0; i < 3; ++i) {
        TapeEntry entry;
        entry.time = "12:0" + std::to_string(i);
        entry.text = "Plate armour  " + std::to_string(100 + i);
        entry.step = TapeStep::Pick;
        entries.push_back(entry);
    }
    return entries;
}

std::string tapeLines(int from, int to) {
    std::string text;
    for (int i = from; i < to; ++i)
        text += "10:00\tline " + std::to_string(i) + "\n";
    return text;
}

// One save as a user action makes it: the file it changes, what the file holds before,
// and the bytes it may hold after.
struct SavePath {
    const char* name;
    const char* file;
    std::string before;
    std::string after;
    std::function<void()> save;
    bool appends = false; // saved again, it adds again
    bool inPlace = false; // in a folder that takes no new file
};

// The file system a run of the path saves through: one whose folder takes no new file
// for a save in place.
void prepare(FaultyFileSystem& fs, const SavePath& path) {
    if (path.inPlace)
        fs.failWhere([](int, const std::string& name) -> std::optional<Fault> {
            return name == "create" ? std::optional(Fault::Eacces) : std::nullopt;
        });
}

// Runs the path's save with no fault but its folder's.
void saveAsIs(const SavePath& path) {
    FaultyFileSystem fs;
    prepare(fs, path);
    path.save();
}

// The new bytes, or for a rewrite in place killed before its padding was cut, the new
// bytes followed by empty lines.
bool isNew(const SavePath& path, const std::string& bytes) {
    if (bytes == path.after)
        return true;
    return path.inPlace && bytes.starts_with(path.after) &&
           bytes.find_first_not_of("\r\n", path.after.size()) == std::string::npos;
}

std::vector<SavePath> savePaths() {
    std::vector<SavePath> paths;
    paths.push_back({"options OK", "options.txt", kOldOptions,
                     "; kept\r\nARHQ=20\r\nHints=0\r\nOntop=1\r\nHotKey=Ctrl+Alt+Q\r\n", [] {
                         Options shown;
                         shown.set(option::ARHQ, 18);
                         shown.set(option::Hints, 0);
                         Options chosen = shown;
                         chosen.set(option::ARHQ, 20);
                         chosen.saveChanged(optionsPath(), shown);
                     }});
    paths.push_back({"a switch", "options.txt", kOldOptions,
                     "; kept\r\nARHQ=18\r\nHints=1\r\nOntop=1\r\nHotKey=Ctrl+Alt+Q\r\n",
                     [] { saveOption(optionsPath(), "Hints", 1); }});
    paths.push_back({"options OK in place", "options.txt", kOldOptions,
                     "; kept\r\nARHQ=5\r\nHints=0\r\nOntop=1\r\nHotKey=Ctrl+Alt+Q\r\n",
                     [] {
                         Options chosen;
                         chosen.set(option::ARHQ, 5);
                         chosen.save(optionsPath());
                     },
                     false, true});
    // Both coordinates and the switch in one save, as "Keep this place" stores them.
    paths.push_back({"the place", "options.txt", kOldOptions,
                     kOldOptions + "WindowLeft=40\r\nWindowTop=-7\r\nKeepPlace=1\r\n", [] {
                         Options place;
                         place.set(option::WindowLeft, 40);
                         place.set(option::WindowTop, -7);
                         place.set(option::KeepPlace, 1);
                         place.save(optionsPath());
                     }});
    paths.push_back({"the show/hide key", "options.txt", kOldOptions,
                     "; kept\r\nARHQ=18\r\nHints=0\r\nOntop=1\r\nHotKey=Ctrl+Alt+K\r\n", [] {
                         Options key;
                         key.set(option::HotKey, "Ctrl+Alt+K");
                         key.save(optionsPath());
                     }});
    const auto listEdit = [] {
        ListDocument list = ListDocument::open(local("armour.txt"));
        list.setIngots(0, "4");
        list.insert(1, {ListRow::made("Boots", "2")});
        list.save(local("armour.txt"));
    };
    // A row added: saved again, it adds again.
    paths.push_back({"the list editor's OK", "armour.txt", "Armour\nHelm=3\n",
                     "Armour\nHelm=4\nBoots=2\n", listEdit, true});
    paths.push_back({"the list editor's OK in place", "armour.txt", "Armour\nHelm=3\n",
                     "Armour\nHelm=4\nBoots=2\n", listEdit, true, true});
    paths.push_back({"tape append", "tape.txt", tapeLines(0, 3),
                     tapeLines(0, 3) + "12:00\tPlate armour  100\n",
                     [] {
                         TapeFile file(local("tape.txt"));
                         file.append(someEntries().front());
                     },
                     true});
    paths.push_back({"compaction", "tape.txt", tapeLines(0, 2001), tapeLines(1001, 2001), [] {
                         TapeFile file(local("tape.txt"));
                         std::string note;
                         const std::vector<KeptLine> lines = file.open(&note);
                         // Whether tidied or not, the lines read fine are all there.
                         if (lines.size() != kCompactTo || lines.back().text != "line 2000")
                             throw std::logic_error("compaction lost lines");
                         if (!note.empty())
                             throw Error(note);
                     }});
    paths.push_back(
        {"Save... as .txt", "sale.txt", "old\r\n", tapePlainFile(someEntries()),
         [] { saveFile(local("sale.txt"), tapePlainFile(someEntries()), InPlace::Refused); }});
    paths.push_back(
        {"Save... as .csv", "sale.csv", "old\r\n", tapeCsvFile(someEntries(), '.'),
         [] { saveFile(local("sale.csv"), tapeCsvFile(someEntries(), '.'), InPlace::Refused); }});
    return paths;
}

std::set<std::string> namesHere() {
    const QStringList names = QDir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    std::set<std::string> result;
    for (const QString& name : names)
        result.insert(name.toStdString());
    return result;
}

// What one run of a path with a fault left, or "" when it is sound.
std::string checkRun(const SavePath& path, WorkDir& dir, int call, Fault fault, int& failures) {
    const std::string where =
        std::string(path.name) + ", call " + std::to_string(call) + ", " + test::faultName(fault);
    dir.write(path.file, path.before);
    dir.write("options.txt", kOldOptions);
    const std::set<std::string> names = namesHere();
    std::string message;
    bool threw = false;
    {
        FaultyFileSystem fs;
        prepare(fs, path);
        fs.failAt(call, fault);
        try {
            path.save();
        } catch (const Error& error) {
            threw = true;
            message = error.what();
        } catch (const std::exception& error) {
            return where + ": " + error.what();
        }
    }
    const std::string bytes = dir.read(path.file);
    if (bytes != path.before && bytes != path.after)
        return where + ": the file holds neither its old nor its new bytes:\n" + bytes;
    if (namesHere() != names)
        return where + ": a file was left behind";
    if (threw) {
        ++failures;
        if (message.find(local(path.file)) == std::string::npos)
            return where + ": the message names no file: " + message;
        // A refusal says enough by "Cannot open file" and the name alone.
        if (message.find(": ") == std::string::npos && fault != Fault::Eacces)
            return where + ": the message gives no reason: " + message;
    } else if (bytes != path.after) {
        return where + ": no failure reported, but the file was not saved";
    }
    // Once the fault is gone the same save goes through.
    if (path.appends)
        dir.write(path.file, path.before);
    try {
        saveAsIs(path);
    } catch (const std::exception& error) {
        return where + ": the save then fails: " + error.what();
    }
    if (dir.read(path.file) != path.after)
        return where + ": the save then leaves the wrong bytes";
    if (namesHere() != names)
        return where + ": the save then leaves a file behind";
    return {};
}

TEST(Injection, EveryCallOfEverySaveFailedInTurn) {
    WorkDir dir;
    int runs = 0;
    std::string summary;
    std::vector<int> reported(std::size(test::kAllFaults), 0);
    for (const SavePath& path : savePaths()) {
        // The calls the path makes when nothing fails.
        dir.write(path.file, path.before);
        dir.write("options.txt", kOldOptions);
        int calls = 0;
        {
            FaultyFileSystem fs;
            prepare(fs, path);
            path.save();
            calls = fs.calls();
        }
        ASSERT_EQ(dir.read(path.file), path.after) << path.name;
        ASSERT_GT(calls, 0) << path.name;
        for (std::size_t f = 0; f < std::size(test::kAllFaults); ++f) {
            for (int call = 1; call <= calls; ++call) {
                EXPECT_EQ(checkRun(path, dir, call, test::kAllFaults[f], reported[f]), "");
                ++runs;
            }
        }
        summary += std::string(path.name) + " " + std::to_string(calls) + ", ";
    }
    // The runs that ended in a reported failure; the others saved through the fault (a
    // lock the file system lacks, a stale temporary file not listed, a short write
    // where nothing is written).
    std::cout << "injection: " << runs << " runs; calls: " << summary << "reported:";
    for (std::size_t f = 0; f < std::size(test::kAllFaults); ++f)
        std::cout << ' ' << test::faultName(test::kAllFaults[f]) << ' ' << reported[f];
    std::cout << '\n';
}

// A child killed at each call of each save: the file holds its old or new bytes whole, and
// the next save leaves no temporary file.
TEST(Injection, AKillAtEveryCallLeavesTheOldOrTheNewFile) {
    WorkDir dir;
    int kills = 0;
    for (const SavePath& path : savePaths()) {
        dir.write(path.file, path.before);
        dir.write("options.txt", kOldOptions);
        const std::set<std::string> names = namesHere();
        int calls = 0;
        {
            FaultyFileSystem fs;
            prepare(fs, path);
            path.save();
            calls = fs.calls();
        }
        for (int call = 1; call <= calls; ++call) {
            const std::string where = std::string(path.name) + ", call " + std::to_string(call);
            dir.write(path.file, path.before);
            dir.write("options.txt", kOldOptions);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                FaultyFileSystem fs;
                prepare(fs, path);
                fs.beforeCall = [call](int now, const char*) {
                    if (now == call)
                        ::raise(SIGKILL);
                };
                try {
                    path.save();
                } catch (...) {
                }
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status)) << where;
            ++kills;
            const std::string bytes = dir.read(path.file);
            EXPECT_TRUE(bytes == path.before || isNew(path, bytes)) << where << ": the file holds\n"
                                                                    << bytes;
            // A temporary file the kill left is removed by the next save.
            if (path.appends)
                dir.write(path.file, path.before);
            saveAsIs(path);
            // An empty line a rewrite in place left is a line of the file now.
            EXPECT_TRUE(isNew(path, dir.read(path.file))) << where;
            EXPECT_EQ(namesHere(), names) << where;
        }
    }
    std::cout << "kills: " << kills << '\n';
}

// Three copies saving different options at once: none reads its own value reverted by
// another's save, and the file ends with every copy's last value.
TEST(SharedSaves, ThreeCopiesKeepEachOthersOptions) {
    WorkDir dir;
    dir.write("options.txt", kOldOptions);
    const char* const names[] = {"ARHQ", "SHHQ", "WPHQ"};
    constexpr int kSaves = 300;
    std::vector<pid_t> children;
    for (const char* name : names) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int reverted = 0;
            for (int value = 1; value <= kSaves; ++value) {
                try {
                    saveOption(optionsPath(), name, value);
                    reverted += findOption(optionsPath(), name) != value;
                } catch (...) {
                    ::_exit(100);
                }
            }
            ::_exit(std::min(reverted, 99));
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "read-backs reverted by another copy (100: failed)";
    }
    for (const char* name : names)
        EXPECT_EQ(findOption(optionsPath(), name), kSaves) << name;
    EXPECT_EQ(findOption(optionsPath(), "Ontop"), 1);
}

// A line added while another copy tidies the file on a slow disk waits for it and lands
// in the tidied file.
TEST(SharedSaves, AnAppendDuringASlowCompactionKeepsItsLine) {
    WorkDir dir;
    dir.write("tape.txt", tapeLines(0, 2001));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FaultyFileSystem fs;
        fs.syncDelay = std::chrono::milliseconds(400);
        try {
            TapeFile(local("tape.txt")).open();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    TapeEntry entry;
    entry.time = "12:00";
    entry.text = "appended meanwhile";
    TapeFile(local("tape.txt")).append(entry);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string bytes = dir.read("tape.txt");
    EXPECT_TRUE(bytes.ends_with("12:00\tappended meanwhile\n")) << bytes.substr(bytes.size() - 80);
    EXPECT_TRUE(bytes.starts_with("10:00\tline 1001\n")) << "tidied";
}

// Signals while a save waits for another copy's lock interrupt the wait, which goes on:
// the save is done once the lock is free, with no failure.
TEST(SharedSaves, ASignalWhileWaitingForTheLockIsNoFailure) {
    WorkDir dir;
    dir.write("options.txt", kOldOptions);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const FileLock lock(optionsPath());
        (void)!::write(ready[1], "x", 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // A handler without SA_RESTART, so every tick breaks the waiting call off.
    static int ticks = 0;
    struct sigaction tick {};
    tick.sa_handler = [](int) { ++ticks; };
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGALRM, &tick, &before), 0);
    itimerval every{{0, 20000}, {0, 20000}};
    ASSERT_EQ(::setitimer(ITIMER_REAL, &every, nullptr), 0);
    std::string failure;
    try {
        saveOption(optionsPath(), "Hints", 1);
    } catch (const Error& error) {
        failure = error.what();
    }
    itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &before, nullptr);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(failure, "");
    EXPECT_GT(ticks, 3) << "the wait was interrupted";
    EXPECT_EQ(findOption(optionsPath(), "Hints"), 1);
}

// The faults that once lost work or said nothing, each at the call where it hurt.
class StorageFaults : public ::testing::Test {
protected:
    WorkDir dir;
    FaultyFileSystem fs;
};

// A rewrite in place (the folder takes no new file) whose write is cut short and then
// fails puts the old bytes back: never new text followed by old.
TEST_F(StorageFaults, AShortWriteInPlaceThenAnErrorLeavesTheOldBytes) {
    const std::string old = "ARHQ=18\r\nARMQ=14\r\nARLQ=10\r\nSHHQ=10\r\n";
    dir.write("options.txt", old);
    for (const char* longer : {"", "; a comment longer than the file was before it\r\n"}) {
        SCOPED_TRACE(longer);
        int writes = 0;
        fs.failWhere([&](int, const std::string& name) -> std::optional<Fault> {
            if (name == "create")
                return Fault::Eacces;
            if (name == "write" && ++writes == 1)
                return Fault::ShortWrite;
            return std::nullopt;
        });
        EXPECT_EQ(test::errorOf([&] {
                      changeLines(optionsPath(), [&](StringList& lines) {
                          lines.storeValue("ARHQ", "99");
                          if (*longer)
                              lines.appendLine(longer);
                      });
                  }),
                  "Cannot create file ./options.txt: No space left on device");
        EXPECT_TRUE(dir.read("options.txt") == old) << dir.read("options.txt");
    }
    // In place once the disk has room again.
    fs.failWhere([](int, const std::string& name) -> std::optional<Fault> {
        return name == "create" ? std::optional(Fault::Eacces) : std::nullopt;
    });
    saveOption(optionsPath(), "ARHQ", 99);
    EXPECT_EQ(dir.read("options.txt"), "ARHQ=99\r\nARMQ=14\r\nARLQ=10\r\nSHHQ=10\r\n");
}

// A file on a file system mounted read-only is refused with that reason, not as a
// permission the user lacks.
TEST_F(StorageFaults, AReadOnlyFileSystemIsNamedAsSuch) {
    const std::string old = "ARHQ=18\r\n";
    dir.write("options.txt", old);
    fs.failWhere([](int, const std::string& name) -> std::optional<Fault> {
        return name == "access" ? std::optional(Fault::Erofs) : std::nullopt;
    });
    EXPECT_EQ(test::errorOf([] { saveOption(optionsPath(), "ARHQ", 99); }),
              "Cannot create file ./options.txt: Read-only file system");
    EXPECT_EQ(dir.read("options.txt"), old);
}

// Start-up's tidying on a full disk shows the kept lines all the same and says why it
// could not tidy; the tape goes on being kept.
TEST_F(StorageFaults, ACompactionOnAFullDiskShowsTheTapeAndSaysSo) {
    dir.write("tape.txt", tapeLines(0, 2500));
    fs.failWhere([](int, const std::string& name) -> std::optional<Fault> {
        return name == "create" ? std::optional(Fault::Enospc) : std::nullopt;
    });
    Tape tape;
    std::vector<std::string> reports;
    KeptTape kept(tape, local("tape.txt"),
                  [&](const std::string& message) { reports.push_back(message); });
    kept.startSession();
    ASSERT_EQ(reports,
              std::vector<std::string>{"Cannot create file ./tape.txt: No space left on device"});
    ASSERT_GE(tape.size(), kCompactTo);
    // The last thousand, less the one the session's rule pushes off the tape.
    EXPECT_EQ(tape.line(0), "line 1501");
    EXPECT_EQ(tape.line(kCompactTo - 2), "line 2499");
    EXPECT_TRUE(kept.writing());
    EXPECT_TRUE(dir.read("tape.txt").starts_with(tapeLines(0, 2500)))
        << "the file as it was, and the session's rule";

    fs.failWhere(nullptr);
    tape.failed("Floating point division by zero");
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_TRUE(dir.read("tape.txt").ends_with("Floating point division by zero\n"));
}

// Where the file system has no locks, the tape is kept unlocked and that is said once;
// start-up's tidying is left undone, so no line can be lost to it.
TEST_F(StorageFaults, NoLocksAreReportedOnceAndNoLineIsLost) {
    dir.write("tape.txt", tapeLines(0, 2001));
    fs.failWhere([](int, const std::string& name) -> std::optional<Fault> {
        return name == "lock" ? std::optional(Fault::Enolck) : std::nullopt;
    });
    Tape tape;
    std::vector<std::string> reports;
    KeptTape kept(tape, local("tape.txt"),
                  [&](const std::string& message) { reports.push_back(message); });
    kept.startSession();
    EXPECT_TRUE(dir.read("tape.txt").starts_with(tapeLines(0, 2001)))
        << "not tidied without the lock";
    tape.failed("one");
    tape.failed("two");
    const std::string bytes = dir.read("tape.txt");
    EXPECT_TRUE(bytes.starts_with(tapeLines(0, 2001)));
    EXPECT_NE(bytes.find("\tone\n"), std::string::npos);
    EXPECT_TRUE(bytes.ends_with("\ttwo\n"));
    EXPECT_EQ(reports, std::vector<std::string>{"Cannot lock ./tape.txt: No locks available"})
        << "once, for the tidying and both lines";
    EXPECT_TRUE(kept.writing());
}

// The folder is synced once the tape's file is first made; a sync that fails is the
// append's failure, named.
TEST_F(StorageFaults, TheFolderIsSyncedAfterTheTapeIsMade) {
    TapeFile file(local("tape.txt"));
    TapeEntry entry;
    entry.text = "first";
    file.append(entry);
    const auto syncs = [&] {
        return std::count(fs.log().begin(), fs.log().end(), std::string("folder sync"));
    };
    EXPECT_EQ(syncs(), 1);
    file.append(entry);
    EXPECT_EQ(syncs(), 1) << "only when made";

    dir.remove("tape.txt");
    fs.failWhere([](int, const std::string& name) -> std::optional<Fault> {
        return name == "folder sync" ? std::optional(Fault::Eio) : std::nullopt;
    });
    EXPECT_EQ(test::errorOf([&] { file.append(entry); }),
              "Cannot sync the folder of ./tape.txt: Input/output error");
}

// A replaced file's mode that cannot be kept fails the save before the rename: the old
// file stays, with its mode.
TEST_F(StorageFaults, AModeThatCannotBeKeptFailsTheSaveAndKeepsTheFile) {
    dir.write("options.txt", kOldOptions);
    ASSERT_EQ(::chmod("options.txt", 0640), 0);
    fs.failWhere([](int, const std::string& name) -> std::optional<Fault> {
        return name == "fchmod" ? std::optional(Fault::Eio) : std::nullopt;
    });
    EXPECT_EQ(test::errorOf([] { saveOption(optionsPath(), "Hints", 1); }),
              "Cannot create file ./options.txt: Input/output error");
    EXPECT_EQ(dir.read("options.txt"), kOldOptions);
    struct stat info {};
    ASSERT_EQ(::stat("options.txt", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

} // namespace
} // namespace quillon