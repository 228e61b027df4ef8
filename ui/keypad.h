#pragma once

#include "core/calculator.h"

#include <QRect>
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

} // namespace quillon
