#include "platform/dialogstack.h"

#include <QWidget>

namespace quillon {

// The window manager keeps a dialog in the layer of the window it belongs to.
void keepDialogsAboveOwnWindows() {}

void showUnderDialogs(QWidget* window) {
    window->show();
}

} // namespace quillon
