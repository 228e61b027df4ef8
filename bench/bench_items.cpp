// Loading a long item list into the drop-down, and one priced pick, each against a bare
// baseline measured in the same run.
#include "ui/main.h"

#include "bench/ratios.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStringListModel>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quillon;

// Counts rows, heading included: the fixture writes 99,999 items under one heading, so both load
// benchmarks can check count() against this number.
constexpr int kLongList = 100000;

void writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    // write() returns the bytes taken or -1, so a short write aborts as a failed open does, and no
    // benchmark runs on a partial file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

QByteArray readFile(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

// A working folder with a long armour list, the supplied options file and a short
// weapons list, made current for the whole run.
struct Fixture {
    QTemporaryDir dir;
    // Declared after dir so that it is destroyed first, while the folder still exists.
    std::unique_ptr<TfrmMain> window;

    Fixture() {
        // Comes before the writes because the file names here and in readFile are relative.
        QDir::setCurrent(dir.path());
        QByteArray armour = "Armour - ingots per item\r\n";
        for (int i = 1; i < kLongList; ++i)
            armour += "Plate item number " + QByteArray::number(i) + "=" +
                      QByteArray::number(i % 30 + 1) + "\r\n";
        writeFile("armour.txt", armour);
        writeFile("weapons.txt", "Weapons\r\nThrowing Knife=1\r\nDagger=2\r\nLongsword=6\r\n"
                                 "Broadsword=7\r\nHalberd=10\r\nGreatsword=13\r\nMaul=14\r\n");
        writeFile("options.txt", "DefaultQuality=1\r\nHints=0\r\nOntop=0\r\nKeys=1\r\n"
                                 "ReverseList=1\r\nARHQ=18\r\nARMQ=14\r\nARLQ=10\r\nSHHQ=10\r\n"
                                 "SHMQ=8\r\nSHLQ=5\r\nWPHQ=14\r\nWPMQ=10\r\nWPLQ=6\r\n");
        window = std::make_unique<TfrmMain>();
        window->show();
        QApplication::processEvents();
    }
};

// Built on first use, torn down before the application object.
std::unique_ptr<Fixture> theFixture;

Fixture& fixture() {
    if (!theFixture)
        theFixture = std::make_unique<Fixture>();
    return *theFixture;
}

QComboBox* itemsOf(const TfrmMain& w) {
    return w.findChild<QComboBox*>(QStringLiteral("cbItems"));
}

void loadItemsBench(benchmark::State& state) {
    TfrmMain& w = *fixture().window;
    // The benchmarks share one window, so each sets the order it needs; this one matches the
    // reversal in the baseline.
    w.difficultFirst = true;
    for (auto _ : state) {
        w.btnArmourClick();
        QApplication::processEvents(); // the one repaint
    }
    if (itemsOf(w)->count() != kLongList)
        state.SkipWithError("list not loaded");
}
BENCHMARK(loadItemsBench)->Name("loadItems")->Unit(benchmark::kMillisecond)->UseRealTime();

// The same lines in a plain string model: read, split, decode, reverse, select.
void stringListModelBench(benchmark::State& state) {
    QComboBox box;
    box.setMaxVisibleItems(12);
    auto* model = new QStringListModel(&box);
    box.setModel(model);
    box.show();
    for (auto _ : state) {
        QStringList rows;
        // The file ends in a line break, so split() yields a last empty piece, which is skipped;
        // the '\r' left on each line is cut off.
        for (const QByteArray& line : readFile("armour.txt").split('\n'))
            if (!line.isEmpty())
                rows << QString::fromLocal8Bit(line.chopped(line.endsWith('\r') ? 1 : 0));
        // Starts at the second row so that the heading stays at row 0; row 1 becomes "Plate item
        // number 99999=10".
        if (rows.size() > 1)
            std::reverse(rows.begin() + 1, rows.end());
        model->setStringList(rows);
        box.setCurrentIndex(0);
        QApplication::processEvents();
    }
    if (box.count() != kLongList)
        state.SkipWithError("list not loaded");
}
BENCHMARK(stringListModelBench)
    ->Name("QStringListModel")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void pickBench(benchmark::State& state) {
    TfrmMain& w = *fixture().window;
    w.difficultFirst = false;
    w.btnWeaponClick();
    QComboBox* items = itemsOf(w);
    int row = 1;
    for (auto _ : state) {
        items->setCurrentIndex(row);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice, so the
        // pick is signalled by hand.
        emit items->activated(row);
        // Steps through the items and skips the heading at row 0: with 8 rows, 1 goes to 2 and 7
        // wraps to 1.
        row = row % (items->count() - 1) + 1;
    }
    if (w.displayText() == "0")
        state.SkipWithError("nothing priced");
}
BENCHMARK(pickBench)->Name("pick")->Unit(benchmark::kMicrosecond)->UseRealTime();

// The bare work of a pick: read the options file, find the value by hand, multiply.
void bareReadBench(benchmark::State& state) {
    QLabel label;
    // The ingot counts of the seven weapons in the fixture's file, in the same order.
    const int counts[] = {1, 2, 6, 7, 10, 13, 14};
    int i = 0;
    for (auto _ : state) {
        const QByteArray options = readFile("options.txt");
        // The leading line break ties the match to the start of a line. The pattern is 6 bytes
        // long, so the value runs from at + 6 to the next '\r', here "10".
        const qsizetype at = options.indexOf("\nWPMQ=");
        const int value =
            at < 0 ? 0 : options.mid(at + 6, options.indexOf('\r', at) - at - 6).toInt();
        label.setText(QString::number(counts[i] * value));
        i = (i + 1) % 7;
    }
}
BENCHMARK(bareReadBench)->Name("bareRead")->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Must precede the QApplication, which picks its platform as it is constructed; a value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Each pair names a benchmark and its baseline, spelled as in their Name() calls.
    const int status = quillon::bench::runWithRatios(
        argc, argv, {{"loadItems", "QStringListModel"}, {"pick", "bareRead"}},
        quillon::bench::Clock::Real);
    // Left to static destruction, the window would outlive app, which ends with main, and widgets
    // need a live QApplication.
    theFixture.reset();
    return status;
}
