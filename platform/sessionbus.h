#pragma once

#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace quillon {

// Where libdbus looks for a program to start a session bus when none is set: its own
// binary folder first, then the PATH.
inline constexpr const char* kDbusLauncherFolder = "/usr/bin";

// Built where Qt D-Bus is, as the opener's thread is.

// Whether asking libdbus for the session bus could get anything but a failure: an address
// in DBUS_SESSION_BUS_ADDRESS (even an empty one, which fails without more ado), the
// user's bus in XDG_RUNTIME_DIR, or a dbus-launch in `launcherFolder` or on the PATH to
// start one. Errs towards yes: only a no is acted on.
bool sessionBusPossible(const char* launcherFolder = kDbusLauncherFolder);

// Whether the Qt platform this command line starts (its -platform argument, else
// QT_QPA_PLATFORM, else Qt's default) brings up the screen reader bridge, which opens the
// session bus: the X and Wayland ones, unless AT_SPI_BUS_ADDRESS names the accessibility
// bus itself.
bool bridgeExpected(int argc, const char* const* argv);

// Opens the D-Bus session bus on a thread of its own while the application object starts.
// Qt's screen reader bridge opens that bus, and waits for it, as soon as the first control
// is made; without a bus in the environment that wait is a failed attempt to launch one.
// Begun before the QApplication, the connection is ready when the bridge asks for it, and
// the bridge shares it. Skipped where the bridge would not use it.
//
// libdbus reads the environment on that thread, and glibc's getenv is not safe against a
// setenv or unsetenv on another. So everything this class decides from the environment is
// read before the thread starts, and the one variable the platform would remove while it
// starts, the launcher's DESKTOP_STARTUP_ID, is taken out first and handed to the platform
// by wait(): while the thread runs, the main thread writes nothing to the environment.
//
// Where no bus can be found or started, libdbus would still fork to look for dbus-launch,
// and the fork of this large process holds up the main thread's page faults for
// milliseconds. For that one attempt the opener then sets an address that fails at once:
// same outcome, no fork. The variable is removed again once the attempt is over, before
// any child process can inherit it.
class SessionBusOpener {
public:
    // `argc` and `argv` are the ones the QApplication is to be given. `then`, if any, runs
    // on the same thread once the bus is opened: more of start-up's waiting that the
    // application object can overlap. Where no thread starts, it does not run.
    SessionBusOpener(int argc, const char* const* argv,
                     const char* launcherFolder = kDbusLauncherFolder,
                     std::function<void()> then = {});
    ~SessionBusOpener();
    SessionBusOpener(const SessionBusOpener&) = delete;
    SessionBusOpener& operator=(const SessionBusOpener&) = delete;

    // Waits until the connection is made or has failed, then gives back what was taken out
    // of the environment. Call it once the QApplication is built.
    void wait();

private:
    void restoreEnvironment();

    std::thread thread_;
    bool addressSet_ = false;
    std::optional<std::string> startupId_;
};

} // namespace quillon
