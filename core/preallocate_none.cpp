// Systems without a way to set space aside that keeps the file's size.
#include "core/preallocate.h"

#include <cerrno>

namespace quillon {

int preallocate(int, std::int64_t) {
    return EOPNOTSUPP;
}

} // namespace quillon
