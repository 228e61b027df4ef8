// Hostile files handed to the program: binary garbage, a byte-order mark, NUL bytes, a
// line of a megabyte, a million lines, and an options file that is a folder. Nothing
// may crash or hang, every failure is reported as its message, and nothing is lost.
#include "tests/support/forms.h"
#include "tests/support/keys.h"
#include "tests/support/modal.h"
#include "tests/support/workdir.h"
#include "ui/main.h"
#include "ui/setup.h"
#include "ui/startup.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>

#ifdef __linux__
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace quillon;
using quillon::test::local;
using quillon::test::ModalCloser;
using quillon::test::WorkDir;

namespace {

QComboBox* items() {
    return frmMain->findChild<QComboBox*>(QStringLiteral("cbItems"));
}
QString display() {
    return frmMain->findChild<QLabel*>(QStringLiteral("lblBox"))->text();
}

void click(const char* name) {
    QTest::mouseClick(frmMain->findChild<QWidget*>(QString::fromLatin1(name)), Qt::LeftButton);
}

// The user highlights a row in the open list and presses Enter.
void pick(int row) {
    items()->setFocus();
    items()->showPopup();
    items()->view()->setCurrentIndex(items()->model()->index(row, 0));
    QTest::keyClick(items()->view(), Qt::Key_Return);
}

std::string garbage(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

class Faults : public test::Forms {
protected:
    void start(const std::string& options) { Forms::start(options.c_str(), Show::Yes); }

    ModalCloser boxes;
};

TEST_F(Faults, BinaryItemFilesLoadAndPriceOrReportWithoutHarm) {
    start("DefaultQuality=1\r\nSHMQ=8\r\n");
    for (unsigned seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        // Garbage, then a good line after a BOM-prefixed heading, so something prices.
        dir.write("shields.txt", "\xEF\xBB\xBFShields\r\nTarge=3\r\n" + garbage(4096, seed));
        click("btnShield");
        ASSERT_GE(items()->count(), 2);
        EXPECT_TRUE(items()->itemText(0).endsWith("Shields"));
        pick(1);
        EXPECT_EQ(display(), "24");
        // Every other row either prices or reports its text as not a whole number.
        const size_t before = boxes.boxes().size();
        for (int row = 2; row < std::min(items()->count(), 12); ++row)
            pick(row);
        for (size_t i = before; i < boxes.boxes().size(); ++i) {
            EXPECT_EQ(boxes.boxes()[i].title, "Quillon");
            EXPECT_TRUE(boxes.boxes()[i].text.contains("is not a valid integer value"))
                << boxes.boxes()[i].text.toStdString();
            EXPECT_EQ(boxes.boxes()[i].format, Qt::PlainText);
        }
    }
}

TEST_F(Faults, GarbageOptionValueIsQuotedInThePlainTextBox) {
    const std::string junk = "<img src=x>\x01\x7F\xFE";
    start("DefaultQuality=1\r\nSHMQ=" + junk + "\r\n");
    click("btnShield");
    pick(1);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].format, Qt::PlainText);
    EXPECT_TRUE(boxes.boxes()[0].text.startsWith("'<img src=x>"));
    EXPECT_EQ(display(), "0") << "a failed pick leaves the display alone";
}

// The supplied options as a Windows editor saves them, with a UTF-8 byte-order mark:
// the first option is still read, and OK writes it back in its place behind the mark.
TEST_F(Faults, ByteOrderMarkBeforeTheOptionsKeepsTheFirstOption) {
    std::string supplied;
    {
        WorkDir data{"options.txt"};
        supplied = data.read("options.txt");
    }
    ASSERT_EQ(supplied.substr(0, 18), "DefaultQuality=1\r\n");
    const std::string marked = "\xEF\xBB\xBF" + supplied;
    Forms::start(marked.c_str(), Show::Active);
    EXPECT_EQ(test::qualityDown(), "btnMQ");
    // Difficult items first: the first pick is the hardest armour, 28 ingots at 14.
    pick(1);
    EXPECT_EQ(display(), "392");
    const bool stillOpen = whileOptionsOpen([] { ASSERT_TRUE(test::pressKey(Qt::Key_Return)); });
    EXPECT_FALSE(stillOpen);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(dir.read("options.txt"), marked);
    EXPECT_EQ(test::qualityDown(), "btnMQ");
}

