// The main window as a window: start-up preferences, the error box of a failed
// start-up read, the radio groups, folding, hints, focus and stay-on-top.
#include "platform/desktop.h"
#include "platform/window.h"
#include "tests/support/forms.h"
#include "tests/support/keys.h"
#include "tests/support/modal.h"
#include "tests/support/workdir.h"
#include "ui/main.h"
#include "ui/setup.h"
#include "ui/startup.h"
#include "ui/tapewindow.h"
#include "widgets/pictures.h"
#include "widgets/speedbutton.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace quillon;
using quillon::test::local;
using quillon::test::ModalCloser;
using quillon::test::WorkDir;

namespace {

// The windows built in a temporary working folder holding the data files and the given
// options text; the main window is not shown until a test shows it.
class MainWindow : public test::Forms {
protected:
    // A null pointer leaves the folder without options.txt, which start-up reports; an empty
    // string gives an empty file, which it accepts in silence.
    void start(const char* options) { Forms::start(options, Show::No); }

    template <class T = QWidget> T* control(const char* name) const { return mainControl<T>(name); }
    bool down(const char* name) const { return control<SpeedButton>(name)->isChecked(); }

    // What the creation steps leave: the quality, the four switches, the title colour.
    void expectApplied(const char* quality, bool hints, bool ontop, bool keys, bool reverse) const {
        // The quality is compared by the object name of the button that is down, such as "btnMQ".
        EXPECT_EQ(test::qualityDown(), QString::fromLatin1(quality));
        EXPECT_EQ(hintsShown(frmMain), hints);
        EXPECT_EQ(staysOnTop(frmMain), ontop);
        EXPECT_EQ(frmMain->keysEnabled, keys);
        EXPECT_EQ(frmMain->difficultFirst, reverse);
        // The layout itself leaves the title white, as the missing-file test shows, so this colour
        // is the trace of a creation step that ran.
        EXPECT_EQ(control<QLabel>("lblTitle")->palette().color(QPalette::WindowText),
                  captionTextColor());
    }

    // Records the boxes that open and closes them, so start-up does not stop at one. The list
    // grows over the whole test: a test that starts the forms several times has to count from
    // where it stood. As a member it exists before start() builds the windows.
    ModalCloser boxes;
};

// One start-up and its outcome. The rows are filled by position, and the four switches stand in
// the order expectApplied() takes them.
struct PreferenceRow {
    const char* name;
    const char* options;
    const char* quality;
    bool hints, ontop, keys, reverse;
};

// DefaultQuality 0, 1 and 2 stand for btnHQ, btnMQ and btnLQ. An absent name reads as 0 and so
// presses btnHQ, while 3 or -1 is read but names no button and leaves the layout's btnMQ. A switch
// is on when its value is the number 1: "01" and "$1" count, while 2, -1 and "$2" do not.
const PreferenceRow kPreferences[] = {
    {"defaults", "DefaultQuality=1\r\nHints=0\r\nOntop=1\r\nKeys=1\r\nReverseList=1\r\nARHQ=18\r\n",
     "btnMQ", false, true, true, true},
    {"none of the five names: absent reads as 0", "ARHQ=18\r\n", "btnHQ", false, false, false,
     false},
    {"empty file", "", "btnHQ", false, false, false, false},
    {"quality 3 keeps the default medium", "DefaultQuality=3\r\n", "btnMQ", false, false, false,
     false},
    {"quality -1 keeps the default medium", "DefaultQuality=-1\r\n", "btnMQ", false, false, false,
     false},
    {"low quality, all switches on",
     "DefaultQuality=2\r\nHints=1\r\nOntop=1\r\nKeys=1\r\nReverseList=1\r\n", "btnLQ", true, true,
     true, true},
    {"only the exact 1 turns a switch on",
     "DefaultQuality=0\r\nHints=2\r\nOntop=-1\r\nKeys=$2\r\nReverseList=01\r\n", "btnHQ", false,
     false, false, true},
    {"names ignore letter case, hexadecimal values", "defaultquality=$2\nHINTS=$1\n", "btnLQ", true,
     false, false, false},
};

TEST_F(MainWindow, StartupAppliesTheStoredPreferences) {
    // The forms are global, so a row ends with destroyForms() before the next start() builds them
    // again.
    for (const PreferenceRow& row : kPreferences) {
        SCOPED_TRACE(row.name);
        start(row.options);
        // The recorder is not emptied between rows, so this holds for the rows before as well.
        EXPECT_TRUE(boxes.boxes().empty());
        expectApplied(row.quality, row.hints, row.ontop, row.keys, row.reverse);
        destroyForms();
    }
}

TEST_F(MainWindow, MissingOptionsFileIsReportedAndStartupGoesOn) {
    start(nullptr);
    // An assertion and not an expectation, because front() on an empty list is undefined.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    const auto& box = boxes.boxes().front();
    EXPECT_EQ(box.title, "Quillon");
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.text.toStdString(), "Cannot open file " + local("options.txt") + ".");
    EXPECT_EQ(box.format, Qt::PlainText);
    // The box belongs to the main window although that has not been shown yet.
    EXPECT_EQ(box.parent, frmMain);

