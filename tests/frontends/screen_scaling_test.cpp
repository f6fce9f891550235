// Where the screen goes in a window: sharp scaling fills the largest 4:3 rectangle through whole
// prescale factors, integer scaling takes the whole factors nearest to 4:3 that fit.
#include "frontends/screen_scaling.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace platform {
namespace {

std::string describe(const ScreenPlacement& p) {
    std::ostringstream out;
    out << p.width_px << "x" << p.height_px << " at " << p.x_px << "," << p.y_px << ", factors "
        << p.factor_x << "x" << p.factor_y << (p.exact ? ", exact" : ", smoothed");
    return out.str();
}

TEST(ScreenScaling, PlacesTheScreenForEachWindowAndSource) {
    using enum ScreenScaling;
    struct Case {
        ScreenScaling scaling;
        int window_width, window_height, source_width, source_height;
        ScreenPlacement expected;
    };
    const Case cases[] = {
        // The window's default size: 1.5 across and 2.06 down, through 2 x 3 and smoothed.
        {sharp, 960, 720, 640, 350, {0, 0, 960, 720, 2, 3, false}},
        {sharp, 1280, 720, 720, 400, {160, 0, 960, 720, 2, 2, false}},
        {sharp, 1280, 960, 640, 480, {0, 0, 1280, 960, 2, 2, true}},
        // 640 x 700 would be further from 4:3 than 640 x 350.
        {integer, 960, 720, 640, 350, {160, 185, 640, 350, 1, 1, true}},
        {integer, 800, 600, 640, 350, {80, 125, 640, 350, 1, 1, true}},
        {integer, 1920, 1080, 640, 350, {320, 15, 1280, 1050, 2, 3, true}},
        // 1 x 1 and 2 x 2 are both 9:5; the larger wins.
        {integer, 1920, 1080, 720, 400, {240, 140, 1440, 800, 2, 2, true}},
        {integer, 3840, 2160, 640, 350, {960, 380, 1920, 1400, 3, 4, true}},
        {integer, 1280, 960, 640, 480, {0, 0, 1280, 960, 2, 2, true}},
        // A window smaller than the screen has no whole factor: sharp scaling shrinks it.
        {integer, 320, 240, 720, 400, {0, 0, 320, 240, 1, 1, false}},
        {integer, 700, 600, 720, 400, {0, 37, 700, 525, 1, 2, false}},
    };
    for (const Case& c : cases) {
        const ScreenPlacement placed = place_screen(c.scaling, c.window_width, c.window_height,
                                                    c.source_width, c.source_height);
        EXPECT_EQ(placed, c.expected)
            << (c.scaling == sharp ? "sharp " : "integer ") << c.source_width << "x"
            << c.source_height << " in " << c.window_width << "x" << c.window_height << ": "
            << describe(placed) << ", expected " << describe(c.expected);
    }
}

TEST(ScreenScaling, OnlyTheTwoNamesAreSettings) {
    EXPECT_EQ(parse_screen_scaling("sharp"), ScreenScaling::sharp);
    EXPECT_EQ(parse_screen_scaling("integer"), ScreenScaling::integer);
    for (const char* text : {"", "Integer", "nearest", "2"})
        EXPECT_EQ(parse_screen_scaling(text), std::nullopt) << text;
}

}  // namespace
}  // namespace platform