TEST_F(Faults, MegabyteLineAndMillionLinesLoadWhole) {
    start("DefaultQuality=1\r\nWPMQ=2\r\n");
    const std::string longName(1 << 20, 'x');
    dir.write("weapons.txt", "Weapons\r\n" + longName + "=21\r\nDagger=2\r\n");
    click("btnWeapon");
    ASSERT_EQ(items()->count(), 3);
    pick(1); // difficult-first is off: file order
    EXPECT_EQ(display(), "42") << "the megabyte line is priced by its whole description";
    pick(2);
    EXPECT_EQ(display(), "4");

    std::string million = "Armour\r\n";
    million.reserve(16u << 20);
    for (int i = 0; i < 1000000; ++i)
        million += "Item " + std::to_string(i) + "=" + std::to_string(i % 50) + "\r\n";
    dir.write("armour.txt", million);
    click("btnArmour");
    EXPECT_EQ(items()->count(), 1000001);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Faults, OptionsFileOfAMillionLinesIsReadAndRewrittenWhole) {
    std::string options;
    for (int i = 0; i < 1000000; ++i)
        options += "Note" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    dir.write("options.txt", options + "ARMQ=3\r\n");
    TfrmSetup::saveOption(optionsPath(), "Hints", 1);
    EXPECT_EQ(TfrmSetup::findOption(optionsPath(), "ARMQ"), 3);
    EXPECT_EQ(dir.read("options.txt"), options + "ARMQ=3\r\nHints=1\r\n");
}

TEST_F(Faults, OptionsFileThatIsAFolderIsReportedAtStartup) {
    for (const char* f : {"armour.txt", "readme.txt"})
        dir.copyData(f);
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("options.txt")));
    createForms();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "Quillon");
    EXPECT_EQ(boxes.boxes()[0].text.toStdString(),
              "Cannot open file " + local("options.txt") + ".");
    EXPECT_NE(frmMain, nullptr);
}

#ifdef __linux__

// Data files that are no files: a FIFO would wait for a writer for good, a device or a
// link to /dev/zero never ends. Each is reported at once as a file that cannot be opened.
TEST_F(Faults, DataFilesThatAreNoFilesAreReportedAtOnce) {
    const struct {
        const char* kind;
        std::function<int(const char*)> make;
    } kinds[] = {
        {"FIFO", [](const char* path) { return ::mkfifo(path, 0644); }},
        {"link to /dev/zero", [](const char* path) { return ::symlink("/dev/zero", path); }},
        {"link to a device", [](const char* path) { return ::symlink("/dev/null", path); }},
    };
    for (const auto& kind : kinds) {
        for (const char* file : {"options.txt", "armour.txt"}) {
            SCOPED_TRACE(std::string(kind.kind) + " as " + file);
            destroyForms();
            dir.write("options.txt", "DefaultQuality=1\r\n");
            dir.remove(file);
            ASSERT_EQ(kind.make(file), 0);
            const size_t before = boxes.boxes().size();
            createForms();
            ASSERT_EQ(boxes.boxes().size(), before + 1);
            EXPECT_EQ(boxes.boxes().back().text,
                      QStringLiteral("Cannot open file ./%1.").arg(file));
            EXPECT_NE(frmMain, nullptr);
            dir.remove(file);
            dir.copyData(file);
        }
        SCOPED_TRACE(std::string(kind.kind) + " as readme.txt");
        destroyForms();
        dir.remove("readme.txt");
        ASSERT_EQ(kind.make("readme.txt"), 0);
        const size_t before = boxes.boxes().size();
        EXPECT_EQ(runForms(), 1);
        ASSERT_EQ(boxes.boxes().size(), before + 1);
        EXPECT_EQ(boxes.boxes().back().title, "Application Error");
        EXPECT_EQ(boxes.boxes().back().text,
                  "Error reading AutoFile1.FileName: File access denied.");
        dir.remove("readme.txt");
        dir.copyData("readme.txt");
    }
}

// Files far larger than any real one (2 GiB, holding nothing but a hole) are refused
// before they are read, with their own message.
TEST_F(Faults, HugeDataFilesAreRefusedUnread) {
    const auto huge = [this](const char* file) {
        dir.remove(file);
        dir.write(file, "");
        return ::truncate(file, off_t{2} << 30);
    };
    start("DefaultQuality=1\r\n");
    ASSERT_EQ(huge("armour.txt"), 0);
    click("btnShield");
    click("btnArmour");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text.toStdString(),
              "File too large: " + local("armour.txt") + " (over 64 MiB)");

    destroyForms();
    dir.copyData("armour.txt");
    ASSERT_EQ(huge("options.txt"), 0);
    createForms();
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].text.toStdString(),
              "File too large: " + local("options.txt") + " (over 64 MiB)");

    destroyForms();
    dir.write("options.txt", "DefaultQuality=1\r\n");
    ASSERT_EQ(huge("readme.txt"), 0);
    EXPECT_EQ(runForms(), 1);
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[2].text,
              "Error reading AutoFile1.FileName: File too large (over 64 MiB)");
}

#endif

} // namespace
