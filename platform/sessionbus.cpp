#include "platform/sessionbus.h"

#ifdef QUILLON_HAVE_DBUS
#include <QByteArray>
#include <QDBusConnection>
#include <QThread>
#include <QtGlobal>
#include <system_error>
#endif

namespace quillon {

#ifdef QUILLON_HAVE_DBUS
namespace {

// The platforms whose integration brings up the AT-SPI bridge: the X and Wayland ones.
// An unset variable means Qt's default, which is one of them.
bool bridgeExpected() {
    if (!qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS"))
        return false;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return platform.isEmpty() || platform.startsWith("xcb") || platform.startsWith("wayland");
}

} // namespace
#endif

SessionBusOpener::SessionBusOpener() {
#ifdef QUILLON_HAVE_DBUS
    if (!bridgeExpected())
        return;
    // Qt takes the first thread that asks for its thread data as the main thread: make sure
    // that is this one before the other thread touches Qt.
    QThread::currentThread();
    try {
        thread_ = std::thread([] { QDBusConnection::sessionBus(); });
    } catch (const std::system_error&) {
        // No thread to spare: the bridge opens the bus itself, as without this class.
    }
#endif
}

SessionBusOpener::~SessionBusOpener() {
    wait();
}

void SessionBusOpener::wait() {
    if (thread_.joinable())
        thread_.join();
}

} // namespace quillon
