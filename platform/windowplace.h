#pragma once

#include "platform/errorbox.h"

#include <QPoint>
#include <QRect>
#include <optional>
#include <string>

class QWidget;

namespace quillon {

class Options;

// The place kept for a window in the options file, apart from the window itself: the
// "Keep this place" switch and the window's left and top. Every change the user makes is
// one save of the file, so the place is never half new and half old.
class WindowPlace {
public:
    // `optionsPath` is the file the place is kept in.
    WindowPlace(QWidget* window, std::string optionsPath);

    // Takes the switch and the place from options read at start-up, without a box (a
    // place passed over is logged in quillon.window): an absent, empty or unreadable
    // value is none. A place counts only where some of `titleBar` (in the window's
    // coordinates), the part the user drags it by, would be on one of the screens.
    void read(const Options& stored, QRect titleBar);
    // Moves the window to the kept place, or centres it on its screen.
    void placeAtStart() const;

    bool keeps() const { return keep_; }
    // The user's switch: on stores the window's place and the switch together, off
    // stores only the switch. Throws when the save fails; nothing changes then.
    void setKeep(bool on);
    // A drag has ended: while the switch is on, the place is stored. A failure is shown
    // as a background error, since the user asked for a move, not a save: it leaves the
    // keyboard where it is.
    void dragEnded() noexcept;

private:
    QWidget* window_;
    std::string optionsPath_;
    bool keep_ = false;
    std::optional<QPoint> kept_;
    BackgroundFailure saveFailure_;
};

} // namespace quillon
