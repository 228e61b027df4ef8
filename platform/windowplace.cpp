/*
 * Restores a window's stored position at start-up and stores it again when the switch is turned on
 * or a drag ends. read() has to run before placeAtStart(), which acts only on what read() left in
 * kept_. Later saves take the position from the window itself and leave kept_ alone.
 */
#include "platform/windowplace.h"

#include "core/options.h"
#include "platform/log.h"
#include "platform/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <utility>

namespace quillon {

WindowPlace::WindowPlace(QWidget* window, std::string optionsPath)
    : window_(window), optionsPath_(std::move(optionsPath)) {}

void WindowPlace::read(const Options& stored, QRect titleBar) {
    // An empty optional never equals 1, so an absent switch counts as off, as does a stored 2.
    keep_ = stored.find(option::KeepPlace) == 1;
    kept_.reset();
    const std::optional<int32_t> left = stored.find(option::WindowLeft);
    const std::optional<int32_t> top = stored.find(option::WindowTop);
    if (!keep_)
        return;
    if (!left || !top) {
        qCInfo(logWindow) << "Keep this place is on, but no whole" << option::WindowLeft.name
                          << "and" << option::WindowTop.name << "are stored: the window is centred";
        return;
    }
    const QPoint place(*left, *top);
    // Seen on a screen when some of its title bar is: the user can take it there.
    for (const QScreen* screen : QGuiApplication::screens()) {
        // A 300 by 30 title bar at (0, 0), moved to x = -280, spans -280 to 19 and still meets a
        // screen starting at 0.
        if (screen->geometry().intersects(titleBar.translated(place))) {
            kept_ = place;
            return;
        }
    }
    qCInfo(logWindow) << "The kept place" << place << "is on no screen: the window is centred";
}

void WindowPlace::placeAtStart() const {
    if (kept_)
        window_->move(*kept_);
    else
        centreOnScreen(window_);
}

void WindowPlace::setKeep(bool on) {
    Options changed;
    if (on) {
        changed.set(option::WindowLeft, window_->x());
        changed.set(option::WindowTop, window_->y());
    }
    changed.set(option::KeepPlace, on ? 1 : 0);
    // A throw here skips the lines below, so keep_ still holds the old switch.
    changed.save(optionsPath_);
    keep_ = on;
    saveFailure_.worked();
}

void WindowPlace::dragEnded() noexcept {
    if (!keep_)
        return;
    // An exception leaving this noexcept function would end the program, so the save runs inside
    // guarded().
    guarded(saveFailure_, window_, [this] {
        Options place;
        place.set(option::WindowLeft, window_->x());
        place.set(option::WindowTop, window_->y());
        place.save(optionsPath_);
    });
}

} // namespace quillon
