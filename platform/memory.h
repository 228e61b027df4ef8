#pragma once

namespace quillon {

// Asks the C library to serve every thread from one heap, where it can be told: the
// helper threads allocate little and briefly, and what they free then stays for the rest
// of the program, where a heap of their own would keep it idle. Called first thing, before
// any thread starts. One file per C library (memory_glibc.cpp, memory_none.cpp).
void useOneHeap();

} // namespace quillon
