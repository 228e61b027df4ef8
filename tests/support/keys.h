#pragma once

#include <Qt>

class QWidget;

namespace quillon::test {

// Presses and releases a key as the window system delivers it: to the window that has
// the keyboard focus, whose focused control (or open popup) receives it. Returns false
// when no window has the focus, so a test can stop instead of typing into nothing.
[[nodiscard]] bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The control that a window system's next key would reach, for test messages: the
// focused widget's name, or its owner's name when it is the focus proxy of a compound
// control such as a page control's tab bar.
QWidget* focusedControl();

} // namespace quillon::test
