// C libraries without glibc's arena setting keep their own ways.
#include "platform/memory.h"

namespace quillon {

void useOneHeap() {}

} // namespace quillon
