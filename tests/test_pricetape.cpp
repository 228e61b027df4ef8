// The display's clipboard commands and the price tape, worked as the user works them:
// right clicks on the display, clicks in its menu, real keys, picks in the item list.
#include "tests/support/forms.h"
#include "tests/support/keys.h"
#include "tests/support/modal.h"
#include "ui/itembox.h"
#include "ui/main.h"
#include "ui/startup.h"
#include "ui/tapewindow.h"
#include "widgets/speedbutton.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quillon;
using quillon::test::ModalCloser;
using quillon::test::pressKey;
using quillon::test::typeKeys;

namespace {

// Looks the label up by object name on each call and keeps no pointer. findChild gives null when
// the name does not match, and the callers use the result unchecked.
QLabel* display() {
    return frmMain->findChild<QLabel*>(QStringLiteral("lblBox"));
}

QString clipboard() {
    return QGuiApplication::clipboard()->text();
}

class PriceTape : public test::Forms {
protected:
    // The numbers here feed the pick test: with ARHQ=18 and ARMQ=7, Plate gorget=10 comes to 180
    // at HQ and Helm=3 to 21 at MQ. Ontop=1 is what the docking test later finds as the
    // stay-on-top hint.
    void SetUp() override {
        dir.write("armour.txt", "Armour\r\nPlate gorget=10\r\nHelm=3\r\n");
        start("Keys=1\r\nARHQ=18\r\nARMQ=7\r\nOntop=1\r\n");
    }

    QWidget* control(const char* name) const { return mainControl(name); }
    bool listShown() const { return mainControl<ItemBox>("cbItems")->listShown(); }
    QListView* lines() const { return frmTape->findChild<QListView*>(QStringLiteral("lstTape")); }
    // The tape's rows as the view shows them.
    std::vector<std::string> tapeLines() const {
        std::vector<std::string> shown;
        const QAbstractItemModel* model = lines()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            shown.push_back(model->index(row, 0).data().toString().toStdString());
        return shown;
    }

