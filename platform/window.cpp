#include "platform/window.h"

#include "platform/log.h"
#include "platform/nativewindow.h"
#include "platform/onscreen.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace quillon {

void setStayOnTop(QWidget* window, bool on) {
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (window->windowHandle() && window->isVisible()) {
        // QWidget::setWindowFlags would hide and recreate the native window.
        window->windowHandle()->setFlags(flags);
        window->overrideWindowFlags(flags);
    } else {
        window->setWindowFlags(flags);
    }
}

bool staysOnTop(const QWidget* window) {
    return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

namespace {

const QString kMoveName = QStringLiteral("windowMove");

// One drag of a window: ends itself at the release, or when a new drag replaces it.
class WindowMove : public QObject {
public:
    WindowMove(QWidget* window, std::function<void()> ended)
        : QObject(window), window_(window), ended_(std::move(ended)) {
        // A child of the window, so it never outlives it, even when the deferred delete
        // below never gets its turn (a drag that ends as the program does).
        setObjectName(kMoveName);
        qApp->installEventFilter(this);
    }

    virtual void finish() {
        if (finished_)
            return;
        finished_ = true;
        qApp->removeEventFilter(this);
        deleteLater();
    }

protected:
    void reportEnd() {
        if (ended_ && window_)
            ended_();
    }

    QPointer<QWidget> window_;

private:
    std::function<void()> ended_;
    bool finished_ = false;
};

bool isLeftRelease(const QEvent* event) {
    return event->type() == QEvent::MouseButtonRelease &&
           static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
}

// Moves a window with the pointer while the left button is held. The place comes from
// each event's own position, never from where the pointer is by the time the event is
// handled: on a busy machine the press and the motions after it arrive together.
class PointerMove : public WindowMove {
public:
    PointerMove(QWidget* window, QPoint pressedAt, std::function<void()> ended)
        : WindowMove(window, std::move(ended)), offset_(pressedAt - window->pos()) {
        window->grabMouse();
    }

    void finish() override {
        if (window_ && QWidget::mouseGrabber() == window_)
            window_->releaseMouse();
        WindowMove::finish();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (!window_) {
            finish();
            return false;
        }
        if (event->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(event);
            // A release that never arrived (taken by another grab, or lost by the
            // window system) must not leave the window stuck to the pointer.
            if (!(me->buttons() & Qt::LeftButton)) {
                qCWarning(logWindow) << "the left button's release never arrived: the move "
                                        "ends at the last motion";
                finish();
                reportEnd();
                return false;
            }
            window_->move(me->globalPosition().toPoint() - offset_);
            return true;
        }
        if (isLeftRelease(event)) {
            // The release decides, whatever motions were merged or dropped before it.
            window_->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - offset_);
            finish();
            reportEnd();
            return true;
        }
        return false;
    }

private:
    QPoint offset_;
};

// Waits for the end of a move the window system runs: the pointer comes back to the
// program with the button up. The window manager may place the window only after that,
// so its next moves before the user's next press or key are reported too.
class SystemMove : public WindowMove {
public:
    SystemMove(QWidget* window, std::function<void()> ended)
        : WindowMove(window, std::move(ended)) {
        // The release goes to the window manager, and not every platform hands the
        // program an event for it: where the window system can tell, ask it.
        if (leftButtonHeld(window)) {
            auto* poll = new QTimer(this);
            connect(poll, &QTimer::timeout, this, [this, poll] {
                if (!window_ || leftButtonHeld(window_) == true)
                    return;
                poll->stop();
                moveOver();
            });
            poll->start(20);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!window_) {
            finish();
            return false;
        }
        const QEvent::Type type = event->type();
        const bool input = type == QEvent::MouseButtonPress || type == QEvent::KeyPress;
        if (!over_) {
            const bool buttonUp = type == QEvent::MouseMove &&
                                  !(static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton);
            if (input || buttonUp || isLeftRelease(event))
                moveOver();
            return false;
        }
        if (input) {
            finish();
        } else if (watched == window_ && type == QEvent::Move && window_->pos() != reported_) {
            reported_ = window_->pos();
            reportEnd();
        }
        return false;
    }

private:
    void moveOver() {
        if (over_)
            return;
        over_ = true;
        reported_ = window_->pos();
        reportEnd();
    }

    bool over_ = false;
    QPoint reported_;
};

} // namespace

void startWindowMove(QWidget* window, QPoint pressedAt, std::function<void()> ended) {
    // One drag at a time: a press that reaches a second handler must not leave a
    // helper behind that the release never ends.
    for (QObject* earlier : window->findChildren<QObject*>(kMoveName, Qt::FindDirectChildrenOnly))
        static_cast<WindowMove*>(earlier)->finish();
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (startSystemMove(window, pressedAt)) {
        new SystemMove(window, std::move(ended));
        return;
    }
    qCInfo(logWindow) << "no move of the window system's: the window follows the pointer";
    new PointerMove(window, pressedAt, std::move(ended));
}

void giveKeyboardTo(QWidget* window) {
    // Asked of the window system also when the toolkit counts the window active already
    // (activateWindow() would then do nothing): it may do so while the input focus went
    // nowhere.
    if (window && window->isVisible() && !minimisedOffScreen(window) && window->windowHandle())
        window->windowHandle()->requestActivate();
}

namespace {
const char* const kHintsProperty = "quillonHintsShown";

// Swallows tooltip events of windows whose hint display is off.
class HintFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        const QVariant shown = window->property(kHintsProperty);
        return shown.isValid() && !shown.toBool();
    }
};
} // namespace

void setHintsShown(QWidget* window, bool on) {
    static HintFilter* filter = [] {
        auto* f = new HintFilter;
        f->setParent(qApp);
        qApp->installEventFilter(f);
        return f;
    }();
    (void)filter;
    window->setProperty(kHintsProperty, on);
}

bool hintsShown(const QWidget* window) {
    const QVariant shown = window->property(kHintsProperty);
    return !shown.isValid() || shown.toBool();
}

} // namespace quillon
