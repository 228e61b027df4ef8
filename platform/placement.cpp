#include "platform/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace quillon {

QScreen* screenHolding(const QWidget* window) {
    QScreen* holding = nullptr;
    qint64 largest = 0;
    if (window) {
        const QRect frame = window->frameGeometry();
        for (QScreen* screen : QGuiApplication::screens()) {
            const QRect shared = screen->geometry().intersected(frame);
            const qint64 area = qint64(shared.width()) * shared.height();
            if (!shared.isEmpty() && area > largest) {
                largest = area;
                holding = screen;
            }
        }
        if (!holding)
            holding = window->screen();
    }
    return holding ? holding : QGuiApplication::primaryScreen();
}

void centreOnScreen(QWidget* window, const QScreen* screen) {
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const int left = std::max(0, (area.width() - window->width()) / 2);
    const int top = std::max(0, (area.height() - window->height()) / 2);
    window->move(area.left() + left, area.top() + top);
}

void DialogPlace::restore(QWidget* dialog, const QWidget* owner) const {
    if (place_) {
        const QRect titleBar = titleBar_.translated(*place_);
        for (const QScreen* screen : QGuiApplication::screens()) {
            if (screen->geometry().intersects(titleBar)) {
                dialog->move(*place_);
                return;
            }
        }
    }
    centreOnScreen(dialog, screenHolding(owner));
}

void DialogPlace::keep(const QWidget* dialog) {
    const QRect frame = dialog->frameGeometry();
    const int titleHeight = std::max(1, dialog->geometry().top() - frame.top());
    place_ = dialog->pos();
    titleBar_ = QRect(frame.topLeft() - *place_, QSize(frame.width(), titleHeight));
}

} // namespace quillon
