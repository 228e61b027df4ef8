#include "platform/window.h"

#include "platform/onscreen.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <optional>

#if defined(QUILLON_HAVE_XCB) && QT_CONFIG(xcb)
#define QUILLON_X11_MOVE 1
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>
#endif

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
#ifdef QUILLON_X11_MOVE
namespace x11 {
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T> Reply<T> reply(T* r) {
    return Reply<T>(r, &std::free);
}

xcb_connection_t* connection() {
    auto* x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x ? x->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto r = reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A property of 32-bit values; empty when it or the window is missing.
std::vector<uint32_t> values(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                             xcb_atom_t type) {
    xcb_generic_error_t* error = nullptr;
    auto r = reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), &error));
    std::free(error);
    if (!r || r->format != 32)
        return {};
    const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    return {first, first + xcb_get_property_value_length(r.get()) / 4};
}

// Whether a running window manager moves windows on request: its check window must
// still name itself, as the one that set the root's properties may have gone.
bool managerMoves(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const std::vector<uint32_t> manager = values(c, root, check, XCB_ATOM_WINDOW);
    if (manager.empty() || values(c, manager[0], check, XCB_ATOM_WINDOW) != manager)
        return false;
    const std::vector<uint32_t> supported =
        values(c, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    const xcb_atom_t moveResize = atom(c, "_NET_WM_MOVERESIZE");
    return std::find(supported.begin(), supported.end(), moveResize) != supported.end();
}

// The X server's pixels of a point in the program's coordinates.
QPoint nativePoint(const QWidget* window, QPoint global) {
    const QScreen* screen = window->screen();
    if (!screen)
        return global;
    const QPoint origin = screen->geometry().topLeft();
    return origin + (global - origin) * screen->devicePixelRatio();
}

std::optional<bool> leftButtonHeld(const QWidget* window) {
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    auto pointer = reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, xcb_window_t(window->winId())), nullptr));
    if (!pointer)
        return std::nullopt;
    return (pointer->mask & XCB_BUTTON_MASK_1) != 0;
}
} // namespace x11
#endif

// Whether the left button is held now, where the window system can tell.
std::optional<bool> leftButtonHeld(const QWidget* window) {
#ifdef QUILLON_X11_MOVE
    return x11::leftButtonHeld(window);
#else
    (void)window;
    return std::nullopt;
#endif
}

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

#ifdef QUILLON_X11_MOVE
// Asks the window manager to move the window from the press on. The move starts from
// the press's own place: by the time the press is handled the pointer may be further
// on, and the window would lag behind it by that much. A button that is up already
// starts no move of the window manager's: it would follow the pointer with no button
// held; the release is on its way to the program instead.
bool startSystemMove(QWidget* window, QPoint pressedAt) {
    xcb_connection_t* c = x11::connection();
    if (!c)
        return window->windowHandle() && window->windowHandle()->startSystemMove();
    const auto id = xcb_window_t(window->winId());
    auto pointer = x11::reply(xcb_query_pointer_reply(c, xcb_query_pointer(c, id), nullptr));
    if (!pointer || !(pointer->mask & XCB_BUTTON_MASK_1) || !x11::managerMoves(c, pointer->root))
        return false;
    const QPoint from = x11::nativePoint(window, pressedAt);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = x11::atom(c, "_NET_WM_MOVERESIZE");
    message.data.data32[0] = uint32_t(from.x());
    message.data.data32[1] = uint32_t(from.y());
    message.data.data32[2] = 8; // move
    message.data.data32[3] = XCB_BUTTON_INDEX_1;
    message.data.data32[4] = 1; // asked by an application
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_send_event(c, 0, pointer->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    return true;
}
#else
bool startSystemMove(QWidget* window, QPoint) {
    return window->windowHandle() && window->windowHandle()->startSystemMove();
}
#endif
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
    new PointerMove(window, pressedAt, std::move(ended));
}

void giveKeyboardTo(QWidget* window) {
    // Asked of the window system also when the toolkit counts the window active already
    // (activateWindow() would then do nothing): it may do so while the input focus went
    // nowhere.
    if (window && window->isVisible() && !minimisedOffScreen(window) && window->windowHandle())
        window->windowHandle()->requestActivate();
}

void sendWindowRequests() {
#ifdef QUILLON_X11_MOVE
    if (xcb_connection_t* c = x11::connection())
        xcb_flush(c);
#endif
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
