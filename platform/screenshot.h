// PrtSc in the window: the screen as orbita_NNN.png, pixel for pixel with a pHYs chunk that tells
// viewers its 4:3 aspect, and as orbita_NNN_4x3.png, scaled to 1440 x 1080 with sharp pixels.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/png.h"

namespace platform {

// The size of the aspect-corrected copy, for every mode.
constexpr int screenshot_4x3_width_px = 1440;
constexpr int screenshot_4x3_height_px = 1080;

// A screen as PrtSc sees it: colour numbers with their palette in a graphics mode, or 0xRRGGBB
// pixels of the text screen as it is shown.
struct ScreenImage {
    int width_px = 0;
    int height_px = 0;
    bool indexed = false;
    std::vector<std::uint8_t> indices;
    std::array<std::uint32_t, 16> palette{};
    std::vector<std::uint32_t> pixels;
};

// The pHYs ratio under which width x height pixels fill a 4:3 screen.
PngPixelSize four_by_three_pixel_size(int width_px, int height_px);

// The colour numbers of a screen scaled to screenshot_4x3_width_px x screenshot_4x3_height_px with
// sharp pixels, as the 4:3 copy of PrtSc has them.
std::vector<std::uint8_t> four_by_three_copy(const std::vector<std::uint8_t>& indices, int width_px,
                                             int height_px);

// ORBITA_SCREENSHOTS, or screenshots/ in the current directory; a front-end asks once at its
// start, so that it is the directory the program was started in.
std::filesystem::path screenshot_folder();

// Writes both files into the folder (made if missing), numbered on from the highest orbita_NNN
// there; the raw file's path in written, or the reason in error.
bool write_screenshot(const std::filesystem::path& folder, const ScreenImage& screen,
                      std::filesystem::path& written, std::string& error);

}  // namespace platform
