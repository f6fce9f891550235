// How many doubles the vector loops take side by side: the one choice every loop of the numerics
// and the pictures asks, so that one switch runs the whole program at any width.
#pragma once

#include <atomic>
#include <optional>
#include <string_view>

namespace numerics::kernels {

enum class LaneWidth : int { one = 1, two = 2, four = 4 };

// The widest the build and the processor run: four with AVX2, two with 128-bit vectors, else one.
LaneWidth widest_lane_width();

namespace detail {
// The width lane_width gives, once chosen; 0 before. On a cache line of its own, which every
// worker thread reads and none writes.
struct alignas(64) ChosenLaneWidth {
    std::atomic<int> width{0};
};
inline ChosenLaneWidth chosen_lane_width;
int choose_lane_width();
}  // namespace detail

// The width the loops take: the one asked for by ORBITA_LANES (1, 2 or 4, read once) or by
// force_lane_width, held to the widest, or the widest when none is asked for. Any other value of
// ORBITA_LANES asks for nothing here (the program refuses it at start).
inline LaneWidth lane_width() {
    const int chosen = detail::chosen_lane_width.width.load(std::memory_order_relaxed);
    return static_cast<LaneWidth>(chosen != 0 ? chosen : detail::choose_lane_width());
}

// Asks for a width for the whole program (tests compare the widths with it); nullopt gives the
// choice back to ORBITA_LANES. Safe to call while other threads run the loops, which take the
// one width or the other meanwhile.
void force_lane_width(std::optional<LaneWidth> width);

// The width that text names: "1", "2" or "4"; anything else names none.
std::optional<LaneWidth> lane_width_named(std::string_view text);

}  // namespace numerics::kernels
