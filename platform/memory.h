// The heap as the program sees it: the size of the largest free block.
#pragma once

#include <cstddef>

namespace platform {

// A PC of its time with about 400 KB free once the program is loaded.
constexpr std::size_t free_memory_bytes = 400000;

// The largest block that could still be allocated after `in_use` bytes are taken.
constexpr std::size_t largest_free_block(std::size_t in_use = 0) {
    return in_use >= free_memory_bytes ? 0 : free_memory_bytes - in_use;
}

}  // namespace platform
