/*
 * Reserves space through Linux fallocate, folding ENOSYS into EOPNOTSUPP so callers test one code.
 */
#include "core/preallocate.h"

#include <cerrno>
#include <fcntl.h>

namespace quillon {

int preallocate(int fd, std::int64_t size) {
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0)
        return 0;
    return errno == ENOSYS ? EOPNOTSUPP : errno;
}

} // namespace quillon
