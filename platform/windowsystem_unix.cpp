// Whether an X server answers, on its Unix socket.
#include "platform/windowsystem.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace quillon {
namespace {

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

} // namespace

bool xServerReachable(const char* display, const char* socketFolder) {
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
    // Servers on Linux also listen on the abstract name, which needs no shared /tmp;
    // where there are no abstract names the attempt fails at once.
    if (answers(std::string(1, '\0') + path))
        return true;
    return answers(path);
}

} // namespace quillon
