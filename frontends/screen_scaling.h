// How the PC's screen fills a window or a page: sharp (the largest 4:3 rectangle; the screen scaled
// up by whole factors with nearest sampling, then smoothly down to it) or integer (whole factors
// for columns and rows, the pair whose picture is nearest to 4:3 that fits, black around it).
#pragma once

#include <optional>
#include <string_view>

namespace platform {

enum class ScreenScaling { sharp, integer };

// ORBITA_SCALE and the page's ?scale=: "sharp" or "integer"; nullopt for anything else.
std::optional<ScreenScaling> parse_screen_scaling(std::string_view text);

// Where the screen goes in the window, in the window's pixels, and the whole factors of its
// nearest-sampled scaling. Exact when those factors give the rectangle itself, so that no smooth
// step follows.
struct ScreenPlacement {
    int x_px = 0;
    int y_px = 0;
    int width_px = 0;
    int height_px = 0;
    int factor_x = 1;
    int factor_y = 1;
    bool exact = false;
    bool operator==(const ScreenPlacement&) const = default;
};

// Integer scaling in a window smaller than the screen itself falls back to sharp scaling.
ScreenPlacement place_screen(ScreenScaling scaling, int window_width_px, int window_height_px,
                             int source_width_px, int source_height_px);

}  // namespace platform
