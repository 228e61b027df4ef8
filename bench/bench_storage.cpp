// The cost of a save under the lock every copy shares, against the same save without it:
// an option saved as the options dialog's OK saves it, and a line added to the kept tape.
// Run with --memory: the peak memory of reading and tidying a 50 MiB kept tape at
// start-up, against a start on a short one.
#include "bench/ratios.h"

#include "core/datafile.h"
#include "core/filesystem.h"
#include "core/options.h"
#include "core/stringlist.h"
#include "core/tapefile.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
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

BENCHMARK(BM_OptionSaveUnlocked)->UseRealTime();
BENCHMARK(BM_OptionSaveLocked)->UseRealTime();
BENCHMARK(BM_TapeAppendUnlocked)->UseRealTime();
BENCHMARK(BM_TapeAppendLocked)->UseRealTime();

// The peak resident memory of a child that opens a kept tape of `lines` lines, in KiB.
long peakAfterOpening(std::size_t lines) {
    Folder folder;
    {
        std::ofstream out("tape.txt", std::ios::binary);
        const std::string line = "2027-01-03T12:00:00+00:00\tPlate armour     4 x 18 = 72\n";
        for (std::size_t i = 0; i < lines; ++i)
            out << line;
    }
    int pipe[2];
    if (::pipe(pipe) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        TapeFile tape(localPath("tape.txt"));
        const std::vector<KeptLine> kept = tape.open();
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

int memory() {
    const long normal = peakAfterOpening(100);
    const long large = peakAfterOpening(900000); // 50 MiB of lines of 58 bytes
    std::printf("peak memory, start on a 100-line tape: %ld KiB\n", normal);
    std::printf("peak memory, start on a 50 MiB tape: %ld KiB\n", large);
    std::printf("50 MiB start / normal start: %.2fx\n",
                static_cast<double>(large) / static_cast<double>(normal));
    return 0;
}

} // namespace
} // namespace quillon

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--memory") == 0)
        return quillon::memory();
    return quillon::bench::runWithRatios(argc, argv,
                                         {{"BM_OptionSaveLocked", "BM_OptionSaveUnlocked"},
                                          {"BM_TapeAppendLocked", "BM_TapeAppendUnlocked"}},
                                         quillon::bench::Clock::Real);
}
