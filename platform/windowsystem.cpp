#include "platform/windowsystem.h"

#include "platform/desktop.h"
#include "platform/log.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace quillon {
namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

WindowSystemSigns readWindowSystemSigns(int argc, char** argv) {
    WindowSystemSigns signs;
    signs.chosen = isSet("QT_QPA_PLATFORM");
    // Qt takes options with one dash or two.
    for (int i = 1; i < argc && !signs.chosen; ++i)
        signs.chosen =
            std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0;
    signs.wayland = isSet("WAYLAND_DISPLAY") || isSet("WAYLAND_SOCKET");
    // Only there does it count; elsewhere start-up spares the connection.
    if (signs.wayland && !signs.chosen) {
        const char* display = std::getenv("DISPLAY");
        signs.x = display && xServerReachable(display);
    }
    return signs;
}

std::string preferredPlatform(const WindowSystemSigns& signs,
                              const std::function<bool()>& staysOnTop) {
    if (signs.chosen)
        return {};
    if (!signs.wayland)
        return defaultPlatformOptions();
    if (!signs.x) {
        qCInfo(logPlatform) << "no X server answers at DISPLAY: Wayland, which keeps no "
                               "window on top";
        return "wayland";
    }
    // Each with the other to fall back on, should its plugin fail to start.
    return staysOnTop() ? "xcb;wayland" : "wayland;xcb";
}

CommandLine::CommandLine(int argc, char** argv, const std::string& platform) {
    pointers_.assign(argv, argv + argc);
    if (!platform.empty()) {
        added_ = {"-platform", platform};
        for (std::string& argument : added_)
            pointers_.push_back(argument.data());
    }
    argc_ = static_cast<int>(pointers_.size());
    // C's convention, which Qt keeps when it takes its own options out.
    pointers_.push_back(nullptr);
}

} // namespace quillon
