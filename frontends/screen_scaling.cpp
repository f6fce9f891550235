// The placement of the screen in a window for both kinds of scaling.
#include "frontends/screen_scaling.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The largest 4:3 rectangle in the window, centred, and the whole factors that reach at least its
// size.
ScreenPlacement sharp_placement(int window_width_px, int window_height_px, int source_width_px,
                                int source_height_px) {
    // Worked through for a 640x350 source in a 1920x1080 window: the rectangle is 1440x1080 at x
    // 240, y 0, and the factors are 3 and 4, so a 1920x1400 picture is scaled down to it.
    ScreenPlacement placement;
    placement.width_px = window_width_px;
    placement.height_px = window_height_px;
    // Cross-multiplied form of width / height > 4 / 3, which keeps the test in whole numbers. The
    // side in excess is cut and the other keeps the window's full length.
    if (window_width_px * 3 > window_height_px * 4)
        placement.width_px = window_height_px * 4 / 3;
    else
        placement.height_px = window_width_px * 3 / 4;
    placement.x_px = (window_width_px - placement.width_px) / 2;
    placement.y_px = (window_height_px - placement.height_px) / 2;
    // Division rounded up, so the scaled picture is never smaller than the rectangle. The floor of
    // 1 matters when a side was rounded down to 0, as the height is in a 1x1 window.
    placement.factor_x = std::max(1, (placement.width_px + source_width_px - 1) / source_width_px);
    placement.factor_y =
        std::max(1, (placement.height_px + source_height_px - 1) / source_height_px);
    // Both axes must match: 640x480 in a 1280x960 window is exact with factors 2 and 2.
    placement.exact = placement.width_px == source_width_px * placement.factor_x &&
                      placement.height_px == source_height_px * placement.factor_y;
    return placement;
}

}  // namespace

std::optional<ScreenScaling> parse_screen_scaling(std::string_view text) {
    // The match is case-sensitive, and empty text is refused too, so a caller with a default must
    // handle an unset value first.
    if (text == "sharp") return ScreenScaling::sharp;
    if (text == "integer") return ScreenScaling::integer;
    return std::nullopt;
}

ScreenPlacement place_screen(ScreenScaling scaling, int window_width_px, int window_height_px,
                             int source_width_px, int source_height_px) {
    // The default placement has no area and factors of 1. Leaving here also keeps zero out of the
    // divisions and logarithms below.
    if (window_width_px <= 0 || window_height_px <= 0 || source_width_px <= 0 ||
        source_height_px <= 0)
        return {};
    // Past this test the pair 1, 1 fits, so the search below finds at least one candidate.
    if (scaling == ScreenScaling::sharp || source_width_px > window_width_px ||
        source_height_px > window_height_px)
        return sharp_placement(window_width_px, window_height_px, source_width_px,
                               source_height_px);
    // The distance from 4:3 counts as a ratio, so that too wide and too tall weigh alike; of two
    // pairs equally near the larger wins.
    const double four_by_three = std::log(4.0 / 3.0);
    int best_x = 1, best_y = 1;
    double best_distance = 0;
    bool found = false;
    for (int factor_x = 1; factor_x * source_width_px <= window_width_px; ++factor_x) {
        for (int factor_y = 1; factor_y * source_height_px <= window_height_px; ++factor_y) {
            // For 640x350 in 1920x1080, factors 2 and 3 give 1280x1050, a ratio of 1.22 and a
            // distance of about 0.09; equal factors stay at 1.83, about 0.32 away.
            const double distance = std::abs(
                std::log(double(factor_x * source_width_px) / double(factor_y * source_height_px)) -
                four_by_three);
            // The tolerance of 1e-9 makes distances that differ just by rounding count as equal,
            // which leaves the choice to the size.
            const bool nearer = distance < best_distance - 1e-9;
            const bool as_near_and_larger =
                std::abs(distance - best_distance) <= 1e-9 && factor_x * factor_y > best_x * best_y;
            // The first pair is taken unconditionally: best_distance starts at 0, and no distance
            // could be nearer than that.
            if (!found || nearer || as_near_and_larger) {
                best_x = factor_x;
                best_y = factor_y;
                best_distance = distance;
                found = true;
            }
        }
    }
    ScreenPlacement placement;
    placement.factor_x = best_x;
    placement.factor_y = best_y;
    placement.width_px = best_x * source_width_px;
    placement.height_px = best_y * source_height_px;
    placement.x_px = (window_width_px - placement.width_px) / 2;
    placement.y_px = (window_height_px - placement.height_px) / 2;
    placement.exact = true;
    return placement;
}

}  // namespace platform
