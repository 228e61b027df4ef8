// The cost of a save under the lock every copy shares, against the same save without it:
// an option saved as the options dialog's OK saves it, and a line added to the kept tape.
// Run with --memory: the peak memory of reading and tidying a 50 MiB kept tape at
// start-up, against a start on a short one. With --program <quillon> <data folder>: the
// real program's memory after its start with a 50 MiB kept tape, against its start
// without one, each on the offscreen platform in a folder of its own.
#include "bench/ratios.h"

#include "core/datafile.h"
#include "core/filesystem.h"
#include "core/options.h"
#include "core/stringlist.h"
#include "core/tapefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace quillon {
namespace {

// A folder of its own beside the current one, on the disk the program's files are on.
struct Folder {
    QTemporaryDir dir{QDir::currentPath() + QStringLiteral("/bench-storage-XXXXXX")};
    QString previous = QDir::currentPath();
    Folder() {
        QDir::setCurrent(dir.path());
        std::ofstream("options.txt", std::ios::binary) << "ARHQ=18\r\nHints=0\r\nOntop=1\r\n";
    }
    ~Folder() { QDir::setCurrent(previous); }
};

void BM_OptionSaveUnlocked(benchmark::State& state) {
    Folder folder;
    int value = 0;
    for (auto _ : state) {
        StringList options;
        options.loadLines(optionsPath());
        options.storeValue("ARHQ", std::to_string(++value % 100));
        options.saveLines(optionsPath());
    }
}

void BM_OptionSaveLocked(benchmark::State& state) {
    Folder folder;
    int value = 0;
    for (auto _ : state)
        saveOption(optionsPath(), "ARHQ", ++value % 100);
}

const TapeEntry kEntry{
    "2027-01-03T12:00:00+00:00", TapeStep::Pick, "Plate armour  540", "", "", "", "", "", ""};

void BM_TapeAppendUnlocked(benchmark::State& state) {
    Folder folder;
    const std::string line = tapeFileLine(kEntry);
    FileSystem& fs = fileSystem();
    for (auto _ : state) {
        OpenFile file(localPath("tape.txt"), OpenFor::Append);
        writeAll(file.handle(), line, -1);
        fs.sync(file.handle());
        file.close();
    }
}

void BM_TapeAppendLocked(benchmark::State& state) {
    Folder folder;
    TapeFile tape(localPath("tape.txt"));
    for (auto _ : state)
        tape.append(kEntry);
}

BENCHMARK(BM_OptionSaveUnlocked)->Name("optionSaveUnlocked")->UseRealTime();
BENCHMARK(BM_OptionSaveLocked)->Name("optionSaveLocked")->UseRealTime();
BENCHMARK(BM_TapeAppendUnlocked)->Name("tapeAppendUnlocked")->UseRealTime();
BENCHMARK(BM_TapeAppendLocked)->Name("tapeAppendLocked")->UseRealTime();

// Writes a kept tape of `lines` lines of 58 bytes.
void writeTape(std::size_t lines) {
    std::ofstream out("tape.txt", std::ios::binary);
    const std::string line = "2027-01-03T12:00:00+00:00\tPlate armour     4 x 18 = 72\n";
    for (std::size_t i = 0; i < lines; ++i)
        out << line;
}

// The peak resident memory of a child that opens a kept tape of `lines` lines, in KiB.
long peakAfterOpening(std::size_t lines) {
    Folder folder;
    writeTape(lines);
    int pipe[2];
    if (::pipe(pipe) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        TapeFile tape(localPath("tape.txt"));
        const auto start = std::chrono::steady_clock::now();
        const std::vector<KeptLine> kept = tape.open();
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        std::fprintf(stderr, "start on %zu lines: %lld ms\n", lines,
                     static_cast<long long>(took.count()));
        long peak = -1;
        std::ifstream status("/proc/self/status");
        for (std::string row; std::getline(status, row);)
            if (row.rfind("VmHWM:", 0) == 0)
                peak = std::stol(row.substr(6));
        const std::string text = std::to_string(peak) + " " + std::to_string(kept.size());
        (void)!::write(pipe[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    char buffer[64] = {};
    (void)!::read(pipe[0], buffer, sizeof buffer - 1);
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    return std::atol(buffer);
}

long statusField(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string row; std::getline(status, row);)
        if (row.rfind(field, 0) == 0)
            return std::stol(row.substr(std::strlen(field)));
    return -1;
}

struct Footprint {
    long resident = -1; // KiB, once started
    long peak = -1;
    qint64 tapeAfter = 0; // bytes the kept tape holds once started
};

// The program started in a folder of the data files, with a kept tape of `lines` lines
// when there are any, measured once the start has settled.
Footprint startProgram(const std::string& program, const std::string& data, std::size_t lines) {
    Folder folder;
    for (const char* name : {"armour.txt", "shields.txt", "weapons.txt", "readme.txt"})
        QFile::copy(QString::fromStdString(data + "/" + name), QString::fromLatin1(name));
    {
        std::ofstream options("options.txt", std::ios::binary | std::ios::trunc);
        options << "ARHQ=18\r\nDefaultQuality=1\r\nOntop=0\r\nKeys=1\r\n"
                << (lines > 0 ? "KeepTape=1\r\n" : "");
    }
    if (lines > 0)
        writeTape(lines);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Settled: the tape tidied (or none), then a second more.
    for (int i = 0;
         i < 200 && lines > 0 && QFileInfo(QStringLiteral("tape.txt")).size() > (1 << 20); ++i)
        ::usleep(50 * 1000);
    ::sleep(2);
    Footprint footprint{statusField(child, "VmRSS:"), statusField(child, "VmHWM:"),
                        QFileInfo(QStringLiteral("tape.txt")).size()};
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);
    return footprint;
}

int programMemory(const std::string& program, const std::string& data) {
    const Footprint normal = startProgram(program, data, 0);
    const Footprint large = startProgram(program, data, 900000);
    std::printf("program after start, no kept tape: %ld KiB resident, %ld KiB peak\n",
                normal.resident, normal.peak);
    std::printf("program after start, 50 MiB kept tape: %ld KiB resident, %ld KiB peak (the "
                "tape tidied to %lld bytes)\n",
                large.resident, large.peak, static_cast<long long>(large.tapeAfter));
    std::printf(
        "peak memory of the program, 50 MiB start / normal start: %.2fx (resident: %.2fx)\n",
        static_cast<double>(large.peak) / static_cast<double>(normal.peak),
        static_cast<double>(large.resident) / static_cast<double>(normal.resident));
    return normal.resident > 0 && large.resident > 0 && large.tapeAfter < (1 << 20) ? 0 : 1;
}

int memory() {
    const long normal = peakAfterOpening(100);
    const long large = peakAfterOpening(900000); // 50 MiB of lines of 58 bytes
    std::printf("peak memory, start on a 100-line tape: %ld KiB\n", normal);
    std::printf("peak memory, start on a 50 MiB tape: %ld KiB\n", large);
    std::printf("peak memory, 50 MiB start / normal start: %.2fx\n",
                static_cast<double>(large) / static_cast<double>(normal));
    return 0;
}

} // namespace
} // namespace quillon

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--memory") == 0)
        return quillon::memory();
    if (argc > 3 && std::strcmp(argv[1], "--program") == 0)
        return quillon::programMemory(argv[2], argv[3]);
    return quillon::bench::runWithRatios(
        argc, argv,
        {{"optionSaveLocked", "optionSaveUnlocked"}, {"tapeAppendLocked", "tapeAppendUnlocked"}},
        quillon::bench::Clock::Real);
}
