#include "ui/keypad.h"

#include "ui/main.h"

#include <QKeySequence>
#include <algorithm>
#include <iterator>

namespace quillon {

namespace {
using K = Calculator::Key;

// Rows at tops 23, 39, 55 and 71; columns at lefts 5, 22, 39, 56 and 75. Backspace is
// C and Enter is equals; no key types CE.
const KeypadKey kKeypad[] = {
    {&TfrmMain::btn7, "btn7", K::D7, '7', 0, "7", "", nullptr, {5, 23, 15, 14}, 8, 2},
    {&TfrmMain::btn8, "btn8", K::D8, '8', 0, "8", "", nullptr, {22, 23, 15, 14}, 8, 2},
    {&TfrmMain::btn9, "btn9", K::D9, '9', 0, "9", "", nullptr, {39, 23, 15, 14}, 8, 2},
    {&TfrmMain::btnDivide,
     "btnDivide",
     K::Divide,
     '/',
     0,
     "/",
     "Divide",
     nullptr,
     {56, 23, 15, 14},
     8,
     2},
    {&TfrmMain::btnCancel,
     "btnCancel",
     K::Cancel,
     0,
     Qt::Key_Backspace,
     "C",
     "Reset Quillon",
     nullptr,
     {75, 23, 20, 14},
     9,
     3},
    {&TfrmMain::btn4, "btn4", K::D4, '4', 0, "4", "", nullptr, {5, 39, 15, 14}, 8, 2},
    {&TfrmMain::btn5, "btn5", K::D5, '5', 0, "5", "", nullptr, {22, 39, 15, 14}, 8, 2},
    {&TfrmMain::btn6, "btn6", K::D6, '6', 0, "6", "", nullptr, {39, 39, 15, 14}, 8, 2},
    {&TfrmMain::btnMultiply,
     "btnMultiply",
     K::Multiply,
     '*',
     0,
     "*",
     "Multiply",
     nullptr,
     {56, 39, 15, 14},
     0,
     2},
    {&TfrmMain::btnCancelEntry,
     "btnCancelEntry",
     K::CancelEntry,
     0,
     0,
     "CE",
     "Cancel Entry (clear the display of the last entry only)",
     nullptr,
     {75, 39, 20, 14},
     9,
     0},
    {&TfrmMain::btn1, "btn1", K::D1, '1', 0, "1", "", nullptr, {5, 55, 15, 14}, 8, 2},
    {&TfrmMain::btn2, "btn2", K::D2, '2', 0, "2", "", nullptr, {22, 55, 15, 14}, 8, 2},
    {&TfrmMain::btn3, "btn3", K::D3, '3', 0, "3", "", nullptr, {39, 55, 15, 14}, 8, 2},
    {&TfrmMain::btnSubtract,
     "btnSubtract",
     K::Subtract,
     '-',
     0,
     "",
     "Subtract",
     nullptr,
     {56, 55, 15, 14},
     0,
     4},
    {&TfrmMain::btnEquals,
     "btnEquals",
     K::Equals,
     0,
     Qt::Key_Return,
     "=",
     "Equals",
     nullptr,
     {75, 55, 20, 30},
     0,
     -1},
    {&TfrmMain::btn0, "btn0", K::D0, '0', 0, "0", "", nullptr, {5, 71, 15, 14}, 8, 2},
    {&TfrmMain::btnDecimal,
     "btnDecimal",
     K::Decimal,
     '.',
     0,
     ".",
     "",
     "Decimal point",
     {22, 71, 15, 14},
     8,
     2},
    {&TfrmMain::btnHideShow,
     "btnHideShow",
     std::nullopt,
     0,
     0,
     "F",
     "",
     "Fold",
     {39, 71, 15, 14},
     8,
     2},
    {&TfrmMain::btnAdd, "btnAdd", K::Add, '+', 0, "", "Add", nullptr, {56, 71, 15, 14}, 0, -1},
};

template <class P> const KeypadKey* find(P&& matches) {
    const auto row = std::find_if(std::begin(kKeypad), std::end(kKeypad), matches);
    return row == std::end(kKeypad) ? nullptr : row;
}
} // namespace

std::span<const KeypadKey> keypad() {
    return kKeypad;
}

const KeypadKey* keyTyped(char typed) {
    if (typed == 0)
        return nullptr;
    return find([typed](const KeypadKey& row) { return row.typed == typed; });
}

const KeypadKey* keyPressed(int keyCode) {
    // The keypad's Enter is Enter too.
    if (keyCode == Qt::Key_Enter)
        keyCode = Qt::Key_Return;
    if (keyCode == 0)
        return nullptr;
    return find([keyCode](const KeypadKey& row) { return row.keyCode == keyCode; });
}

const KeypadKey& keyOf(Calculator::Key key) {
    return *find([key](const KeypadKey& row) { return row.key == key; });
}

namespace {
const ChoiceKey kChoiceKeys[] = {
    {&TfrmMain::btnArmour, Qt::Key_A}, {&TfrmMain::btnShield, Qt::Key_S},
    {&TfrmMain::btnWeapon, Qt::Key_W}, {&TfrmMain::btnHQ, Qt::Key_H},
    {&TfrmMain::btnMQ, Qt::Key_M},     {&TfrmMain::btnLQ, Qt::Key_L},
};
} // namespace

std::span<const ChoiceKey> choiceKeys() {
    return kChoiceKeys;
}

const ChoiceKey* choicePressed(int keyCode, Qt::KeyboardModifiers modifiers) {
    if ((modifiers & ~Qt::KeypadModifier) != Qt::AltModifier)
        return nullptr;
    const auto row = std::find_if(std::begin(kChoiceKeys), std::end(kChoiceKeys),
                                  [keyCode](const ChoiceKey& r) { return r.letter == keyCode; });
    return row == std::end(kChoiceKeys) ? nullptr : row;
}

QString choiceKeyName(const ChoiceKey& row) {
    return QKeySequence(Qt::ALT | Qt::Key(row.letter)).toString(QKeySequence::NativeText);
}

} // namespace quillon
