// The one choice of the vector width, from the processor, the environment and the tests.
#include "numerics/kernels/lane_width.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "numerics/kernels/lanes.h"

namespace numerics::kernels {

namespace {

// 0 while no test forces a width.
std::atomic<int> forced_width{0};

// Gives 0 for an unset variable or a text that names no width, the same mark for "none asked" as
// in forced_width.
int environment_width() {
    static const int width = [] {
        const char* text = std::getenv("ORBITA_LANES");
        const std::optional<LaneWidth> named = text ? lane_width_named(text) : std::nullopt;
        return named ? static_cast<int>(*named) : 0;
    }();
    return width;
}

}  // namespace

LaneWidth widest_lane_width() {
#if defined(ORBITA_LANES4)
    // Static, so the processor is asked on the first call only.
    static const bool has_avx2 = __builtin_cpu_supports("avx2");
    if (has_avx2) return LaneWidth::four;
#endif
    return lanes::width == 2 ? LaneWidth::two : LaneWidth::one;
}

namespace detail {

int choose_lane_width() {
    int asked = forced_width.load(std::memory_order_relaxed);
    // A forced width goes before the environment's.
    if (asked == 0) asked = environment_width();
    const int widest = static_cast<int>(widest_lane_width());
    // The enum's values are the lane counts, so the minimum caps a request: 4 asked where the
    // widest is 2 gives 2.
    const int chosen = asked == 0 ? widest : std::min(asked, widest);
    // Never 0, as the widest is at least 1, so lane_width takes this value from now on without
    // choosing again.
    chosen_lane_width.width.store(chosen, std::memory_order_relaxed);
    return chosen;
}

}  // namespace detail

void force_lane_width(std::optional<LaneWidth> width) {
    forced_width.store(width ? static_cast<int>(*width) : 0, std::memory_order_relaxed);
    // Chosen anew at once, since lane_width would otherwise keep returning the width stored
    // before.
    detail::choose_lane_width();
}

std::optional<LaneWidth> lane_width_named(std::string_view text) {
    if (text == "1") return LaneWidth::one;
    if (text == "2") return LaneWidth::two;
    if (text == "4") return LaneWidth::four;
    return std::nullopt;
}

}  // namespace numerics::kernels
