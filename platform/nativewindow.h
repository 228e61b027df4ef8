#pragma once

#include <QPoint>
#include <optional>

class QWidget;

namespace quillon {

// What the window system itself does for a window's move, one file per system:
// window_x11.cpp where the program is built for X11, window_qt.cpp where the toolkit's
// own requests are all there is. window.cpp builds the moves on these.

// Whether the left button is held now, where the window system can tell.
std::optional<bool> leftButtonHeld(const QWidget* window);

// Hands the window to the window system's interactive move from the press at
// `pressedAt` (global); false where it runs none, and the program moves the window.
bool startSystemMove(QWidget* window, QPoint pressedAt);

} // namespace quillon