    // The layout's own state: none of the creation steps ran.
    EXPECT_EQ(test::qualityDown(), "btnMQ");
    // The options are read before the steps that use them, so the failed read leaves the buttons,
    // switches and colour as the layout made them.
    EXPECT_EQ(test::kindDown(), "btnArmour");
    EXPECT_FALSE(hintsShown(frmMain));
    EXPECT_FALSE(staysOnTop(frmMain));
    EXPECT_FALSE(frmMain->keysEnabled);
    EXPECT_FALSE(frmMain->difficultFirst);
    EXPECT_EQ(control<QLabel>("lblTitle")->palette().color(QPalette::WindowText),
              QColor(Qt::white));
    EXPECT_EQ(control<QLabel>("lblBox")->text(), "0");
    // The armour list is one of the skipped steps too: its file is present here, yet no line is
    // loaded.
    EXPECT_EQ(control<QComboBox>("cbItems")->count(), 0);

    // Showing the window must neither retry the read nor report it again, so the count stays at 1.
    frmMain->show();
    EXPECT_TRUE(frmMain->isVisible());
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

// A box of a failed start-up step opens where the main window then appears, not at the
// screen's corner where the window is before it is first placed.
TEST(Startup, StartupBoxesOpenWhereTheMainWindowAppears) {
    // The list names the data files but not options.txt, so start-up has something to report.
    WorkDir dir({"armour.txt", "shields.txt", "weapons.txt", "readme.txt"});
    // The function runs while a box is open and its result is kept as that box's snapshot. The
    // centre is stored as text, for example "400 300", and split again below.
    ModalCloser boxes([] {
        const QPoint centre = QApplication::activeModalWidget()->frameGeometry().center();
        return QStringLiteral("%1 %2").arg(centre.x()).arg(centre.y());
    });
    createForms();
    frmMain->show();
    // Taken after the first show, since the window is placed only then; the boxes were already
    // closed by that time.
    const QPoint centre = frmMain->frameGeometry().center();
    ASSERT_FALSE(boxes.boxes().empty());
    for (const auto& box : boxes.boxes()) {
        const QStringList at = box.snapshot.split(' ');
        ASSERT_EQ(at.size(), 2);
        // Two pixels in total are allowed, because halving an odd size or distance rounds to a
        // whole pixel.
        EXPECT_LE((QPoint(at[0].toInt(), at[1].toInt()) - centre).manhattanLength(), 2)
            << box.text.toStdString() << " at " << box.snapshot.toStdString();
    }
    destroyForms();
}

// The drop-down's rows are the list's lines for as long as the rows exist, also while
// the window is being taken down around them.
TEST_F(MainWindow, ItemRowsStayReadableAfterTheWindowIsGone) {
    start("");
    // The model is fetched while the combo box lives; after destroyForms() the control can no
    // longer be asked for it.
    QAbstractItemModel* rows = control<QComboBox>("cbItems")->model();
    const QVariant heading = rows->index(0, 0).data();
    ASSERT_EQ(heading, "Armour - ingots per item");
    // Detached from its parent first, so that taking the window down does not delete it. The
    // unique_ptr then is the one owner; without this step the rows would be deleted twice.
    rows->setParent(nullptr);
    const std::unique_ptr<QAbstractItemModel> kept(rows);
    destroyForms();
    // The count includes the heading at row 0. Reading a row now shows that its text does not lean
    // on a window that is gone.
    EXPECT_EQ(kept->rowCount(), 23);
    EXPECT_EQ(kept->index(0, 0).data(), heading);
}

TEST_F(MainWindow, StartupLoadsTheArmourListOrReportsItsAbsence) {
    start("");
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(control<QComboBox>("cbItems")->count(), 23);
    EXPECT_EQ(control<QComboBox>("cbItems")->currentText(), "Armour - ingots per item");
    // The first run must be taken down before the file is removed and the forms are built again.
    // createForms() is called directly, so the folder keeps the options file from start().
    destroyForms();

    dir.remove("armour.txt");
    createForms();
    // The first run reported nothing, so the single box belongs to the second one.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes().front().text.toStdString(),
              "Cannot open file " + local("armour.txt") + ".");
    EXPECT_EQ(control<QComboBox>("cbItems")->count(), 0);
    // An empty combo box has no current line, which Qt gives as -1.
    EXPECT_EQ(control<QComboBox>("cbItems")->currentIndex(), -1);
    frmMain->show();
    EXPECT_EQ(boxes.boxes().size(), 1u) << "showing the window with an empty list is no failure";
}

// Like PreferenceRow, with the texts start-up must report. An empty remainder matters as much as
// the order: an additional box makes the vectors differ.
struct BadValueRow {
    const char* name;
    const char* options;
    std::vector<QString> boxes; // what start-up reports, in order
    const char* quality;
    bool hints, ontop, keys, reverse;
};

