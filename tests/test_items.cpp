// Item lists and prices: the drop-down as the user works it, with real kind-button clicks
// and real choices in the combo box.
#include "core/error.h"
#include "core/items.h"
#include "platform/displaytext.h"
#include "tests/support/errorof.h"
#include "tests/support/forms.h"
#include "tests/support/keys.h"
#include "tests/support/modal.h"
#include "tests/support/workdir.h"
#include "ui/main.h"
#include "ui/startup.h"
#include "ui/tapewindow.h"
#include "widgets/speedbutton.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

using namespace quillon;
using quillon::test::local;
using quillon::test::ModalCloser;
using quillon::test::WorkDir;

namespace {

using Lines = std::vector<std::string>;

// Ends each line with CR LF, the last one included. A list without lines gives a file without
// bytes, not a file with one blank line.
std::string fileOf(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// A heading over "Item 1=1" to "Item count=count".
Lines numberedItems(const std::string& heading, int count) {
    // The result has count + 1 lines because of the heading, so a caller that wants a given number
    // of rows passes one less.
    Lines lines = {heading};
    for (int i = 1; i <= count; ++i)
        lines.push_back("Item " + std::to_string(i) + "=" + std::to_string(i));
    return lines;
}

// Looked up at each call because tests rebuild the forms, after which a label pointer kept from
// before would dangle.
QLabel* display() {
    return frmMain->findChild<QLabel*>(QStringLiteral("lblBox"));
}

// Fixture for tests that drive the real main window over files in a working folder. start() writes
// the files and then brings up the forms; click(), pressKey(), turnWheel() and pick() act as the
// user would, and shown(), display() and boxes give back what the user would see.
class Items : public test::Forms {
protected:
    // Starts the forms with the given files; a null list leaves that file out.
    void start(const char* options, const Lines* armour = &kArmour,
               const Lines* shields = &kShields) {
        // The files go in before the forms come up, because the armour list is already loaded
        // while the main form is created.
        put("armour.txt", armour);
        put("shields.txt", shields);
        writeOptions(options);
        Forms::start(nullptr);
    }
    // Medium quality is down at start-up unless the options say otherwise.
    void writeOptions(const char* options) {
        // Any earlier options file goes first, so a null argument really leaves the folder without
        // one.
        put("options.txt", nullptr);
        if (options)
            dir.write("options.txt", "DefaultQuality=1\r\n" + std::string(options));
    }
    // Null means that the file must be absent, so a copy left by an earlier start() is deleted.
    // The existence check keeps that from failing when there was none.
    void put(const char* name, const Lines* lines) {
        if (lines)
            dir.write(name, fileOf(*lines));
        else if (dir.exists(name))
            dir.remove(name);
    }

    QComboBox* combo() const { return frmMain->findChild<QComboBox*>(QStringLiteral("cbItems")); }
    // Returns null for a name that no child of the main form has, so a misspelt name shows up as a
    // crash or failed check in the caller.
    QWidget* control(const char* name) const {
        return frmMain->findChild<QWidget*>(QString::fromLatin1(name));
    }
    void click(const char* name) { QTest::mouseClick(control(name), Qt::LeftButton); }
    // Takes one character per button: '+' and '=' have names of their own, and any other character
    // is put after "btn", so "25+" clicks btn2, btn5 and btnAdd.
    void clickKeys(const char* keys) {
        for (const char* k = keys; *k; ++k) {
            const std::string name = *k == '+'   ? "btnAdd"
                                     : *k == '=' ? "btnEquals"
                                                 : "btn" + std::string(1, *k);
            click(name.c_str());
        }
    }
    // What the drop-down shows, row by row.
    QStringList shown() const {
        // Reads the box's own texts, which are converted for display. The bytes from the file are
        // in frmMain->items(), and tests compare the two separately.
        QStringList rows;
        for (int i = 0; i < combo()->count(); ++i)
            rows << combo()->itemText(i);
        return rows;
    }
    // Uses the program's own displayText, so it shows that the box holds the converted lines, not
    // that the conversion is right. EntriesKeepTheFilesBytesAndShowWindowsText checks that against
    // literal text.
    static QStringList asShown(const Lines& lines) {
        QStringList rows;
        for (const std::string& line : lines)
            rows << displayText(line);
        return rows;
    }
    // A key of the keyboard: the window system gives it to the window that has the
    // focus, which hands it to its focused control, or to its open list.
    static void pressKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // A desktop gives the focus back to the main window when its open list closes;
        // the offscreen platform leaves no window active.
        if (!QGuiApplication::focusWindow()) {
            // A fatal check in this helper ends the helper alone; the test that called it carries
            // on and fails at its next expectation.
            frmMain->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
        }
        // Spelled out in full because this member hides the free function of the same name; a bare
        // call would recurse.
        ASSERT_TRUE(quillon::test::pressKey(key, mods));
    }
    // Notches of the wheel towards the user with the pointer resting on `widget`: the
    // window system gives them to the window under the pointer, whichever is active,
    // and that window to its control under the pointer.
    static void turnWheel(QWidget* widget, int notches) {
        // The position is needed in two systems, relative to the top-level window and to the
        // screen, so the widget's centre is mapped to both. The sign is negative because a turn
        // towards the user has a negative delta in Qt.
        QWidget* window = widget->window();
        const QPoint centre = widget->rect().center();
        QWheelEvent turn(QPointF(widget->mapTo(window, centre)),
                         QPointF(widget->mapToGlobal(centre)), QPoint(),
                         QPoint(0, -QWheelEvent::DefaultDeltasPerStep * notches), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent to the QWindow and not to the widget, so that Qt's own dispatch finds the control
        // under the pointer. The window must have been shown, or it has no handle yet.
        QCoreApplication::sendEvent(window->windowHandle(), &turn);
    }
    QAbstractItemView* openList() const {
        // QComboBox::view() creates the list if there is none yet, so a test that asks whether it
        // exists must not come through here first.
        QAbstractItemView* view = combo()->view();
        return view->isVisible() ? view : nullptr;
    }
    // The user highlights a row in the open list and presses Enter.
    void pick(int row) {
        // Setting the view's current index only moves the highlight; Enter makes it a choice by
        // the user. That is why a pick prices while combo()->setCurrentIndex() does not, and why
        // picking the row already selected prices again.
        combo()->setFocus();
        combo()->showPopup();
        QAbstractItemView* view = combo()->view();
        view->setCurrentIndex(combo()->model()->index(row, 0));
        QTest::keyClick(view, Qt::Key_Return);
    }

    // Row 0 is the heading, so Helm is row 1 and Gloves row 2. The prices expected by many tests
    // below are these counts times the ingot value in their options: Gloves at ARMQ=10 is 40.
    static inline const Lines kArmour = {"Armour", "Helm=3", "Gloves=4"};
    static inline const Lines kShields = {"Shields", "Buckler=2", "Targe=5", "Kite=9"};

    // Collects the message boxes that appear. The record grows over a whole test, even across
    // several start() calls, so tests that expect a box compare with the size taken just before.
    // The display is looked up when asked for, as the forms may have been rebuilt.
    ModalCloser boxes{[] { return display()->text(); }};
};

// `file` is the raw content, not lines, so that a row can choose its own line ends and leave out
// the last one. `selected` is -1 when nothing can be selected, else the heading's 0.
struct LoadRow {
    const char* name;
    std::string file;
    bool difficultFirst;
    Lines entries;
    int selected;
};

TEST_F(Items, KindButtonReplacesTheListAndSelectsTheHeading) {
    // Besides both orders, the rows mix CR LF, LF and lone CR line ends. The NUL row gives its
    // length of 17, since a string built from the literal alone would stop at the NUL.
    const LoadRow rows[] = {
        {"empty file", "", false, {}, -1},
        {"heading only", "Title\r\n", true, {"Title"}, 0},
        {"one item, reversed", "T\r\nA=1\r\n", true, {"T", "A=1"}, 0},
        {"two items", "T\nA=1\nB=2\n", false, {"T", "A=1", "B=2"}, 0},
        {"two items, reversed", "T\rA=1\rB=2", true, {"T", "B=2", "A=1"}, 0},
        {"four items",
         "T\r\n1=1\r\n2=2\r\n3=3\r\n4=4\r\n",
         false,
         {"T", "1=1", "2=2", "3=3", "4=4"},
         0},
        {"four items, reversed",
         "T\r\n1=1\r\n2=2\r\n3=3\r\n4=4\r\n",
         true,
         {"T", "4=4", "3=3", "2=2", "1=1"},
         0},
        {"five items, reversed",
         "T\n1=1\n2=2\n3=3\n4=4\n5=5\n",
         true,
         {"T", "5=5", "4=4", "3=3", "2=2", "1=1"},
         0},
        {"spaces and = stay in the one entry",
         "Heading line\r\nPlate Helm = x=12\r\n",
         false,
         {"Heading line", "Plate Helm = x=12"},
         0},
        {"a line that is not UTF-8 shows as Windows-1252",
         "T\r\nCott\xe9=3\r\n",
         false,
         {"T", "Cott\xe9=3"},
         0},
        {"a NUL byte dropped alone",
         std::string("T\r\nA=1\r\nB\0=2\r\nC=3", 17),
         false,
         {"T", "A=1", "B=2", "C=3"},
         0},
    };
    start("");
    for (const LoadRow& row : rows) {
        SCOPED_TRACE(row.name);
        click("btnArmour"); // a known list to replace
        // Moves off the heading, so a selection of 0 after the shield load must come from that
        // load and not be left over.
        combo()->setCurrentIndex(2);
        // The order is read when a list is loaded, so it has to be set before the shield button is
        // clicked.
        frmMain->difficultFirst = row.difficultFirst;
        dir.write("shields.txt", row.file);
        click("btnShield");
        EXPECT_EQ(frmMain->items().lines(), row.entries);
        EXPECT_EQ(shown(), asShown(row.entries));
        EXPECT_EQ(combo()->currentIndex(), row.selected);
        // With an empty list the box must show no text at all, not the armour line that was
        // selected before.
        EXPECT_EQ(combo()->currentText(),
                  row.entries.empty() ? QString() : asShown(row.entries)[0]);
        EXPECT_TRUE(boxes.boxes().empty());
    }
    EXPECT_EQ(display()->text(), "0") << "loading a list prices nothing";
}

struct FailedLoadRow {
    const char* name;
    const char* button;
    const char* file;
    // Makes the load of `file` fail. It runs after start() has written the working files, which
    // would otherwise undo it.
    std::function<void(WorkDir&)> spoil;
};

// The list shown and the kind it was loaded for never part: after a load that fails, the
// kind button of the list still shown is down again, and a pick prices with its kind.
TEST_F(Items, FailedLoadKeepsTheListAndPutsItsKindButtonBackDown) {
    const Lines armour = {"Armour", "Plate Breastplate=22", "Helm=3"};
    const FailedLoadRow rows[] = {
        {"a missing file", "btnShield", "shields.txt", [](WorkDir& d) { d.remove("shields.txt"); }},
        {"a folder of that name", "btnWeapon", "weapons.txt",
         [](WorkDir& d) {
             // mkdir cannot create a folder where a file of the same name stands, so the file has
             // to go first.
             d.remove("weapons.txt");
             ASSERT_TRUE(QDir(QString::fromStdString(d.path(""))).mkdir("weapons.txt"));
         }},
    };
    for (const FailedLoadRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh start for each row restores the files spoilt by the previous one. The three
        // ingot values differ, so the price at the end tells which kind was used.
        start("ARMQ=14\r\nSHMQ=8\r\nWPMQ=10\r\nReverseList=1\r\n", &armour);
        row.spoil(dir);
        click("btnArmour");
        combo()->setCurrentIndex(1);
        const Lines before = frmMain->items().lines();
        // The armour list is reversed by the option. If the failed load reversed it once more,
        // Plate Breastplate would be back in row 1 and the later comparison would notice.
        ASSERT_EQ(before, (Lines{"Armour", "Helm=3", "Plate Breastplate=22"}));
        frmTape->tape().clear();

        const size_t seen = boxes.boxes().size();
        click(row.button);
        // Fatal, because the next check reads the last box and there must be one.
        ASSERT_EQ(boxes.boxes().size(), seen + 1);
        EXPECT_EQ(boxes.boxes().back().text,
                  QString::fromStdString("Cannot open file " + local(row.file) + "."));
        EXPECT_EQ(test::kindDown(), "btnArmour") << "the button of the list still shown is down";
        EXPECT_EQ(frmMain->items().lines(), before) << "no second reversal either";
        EXPECT_EQ(shown(), asShown(before));
        EXPECT_EQ(combo()->currentIndex(), 1);

        // Row 2 is Plate Breastplate: 22 x 14 is 308. The shield value would give 176 and the
        // weapon value 220.
        pick(2);
        EXPECT_EQ(display()->text(), "308") << "22 ingots at ARMQ";
        EXPECT_EQ(frmTape->tape().entries().back().text,
                  "Plate Breastplate \u00b7 MQ \u00b7 22 \u00d7 14 = 308");
        EXPECT_EQ(boxes.boxes().size(), seen + 1);
    }
}

// A button that is already down must still act as a reload. The new file and the changed
// preference both come into force at that click, not before.
TEST_F(Items, PressingTheButtonThatIsDownReloadsItsFile) {
    start("");
    ASSERT_EQ(test::kindDown(), "btnArmour");
    combo()->setCurrentIndex(2);
    dir.write("armour.txt", fileOf({"New", "A=1", "B=2", "C=3"}));
    frmMain->difficultFirst = true;
    EXPECT_EQ(frmMain->items().lines(), kArmour) << "a preference change waits for the next load";

    click("btnArmour");
    EXPECT_EQ(frmMain->items().lines(), (Lines{"New", "C=3", "B=2", "A=1"}));
    EXPECT_EQ(combo()->currentIndex(), 0);
    frmMain->difficultFirst = false;
    // The second reload goes back to the file's order: each load starts from the file and applies
    // the preference, rather than turning round the list in memory.
    click("btnArmour");
    EXPECT_EQ(frmMain->items().lines(), (Lines{"New", "A=1", "B=2", "C=3"}));
}

// Two expected lists, because reversal happens when the form is shown and not when it is created.
struct StartRow {
    const char* name;
    const char* options;
    Lines beforeShow;
    Lines afterShow;
};

TEST_F(Items, StartupLoadsArmourAndReversesItWhenShown) {
    const Lines file = {"A", "1=1", "2=2", "3=3"};
    const StartRow rows[] = {
        {"file order", "ReverseList=0\r\n", file, file},
        {"difficult first", "ReverseList=1\r\n", file, {"A", "3=3", "2=2", "1=1"}},
    };
    for (const StartRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Goes round start() in order to look at the form between creation and show. Forms left by
        // the fixture or by the previous row must be gone before new ones are made.
        destroyForms();
        dir.copyData("readme.txt");
        dir.write("armour.txt", fileOf(file));
        dir.write("options.txt", row.options);
        createForms();
        // Still in file order, even with ReverseList=1.
        EXPECT_EQ(frmMain->items().lines(), row.beforeShow);
        EXPECT_EQ(combo()->currentIndex(), 0);
        frmMain->show();
        EXPECT_EQ(frmMain->items().lines(), row.afterShow);
        EXPECT_EQ(shown(), asShown(row.afterShow));
        // The reversal rewrites the rows below the heading, so the selection stays on row 0.
        EXPECT_EQ(combo()->currentIndex(), 0);
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

// `entries` counts the heading, `rows` is how many lines fit in the open list without scrolling.
struct PopupRow {
    int entries;
    int rows;
    bool scrolls;
};

TEST_F(Items, OpenListShowsAtMostTwelveRowsAndScrolls) {
    start("");
    // 12 entries is the limit at which the list fits exactly and must not scroll; 30 entries still
    // give 12 rows, with the rest reached by the scroll bar.
    const PopupRow rows[] = {{1, 1, false}, {3, 3, false}, {12, 12, false}, {30, 12, true}};
    for (const PopupRow& row : rows) {
        SCOPED_TRACE(row.entries);
        dir.write("shields.txt", fileOf(numberedItems("Heading", row.entries - 1)));
        click("btnShield");
        combo()->showPopup();
        QAbstractItemView* view = combo()->view();
        ASSERT_TRUE(view->isVisible());
        const int rowHeight = view->sizeHintForRow(0);
        ASSERT_GT(rowHeight, 0);
        // Whole-number division counts complete rows, so a few spare pixels in the viewport do no
        // harm.
        EXPECT_EQ(view->viewport()->height() / rowHeight, row.rows);
        EXPECT_EQ(view->verticalScrollBar()->maximum() > 0, row.scrolls);
        combo()->hidePopup();
    }
    EXPECT_FALSE(combo()->isEditable());
}

// The open list costs start-up nothing: it is made at its first use, whichever use
// that is, and is the drop-down list of at most twelve rows below the box afterwards.
TEST_F(Items, ListIsMadeAtItsFirstUseAndDropsDownWhateverThatUse) {
    // Each entry is something that can bring the list into being. "opened" does nothing on
    // purpose, which leaves the F4 press below as the first use.
    const std::pair<const char*, std::function<void()>> firstUses[] = {
        {"opened", [] {}},
        {"a letter typed into the box", [] { pressKey(Qt::Key_A); }},
        {"a screen reader asking for it",
         [this] { ASSERT_NE(QAccessible::queryAccessibleInterface(combo())->child(0), nullptr); }},
        {"a new font",
         [this] { control("pnlSmith")->setFont(QFont(combo()->font().family(), 12)); }},
    };
    const Lines many = numberedItems("Armour", 29);
    for (const auto& [use, first] : firstUses) {
        SCOPED_TRACE(use);
        // The forms are rebuilt for each entry, because a list once made stays and would hide what
        // the next first use does.
        start("", &many);
        // Searches the children instead of calling combo()->view(), which would itself create the
        // list and defeat the check.
        EXPECT_TRUE(combo()->findChildren<QAbstractItemView*>().isEmpty())
            << "the list was made at start-up";
        pressKey(Qt::Key_Tab);
        ASSERT_TRUE(combo()->hasFocus());
        first();
        pressKey(Qt::Key_F4);
        QAbstractItemView* view = openList();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->viewport()->height() / view->sizeHintForRow(0), 12);
        // The top of the list is compared with the bottom edge of the box, both in screen
        // coordinates, allowing an overlap of one pixel.
        EXPECT_GE(view->window()->geometry().top(),
                  combo()->mapToGlobal(QPoint(0, combo()->height())).y() - 1)
            << "the list opened over the box";
        pressKey(Qt::Key_Escape);
    }
}

TEST_F(Items, MouseChoiceInTheOpenListPricesTheItem) {
    start("ARMQ=10\r\n");
    combo()->showPopup();
    QAbstractItemView* view = combo()->view();
    // The list ignores a release that comes right after it opened.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // visualRect is relative to the viewport, so the mouse events go to the viewport and not to
    // the view around it.
    const QRect row2 = view->visualRect(combo()->model()->index(2, 0));
    QTest::mouseMove(view->viewport(), row2.center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row2.center());
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(combo()->currentIndex(), 2);
    // Row 2 is Gloves=4, at ARMQ 10.
    EXPECT_EQ(display()->text(), "40");
}

// Lists saved by Windows editors show their accents; UTF-8 lines show as UTF-8 (on
// Windows in the system's code page, as its own programs show them). The entries keep
// the file's bytes, so pricing looks them up as written.
TEST_F(Items, EntriesKeepTheFilesBytesAndShowWindowsText) {
    // The second and third lines hold the same word in two encodings, one byte for the accented
    // letter against two. They have different numbers, so each pick shows which line was priced.
    const Lines mixed = {"Caf\xe9s", "Cott\xe9=3", "Cott\xc3\xa9=5", "\x93Kite\x94 \x80=7"};
    start("ARMQ=10\r\n", &mixed);
    EXPECT_EQ(frmMain->items().lines(), mixed);
#ifdef _WIN32
    // On Windows the two UTF-8 bytes are decoded by the system's code page, so the expected text
    // has to be worked out at run time.
    const QString utf8Line = QString::fromLocal8Bit("Cott\xc3\xa9=5");
#else
    const QString utf8Line = QString::fromUtf8("Cotté=5");
#endif
    EXPECT_EQ(shown(), QStringList({QString::fromUtf8("Cafés"), QString::fromUtf8("Cotté=3"),
                                    utf8Line, QString::fromUtf8("“Kite” €=7")}));
    pick(1);
    EXPECT_EQ(display()->text(), "30");
    pick(2);
    EXPECT_EQ(display()->text(), "50");
    pick(3);
    EXPECT_EQ(display()->text(), "70");
}

// `shown` is the display after the pick, `error` the text of the box, and `focusMoves` whether the
// main window's focus went on to the display or stayed on the list.
struct PriceRow {
    const char* name;
    Lines armour;
    const char* options; // null: no options file
    int row;
    const char* shown;
    const char* error; // empty: none
    bool focusMoves;
};

TEST_F(Items, PickedItemShowsItsPrice) {
    const Lines plain = {"Armour", "Helm=10", "Neg=-5", "Big=2147483647"};
    // The focus follows the order of the work. A missing options file or a bad ingot value stops
    // the pick while the focus is still on the list; a bad number in the line is met later, when
    // the focus has already moved.
    const PriceRow rows[] = {
        {"count times ingot value", plain, "ARMQ=18\r\n", 1, "180", "", true},
        {"negative count", plain, "ARMQ=18\r\n", 2, "-90", "", true},
        {"wraps around", plain, "ARMQ=2\r\n", 3, "-2", "", true},
        {"absent ingot value", plain, "ARHQ=18\r\nSHMQ=3\r\n", 1, "0", "", true},
        {"empty ingot value", plain, "ARMQ=\r\n", 1, "0", "", true},
        {"heading picks nothing", plain, "ARMQ=18\r\n", 0, "7", "", false},
        {"a repeated description prices from its own line",
         {"A", "Helm=3", "x=1", "HELM=9"},
         "ARMQ=2\r\n",
         3,
         "18",
         "",
         true},
        {"no = is an empty number, even with an =number line",
         {"A", "Loose", "=4"},
         "ARMQ=2\r\n",
         1,
         "7",
         "'' is not a valid integer value.",
         true},
        {"no = and no =number",
         {"A", "Loose", "B=4"},
         "ARMQ=2\r\n",
         1,
         "7",
         "'' is not a valid integer value.",
         true},
        {"empty number",
         {"A", "Helm="},
         "ARMQ=2\r\n",
         1,
         "7",
         "'' is not a valid integer value.",
         true},
        {"bad number",
         {"A", "Helm=1o"},
         "ARMQ=2\r\n",
         1,
         "7",
         "'1o' is not a valid integer value.",
         true},
        {"bad number in Windows text",
         {"A", "Helm=\xbd"},
         "ARMQ=2\r\n",
         1,
         "7",
         "'½' is not a valid integer value.",
         true},
        {"bad ingot value", plain, "ARMQ=lots\r\n", 1, "7", "'lots' is not a valid integer value.",
         false},
        {"missing options file", plain, nullptr, 1, "7", "Cannot open file ./options.txt.", false},
    };
    for (const PriceRow& row : rows) {
        SCOPED_TRACE(row.name);
        start("", &row.armour);
        // The options are swapped after start-up, so a row with a bad or missing file tests the
        // pick alone. It works because a pick reads the file again.
        writeOptions(row.options);
        // The 7 marks a display that was left alone; without it a failed pick and a price of 0
        // would look the same.
        clickKeys("7");
        if (row.row == 0)
            combo()->setCurrentIndex(1);
        const size_t seen = boxes.boxes().size();
        pick(row.row);
        EXPECT_EQ(display()->text(), row.shown);
        if (*row.error) {
            ASSERT_EQ(boxes.boxes().size(), seen + 1);
            // The table has the path in one fixed spelling, which is exchanged here for the one
            // local() gives.
            EXPECT_EQ(boxes.boxes().back().text,
                      QString::fromUtf8(row.error).replace(
                          "./options.txt", QString::fromStdString(local("options.txt"))));
        } else {
            EXPECT_EQ(boxes.boxes().size(), seen);
        }
        // The window's own focus: the error box may still hold the application's.
        EXPECT_EQ(frmMain->focusWidget(), row.focusMoves ? control("pnlDisplay") : combo());
    }
}

TEST_F(Items, IngotValueFollowsTheButtonsDownAtThePick) {
    // The nine values run from 1 to 9 in the order of the loops, so kind k and quality q have the
    // value 3k + q + 1, and no two combinations share a price.
    start("ARHQ=1\r\nARMQ=2\r\nARLQ=3\r\nSHHQ=4\r\nSHMQ=5\r\nSHLQ=6\r\nWPHQ=7\r\nWPMQ=8\r\n"
          "WPLQ=9\r\n");
    const Lines one = {"H", "Thing=100"};
    // All three files get the same single item, so a difference in price can come from the buttons
    // alone.
    for (const char* file : {"armour.txt", "shields.txt", "weapons.txt"})
        dir.write(file, fileOf(one));
    const char* const kinds[] = {"btnArmour", "btnShield", "btnWeapon"};
    const char* const qualities[] = {"btnHQ", "btnMQ", "btnLQ"};
    for (int k = 0; k < 3; ++k) {
        click(kinds[k]);
        for (int q = 0; q < 3; ++q) {
            click(qualities[q]);
            // The display still has the price of the previous round. On reaching shields at HQ (k
            // = 1, q = 0) it shows 300 from armour at LQ, and the pick then makes it 400.
            EXPECT_EQ(display()->text(), k + q == 0 ? "0" : QString::number(100 * (3 * k + q)))
                << "pressing a button prices nothing";
            pick(1);
            EXPECT_EQ(display()->text(), QString::number(100 * (3 * k + q + 1)))
                << kinds[k] << " " << qualities[q];
        }
    }
    // An edit of the options file counts from the next pick on.
    dir.write("options.txt", "WPLQ=11\r\n");
    // Weapons and LQ are still down from the last round, so the edited value gives 100 x 11
    // without reloading the list.
    pick(1);
    EXPECT_EQ(display()->text(), "1100");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Items, OnlyTheUsersChoicePrices) {
    start("ARMQ=10\r\n");
    clickKeys("7");
    // Selecting from code and loading lists both change the current row, yet the typed 7 must
    // survive them: neither is a choice by the user.
    combo()->setCurrentIndex(2);
    click("btnShield");
    click("btnArmour");
    EXPECT_EQ(display()->text(), "7");

    // Keyboard: arrows on the focused box choose, and each choice prices.
    combo()->setFocus();
    QTest::keyClick(combo(), Qt::Key_Down);
    EXPECT_EQ(display()->text(), "30");
    // The first choice moved the focus to the display, so the box needs it back before the next
    // arrow key. The selection was kept, so Down goes from Helm to Gloves.
    combo()->setFocus();
    QTest::keyClick(combo(), Qt::Key_Down);
    EXPECT_EQ(display()->text(), "40");
    EXPECT_EQ(QApplication::focusWidget(), control("pnlDisplay"));
}

// Alt and a letter press a kind or quality button, with the Keys option on or off, from
// the display, from the closed list and from the open one; nothing else sees the key.
TEST_F(Items, AltLettersPressTheKindAndQualityButtonsWhereverTheFocusIs) {
    for (const char* keys : {"Keys=0\r\n", "Keys=1\r\n"}) {
        SCOPED_TRACE(keys);
        start((std::string(keys) + "SHHQ=7\r\nARLQ=6\r\n").c_str());
        // Joins the kind and the quality that are down, so one comparison shows that a key pressed
        // its own button and left the other group alone.
        const auto downs = [] { return test::kindDown() + " " + test::qualityDown(); };
        ASSERT_EQ(QApplication::focusWidget(), control("pnlDisplay"));
        pressKey(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(downs(), "btnShield btnMQ");
        EXPECT_EQ(shown(), asShown(kShields)) << "the kind key did not load its list";
        pressKey(Qt::Key_H, Qt::AltModifier);
        EXPECT_EQ(downs(), "btnShield btnHQ");
        EXPECT_EQ(display()->text(), "0") << "a key of a button priced or typed";

        // The closed list has the focus: its own search by letter must not see the key.
        pressKey(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), combo());
        // W and then A ends on the armour list with its heading selected, which gives the letters
        // that follow a Helm to find by mistake.
        pressKey(Qt::Key_W, Qt::AltModifier);
        pressKey(Qt::Key_A, Qt::AltModifier);
        EXPECT_EQ(downs(), "btnArmour btnHQ");
        pressKey(Qt::Key_H, Qt::AltModifier);
        pressKey(Qt::Key_M, Qt::AltModifier);
        pressKey(Qt::Key_L, Qt::AltModifier);
        EXPECT_EQ(downs(), "btnArmour btnLQ");
        EXPECT_EQ(display()->text(), "0") << "the list's search chose Helm";
        EXPECT_EQ(combo()->currentIndex(), 0);
        EXPECT_EQ(QApplication::focusWidget(), combo());

        // The open list: a quality leaves it open to pick from, priced at that quality.
        pressKey(Qt::Key_Down, Qt::AltModifier);
        ASSERT_NE(openList(), nullptr);
        pressKey(Qt::Key_Down);
        // A kind key replaces the lines, so the open list has to close and the highlighted armour
        // row must not be taken as a choice.
        pressKey(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(openList(), nullptr) << "the open list stayed over a list it no longer shows";
        EXPECT_EQ(shown(), asShown(kShields));
        pressKey(Qt::Key_Down, Qt::AltModifier);
        ASSERT_NE(openList(), nullptr);
        pressKey(Qt::Key_Down);
        // The highlight set on Buckler must outlive the quality change, since Enter then picks
        // that row at the new quality.
        pressKey(Qt::Key_H, Qt::AltModifier);
        ASSERT_NE(openList(), nullptr);
        pressKey(Qt::Key_Return);
        EXPECT_EQ(openList(), nullptr);
        EXPECT_EQ(downs(), "btnShield btnHQ");
        EXPECT_EQ(display()->text(), "14") << "Buckler, 2 x SHHQ 7";

        // Other letters with Alt, and the letters without it, press nothing.
        pressKey(Qt::Key_Q, Qt::AltModifier);
        // Control held with Alt makes a different key, so it must not press the armour button; on
        // Windows that pair is also how AltGr arrives.
        pressKey(Qt::Key_A, Qt::AltModifier | Qt::ControlModifier);
        pressKey(Qt::Key_A);
        EXPECT_EQ(downs(), "btnShield btnHQ");
        EXPECT_TRUE(boxes.boxes().empty());
    }
    // Screen readers name the keys; the hints stay as they were.
    const std::pair<const char*, const char*> named[] = {
        {"btnArmour", "Alt+A"}, {"btnShield", "Alt+S"}, {"btnWeapon", "Alt+W"},
        {"btnHQ", "Alt+H"},     {"btnMQ", "Alt+M"},     {"btnLQ", "Alt+L"}};
    for (const auto& [name, key] : named) {
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(control(name));
        ASSERT_NE(button, nullptr);
        // The key is exposed as the accessible description, and the next check makes sure that it
        // was not added to the tooltip as well.
        EXPECT_EQ(button->text(QAccessible::Description), key) << name;
        EXPECT_FALSE(control(name)->toolTip().contains("Alt")) << name;
    }
}

TEST_F(Items, PriceStandsInTheDisplayLikeATypedNumber) {
    start("SHMQ=8\r\n");
    clickKeys("25+");
    // A copy taken with 25 + pending. The price may change the number on display, but not the
    // stored total, operation, operand or newEntry flag.
    const Calculator before = frmMain->calculator();
    click("btnShield");
    combo()->setFocus();
    QTest::keyClick(combo(), Qt::Key_Down); // Buckler=2
    EXPECT_EQ(display()->text(), "16");
    EXPECT_EQ(frmMain->calculator().operation(), before.operation());
    EXPECT_EQ(frmMain->calculator().total(), before.total());
    EXPECT_EQ(frmMain->calculator().operand(), before.operand());
    EXPECT_EQ(frmMain->calculator().newEntry(), before.newEntry());
    // The price becomes the second number of the pending sum: 25 + 16 = 41.
    clickKeys("=");
    EXPECT_EQ(display()->text(), "41");

    // With newEntry clear a digit extends the price.
    start("ARMQ=60\r\n");
    // Helm=3 at 60 shows 180. The typed 5 is appended to give 1805 instead of beginning a new
    // number.
    pick(1);
    clickKeys("5");
    EXPECT_EQ(display()->text(), "1805");
}

// Keys that choose in the open list or close it act there only: Enter picks without
// also being equals. Typed digits and operators still reach the calculator.
TEST_F(Items, EnterAndEscapeInTheOpenListActThereOnly) {
    start("Keys=1\r\nARMQ=14\r\n"); // Helm=3 prices 42, Gloves=4 56
    // The lambda hides the member of the same name, hence this->openList() wherever the view
    // itself is wanted. Its fatal checks leave the lambda only, not the test.
    const auto openList = [&] {
        pressKey(Qt::Key_Tab);
        ASSERT_EQ(test::focusedControl(), combo());
        pressKey(Qt::Key_Down, Qt::AltModifier);
        ASSERT_NE(this->openList(), nullptr);
    };
    ASSERT_TRUE(test::typeKeys("100+"));
    openList();
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Return);
    EXPECT_EQ(this->openList(), nullptr);
    // Had Enter also acted as equals, the display would show 142.
    EXPECT_EQ(display()->text(), "42") << "the pick alone";
    // Corrected by the same keys, then equals.
    openList();
    // The list reopens on Helm, the current row, so one Down reaches Gloves. The second pick
    // replaces the 42 instead of adding to it.
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(display()->text(), "56");
    pressKey(Qt::Key_Return);
    EXPECT_EQ(display()->text(), "156") << "100 + 56, as the mouse path gives";

    // Escape closes the list and does nothing else; a digit typed while it is open
    // reaches the calculator.
    ASSERT_TRUE(test::typeKeys("7*"));
    openList();
    // Moves the highlight off the current row, so there is something that Escape could wrongly
    // choose.
    pressKey(Qt::Key_Up);
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(this->openList(), nullptr);
    EXPECT_EQ(display()->text(), "7");
    openList();
    ASSERT_TRUE(test::typeKeys("3"));
    EXPECT_EQ(display()->text(), "3");
    // Whether a digit closes the list is left open: either is accepted, as long as the list is
    // gone before Return is pressed as equals.
    if (this->openList())
        pressKey(Qt::Key_Escape);
    pressKey(Qt::Key_Return);
    // The 3 typed into the open list served as the second number: 7 x 3.
    EXPECT_EQ(display()->text(), "21");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Items, WheelOnTheClosedListNeverChooses) {
    start("ARMQ=10\r\n");
    clickKeys("12+");
    // The pointer rests on the box while the display has the focus: the number stays.
    turnWheel(combo(), 2);
    EXPECT_EQ(combo()->currentIndex(), 0);
    EXPECT_EQ(display()->text(), "12");
    // Equals takes the displayed number as the second one, 12 + 12. A price slipped in by the
    // wheel would have changed the sum.
    clickKeys("=");
    EXPECT_EQ(display()->text(), "24");

    pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), combo());
    {
        // Another program is active; the wheel over our window still reaches it.
        QWidget other;
        other.setGeometry(0, 0, 60, 60);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        turnWheel(combo(), 1);
        EXPECT_EQ(combo()->currentIndex(), 0);
        EXPECT_EQ(display()->text(), "24");
    }
    frmMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
    ASSERT_EQ(QApplication::focusWidget(), combo());

    // With the focus too: the line shown and the display never disagree.
    for (int notches : {1, -1, 3}) {
        turnWheel(combo(), notches);
        EXPECT_EQ(combo()->currentIndex(), 0);
        EXPECT_EQ(display()->text(), "24");
    }
    // The keys still choose, and the choice prices.
    pressKey(Qt::Key_Down);
    EXPECT_EQ(combo()->currentIndex(), 1);
    EXPECT_EQ(display()->text(), "30");

    // In the open list the wheel only scrolls.
    dir.write("armour.txt", fileOf(numberedItems("Armour", 29)));
    click("btnArmour");
    pressKey(Qt::Key_Tab);
    pressKey(Qt::Key_F4);
    QAbstractItemView* view = openList();
    ASSERT_NE(view, nullptr);
    const int top = view->verticalScrollBar()->value();
    // Aimed at the list's viewport, whose window is the popup and not the main form.
    turnWheel(view->viewport(), 2);
    EXPECT_GT(view->verticalScrollBar()->value(), top);
    EXPECT_EQ(openList(), view);
    // Scrolling must move neither the selection nor the price; the 30 is still that of the Helm
    // chosen above.
    EXPECT_EQ(combo()->currentIndex(), 0);
    EXPECT_EQ(display()->text(), "30");
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(openList(), nullptr);
    EXPECT_EQ(display()->text(), "30");
    EXPECT_TRUE(boxes.boxes().empty());
}

// `widest` is the index in `lines` of the line whose text sets the width that the open list needs.
struct WidthRow {
    const char* name;
    Lines lines;
    int widest;
};

TEST_F(Items, OpenListShowsWholeLinesAsWideAsTheWidest) {
    // Two lines that differ only in their middle letter, as the supplied shields do in
    // their numbers.
    const Lines alike = {"Shields", "Reinforced Heater Shield=12", "Reinforced Hexter Shield=12",
                         "Targe=5"};
    // The heading and 29 items take indices 0 to 29, so the line added next is index 30. It lies
    // outside the visible rows, and measuring those alone would make the list too narrow.
    Lines many = numberedItems("Armour", 29);
    many.push_back("The widest line comes last, below the twelve shown=7");
    const std::string tooWide(400, 'W');
    const WidthRow rows[] = {
        {"alike but for the middle", alike, 1},
        {"widest below the scrolled part", many, 30},
        {"heading widest", {"A heading wider than every item below it", "Cap=1"}, 0},
        {"wider than the screen", {"H", tooWide + "=1"}, 1},
    };
    start("");
    for (const WidthRow& row : rows) {
        SCOPED_TRACE(row.name);
        dir.write("shields.txt", fileOf(row.lines));
        click("btnShield");
        click("cbItems");
        QAbstractItemView* view = openList();
        ASSERT_NE(view, nullptr);
        // The popup's window is measured, not the view in it, so frame and scroll bar count and
        // the rectangle is in screen coordinates.
        const QRect list = view->window()->geometry();
        const QRect screen = combo()->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(list)) << "the open list stays on the screen";
        const int textWidth = view->fontMetrics().horizontalAdvance(
            QString::fromStdString(row.lines[size_t(row.widest)]));
        // The 40 pixels allow for what surrounds the text, such as margins, frame and scroll bar.
        // A line too wide for the screen even so must give a list exactly as wide as the screen.
        if (textWidth < screen.width() - 40) {
            // The viewport leaves out the scroll bar, so this shows that the text is not covered
            // by it.
            EXPECT_GE(view->viewport()->width(), textWidth);
            // The list may be as wide as the box even where its text is narrower.
            EXPECT_LE(list.width(), std::max(combo()->width(), textWidth + 40))
                << "no wider than its widest line needs";
        } else {
            EXPECT_EQ(list.width(), screen.width());
        }
        if (row.lines == alike) {
            // The two shield lines differ by one letter in the middle. If that part were replaced
            // by dots, both rows would be drawn alike.
            const QImage shot = view->viewport()->grab().toImage();
            const auto rowImage = [&](int r) {
                return shot.copy(view->visualRect(combo()->model()->index(r, 0)));
            };
            EXPECT_NE(rowImage(1), rowImage(2)) << "the lines show whole, not elided";
        }
        pressKey(Qt::Key_Escape);
        ASSERT_EQ(openList(), nullptr);
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Items, EmptyListOpensOneBlankRowTall) {
    const Lines heading = {"Armour"};
    start("ARMQ=10\r\n", &heading);
    clickKeys("7");
    click("cbItems");
    ASSERT_NE(openList(), nullptr);
    // The height of a list with just a heading is the measure for the blank one below, so no pixel
    // size is written down here.
    const int oneRow = openList()->window()->height();
    pressKey(Qt::Key_Escape);
    ASSERT_EQ(openList(), nullptr);

    dir.write("armour.txt", "");
    click("btnArmour");
    ASSERT_EQ(combo()->count(), 0);
    // Mouse, F4 and Alt+Down each open the list, and each has to do so even when it has no
    // entries.
    const std::function<void()> ways[] = {
        [&] { click("cbItems"); },
        [&] {
            pressKey(Qt::Key_Tab);
            pressKey(Qt::Key_F4);
        },
        [&] {
            pressKey(Qt::Key_Tab);
            pressKey(Qt::Key_Down, Qt::AltModifier);
        },
    };
    for (size_t way = 0; way < std::size(ways); ++way) {
        SCOPED_TRACE(way);
        ways[way]();
        QAbstractItemView* view = openList();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->window()->height(), oneRow);
        // The blank row is no entry: a click on it chooses nothing.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QPoint blank(view->viewport()->width() / 2, view->viewport()->height() / 2);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, blank);
        pressKey(Qt::Key_Escape);
        EXPECT_EQ(openList(), nullptr);
        EXPECT_EQ(combo()->count(), 0);
        // With no entries there is no current row, and the click on the blank one must not have
        // created one.
        EXPECT_EQ(combo()->currentIndex(), -1);
        EXPECT_EQ(display()->text(), "7");
        // Puts the focus back on the display, so that the Tab of the next way starts from there.
        click("pnlDisplay");
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

// Independent reading of a supplied file: CR LF lines, heading first.
Lines dataLines(const char* name) {
    // Binary mode keeps the CR LF pairs as they are on each platform. The program's own reader is
    // not used, so a fault in it cannot hide in both sides of the comparison.
    std::ifstream in(std::string(QUILLON_DATA_DIR) + "/" + name, std::ios::binary);
    Lines lines;
    std::string line;
    for (char c; in.get(c);) {
        // A line is stored when its LF arrives, so text after the last LF would be dropped; the
        // supplied files must end with one for the line counts to agree.
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    return lines;
}

TEST_F(Items, EverySuppliedItemPricesWithTheDefaultOptions) {
    struct Kind {
        const char* file;
        const char* button;
        // Repeats the values of the supplied options file by hand, so a change there must be made
        // here too.
        int values[3]; // HQ, MQ, LQ as the supplied options file has them
    };
    const Kind kinds[] = {{"armour.txt", "btnArmour", {18, 14, 10}},
                          {"shields.txt", "btnShield", {10, 8, 5}},
                          {"weapons.txt", "btnWeapon", {14, 10, 6}}};
    start("");
    // Takes the place of the options written by start(). The pick reads it, so no restart is
    // needed, and each quality is clicked below rather than taken from a default.
    dir.copyData("options.txt");
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.file);
        dir.copyData(kind.file);
        click(kind.button);
        const Lines file = dataLines(kind.file);
        ASSERT_GT(file.size(), 1u);
        // A reference is enough, as the quality buttons and picks in the loops do not load a list.
        const Lines& entries = frmMain->items().lines();
        // Fatal, so that rows are compared only once no line has been lost or added.
        ASSERT_EQ(entries.size(), file.size());
        for (int q = 0; q < 3; ++q) {
            click(q == 0 ? "btnHQ" : q == 1 ? "btnMQ" : "btnLQ");
            // Row 0 is the heading, which has no price.
            for (size_t row = 1; row < entries.size(); ++row) {
                const std::string& line = entries[row];
                const size_t eq = line.find('=');
                ASSERT_NE(eq, std::string::npos) << line;
                // Requires plain decimal digits after the =, so that std::stoll below reads the
                // whole number as the program does.
                ASSERT_EQ(line.find_first_not_of("0123456789", eq + 1), std::string::npos) << line;
                pick(int(row));
                // Compared in 64 bits, so a supplied item large enough to wrap in 32 bits would
                // fail here instead of matching.
                EXPECT_EQ(display()->text().toLongLong(),
                          std::stoll(line.substr(eq + 1)) * kind.values[q])
                    << line;
            }
        }
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

} // namespace
