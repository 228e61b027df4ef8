/*
 * Runs a chain calculator whose working value is the display text itself. Typing edits that text;
 * an operator or equals key reads it as a float, applies the pending operation to the running
 * total, writes the rounded result back and reads that text again as the next total. A chain
 * therefore goes on from what is shown: 7 / 2 + shows 4, and 4 is the new total.
 */
#include "core/calculator.h"

#include "core/error.h"

#include <stdexcept>

namespace quillon {

void Calculator::enter(const char* replacement, const char* appended) {
    if (newEntry_ || display_ == "0") {
        display_ = replacement;
        newEntry_ = false;
    } else {
        display_ += appended;
    }
}

void Calculator::digit(int d) {
    if (d < 0 || d > 9)
        throw std::invalid_argument("Calculator::digit: not a digit");
    const char text[2] = {char('0' + d), '\0'};
    enter(text, text);
}

// The user's separator, the one the display is read with, so a typed fraction reads back.
void Calculator::decimal() {
    const char separator[2] = {separator_, '\0'};
    const char started[3] = {'0', separator_, '\0'};
    enter(started, separator);
}

void Calculator::cancelEntry() {
    display_ = "0";
    if (listener_)
        listener_->entryCancelled();
}

void Calculator::cancel() {
    newEntry_ = false;
    operation_ = opNone;
    display_ = "0";
    if (listener_)
        listener_->cancelled();
}

float Calculator::displayValue() const {
    return storeFloat(readDisplay(display_, separator_));
}

void Calculator::action() {
    if (operation_ == opNone)
        return;
    // The operand and a copy of the old text are taken before the display is overwritten, because
    // the listener gets the text the operand came from. If compute throws, as on division by zero,
    // the display and the pending operation are still the old ones.
    operand_ = displayValue();
    const std::string taken = display_;
    display_ = formatResult(compute(Operation(operation_), total_, operand_), separator_);
    if (listener_)
        listener_->applied(Operation(operation_), taken);
}

void Calculator::takeOperator(Operation op) {
    // Must be read before operation_ is overwritten. In a chain action() leaves the old operation
    // set, so only the first operator reports started.
    const bool starts = operation_ == opNone;
    operation_ = op;
    total_ = displayValue();
    newEntry_ = true;
    if (starts && listener_)
        listener_->started(display_);
}

void Calculator::operatorKey(Operation op) {
    // A repeated operator takes the shown number as its operand again: 5 + + shows 10.
    action();
    takeOperator(op);
}

void Calculator::equals() {
    operand_ = displayValue();
    if (operation_ != opNone) {
        const std::string taken = display_;
        display_ = formatResult(compute(Operation(operation_), total_, operand_), separator_);
        if (listener_)
            listener_->applied(Operation(operation_), taken);
    }
    // Also runs with nothing pending, so 5 = makes 5 the total.
    total_ = displayValue();
    newEntry_ = true;
    operation_ = opNone;
    if (listener_)
        listener_->equalled(display_);
}

void Calculator::reset() {
    newEntry_ = false;
    operation_ = opNone;
}

void Calculator::press(Key key) {
    try {
        step(key);
    } catch (const Error& e) {
        if (listener_)
            listener_->failed(e.what());
        throw;
    }
}

void Calculator::step(Key key) {
    switch (key) {
    case Key::Decimal:
        return decimal();
    case Key::Divide:
        return operatorKey(opDivide);
    case Key::Multiply:
        return operatorKey(opMultiply);
    case Key::Subtract:
        return operatorKey(opSubtract);
    case Key::Add:
        return operatorKey(opAdd);
    case Key::Equals:
        return equals();
    case Key::Cancel:
        return cancel();
    case Key::CancelEntry:
        return cancelEntry();
    case Key::D0:
    case Key::D1:
    case Key::D2:
    case Key::D3:
    case Key::D4:
    case Key::D5:
    case Key::D6:
    case Key::D7:
    case Key::D8:
    case Key::D9:
        // D0 to D9 must stay consecutive in Key: the distance from D0 is the digit, so D7 gives 7.
        return digit(int(key) - int(Key::D0));
    }
}

} // namespace quillon