// A bad value reads as 0, so a switch goes off and a bad quality presses btnHQ, unlike the number
// 3, which leaves btnMQ. In the last row ReverseList comes first in the file, but Hints is
// reported first: the order is that of the steps, not of the lines.
const BadValueRow kBadValues[] = {
    {"a switch written as a word",
     "DefaultQuality=1\r\nHints=off\r\nOntop=1\r\nKeys=1\r\nReverseList=1\r\n",
     {"'off' is not a valid integer value."},
     "btnMQ",
     false,
     true,
     true,
     true},
    {"stay-on-top written as a word",
     "DefaultQuality=2\r\nHints=1\r\nOntop=yes\r\nKeys=1\r\n",
     {"'yes' is not a valid integer value."},
     "btnLQ",
     true,
     false,
     true,
     false},
    {"a quality that is no number counts as 0, high",
     "DefaultQuality=medium\r\nKeys=1\r\n",
     {"'medium' is not a valid integer value."},
     "btnHQ",
     false,
     false,
     true,
     false},
    {"each bad value once, in the order of the steps",
     "ReverseList=x\r\nHints=1.5\r\nOntop=1\r\nKeys=1\r\n",
     {"'1.5' is not a valid integer value.", "'x' is not a valid integer value."},
     "btnHQ",
     false,
     true,
     true,
     false},
};

// A stored text that is no whole number is reported once and read as 0; every other
// step of start-up runs: the preferences after it, the title colour, the list, the keys.
TEST_F(MainWindow, BadOptionValueIsReportedOnceAndStartupGoesOn) {
    for (const BadValueRow& row : kBadValues) {
        SCOPED_TRACE(row.name);
        // The recorder runs on over the rows, so this row's boxes are those from index before
        // onwards.
        const std::size_t before = boxes.boxes().size();
        start(row.options);
        std::vector<QString> texts;
        for (std::size_t i = before; i < boxes.boxes().size(); ++i)
            texts.push_back(boxes.boxes()[i].text);
        EXPECT_EQ(texts, row.boxes);
        expectApplied(row.quality, row.hints, row.ontop, row.keys, row.reverse);
        EXPECT_EQ(control<QComboBox>("cbItems")->count(), 23) << "the armour list was not loaded";

        // The player meets a window that works: keys live, the first pick priced.
        frmMain->show();
        // Typed keys go to the active window, so the test waits for that before it types.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
        EXPECT_EQ(boxes.boxes().size() - before, row.boxes.size())
            << "showing the window reported again";
        // Enter acts as equals: with keys on, 12+3 leaves 15 on the display; with keys off the
        // typing is ignored and 0 remains.
        ASSERT_TRUE(test::typeKeys("12+3\r"));
        EXPECT_EQ(control<QLabel>("lblBox")->text(), row.keys ? "15" : "0");
        destroyForms();
    }
}

TEST_F(MainWindow, IsAFramelessWindowOfItsLayoutSizeCentredAtFirstShow) {
    start("");
    EXPECT_EQ(frmMain->objectName(), "frmMain");
    EXPECT_EQ(frmMain->windowTitle(), "Quillon");
    EXPECT_TRUE(frmMain->windowFlags().testFlag(Qt::FramelessWindowHint));
    frmMain->show();
    // Position and focus are settled once the platform has put the window up, so they are read
    // after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frmMain));
    EXPECT_EQ(frmMain->size(), QSize(104, 171));
    const QRect screen = frmMain->screen()->geometry();
    // Centred on the full screen rectangle, not the part free of taskbars, with whole-number
    // halves: on a screen 800 by 800 the offsets are 348 and 314.
    EXPECT_EQ(frmMain->pos(), QPoint(screen.x() + (screen.width() - 104) / 2,
                                     screen.y() + (screen.height() - 171) / 2));
    // The display holds the focus; the item list is the only Tab stop.
    EXPECT_EQ(QApplication::focusWidget(), control("pnlDisplay"));
    // The search goes through all levels below the window, so a control added to an inner panel is
    // covered too.
    for (QWidget* w : frmMain->findChildren<QWidget*>()) {
        // Skips widgets that live in another window, such as a popup's, and the combo box's own
        // inner children, which are not controls of the layout.
        if (w->window() != frmMain || w->parentWidget() == control("cbItems"))
            continue;
        // Checked in both directions: cbItems must accept Tab and another widget must not. The
        // display can hold the focus without being a Tab stop.
        EXPECT_EQ(bool(w->focusPolicy() & Qt::TabFocus), w->objectName() == "cbItems")
            << w->objectName().toStdString();
    }
}

// Geometry counts from the parent, so places add up: btn7 at (5, 23) in Panel5, itself at (2, 15)
// in Panel4, stands at (7, 38) in the window.
struct PlaceRow {
    const char* name;
    QRect geometry; // relative to the parent
    const char* parent;
};

