// "Keep this place", as the user meets it: the display's menu, drags by the title bar
// and the next start.
#include "tests/support/forms.h"
#include "tests/support/keys.h"
#include "tests/support/modal.h"
#include "tests/support/workdir.h"
#include "ui/main.h"
#include "ui/startup.h"
#include "ui/tapewindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <string>

using namespace quillon;
using quillon::test::local;
using quillon::test::ModalCloser;

namespace {

// None of the place keys occur here, so a first save has to add them. The CRLF ends and the
// comment line let the whole-file comparisons show that a save keeps the user's own text byte for
// byte.
const char* const kOptions = "Keys=1\r\nOntop=1\r\n; a line of the user's\r\nARHQ=18\r\n";

class KeepPlace : public test::Forms {
protected:
    QMenu* openMenu() { return openDisplayMenu(); }
    // Goes through a real click at the centre of the entry, so the menu has to close by itself.
    // The ASSERT leaves only this helper: a caller carries on after a failure here.
    void chooseKeepPlace() {
        QMenu* open = openMenu();
        ASSERT_NE(open, nullptr);
        QTest::mouseClick(open, Qt::LeftButton, {},
                          open->actionGeometry(action("actKeepPlace")).center());
        EXPECT_FALSE(open->isVisible());
    }
    // A left drag on a title-bar control by `by`, pressed at `grip` of that control;
    // `during` runs while the button is still held.
    void drag(const char* control, QPoint grip, QPoint by,
              const std::function<void()>& during = {}) {
        // The events go to the window, not to the control, so Qt itself picks the child under the
        // pointer as it does for a user. That is why the grip is first mapped to window
        // coordinates.
        QWindow* window = frmMain->windowHandle();
        const QPoint at = mainControl(control)->mapTo(frmMain, grip);
        // Stops the drag if another widget covers the grip, since the press would then test the
        // wrong control.
        ASSERT_EQ(frmMain->childAt(at), mainControl(control));
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QTest::mouseMove(window, at + by);
        if (during)
            during();
        // Window coordinates: the window has moved with the pointer.
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    }
    // Coordinates are written in decimal with a plain minus sign, left before top, in the order a
    // save adds them to the file.
    static std::string placeLines(QPoint p) {
        return "WindowLeft=" + std::to_string(p.x()) + "\r\nWindowTop=" + std::to_string(p.y()) +
               "\r\n";
    }
    // 104 x 171 is the window's size. Integer division drops the half pixel: on an 800 x 600
    // screen at 0,0 this gives 348,214, because 429 / 2 is 214.
    static QPoint centred() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return {screen.x() + (screen.width() - 104) / 2, screen.y() + (screen.height() - 171) / 2};
    }

    // Holds the modal boxes a test ran into, with their texts. Tests that expect no message check
    // at their end that it is empty.
    ModalCloser boxes;
};

TEST_F(KeepPlace, TheMenuEntryStoresThePlaceAndTheSwitch) {
    start(kOptions);
    QMenu* open = openMenu();
    expectSwitchAfter(open, "actKeepPlace", "actTape", "Keep this place");
    // A failed ASSERT inside the helper returns from the helper alone, so the test has to stop
    // itself.
    ASSERT_FALSE(HasFatalFailure());
    open->close();

    // A move made by code, not by a drag, must leave the file alone even though the position
    // changes.
    frmMain->move(frmMain->pos() + QPoint(-31, 17));
    const QPoint place = frmMain->pos();
    EXPECT_EQ(dir.read("options.txt"), kOptions) << "a move of its own writes nothing";
    chooseKeepPlace();
    EXPECT_TRUE(action("actKeepPlace")->isChecked());
    EXPECT_EQ(dir.read("options.txt"), kOptions + placeLines(place) + "KeepPlace=1\r\n");
    // Switching off stores the place as well, but changes the existing lines where they stand: the
    // file keeps one KeepPlace line, now 0, and both coordinates.
    chooseKeepPlace();
    EXPECT_FALSE(action("actKeepPlace")->isChecked());
    EXPECT_EQ(dir.read("options.txt"), kOptions + placeLines(place) + "KeepPlace=0\r\n");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(KeepPlace, ASaveThatFailsLeavesTheEntryAsTheFileHasIt) {
    start(kOptions);
    // Removed only after the start has read it, so the options are loaded and it is the save that
    // fails.
    dir.remove("options.txt");
    chooseKeepPlace();
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes().front().text.toStdString(),
              "Cannot open file " + local("options.txt") + ".");
    EXPECT_FALSE(action("actKeepPlace")->isChecked());
    EXPECT_FALSE(frmMain->keepsPlace());
}

