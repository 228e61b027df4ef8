#pragma once

#ifndef _WIN32
#include <cerrno>
#include <unistd.h>

namespace quillon {

// A POSIX file descriptor closed when it goes out of scope, unless closed by hand first.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int from) : fd(from) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    // A close can report a write that failed late, as on a network file system.
    bool close() {
        const int was = fd;
        fd = -1;
        return ::close(was) == 0 || errno == EINTR;
    }
};

} // namespace quillon
#endif
