#pragma once

#include <QPoint>
#include <QRect>
#include <optional>

class QScreen;
class QWidget;

namespace quillon {

// The screen that holds the largest part of a window; the window's own screen, else
// the primary one, when it lies on none.
QScreen* screenHolding(const QWidget* window);

// Left = (screen width - window width) / 2, likewise the top, each at least 0, on
// `screen`, or on the window's own screen when none is given.
void centreOnScreen(QWidget* window, const QScreen* screen = nullptr);

// Where a dialog shows. The first time it is centred on the screen that holds its
// owner; afterwards it comes back where it last was, while its title bar there (its top
// row of pixels where it has no frame) would be at least partly on one of the screens,
// and is centred on the owner's screen again otherwise.
class DialogPlace {
public:
    // Before each showing.
    void restore(QWidget* dialog, const QWidget* owner) const;
    // As a shown dialog hides.
    void keep(const QWidget* dialog);

private:
    std::optional<QPoint> place_;
    QRect titleBar_; // relative to the place
};

} // namespace quillon
