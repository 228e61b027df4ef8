#pragma once

#include <Qt>

class QWidget;
class QWindow;

namespace quillon::test {

// Presses and releases a key as the window system delivers it: to the window that has
// the keyboard focus, whose focused control (or open popup) receives it. Returns false
// when no window has the focus, so a test can stop instead of typing into nothing.
[[nodiscard]] bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Types the characters as key presses, delivered the same way to `window`, or to the
// window that has the focus when none is given; "\r" is Enter and "\t" Tab. Returns false
// when there is no such window.
[[nodiscard]] bool typeKeys(const char* chars, QWindow* window = nullptr);

// The Menu key as a window system delivers it: the key to the window that has the
// focus, then that window's request for a context menu from the keyboard, which reaches
// its focused control. Returns false when no window has the focus.
[[nodiscard]] bool pressMenuKey();

// The control that a window system's next key would reach, for test messages: the
// focused widget's name, or its owner's name when it is the focus proxy of a compound
// control such as a page control's tab bar.
QWidget* focusedControl();

} // namespace quillon::test