TEST_F(MainWindow, ControlsStandWhereTheLayoutPutsThem) {
    start("");
    frmMain->show();
    const PlaceRow rows[] = {
        {"Panel4", {0, 0, 104, 171}, "frmMain"},    {"Panel2", {2, 2, 100, 13}, "Panel4"},
        {"Panel3", {72, 0, 28, 13}, "Panel2"},      {"Image1", {0, 0, 10, 13}, "Panel2"},
        {"btnClose", {16, 2, 10, 10}, "Panel3"},    {"btnMinimize", {5, 2, 10, 10}, "Panel3"},
        {"Panel5", {2, 15, 100, 154}, "Panel4"},    {"btn7", {5, 23, 15, 14}, "Panel5"},
        {"btnCancel", {75, 23, 20, 14}, "Panel5"},  {"btnEquals", {75, 55, 20, 30}, "Panel5"},
        {"btnAdd", {56, 71, 15, 14}, "Panel5"},     {"pnlDisplay", {3, 2, 94, 18}, "Panel5"},
        {"pnlSmith", {1, 89, 98, 64}, "Panel5"},    {"cbItems", {4, 24, 90, 19}, "pnlSmith"},
        {"btnWeapon", {64, 5, 30, 17}, "pnlSmith"}, {"btnLQ", {64, 45, 30, 15}, "pnlSmith"},
    };
    for (const PlaceRow& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget* w = control(row.name);
        // Stops at a name that is not found, before the pointer is used.
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), row.geometry);
        // The same numbers under another parent would be another place on the window, so the
        // parent is checked with them.
        EXPECT_EQ(w->parentWidget()->objectName(), row.parent);
    }
    EXPECT_EQ(control<QLabel>("lblTitle")->text(), "Quillon");
    // The label is checked by position alone and so stays out of the table, whose rows fix a size
    // as well.
    EXPECT_EQ(control<QLabel>("lblTitle")->pos(), QPoint(12, 1));
}

TEST_F(MainWindow, RadioGroupsKeepExactlyOneButtonDown) {
    start("DefaultQuality=1\r\n");
    frmMain->show();
    auto* hq = control<SpeedButton>("btnHQ");
    // Set up before the first click, because a spy counts only what is emitted after it is made.
    QSignalSpy clicks(hq, &QAbstractButton::clicked);

    // The start has btnMQ down, so a right or middle click that worked would show both in the
    // count and in the pressed button.
    QTest::mouseClick(hq, Qt::RightButton);
    QTest::mouseClick(hq, Qt::MiddleButton);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(test::qualityDown(), "btnMQ");

    QTest::mouseClick(hq, Qt::LeftButton);
    // The second click finds btnHQ already down. The state cannot change, but clicked is still
    // emitted, so code tied to it runs again.
    QTest::mouseClick(hq, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 2) << "a click on the button that is down still fires";
    EXPECT_EQ(test::qualityDown(), "btnHQ");
    EXPECT_FALSE(down("btnMQ"));

    // A press released outside the button fires nothing.
    auto* lq = control<SpeedButton>("btnLQ");
    QTest::mousePress(lq, Qt::LeftButton);
    // The point (-5, -5) lies outside the button's top left corner, so the release does not
    // complete a click.
    QTest::mouseRelease(lq, Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_EQ(test::qualityDown(), "btnHQ");

    // Setting a button down from the program releases the other and fires no click.
    QSignalSpy lqClicks(lq, &QAbstractButton::clicked);
    // The number is the one DefaultQuality uses: 2 is btnLQ.
    frmMain->pressQuality(2);
    EXPECT_EQ(test::qualityDown(), "btnLQ");
    EXPECT_EQ(lqClicks.count(), 0);

    auto* shield = control<SpeedButton>("btnShield");
    // Kind and quality are separate groups: pressing a kind must leave the quality as it was.
    QTest::mouseClick(shield, Qt::LeftButton);
    EXPECT_EQ(test::kindDown(), "btnShield");
    EXPECT_EQ(test::qualityDown(), "btnLQ");
}

TEST_F(MainWindow, SpeedButtonsNeverTakeTheFocus) {
    start("");
    frmMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
    QTest::mouseClick(control("btnHQ"), Qt::LeftButton);
    // Folded and unfolded again, because hiding and showing the item panel could also move the
    // focus, not just the click.
    QTest::mouseClick(control("btnHideShow"), Qt::LeftButton);
    QTest::mouseClick(control("btnHideShow"), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), control("pnlDisplay"));
}

TEST_F(MainWindow, FoldingTakesTheItemPanelOffTheBottom) {
    start("");
    frmMain->show();
    const QPoint topLeft = frmMain->pos();
    auto* fold = control<SpeedButton>("btnHideShow");

    QTest::mouseClick(fold, Qt::LeftButton);
    // Folding takes 65 pixels off: the window goes from 171 to 106 and Panel5 from 154 to 89, with
    // the width kept.
    EXPECT_EQ(frmMain->size(), QSize(104, 106));
    EXPECT_EQ(control("Panel5")->height(), 89);
    // The panel itself is hidden, which isHidden() tells. The list inside it is merely invisible
    // through its parent, so it is asked with isVisible().
    EXPECT_TRUE(control("pnlSmith")->isHidden());
    EXPECT_FALSE(control("cbItems")->isVisible());
    EXPECT_EQ(fold->text(), "U");
    EXPECT_EQ(frmMain->pos(), topLeft);

    // The same button goes back, and the panel must return to its exact layout place, not just to
    // sight.
    QTest::mouseClick(fold, Qt::LeftButton);
    EXPECT_EQ(frmMain->size(), QSize(104, 171));
    EXPECT_TRUE(control("pnlSmith")->isVisible());
    EXPECT_EQ(control("pnlSmith")->geometry(), QRect(1, 89, 98, 64));
    EXPECT_EQ(fold->text(), "F");
    EXPECT_EQ(frmMain->pos(), topLeft);
}