    // Clicks keys given by their captions, + and - standing for the two picture keys.
    void click(const char* keys) {
        static const QMap<QString, QString> names = {
            {".", "btnDecimal"},  {"/", "btnDivide"},      {"*", "btnMultiply"},
            {"-", "btnSubtract"}, {"+", "btnAdd"},         {"=", "btnEquals"},
            {"C", "btnCancel"},   {"CE", "btnCancelEntry"}};
        // Keys are split at spaces, so "1 2" is two clicks while "12" would look for a single
        // button btn12. An empty string clicks nothing, which lets table rows leave a step out.
        for (const QString& key : QString::fromLatin1(keys).split(' ', Qt::SkipEmptyParts)) {
            // A token that begins with btn is taken as an object name, as in "btnHQ". Others go
            // through the table, and what is not in it gets the prefix: "7" becomes btn7, "+"
            // becomes btnAdd.
            const QString name = key.startsWith("btn") ? key : names.value(key, "btn" + key);
            QWidget* button = frmMain->findChild<QWidget*>(name);
            // A fatal assertion in a helper leaves only the helper: the remaining keys are
            // skipped, but the calling test runs on with the failure recorded.
            ASSERT_NE(button, nullptr) << key.toStdString();
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }

    // A right click on a display control; the menu must open at the pointer.
    QMenu* openMenu(const char* on = "lblBox") {
        // Through the window, as the window system delivers a click.
        QWidget* target = control(on);
        // The point is in the target's own coordinates. It is mapped to the window for the click
        // and to the screen for the check, because a popup's geometry is in screen coordinates.
        const QPoint at = target->rect().center();
        QTest::mouseClick(frmMain->windowHandle(), Qt::RightButton, {}, target->mapTo(frmMain, at));
        QMenu* shown = menu();
        if (!shown || !shown->isVisible())
            return nullptr;
        EXPECT_EQ(shown->geometry().topLeft(), target->mapToGlobal(at));
        return shown;
    }
    // The menu must be open and the action one of its entries, since the click goes to the middle
    // of that entry's rectangle in the menu.
    void choose(QMenu* open, const char* actionName) {
        QTest::mouseClick(open, Qt::LeftButton, {},
                          open->actionGeometry(action(actionName)).center());
    }
    // Pastes the text through the menu; false when Paste was disabled.
    bool paste(const QString& text) {
        // The text goes to the clipboard before the menu opens, because the enabled state of Paste
        // is read with the menu up. The result is also false when no menu opened.
        QGuiApplication::clipboard()->setText(text);
        QMenu* open = openMenu();
        if (!open)
            return false;
        const bool enabled = action("actPaste")->isEnabled();
        // An open popup would take the next mouse click for itself, so the menu is closed by hand
        // when there is nothing to choose.
        if (enabled)
            choose(open, "actPaste");
        else
            open->close();
        return enabled;
    }
    // Call this while the tape is hidden. The entry is checkable, so choosing it a second time
    // would uncheck it and the visibility assertion would fail.
    void showTape() {
        QMenu* open = openMenu("pnlDisplay");
        ASSERT_NE(open, nullptr);
        choose(open, "actTape");
        ASSERT_TRUE(frmTape->isVisible());
        // The window system gives the keys back to the main window, as a desktop does.
        frmMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
    }
    // The user opens the item list and clicks an item.
    void pick(int row) {
        // The cast is not checked at run time, so cbItems has to stay a QComboBox.
        auto* items = static_cast<QComboBox*>(control("cbItems"));
        QTest::mouseClick(items, Qt::LeftButton);
        QAbstractItemView* view = items->view();
        ASSERT_TRUE(view->isVisible());
        // The list ignores a release that comes right after it opened.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        // visualRect answers in viewport coordinates, so the mouse events go to the viewport and
        // not to the view. The row must lie in the visible part of the list, as nothing scrolls to
        // it.
        const QPoint at = view->visualRect(items->model()->index(row, 0)).center();
        QTest::mouseMove(view->viewport(), at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    // Error boxes are modal and would hold up the click that raised them. As a member this exists
    // before SetUp runs, and its list grows over the whole test, so expected counts add up: one
    // box, then two.
    ModalCloser boxes{[] { return display()->text(); }};
};

// --- The menu and the clipboard ---

TEST_F(PriceTape, RightClickOnEitherDisplayControlOpensTheMenuAndEscapeClosesIt) {
    for (const char* on : {"lblBox", "pnlDisplay"}) {
        SCOPED_TRACE(on);
        QMenu* open = openMenu(on);
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(captions(open),
                  QStringList({"Copy", "Paste", "Edit list…", "-", "Opacity", "Show/hide key…", "-",
                               "Price tape", "Keep this place", "Keep the tape"}));
        EXPECT_TRUE(action("actTape")->isCheckable());
        EXPECT_TRUE(action("actKeepPlace")->isCheckable());
        ASSERT_TRUE(pressKey(Qt::Key_Escape));
        EXPECT_FALSE(open->isVisible());
    }
    QTest::mouseClick(frmMain->windowHandle(), Qt::RightButton, {},
                      control("btn7")->mapTo(frmMain, QPoint(5, 5)));
    EXPECT_FALSE(menu()->isVisible()) << "only the display has the menu";
    EXPECT_EQ(display()->text(), "0");
}

TEST_F(PriceTape, KeysChooseInTheMenuWithoutReachingTheCalculator) {
    click("2 + 3");
    ASSERT_NE(openMenu(), nullptr);
    // "Price tape", the last entry but two, by wrapping upwards; Enter chooses it.
    ASSERT_TRUE(pressKey(Qt::Key_Up));
    ASSERT_TRUE(pressKey(Qt::Key_Up));
    ASSERT_TRUE(pressKey(Qt::Key_Up));
    ASSERT_TRUE(pressKey(Qt::Key_Return));
    EXPECT_TRUE(action("actTape")->isChecked());
    EXPECT_EQ(display()->text(), "3");
    EXPECT_EQ(frmMain->calculator().operation(), opAdd) << "Enter in the menu was taken as equals";
    EXPECT_EQ(tapeLines(), (std::vector<std::string>{"2"}));
}

// Shift+F10 and the Menu key open the menu at the display, wherever the window's focus
// is; the calculator sees neither. The open item list keeps both to itself.
TEST_F(PriceTape, ShiftF10AndTheMenuKeyOpenTheMenuFromAnyControl) {
    click("2 + 3");
    const QWidget* shown = control("pnlDisplay");
    const QPoint at = shown->mapToGlobal(shown->rect().center());
    const std::function<bool()> keys[] = {[] { return pressKey(Qt::Key_F10, Qt::ShiftModifier); },
                                          [] { return test::pressMenuKey(); }};
    for (const char* focus : {"pnlDisplay", "cbItems", "open list"}) {
        for (int way = 0; way < 2; ++way) {
            SCOPED_TRACE(std::string(focus) + (way ? ", Menu key" : ", Shift+F10"));
            // A desktop gives the keys back to the main window when its menu closes.
            frmMain->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
            QTest::mouseClick(control("pnlDisplay"), Qt::LeftButton);
            if (std::string(focus) != "pnlDisplay") {
                ASSERT_TRUE(pressKey(Qt::Key_Tab));
                ASSERT_EQ(QApplication::focusWidget(), control("cbItems"));
            }
            const bool listOpen = std::string(focus) == "open list";
            if (listOpen) {
                ASSERT_TRUE(pressKey(Qt::Key_Down, Qt::AltModifier));
                ASSERT_TRUE(listShown());
            }
            ASSERT_TRUE(keys[way]());
            QMenu* open = menu();
            if (listOpen) {
                EXPECT_TRUE(!open || !open->isVisible());
                EXPECT_TRUE(listShown());
                ASSERT_TRUE(pressKey(Qt::Key_Escape));
                EXPECT_FALSE(listShown());
                continue;
            }
            ASSERT_NE(open, nullptr);
            ASSERT_TRUE(open->isVisible());
            EXPECT_LE((open->geometry().topLeft() - at).manhattanLength(), 10);
            ASSERT_TRUE(pressKey(Qt::Key_Escape));
            EXPECT_FALSE(open->isVisible());
        }
    }
    EXPECT_EQ(display()->text(), "3");
    EXPECT_EQ(frmMain->calculator().operation(), opAdd) << "a key of the menu reached equals";
}

struct PasteRow {
    const char* before; // keys clicked first
    const char* text;
    bool accepted;
    const char* after; // keys clicked after the paste
    const char* shown;
};

TEST_F(PriceTape, PasteReplaysAPlainNumberAsDigitAndDecimalClicks) {
    // Spaces, commas and apostrophes between digits are dropped, while a letter, a sign, an
    // exponent or a second point refuses the whole text. Digits join the current entry, so 4
    // followed by a pasted 2 gives 42, but after "5 +" a pasted 3 starts a new one and equals
    // gives 8.
    const PasteRow rows[] = {
        {"", "180", true, "", "180"},
        {"", " 1 234.5 ", true, "", "1234.5"},
        {"", "1,234,567", true, "", "1234567"},
        {"", "1'250", true, "", "1250"},
        {"", "007", true, "", "7"},
        {"", "123456789012345678901234567890", true, "", "123456789012345678901234567890"},
        // A pasted number starts a new entry after an operator and keeps what is pending.
        {"5 +", "3", true, "=", "8"},
        {"4", "2", true, "", "42"},
        {"", "12 apples", false, "", "0"},
        {"", "-5", false, "", "0"},
        {"", "1E5", false, "", "0"},
        {"", "1.2.3", false, "", "0"},
        {"", "", false, "", "0"},
    };
    for (const PasteRow& row : rows) {
        SCOPED_TRACE(row.text);
        // The rows share one calculator, so each starts from C; otherwise the entry or pending
        // operator of the row before would change the result.
        click("C");
        click(row.before);
        EXPECT_EQ(paste(QString::fromUtf8(row.text)), row.accepted);
        click(row.after);
        EXPECT_EQ(display()->text(), row.shown);
        // The focus has to end on the display panel after refused pastes too, not only after
        // accepted ones.
        EXPECT_EQ(QApplication::focusWidget(), control("pnlDisplay"));
    }
    // A refused paste is silent: the entry is merely disabled and no error box appears.
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(PriceTape, PasteAfterAnErrorGoesOnAsClickedDigitsWould) {
    click("5 / 0 =");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    ASSERT_TRUE(paste("2"));
    click("=");
    // The pasted 2 replaces the failed divisor, so 5 / 2 = 2.5 is shown as 3. Results round halves
    // away from zero; the tape rows below have -3.5 becoming -4.
    EXPECT_EQ(display()->text(), "3") << "the division stayed pending";

    // A pasted number that the display cannot read fails as typed digits do.
    click("C");
    // Forty nines are plain digits, so Paste accepts them. The count of two below includes the box
    // from the division above.
    ASSERT_TRUE(paste(QString(40, QLatin1Char('9'))));
    click("+");
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes().back().text, "Floating point overflow.");
}

TEST_F(PriceTape, CtrlCAndCtrlInsertCopyTheDisplayAndChangeNothingElse) {
    for (bool keys : {true, false}) {
        SCOPED_TRACE(keys ? "Keys on" : "Keys off");
        // Keys are switched on first whatever the case, because the sum is typed. The setting
        // under test is applied only once 15 is on the display.
        frmMain->keysEnabled = true;
        click("C");
        ASSERT_TRUE(typeKeys("12+3\r"));
        ASSERT_EQ(display()->text(), "15");
        frmMain->keysEnabled = keys;
        // A marker text, set again before the second shortcut, so that a shortcut that copied
        // nothing cannot pass on what the clipboard already held.
        QGuiApplication::clipboard()->setText("x");
        ASSERT_TRUE(pressKey(Qt::Key_C, Qt::ControlModifier));
        EXPECT_EQ(clipboard(), "15");
        QGuiApplication::clipboard()->setText("x");
        ASSERT_TRUE(pressKey(Qt::Key_Insert, Qt::ControlModifier));
        EXPECT_EQ(clipboard(), "15");
        EXPECT_EQ(display()->text(), "15");
        EXPECT_EQ(frmMain->calculator().operation(), opNone);
    }
    // Through the menu as well, with the display as shown.
    click("C 1 . 5");
    QMenu* open = openMenu();
    ASSERT_NE(open, nullptr);
    choose(open, "actCopy");
    EXPECT_EQ(clipboard(), "1.5");
}

// --- The tape ---

using Lines = std::vector<std::string>;

struct TapeRow {
    const char* clicks; // key captions
    const char* typed;  // the same keys on the keyboard; null when one has no key (CE)
    Lines lines;
};

TEST_F(PriceTape, ClickedAndTypedStepsAddTheSameLines) {
    showTape();
    const std::string rule = Tape::kRule;
    // Steps run left to right without precedence, so 2 + 3 * 4 gives 20. In the typed column \r is
    // equals and \b is C. C drops the unfinished entry and leaves a rule, CE gets a line of its
    // own, and a failed step writes its error message in place of its line, then stays pending for
    // the next number.
    const TapeRow rows[] = {
        {"1 2 + 3 =", "12+3\r", {"12", "+ 3", "= 15"}},
        {"2 + 3 * 4 =", "2+3*4\r", {"2", "+ 3", "* 4", "= 20"}},
        {"0 - 7 / 2 =", "0-7/2\r", {"0", "- 7", "/ 2", "= -4"}},
        {"9 + 1 C 4 =", "9+1\b4\r", {"9", rule, "= 4"}},
        {"5 + 3 CE 4 =", nullptr, {"5", "CE", "+ 4", "= 9"}},
        {"5 / 0 = 2 =", "5/0\r2\r", {"5", "Floating point division by zero", "/ 2", "= 3"}},
        {"1 . 2 . 3 +", "1.2.3+", {"'1.2.3' is not a valid floating point value"}},
    };
    for (const TapeRow& row : rows) {
        for (bool byKeys : {false, true}) {
            if (byKeys && !row.typed)
                continue;
            SCOPED_TRACE(std::string(row.clicks) + (byKeys ? " typed" : " clicked"));
            // C comes before the tape is cleared because C can itself add a rule line, which would
            // otherwise open the next row's tape.
            click("C");
            QTest::mouseClick(frmTape->btnTapeClear, Qt::LeftButton);
            if (byKeys) {
                // Back from an error box, the desktop gives the keys to the window again.
                frmMain->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
                ASSERT_TRUE(typeKeys(row.typed));
            } else {
                click(row.clicks);
            }
            EXPECT_EQ(tapeLines(), row.lines);
        }
    }
}

TEST_F(PriceTape, PicksAddTheirPriceAndFailedPicksNothing) {
    showTape();
    // The quality is chosen before each pick because it decides the price used: 18 under HQ, 7
    // under MQ.
    click("btnHQ");
    pick(1); // Plate gorget, 10 ingots at 18
    click("+");
    click("btnMQ");
    pick(2); // Helm, 3 at 7
    click("=");
    EXPECT_EQ(display()->text(), "201");
    // Each pick gives two lines: its own calculation at once, then the plain number when the next
    // operator or equals takes it, here "180" and "+ 21".
    EXPECT_EQ(tapeLines(), (Lines{"Plate gorget \u00b7 HQ \u00b7 10 \u00d7 18 = 180", "180",
                                  "Helm \u00b7 MQ \u00b7 3 \u00d7 7 = 21", "+ 21", "= 201"}));

    // A pick whose options file is gone, and a list that fails to load, add nothing.
    dir.remove("options.txt");
    pick(1);
    // Removed only after the failed pick, so the two failures stay apart and each accounts for one
    // of the two boxes.
    dir.remove("armour.txt");
    click("btnArmour");
    EXPECT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(tapeLines().size(), 5u);
}

TEST_F(PriceTape, CopyAllGivesOneLinePerEntryAndClearEmptiesTheTape) {
    showTape();
    click("4 + 2 =");
    QTest::mouseClick(frmTape->btnTapeCopy, Qt::LeftButton);
    // The last line ends with a line feed as well.
    EXPECT_EQ(clipboard(), "4\n+ 2\n= 6\n");
    QTest::mouseClick(frmTape->btnTapeClear, Qt::LeftButton);
    EXPECT_TRUE(tapeLines().empty());
    EXPECT_EQ(display()->text(), "6") << "Clear leaves the calculator alone";
}

TEST_F(PriceTape, TheNewestLineIsAlwaysInView) {
    showTape();
    for (int i = 0; i < 40; ++i)
        click("1 +");
    QListView* view = lines();
    const QModelIndex newest = view->model()->index(view->model()->rowCount() - 1, 0);
    EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(newest)));
    // Proves that forty lines really overflow the view. On a list that fits, the check of the
    // newest line would pass without any scrolling.
    EXPECT_FALSE(view->viewport()->rect().contains(view->visualRect(view->model()->index(0, 0))));
}

TEST_F(PriceTape, TheTapeDocksBesideTheMainWindowAndFollowsIt) {
    EXPECT_FALSE(frmTape->isVisible()) << "not shown at start";
    showTape();
    EXPECT_TRUE(action("actTape")->isChecked());
    EXPECT_EQ(frmTape->objectName(), "frmTape");
    const auto beside = [] {
        const QRect main = frmMain->geometry();
        return QRect(main.right() + 1, main.top(), TfrmTape::kWidth, main.height());
    };
    EXPECT_EQ(frmTape->geometry(), beside());
    EXPECT_TRUE(frmTape->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(frmTape->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    frmMain->move(frmMain->pos() + QPoint(-40, 25));
    EXPECT_EQ(frmTape->geometry(), beside());
    click("btnHideShow");
    EXPECT_EQ(frmTape->height(), 106);
    EXPECT_EQ(frmTape->geometry(), beside());
    click("btnHideShow");
    EXPECT_EQ(frmTape->height(), 171);

    // No room on the right: it docks on the left.
    const QRect screen = frmMain->screen()->availableGeometry();
    frmMain->move(screen.right() - 104 - 50, screen.top() + 10);
    EXPECT_EQ(frmTape->geometry(),
              QRect(frmMain->x() - TfrmTape::kWidth, frmMain->y(), TfrmTape::kWidth, 171));

    // Off the screen and back, as a window manager minimises and restores it.
    frmMain->hide();
    EXPECT_FALSE(frmTape->isVisible());
    frmMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frmMain));
    EXPECT_TRUE(QTest::qWaitFor([] { return frmTape->isVisible(); }));

    // The close box unchecks the menu's entry.
    QTest::mouseClick(frmTape->btnTapeClose, Qt::LeftButton);
    EXPECT_FALSE(frmTape->isVisible());
    EXPECT_FALSE(action("actTape")->isChecked());
    frmMain->hide();
    frmMain->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frmMain));
    QTest::qWait(20);
    EXPECT_FALSE(frmTape->isVisible()) << "coming back brings back only a wanted tape";
}

