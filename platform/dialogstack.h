#pragma once

class QWidget;

namespace quillon {

// Keeps the program's dialogs and boxes (its own, and the system's save dialog) above its
// windows that stay on top, such as the price tape, from now on. Where a window manager
// stacks a dialog with the window that owns it, there is nothing to do. Once, on the GUI
// thread, after the application object exists.
void keepDialogsAboveOwnWindows();

// Shows a window that stays on top beside the main one, without the keys, so that the
// dialogs above can stand over it. Under Wine a window that was never the active one is
// drawn by the X server over every window the window manager stacks, dialogs included:
// there it is the active one for a moment when it first shows, and whoever shows it gives
// the keys back.
void showUnderDialogs(QWidget* window);

} // namespace quillon
