#include "platform/onscreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace quillon {

namespace {
// Wayland tells a client nothing of its minimising: there the request counts as done.
bool minimiseUntold() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
} // namespace

bool onScreen(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    if (!window->isVisible() || !handle || !handle->isExposed())
        return false;
    return !(window->isMinimized() && minimiseUntold());
}

bool minimisedOffScreen(const QWidget* window) {
    return window->isMinimized() && !onScreen(window);
}

namespace {
// Follows the window and, once it has one, its native window, whose exposure the window
// system changes as it maps and unmaps it.
class ScreenWatch : public QObject {
public:
    ScreenWatch(QWidget* window, QObject* context, std::function<void()> changed)
        : QObject(context), window_(window), changed_(std::move(changed)),
          shown_(onScreen(window)) {
        window->installEventFilter(this);
        watchHandle();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!window_)
            return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
        case QEvent::WinIdChange:
            if (watched == window_) {
                watchHandle();
                update();
            }
            break;
        case QEvent::Expose:
            // The window's exposure is set before the event is sent.
            if (watched == handle_)
                update();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void watchHandle() {
        QWindow* handle = window_->windowHandle();
        if (handle == handle_)
            return;
        if (handle_)
            handle_->removeEventFilter(this);
        handle_ = handle;
        if (handle_)
            handle_->installEventFilter(this);
    }

    void update() {
        const bool shown = onScreen(window_);
        if (shown == shown_)
            return;
        shown_ = shown;
        changed_();
    }

    QPointer<QWidget> window_;
    QPointer<QWindow> handle_;
    std::function<void()> changed_;
    bool shown_;
};
} // namespace

void watchOnScreen(QWidget* window, QObject* context, std::function<void()> changed) {
    new ScreenWatch(window, context, std::move(changed));
}

} // namespace quillon
