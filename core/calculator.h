#pragma once

#include "core/numbers.h"

#include <cstdint>
#include <string>
#include <utility>

namespace quillon {

// Told what each calculator step did, after it did it; digit and decimal entry are not
// steps. A step that fails reports only its message.
class CalculatorListener {
public:
    virtual ~CalculatorListener() = default;
    // An operator key with nothing pending: the number shown became the running total.
    virtual void started(const std::string& number) = 0;
    // The pending operation took the number shown as its operand.
    virtual void applied(Operation op, const std::string& number) = 0;
    // Equals finished with this display text.
    virtual void equalled(const std::string& result) = 0;
    virtual void cancelled() = 0;
    virtual void entryCancelled() = 0;
    virtual void failed(const std::string& message) = 0;
};

// The four-function engine behind the main window: the display text and the state the
// keys work on. It knows nothing of widgets; the window forwards keys and shows display().
// A key that throws Error leaves every change made before the failing step in place.
class Calculator {
public:
    // The keys. press() is the one entry: the window sends every click and typed key
    // through it, and the tests replay key sequences the same way.
    enum class Key {
        D0,
        D1,
        D2,
        D3,
        D4,
        D5,
        D6,
        D7,
        D8,
        D9,
        Decimal,
        Divide,
        Multiply,
        Subtract,
        Add,
        Equals,
        Cancel,
        CancelEntry
    };

    // Digit and decimal keys: a display of exactly "0", or newEntry, is replaced ("d",
    // "0" and the separator); any other display is extended ("d", the separator).
    void digit(int d);
    void decimal();
    // CE: display "0", nothing else changes.
    void cancelEntry();
    // C: newEntry false, nothing pending, display "0"; total and operand stay.
    void cancel();
    // Applies the pending operation to the display; nothing when none is pending.
    void action();
    // The operator key's steps after action(): op becomes pending and the display's value
    // the total; the next digit starts a new number.
    void takeOperator(Operation op);
    // A whole operator key: action() then takeOperator(op).
    void operatorKey(Operation op);
    void equals();
    // The state of a newly created window: nothing pending, the next digit extends.
    void reset();
    void press(Key key);

    // Replaces the display text without touching the state (prices are written this way).
    void setDisplay(std::string text) { display_ = std::move(text); }
    void setSeparator(char separator) { separator_ = separator; }
    // One listener at most; null for none.
    void setListener(CalculatorListener* listener) { listener_ = listener; }

    const std::string& display() const { return display_; }
    int32_t operation() const { return operation_; }
    float total() const { return total_; }
    float operand() const { return operand_; }
    bool newEntry() const { return newEntry_; }
    char separator() const { return separator_; }

private:
    void step(Key key);
    void enter(const char* replacement, const char* appended);
    float displayValue() const;

    int32_t operation_ = opNone;
    float total_ = 0.0f;
    float operand_ = 0.0f;
    bool newEntry_ = false;
    std::string display_ = "0";
    char separator_ = '.';
    CalculatorListener* listener_ = nullptr;
};

} // namespace quillon
