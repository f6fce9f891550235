// The stand-in PC's canvas, and the world-coordinate operations on any canvas.
#include "graphics/canvas.h"

#include "graphics/graphics_mode.h"
#include "graphics/world.h"
#include "platform/graphics_library.h"

namespace graphics {

namespace graph = platform::graph;

namespace {

class PcCanvas final : public Canvas {
  public:
    int max_x() const override { return graph::get_max_x(); }
    int max_y() const override { return graph::get_max_y(); }
    int colour_count() const override { return graphics::colour_count(); }
    bool copy_mode() const override {
        return graph::graphics_library.write_mode == graph::copy_put;
    }

    // Sets the drawing colour as well as the fill, so that lines and texts drawn next match the
    // bars.
    void set_fill(graph::FillStyle fill) override {
        graph::set_color(fill.colour);
        graph::set_fill_style(fill.pattern, fill.colour);
    }
    void bar(int x1, int y1, int x2, int y2) override { graph::bar(x1, y1, x2, y2); }
    void rectangle(int x1, int y1, int x2, int y2) override { graph::rectangle(x1, y1, x2, y2); }
    void set_block_fills(std::span<const graph::FillStyle> fills) override {
        block_fills_ = graph::BlockFills(fills);
    }
    void bar_blocks(const graph::BlockColumn& column) override {
        // The column's kinds refer to the fills of the last set_block_fills, which must therefore
        // come first.
        graph::bar_blocks(column, block_fills_);
    }
    void line(int x1, int y1, int x2, int y2) override { graph::line(x1, y1, x2, y2); }
    void lines(std::span<const graph::LineSegment> segments) override { graph::lines(segments); }
    void polyline(std::span<const int> xs, std::span<const int> ys) override {
        graph::polyline(xs, ys);
    }
    void text(int x, int y, std::string_view cp437_text) override {
        // Justification and style are state of the library, so they are set again for each text
        // rather than relied on from earlier drawing.
        graph::set_text_justify(0, 0);
        graph::set_text_style(0, 0, 1);
        graph::out_text_xy(x, y, cp437_text);
    }

    WorldState& world() override { return world_state; }

  private:
    graph::BlockFills block_fills_;
};

// Skips the library calls when the colour is already current. It compares only with the recorded
// colour, so code that changes the library's colour directly must put it back, as xor_frame does.
void choose(Canvas& canvas, std::int16_t colour) {
    if (colour != canvas.world().current_colour)
        set_colour(canvas, static_cast<std::uint16_t>(colour));
}

// Takes x and y by value because world_to_pixel converts them in place; rounding comes last.
void to_pixels(Canvas& canvas, double x, double y, int& px, int& py) {
    world_to_pixel(canvas.world(), x, y);
    px = round_to_pixel(x);
    py = round_to_pixel(y);
}

// The two corners in pixels, after choosing the colour.
template <typename Operation>
void with_corners(Canvas& canvas, double x1, double y1, double x2, double y2, std::int16_t colour,
                  Operation operation) {
    // The corners go on in the order given, unsorted: (a, b) is always the first one.
    choose(canvas, colour);
    int a, b, c, d;
    to_pixels(canvas, x1, y1, a, b);
    to_pixels(canvas, x2, y2, c, d);
    operation(a, b, c, d);
}

}  // namespace

Canvas& pc_canvas() {
    // Built on the first call and shared by all callers, so its block fills last from one picture
    // to the next.
    static PcCanvas canvas;
    return canvas;
}

void set_world_window(Canvas& canvas, double bx0, double bx1, double by0, double by1, double wx0,
                      double wx1, double wy0, double wy1) {
    set_world_window(canvas.world(), bx0, bx1, by0, by1, wx0, wx1, wy0, wy1);
}

void reset_world_window(Canvas& canvas) {
    set_world_window(canvas, 0, 1, 0, 1, 0, 1, 0, 1);
}

graph::FillStyle colour_fill(const Canvas& canvas, std::uint16_t n) {
    return colour_fill(n, canvas.colour_count());
}

void set_colour(Canvas& canvas, std::uint16_t n) {
    const graph::FillStyle fill = colour_fill(canvas, n);
    canvas.set_fill(fill);
    // Records the colour of the resulting fill, not n itself, since choose compares against what
    // was really set.
    canvas.world().current_colour = static_cast<std::int16_t>(fill.colour);
}

void draw_line(Canvas& canvas, double x1, double y1, double x2, double y2, std::int16_t colour) {
    with_corners(canvas, x1, y1, x2, y2, colour,
                 [&](int a, int b, int c, int d) { canvas.line(a, b, c, d); });
}

void draw_rectangle(Canvas& canvas, double x1, double y1, double x2, double y2,
                    std::int16_t colour) {
    with_corners(canvas, x1, y1, x2, y2, colour,
                 [&](int a, int b, int c, int d) { canvas.rectangle(a, b, c, d); });
}

void fill_bar(Canvas& canvas, double x1, double y1, double x2, double y2, std::int16_t colour) {
    with_corners(canvas, x1, y1, x2, y2, colour,
                 [&](int a, int b, int c, int d) { canvas.bar(a, b, c, d); });
}

void draw_text(Canvas& canvas, double x, double y, std::string_view cp437_text,
               std::int16_t colour) {
    choose(canvas, colour);
    int a, b;
    to_pixels(canvas, x, y, a, b);
    canvas.text(a, b, cp437_text);
}

}  // namespace graphics