// What a resting pointer shows over a control.
QString tooltipOf(QWidget* w) {
    // Dismisses what an earlier call left, so that its text is not taken for this control's.
    QToolTip::hideText();
    // The event is sent by hand, which spares the test the wait before a tooltip appears. The
    // point is given twice, in the control's coordinates and in the screen's.
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(w, &help);
    // No visible tooltip comes back as an empty string, which a test compares with QString().
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(MainWindow, HintsFollowTheWindowsHintDisplay) {
    start("Hints=0\r\n");
    frmMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frmMain));
    QWidget* ce = control("btnCancelEntry");
    EXPECT_EQ(tooltipOf(ce), QString());

    // Switched while the window is shown: hints have to follow at once, without building the forms
    // again.
    frmMain->setHints(true);
    EXPECT_EQ(tooltipOf(ce), "Cancel Entry (clear the display of the last entry only)");
    EXPECT_EQ(tooltipOf(control("Image1")), "Show options");
    EXPECT_EQ(tooltipOf(control("btnClose")), "Close Quillon");
    // A tooltip is a window of its own and would otherwise stay up past the end of the test.
    QToolTip::hideText();
}

TEST_F(MainWindow, StayOnTopChangesWhileShownWithoutMovingOrHiding) {
    start("Ontop=1\r\n");
    frmMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frmMain));
    // Moved off the centre, so that a change of flags which placed the window afresh would be
    // noticed.
    frmMain->move(40, 30);
    // Changing a shown widget's flags the usual Qt way hides it and may recreate the native
    // window. The pointer kept here is compared with the one after the change.
    const QWindow* native = frmMain->windowHandle();

    frmMain->setStayOnTop(false);
    EXPECT_FALSE(staysOnTop(frmMain));
    // The native window is asked as well as the widget, since the flag has an effect only if it
    // reaches the platform.
    EXPECT_FALSE(native->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(frmMain->isVisible());
    EXPECT_EQ(frmMain->windowHandle(), native) << "the native window was recreated";
    EXPECT_EQ(frmMain->pos(), QPoint(40, 30));

    frmMain->setStayOnTop(true);
    EXPECT_TRUE(native->flags().testFlag(Qt::WindowStaysOnTopHint));
    // The new flag must be added to the others; setting it alone would bring back the frame.
    EXPECT_TRUE(frmMain->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(frmMain->pos(), QPoint(40, 30));
}

TEST_F(MainWindow, OptionsIconOpensTheDialogModallyAndDoesNotMoveTheWindow) {
    start("");
    // The dialog is modal, so the click below returns only after it has been closed; the recorder
    // has to be told to close dialogs besides message boxes.
    boxes.alsoCloseDialogs();
    frmMain->show();
    const QPoint at = frmMain->pos();
    // The other button comes first, while the list is still empty, so a dialog it opened could not
    // be mistaken for the left button's.
    QTest::mouseClick(control("Image1"), Qt::RightButton);
    EXPECT_TRUE(boxes.boxes().empty());
    QTest::mouseClick(control("Image1"), Qt::LeftButton);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes().front().objectName, "frmSetup");
    EXPECT_EQ(frmMain->pos(), at);
}

TEST_F(MainWindow, OnlyTheLeftButtonOnTheTitleBarStartsAMove) {
    start("");
    frmMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frmMain));
    const QPoint at = frmMain->pos();
    for (const char* name : {"Panel2", "lblTitle", "Panel3"}) {
        SCOPED_TRACE(name);
        QWidget* w = control(name);
        // A full drag with the wrong button: press, move and release. The window must stand still
        // after it.
        QTest::mousePress(w, Qt::RightButton, {}, QPoint(1, 1));
        QTest::mouseMove(w, QPoint(30, 20));
        QTest::mouseRelease(w, Qt::RightButton, {}, QPoint(30, 20));
        EXPECT_EQ(frmMain->pos(), at);
    }
    // Without a window manager the window follows the pointer itself.
    QWidget* title = control("lblTitle");
    // Puts the pointer itself on the spot the press names, so that the two agree.
    QCursor::setPos(title->mapToGlobal(QPoint(2, 2)));
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(2, 2));
    // Worked out before the window moves: (22, 12) is 20 right and 10 down of the press at (2, 2),
    // which is the move expected below.
    const QPointF to = title->mapToGlobal(QPointF(22, 12));
    // Built by hand to say that the left button is held during the motion; a move event names no
    // button as its cause.
    QMouseEvent move(QEvent::MouseMove, QPointF(22, 12), to, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(title, &move);
    // The window has followed by now, so the same screen point is again (2, 2) on the label.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), to, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(title, &release);
    EXPECT_EQ(frmMain->pos(), at + QPoint(20, 10));
    EXPECT_EQ(frmMain->size(), QSize(104, 171));
}

