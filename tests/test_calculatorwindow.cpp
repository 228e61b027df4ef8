// The calculator as the user works it: real clicks on the keypad and real key events
// sent to the window.
#include "tests/support/forms.h"
#include "tests/support/keys.h"
#include "tests/support/modal.h"
#include "tests/support/workdir.h"
#include "ui/main.h"
#include "ui/startup.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace quillon;
using quillon::test::ModalCloser;
using quillon::test::typeKeys;
using quillon::test::WorkDir;

namespace {

// Looked up through frmMain on each call, so no pointer is kept when a test calls start() again.
QLabel* display() {
    return frmMain->findChild<QLabel*>(QStringLiteral("lblBox"));
}

class CalculatorWindow : public test::Forms {
protected:
    // Keys=1 turns keyboard input on; with Keys=0 typed keys don't reach the calculator until
    // keysEnabled is set.
    void SetUp() override { start("Keys=1\r\n"); }

    QWidget* control(const QString& name) const { return frmMain->findChild<QWidget*>(name); }

    // Clicks keys given by their captions, + and - standing for the two picture keys.
    void click(const char* keys) {
        // Digits aren't listed: a caption missing here falls back to "btn" plus itself, so "7"
        // clicks btn7.
        static const QMap<QString, QString> names = {
            {".", "btnDecimal"},  {"/", "btnDivide"},      {"*", "btnMultiply"},
            {"-", "btnSubtract"}, {"+", "btnAdd"},         {"=", "btnEquals"},
            {"C", "btnCancel"},   {"CE", "btnCancelEntry"}};
        for (const QString& key : QString::fromLatin1(keys).split(' ', Qt::SkipEmptyParts)) {
            QWidget* button = control(names.value(key, "btn" + key));
            // A failed ASSERT leaves click() only; the calling test records the failure and goes
            // on.
            ASSERT_NE(button, nullptr) << key.toStdString();
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }

    // Sends one key event the way the keyboard produces it, to the focused control.
    void type(int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The target is chosen once, so the release goes to the same control as the press even if
        // the press moved the focus. sendEvent() delivers before it returns, so the display can be
        // checked right after.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : frmMain;
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(target, &release);
    }
    void typeText(const char* chars) {
        // The key code says nothing here, so the calculator can go by the character alone.
        for (const char* c = chars; *c; ++c)
            type(Qt::Key_unknown, QString(QLatin1Char(*c)));
    }

    // The function supplies the snapshot kept with each box: the display text while the box is
    // open. It is called late on purpose, because members are built before SetUp() creates the
    // forms.
    ModalCloser boxes{[] { return display()->text(); }};
};

// The error is the text of the box, which ends in a full stop that the calculator's own message
// doesn't have.
struct ClickRow {
    const char* keys;
    const char* shown;
    const char* error; // empty: none
};

TEST_F(CalculatorWindow, ClickedKeySequencesShowTheirResults) {
    const ClickRow rows[] = {
        {"0 0 7", "7", ""},
        {"0 . 0 5", "0.05", ""},
        {"2 + 3 * 4 =", "20", ""},
        {"0 - 7 / 2 =", "-4", ""},
        {"5 + 3 CE 4 =", "9", ""},
        {"5 + 3 C 4 =", "4", ""},
        {"1 2 3 4 5 6 7 8 + 1 =", "1.234568E7", ""},
        {"1 6 7 7 7 2 1 7 + 0 =", "1.677722E7", ""},
        {"5 / 0 =", "0", "Floating point division by zero."},
        {"0 / 0 =", "0", "Invalid floating point operation."},
        {"1 . 2 . 3 +", "1.2.3", "'1.2.3' is not a valid floating point value."},
        {"1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 * 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 =",
         "1E40", "Floating point overflow."},
    };
    for (const ClickRow& row : rows) {
        SCOPED_TRACE(row.keys);
        // The rows share one window. A failed "5 / 0 =" leaves its division pending, which would
        // spoil the next row without this.
        click("C");
        // Boxes add up over the rows, so each row compares with the count before its own keys.
        const size_t before = boxes.boxes().size();
        click(row.keys);
        EXPECT_EQ(display()->text(), row.shown);
        if (*row.error) {
            // Must be an ASSERT: back() needs at least one box.
            ASSERT_EQ(boxes.boxes().size(), before + 1);
            EXPECT_EQ(boxes.boxes().back().title, "Quillon");
            EXPECT_EQ(boxes.boxes().back().icon, QMessageBox::Critical);
            EXPECT_EQ(boxes.boxes().back().text, row.error);
            // The box opens over what the step left in the display.
            EXPECT_EQ(boxes.boxes().back().snapshot, row.shown);
        } else {
            EXPECT_EQ(boxes.boxes().size(), before);
        }
    }
}

// The keyboard comes back to the window when an error box over it closes, also where no
// window manager would hand it back.
TEST_F(CalculatorWindow, KeysWorkAgainOnceAnErrorBoxCloses) {
    typeText("5/0");
    type(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes().back().text, "Floating point division by zero.");
    // Focus returns through the window system's events, hence the wait of up to two seconds
    // instead of an immediate check.
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return QGuiApplication::focusWindow() == frmMain->windowHandle(); }, 2000));
    // Unlike type(), which addresses a control directly, pressKey() works on the focused window,
    // so these keys arrive only if the focus really came back.
    ASSERT_TRUE(test::pressKey(Qt::Key_Backspace));
    ASSERT_TRUE(test::pressKey(Qt::Key_4));
    EXPECT_EQ(display()->text(), "4");
}

