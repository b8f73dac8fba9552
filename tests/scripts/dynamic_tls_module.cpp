// A library loaded at run time with thread-local storage of its own: each thread that touches
// it gets a block of 48 bytes from the C library's malloc, and `held` points into the heap.
#include <cstdlib>

namespace {
thread_local char block[40];
thread_local void* held;
} // namespace

extern "C" void* DynamicTlsBlock() {
    return block;
}

extern "C" void DynamicTlsHold() {
    held = std::malloc(100);
}
