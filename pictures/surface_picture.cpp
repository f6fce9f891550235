// The relief of profile lines with its floating horizon, and the legend above it.
#include "pictures/surface_picture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/world.h"
#include "input/taste.h"
#include "numerics/tables.h"
#include "pictures/detail/number_text.h"
#include "platform/graphics_library.h"

namespace pictures {

namespace {

namespace graph = platform::graph;

// The oblique view: the back line lies this many pixels left of and above the front line.
constexpr int oblique_shift_px = 150;
// Enough horizon columns for every 640-column mode; a wider screen gets one per column.
constexpr int horizon_columns = 800;
// The horizons start beyond every height, and heights stay one short of those start values, so
// that the front line is always drawn whole.
constexpr std::int16_t upper_start = -32767;
constexpr std::int16_t lower_start = 32767;
constexpr int height_limit = 32766;
constexpr std::uint16_t relief_colour = 8;  // aquamarine in the picture palette

// The nearest integer, ties to even; far-off and undefined values are held inside the int range
// first, where a plain conversion would be undefined.
long nearest(double value) {
    constexpr double limit = 1e9;
    if (std::isnan(value)) return 0;
    return static_cast<long>(std::nearbyint(std::clamp(value, -limit, limit)));
}

int height_of(long offset_px, double value, double fz) {
    return static_cast<int>(
        std::clamp(offset_px + nearest(value * fz), -long{height_limit}, long{height_limit}));
}

}  // namespace

void draw_surface_picture(const numerics::FunctionTables& tables, double radius,
                          numerics::Wertebereich range, std::int16_t lines) {
    const int max_x = graph::get_max_x();
    const int max_y = graph::get_max_y();
    const double width = 2 * radius;
    if (lines < 1 || !(radius > 0) || !std::isfinite(width) || max_x <= oblique_shift_px) return;

    const auto columns = static_cast<std::size_t>(std::max(horizon_columns, max_x + 1));
    std::vector<std::int16_t> upper(columns, upper_start);
    std::vector<std::int16_t> lower(columns, lower_start);

    // A single line is the front line alone; its step to the next line leaves the square at once.
    const double dx = width / (max_x - oblique_shift_px);
    const double dy = lines > 1 ? width / (lines - 1) : width;
    if (!(dx > 0) || !(dy > 0)) return;
    // fmin equal to fmax leaves no height per value: the relief becomes the flat base plane.
    double fz = (max_y - oblique_shift_px) / (range.fmax - range.fmin);
    if (!std::isfinite(fz)) fz = 0;
    const double fmin_px = fz == 0 ? 0 : range.fmin * fz;

    graphics::set_colour(relief_colour);
    double y = radius;
    // The count guards the loop only; the accumulated y ends it first.
    for (int line = 0; line < lines && y >= -radius; ++line) {
        double x = -radius;
        const long offset_px = -nearest(fmin_px + oblique_shift_px * (y - radius) / width);
        long col = std::clamp(nearest(oblique_shift_px * (y + radius) / width), 0L,
                              long{oblique_shift_px});
        int h = height_of(offset_px, numerics::function_value(tables, x, y), fz);
        do {
            ++col;
            x += dx;
            const int h_prev = h;
            h = height_of(offset_px, numerics::function_value(tables, x, y), fz);
            const auto c = static_cast<std::size_t>(col);
            // Both ends must lie on the same side of the horizon, above the upper or below the
            // lower.
            const bool visible = (h >= upper[c] && h_prev >= upper[c - 1]) ||
                                 (h <= lower[c] && h_prev <= lower[c - 1]);
            if (visible)
                graph::line(static_cast<int>(col - 1), max_y - h_prev, static_cast<int>(col),
                            max_y - h);
            if (h > upper[c]) upper[c] = static_cast<std::int16_t>(h);
            if (h < lower[c]) lower[c] = static_cast<std::int16_t>(h);
        } while (x + dx <= radius && static_cast<std::size_t>(col) + 1 < columns);
        y -= dy;
        if (input::key_waiting()) {
            input::discard_waiting_keys();
            return;
        }
    }
}

void draw_surface_legend(const numerics::Zustand& term, double radius,
                         numerics::Wertebereich range) {
    using detail::fixed_point_text;
    using detail::integer_text;
    // Longer texts are cut as a 255-character string would cut them.
    auto legend_line = [](std::string text) { return text.substr(0, 255); };
    graphics::draw_text(16, 8, "Wasserstoffwellenfunktion", 15);
    graphics::draw_text(360, 14,
                        legend_line("Werteber.: " + fixed_point_text(range.fmin, 7, 5) + "  -  " +
                                    fixed_point_text(range.fmax, 7, 5)),
                        14);
    graphics::draw_text(
        360, 28,
        legend_line("n=" + integer_text(term.n, 2) + "  l=" + integer_text(term.l, 2) + "  m=" +
                    integer_text(term.m, 2) + "  r=" + fixed_point_text(radius, 6, 1) + " a0"),
        14);
}

}  // namespace pictures