// Without a window manager, as on this platform, nothing carries out the minimise
// button's request: the main window stays on screen, and so do the tape and the keys.
TEST_F(PriceTape, AMinimiseThatNothingCarriesOutLeavesTheTapeAndTheKeys) {
    showTape();
    click("btnMinimize");
    ASSERT_TRUE(frmMain->windowHandle()->isExposed());
    EXPECT_TRUE(frmTape->isVisible()) << "the tape left a main window that stayed on screen";
    EXPECT_TRUE(action("actTape")->isChecked());
    const QRect main = frmMain->geometry();
    EXPECT_EQ(frmTape->geometry(), QRect(main.right() + 1, main.top(), TfrmTape::kWidth, 171));

    // "Price tape" still says and controls what is on screen; the tape still follows.
    for (bool wanted : {false, true}) {
        QMenu* open = openMenu("pnlDisplay");
        ASSERT_NE(open, nullptr);
        choose(open, "actTape");
        EXPECT_EQ(action("actTape")->isChecked(), wanted);
        EXPECT_EQ(frmTape->isVisible(), wanted);
    }
    click("btnHideShow");
    EXPECT_EQ(frmTape->height(), 106);
    click("btnHideShow");

    // A box or dialog that closes over it gives the keys back to it.
    frmMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
    QTest::mouseClick(control("pnlDisplay"), Qt::LeftButton);
    whileOptionsOpen([] { ASSERT_TRUE(pressKey(Qt::Key_C, Qt::AltModifier)); });
    ASSERT_TRUE(QTest::qWaitForWindowActive(frmMain));
    ASSERT_TRUE(typeKeys("7"));
    EXPECT_EQ(display()->text(), "7");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(PriceTape, TheTapeIsOnTopExactlyWhenTheMainWindowIs) {
    // SetUp has already started the program with Ontop=1, so this second start is what brings in
    // the other setting.
    start("Ontop=0\r\n");
    showTape();
    EXPECT_FALSE(frmTape->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(PriceTape, NothingOfTheTapeIsWritten) {
    // The list holds names only and would miss a changed file, so the bytes of options.txt are
    // kept too. Both are compared after the main window closes, to catch anything written on
    // closing.
    const QStringList before = QDir(QDir::currentPath()).entryList(QDir::Files);
    const std::string options = dir.read("options.txt");
    showTape();
    click("4 + 2 =");
    frmMain->close();
    EXPECT_EQ(QDir(QDir::currentPath()).entryList(QDir::Files), before);
    EXPECT_EQ(dir.read("options.txt"), options);
    EXPECT_FALSE(frmTape->isVisible()) << "the tape closes with the main window";
}

} // namespace
