/*
 * Drives Calculator without a window and checks the shown text, the reported errors and the fields
 * behind them. Rows write keys as captions; keys() turns these into Key values and replay()
 * presses them in turn, collecting the text of each Error so that a sequence goes on after a
 * failure. One table compares display and errors, the other the error and a whole State taken by
 * stateOf(). Other tests call methods such as setDisplay() and action() directly. Each table row
 * builds its own Calculator, so the order of rows doesn't matter.
 */
#include "core/calculator.h"
#include "core/error.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillon {
namespace {

using Key = Calculator::Key;

// Keys by their captions, separated by blanks: "1 2 + 3 =", "CE", "C".
std::vector<Key> keys(const std::string& captions) {
    // Any run of blanks separates captions, so the trailing one left by typed() adds no key. An
    // unknown caption throws, so a slip in a table can't pass as a missing key.
    std::vector<Key> result;
    std::istringstream in(captions);
    for (std::string caption; in >> caption;) {
        // Relies on D0 to D9 being consecutive in Key: "7" becomes D0 + 7.
        if (caption.size() == 1 && caption[0] >= '0' && caption[0] <= '9')
            result.push_back(Key(int(Key::D0) + caption[0] - '0'));
        else if (caption == ".")
            result.push_back(Key::Decimal);
        else if (caption == "/")
            result.push_back(Key::Divide);
        else if (caption == "*")
            result.push_back(Key::Multiply);
        else if (caption == "-")
            result.push_back(Key::Subtract);
        else if (caption == "+")
            result.push_back(Key::Add);
        else if (caption == "=")
            result.push_back(Key::Equals);
        else if (caption == "C")
            result.push_back(Key::Cancel);
        else if (caption == "CE")
            result.push_back(Key::CancelEntry);
        else
            throw std::invalid_argument("unknown key caption " + caption);
    }
    return result;
}

// Each digit of a number as a key caption: "1 0 0".
std::string typed(const std::string& number) {
    // The result ends in a blank, so more captions can be appended directly, as in k1E20 + "* ".
    std::string captions;
    for (const char c : number)
        captions += std::string(1, c) + ' ';
    return captions;
}

// 1E20 fits a float, and only its square overflows; 1E39 is above the largest float, about 3.4E38,
// so it fails as soon as it is read.
const std::string k1E20 = typed("1" + std::string(20, '0'));
const std::string k1E39 = typed("1" + std::string(39, '0'));

// Presses the keys as the window would: a failure is reported and the next key goes on.
std::vector<std::string> replay(Calculator& calculator, const std::string& captions) {
    // All captions are parsed before the first press and outside the try, so a bad caption isn't
    // caught here and mixed up with the calculator's errors.
    std::vector<std::string> errors;
    for (const Key key : keys(captions)) {
        try {
            calculator.press(key);
        } catch (const Error& e) {
            errors.push_back(e.what());
        }
    }
    return errors;
}

// A std::string, so that a quoted literal in front of it concatenates.
const std::string kNotFloat = " is not a valid floating point value";

// An empty errors list means that no key may fail. The separator comes last so that rows leaving
// it out get the point.
struct SequenceRow {
    std::string keys;
    std::string display;
    std::vector<std::string> errors;
    char separator = '.';
};

// Operators work from left to right, so 2 + 3 * 4 is 20. Results are shown as whole numbers with
// halves going away from zero: 10 / 4 gives 3 and -7 / 2 gives -4. A number that was just typed
// keeps its fraction, since equals without a pending operation leaves "0.5" alone.
TEST(Calculator, KeySequences) {
    // An operator right after another uses the shown number as operand: "5 + + =" goes 5, 10, 20.
    // Seven significant digits are shown, so 12345678 becomes 1.234568E7; read back as 12345680,
    // it leaves 2 after 12345678 is subtracted. A second decimal point is accepted while typing
    // and fails once the text is read.
    const SequenceRow rows[] = {
        // entry
        {"7", "7", {}},
        {"0 0 7", "7", {}},
        {".", "0.", {}},
        {". 5", "0.5", {}},
        {"0 . 0 5", "0.05", {}},
        {"1 . .", "1..", {}},
        {"5 + .", "0.", {}},
        {"1 2 CE 3", "3", {}},
        {"5 + 3 CE 4 =", "9", {}},
        {"5 + 3 C 4 =", "4", {}},
        {"5 + CE =", "5", {}},
        {"1 2 3 + 4 C =", "0", {}},
        // evaluation
        {"2 + 3 +", "5", {}},
        {"2 + 3 + 4 =", "9", {}},
        {"2 + 3 * 4 =", "20", {}},
        {"1 2 + 3 =", "15", {}},
        {"1 0 / 4 =", "3", {}},
        {"7 / 2 =", "4", {}},
        {"1 / 3 =", "0", {}},
        {"2 / 3 =", "1", {}},
        {"0 - 7 /", "-7", {}},
        {"0 - 7 / 2 =", "-4", {}},
        {"0 - 0 . 3 =", "0", {}},
        {"0 . 1 + 0 . 2 =", "0", {}},
        {"2 . 5 + 2 . 5 =", "5", {}},
        {"5 + +", "10", {}},
        {"5 + + =", "20", {}},
        {"5 * *", "25", {}},
        {"5 + - 3 =", "7", {}},
        {"2 + 3 = =", "5", {}},
        {"0 . 5 =", "0.5", {}},
        {"0 . 5 = + 1 =", "2", {}},
        {"2 + 3 = 4", "4", {}},
        {"2 + 3 = * 4 =", "20", {}},
        {"9 9 9 9 9 9 9 + 1 =", "1E7", {}},
        {"1 2 3 4 5 6 7 8 + 1 =", "1.234568E7", {}},
        // the total is the value of the shown text, not the exact result
        {"1 2 3 4 5 6 7 8 + 0 = - 1 2 3 4 5 6 7 8 =", "2", {}},
        {"1 6 7 7 7 2 1 7 + 0 =", "1.677722E7", {}},
        // failures, and the keys after them
        {"5 / 0 =", "0", {"Floating point division by zero"}},
        {"5 / 0 = 2 =", "3", {"Floating point division by zero"}},
        {"0 / 0 =", "0", {"Invalid floating point operation"}},
        {"1 . 2 . 3 +", "1.2.3", {"'1.2.3'" + kNotFloat}},
        {"1 . 2 . 3 + CE 4 =", "4", {"'1.2.3'" + kNotFloat}},
        {k1E20 + "* " + k1E20 + "=", "1E40", {"Floating point overflow"}},
        {k1E20 + "* " + k1E20 + "= C 2 =", "2", {"Floating point overflow"}},
        // a comma separator: the decimal key writes it, so typed fractions read back
        {".", "0,", {}, ','},
        {"1 . 5", "1,5", {}, ','},
        {"1 . 5 + 1 =", "3", {}, ','},
        {"2 . 5 + 2 . 5 =", "5", {}, ','},
        {"0 . 5 =", "0,5", {}, ','},
        {"1 . 2 . 3 +", "1,2,3", {"'1,2,3'" + kNotFloat}, ','},
        {"1 2 3 4 5 6 7 8 + 1 =", "1,234568E7", {}, ','},
        {"1 2 3 4 5 6 7 8 + 0 = - 1 2 3 4 5 6 7 8 =", "2", {}, ','},
    };
    for (const auto& row : rows) {
        Calculator calculator;
        // The caption "." stands for the decimal key, not for a character, so comma rows still
        // write "." and expect "," in the display.
        calculator.setSeparator(row.separator);
        calculator.reset();
        const auto errors = replay(calculator, row.keys);
        // Checked for failing rows too: 1E20 * 1E20 reports an overflow, yet 1E40 is already in
        // the display.
        EXPECT_EQ(calculator.display(), row.display) << row.keys;
        EXPECT_EQ(errors, row.errors) << row.keys;
    }
}

// stateOf() and the expected rows fill this by position, so the order of members matters. The
// floats are compared exactly, which works because the expected values are small whole numbers or
// 1e20f.
struct State {
    int32_t operation;
    float total;
    float operand;
    bool newEntry;
    std::string display;
    bool operator==(const State&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of State.
// Without it a mismatch would be printed as raw bytes.
void PrintTo(const State& s, std::ostream* os) {
    *os << "{operation " << s.operation << ", total " << s.total << ", operand " << s.operand
        << ", newEntry " << s.newEntry << ", display \"" << s.display << "\"}";
}

State stateOf(const Calculator& c) {
    return {c.operation(), c.total(), c.operand(), c.newEntry(), c.display()};
}

struct FailureRow {
    const char* what;
    std::string setup; // keys that must go through without an error
    std::string failingKey;
    std::string error;
    State after;
};

// A failing key keeps what its earlier steps changed and does nothing after the failure.
// "3 + 4 =" leaves total 7 and operand 4, so untouched values show.
TEST(Calculator, WhatEachFailureLeavesBehind) {
    // The rows show the order of steps. In "5 / 0 +" the operand is already 0 when the division
    // fails, so the operator stays opDivide. In "1.2.3 -" nothing is pending, so opSubtract is
    // stored first and then the read into total fails, leaving 7.
    const FailureRow rows[] = {
        {"operator, reading in Action",
         "3 + 4 = 5 + 1 . .",
         "+",
         "'1..'" + kNotFloat,
         {opAdd, 5, 4, false, "1.."}},
        {"operator, storing in Action",
         "3 + 4 = 5 + " + k1E39,
         "*",
         "Floating point overflow",
         {opAdd, 5, 4, false, "1" + std::string(39, '0')}},
        {"operator, arithmetic in Action",
         "3 + 4 = 5 / 0",
         "+",
         "Floating point division by zero",
         {opDivide, 5, 0, false, "0"}},
        {"operator, reading into total",
         "3 + 4 = 1 . 2 . 3",
         "-",
         "'1.2.3'" + kNotFloat,
         {opSubtract, 7, 4, false, "1.2.3"}},
        {"operator, result beyond float",
         k1E20 + "* " + k1E20,
         "+",
         "Floating point overflow",
         {opAdd, 1e20f, 1e20f, false, "1E40"}},
        {"equals, first read",
         "3 + 4 = 5 + 1 . .",
         "=",
         "'1..'" + kNotFloat,
         {opAdd, 5, 4, false, "1.."}},
        {"equals, first read too large",
         "3 + 4 = 5 + " + k1E39,
         "=",
         "Floating point overflow",
         {opAdd, 5, 4, false, "1" + std::string(39, '0')}},
        {"equals, arithmetic",
         "3 + 4 = 5 / 0",
         "=",
         "Floating point division by zero",
         {opDivide, 5, 0, false, "0"}},
        {"equals, 0 / 0",
         "3 + 4 = 0 / 0",
         "=",
         "Invalid floating point operation",
         {opDivide, 0, 0, false, "0"}},
        {"equals, reading the result",
         k1E20 + "* " + k1E20,
         "=",
         "Floating point overflow",
         {opMultiply, 1e20f, 1e20f, false, "1E40"}},
    };
    for (const auto& row : rows) {
        Calculator calculator;
        calculator.reset();
        // An error during the setup ends the test, because the state compared below would then say
        // nothing about the failing key.
        ASSERT_EQ(replay(calculator, row.setup), std::vector<std::string>{}) << row.what;
        EXPECT_EQ(replay(calculator, row.failingKey), std::vector<std::string>{row.error})
            << row.what;
        EXPECT_EQ(stateOf(calculator), row.after) << row.what;
    }
}

// newEntry is false from the start, so a first digit replaces the "0" because of the text, not
// because of the flag.
TEST(Calculator, StartsEmpty) {
    Calculator calculator;
    EXPECT_EQ(stateOf(calculator), (State{opNone, 0, 0, false, "0"}));
    EXPECT_EQ(calculator.separator(), '.');
}

TEST(Calculator, PriceInTheDisplayIsLikeATypedNumber) {
    Calculator calculator;
    calculator.setDisplay("240");
    EXPECT_EQ(stateOf(calculator), (State{opNone, 0, 0, false, "240"}));
    // The flag is still false, so the digit is appended to the price.
    calculator.digit(5);
    EXPECT_EQ(calculator.display(), "2405");

    replay(calculator, "+");
    // setDisplay() changes the text and leaves newEntry set by the operator; equals still takes
    // the 60 as operand, 2405 + 60.
    calculator.setDisplay("60");
    EXPECT_TRUE(calculator.newEntry());
    EXPECT_EQ(replay(calculator, "="), std::vector<std::string>{});
    EXPECT_EQ(calculator.display(), "2465");

    calculator.setDisplay("100");
    calculator.digit(7);
    EXPECT_EQ(calculator.display(), "7") << "after equals a digit starts a new number";
}

// The window runs Action and the rest of an operator key as two calls.
TEST(Calculator, ActionAloneTouchesOnlyOperandAndDisplay) {
    Calculator calculator;
    replay(calculator, "5 + 3");
    // Reads 3 into operand and writes 8 to the display. The total is still 5 until takeOperator()
    // reads the display, so the two calls must come in this order.
    calculator.action();
    EXPECT_EQ(stateOf(calculator), (State{opAdd, 5, 3, false, "8"}));
    calculator.takeOperator(opMultiply);
    EXPECT_EQ(stateOf(calculator), (State{opMultiply, 8, 3, true, "8"}));

    Calculator idle;
    // "1.." can't be read as a number, so a read would show up as an exception.
    idle.setDisplay("1..");
    EXPECT_NO_THROW(idle.action()) << "nothing pending: the display is not read";
}

// After reset() newEntry is false while "5" stays shown, so the 3 is appended; equals then has
// nothing to work out and leaves "53".
TEST(Calculator, ResetDropsThePendingOperationOnly) {
    Calculator calculator;
    replay(calculator, "5 +");
    calculator.reset();
    EXPECT_EQ(stateOf(calculator), (State{opNone, 5, 0, false, "5"}));
    replay(calculator, "3 =");
    EXPECT_EQ(calculator.display(), "53");
}

// Tests the values just outside 0 to 9; the display must be untouched after the throw.
TEST(Calculator, RejectsANonDigit) {
    Calculator calculator;
    EXPECT_THROW(calculator.digit(10), std::invalid_argument);
    EXPECT_THROW(calculator.digit(-1), std::invalid_argument);
    EXPECT_EQ(calculator.display(), "0");
}

} // namespace
} // namespace quillon
