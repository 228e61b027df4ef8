#pragma once

#include <thread>

namespace quillon {

// Where libdbus looks for a program to start a session bus when none is set: its own
// binary folder first, then the PATH.
inline constexpr const char* kDbusLauncherFolder = "/usr/bin";

// Whether asking libdbus for the session bus could get anything but a failure: an address
// in DBUS_SESSION_BUS_ADDRESS (even an empty one, which fails without more ado), the
// user's bus in XDG_RUNTIME_DIR, or a dbus-launch in `launcherFolder` or on the PATH to
// start one. Errs towards yes: only a no is acted on. Built where Qt D-Bus is.
bool sessionBusPossible(const char* launcherFolder = kDbusLauncherFolder);

// Opens the D-Bus session bus on a thread of its own while the application object starts.
// Qt's screen reader bridge opens that bus, and waits for it, as soon as the first control
// is made; without a bus in the environment that wait is a failed attempt to launch one.
// Begun before the QApplication, the connection is ready when the bridge asks for it, and
// the bridge shares it. Skipped where the bridge would not use it: on platforms without
// one, or when AT_SPI_BUS_ADDRESS names the accessibility bus itself.
//
// Where no bus can be found or started, libdbus would still fork to look for dbus-launch,
// and the fork of this large process holds up the main thread's page faults for
// milliseconds. For that one attempt the opener then sets an address that fails at once:
// same outcome, no fork. The variable is removed again once the attempt is over, before
// any child process can inherit it.
class SessionBusOpener {
public:
    explicit SessionBusOpener(const char* launcherFolder = kDbusLauncherFolder);
    ~SessionBusOpener();
    SessionBusOpener(const SessionBusOpener&) = delete;
    SessionBusOpener& operator=(const SessionBusOpener&) = delete;

    // Waits until the connection is made or has failed.
    void wait();

private:
    void restoreAddress();

    std::thread thread_;
    bool addressSet_ = false;
};

} // namespace quillon
