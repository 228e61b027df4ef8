// The show/hide key on X11: a passive grab of the key on every root window, in every
// state of Num Lock and Caps Lock, on the toolkit's own connection to the X server.
#include "platform/globalkey.h"

#include "core/error.h"
#include "platform/log.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace quillon {

namespace {
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T> Reply<T> reply(T* r) {
    return Reply<T>(r, &std::free);
}

constexpr xcb_keysym_t kNumLockSym = 0xff7f;

// The X keysym of a key as Qt names it; 0 for one this does not know.
xcb_keysym_t keysymOf(Qt::Key key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return xcb_keysym_t(key - Qt::Key_A + 'a');
    if ((key >= 0x20 && key <= 0x7e) || (key >= 0xa0 && key <= 0xff))
        return xcb_keysym_t(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return xcb_keysym_t(0xffbe + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Escape:
        return 0xff1b;
    case Qt::Key_Tab:
        return 0xff09;
    case Qt::Key_Backtab:
        return 0xfe20;
    case Qt::Key_Backspace:
        return 0xff08;
    case Qt::Key_Return:
        return 0xff0d;
    case Qt::Key_Enter:
        return 0xff8d;
    case Qt::Key_Insert:
        return 0xff63;
    case Qt::Key_Delete:
        return 0xffff;
    case Qt::Key_Pause:
        return 0xff13;
    case Qt::Key_Print:
        return 0xff61;
    case Qt::Key_Home:
        return 0xff50;
    case Qt::Key_End:
        return 0xff57;
    case Qt::Key_Left:
        return 0xff51;
    case Qt::Key_Up:
        return 0xff52;
    case Qt::Key_Right:
        return 0xff53;
    case Qt::Key_Down:
        return 0xff54;
    case Qt::Key_PageUp:
        return 0xff55;
    case Qt::Key_PageDown:
        return 0xff56;
    case Qt::Key_Menu:
        return 0xff67;
    case Qt::Key_ScrollLock:
        return 0xff14;
    default:
        return 0;
    }
}

uint16_t modifierMask(Qt::KeyboardModifiers modifiers) {
    uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

// Every key code that gives the keysym, in any of its columns.
std::vector<xcb_keycode_t> keycodesOf(xcb_connection_t* c, xcb_keysym_t sym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto map = reply(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr));
    std::vector<xcb_keycode_t> codes;
    if (!map || map->keysyms_per_keycode == 0)
        return codes;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    for (int i = 0; i < count; ++i)
        for (int column = 0; column < map->keysyms_per_keycode; ++column)
            if (syms[i * map->keysyms_per_keycode + column] == sym) {
                codes.push_back(xcb_keycode_t(setup->min_keycode + i));
                break;
            }
    return codes;
}

// The modifier bit Num Lock sets on this server; Mod2 where the map does not say.
uint16_t numLockMask(xcb_connection_t* c) {
    const std::vector<xcb_keycode_t> numLock = keycodesOf(c, kNumLockSym);
    auto map = reply(xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    if (map && !numLock.empty()) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
        for (int modifier = 0; modifier < 8; ++modifier)
            for (int k = 0; k < map->keycodes_per_modifier; ++k)
                for (xcb_keycode_t code : numLock)
                    if (code != 0 && codes[modifier * map->keycodes_per_modifier + k] == code)
                        return uint16_t(1u << modifier);
    }
    return XCB_MOD_MASK_2;
}

std::vector<xcb_window_t> roots(xcb_connection_t* c) {
    std::vector<xcb_window_t> windows;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
        windows.push_back(it.data->root);
    return windows;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto r = reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t windowProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    auto r = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(r.get()));
}

// A window manager runs when the window its check property names names itself.
bool managerRuns(xcb_connection_t* c, xcb_window_t root) {
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_window_t manager = windowProperty(c, root, check);
    return manager != XCB_WINDOW_NONE && windowProperty(c, manager, check) == manager;
}

// One grab: a key code with one set of modifiers on one root.
struct Grab {
    xcb_window_t root;
    xcb_keycode_t code;
    uint16_t modifiers;
};

class X11GlobalKey : public GlobalKey, public QAbstractNativeEventFilter {
public:
    explicit X11GlobalKey(xcb_connection_t* c) : c_(c) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~X11GlobalKey() override {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        release(grabs_);
        xcb_flush(c_);
    }

