// The drawing's pace on a stand-in clock: waits that keep the work at its rate, no credit for time
// spent elsewhere, the settings of ORBITA_PACE and the window's toggle.
#include "platform/pace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

using platform::pace_1990_values_per_s;

// A clock that moves only when the pace waits or the test says so.
struct StandInClock {
    std::uint64_t now_us = 5'000'000;
    std::uint64_t waited_us = 0;
    int waits = 0;
    platform::Pace pace{[this] { return now_us; },
                        [this](std::uint64_t wait_us) {
                            now_us += wait_us;
                            waited_us += wait_us;
                            ++waits;
                        }};
};

TEST(ParsePace, FastThe1990RateOrAPositiveNumber) {
    struct Case {
        std::string text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"fast", 0.0},          {"1990", pace_1990_values_per_s},
        {"20000", 20000.0},     {"2.5e3", 2500.0},
        {"0", std::nullopt},    {"-5", std::nullopt},
        {"slow", std::nullopt}, {"1990x", std::nullopt},
        {"", std::nullopt},     {"inf", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::parse_pace(c.text), c.expected) << c.text;
}

TEST(Pace, WorkTakesItsTimeAtTheRateInAFewLongerWaits) {
    StandInClock clock;
    clock.pace.set_values_per_s(5000);
    const std::uint64_t start_us = clock.now_us;
    // 1500 columns of 10 function values, 2 ms each: three seconds.
    for (int column = 0; column < 1500; ++column) clock.pace.spend(10);
    EXPECT_GE(clock.now_us - start_us, 2'995'000u);
    EXPECT_LE(clock.now_us - start_us, 3'000'000u);
    EXPECT_LE(clock.waits, 1500 / 2) << "no wait for less than a few milliseconds of work";
}

TEST(Pace, TimeSpentElsewhereIsNoCreditAndSlowWorkIsNotMadeUp) {
    StandInClock clock;
    clock.pace.set_values_per_s(1000);
    clock.pace.spend(1000);
    // Ten seconds waiting for a key: the next second of work still takes its second.
    clock.now_us += 10'000'000;
    clock.waited_us = 0;
    clock.pace.spend(1000);
    EXPECT_GE(clock.waited_us, 980'000u);
    // Work that itself took five seconds for one second's worth: nothing is owed afterwards, and
    // the next piece is not squeezed in either.
    clock.now_us += 5'000'000;
    clock.waited_us = 0;
    clock.pace.spend(1000);
    EXPECT_GE(clock.waited_us, 980'000u);
    EXPECT_LE(clock.waited_us, 1'000'000u);
}

TEST(Pace, FastNeverWaitsAndTheToggleReturnsToTheLastRate) {
    StandInClock clock;
    clock.pace.spend(1e9);
    EXPECT_EQ(clock.waits, 0) << "a new pace is fast";
    clock.pace.toggle();
    EXPECT_EQ(clock.pace.values_per_s(), pace_1990_values_per_s);
    clock.pace.set_values_per_s(20000);
    clock.pace.toggle();
    EXPECT_EQ(clock.pace.values_per_s(), 0);
    clock.pace.spend(1e9);
    EXPECT_EQ(clock.waits, 0);
    clock.pace.toggle();
    EXPECT_EQ(clock.pace.values_per_s(), 20000);
}

}  // namespace
