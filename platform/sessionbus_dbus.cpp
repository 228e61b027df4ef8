// The early session bus where Qt D-Bus is: its thread, and what it takes out of the
// environment and gives back.
#include "platform/sessionbus.h"

#include "platform/log.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

#include <QByteArray>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QThread>
#include <QtGlobal>
#include <qpa/qplatformnativeinterface.h>

namespace quillon {

namespace {

constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
constexpr const char* kStartupIdVariable = "DESKTOP_STARTUP_ID";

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

// The platform Qt starts: the last -platform (or --platform) argument, else the variable.
std::string_view platformName(int argc, const char* const* argv) {
    std::string_view name;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            name = argv[++i];
    }
    if (name.empty()) {
        const char* variable = std::getenv("QT_QPA_PLATFORM");
        name = variable ? variable : "";
    }
    return name;
}

// Gives the launcher's start-up id to the platform: to the X one, which would have read it
// while starting, through its own setter; elsewhere back in the environment, where the
// platform looks for it when the first window shows.
void handOverStartupId(const std::string& id) {
    QPlatformNativeInterface* native =
        qGuiApp ? QGuiApplication::platformNativeInterface() : nullptr;
    const auto resource =
        native ? native->nativeResourceFunctionForIntegration("setstartupid") : nullptr;
    if (resource) {
        // The resource is typed as a function of no arguments; the setter takes the id.
        const auto generic = reinterpret_cast<void (*)()>(resource);
        reinterpret_cast<void (*)(const char*)>(generic)(id.c_str());
    } else {
        qputenv(kStartupIdVariable, QByteArray::fromStdString(id));
    }
}

} // namespace

bool bridgeExpected(int argc, const char* const* argv) {
    if (!qEnvironmentVariableIsEmpty("AT_SPI_BUS_ADDRESS"))
        return false;
    // An empty name is Qt's default, which is one of them.
    const std::string_view platform = platformName(argc, argv);
    return platform.empty() || platform.starts_with("xcb") || platform.starts_with("wayland");
}

bool sessionBusPossible(const char* launcherFolder) {
    if (std::getenv(kAddressVariable))
        return true;
    // Anything there counts, though libdbus takes only a socket of this user's.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0)
        return true;
    return executable(std::string(launcherFolder) + "/dbus-launch") || launcherOnPath();
}

SessionBusOpener::SessionBusOpener(int argc, const char* const* argv, const char* launcherFolder,
                                   std::function<void()> then) {
    if (!bridgeExpected(argc, argv))
        return;
    // Qt takes the first thread that asks for its thread data as the main thread: make sure
    // that is this one before the other thread touches Qt.
    QThread::currentThread();
    // An address with no transport of that name: libdbus gives up without forking.
    if (!sessionBusPossible(launcherFolder)) {
        qCInfo(logPlatform) << "no session bus to be had: the screen reader bridge is told so "
                               "at once";
        qputenv(kAddressVariable, "disabled:");
        addressSet_ = true;
    }
    // The X platform reads and removes it while the QApplication is built.
    if (const char* id = std::getenv(kStartupIdVariable)) {
        startupId_ = id;
        qunsetenv(kStartupIdVariable);
    }
    try {
        thread_ = std::thread([then = std::move(then)] {
            QDBusConnection::sessionBus();
            if (then)
                then();
        });
    } catch (const std::system_error& e) {
        // No thread to spare: the bridge opens the bus itself, as without this class.
        qCWarning(logPlatform) << "no thread for the session bus:" << e.what();
        restoreEnvironment();
    }
}

void SessionBusOpener::restoreEnvironment() {
    // libdbus keeps the address it read; children, such as the browser the About page
    // opens, look for a bus of their own.
    if (addressSet_)
        qunsetenv(kAddressVariable);
    addressSet_ = false;
    if (startupId_)
        handOverStartupId(*startupId_);
    startupId_.reset();
}

} // namespace quillon
