// The palettes' control points and the interpolation between them.
#include "render/palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "graphics/graphics_mode.h"
#include "pictures/colour_classes.h"
#include "platform/graphics_library.h"

namespace render {

namespace {

// matplotlib's viridis and magma at t = 0, 0.1, ..., 1; a blue-white-red map after ColorBrewer's
// RdBu with pure white at its centre.
constexpr std::array<std::uint32_t, 11> viridis_points{0x440154, 0x482475, 0x414487, 0x355F8D,
                                                       0x2A788E, 0x21918C, 0x22A884, 0x44BF70,
                                                       0x7AD151, 0xBDDF26, 0xFDE725};
constexpr std::array<std::uint32_t, 11> magma_points{0x000004, 0x140E36, 0x3B0F70, 0x641A80,
                                                     0x8C2981, 0xB73779, 0xDE4968, 0xF7705C,
                                                     0xFE9F6D, 0xFECF92, 0xFCFDBF};
constexpr std::array<std::uint32_t, 11> diverging_points{0x053061, 0x2166AC, 0x4393C3, 0x92C5DE,
                                                         0xD1E5F0, 0xFFFFFF, 0xFDDBC7, 0xF4A582,
                                                         0xD6604D, 0xB2182B, 0x67001F};

// Expects t within 0 to 1 and at least two points. For viridis at t = 0.25 the position is 2.5,
// halfway from 0x414487 to 0x355F8D, which gives 0x3B528A.
std::uint32_t interpolated(std::span<const std::uint32_t> points, double t) {
    const double position = t * static_cast<double>(points.size() - 1);
    // At t = 1 the position is the last index; holding below one short of it makes share 1 and
    // keeps points[below + 1] inside the table.
    const auto below = std::min(static_cast<std::size_t>(position), points.size() - 2);
    const double share = position - static_cast<double>(below);
    std::uint32_t rgb = 0;
    for (int shift : {16, 8, 0}) {
        const double from = (points[below] >> shift) & 0xFF;
        const double to = (points[below + 1] >> shift) & 0xFF;
        // Each channel is blended by itself, and with share within 0 to 1 it stays within 0 to
        // 255, so no bits spill into its neighbour.
        rgb |= static_cast<std::uint32_t>(std::lround(from + (to - from) * share)) << shift;
    }
    return rgb;
}

}  // namespace

std::optional<Palette> palette_named(const std::string& word) {
    if (word == "classes") return Palette::classes;
    if (word == "viridis") return Palette::viridis;
    if (word == "magma") return Palette::magma;
    if (word == "diverging") return Palette::diverging;
    return std::nullopt;
}

std::uint32_t palette_rgb(Palette palette, double t) {
    // clamp would let a NaN through, and converting that to an index is undefined, so it takes the
    // middle first.
    t = std::isnan(t) ? 0.5 : std::clamp(t, 0.0, 1.0);
    switch (palette) {
        case Palette::classes: {
            // Rounds to the nearest class: with 13 classes t = 0.5 gives 1 + 6 = 7, and the two
            // end classes get half as wide a share of t as the others.
            const auto c =
                static_cast<std::size_t>(1 + std::lround(t * (pictures::colour_class_count - 1)));
            return platform::graph::ega_colour_rgb(graphics::picture_palette.colours[c]);
        }
        case Palette::viridis:
            return interpolated(viridis_points, t);
        case Palette::magma:
            return interpolated(magma_points, t);
        case Palette::diverging:
            return interpolated(diverging_points, t);
    }
    return 0;
}

double palette_position(Palette palette, double value, numerics::Wertebereich range) {
    double t = 0.5;
    if (palette == Palette::diverging) {
        const double largest = std::max(std::fabs(range.fmin), std::fabs(range.fmax));
        // From -1 to 3 the larger magnitude is 3, so the value -1 lies at 0.5 - 1/6, about 0.33. A
        // range of only zeros keeps 0.5.
        if (largest > 0) t = 0.5 + value / (2 * largest);
    } else if (range.fmax > range.fmin) {
        t = (value - range.fmin) / (range.fmax - range.fmin);
    }
    return std::isnan(t) ? 0.5 : std::clamp(t, 0.0, 1.0);
}

// Uses the same magnitude as palette_position, so the ends of the returned range lie at 0 and 1
// there: -1 to 3 becomes -3 to 3.
numerics::Wertebereich palette_range(Palette palette, numerics::Wertebereich range) {
    if (palette != Palette::diverging) return range;
    const double largest = std::max(std::fabs(range.fmin), std::fabs(range.fmax));
    return {-largest, largest};
}

}  // namespace render
