// Lets the four-lane loops run or not for one scope, and allows them again after it, so that a
// test can compare the two-lane loops with them on a machine that has AVX2.
#pragma once

#include "numerics/lanes.h"

namespace test_support {

class FourLanes {
  public:
    explicit FourLanes(bool allowed) { numerics::lanes::four_lanes_allowed = allowed; }
    ~FourLanes() { numerics::lanes::four_lanes_allowed = true; }
    FourLanes(const FourLanes&) = delete;
    FourLanes& operator=(const FourLanes&) = delete;
};

}  // namespace test_support
