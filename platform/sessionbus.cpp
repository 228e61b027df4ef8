#include "platform/sessionbus.h"

#ifdef QUILLON_HAVE_DBUS
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <QByteArray>
#include <QDBusConnection>
#include <QThread>
#include <QtGlobal>
#include <system_error>
#endif

namespace quillon {

#ifdef QUILLON_HAVE_DBUS
namespace {

constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";

bool executable(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

// The folders execvp searches, with its own default when PATH is unset; an empty entry
// is the current folder.
bool launcherOnPath() {
    const char* variable = std::getenv("PATH");
    const std::string path = variable ? variable : "/bin:/usr/bin";
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = path.find(':', start);
        const std::string folder =
            path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (executable((folder.empty() ? std::string(".") : folder) + "/dbus-launch"))
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

// The platforms whose integration brings up the AT-SPI bridge: the X and Wayland ones.
// An unset variable means Qt's default, which is one of them.
bool bridgeExpected() {
    if (!qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS"))
        return false;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return platform.isEmpty() || platform.startsWith("xcb") || platform.startsWith("wayland");
}

} // namespace

bool sessionBusPossible(const char* launcherFolder) {
    if (std::getenv(kAddressVariable))
        return true;
    // Anything there counts, though libdbus takes only a socket of this user's.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0)
        return true;
    return executable(std::string(launcherFolder) + "/dbus-launch") || launcherOnPath();
}
#endif

SessionBusOpener::SessionBusOpener([[maybe_unused]] const char* launcherFolder) {
#ifdef QUILLON_HAVE_DBUS
    if (!bridgeExpected())
        return;
    // Qt takes the first thread that asks for its thread data as the main thread: make sure
    // that is this one before the other thread touches Qt.
    QThread::currentThread();
    // An address with no transport of that name: libdbus gives up without forking.
    if (!sessionBusPossible(launcherFolder)) {
        qputenv(kAddressVariable, "disabled:");
        addressSet_ = true;
    }
    try {
        thread_ = std::thread([] { QDBusConnection::sessionBus(); });
    } catch (const std::system_error&) {
        // No thread to spare: the bridge opens the bus itself, as without this class.
        restoreAddress();
    }
#endif
}

SessionBusOpener::~SessionBusOpener() {
    wait();
}

void SessionBusOpener::wait() {
    if (thread_.joinable())
        thread_.join();
    restoreAddress();
}

void SessionBusOpener::restoreAddress() {
#ifdef QUILLON_HAVE_DBUS
    // libdbus keeps the address it read; children, such as the browser the About page
    // opens, look for a bus of their own.
    if (addressSet_)
        qunsetenv(kAddressVariable);
    addressSet_ = false;
#endif
}

} // namespace quillon
