// The window moves where the program is built without X11: the toolkit's own request
// for the window system's move, and no way to ask for the button.
#include "platform/nativewindow.h"
#include "platform/window.h"

#include <QWidget>
#include <QWindow>

namespace quillon {

std::optional<bool> leftButtonHeld(const QWidget*) {
    return std::nullopt;
}

bool startSystemMove(QWidget* window, QPoint) {
    return window->windowHandle() && window->windowHandle()->startSystemMove();
}

void sendWindowRequests() {}

} // namespace quillon
