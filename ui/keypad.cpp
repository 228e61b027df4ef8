/*
 * Keeps the keypad's buttons and the Alt letters in two constant tables and answers every look-up
 * from them. The rows handed out are references or pointers into these tables, not copies, so they
 * stay valid while the program runs and a row's address also gives its index. keyCommand turns one
 * key press into one command by asking in a fixed order: F1, then the Alt letters, then the keypad
 * table.
 */
#include "ui/keypad.h"

#include <QKeySequence>
#include <algorithm>
#include <iterator>

namespace quillon {

namespace {
using K = Calculator::Key;

// Rows at tops 23, 39, 55 and 71; columns at lefts 5, 22, 39, 56 and 75. Backspace is
// C and Enter is equals; no key types CE.
const KeypadKey kKeypad[] = {
    {"btn7", K::D7, '7', 0, "7", "", nullptr, {5, 23, 15, 14}, 8, 2},
    {"btn8", K::D8, '8', 0, "8", "", nullptr, {22, 23, 15, 14}, 8, 2},
    {"btn9", K::D9, '9', 0, "9", "", nullptr, {39, 23, 15, 14}, 8, 2},
    {"btnDivide", K::Divide, '/', 0, "/", "Divide", nullptr, {56, 23, 15, 14}, 8, 2},
    {"btnCancel",
     K::Cancel,
     0,
     Qt::Key_Backspace,
     "C",
     "Reset Quillon",
     nullptr,
     {75, 23, 20, 14},
     9,
     3},
    {"btn4", K::D4, '4', 0, "4", "", nullptr, {5, 39, 15, 14}, 8, 2},
    {"btn5", K::D5, '5', 0, "5", "", nullptr, {22, 39, 15, 14}, 8, 2},
    {"btn6", K::D6, '6', 0, "6", "", nullptr, {39, 39, 15, 14}, 8, 2},
    {"btnMultiply", K::Multiply, '*', 0, "*", "Multiply", nullptr, {56, 39, 15, 14}, 0, 2},
    {"btnCancelEntry",
     K::CancelEntry,
     0,
     0,
     "CE",
     "Cancel Entry (clear the display of the last entry only)",
     nullptr,
     {75, 39, 20, 14},
     9,
     0},
    {"btn1", K::D1, '1', 0, "1", "", nullptr, {5, 55, 15, 14}, 8, 2},
    {"btn2", K::D2, '2', 0, "2", "", nullptr, {22, 55, 15, 14}, 8, 2},
    {"btn3", K::D3, '3', 0, "3", "", nullptr, {39, 55, 15, 14}, 8, 2},
    {"btnSubtract", K::Subtract, '-', 0, "", "Subtract", nullptr, {56, 55, 15, 14}, 0, 4},
    {"btnEquals", K::Equals, 0, Qt::Key_Return, "=", "Equals", nullptr, {75, 55, 20, 30}, 0, -1},
    {"btn0", K::D0, '0', 0, "0", "", nullptr, {5, 71, 15, 14}, 8, 2},
    {"btnDecimal", K::Decimal, '.', 0, ".", "", "Decimal point", {22, 71, 15, 14}, 8, 2},
    {"btnHideShow", std::nullopt, 0, 0, "F", "", "Fold", {39, 71, 15, 14}, 8, 2},
    {"btnAdd", K::Add, '+', 0, "", "Add", nullptr, {56, 71, 15, 14}, 0, -1},
};

static_assert(std::size(kKeypad) == kKeypadKeys);

// The match is dereferenced without a test for the end of the table, so ask only for something
// that a row holds.
template <class P> const KeypadKey& find(P&& matches) {
    return *std::find_if(std::begin(kKeypad), std::end(kKeypad), matches);
}

const ChoiceKey kChoiceKeys[] = {
    {ItemKind::Armour, Qt::Key_A}, {ItemKind::Shield, Qt::Key_S}, {ItemKind::Weapon, Qt::Key_W},
    {Quality::High, Qt::Key_H},    {Quality::Medium, Qt::Key_M},  {Quality::Low, Qt::Key_L},
};

// Alt must be the only modifier, the keypad flag aside: Alt+A finds Armour, while Alt+Shift+A
// finds nothing and keyCommand goes on to the keypad table.
const ChoiceKey* choicePressed(int keyCode, Qt::KeyboardModifiers modifiers) {
    if ((modifiers & ~Qt::KeypadModifier) != Qt::AltModifier)
        return nullptr;
    const auto row = std::find_if(std::begin(kChoiceKeys), std::end(kChoiceKeys),
                                  [keyCode](const ChoiceKey& r) { return r.letter == keyCode; });
    return row == std::end(kChoiceKeys) ? nullptr : row;
}
} // namespace

std::span<const KeypadKey, kKeypadKeys> keypad() {
    return kKeypad;
}

// Subtracts addresses, so `row` must be a row of the table itself and not a copy of one. The row
// of btnCancel, the fifth, gives 4.
std::size_t keypadIndex(const KeypadKey& row) {
    return static_cast<std::size_t>(&row - std::begin(kKeypad));
}

const KeypadKey& keyOf(Calculator::Key key) {
    return find([key](const KeypadKey& row) { return row.key == key; });
}

const KeypadKey& foldKey() {
    // Looks for the row whose key is empty, which is not the same as a key whose enumerator is 0.
    return find([](const KeypadKey& row) { return !row.key; });
}

std::span<const ChoiceKey> choiceKeys() {
    return kChoiceKeys;
}

QString choiceKeyName(const ChoiceKey& row) {
    return QKeySequence(Qt::ALT | Qt::Key(row.letter)).toString(QKeySequence::NativeText);
}

KeyCommand keyCommand(int keyCode, Qt::KeyboardModifiers modifiers, char typed, char separator) {
    if (keyCode == Qt::Key_F1)
        return {KeyCommand::Kind::Options};
    if (const ChoiceKey* choice = choicePressed(keyCode, modifiers))
        return {KeyCommand::Kind::Choice, nullptr, choice};
    // The keypad's Enter is Enter too.
    if (keyCode == Qt::Key_Enter)
        keyCode = Qt::Key_Return;
    // One pass: a Qt key the table names wins over the character it types.
    const KeypadKey* typedRow = nullptr;
    for (const KeypadKey& row : kKeypad) {
        // Most rows have 0 here, so a press with key code 0 would otherwise match btn7 at once.
        if (keyCode != 0 && row.keyCode == keyCode)
            return {KeyCommand::Kind::Pressed, &row};
        // Only the first match is kept, and the loop runs on in case a later row names the Qt key.
        // With ',' as separator, ',' finds btnDecimal by its calculator key and '.' still finds it
        // by its own character.
        if (!typedRow && typed != 0 &&
            (typed == separator ? row.key == Calculator::Key::Decimal : row.typed == typed))
            typedRow = &row;
    }
    if (typedRow)
        return {KeyCommand::Kind::Typed, typedRow};
    return {};
}

} // namespace quillon