// Without a window manager the window follows the pointer itself, from whichever part of
// the title bar the press was on, and lets go at the release.
TEST_F(MainWindow, ADragWithoutAWindowManagerEndsWithItsRelease) {
    start("");
    frmMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frmMain));
    // The events go to the native window, so Qt finds the control under the pointer and routes the
    // motions as it does for a real mouse.
    QWindow* window = frmMain->windowHandle();
    struct Grip {
        const char* name;
        QPoint at; // on the control, clear of its children
    };
    for (const Grip& g :
         {Grip{"Panel2", {60, 5}}, Grip{"lblTitle", {3, 5}}, Grip{"Panel3", {2, 6}}}) {
        SCOPED_TRACE(g.name);
        // Taken anew for each grip, because the window stays where the last drag left it.
        const QPoint at = frmMain->pos();
        // Window coordinates; they move with the window.
        const QPoint grip = control(g.name)->mapTo(frmMain, g.at);
        // Makes sure that the press lands on the named control and not on a child lying over it.
        ASSERT_EQ(frmMain->childAt(grip), control(g.name));
        QCursor::setPos(frmMain->mapToGlobal(grip));
        QTest::mousePress(window, Qt::LeftButton, {}, grip);
        QTest::mouseMove(window, grip + QPoint(20, 10));
        EXPECT_EQ(frmMain->pos(), at + QPoint(20, 10));
        // In window coordinates the pointer is back at the grip, because the window has moved by
        // the same (20, 10).
        QTest::mouseRelease(window, Qt::LeftButton, {}, grip);
        // A motion after the release, far enough to show if the drag were still going on.
        QTest::mouseMove(window, grip + QPoint(30, 30));
        EXPECT_EQ(frmMain->pos(), at + QPoint(20, 10)) << "the window let go at the release";
        // A grab left behind would keep sending the mouse to the old control and block the others.
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    }
}

// On a busy machine the press is handled after the pointer has moved on, and motions
// are merged or dropped: the press's and the release's own positions decide.
TEST_F(MainWindow, ADragEndsWhereTheReleaseIsHoweverLateTheMotionsArrive) {
    start("");
    frmMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frmMain));
    QWindow* window = frmMain->windowHandle();
    // In window coordinates the grip stays the same for the rows, wherever the window has got to.
    const QPoint grip = control("lblTitle")->mapTo(frmMain, QPoint(3, 5));
    // The points are offsets on the screen from the place of the press, so release is also the
    // distance the window must have moved.
    struct Late {
        const char* name;
        QPoint pointerAtPress; // where the pointer is when the press is handled
        std::vector<QPoint> motions;
        QPoint release;
    };
    // In the second row the motion brings the window to (5, 5) and the release carries it on to
    // (20, 10). In the third the pointer is at (31, 7) when the press is handled, but the window
    // must end at (-25, 12), as measured from the press itself.
    const Late rows[] = {
        {"the pointer moved on before the press was handled",
         {4, -3},
         {{4, -3}, {40, -30}},
         {40, -30}},
        {"motions merged into one halfway", {0, 0}, {{5, 5}}, {20, 10}},
        {"no motion at all before the release", {31, 7}, {}, {-25, 12}},
    };
    for (const Late& row : rows) {
        SCOPED_TRACE(row.name);
        const QPoint from = frmMain->pos();
        // A screen point, fixed before the drag; the later positions are counted from it while the
        // window moves.
        const QPoint pressed = frmMain->mapToGlobal(grip);
        QCursor::setPos(pressed + row.pointerAtPress);
        // The headless platform reports the pointer's new place as a motion of its own.
        QCoreApplication::processEvents();
        QTest::mousePress(window, Qt::LeftButton, {}, grip);
        for (const QPoint& m : row.motions)
            QTest::mouseMove(window, frmMain->mapFromGlobal(pressed + m));
        QTest::mouseRelease(window, Qt::LeftButton, {},
                            frmMain->mapFromGlobal(pressed + row.release));
        EXPECT_EQ(frmMain->pos(), from + row.release);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    }
}

