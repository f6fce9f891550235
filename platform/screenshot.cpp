// PrtSc files: the next free number in the folder, the raw screen and its 4:3 copy.
#include "platform/screenshot.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string_view>

namespace platform {

namespace {

namespace fs = std::filesystem;

// The number of orbita_NNN.png or orbita_NNN_4x3.png; -1 for any other name.
int screenshot_number(std::string_view name) {
    constexpr std::string_view prefix = "orbita_";
    // With the _4x3 suffix, "orbita_007_4x3.png" leaves "007"; with ".png" it would leave
    // "007_4x3", which the digit test turns down.
    for (std::string_view suffix : {std::string_view("_4x3.png"), std::string_view(".png")}) {
        // The name must be longer than prefix and suffix together, so at least one character is
        // left between them and the length subtraction below cannot wrap.
        if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
            !name.ends_with(suffix))
            continue;
        std::string_view digits =
            name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        // Six digits at most keep std::stoi within int, so it cannot throw; a longer number counts
        // as a foreign name.
        if (digits.size() > 6 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        return std::stoi(std::string(digits));
    }
    return -1;
}

// Nearest-neighbour scaling: each target pixel takes the source pixel its centre falls on.
template <typename Pixel>
std::vector<Pixel> scaled(const std::vector<Pixel>& source, int width_px, int height_px) {
    std::vector<Pixel> target(static_cast<std::size_t>(screenshot_4x3_width_px) *
                              screenshot_4x3_height_px);
    for (int y = 0; y < screenshot_4x3_height_px; ++y) {
        // The doubled terms put the pixel centre at y + 1/2 in whole numbers. From 400 rows, y = 2
        // gives 2000 / 2160 = 0 and y = 3 gives 2800 / 2160 = 1; the last, y = 1079, gives 399, so
        // the index stays inside the source.
        const long sy = (2L * y + 1) * height_px / (2L * screenshot_4x3_height_px);
        for (int x = 0; x < screenshot_4x3_width_px; ++x) {
            const long sx = (2L * x + 1) * width_px / (2L * screenshot_4x3_width_px);
            target[static_cast<std::size_t>(y) * screenshot_4x3_width_px +
                   static_cast<std::size_t>(x)] =
                source[static_cast<std::size_t>(sy * width_px + sx)];
        }
    }
    return target;
}

// The width and height are those of the file to write, while the screen keeps its own; the two
// differ when corrected asks for the scaled copy.
bool write_image(const fs::path& path, int width_px, int height_px, const ScreenImage& screen,
                 bool corrected, std::string& error) {
    const PngPixelSize pixel_size = four_by_three_pixel_size(width_px, height_px);
    if (screen.indexed) {
        return write_png_indexed(
            path.string(), width_px, height_px,
            corrected ? scaled(screen.indices, screen.width_px, screen.height_px) : screen.indices,
            screen.palette, error, pixel_size);
    }
    return write_png_rgb(
        path.string(), width_px, height_px,
        corrected ? scaled(screen.pixels, screen.width_px, screen.height_px) : screen.pixels, error,
        pixel_size);
}

}  // namespace

PngPixelSize four_by_three_pixel_size(int width_px, int height_px) {
    // Pixels per unit are width / 4 across and height / 3 down; the ratio is all that counts.
    auto x = static_cast<std::uint32_t>(width_px) * 3;
    // For 720 x 400 this is 2160 to 1600, which the common divisor 80 brings down to 27 to 20; the
    // 1440 x 1080 copy comes out as 1 to 1.
    auto y = static_cast<std::uint32_t>(height_px) * 4;
    const std::uint32_t common = std::gcd(x, y);
    // The divisor is zero only when both sizes are, and dividing by it must be avoided.
    if (common == 0) return {};
    return {x / common, y / common, false};
}

std::vector<std::uint8_t> four_by_three_copy(const std::vector<std::uint8_t>& indices, int width_px,
                                             int height_px) {
    return scaled(indices, width_px, height_px);
}

fs::path screenshot_folder() {
    const char* chosen = std::getenv("ORBITA_SCREENSHOTS");
    std::error_code ec;
    if (chosen != nullptr && *chosen != '\0') {
        // An absolute path keeps pointing to the same folder if the current directory changes
        // later; if it cannot be formed, the setting is used as given.
        fs::path folder = fs::absolute(chosen, ec);
        return ec ? fs::path(chosen) : folder;
    }
    return fs::current_path(ec) / "screenshots";
}

// The path in written is set before any pixel is saved, so it is meaningful only when the result
// is true.
bool write_screenshot(const fs::path& folder, const ScreenImage& screen, fs::path& written,
                      std::string& error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot make the screenshot folder " + folder.string() + ": " + ec.message();
        return false;
    }
    // A foreign name yields -1 and so leaves this at 0. Both files of a pair count: with
    // orbita_007.png and orbita_009_4x3.png present the next is 10, and gaps are not filled.
    int next = 0;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        next = std::max(next, screenshot_number(entry.path().filename().string()) + 1);
    char name[40];
    std::snprintf(name, sizeof name, "orbita_%03d", next);
    written = folder / (std::string(name) + ".png");
    // The raw file goes first, and the scaled copy is not tried if it fails; a failing copy leaves
    // the raw file in place.
    return write_image(written, screen.width_px, screen.height_px, screen, false, error) &&
           write_image(folder / (std::string(name) + "_4x3.png"), screenshot_4x3_width_px,
                       screenshot_4x3_height_px, screen, true, error);
}

}  // namespace platform
