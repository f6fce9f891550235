// World coordinates: the world window onto the fixed base grid of 640 x 350 units, the device
// mapping onto the real screen, colour choice, and the four drawing primitives.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics_library.h"

namespace graphics {

// x' = x0 + x1·x + x2·y and y' = y0 + y1·x + y2·y; the cross coefficients stay 0.
struct AffineMap {
    double x0 = 0, x1 = 1, x2 = 0;
    double y0 = 0, y1 = 0, y2 = 1;
    bool operator==(const AffineMap&) const = default;
};

struct WorldState {
    AffineMap world_map{};                                     // world to base
    AffineMap base_to_unit{0, 1.0 / 639, 0, 0, 0, 1.0 / 349};  // base to unit square
    AffineMap unit_to_device{0, 639, 0, 0, 0, 349};            // unit square to pixels
    AffineMap device_map{};                                    // base to pixels
    AffineMap pixel_map{};                                     // world to pixels
    std::int16_t current_colour = 1;
};

extern WorldState world_state;

void reset_world_state();

// The map that applies inner first and outer second.
AffineMap compose(const AffineMap& outer, const AffineMap& inner);
void set_world_window(double bx0, double bx1, double by0, double by1, double wx0, double wx1,
                      double wy0, double wy1);
void refresh_mappings(int max_x, int max_y);
void world_to_pixel(double& x, double& y);
void pixel_to_world(double px, double py, double& x, double& y);
// The same on a world state of its own.
void set_world_window(WorldState& state, double bx0, double bx1, double by0, double by1, double wx0,
                      double wx1, double wy0, double wy1);
void refresh_mappings(WorldState& state, int max_x, int max_y);
void world_to_pixel(const WorldState& state, double& x, double& y);
void pixel_to_world(const WorldState& state, double px, double py, double& x, double& y);

struct PixelRectangle {
    int left = 0, top = 0, right = 0, bottom = 0;
};
PixelRectangle pixel_rectangle(double x1, double y1, double x2, double y2);

// Rounds to the nearest integer, halves to the even neighbour; values far off the screen are
// clamped so that a degenerate world window cannot overflow an int.
int round_to_pixel(double value);

// The fill pattern and colour that set_colour(n) chooses, on a screen cycling through that many
// colours.
platform::graph::FillStyle colour_fill(std::uint16_t n);
platform::graph::FillStyle colour_fill(std::uint16_t n, int colour_count);

void set_colour(std::uint16_t n);
void draw_line(double x1, double y1, double x2, double y2, std::int16_t colour);
void draw_rectangle(double x1, double y1, double x2, double y2, std::int16_t colour);
void fill_bar(double x1, double y1, double x2, double y2, std::int16_t colour);
void draw_text(double x, double y, const std::string& cp437_text, std::int16_t colour);

}  // namespace graphics
