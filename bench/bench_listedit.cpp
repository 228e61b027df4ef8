// The list editor on a list of 100,000 items: opening it and saving an edit, each against
// loading the same list into the main window as start-up and the kind buttons do, in the
// same run; and the editor's memory against the loaded list's own.
#include "core/listedit.h"
#include "core/stringlist.h"
#include "ui/listdialog.h"
#include "ui/listmodel.h"
#include "ui/main.h"

#include "bench/ratios.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <string>

namespace {

using namespace quillon;

constexpr int kLongList = 100000;

QByteArray longList() {
    QByteArray armour = "Armour - ingots per item\r\n";
    for (int i = 1; i <= kLongList; ++i)
        armour += "Plate item number " + QByteArray::number(i) + "=" +
                  QByteArray::number(i % 30 + 1) + "\r\n";
    return armour;
}

void writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

struct Fixture {
    QTemporaryDir dir;
    QByteArray armour = longList();
    std::unique_ptr<TfrmMain> window;

    Fixture() {
        QDir::setCurrent(dir.path());
        writeFile("armour.txt", armour);
        writeFile("options.txt", "DefaultQuality=1\r\nKeys=1\r\nReverseList=1\r\nARMQ=14\r\n");
        window = std::make_unique<TfrmMain>();
        window->show();
        QApplication::processEvents();
    }
};

std::unique_ptr<Fixture> theFixture;

Fixture& fixture() {
    if (!theFixture)
        theFixture = std::make_unique<Fixture>();
    return *theFixture;
}

// The baseline: the list loaded into the drop-down, reversed, and painted.
void loadListBench(benchmark::State& state) {
    // Clicked as the user clicks it; the options reverse the list.
    TfrmMain& w = *fixture().window;
    auto* button = w.findChild<QAbstractButton*>(QStringLiteral("btnArmour"));
    const auto* items = w.findChild<QComboBox*>(QStringLiteral("cbItems"));
    for (auto _ : state) {
        button->click();
        QApplication::processEvents();
    }
    if (items->count() != kLongList + 1 || items->itemText(1) != "Plate item number 100000=11")
        state.SkipWithError("list not loaded");
}
BENCHMARK(loadListBench)->Name("loadList")->Unit(benchmark::kMillisecond)->UseRealTime();

// "Edit list…": the file read into the editor's table, the dialog shown and painted.
void openEditorBench(benchmark::State& state) {
    TfrmMain& w = *fixture().window;
    int rows = 0;
    for (auto _ : state) {
        TfrmList dialog(ItemKind::Armour, &w);
        dialog.show();
        QApplication::processEvents();
        rows = dialog.model()->rowCount();
    }
    if (rows != kLongList)
        state.SkipWithError("list not opened");
}
BENCHMARK(openEditorBench)->Name("openEditor")->Unit(benchmark::kMillisecond)->UseRealTime();

// OK after one changed row: the lock, the file read again, the new bytes, the atomic save.
void saveEditBench(benchmark::State& state) {
    fixture();
    ListDocument list = ListDocument::open("./armour.txt");
    list.setIngots(kLongList / 2, "99");
    for (auto _ : state) {
        state.PauseTiming();
        writeFile("armour.txt", fixture().armour);
        state.ResumeTiming();
        list.save("./armour.txt");
    }
    writeFile("armour.txt", fixture().armour);
}
BENCHMARK(saveEditBench)->Name("saveEdit")->Unit(benchmark::kMillisecond)->UseRealTime();

std::size_t heapInUse() {
    malloc_trim(0);
    return mallinfo2().uordblks;
}

// What the list takes in the main window (its lines) and in the editor (the document and
// its table model), on the heap.
void printMemory() {
    fixture();
    std::size_t before = heapInUse();
    auto lines = std::make_unique<StringList>();
    lines->loadLines("./armour.txt");
    const std::size_t list = heapInUse() - before;
    lines.reset();
    before = heapInUse();
    auto model = std::make_unique<ListTableModel>(ListDocument::open("./armour.txt"));
    const std::size_t editor = heapInUse() - before;
    model.reset();
    std::printf("memory editor / list: %.2fx (%.1f MB / %.1f MB)\n",
                static_cast<double>(editor) / static_cast<double>(list), editor / 1e6, list / 1e6);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int status = quillon::bench::runWithRatios(
        argc, argv, {{"openEditor", "loadList"}, {"saveEdit", "loadList"}},
        quillon::bench::Clock::Real);
    printMemory();
    theFixture.reset();
    return status;
}
