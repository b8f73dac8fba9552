// Blocks for whole pictures and video frames: memory whose pages come in as 2 MB pages where the
// system offers them (transparent huge pages, asked for with madvise), so that writing a
// 1600 x 1200 frame into a new block costs a few page faults instead of one for every 4 kB; in a
// virtual machine those 1,400 faults took 40-60 ms, more than a camera frame's time. Windows
// calls such pages large pages (VirtualAlloc with MEM_LARGE_PAGES); unlike those, these need no
// privilege, and ordinary pages stand in where the system has none. Any thread.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <sys/mman.h>

namespace ms {

inline constexpr std::size_t kLargePage = std::size_t{2} << 20;

// `bytes` of memory (not cleared), freed with std::free; null when there is none. Blocks below
// one large page are ordinary malloc blocks.
inline void* AllocateFrameBlock(std::size_t bytes) {
    if (bytes < kLargePage)
        return std::malloc(bytes);
    // Whole large pages, aligned to one: the kernel backs only aligned 2 MB ranges with them.
    const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* block = std::aligned_alloc(kLargePage, rounded);
    if (block)
        madvise(block, rounded, MADV_HUGEPAGE); // a system without them keeps 4 kB pages
    return block;
}

} // namespace ms
