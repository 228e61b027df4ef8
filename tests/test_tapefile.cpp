// tape.txt as programs meet it: its lines read back, a torn last line, the tidying past
// 2,000 lines, hostile files in its place, kills while appending, two programs appending
// at once; and the tape saved as text and CSV.
#include "core/tapefile.h"
#include "tests/support/errorof.h"
#include "tests/support/workdir.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quillon {
namespace {

using test::errorOf;
using test::local;
using test::WorkDir;

const std::string kPath = local("tape.txt");

TapeEntry line(const std::string& text, const std::string& time = "2027-01-02T15:04:05+01:00") {
    TapeEntry entry;
    entry.time = time;
    entry.text = text;
    return entry;
}

std::vector<std::string> textsOf(const std::vector<KeptLine>& lines) {
    std::vector<std::string> texts;
    for (const KeptLine& kept : lines)
        texts.push_back(kept.text);
    return texts;
}

std::string numbered(std::size_t count, std::size_t first = 1) {
    std::string text;
    for (std::size_t i = first; i < first + count; ++i)
        text += "2027-01-02T15:04:05+01:00\t" + std::to_string(i) + "\n";
    return text;
}

TEST(TapeTime, IsLocalTimeWithItsOffset) {
    const char* const was = std::getenv("TZ");
    const std::string saved = was ? was : "";
    struct Row {
        const char* zone;
        const char* text;
    };
    // 2027-01-02 14:04:05 UTC.
    const std::time_t t = 1798898645;
    for (const Row& row :
         {Row{"UTC0", "2027-01-02T14:04:05+00:00"}, Row{"CET-1", "2027-01-02T15:04:05+01:00"},
          Row{"NST+3:30", "2027-01-02T10:34:05-03:30"},
          Row{"IST-5:30", "2027-01-02T19:34:05+05:30"}}) {
        qputenv("TZ", row.zone);
        tzset();
        EXPECT_EQ(isoLocalTime(t), row.text) << row.zone;
    }
    if (was)
        qputenv("TZ", saved.c_str());
    else
        qunsetenv("TZ");
    tzset();
}

TEST(TapeFileText, LinesAreTimeTabTextAndATornLastLineIsNotTaken) {
    struct Row {
        const char* name;
        std::string bytes;
        std::vector<KeptLine> lines;
        bool torn;
        bool untidy;
    };
    const Row rows[] = {
        {"empty", "", {}, false, false},
        {"whole lines", "T1\tone\nT2\ttwo\n", {{"T1", "one"}, {"T2", "two"}}, false, false},
        {"a torn last line", "T1\tone\nT2\ttw", {{"T1", "one"}}, true, false},
        {"only a torn line", "T1\to", {}, true, false},
        {"CR LF line ends", "T1\tone\r\nT2\ttwo\r\n", {{"T1", "one"}, {"T2", "two"}}, false, false},
        {"a tab in the text", "T1\ta\tb\n", {{"T1", "a\tb"}}, false, false},
        {"no tab: all text", "edited by hand\n", {{"", "edited by hand"}}, false, false},
        {"NUL bytes a power cut left",
         std::string("T1\tone\n\0\0\0\0T2\ttwo\n", 18),
         {{"T1", "one"}, {"T2", "two"}},
         false,
         true},
        {"empty lines", "\n\nT1\tone\n\r\n", {{"T1", "one"}}, false, true},
        {"Windows-1252 bytes kept as they are", "T1\tcaf\xe9\n", {{"T1", "caf\xe9"}}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TapeFileText read = readTapeText(row.bytes);
        EXPECT_EQ(read.lines, row.lines);
        EXPECT_EQ(read.torn, row.torn);
        EXPECT_EQ(read.untidy, row.untidy);
    }
    // A line break in a line's text would split it: it is written as a space.
    EXPECT_EQ(tapeFileLine(line("a\r\nb")), "2027-01-02T15:04:05+01:00\ta  b\n");
}

TEST(TapeFile, AppendsLinesAndReadsThemBack) {
    WorkDir dir;
    TapeFile file(kPath);
    EXPECT_TRUE(file.open().empty()) << "no file, no lines";
    EXPECT_FALSE(dir.exists("tape.txt")) << "opening makes no file";
    file.append(line("12"));
    file.append(line("+ 30", "2027-01-02T15:04:06+01:00"));
    EXPECT_EQ(dir.read("tape.txt"),
              "2027-01-02T15:04:05+01:00\t12\n2027-01-02T15:04:06+01:00\t+ 30\n");
    EXPECT_EQ(TapeFile(kPath).open(),
              (std::vector<KeptLine>{{"2027-01-02T15:04:05+01:00", "12"},
                                     {"2027-01-02T15:04:06+01:00", "+ 30"}}));
    file.clear();
    EXPECT_EQ(dir.read("tape.txt"), "");
}

TEST(TapeFile, ATornLastLineIsDroppedSoTheNextLineStartsItsOwn) {
    WorkDir dir;
    dir.write("tape.txt", "2027-01-02T15:04:05+01:00\t12\n2027-01-02T15:0");
    TapeFile file(kPath);
    EXPECT_EQ(textsOf(file.open()), (std::vector<std::string>{"12"}));
    file.append(line("= 42"));
    EXPECT_EQ(dir.read("tape.txt"),
              "2027-01-02T15:04:05+01:00\t12\n2027-01-02T15:04:05+01:00\t= 42\n");

    // A program already running appends after another was killed in the middle of a
    // line: the torn piece goes, and the new line does not run on from it.
    struct Row {
        const char* name;
        std::string before;
        std::string kept;
    };
    const Row rows[] = {
        {"a torn line", "T1\tone\nT2\ttw", "T1\tone\n"},
        {"a torn line longer than a block", "T1\tone\n" + std::string(5000, 'x'), "T1\tone\n"},
        {"no whole line", std::string(5000, 'x'), ""},
        {"whole lines", "T1\tone\n", "T1\tone\n"},
        {"no line's length", std::string(70000, 'x'), std::string(70000, 'x')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dir.write("tape.txt", row.before);
        TapeFile(kPath).append(line("3"));
        EXPECT_EQ(dir.read("tape.txt"), row.kept + "2027-01-02T15:04:05+01:00\t3\n");
    }
}

TEST(TapeFile, PastTwoThousandLinesTheStartKeepsTheLastThousand) {
    WorkDir dir;
    dir.write("tape.txt", numbered(2000));
    EXPECT_EQ(TapeFile(kPath).open().size(), 2000u);
    EXPECT_EQ(dir.read("tape.txt"), numbered(2000)) << "2,000 lines are left alone";

    dir.write("tape.txt", numbered(2001));
    const std::vector<KeptLine> kept = TapeFile(kPath).open();
    ASSERT_EQ(kept.size(), 1000u);
    EXPECT_EQ(kept.front().text, "1002");
    EXPECT_EQ(kept.back().text, "2001");
    EXPECT_EQ(dir.read("tape.txt"), numbered(1000, 1002));
    // Replaced by a new file, not cut in place: no temporary file is left beside it.
    EXPECT_EQ(QDir(QDir::currentPath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"tape.txt"});
}

// The start reads the file in pieces: lines that cross a piece's end, CR LF split there,
// NUL bytes and empty lines come out as reading the whole file at once gives them.
TEST(TapeFile, AFileReadInPiecesGivesTheLinesOfTheWholeFile) {
    WorkDir dir;
    std::mt19937 random(7);
    std::string bytes;
    for (int i = 0; i < 2600; ++i) {
        bytes += "12:00\t" + std::string(random() % 200, 'a' + static_cast<char>(i % 26));
        bytes += std::to_string(i);
        switch (random() % 8) {
        case 0:
            bytes += "\r\n";
            break;
        case 1:
            bytes += std::string("\0\n", 2);
            break;
        case 2:
            bytes += "\n\n";
            break;
        default:
            bytes += "\n";
        }
    }
    bytes += "torn";
    ASSERT_GT(bytes.size(), 4u * 64 * 1024);
    for (const std::size_t lines : {std::size_t{1500}, std::size_t{2600}}) {
        SCOPED_TRACE(lines);
        std::string file = bytes;
        if (lines < 2600) {
            std::size_t at = 0;
            for (std::size_t i = 0; i < lines; ++i)
                at = file.find('\n', at) + 1;
            file.resize(at);
            file += "torn";
        }
        dir.write("tape.txt", file);
        std::vector<KeptLine> whole = readTapeText(file).lines;
        if (whole.size() > kCompactAbove)
            whole.erase(whole.begin(), whole.end() - kCompactTo);
        EXPECT_TRUE(TapeFile(kPath).open() == whole);
        EXPECT_TRUE(TapeFile(kPath).open() == whole) << "and the same from the tidied file";
    }
}

TEST(TapeFile, HostileFilesAreRefusedAtOnce) {
    WorkDir dir;
    struct Row {
        const char* name;
        std::function<void()> make;
        std::string readError;
    };
    const std::string open = "Cannot open file " + kPath;
    const Row rows[] = {
#ifndef _WIN32
        {"a FIFO", [] { ASSERT_EQ(::mkfifo("tape.txt", 0600), 0); }, open},
        {"a link to a device", [] { ASSERT_EQ(::symlink("/dev/zero", "tape.txt"), 0); }, open},
#endif
        {"a folder", [] { ASSERT_TRUE(std::filesystem::create_directory("tape.txt")); }, open},
        {"a huge file",
         [] {
             std::ofstream("tape.txt", std::ios::binary).put('x');
             std::filesystem::resize_file("tape.txt", (std::uintmax_t{64} << 20) + 1);
         },
         "File too large: " + kPath + " (over 64 MiB)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove("tape.txt");
        row.make();
        TapeFile file(kPath);
        EXPECT_EQ(errorOf([&] { file.open(); }), row.readError);
        if (std::string(row.name) != "a huge file") {
            // Appending neither waits for a reader nor writes into the device.
            const std::string message = errorOf([&] { file.append(line("1")); });
            EXPECT_TRUE(message.starts_with("Cannot keep the price tape in " + kPath + ": "))
                << message;
        }
    }
}

#ifndef _WIN32
// `count` lines of the child `child`, numbered from 0.
std::string numberedBy(int child, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += "2027-01-02T15:04:05+01:00\tchild " + std::to_string(child) + " line " +
                std::to_string(i) + "\n";
    return text;
}

// A child that starts as the program does (the file read and tidied), then appends its
// numbered lines, synced, until it is killed.
pid_t startAppending(int child, int lines = -1) {
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    try {
        TapeFile file(kPath);
        file.open();
        for (int i = 0; lines < 0 || i < lines; ++i)
            file.append(line("child " + std::to_string(child) + " line " + std::to_string(i)));
    } catch (...) {
        ::_exit(1);
    }
    ::_exit(0);
}

// Every line whole and of the form "child C line I", no line twice, and each child's
// lines in order without a gap.
std::string checkLines(const std::vector<KeptLine>& lines, bool gapsAllowed) {
    std::set<std::string> seen;
    std::vector<long> next(1000, -1);
    for (const KeptLine& kept : lines) {
        if (kept.time != "2027-01-02T15:04:05+01:00")
            return "a line with the time '" + kept.time + "'";
        if (!seen.insert(kept.text).second)
            return "a line shown twice: " + kept.text;
        int child = -1;
        long index = -1;
        char rest = 0;
        if (std::sscanf(kept.text.c_str(), "child %d line %ld%c", &child, &index, &rest) != 2 ||
            child < 0 || child >= 1000)
            return "a line that is not whole: " + kept.text;
        const std::size_t c = std::size_t(child);
        if (next[c] >= 0 && index != next[c] && !(gapsAllowed && index > next[c]))
            return "out of order: " + kept.text;
        next[c] = index + 1;
    }
    return {};
}

// In memory where the machine has it: on a disk the syncs would take most of each
// append, and the kills would fall mostly into them.
class TapeFileKills : public ::testing::Test {
protected:
    void SetUp() override {
        if (QDir(QStringLiteral("/dev/shm")).isReadable()) {
            shm_ = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/quillon-tape-XXXXXX"));
            ASSERT_TRUE(shm_->isValid());
            ASSERT_TRUE(QDir::setCurrent(shm_->path()));
        }
    }
    static std::string readHere(const char* name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void writeHere(const char* name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Made current first; the folder in memory, when there is one, is made current after.
    WorkDir dir;
    std::unique_ptr<QTemporaryDir> shm_;
};

TEST_F(TapeFileKills, AKillWhileAppendingTearsAtMostTheLastLine) {
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // Killed within about twice the time a child takes to start on a file past the limit
    // and add 200 lines, so the kills fall anywhere in both, whatever this machine's speed.
    writeHere("tape.txt", std::string());
    std::ofstream(kPath, std::ios::binary) << numberedBy(999, kCompactAbove + 1);
    const auto started = std::chrono::steady_clock::now();
    const pid_t timed = startAppending(499, 200);
    int timedStatus = 0;
    ASSERT_EQ(::waitpid(timed, &timedStatus, 0), timed);
    ASSERT_TRUE(WIFEXITED(timedStatus) && WEXITSTATUS(timedStatus) == 0);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    std::uniform_int_distribution<long> delay(0, std::max<long>(2 * span.count(), 50));
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::size_t tidied = 0;
    std::size_t beforeRewriteEnded = 0;
    std::size_t linesBefore = 0;
    long padded = kCompactAbove + 1;
    for (int kill = 0; kill < 200; ++kill) {
        // Every fifth child starts with a file past the limit, whatever this machine's
        // speed, so its start rewrites it while the kill may come. The lines come from
        // another program still running, whose first line follows the killed child's
        // last, torn or not.
        if (kill % 5 == 0) {
            TapeFile(kPath).append(line("child 999 line " + std::to_string(padded++)));
            std::string pad;
            for (std::size_t n = readTapeText(readHere("tape.txt")).lines.size();
                 n <= kCompactAbove; ++n)
                pad +=
                    "2027-01-02T15:04:05+01:00\tchild 999 line " + std::to_string(padded++) + "\n";
            std::ofstream(kPath, std::ios::binary | std::ios::app) << pad;
            linesBefore = readTapeText(readHere("tape.txt")).lines.size();
        }
        const pid_t child = startAppending(kill % 500);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "kill " << kill << ": the child ended by itself";

        const std::string bytes = readHere("tape.txt");
        const TapeFileText read = readTapeText(bytes);
        ASSERT_EQ(checkLines(read.lines, false), "") << "kill " << kill;
        ASSERT_FALSE(read.untidy) << "kill " << kill;
        // What the next start shows, from a copy, so the children's own starts tidy.
        writeHere("copy.txt", bytes);
        const std::vector<KeptLine> shown = TapeFile(local("copy.txt")).open();
        const std::size_t expected =
            read.lines.size() > kCompactAbove ? kCompactTo : read.lines.size();
        ASSERT_EQ(shown.size(), expected) << "kill " << kill;
        ASSERT_EQ(checkLines(shown, false), "") << "kill " << kill;
        // The child started with a file to tidy and was killed before its rewrite ended.
        if (linesBefore > kCompactAbove && read.lines.size() > kCompactAbove)
            ++beforeRewriteEnded;
        if (read.lines.size() > kCompactAbove)
            ++tidied;
        linesBefore = read.lines.size();
    }
    RecordProperty("kills_before_a_rewrite_ended", int(beforeRewriteEnded));
    EXPECT_GT(tidied, 0u) << "no start had a file to tidy";
}

TEST_F(TapeFileKills, TwoProgramsAppendingInterleaveWholeLinesAndLoseNone) {
    writeHere("tape.txt", "");
    const pid_t first = startAppending(1, 1000);
    const pid_t second = startAppending(2, 1000);
    for (const pid_t child : {first, second}) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const TapeFileText read = readTapeText(readHere("tape.txt"));
    EXPECT_FALSE(read.torn);
    EXPECT_EQ(read.lines.size(), 2000u);
    EXPECT_EQ(checkLines(read.lines, false), "");
}

#else
// Kills and a second program appending need fork.
TEST(TapeFileKills, AKillWhileAppendingTearsAtMostTheLastLine) {
    GTEST_SKIP() << "the children that are killed are forked, which Windows cannot";
}
TEST(TapeFileKills, TwoProgramsAppendingInterleaveWholeLinesAndLoseNone) {
    GTEST_SKIP() << "the two programs are forked, which Windows cannot";
}
#endif

// --- Saving the tape ---

std::deque<TapeEntry> sampleTape() {
    Tape tape([](std::string_view bytes) { return std::string(bytes); },
              [] { return std::time_t(0); });
    tape.priced({"Plate \"Royal\" gorget, large", Quality::High, 10, 18, 180});
    tape.started("180");
    tape.applied(opAdd, "1,5");
    tape.equalled("181,5");
    tape.cancelled();
    tape.entryCancelled();
    tape.failed("Floating point division by zero");
    tape.priced({"=HYPERLINK(\"x\")", std::nullopt, 3, 0, 0});
    std::deque<TapeEntry> entries = tape.entries();
    for (TapeEntry& entry : entries)
        entry.time = "T";
    TapeEntry kept;
    kept.time = "T0";
    kept.text = "Helm \u00b7 MQ \u00b7 3 \u00d7 7 = 21";
    entries.push_front(kept);
    return entries;
}

TEST(TapeSave, PlainTextIsTheLinesAsShown) {
    const std::deque<TapeEntry> tape = sampleTape();
    const std::string text = tapePlainFile(tape);
    EXPECT_TRUE(
        text.starts_with("Helm \u00b7 MQ \u00b7 3 \u00d7 7 = 21\r\n"
                         "Plate \"Royal\" gorget, large \u00b7 HQ \u00b7 10 \u00d7 18 = 180\r\n"
                         "180\r\n+ 1,5\r\n= 181,5\r\n"))
        << text;
    EXPECT_TRUE(text.ends_with("\r\n=HYPERLINK(\"x\") \u00b7 3 \u00d7 0 = 0\r\n")) << text;
}

TEST(TapeSave, CsvHasOneQuotedRowPerLineAfterAByteOrderMark) {
    const std::string rule = Tape::kRule;
    const std::string withSemicolons =
        "\xEF\xBB\xBFtime;step;description;quality;ingots;ingot value;operator;number\r\n"
        "T0;kept;Helm \u00b7 MQ \u00b7 3 \u00d7 7 = 21;;;;;\r\n"
        "T;pick;\"Plate \"\"Royal\"\" gorget, large\";HQ;10;18;;180\r\n"
        "T;number;;;;;;180\r\n"
        "T;operation;;;;;+;1,5\r\n"
        "T;result;;;;;=;181,5\r\n"
        "T;rule;;;;;C;\r\n"
        "T;rule;;;;;CE;\r\n"
        "T;error;Floating point division by zero;;;;;\r\n"
        "T;pick;\"'=HYPERLINK(\"\"x\"\")\";;3;0;;0\r\n";
    EXPECT_EQ(tapeCsvFile(sampleTape(), ','), withSemicolons);
    // Where "," is no decimal separator it separates the fields.
    const std::string withCommas = tapeCsvFile(sampleTape(), '.');
    EXPECT_NE(withCommas.find("\r\nT,operation,,,,,+,\"1,5\"\r\n"), std::string::npos)
        << withCommas;
    EXPECT_NE(withCommas.find("\r\nT,pick,\"Plate \"\"Royal\"\" gorget, large\",HQ,10,18,,180\r\n"),
              std::string::npos);
}

} // namespace
} // namespace quillon
