#pragma once

#include <functional>

class QObject;
class QWidget;

namespace quillon {

// Whether the window system shows a top-level window: shown by the program, mapped, and
// not taken off the screen since (minimised by a window manager, say). A request to
// minimise that nothing carries out, as without a window manager, leaves it on screen,
// whatever the toolkit's own state says.
bool onScreen(const QWidget* window);

// Whether the window is minimised as the user sees it: asked to be, and off the screen.
bool minimisedOffScreen(const QWidget* window);

// Calls `changed` each time onScreen(window) changes: when the program shows or hides
// the window, and when the window system maps or unmaps it. Ends with `context`.
void watchOnScreen(QWidget* window, QObject* context, std::function<void()> changed);

} // namespace quillon
