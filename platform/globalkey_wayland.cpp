// The show/hide key on Wayland: the desktop's GlobalShortcuts portal, through Qt D-Bus.
// A Wayland program cannot take a key from the whole desktop itself; where the desktop
// offers the portal, it asks the user to confirm the key and reports its presses.
#include "platform/globalkey.h"

#include "core/error.h"
#include "platform/log.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QHash>
#include <QKeySequence>
#include <QRandomGenerator>

namespace quillon {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
// Sent with BindShortcuts and compared again in activated, so both sides must use this one text.
const QString kShortcutId = QStringLiteral("show-hide");
// A portal that does not answer at once is taken for none.
constexpr int kAskTimeoutMs = 1000;

// One entry of the BindShortcuts list. On the bus it is a structure of a string and a
// string-to-variant map, so the streaming operators must keep this field order.
struct Shortcut {
    QString id;
    QVariantMap properties;
};
using Shortcuts = QList<Shortcut>;
} // namespace
} // namespace quillon

// Q_DECLARE_METATYPE must stand at global scope and before the types are first used in a QVariant,
// which is why the namespace closes here and opens again.
Q_DECLARE_METATYPE(quillon::Shortcut)
Q_DECLARE_METATYPE(quillon::Shortcuts)

namespace quillon {

namespace {
QDBusArgument& operator<<(QDBusArgument& out, const Shortcut& shortcut) {
    out.beginStructure();
    out << shortcut.id << shortcut.properties;
    out.endStructure();
    return out;
}

// Not called directly in this file, but qDBusRegisterMetaType needs both operators to exist.
const QDBusArgument& operator>>(const QDBusArgument& in, Shortcut& shortcut) {
    in.beginStructure();
    in >> shortcut.id >> shortcut.properties;
    in.endStructure();
    return in;
}

// The xkb name of a key: keypad keys by their keypad names, the characters by theirs.
QString keyName(QKeyCombination key) {
    const Qt::Key k = key.key();
    // Qt gives the keypad's * and the other * the same key code; the flag alone separates
    // KP_Multiply from asterisk, so it is tested first.
    if (key.keyboardModifiers() & Qt::KeypadModifier) {
        if (k >= Qt::Key_0 && k <= Qt::Key_9)
            return QStringLiteral("KP_%1").arg(int(k - Qt::Key_0));
        static const QHash<int, QString> keypad = {
            {Qt::Key_Asterisk, QStringLiteral("KP_Multiply")},
            {Qt::Key_Plus, QStringLiteral("KP_Add")},
            {Qt::Key_Minus, QStringLiteral("KP_Subtract")},
            {Qt::Key_Slash, QStringLiteral("KP_Divide")},
            {Qt::Key_Period, QStringLiteral("KP_Decimal")},
            {Qt::Key_Comma, QStringLiteral("KP_Separator")},
            {Qt::Key_Equal, QStringLiteral("KP_Equal")},
            {Qt::Key_Enter, QStringLiteral("KP_Enter")},
            {Qt::Key_Home, QStringLiteral("KP_Home")},
            {Qt::Key_End, QStringLiteral("KP_End")},
            {Qt::Key_Left, QStringLiteral("KP_Left")},
            {Qt::Key_Right, QStringLiteral("KP_Right")},
            {Qt::Key_Up, QStringLiteral("KP_Up")},
            {Qt::Key_Down, QStringLiteral("KP_Down")},
            {Qt::Key_PageUp, QStringLiteral("KP_Prior")},
            {Qt::Key_PageDown, QStringLiteral("KP_Next")},
            {Qt::Key_Insert, QStringLiteral("KP_Insert")},
            {Qt::Key_Delete, QStringLiteral("KP_Delete")},
        };
        // A keypad key missing from the table falls through to the general names below.
        if (const auto found = keypad.constFind(k); found != keypad.constEnd())
            return *found;
    }
    // Spelled out because portable text would give the character itself: Ctrl with + would become
    // "CTRL++", where the key looks like the separator of triggerText.
    static const QHash<int, QString> characters = {
        {Qt::Key_Plus, QStringLiteral("plus")},         {Qt::Key_Minus, QStringLiteral("minus")},
        {Qt::Key_Asterisk, QStringLiteral("asterisk")}, {Qt::Key_Slash, QStringLiteral("slash")},
        {Qt::Key_Period, QStringLiteral("period")},     {Qt::Key_Comma, QStringLiteral("comma")},
        {Qt::Key_Equal, QStringLiteral("equal")},       {Qt::Key_Space, QStringLiteral("space")},
    };
    if (const auto found = characters.constFind(k); found != characters.constEnd())
        return *found;
    const QString name = QKeySequence(k).toString(QKeySequence::PortableText);
    // Portable text has letters in capitals, while xkb names the unshifted letter in lower case: Q
    // becomes "q", F5 stays "F5".
    return k >= Qt::Key_A && k <= Qt::Key_Z ? name.toLower() : name;
}

// The key in the desktop shortcuts' own text: modifiers in capitals, then the key's
// symbol name ("CTRL+ALT+q", "CTRL+KP_Multiply").
QString triggerText(QKeyCombination key) {
    QStringList parts;
    const Qt::KeyboardModifiers m = key.keyboardModifiers();
    if (m & Qt::ControlModifier)
        parts << QStringLiteral("CTRL");
    if (m & Qt::AltModifier)
        parts << QStringLiteral("ALT");
    if (m & Qt::ShiftModifier)
        parts << QStringLiteral("SHIFT");
    if (m & Qt::MetaModifier)
        parts << QStringLiteral("LOGO");
    // The keypad flag adds no part of its own; it shows only in the key's name.
    parts << keyName(key);
    return parts.join(QLatin1Char('+'));
}

// Works by messages in turn: hold sends CreateSession, the answer reaches sessionCreated, which
// sends BindShortcuts, and from then on the portal's Activated signal reaches activated, which
// emits pressed. One session at a time is current, and session_ names it.
class PortalGlobalKey : public GlobalKey {
    Q_OBJECT
public:
    PortalGlobalKey() : bus_(QDBusConnection::sessionBus()) {
        // Without these registrations Qt D-Bus cannot marshal the shortcut list in sessionCreated.
        qDBusRegisterMetaType<Shortcut>();
        qDBusRegisterMetaType<Shortcuts>();
    }

