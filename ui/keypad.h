#pragma once

#include "core/calculator.h"
#include "core/items.h"

#include <QRect>
#include <QString>
#include <cstddef>
#include <optional>
#include <span>
#include <variant>

namespace quillon {

// One button of the main window's keypad. The table of them is the only place that
// ties a button to its calculator key and to what types it: clicks, typed keys, pasted
// numbers and the names screen readers use all read it. The window keeps each button
// at its row's index.
struct KeypadKey {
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

inline constexpr std::size_t kKeypadKeys = 19;
// Every keypad button, in the order the window makes them.
std::span<const KeypadKey, kKeypadKeys> keypad();
// A row's place in keypad().
std::size_t keypadIndex(const KeypadKey& row);
// The button row of a calculator key.
const KeypadKey& keyOf(Calculator::Key key);
// The one button that is no calculator key: it folds and unfolds the item panel.
const KeypadKey& foldKey();

// A kind or quality button and the letter that presses it with Alt, whatever the Keys
// option and wherever the focus is: the keyboard's way to every button the Tab key
// cannot reach.
struct ChoiceKey {
    std::variant<ItemKind, Quality> button;
    int letter; // the Qt key
};
std::span<const ChoiceKey> choiceKeys();
// The key's name as screen readers and the help name it: "Alt+A".
QString choiceKeyName(const ChoiceKey& row);

// What a key press asks of the main window, found in one look-up: F1 the options, Alt
// and a letter a kind or quality button, and a keypad key by its Qt key (Pressed) or by
// the character it types (Typed).
struct KeyCommand {
    enum class Kind { None, Options, Choice, Pressed, Typed };
    Kind kind = Kind::None;
    const KeypadKey* row = nullptr;    // Pressed and Typed
    const ChoiceKey* choice = nullptr; // Choice
};
// `typed` is the press's one character, 0 for none; the user's decimal `separator` types
// the decimal key as "." does.
KeyCommand keyCommand(int keyCode, Qt::KeyboardModifiers modifiers, char typed, char separator);

} // namespace quillon
