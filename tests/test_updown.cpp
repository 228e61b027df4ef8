// Spin buttons joined to a numeric field, worked with real clicks and keys.
#include "ui/numedit.h"
#include "widgets/updown.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

using namespace quillon;

namespace {

// Counts the keys that reach it, to see that the spin buttons consume theirs.
class Host : public QWidget {
public:
    int keys = 0;

protected:
    // Qt passes a key press that a child widget ignores on to its parent, so this count grows when
    // neither the field nor the spin buttons took the key.
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

// Each test gets a fresh window with a numeric field, the spin buttons joined to it, and a second
// numeric field that is not joined, as the control case.
class UpDownTest : public ::testing::Test {
protected:
    // The field and the spin buttons both start at 18. The wait for exposure matters because the
    // tests send mouse and key events to a window that has to be on screen.
    UpDownTest() {
        host.resize(200, 60);
        field->setGeometry(10, 10, 30, 21);
        spin->setGeometry(40, 10, 15, 21);
        other->setGeometry(80, 10, 30, 21);
        spin->setRange(0, 100);
        spin->setPosition(18);
        spin->setAssociate(field);
        field->setText("18");
        host.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // Both points are in the spin buttons' own coordinates. The widget is 15 x 21, so y = 4 falls
    // in the upper half and y = 16 in the lower.
    static constexpr QPoint kUp{7, 4};
    static constexpr QPoint kDown{7, 16};

    // Must stay declared before the three pointers: members are initialised in this order, and
    // each child takes the host as its parent, which also deletes it. The order of creation gives
    // the tab order field, spin, other.
    Host host;
    TNumEdit* field = new TNumEdit(&host);
    UpDown* spin = new UpDown(&host);
    TNumEdit* other = new TNumEdit(&host);
};

// One click: the state set up before it, the arrow pressed, and what the field and the spin
// buttons must hold afterwards. The two results are separate because they can differ when the
// field's number is out of range.
struct StepRow {
    int position; // the spin buttons' own position
    const char* text;
    bool up;
    const char* after;
    int positionAfter;
    const char* why;
};

// A whole number in the field is the base of the step; any other text falls back to the spin
// buttons' own position. So 42 down gives 41 although the position was 18, while "1.5" up gives 18
// + 1 = 19. The position is held within 0 to 100 even where the text is not: -5 up writes -4 but
// leaves the position at 0.
TEST_F(UpDownTest, ArrowClicks) {
    const StepRow rows[] = {
        {18, "100", true, "100", 100, "stays at the top, nothing written"},
        {18, "0", false, "0", 0, "stays at the bottom"},
        {18, "42", false, "41", 41, "the field's number wins"},
        {18, "99", true, "100", 100, ""},
        {18, "007", true, "8", 8, "leading zeros are plain digits"},
        {18, "1.5", true, "19", 19, "a fraction: own position"},
        {18, "", false, "17", 17, "empty: own position"},
        {18, "-", true, "19", 19, ""},
        {18, "-5", true, "-4", 0, "below the range: toward it"},
        {18, "-5", false, "-5", 0, "never away from the range"},
        {18, " 5", true, "6", 6, "spaces around a whole number"},
        {18, "150", true, "150", 100, "above the range: never away from it"},
        {18, "150", false, "149", 100, "toward the range"},
        {100, "150", true, "150", 100, "the field keeps its text"},
        {0, "1e5", false, "1e5", 0, ""},
    };
    for (const StepRow& row : rows) {
        // Both are set again for each row, since the click before may have changed either one.
        spin->setPosition(row.position);
        field->setText(row.text);
        QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, row.up ? kUp : kDown);
        EXPECT_EQ(field->text(), row.after) << row.text << ' ' << row.why;
        EXPECT_EQ(spin->position(), row.positionAfter) << row.text << ' ' << row.why;
    }
}

TEST_F(UpDownTest, WrittenTextIsAnOrdinaryChange) {
    int changes = 0;
    QObject::connect(field, &TNumEdit::changed, [&] { ++changes; });
    field->setText("1.5");
    // Drops whatever the setText above counted, so that the 1 expected below is the click's own
    // write.
    changes = 0;
    QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, kDown);
    EXPECT_EQ(field->text(), "17");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(field->valid());
    EXPECT_EQ(field->numValue(), 17);
}

TEST_F(UpDownTest, OnlyTheLeftButtonSteps) {
    QTest::mouseClick(spin, Qt::RightButton, Qt::NoModifier, kUp);
    EXPECT_EQ(field->text(), "18");
    EXPECT_EQ(spin->position(), 18);
}

TEST_F(UpDownTest, PositionIsNeverPushedIntoTheField) {
    field->setText("5");
    // Neither the move to 60 nor the narrower range, which pulls the position down to 50, may show
    // in the field.
    spin->setPosition(60);
    spin->setRange(0, 50);
    EXPECT_EQ(spin->position(), 50);
    EXPECT_EQ(field->text(), "5");
}

TEST_F(UpDownTest, TypedNumberThenArrowKeysInTheField) {
    field->clear();
    QTest::keyClicks(field, "42");
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(field->text(), "41");
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(field->text(), "43");
    // The position began at 18 and follows the typed number: 42, down to 41, then up twice to 43.
    EXPECT_EQ(spin->position(), 43);
    EXPECT_EQ(host.keys, 0) << "the arrow keys are consumed";

    QTest::keyClick(other, Qt::Key_Up);
    EXPECT_EQ(field->text(), "43") << "only the joined field steps";
    EXPECT_EQ(other->text(), "");
}

TEST_F(UpDownTest, HeldArrowRepeatsByOneAtASteadyRate) {
    std::vector<int> values;
    QObject::connect(field, &TNumEdit::changed, [&] { values.push_back(field->text().toInt()); });
    field->setText("10");
    // Setting the starting text may itself be recorded, and the checks below need the first entry
    // to be 11.
    values.clear();

    QElapsedTimer held;
    held.start();
    QTest::mousePress(spin, Qt::LeftButton, Qt::NoModifier, kUp);
    QTest::qWait(200);
    EXPECT_EQ(values, std::vector<int>{11}) << "one step before the repeat starts";

    QTest::qWait(1000);
    QTest::mouseRelease(spin, Qt::LeftButton, Qt::NoModifier, kUp);
    // Read after the release, so the time covers the whole hold and the limit worked out from it
    // is not too low.
    const qint64 ms = held.elapsed();
    const std::size_t steps = values.size();
    // The press, then repeats 400 ms after it and every 100 ms from there. A busy machine
    // only loses ticks; the slack allows for coarse timers firing a little early.
    const std::size_t steady = std::size_t(1 + 1 + (ms - 400) / 100);
    // A hold of 1200 ms allows 1 + 1 + 800 / 100 = 10 steps, or 12 with the slack. The lower bound
    // is far smaller so that a slow machine still passes.
    EXPECT_GE(steps, 4u);
    EXPECT_LE(steps, steady + 2) << "never faster than one step per 100 ms, held " << ms;
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i], 11 + int(i)) << "step " << i;

    // Three repeat intervals, long enough for a timer left running to add a value.
    QTest::qWait(300);
    EXPECT_EQ(values.size(), steps) << "the release stops the repeat";
}

TEST_F(UpDownTest, RepeatStopsAtTheEnd) {
    field->setText("98");
    QTest::mousePress(spin, Qt::LeftButton, Qt::NoModifier, kUp);
    // The press gives 99 and the first repeat, at 400 ms, gives 100. The ticks due in the
    // remaining 500 ms must change nothing.
    QTest::qWait(900);
    QTest::mouseRelease(spin, Qt::LeftButton, Qt::NoModifier, kUp);
    EXPECT_EQ(field->text(), "100");
    EXPECT_EQ(spin->position(), 100);
}

TEST_F(UpDownTest, NeverTakesTheFocus) {
    host.activateWindow();
    // A widget has the keyboard focus only while its window is active, so the checks below would
    // mean nothing without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus()) << "Tab goes past the spin buttons";
    QTest::keyClick(other, Qt::Key_Tab);
    EXPECT_TRUE(field->hasFocus());

    QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, kUp);
    EXPECT_TRUE(field->hasFocus()) << "a click leaves the focus where it was";
    // Shows that the click did step the field, so the focus did not stay merely because the click
    // was lost.
    EXPECT_EQ(field->text(), "19");
}

} // namespace
