// The show/hide key on Windows: RegisterHotKey for the GUI thread, whose WM_HOTKEY
// messages come through the event loop's native filter. Built for Windows only.
#include "platform/globalkey.h"

#include "core/error.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <windows.h>

namespace quillon {

namespace {
// The id the key is registered under, for this thread only.
constexpr int kHotKeyId = 0x5149;

// The virtual key of a key as Qt names it; 0 for one this does not know.
UINT virtualKeyOf(Qt::Key key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return UINT(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return UINT(VK_F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Return:
        return VK_RETURN;
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    default:
        break;
    }
    return 0;
}

UINT modifiersOf(Qt::KeyboardModifiers modifiers) {
    UINT flags = MOD_NOREPEAT;
    if (modifiers & Qt::ShiftModifier)
        flags |= MOD_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MOD_CONTROL;
    if (modifiers & Qt::AltModifier)
        flags |= MOD_ALT;
    if (modifiers & Qt::MetaModifier)
        flags |= MOD_WIN;
    return flags;
}

// The keypad's virtual key of a key Qt gives with its keypad flag; 0 for one Windows
// does not tell apart from the key of the same name elsewhere (Enter, and the moves
// the keypad makes without Num Lock).
UINT keypadVirtualKeyOf(Qt::Key key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return UINT(VK_NUMPAD0 + (key - Qt::Key_0));
    switch (key) {
    case Qt::Key_Asterisk:
        return VK_MULTIPLY;
    case Qt::Key_Plus:
        return VK_ADD;
    case Qt::Key_Minus:
        return VK_SUBTRACT;
    case Qt::Key_Slash:
        return VK_DIVIDE;
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return VK_DECIMAL;
    default:
        return 0;
    }
}

// The key to register: its virtual key and the modifiers that type it. A character
// typed with Shift is registered with Shift (Ctrl++ is Ctrl+Shift+= on a US layout).
struct Registered {
    UINT vk = 0;
    UINT modifiers = 0;
};

Registered registeredOf(QKeyCombination key) {
    UINT modifiers = modifiersOf(key.keyboardModifiers());
    if (key.keyboardModifiers() & Qt::KeypadModifier) {
        const UINT vk = keypadVirtualKeyOf(key.key());
        if (!vk)
            throw Error(QStringLiteral("%1 cannot be told apart from the same key outside "
                                       "the keypad here: choose another key.")
                            .arg(keyText(key))
                            .toStdString());
        return {vk, modifiers & ~UINT(MOD_SHIFT)};
    }
    if (const UINT vk = virtualKeyOf(key.key()))
        return {vk, modifiers};
    // Punctuation: the key of the current layout that types the character.
    if (key.key() >= 0x20 && key.key() <= 0xff) {
        const SHORT scan = VkKeyScanW(WCHAR(key.key()));
        if (scan != -1) {
            const int shifts = (scan >> 8) & 0xff;
            if (shifts & 6)
                throw Error(QStringLiteral("%1 is typed with AltGr on this keyboard: choose "
                                           "another key.")
                                .arg(keyText(key))
                                .toStdString());
            return {UINT(scan & 0xff), modifiers | ((shifts & 1) ? UINT(MOD_SHIFT) : 0u)};
        }
    }
    throw Error(QStringLiteral("%1 is not on this keyboard: choose another key.")
                    .arg(keyText(key))
                    .toStdString());
}

class WindowsGlobalKey : public GlobalKey, public QAbstractNativeEventFilter {
public:
    WindowsGlobalKey() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~WindowsGlobalKey() override {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        if (held_)
            UnregisterHotKey(nullptr, kHotKeyId);
    }

    void hold(std::optional<QKeyCombination> key) override {
        if (!key) {
            if (held_)
                UnregisterHotKey(nullptr, kHotKeyId);
            held_.reset();
            return;
        }
        if (const QString refused = keyRefusal(*key); !refused.isEmpty())
            throw Error(refused.toStdString());
        if (held_ == key)
            return;
        const Registered r = registeredOf(*key);
        // The new key under an id of its own first, so that a refusal leaves the old one.
        if (!RegisterHotKey(nullptr, kHotKeyId + 1, r.modifiers, r.vk))
            throw Error(keyHeldMessage(*key).toStdString());
        UnregisterHotKey(nullptr, kHotKeyId + 1);
        if (held_)
            UnregisterHotKey(nullptr, kHotKeyId);
        if (!RegisterHotKey(nullptr, kHotKeyId, r.modifiers, r.vk)) {
            held_.reset();
            throw Error(keyHeldMessage(*key).toStdString());
        }
        held_ = key;
    }

protected:
    // A dialog or box is owned by the main window, and Windows takes it off the screen
    // with its owner and brings it back with it.
    void putAwayOver(QWidget*) override {}
    void bringBackOver(QWidget*) override {}

public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message != WM_HOTKEY || msg->wParam != WPARAM(kHotKeyId))
            return false;
        QTimer::singleShot(0, this, [this] { emit pressed(); });
        return true;
    }
};
} // namespace

std::unique_ptr<GlobalKey> makeWindowsGlobalKey() {
    return std::make_unique<WindowsGlobalKey>();
}

} // namespace quillon