TEST_F(MainWindow, CloseButtonClosesTheWindowAndWritesNothing) {
    start("DefaultQuality=1\r\nHints=0\r\n");
    frmMain->show();
    // Changes the window's state first, so that closing would have something to save if it did
    // save.
    QTest::mouseClick(control("btnHideShow"), Qt::LeftButton);
    // Closing the main window ends the event loop with status 0.
    QTimer::singleShot(0, [this] { QTest::mouseClick(control("btnClose"), Qt::LeftButton); });
    // Ends a loop that the close did not end, with a status other than 0, so the test fails and
    // does not hang.
    QTimer::singleShot(5000, [] { QApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(frmMain->isVisible());
    // The whole text is compared, so even a rewrite with other line ends would be seen.
    EXPECT_EQ(dir.read("options.txt"), "DefaultQuality=1\r\nHints=0\r\n");
}

} // namespace

namespace {

QAccessibleInterface* accessible(QWidget* w) {
    // Qt owns the interface and keeps it with the widget, so callers must not delete it. It can be
    // null, which the tests check where they go through unknown widgets.
    return QAccessible::queryAccessibleInterface(w);
}

TEST_F(MainWindow, ControlsCarryAccessibleNamesOfTheirOwn) {
    start("");
    frmMain->show();
    // Object name and spoken name. Signs such as plus or the decimal point need a word, and a
    // picture has no text to fall back on.
    const std::pair<const char*, const char*> rows[] = {
        {"btnDivide", "Divide"},
        {"btnSubtract", "Subtract"},
        {"btnAdd", "Add"},
        {"btn7", "7"},
        {"btnDecimal", "Decimal point"},
        {"btnHideShow", "Fold"},
        {"btnClose", "Close Quillon"},
        {"Image1", "Show options"},
        {"btnArmour", "Select the armour list"},
        {"pnlDisplay", "Display"},
        {"cbItems", "Items"},
    };
    for (const auto& [name, wanted] : rows) {
        QAccessibleInterface* a = accessible(control(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->text(QAccessible::Name), wanted) << name;
    }
    // Controls a user works; the display's text and the panels are none.
    QStringList names;
    for (QWidget* w : frmMain->findChildren<QWidget*>()) {
        QAccessibleInterface* a = accessible(w);
        // An interface counts when it offers at least one action. The combo box is let in by its
        // role, whether it offers one or not.
        if (a && ((a->actionInterface() && !a->actionInterface()->actionNames().isEmpty()) ||
                  a->role() == QAccessible::ComboBox))
            names << a->text(QAccessible::Name);
    }
    // QString() equals an empty name, so this finds a control that would be read out as nothing.
    EXPECT_FALSE(names.contains(QString())) << names.join(", ").toStdString();
    // A set drops repeats, so equal sizes mean that no two controls share a name.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size())
        << names.join(", ").toStdString();

    // The display text itself is read out as the label's name, and follows the keys.
    QTest::mouseClick(control("btn4"), Qt::LeftButton);
    EXPECT_EQ(accessible(control("lblBox"))->text(QAccessible::Name), "4");
    // The fold key is named for what it will do.
    QTest::mouseClick(control("btnHideShow"), Qt::LeftButton);
    // Folded now, so the next press would unfold; the name has to change with the state.
    EXPECT_EQ(accessible(control("btnHideShow"))->text(QAccessible::Name), "Unfold");
    QTest::mouseClick(control("btnHideShow"), Qt::LeftButton);
    EXPECT_EQ(accessible(control("btnHideShow"))->text(QAccessible::Name), "Fold");
}

// The item list keeps its name; its value is the chosen line, which is also the open
// list's selected row, where screen readers look for it while the list is closed.
TEST_F(MainWindow, ItemListReadsItsChosenLineAsItsValue) {
    // The options have to make the picked line show a value other than 0, which the check after
    // the Down key relies on.
    start("DefaultQuality=1\r\nARMQ=14\r\nReverseList=1\r\n");
    frmMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
    auto* items = control<QComboBox>("cbItems");
    QAccessibleInterface* a = accessible(items);
    // Reached as a screen reader reaches it: the box's one child.
    const auto selectedRows = [a] {
        // The cast gives null if the child is not a list, and the text returned then fails the
        // comparison without a crash.
        auto* list = qobject_cast<QAbstractItemView*>(a->child(0)->object());
        if (!list)
            return std::string("(no list)");
        QStringList rows;
        for (const QModelIndex& i : list->selectionModel()->selectedRows())
            rows << i.data().toString();
        // Joined into one string, so that two selected rows, or none, differ from the single line
        // expected.
        return rows.join(", ").toStdString();
    };
    EXPECT_EQ(a->text(QAccessible::Value), items->itemText(0));
    EXPECT_EQ(selectedRows(), items->itemText(0).toStdString());

    items->setFocus();
    // The list stays closed: the key changes the chosen line directly, and the hidden list's
    // selection has to follow.
    ASSERT_TRUE(test::pressKey(Qt::Key_Down));
    ASSERT_EQ(items->currentIndex(), 1);
    EXPECT_EQ(a->text(QAccessible::Name), "Items");
    EXPECT_EQ(a->text(QAccessible::Value), items->itemText(1));
    EXPECT_EQ(selectedRows(), items->itemText(1).toStdString());
    EXPECT_NE(control<QLabel>("lblBox")->text(), "0") << "the key picked the line";

    // A new list chooses its heading again.
    QTest::mouseClick(control("btnShield"), Qt::LeftButton);
    EXPECT_EQ(a->text(QAccessible::Value), items->itemText(0));
    EXPECT_EQ(selectedRows(), items->itemText(0).toStdString());
}

// F1 opens the options as a click on the icon does, on the Help page the first time,
// whatever the Keys option says and wherever the focus is; the calculator ignores it.
TEST_F(MainWindow, F1OpensTheOptionsDialog) {
    for (const char* options : {"Keys=1\r\n", "Keys=0\r\n"}) {
        SCOPED_TRACE(options);
        start(options);
        // A recorder of its own for each start, which notes the page in front. The fixture's boxes
        // is not told to close dialogs and so still counts message boxes alone.
        ModalCloser dialogs([] {
            return frmSetup->findChild<QTabWidget*>(QStringLiteral("PageControl1"))
                ->currentWidget()
                ->objectName();
        });
        dialogs.alsoCloseDialogs();
        frmMain->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
        // Leaves 12 on the display when keys are on, so that a later F1 that touched the
        // calculator would show.
        ASSERT_TRUE(test::typeKeys("12"));
        ASSERT_TRUE(test::pressKey(Qt::Key_F1));
        ASSERT_EQ(dialogs.boxes().size(), 1u);
        EXPECT_EQ(dialogs.boxes()[0].objectName, "frmSetup");
        EXPECT_EQ(dialogs.boxes()[0].snapshot, "Help");

        // From the item list, open or closed, too. No window manager hands the focus
        // back when the dialog closes: the test does.
        const auto refocus = [] {
            frmMain->activateWindow();
            // Waits for the main window to have the focus, since a key sent earlier would go
            // elsewhere.
            return QTest::qWaitFor(
                [] { return QGuiApplication::focusWindow() == frmMain->windowHandle(); });
        };
        auto* items = control<QComboBox>("cbItems");
        ASSERT_TRUE(refocus());
        items->setFocus();
        ASSERT_TRUE(test::pressKey(Qt::Key_F1));
        ASSERT_TRUE(refocus());
        items->showPopup();
        ASSERT_TRUE(items->view()->isVisible());
        ASSERT_TRUE(test::pressKey(Qt::Key_F1));
        // One dialog from the display, one from the closed list and one from the open list.
        EXPECT_EQ(dialogs.boxes().size(), 3u);
        // The open list has to give way to the dialog, and closing it this way must not choose a
        // line.
        EXPECT_FALSE(items->view()->isVisible());
        EXPECT_EQ(items->currentIndex(), 0);
        EXPECT_EQ(control<QLabel>("lblBox")->text(), frmMain->keysEnabled ? "12" : "0");
        // No operation is pending either: F1 was not taken for a calculator key.
        EXPECT_EQ(frmMain->calculator().operation(), opNone);
        EXPECT_TRUE(boxes.boxes().empty());
        destroyForms();
    }
}

TEST_F(MainWindow, OptionsIconsPressActionOpensTheDialog) {
    start("");
    boxes.alsoCloseDialogs();
    frmMain->show();
    QAccessibleInterface* icon = accessible(control("Image1"));
    // Without an action interface a screen reader could not press the picture, and the call below
    // would go through null.
    ASSERT_NE(icon->actionInterface(), nullptr);
    EXPECT_EQ(icon->role(), QAccessible::Button);
    icon->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The action may take effect after doAction() has returned, so the event loop is run until the
    // dialog has been recorded, for at most two seconds.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !boxes.boxes().empty(); }, 2000));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes().front().objectName, "frmSetup");
}

// A screen reader works the keys as the pointer does: toggling a kind button loads its
// list, pressing a key runs its step.
TEST_F(MainWindow, KeysPressedOrToggledByAScreenReaderRunTheirClicks) {
    start("DefaultQuality=1\r\nSHMQ=8\r\n");
    frmMain->show();
    auto* items = control<QComboBox>("cbItems");
    // Kept for comparison: the heading is the line that tells one list from another.
    const QString armourHeading = items->itemText(0);

    QAccessibleInterface* shield = accessible(control("btnShield"));
    ASSERT_NE(shield->actionInterface(), nullptr);
    EXPECT_TRUE(shield->state().checkable);
    // value(0) gives an empty string for an empty list, so a button without actions fails here and
    // does not crash.
    EXPECT_EQ(shield->actionInterface()->actionNames().value(0),
              QAccessibleActionInterface::toggleAction());
    shield->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return down("btnShield"); }, 2000));
    // The button going down is not enough: the click's own work must have run as well.
    EXPECT_NE(items->itemText(0), armourHeading) << "the shields list was not loaded";
    EXPECT_TRUE(shield->state().checked);

    for (const char* key : {"btn4", "btnAdd", "btn3", "btnEquals"}) {
        QAccessibleInterface* a = accessible(control(key));
        ASSERT_NE(a->actionInterface(), nullptr) << key;
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Lets the event loop run, so that a press is carried out before the next one; 4 + 3 =
        // then gives 7.
        QTest::qWait(10);
    }
    EXPECT_EQ(control<QLabel>("lblBox")->text(), "7");
}

// Every window shows the coin heap, the taskbar entry and the window list included.
TEST_F(MainWindow, EveryWindowShowsTheProgramIcon) {
    start("");
    // Opens the options dialog once with nothing to do in it, so that frmSetup is there for the
    // loop below.
    ASSERT_TRUE(whileOptionsOpen([] {}));
    // Both images are brought to one format, since images that look alike in different formats
    // need not compare equal.
    const QImage icon = pictures::icon().toImage().convertToFormat(QImage::Format_ARGB32);
    // The casts give the list one element type, without which the loop could not deduce it.
    for (QWidget* window : {static_cast<QWidget*>(frmMain), static_cast<QWidget*>(frmSetup),
                            static_cast<QWidget*>(frmTape)}) {
        ASSERT_NE(window, nullptr);
        // Asked for at the picture's own size, so that no scaling changes the pixels.
        const QImage shown = window->windowIcon()
                                 .pixmap(icon.size())
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(shown, icon) << window->objectName().toStdString();
    }
}

} // namespace
