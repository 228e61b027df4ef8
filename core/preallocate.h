#pragma once

#include <cstdint>

namespace quillon {

// Sets `size` bytes of disk space aside for the open file `fd` without changing its
// size: 0 when done, EOPNOTSUPP where the system or its file system cannot, or the
// errno of the failure.
int preallocate(int fd, std::int64_t size);

} // namespace quillon
