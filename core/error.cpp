/*
 * Words file errors: IoError fixes its message from the code alone, so the system's reason is
 * found only in reason(), not in what().
 */
#include "core/error.h"

namespace quillon {

IoError::IoError(int code, std::string reason)
    : Error(ioMessage(code)), code_(code), reason_(std::move(reason)) {}

std::string ioMessage(int code) {
    switch (code) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case 100:
        return "Read beyond end of file";
    case 101:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    // Unnamed codes, such as 87, show just their number.
    default:
        return "I/O error " + std::to_string(code);
    }
}

} // namespace quillon
