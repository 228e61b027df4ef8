#include "platform/globalkey.h"

#include "core/error.h"
#include "platform/log.h"
#include "platform/onscreen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace quillon {

// The one of the window system Qt runs on, among those this build has (globalkeys.cpp.in,
// which the build fills in); none where it has none for that platform.
std::unique_ptr<GlobalKey> makeSystemGlobalKey(const QString& platform);

namespace {
constexpr Qt::KeyboardModifiers kHoldingModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool isFunctionKey(Qt::Key key) {
    return key >= Qt::Key_F1 && key <= Qt::Key_F24;
}

// Keys that are no key of their own: a modifier pressed alone, or nothing known.
bool isModifierOnly(Qt::Key key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_unknown:
        return true;
    default:
        return false;
    }
}

// Where no window system offers a key to the whole desktop (Qt's offscreen platform,
// say).
class NoGlobalKey : public GlobalKey {
public:
    QString unavailable() const override {
        return QStringLiteral("This desktop offers no keys for the whole desktop, so none can "
                              "be set here.");
    }
    void hold(std::optional<QKeyCombination> key) override {
        if (key)
            throw Error(unavailable().toStdString());
        held_.reset();
    }
};

std::function<std::unique_ptr<GlobalKey>()>& factory() {
    static std::function<std::unique_ptr<GlobalKey>()> replaced;
    return replaced;
}
} // namespace

std::optional<QKeyCombination> readKeyText(const QString& text) {
    const QKeySequence sequence =
        QKeySequence::fromString(text.trimmed(), QKeySequence::PortableText);
    if (sequence.count() != 1)
        return std::nullopt;
    const QKeyCombination key = sequence[0];
    if (isModifierOnly(key.key()))
        return std::nullopt;
    return key;
}

std::optional<QKeyCombination> pressedKey(const QKeyEvent& event) {
    const auto key = Qt::Key(event.key());
    if (isModifierOnly(key))
        return std::nullopt;
    Qt::KeyboardModifiers modifiers = event.modifiers();
    // A character of its own that Shift typed names the key (Shift+= gives "+"); a
    // letter, a digit or a key without a character keeps its Shift.
    const bool character = key >= 0x21 && key <= 0xff && !(key >= Qt::Key_A && key <= Qt::Key_Z) &&
                           !(key >= Qt::Key_0 && key <= Qt::Key_9);
    if (modifiers & Qt::KeypadModifier || character)
        modifiers &= ~Qt::ShiftModifier;
    return QKeyCombination(modifiers, key);
}

QString keyText(QKeyCombination key) {
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

QString keyRefusal(QKeyCombination key) {
    if (isModifierOnly(key.key()))
        return QStringLiteral("%1 is no key of its own: choose a key to go with it.")
            .arg(keyText(key));
    if (key.keyboardModifiers() & kHoldingModifiers || isFunctionKey(key.key()))
        return {};
    return QStringLiteral("%1 cannot be the show/hide key: every program would lose it. Choose "
                          "a key with Ctrl, Alt or Meta, or a function key.")
        .arg(keyText(key));
}

QString keyHeldMessage(QKeyCombination key) {
    return QStringLiteral("%1 is held by another program: choose another key.").arg(keyText(key));
}

void GlobalKey::replaceFactory(std::function<std::unique_ptr<GlobalKey>()> replacement) {
    factory() = std::move(replacement);
}

std::unique_ptr<GlobalKey> GlobalKey::create() {
    if (factory())
        return factory()();
    const QString platform = QGuiApplication::platformName();
    std::unique_ptr<GlobalKey> made = makeSystemGlobalKey(platform);
    if (!made)
        qCInfo(logKeys) << "no show/hide key on the platform" << platform;
    if (!made)
        made = std::make_unique<NoGlobalKey>();
    return made;
}

void GlobalKey::putAway(QWidget* window) {
    window->showMinimized();
}

void GlobalKey::putAwayOver(QWidget* window) {
    window->showMinimized();
}

void GlobalKey::bringBackOver(QWidget* window) {
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
}

bool GlobalKey::hasKeyboard(const QWidget* window) const {
    return window->isActiveWindow();
}

namespace {
// The program's dialogs and boxes on screen besides the main window, the modal one on
// top last; menus, tooltips and tool windows (the tape follows the main window itself)
// are none.
QList<QWidget*> windowsOver(const QWidget* main) {
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w != main && (type == Qt::Dialog || type == Qt::Window) && onScreen(w))
            found << w;
    }
    if (QWidget* modal = QApplication::activeModalWidget(); modal && found.removeOne(modal))
        found << modal;
    return found;
}
} // namespace

void GlobalKey::showOrPutAway(QWidget* main) {
    const QList<QWidget*> over = windowsOver(main);
    bool keyboard = onScreen(main) && hasKeyboard(main);
    for (QWidget* w : over)
        keyboard = keyboard || hasKeyboard(w);
    if (onScreen(main) && keyboard) {
        awayOver_.clear();
        for (QWidget* w : over) {
            awayOver_ << w;
            putAwayOver(w);
        }
        putAway(main);
        return;
    }
    if (main->isMinimized())
        main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
    main->show();
    main->raise();
    QWidget* active = main;
    for (const QPointer<QWidget>& w : std::exchange(awayOver_, {})) {
        if (!w || !w->isVisible())
            continue;
        bringBackOver(w);
        w->raise();
        active = w;
    }
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
        modal->raise();
        active = modal;
    }
    active->activateWindow();
}

} // namespace quillon
