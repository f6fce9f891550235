// Forces one vector width for one scope and gives the choice back after it, so that a test can
// compare the loops of every width on one machine.
#pragma once

#include <array>

#include "numerics/kernels/lane_width.h"

namespace test_support {

// Every width, widest last; a width the processor lacks runs as the widest it has.
constexpr std::array<numerics::kernels::LaneWidth, 3> lane_widths = {
    numerics::kernels::LaneWidth::one, numerics::kernels::LaneWidth::two,
    numerics::kernels::LaneWidth::four};

class ForcedLaneWidth {
  public:
    explicit ForcedLaneWidth(numerics::kernels::LaneWidth width) {
        numerics::kernels::force_lane_width(width);
    }
    ~ForcedLaneWidth() { numerics::kernels::force_lane_width(std::nullopt); }
    ForcedLaneWidth(const ForcedLaneWidth&) = delete;
    ForcedLaneWidth& operator=(const ForcedLaneWidth&) = delete;
};

}  // namespace test_support