// The failed equals leaves 5 and the division in place and "0" as an unfinished entry, so 2
// replaces the zero and 5 / 2 = 2.5 is shown as 3.
TEST_F(CalculatorWindow, DivisionByZeroStaysPendingUntilAnotherDivisor) {
    click("5 / 0 =");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    click("2 =");
    EXPECT_EQ(display()->text(), "3");
}

TEST_F(CalculatorWindow, KeysGiveTheFocusBackToTheDisplay) {
    QWidget* items = control("cbItems");
    items->setFocus();
    // Makes sure the focus was elsewhere first; otherwise the last check would prove nothing.
    ASSERT_EQ(QApplication::focusWidget(), items);
    click("4 +");
    EXPECT_EQ(QApplication::focusWidget(), control("pnlDisplay"));
}

TEST_F(CalculatorWindow, TypedCharactersAndEnterWorkTheCalculator) {
    typeText("12+3");
    type(Qt::Key_Return, "\r");
    EXPECT_EQ(display()->text(), "15");

    // After Enter the 1 starts a new number instead of extending 15.
    typeText("123+4");
    type(Qt::Key_Backspace, "\b");
    EXPECT_EQ(display()->text(), "0");
    // If the addition were still pending, this would show 123 + 0 = 123.
    type(Qt::Key_Enter, "\r");
    EXPECT_EQ(display()->text(), "0") << "Backspace dropped the pending addition";

    // Only the produced character counts: Shift+8 giving "*" multiplies.
    typeText("6");
    type(Qt::Key_8, "*", Qt::ShiftModifier);
    typeText("7");
    type(Qt::Key_Return, "\r");
    EXPECT_EQ(display()->text(), "42");

    // "=" and "," are no keys of the calculator.
    typeText("5=,");
    // The 5 replaces 42 because Enter ended that sum; the two characters after it change nothing.
    EXPECT_EQ(display()->text(), "5");
    EXPECT_TRUE(boxes.boxes().empty());
}

