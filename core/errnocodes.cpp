// The Windows system error codes of POSIX errno values, for one table of messages on
// both systems. Some network errors are not named on every system.
#include "core/readfile.h"

#include <cerrno>

namespace quillon {

int ioCodeFromErrno(int err) {
    // The Windows system error a user would meet in the same situation, so one table
    // of messages and numbers serves both systems.
    switch (err) {
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    // Windows refuses a folder, or any object that is no file, as access denied.
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENXIO:
    case ENODEV:
        return 5;
    case ENOMEM:
        return 8; // ERROR_NOT_ENOUGH_MEMORY
    case EIO:
        return 30; // ERROR_READ_FAULT
    case EAGAIN:
        return 33; // ERROR_LOCK_VIOLATION: a mandatory lock held by another program
    case EINVAL:
        return 87; // ERROR_INVALID_PARAMETER
    // A network file system whose server went away.
    case ENOTCONN:
    case ETIMEDOUT:
    case ECONNRESET:
    case ECONNABORTED:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ENOLINK:
#ifdef ESTALE
    case ESTALE:
#endif
#ifdef EHOSTDOWN
    case EHOSTDOWN:
#endif
#ifdef ECOMM
    case ECOMM:
#endif
#ifdef EREMOTEIO
    case EREMOTEIO:
#endif
        return 64; // ERROR_NETNAME_DELETED
    default:
        return 1000 + err;
    }
}

} // namespace quillon
