// The window's pace on a stand-in clock: effect passes a pause apart with the present included,
// and the intervals of event looks and frames while the program computes.
#include "frontends/frame_pacing.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using platform::effect_pass_pause_ms;

struct StandInClock {
    std::uint64_t now_ms = 1000;
    platform::FramePacing pacing{[this] { return now_ms; }};

    // One effect pass whose present takes present_ms; the wait it is left with.
    std::uint64_t pass(std::uint64_t present_ms) {
        pacing.effect_pass_begins();
        now_ms += present_ms;
        const std::uint64_t wait_ms = pacing.effect_pass_wait_ms();
        now_ms += wait_ms;
        return wait_ms;
    }
};

TEST(FramePacing, ThePresentCountsIntoTheEffectPassPause) {
    struct Case {
        std::uint64_t present_ms;
        std::uint64_t wait_ms;
    };
    for (const Case c : {Case{0, 8}, Case{5, 3}, Case{8, 0}, Case{12, 0}}) {
        StandInClock clock;
        EXPECT_EQ(clock.pass(c.present_ms), c.wait_ms) << "present " << c.present_ms << " ms";
    }
}

TEST(FramePacing, ConsecutivePassesStartAPauseApartWithTheirDrawing) {
    StandInClock clock;
    const std::uint64_t first_start_ms = clock.now_ms;
    EXPECT_EQ(clock.pass(5), 3u);
    clock.now_ms += 1;  // the next pass draws
    EXPECT_EQ(clock.pass(5), 2u);
    EXPECT_EQ(clock.now_ms, first_start_ms + 2 * effect_pass_pause_ms);
}

TEST(FramePacing, AnOverrunOrAGapStartsTheNextPassAfresh) {
    StandInClock clock;
    EXPECT_EQ(clock.pass(20), 0u);  // no catching up on the passes after it
    EXPECT_EQ(clock.pass(5), 3u);
    clock.now_ms += 500;  // the effect is over; a later one paces from its own start
    EXPECT_EQ(clock.pass(5), 3u);
}

TEST(FramePacing, ComputingLooksAtEventsAndPresentsAtTheirIntervals) {
    StandInClock clock;
    platform::FramePacing& pacing = clock.pacing;
    EXPECT_TRUE(pacing.pump_due());
    EXPECT_FALSE(pacing.pump_due());  // the look just made counts
    clock.now_ms += 4;
    EXPECT_FALSE(pacing.pump_due());
    clock.now_ms += 1;
    EXPECT_TRUE(pacing.pump_due());

    pacing.frame_presented(clock.now_ms);
    clock.now_ms += 19;
    EXPECT_FALSE(pacing.present_due());
    clock.now_ms += 1;
    EXPECT_TRUE(pacing.present_due());
    // A frame is due 20 ms after its predecessor began, however long presenting took.
    pacing.frame_presented(clock.now_ms);
    clock.now_ms += 7;
    EXPECT_FALSE(pacing.present_due());
    clock.now_ms += 13;
    EXPECT_TRUE(pacing.present_due());
}

}  // namespace
