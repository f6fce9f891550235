// The one choice of the vector width: its names, and a forced width held to what the machine has.
#include "numerics/kernels/lane_width.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "tests/support/lane_width.h"

namespace {

using numerics::kernels::LaneWidth;

// Checks which texts name a vector width, and that a ForcedLaneWidth changes the width in use only
// while it lives and not beyond the widest the machine has.
TEST(LaneWidth, IsNamedByOneTwoOrFourAlone) {
    struct Case {
        std::string_view text;
        std::optional<LaneWidth> width;
    };
    // The whole text must match: "04" and "4 " would read as 4 to a number parser but name no
    // width here.
    for (const Case& c :
         {Case{"1", LaneWidth::one}, Case{"2", LaneWidth::two}, Case{"4", LaneWidth::four},
          Case{"", std::nullopt}, Case{"3", std::nullopt}, Case{"8", std::nullopt},
          Case{"04", std::nullopt}, Case{"4 ", std::nullopt}})
        EXPECT_EQ(numerics::kernels::lane_width_named(c.text), c.width) << '"' << c.text << '"';
}

TEST(LaneWidth, ForcedIsHeldToTheWidestAndGivenBack) {
    const LaneWidth widest = numerics::kernels::widest_lane_width();
    const LaneWidth before = numerics::kernels::lane_width();
    for (const LaneWidth width : test_support::lane_widths) {
        const test_support::ForcedLaneWidth forced(width);
        // Where the widest is two, forcing four must give two. The object ends with each pass, so
        // the earlier width must be back after the loop.
        const LaneWidth expected =
            static_cast<int>(width) < static_cast<int>(widest) ? width : widest;
        EXPECT_EQ(numerics::kernels::lane_width(), expected) << static_cast<int>(width);
    }
    EXPECT_EQ(numerics::kernels::lane_width(), before);
}

}  // namespace
