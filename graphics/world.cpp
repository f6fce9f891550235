// World window, device mapping, colours and primitives.
#include "graphics/world.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "graphics/canvas.h"
#include "graphics/graphics_mode.h"
#include "platform/graphics_library.h"

namespace graphics {

// Turns world coordinates into screen pixels through a chain of affine maps and passes colour
// choice and drawing on to the canvas of pc_canvas(). The chain runs from world to base to unit
// square to device; world_state keeps its links together with the products device_map and
// pixel_map. The point conversions read pixel_map alone, so a changed link shows only after
// set_world_window or refresh_mappings has multiplied the chain again.
WorldState world_state;

namespace graph = platform::graph;

void reset_world_state() {
    world_state = WorldState{};
}

// Puts the inner formula into the outer one: with outer 10 + 2x and inner 3 + 4x the result is 16
// + 8x.
AffineMap compose(const AffineMap& outer_in, const AffineMap& inner_in) {
    const AffineMap outer = outer_in, inner = inner_in;
    AffineMap r;
    r.x0 = outer.x0 + outer.x1 * inner.x0 + outer.x2 * inner.y0;
    r.x1 = outer.x1 * inner.x1 + outer.x2 * inner.y1;
    r.x2 = outer.x1 * inner.x2 + outer.x2 * inner.y2;
    r.y0 = outer.y0 + outer.y1 * inner.x0 + outer.y2 * inner.y0;
    r.y1 = outer.y1 * inner.x1 + outer.y2 * inner.y1;
    r.y2 = outer.y1 * inner.x2 + outer.y2 * inner.y2;
    return r;
}

// Until refresh_mappings has run, device_map is the identity and base units count as pixels. A
// descending base range gives a negative factor and so flips that axis.
void set_world_window(WorldState& state, double bx0, double bx1, double by0, double by1, double wx0,
                      double wx1, double wy0, double wy1) {
    const double kx = (bx1 - bx0) / (wx1 - wx0);
    const double ky = (by1 - by0) / (wy1 - wy0);
    AffineMap& w = state.world_map;
    // The offset makes wx0 land exactly on bx0, because wx0 * kx cancels out.
    w = AffineMap{bx0 - wx0 * kx, kx, 0, by0 - wy0 * ky, 0, ky};
    state.pixel_map = compose(state.device_map, w);
}

void set_world_window(double bx0, double bx1, double by0, double by1, double wx0, double wx1,
                      double wy0, double wy1) {
    set_world_window(world_state, bx0, bx1, by0, by1, wx0, wx1, wy0, wy1);
}

// device_map has to be rebuilt before pixel_map, which is made from it.
void refresh_mappings(WorldState& s, int max_x, int max_y) {
    s.unit_to_device = AffineMap{0, double(max_x), 0, 0, 0, double(max_y)};
    s.device_map = compose(s.unit_to_device, s.base_to_unit);
    s.pixel_map = compose(s.device_map, s.world_map);
}

void refresh_mappings(int max_x, int max_y) {
    refresh_mappings(world_state, max_x, max_y);
}

void world_to_pixel(const WorldState& state, double& x, double& y) {
    const AffineMap& p = state.pixel_map;
    x = p.x0 + p.x1 * x;
    y = p.y0 + p.y2 * y;
}

void world_to_pixel(double& x, double& y) {
    world_to_pixel(world_state, x, y);
}

// Undoes each axis separately, which works because the cross coefficients are 0.
void pixel_to_world(const WorldState& state, double px, double py, double& x, double& y) {
    const AffineMap& p = state.pixel_map;
    x = (px - p.x0) / p.x1;
    y = (py - p.y0) / p.y2;
}

void pixel_to_world(double px, double py, double& x, double& y) {
    pixel_to_world(world_state, px, py, x, y);
}

int round_to_pixel(double value) {
    // A zero-sized world window gives infinities or NaN: such points land far off the screen.
    constexpr double limit = 1e6;
    // NaN needs its own test: it fails both comparisons below, and converting it to int is
    // undefined.
    if (std::isnan(value)) return static_cast<int>(-limit);
    if (value > limit) return static_cast<int>(limit);
    if (value < -limit) return static_cast<int>(-limit);
    return static_cast<int>(std::nearbyint(value));
}

PixelRectangle pixel_rectangle(double x1, double y1, double x2, double y2) {
    world_to_pixel(x1, y1);
    world_to_pixel(x2, y2);
    PixelRectangle r{round_to_pixel(x1), round_to_pixel(y1), round_to_pixel(x2),
                     round_to_pixel(y2)};
    // A flipped axis or corners given in reverse order would otherwise leave left above right.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

// Colours from 1 up cycle and 0 stays 0: with 15 colours, 15 stays 15 and 20 becomes 5. With a
// single colour, patterns 1 to 5 tell the numbers apart instead.
graph::FillStyle colour_fill(std::uint16_t n, int colour_count) {
    const int count = std::max(1, colour_count);
    const int c = n == 0 ? 0 : (n - 1) % count + 1;
    return {count > 1 ? graph::solid_fill : n % 5 + 1, c};
}

graph::FillStyle colour_fill(std::uint16_t n) {
    return colour_fill(n, colour_count());
}

void set_colour(std::uint16_t n) {
    set_colour(pc_canvas(), n);
}

void draw_line(double x1, double y1, double x2, double y2, std::int16_t colour) {
    draw_line(pc_canvas(), x1, y1, x2, y2, colour);
}

void draw_rectangle(double x1, double y1, double x2, double y2, std::int16_t colour) {
    draw_rectangle(pc_canvas(), x1, y1, x2, y2, colour);
}

void fill_bar(double x1, double y1, double x2, double y2, std::int16_t colour) {
    fill_bar(pc_canvas(), x1, y1, x2, y2, colour);
}

void draw_text(double x, double y, const std::string& cp437_text, std::int16_t colour) {
    draw_text(pc_canvas(), x, y, cp437_text, colour);
}

}  // namespace graphics
