#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quillon {

// What start-up knows of the desktop before Qt loads its platform plugin.
struct WindowSystemSigns {
    bool chosen = false;  // the user named a platform: QT_QPA_PLATFORM or -platform
    bool wayland = false; // WAYLAND_DISPLAY or WAYLAND_SOCKET names a compositor
    bool x = false;       // an X server accepts connections at DISPLAY
};

// The signs as this process sees them, from its environment and command line. X is
// looked for only on a Wayland desktop where the user has not chosen.
WindowSystemSigns readWindowSystemSigns(int argc, char** argv);

// Whether an X server accepts connections at `display`, in DISPLAY's syntax. Local
// displays are tried on their socket in `socketFolder`; a display on another host
// counts as reachable, and Qt reports it if it is not.
bool xServerReachable(const char* display, const char* socketFolder = "/tmp/.X11-unix");

// The platform plugins to ask Qt for, in order of preference, or empty to leave the
// choice to Qt and the user. Only a Wayland desktop gets a choice: Wayland has no
// request to keep a window on top nor to place one beside another, so the X11 platform
// comes first when the window is to stay on top and an X server answers (XWayland);
// otherwise Wayland itself. `staysOnTop` is asked only where it decides.
std::string preferredPlatform(const WindowSystemSigns& signs,
                              const std::function<bool()>& staysOnTop);

// A copy of a command line with "-platform NAME" added when NAME is not empty, for the
// application object, which refers to it for its whole life.
class CommandLine {
public:
    CommandLine(int argc, char** argv, const std::string& platform);
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    int& argc() { return argc_; }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> added_;
    std::vector<char*> pointers_;
    int argc_ = 0;
};

} // namespace quillon
