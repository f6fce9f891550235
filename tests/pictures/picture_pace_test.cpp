// The pictures at the pace of 1990 on a stand-in clock: a density picture at the menu's start
// values takes tens of seconds, and a key pressed while it waits stops it as it would unpaced; the
// curves are traced as they would be unpaced.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "input/taste.h"
#include "numerics/tables.h"
#include "numerics/zustand.h"
#include "pictures/density_picture.h"
#include "pictures/radial_plots.h"
#include "pictures/surface_picture.h"
#include "platform/graphics_library.h"
#include "platform/keyboard.h"
#include "platform/pace.h"
#include "tests/support/graphics_fixture.h"

namespace {

// The pictures stop, as in the program, when a key is waiting.
const pictures::StopTest key_stop{input::key_waiting, input::discard_waiting_keys};

class PicturePace : public ::testing::Test {
  protected:
    void SetUp() override {
        test_support::open_graphics_on("EGA");
        saved_pace_ = platform::pace();
        platform::pace() = platform::Pace([this] { return now_us_; },
                                          [this](std::uint64_t wait_us) {
                                              now_us_ += wait_us;
                                              if (on_wait_) on_wait_();
                                              if (key_at_us_ != 0 && now_us_ >= key_at_us_)
                                                  platform::keyboard_push_character(27);
                                          });
        platform::pace().set_values_per_s(platform::pace_1990_values_per_s);
        tables_ = numerics::compute_tables(numerics::zustandsliste_of({{1.0, 4, 2, 0}}), 50,
                                           numerics::Darstellung::psi);
    }
    void TearDown() override { platform::pace() = saved_pace_; }

    double seconds() const { return static_cast<double>(now_us_) / 1e6; }

    // The program's own pace, on the steady clock, given back after the test.
    platform::Pace saved_pace_{nullptr, nullptr};
    std::uint64_t now_us_ = 0;
    std::uint64_t key_at_us_ = 0;  // 0: no key
    std::function<void()> on_wait_;
    numerics::FunctionTables tables_;
    const numerics::Wertebereich range_{-0.05, 0.05};
};

TEST_F(PicturePace, ADensityPictureAtItsStartValuesTakesTensOfSeconds) {
    pictures::density_statistics = {};
    pictures::draw_density_picture(graphics::pc_canvas(), tables_, 50, range_, key_stop,
                                   platform::pace());
    EXPECT_GE(seconds(), 10);
    EXPECT_LE(seconds(), 60);
    EXPECT_NEAR(seconds(),
                static_cast<double>(pictures::density_statistics.evaluations) /
                    platform::pace_1990_values_per_s,
                0.1);
}

// While the picture waits, the block in progress shows white (the axes come only at the end);
// the finished picture is the one drawn at full speed.
TEST_F(PicturePace, TheBlockInProgressShowsWhiteAndLeavesNoTrace) {
    int waits_seen = 0, waits_with_white = 0;
    on_wait_ = [&] {
        if (++waits_seen > 20) return;
        // The picture square on the EGA screen, left of the legend's white texts.
        for (int y = 20; y <= 329; ++y)
            for (int x = 0; x <= 420; ++x)
                if (platform::graph::get_pixel(x, y) == 15) {
                    ++waits_with_white;
                    return;
                }
    };
    pictures::draw_density_picture(graphics::pc_canvas(), tables_, 50, range_, key_stop,
                                   platform::pace());
    EXPECT_EQ(waits_with_white, 20);
    const std::vector<std::uint8_t> paced = platform::graph::framebuffer();

    on_wait_ = nullptr;
    platform::pace().set_values_per_s(0);
    test_support::open_graphics_on("EGA");
    pictures::draw_density_picture(graphics::pc_canvas(), tables_, 50, range_, key_stop,
                                   platform::pace());
    EXPECT_EQ(platform::graph::framebuffer(), paced);
}

TEST_F(PicturePace, AKeyPressedWhileThePictureWaitsStopsIt) {
    key_at_us_ = 3'000'000;
    pictures::density_statistics = {};
    pictures::draw_density_picture(graphics::pc_canvas(), tables_, 50, range_, key_stop,
                                   platform::pace());
    EXPECT_LT(seconds(), 3.2) << "the picture stopped at the next column";
    const std::uint64_t stopped_evaluations = pictures::density_statistics.evaluations;
    EXPECT_LT(stopped_evaluations, 3.2 * platform::pace_1990_values_per_s);

    // The relief stops after the line in progress.
    now_us_ = 0;
    platform::pace().set_values_per_s(platform::pace_1990_values_per_s);
    key_at_us_ = 1'000'000;
    pictures::draw_surface_picture(graphics::pc_canvas(), tables_, 50, {-0.02, 0.1}, 76, key_stop,
                                   platform::pace());
    EXPECT_LT(seconds(), 1.5);
}

// Paced, the curves are traced piece by piece, each paid for in turn, and end as the same pixels as
// unpaced: a function value and a piece per point, 500 points a curve.
TEST_F(PicturePace, PacedCurvesTakeTheirPiecesTimeAndDrawTheSamePixels) {
    const numerics::Zustandsliste liste = numerics::zustandsliste_of(
        {{1.0, 1, 0, 0}, {1.0, 2, 0, 0}, {1.0, 3, 1, 0}, {1.0, 4, 0, 0}, {1.0, 5, 2, 0}});
    pictures::draw_radial_curves(graphics::pc_canvas(), liste, 30, 0.6, 5, platform::pace());
    const std::vector<std::uint8_t> paced = platform::graph::framebuffer();
    EXPECT_NEAR(
        seconds(),
        5 * 500 * (1 + platform::pace_values_per_line_piece) / platform::pace_1990_values_per_s,
        0.01);

    test_support::open_graphics_on("EGA");
    platform::pace().set_values_per_s(0);
    pictures::draw_radial_curves(graphics::pc_canvas(), liste, 30, 0.6, 5, platform::pace());
    EXPECT_EQ(platform::graph::framebuffer(), paced);
}

}  // namespace