    QString unavailable() const override {
        if (offered())
            return {};
        return QStringLiteral("This Wayland desktop offers no global shortcuts portal, so no "
                              "show/hide key can be set here.");
    }

    void hold(std::optional<QKeyCombination> key) override {
        // Giving the key back asks the portal nothing about its version, so it works without a
        // portal too.
        if (!key) {
            closeSession();
            held_.reset();
            return;
        }
        // Both checks come before held_ or the session is touched, so a throw leaves the earlier
        // key working.
        if (!offered())
            throw Error(unavailable().toStdString());
        if (const QString refused = keyRefusal(*key); !refused.isEmpty())
            throw Error(refused.toStdString());
        if (held_ == key)
            return;
        // Set before the portal answers, as sessionCreated reads the key from here. held() thus
        // tells the key asked for, not one the user has confirmed.
        held_ = key;
        // The desktop asks the user about the key and answers later; a new session
        // replaces the old one's key.
        closeSession();
        createSession();
    }

private slots:
    void activated(const QDBusObjectPath& session, const QString& id, qulonglong,
                   const QVariantMap&) {
        // A press from a session already closed may still be under way; its path no longer equals
        // session_, so it is dropped.
        if (session.path() == session_ && id == kShortcutId)
            emit pressed();
    }

    void sessionCreated(uint response, const QVariantMap& results) {
        // Response 0 means success. held_ can be empty by now if hold(none) came while the request
        // was pending; there is then no key to bind.
        if (response != 0 || !held_) {
            if (response != 0)
                qCWarning(logKeys) << "the portal made no shortcut session, response" << response;
            return;
        }
        session_ = results.value(QStringLiteral("session_handle")).toString();
        if (session_.isEmpty()) {
            qCWarning(logKeys) << "the portal's session came without a handle";
            return;
        }
        // The trigger is a proposal to the desktop, built from held_ at this moment rather than
        // from the key that started the request.
        Shortcut shortcut{kShortcutId,
                          {{QStringLiteral("description"), QStringLiteral("Show or hide Quillon")},
                           {QStringLiteral("preferred_trigger"), triggerText(*held_)}}};
        const QString token = newToken();
        QDBusMessage bind = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                           QStringLiteral("BindShortcuts"));
        // The path is wrapped in QDBusObjectPath because a plain QString would go out as a string,
        // which does not match the method's signature.
        bind << QVariant::fromValue(QDBusObjectPath(session_))
             << QVariant::fromValue(Shortcuts{shortcut}) << QString()
             << QVariantMap{{QStringLiteral("handle_token"), token}};
        bus_.send(bind);
    }

private:
    // Asked of the bus when first needed, not at start-up: a start without a key asks
    // nothing.
    bool offered() const {
        if (!offered_) {
            // The answer is kept for the life of the object, a no included. Without a bus
            // connection the version call is skipped.
            offered_ = bus_.isConnected() && portalVersion() > 0;
            if (!*offered_)
                qCInfo(logKeys) << (bus_.isConnected() ? "the desktop offers no global shortcuts "
                                                         "portal"
                                                       : "no session bus for the portal");
            // Inside the first-time branch so that the signal is connected once; a second
            // connection would report each press twice. The const_cast is needed because
            // unavailable() is const and connect wants a changeable receiver.
            if (*offered_)
                bus_.connect(kService, kPath, kInterface, QStringLiteral("Activated"),
                             const_cast<PortalGlobalKey*>(this),
                             SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
        }
        return *offered_;
    }

    uint portalVersion() const {
        QDBusMessage get = QDBusMessage::createMethodCall(
            kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << kInterface << QStringLiteral("version");
        // Blocks the calling thread for up to kAskTimeoutMs. An error, a timeout or an empty
        // answer counts as version 0, meaning no portal.
        const QDBusMessage answer = bus_.call(get, QDBus::Block, kAskTimeoutMs);
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
            return 0;
        // Properties.Get returns its value inside a D-Bus variant, hence the two steps of
        // unwrapping.
        return answer.arguments().front().value<QDBusVariant>().variant().toUInt();
    }

    QString newToken() const {
        return QStringLiteral("quillon%1").arg(QRandomGenerator::global()->generate());
    }

    // Where the portal will answer a request made with the token.
    QString requestPath(const QString& token) const {
        // The portal builds this path from the caller's unique bus name without its colon and with
        // dots as underscores: ":1.42" and token "quillon7" give ".../request/1_42/quillon7".
        QString sender = bus_.baseService().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    }

    void createSession() {
        const QString token = newToken();
        // Connected before the call is sent, or a quick answer could arrive with nobody listening.
        bus_.connect(kService, requestPath(token), kRequest, QStringLiteral("Response"), this,
                     SLOT(sessionCreated(uint, QVariantMap)));
        QDBusMessage create = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                             QStringLiteral("CreateSession"));
        // The first token fixes the request's path, which must match the one just connected; the
        // second goes into the session's own path.
        create << QVariantMap{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("session_handle_token"), newToken()}};
        bus_.send(create);
    }

    void closeSession() {
        if (session_.isEmpty())
            return;
        bus_.send(QDBusMessage::createMethodCall(kService, session_,
                                                 QStringLiteral("org.freedesktop.portal.Session"),
                                                 QStringLiteral("Close")));
        // Cleared at once, without waiting for a reply, so that later presses of the old session
        // are ignored and a second call does nothing.
        session_.clear();
    }

    mutable QDBusConnection bus_;
    // Empty until the portal has been asked; mutable because the const offered() fills it in.
    mutable std::optional<bool> offered_;
    // Object path of the current session; empty before sessionCreated stores one and after
    // closeSession.
    QString session_;
};
} // namespace

std::unique_ptr<GlobalKey> makeWaylandGlobalKey() {
    return std::make_unique<PortalGlobalKey>();
}

} // namespace quillon

#include "globalkey_wayland.moc"
