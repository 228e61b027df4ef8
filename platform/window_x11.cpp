// The window moves on X11: the window manager's own move asked from the press's place,
// and the server asked whether the button is still held.
#include "platform/log.h"
#include "platform/nativewindow.h"
#include "platform/window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace quillon {

namespace x11 {
namespace {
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

} // namespace
} // namespace x11

std::optional<bool> leftButtonHeld(const QWidget* window) {
    xcb_connection_t* c = x11::connection();
    if (!c)
        return std::nullopt;
    auto pointer = x11::reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, xcb_window_t(window->winId())), nullptr));
    if (!pointer)
        return std::nullopt;
    return (pointer->mask & XCB_BUTTON_MASK_1) != 0;
}

// Asks the window manager to move the window from the press on. The move starts from
// the press's own place: by the time the press is handled the pointer may be further
// on, and the window would lag behind it by that much. A button that is up already
// starts no move of the window manager's: it would follow the pointer with no button
// held; the release is on its way to the program instead.
bool startSystemMove(QWidget* window, QPoint pressedAt) {
    xcb_connection_t* c = x11::connection();
    if (!c) {
        qCInfo(logWindow) << "no X connection: the move is asked through Qt";
        return window->windowHandle() && window->windowHandle()->startSystemMove();
    }
    const auto id = xcb_window_t(window->winId());
    auto pointer = x11::reply(xcb_query_pointer_reply(c, xcb_query_pointer(c, id), nullptr));
    if (!pointer || !(pointer->mask & XCB_BUTTON_MASK_1)) {
        qCInfo(logWindow) << "the left button is up already: no move is asked of the window "
                             "manager";
        return false;
    }
    if (!x11::managerMoves(c, pointer->root)) {
        qCInfo(logWindow) << "no window manager moves windows on request (_NET_WM_MOVERESIZE)";
        return false;
    }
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

void sendWindowRequests() {
    if (xcb_connection_t* c = x11::connection())
        xcb_flush(c);
}

} // namespace quillon
