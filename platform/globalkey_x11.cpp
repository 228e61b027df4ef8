// The show/hide key on X11: a passive grab of the key on every root window, in every
// state of Caps Lock and of Num Lock (where Num Lock does not choose between the keypad's
// digits and moves), on the toolkit's own connection to the X server.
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

// The X keysym of a key off the keypad, as Qt names it; 0 for one this does not know.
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

// The keypad's keysym of a key Qt gives with its keypad flag; 0 for one it has not.
xcb_keysym_t keypadKeysymOf(Qt::Key key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return xcb_keysym_t(0xffb0 + (key - Qt::Key_0));
    switch (key) {
    case Qt::Key_Asterisk:
        return 0xffaa;
    case Qt::Key_Plus:
        return 0xffab;
    case Qt::Key_Comma:
        return 0xffac;
    case Qt::Key_Minus:
        return 0xffad;
    case Qt::Key_Period:
        return 0xffae;
    case Qt::Key_Slash:
        return 0xffaf;
    case Qt::Key_Equal:
        return 0xffbd;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        return 0xff8d;
    case Qt::Key_Space:
        return 0xff80;
    case Qt::Key_Tab:
        return 0xff89;
    case Qt::Key_Home:
        return 0xff95;
    case Qt::Key_Left:
        return 0xff96;
    case Qt::Key_Up:
        return 0xff97;
    case Qt::Key_Right:
        return 0xff98;
    case Qt::Key_Down:
        return 0xff99;
    case Qt::Key_PageUp:
        return 0xff9a;
    case Qt::Key_PageDown:
        return 0xff9b;
    case Qt::Key_End:
        return 0xff9c;
    case Qt::Key_Clear:
        return 0xff9d;
    case Qt::Key_Insert:
        return 0xff9e;
    case Qt::Key_Delete:
        return 0xff9f;
    default:
        return 0;
    }
}

bool isKeypadKeysym(xcb_keysym_t sym) {
    return sym >= 0xff80 && sym <= 0xffbd;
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

// A key code that gives the keysym: in its first column (no Shift), its second (Shift,
// or Num Lock on the keypad), or only in a later one (another group or AltGr).
struct KeyOnBoard {
    xcb_keycode_t code;
    int column;
    // The keysym of its other one of the first two columns.
    xcb_keysym_t other;
};

std::vector<KeyOnBoard> keycodesOf(xcb_connection_t* c, xcb_keysym_t sym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto map = reply(xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr));
    std::vector<KeyOnBoard> codes;
    if (!map || map->keysyms_per_keycode == 0)
        return codes;
    const int width = map->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    for (int i = 0; i < count; ++i) {
        const xcb_keysym_t* row = syms + i * width;
        for (int column = 0; column < width; ++column)
            if (row[column] == sym) {
                const xcb_keysym_t other = width > 1 && column < 2 ? row[1 - column] : 0;
                codes.push_back({xcb_keycode_t(setup->min_keycode + i), column, other});
                break;
            }
    }
    return codes;
}

// The code of a keysym, for the modifier map.
std::vector<xcb_keycode_t> codesOnly(const std::vector<KeyOnBoard>& keys) {
    std::vector<xcb_keycode_t> codes;
    for (const KeyOnBoard& k : keys)
        codes.push_back(k.code);
    return codes;
}

// The modifier bit Num Lock sets on this server; Mod2 where the map does not say.
uint16_t numLockMask(xcb_connection_t* c) {
    const std::vector<xcb_keycode_t> numLock = codesOnly(keycodesOf(c, kNumLockSym));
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
        const std::vector<Grab> wanted = grabsOf(*key);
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

    void putAwayOver(QWidget* window) override {
        // A dialog hidden by the toolkit would end; unmapped here it stays open.
        if (managerRuns(c_, roots(c_).front())) {
            GlobalKey::putAwayOver(window);
            return;
        }
        xcb_unmap_window(c_, xcb_window_t(window->winId()));
        xcb_flush(c_);
    }

    void bringBackOver(QWidget* window) override {
        if (managerRuns(c_, roots(c_).front())) {
            GlobalKey::bringBackOver(window);
            return;
        }
        xcb_map_window(c_, xcb_window_t(window->winId()));
        xcb_flush(c_);
    }

private:
    // Every grab the key needs: each key code that types it, with the modifiers that
    // choose its column, in every state of Caps Lock and of Num Lock where Num Lock does
    // not choose. Throws the refusal of a key this keyboard cannot type so.
    std::vector<Grab> grabsOf(QKeyCombination key) {
        const bool keypad = key.keyboardModifiers() & Qt::KeypadModifier;
        const xcb_keysym_t sym = keypad ? keypadKeysymOf(key.key()) : keysymOf(key.key());
        const std::vector<KeyOnBoard> keys = sym ? keycodesOf(c_, sym) : std::vector<KeyOnBoard>{};
        if (keys.empty())
            throw Error(QStringLiteral("%1 is not on this keyboard: choose another key.")
                            .arg(keyText(key))
                            .toStdString());
        numLock_ = numLockMask(c_);
        const uint16_t shift = XCB_MOD_MASK_SHIFT;
        const uint16_t num = numLock_;
        const uint16_t caps = XCB_MOD_MASK_LOCK;
        const uint16_t base = modifierMask(keypad ? key.keyboardModifiers() & ~Qt::ShiftModifier
                                                  : key.keyboardModifiers());
        std::vector<Grab> wanted;
        bool laterColumnOnly = false;
        for (const KeyOnBoard& k : keys) {
            std::vector<uint16_t> states;
            if (k.column > 1) {
                laterColumnOnly = true;
                continue;
            }
            if (isKeypadKeysym(sym) && k.other != 0 && k.other != sym) {
                // The keypad's digits and moves share keys: Num Lock or Shift, not both,
                // gives the second column.
                states = k.column == 0 ? std::vector<uint16_t>{0, uint16_t(num | shift)}
                                       : std::vector<uint16_t>{num, shift};
            } else {
                const uint16_t level = k.column == 1 && !isKeypadKeysym(sym) ? shift : 0;
                states = {level, uint16_t(level | num)};
            }
            for (xcb_window_t root : roots(c_))
                for (uint16_t state : states)
                    for (uint16_t lock : {uint16_t(0), caps})
                        wanted.push_back({root, k.code, uint16_t(base | state | lock)});
        }
        if (wanted.empty() && laterColumnOnly)
            throw Error(QStringLiteral("%1 is typed with AltGr or another layout on this "
                                       "keyboard: choose another key.")
                            .arg(keyText(key))
                            .toStdString());
        return wanted;
    }

    bool isOurs(const xcb_key_press_event_t& key) const {
        const uint16_t modifiers =
            key.state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 |
                         XCB_MOD_MASK_4 | XCB_MOD_MASK_LOCK | numLock_);
        for (const Grab& g : grabs_)
            if (g.code == key.detail && g.root == key.root && g.modifiers == modifiers)
                return true;
        return false;
    }

    void release(const std::vector<Grab>& grabs) {
        for (const Grab& g : grabs)
            xcb_ungrab_key(c_, g.code, g.root, g.modifiers);
    }

    xcb_connection_t* c_;
    std::vector<Grab> grabs_;
    uint16_t numLock_ = XCB_MOD_MASK_2;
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
