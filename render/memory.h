// The memory a render will need, estimated before it starts, and the memory it may take: a render
// that cannot fit is refused with a message rather than ending inside the drawing library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pictures/picture_kind.h"
#include "render/scene_output.h"

namespace render {

// "4G", "512M", "300k" or a number of bytes (a trailing "B" allowed, powers of 1024); none for
// anything else or zero.
std::optional<std::uint64_t> parse_memory_size(const std::string& text);

// What a render may take without --max-memory: half the memory the machine has available, or
// less where the cgroup's limit or the address-space limit leaves less.
std::uint64_t default_memory_allowance();

// "1.5 GB", "300 MB": for messages.
std::string memory_text(std::uint64_t bytes);

// About the most a picture (lines: the relief's profile lines; continuous: a palette other than
// the classes) or a contact sheet takes at width x height in the format.
std::uint64_t picture_memory_estimate(pictures::PictureKind kind, OutputFormat format, int width,
                                      int height, int lines, bool continuous = false);
std::uint64_t sheet_memory_estimate(OutputFormat format, int width, int height);

// Empty when the estimate fits the allowance; else one line saying how much is needed and allowed.
std::string memory_problem(std::uint64_t estimate, std::uint64_t allowance, bool allowance_given);

// The share of the allowance a render holds while it runs: the renders of a batch side by side
// together stay within it, a render waiting while the others hold what it needs. An estimate larger
// than the allowance waits until it runs alone.
class MemoryHold {
  public:
    MemoryHold(std::uint64_t estimate, std::uint64_t allowance);
    ~MemoryHold();
    MemoryHold(const MemoryHold&) = delete;
    MemoryHold& operator=(const MemoryHold&) = delete;

  private:
    std::uint64_t held_ = 0;
};

}  // namespace render