    void hold(std::optional<QKeyCombination> key) override {
        if (!key) {
            release(grabs_);
            grabs_.clear();
            held_.reset();
            xcb_flush(c_);
            return;
        }
        if (const QString refused = keyRefusal(*key); !refused.isEmpty())
            throw Error(refused.toStdString());
        if (held_ == key)
            return;
        const xcb_keysym_t sym = keysymOf(key->key());
        const std::vector<xcb_keycode_t> codes =
            sym ? keycodesOf(c_, sym) : std::vector<xcb_keycode_t>{};
        if (codes.empty())
            throw Error(QStringLiteral("%1 is not on this keyboard: choose another key.")
                            .arg(keyText(*key))
                            .toStdString());
        const uint16_t base = modifierMask(key->keyboardModifiers());
        const uint16_t numLock = numLockMask(c_);
        std::vector<Grab> wanted;
        for (xcb_window_t root : roots(c_))
            for (xcb_keycode_t code : codes)
                for (uint16_t locks : {uint16_t(0), uint16_t(XCB_MOD_MASK_LOCK), numLock,
                                       uint16_t(numLock | XCB_MOD_MASK_LOCK)})
                    wanted.push_back({root, code, uint16_t(base | locks)});
        // Every grab is checked: one that another client holds is refused with BadAccess.
        std::vector<xcb_void_cookie_t> cookies;
        for (const Grab& g : wanted)
            cookies.push_back(xcb_grab_key_checked(c_, 0, g.root, g.modifiers, g.code,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::vector<Grab> made;
        bool refused = false;
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            if (xcb_generic_error_t* error = xcb_request_check(c_, cookies[i])) {
                refused = true;
                std::free(error);
            } else {
                made.push_back(wanted[i]);
            }
        }
        if (refused) {
            release(made);
            xcb_flush(c_);
            throw Error(keyHeldMessage(*key).toStdString());
        }
        release(grabs_);
        xcb_flush(c_);
        grabs_ = std::move(made);
        base_ = base;
        held_ = key;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (grabs_.empty() || type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (!isOurs(*key))
            return false;
        if (kind == XCB_KEY_RELEASE) {
            releasedAt_ = key->time;
            return false;
        }
        // A held key repeats as a release and a press of the same moment.
        if (key->time == releasedAt_)
            return false;
        // After Qt has taken the event's time, which the window manager weighs when the
        // program asks for the focus.
        QTimer::singleShot(0, this, [this] { emit pressed(); });
        return false;
    }

protected:
    void putAway(QWidget* window) override {
        // Without a window manager there is nothing to minimise into.
        if (managerRuns(c_, roots(c_).front()))
            GlobalKey::putAway(window);
        else
            window->hide();
    }

    bool hasKeyboard(const QWidget* window) const override {
        auto focus = reply(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        if (!focus)
            return GlobalKey::hasKeyboard(window);
        // The focus may be on the window or on a window inside it.
        const auto id = xcb_window_t(window->winId());
        for (xcb_window_t w = focus->focus;
             w != XCB_WINDOW_NONE && w != XCB_INPUT_FOCUS_POINTER_ROOT;) {
            if (w == id)
                return true;
            auto tree = reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
            if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
                return false;
            w = tree->parent;
        }
        return false;
    }

private:
    bool isOurs(const xcb_key_press_event_t& key) const {
        const uint16_t modifiers = key.state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL |
                                                XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
        if (modifiers != base_)
            return false;
        for (const Grab& g : grabs_)
            if (g.code == key.detail && g.root == key.root)
                return true;
        return false;
    }

    void release(const std::vector<Grab>& grabs) {
        for (const Grab& g : grabs)
            xcb_ungrab_key(c_, g.code, g.root, g.modifiers);
    }

    xcb_connection_t* c_;
    std::vector<Grab> grabs_;
    uint16_t base_ = 0;
    xcb_timestamp_t releasedAt_ = 0;
};
} // namespace

std::unique_ptr<GlobalKey> makeX11GlobalKey() {
    auto* x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x || !x->connection()) {
        qCWarning(logKeys) << "Qt's X11 platform gives no X connection";
        return nullptr;
    }
    return std::make_unique<X11GlobalKey>(x->connection());
}

} // namespace quillon
