#include "platform/globalkey.h"

#include "core/error.h"
#include "platform/log.h"

#include <QGuiApplication>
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
    return QKeyCombination(key.keyboardModifiers() & ~Qt::KeypadModifier, key.key());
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

bool GlobalKey::hasKeyboard(const QWidget* window) const {
    return window->isActiveWindow();
}

void GlobalKey::showOrMinimize(QWidget* window) {
    if (window->isVisible() && !window->isMinimized() && hasKeyboard(window)) {
        putAway(window);
        return;
    }
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace quillon
