#include "platform/windowsystem.h"

#include "platform/desktop.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#if defined(__unix__) && !defined(__APPLE__)
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#define QUILLON_HAVE_X_SOCKETS
#endif

namespace quillon {
namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

#ifdef QUILLON_HAVE_X_SOCKETS
// Connects to a Unix socket; an abstract one when the address starts with a NUL.
bool answers(const std::string& address) {
    sockaddr_un socketAddress{};
    if (address.size() >= sizeof socketAddress.sun_path)
        return false;
    socketAddress.sun_family = AF_UNIX;
    std::memcpy(socketAddress.sun_path, address.data(), address.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size());
    const bool connected =
        connect(fd, reinterpret_cast<const sockaddr*>(&socketAddress), length) == 0;
    close(fd);
    return connected;
}
#endif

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

bool xServerReachable([[maybe_unused]] const char* display,
                      [[maybe_unused]] const char* socketFolder) {
#ifdef QUILLON_HAVE_X_SOCKETS
    // [host]:number[.screen]; no host, or "unix", is this machine's socket.
    const std::string text = display;
    const std::string::size_type colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    const std::string host = text.substr(0, colon);
    if (!host.empty() && host != "unix")
        return true;
    const std::string number = text.substr(colon + 1, text.find('.', colon) - colon - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const std::string path = std::string(socketFolder) + "/X" + number;
#ifdef __linux__
    // Servers on Linux also listen on the abstract name, which needs no shared /tmp.
    if (answers(std::string(1, '\0') + path))
        return true;
#endif
    return answers(path);
#else
    return false;
#endif
}

std::string preferredPlatform(const WindowSystemSigns& signs,
                              const std::function<bool()>& staysOnTop) {
    if (signs.chosen)
        return {};
    if (!signs.wayland)
        return defaultPlatformOptions();
    if (!signs.x)
        return "wayland";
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
