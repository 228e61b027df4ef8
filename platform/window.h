#pragma once

#include <QPoint>
#include <functional>

class QWidget;

namespace quillon {

// Stay-on-top style of a top-level window. A shown window is switched in place:
// neither hidden nor moved.
void setStayOnTop(QWidget* window, bool on);
bool staysOnTop(const QWidget* window);

// Hands the window to the window system's own interactive move, as a press on a
// system caption bar does. Without a window manager that offers it, the window
// follows the pointer until the left button is released, and ends where the release
// puts it, however late the motions before it arrive. `pressedAt` is the global
// position of the press that starts the move, as its event gives it. `ended` runs
// when the move is over and again when the window system places the window after it,
// until the next press or key.
void startWindowMove(QWidget* window, QPoint pressedAt, std::function<void()> ended = {});

// Gives a shown window the keyboard: when it first appears, and when a box or dialog
// that opened over it closes. A window manager would do so; without one nothing does,
// and the keys would go nowhere.
void giveKeyboardTo(QWidget* window);

// Sends the requests the toolkit has queued for the window system now rather than when
// the event loop next runs: a map goes out at once, and the window manager places and
// maps the window while the program still gets its first picture ready.
void sendWindowRequests();

// Tooltips of all controls of a window follow the window's hint display.
void setHintsShown(QWidget* window, bool on);
bool hintsShown(const QWidget* window);

} // namespace quillon