// The place is written at the end of the drag, whichever title-bar control it started
// on, and not while the button is held.
TEST_F(KeepPlace, EveryDragThatEndsWritesThePlaceWhileTheSwitchIsOn) {
    const std::string options = std::string(kOptions) + "KeepPlace=1\r\n";
    start(options.c_str());
    ASSERT_TRUE(action("actKeepPlace")->isChecked());
    struct Grip {
        const char* control;
        QPoint at;
        QPoint by;
    };
    // The drags add up, as there is no restart between them. The first adds the two place lines
    // after KeepPlace=1; the later ones replace their values, so one expected text fits all three
    // rounds.
    for (const Grip& g : {Grip{"Panel2", {60, 5}, {25, -40}}, Grip{"lblTitle", {3, 5}, {-7, 9}},
                          Grip{"Panel3", {2, 6}, {-50, 33}}}) {
        SCOPED_TRACE(g.control);
        // Read anew each round, since the drag before it has changed the file.
        const std::string before = dir.read("options.txt");
        const QPoint from = frmMain->pos();
        drag(g.control, g.at, g.by,
             [&] { EXPECT_EQ(dir.read("options.txt"), before) << "written during the drag"; });
        ASSERT_EQ(frmMain->pos(), from + g.by);
        EXPECT_EQ(dir.read("options.txt"), options + placeLines(frmMain->pos()));
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

// A drag is a move the user asked for, not a save: a place that cannot be stored is said
// in one box for all the drags, which leaves the keys with the calculator.
TEST_F(KeepPlace, ADragWhosePlaceCannotBeStoredLeavesTheKeysWithTheCalculator) {
    start((std::string(kOptions) + "KeepPlace=1\r\n").c_str());
    dir.remove("options.txt");
    const QPoint from = frmMain->pos();
    drag("lblTitle", {3, 5}, {20, 10});
    drag("Panel2", {60, 5}, {5, 5});
    EXPECT_EQ(frmMain->pos(), from + QPoint(25, 15));
    // Lets the event loop run, so that a box shown late, or a wrong second one, is there to be
    // counted.
    QTest::qWait(20);
    const std::vector<QMessageBox*> shown = test::backgroundBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front()->text().toStdString(),
              "Cannot open file " + local("options.txt") + ".");
    // The message must not be modal: a modal box would take the keys typed next.
    EXPECT_TRUE(boxes.boxes().empty());
    // Typed while the box is still open; 11 on the display shows that the keys reached the
    // calculator.
    ASSERT_TRUE(test::typeKeys("5+6\r"));
    EXPECT_EQ(frmMain->calculator().display(), std::string("11"));
    EXPECT_FALSE(dir.exists("options.txt"));
    shown.front()->close();
}

TEST_F(KeepPlace, WithTheSwitchOffNothingIsWritten) {
    // Off in three ways: no line at all, 0, and 2, a whole number that still does not switch it
    // on. The stored 3,4 must be ignored, so the window opens centred.
    for (const char* options : {kOptions, "KeepPlace=0\r\nWindowLeft=3\r\nWindowTop=4\r\n",
                                "KeepPlace=2\r\nWindowLeft=3\r\nWindowTop=4\r\n"}) {
        SCOPED_TRACE(options);
        start(options);
        EXPECT_FALSE(action("actKeepPlace")->isChecked());
        EXPECT_EQ(frmMain->pos(), centred());
        const QPoint from = frmMain->pos();
        drag("lblTitle", {3, 5}, {40, 30});
        ASSERT_EQ(frmMain->pos(), from + QPoint(40, 30));
        QTest::mouseClick(mainControl("btnHideShow"), Qt::LeftButton);
        QTest::mouseClick(mainControl("btnHideShow"), Qt::LeftButton);
        // Closing is checked too: the file is compared only after the drag, the button clicks and
        // the close.
        frmMain->close();
        EXPECT_EQ(dir.read("options.txt"), options);
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

// One start: the file's text, which must also be unchanged afterwards, and where the window should
// open. `stored` is read only if `atStoredPlace` is true, so the centred rows leave it empty.
struct StartRow {
    const char* name;
    const char* options;
    bool atStoredPlace; // else centred
    QPoint stored;
};

// The offscreen screen is 800 x 600 at 0,0. The title bar is 100 x 13 at 2,2 of the
// window.
const StartRow kStarts[] = {
    {"a place on the screen", "KeepPlace=1\r\nWindowLeft=37\r\nWindowTop=250\r\n", true, {37, 250}},
    {"lines in any order and case",
     "windowtop=$10\r\nKEEPPLACE=1\r\nWindowLeft=600\r\n",
     true,
     {600, 16}},
    {"only the title bar's left end on the screen",
     "KeepPlace=1\r\nWindowLeft=-101\r\nWindowTop=-14\r\n",
     true,
     {-101, -14}},
    {"the title bar just above the screen",
     "KeepPlace=1\r\nWindowLeft=10\r\nWindowTop=-15\r\n",
     false,
     {}},
    {"the title bar just left of the screen",
     "KeepPlace=1\r\nWindowLeft=-102\r\nWindowTop=10\r\n",
     false,
     {}},
    {"off every screen, as on a monitor since unplugged",
     "KeepPlace=1\r\nWindowLeft=2500\r\nWindowTop=300\r\n",
     false,
     {}},
    {"no place", "KeepPlace=1\r\n", false, {}},
    {"only one coordinate", "KeepPlace=1\r\nWindowLeft=40\r\n", false, {}},
    {"a value that is no whole number",
     "KeepPlace=1\r\nWindowLeft=4O\r\nWindowTop=40\r\n",
     false,
     {}},
    {"a switch value that is no whole number",
     "KeepPlace=one\r\nWindowLeft=40\r\nWindowTop=40\r\n",
     false,
     {}},
    {"the switch off", "KeepPlace=0\r\nWindowLeft=40\r\nWindowTop=40\r\n", false, {}},
};

// The title bar covers columns 2 to 101 and rows 2 to 14 of the window, and one visible pixel is
// enough. Left -101 puts its last column on 0 and -102 on -1; top -14 puts its last row on 0 and
// -15 on -1.
TEST_F(KeepPlace, StartOpensAtAStoredPlaceThatShowsTheTitleBar) {
    for (const StartRow& row : kStarts) {
        SCOPED_TRACE(row.name);
        start(row.options, Show::Yes);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frmMain));
        EXPECT_EQ(frmMain->pos(), row.atStoredPlace ? row.stored : centred());
        EXPECT_EQ(dir.read("options.txt"), row.options) << "start-up writes nothing";
    }
    // The bottom edge: the title bar's top row on the screen's last row, and just below.
    const int bottom = QGuiApplication::primaryScreen()->geometry().bottom();
    // QRect::bottom() is the last row itself, 599 for a height of 600. Top 597 puts the title
    // bar's first row, 2 further down, on 599; top 598 puts it on 600, off the screen.
    for (const int top : {bottom - 2, bottom - 1}) {
        const std::string options =
            "KeepPlace=1\r\nWindowLeft=300\r\nWindowTop=" + std::to_string(top) + "\r\n";
        start(options.c_str(), Show::Yes);
        EXPECT_EQ(frmMain->pos(), top == bottom - 2 ? QPoint(300, top) : centred()) << top;
    }
    EXPECT_TRUE(boxes.boxes().empty()) << "a place that cannot be used is no message";
}

TEST_F(KeepPlace, ThePriceTapeDocksWhereTheWindowOpens) {
    // Too near the right edge for the tape: it docks on the left.
    start("KeepPlace=1\r\nWindowLeft=650\r\nWindowTop=20\r\n", Show::Yes);
    // The window ends at 650 + 104 = 754, which leaves 46 pixels to its right on the 800 wide
    // screen.
    ASSERT_EQ(frmMain->pos(), QPoint(650, 20));
    QMenu* open = openMenu();
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton, {}, open->actionGeometry(action("actTape")).center());
    ASSERT_TRUE(frmTape->isVisible());
    EXPECT_EQ(frmTape->geometry(), QRect(650 - TfrmTape::kWidth, 20, TfrmTape::kWidth, 171));
    start("KeepPlace=1\r\nWindowLeft=40\r\nWindowTop=300\r\n", Show::Yes);
    open = openMenu();
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton, {}, open->actionGeometry(action("actTape")).center());
    ASSERT_TRUE(frmTape->isVisible());
    // With room on the right the tape starts where the window ends, 40 + 104 = 144, at the same
    // top and height.
    EXPECT_EQ(frmTape->geometry(), QRect(144, 300, TfrmTape::kWidth, 171));
}

} // namespace
