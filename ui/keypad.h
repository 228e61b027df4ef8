#pragma once

#include "core/calculator.h"

#include <QRect>
#include <QString>
#include <optional>
#include <span>

namespace quillon {

class SpeedButton;
class TfrmMain;

// One button of the main window's keypad. The table of them is the only place that
// ties a button to its calculator key and to what types it: clicks, typed keys, pasted
// numbers and the names screen readers use all read it.
struct KeypadKey {
    SpeedButton* TfrmMain::*button;
    const char* name;
    std::optional<Calculator::Key> key; // none: the button is no calculator key
    char typed;                         // the character that presses it; 0: none
    int keyCode;                        // the Qt key that presses it; 0: none
    const char* caption;                // empty for a glyph key
    const char* hint;
    const char* accessible; // what screen readers call it; null: its hint, or its caption
    QRect geometry;
    int fontPx; // 0: the window's font
    int margin; // -1: centred
};

// Every keypad button, in the order the window makes them.
std::span<const KeypadKey> keypad();
// The key a typed character or a pressed Qt key stands for; null when none does.
const KeypadKey* keyTyped(char typed);
const KeypadKey* keyPressed(int keyCode);
// The button row of a calculator key.
const KeypadKey& keyOf(Calculator::Key key);

// A kind or quality button and the letter that presses it with Alt, whatever the Keys
// option and wherever the focus is: the keyboard's way to every button the Tab key
// cannot reach.
struct ChoiceKey {
    SpeedButton* TfrmMain::*button;
    int letter; // the Qt key
};
std::span<const ChoiceKey> choiceKeys();
// The row a key with its modifiers presses; null when none does.
const ChoiceKey* choicePressed(int keyCode, Qt::KeyboardModifiers modifiers);
// The key's name as screen readers and the help name it: "Alt+A".
QString choiceKeyName(const ChoiceKey& row);

} // namespace quillon