// With "." as the user's separator a typed "," stays no key, but the keypad's decimal key
// is the decimal key whichever character the layout gives it.
TEST_F(CalculatorWindow, KeypadDecimalKeyIsTheDecimalKeyOnEveryLayout) {
    // The expected texts below hold only for a point as separator.
    ASSERT_EQ(frmMain->calculator().separator(), '.');
    // The typed comma is dropped, so the display holds "1" when the keypad's comma arrives and
    // makes it "1.".
    typeText("1,");
    type(Qt::Key_Comma, ",", Qt::KeypadModifier);
    typeText("5");
    EXPECT_EQ(display()->text(), "1.5");
    typeText("+");
    // A decimal key at the start of a number writes "0.", so this enters 0.5 and the sum is 1.5 +
    // 0.5 = 2.
    type(Qt::Key_Period, ".", Qt::KeypadModifier);
    typeText("5");
    type(Qt::Key_Enter, "\r", Qt::KeypadModifier);
    EXPECT_EQ(display()->text(), "2");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(CalculatorWindow, KeysDoNothingWhileKeyboardInputIsOff) {
    // Starts again with input off, in place of the Keys=1 from SetUp().
    start("Keys=0\r\n");
    typeText("7+");
    type(Qt::Key_Return, "\r");
    EXPECT_EQ(display()->text(), "0");
    // Takes effect on the next key, without another start.
    frmMain->keysEnabled = true;
    typeText("7");
    EXPECT_EQ(display()->text(), "7");
}

// Counts the key presses that reach a control.
class KeyCounter : public QObject {
public:
    int presses = 0;

protected:
    // Returns false so that the event goes on to the control; the filter counts and never
    // swallows. Releases aren't counted.
    bool eventFilter(QObject*, QEvent* e) override {
        presses += e->type() == QEvent::KeyPress;
        return false;
    }
};

TEST_F(CalculatorWindow, KeyReachesTheFocusedControlAfterTheCalculatorUnlessItFailed) {
    QWidget* items = control("cbItems");
    items->setFocus();
    // Qt drops a filter when its object is destroyed, so the local counters need no removal.
    KeyCounter counter;
    items->installEventFilter(&counter);
    typeText("8");
    EXPECT_EQ(display()->text(), "8");
    EXPECT_EQ(counter.presses, 1) << "the key goes on to the control it was addressed to";
    EXPECT_EQ(QApplication::focusWidget(), control("pnlDisplay"));

    // The 8 moved the focus to the panel, so the following keys are addressed to it and need a
    // counter there.
    QWidget* panel = control("pnlDisplay");
    KeyCounter panelCounter;
    panel->installEventFilter(&panelCounter);
    typeText("/0");
    type(Qt::Key_Return, "\r");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Floating point division by zero.");
    // Three presses are sent, "/", "0" and Enter, and the last one must not arrive.
    EXPECT_EQ(panelCounter.presses, 2) << "the failing Enter ends at the error box";
}

TEST_F(CalculatorWindow, KeysReachTheCalculatorFirstWhileTheItemListIsOpen) {
    ASSERT_TRUE(typeKeys("12"));
    QTest::mouseClick(control("cbItems"), Qt::LeftButton);
    QAbstractItemView* list = frmMain->findChild<QComboBox*>(QStringLiteral("cbItems"))->view();
    ASSERT_TRUE(list->isVisible());
    KeyCounter listKeys;
    list->installEventFilter(&listKeys);

    ASSERT_TRUE(typeKeys("3"));
    EXPECT_EQ(display()->text(), "123") << "once, and before the list";
    EXPECT_TRUE(list->isVisible());
    ASSERT_TRUE(typeKeys("+4"));
    EXPECT_EQ(display()->text(), "4");
    // Enter is the list's alone: it chooses the heading, which prices nothing, and is no
    // equals. Closed, the list leaves Enter to the calculator again.
    ASSERT_TRUE(typeKeys("\r"));
    EXPECT_EQ(display()->text(), "4");
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(listKeys.presses, 4) << "every key went on to the list";
    ASSERT_TRUE(typeKeys("\r", frmMain->windowHandle()));
    EXPECT_EQ(display()->text(), "127");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(CalculatorWindow, KeysHandedToTheWindowWhileAnotherIsActiveWorkTheCalculator) {
    // Tab moves the focus within the window to the item list, so the digits below don't start out
    // at the display panel.
    ASSERT_TRUE(typeKeys("\t"));
    ASSERT_EQ(frmMain->focusWidget(), control("cbItems"));
    // As a tool that sends keys to one window does, whichever window is active.
    QWidget other;
    other.setGeometry(0, 0, 60, 60);
    other.show();
    other.activateWindow();
    // Without this wait the calculator's window might still be active, and the keys would reach it
    // anyway.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // The window is passed explicitly, because by default the keys would go to the focused one.
    ASSERT_TRUE(typeKeys("5*2\r", frmMain->windowHandle()));
    EXPECT_EQ(display()->text(), "10");
}

} // namespace
