#include "platform/memory.h"

#include <malloc.h>

namespace quillon {

void useOneHeap() {
    mallopt(M_ARENA_MAX, 1);
}

} // namespace quillon
