// What a picture draws on: the drawing operations of a screen in its device pixels, with the
// world window that maps the picture's coordinates onto them. The stand-in PC's graphics library
// is one canvas (pc_canvas), a recording of the operations another.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "graphics/world.h"
#include "platform/graphics_library.h"

namespace graphics {

class Canvas {
  public:
    virtual ~Canvas() = default;

    // The largest pixel column and row of the screen.
    virtual int max_x() const = 0;
    virtual int max_y() const = 0;
    // The number of colours the colour choice cycles through (see colour_count()).
    virtual int colour_count() const = 0;
    // True when lines set their pixels, false when they toggle them (XOR).
    virtual bool copy_mode() const = 0;

    // The colour of lines and texts, and the fill of bars.
    virtual void set_fill(platform::graph::FillStyle fill) = 0;
    virtual void bar(int x1, int y1, int x2, int y2) = 0;
    virtual void rectangle(int x1, int y1, int x2, int y2) = 0;
    // The fills that bar_blocks' kinds name, kept until set again.
    virtual void set_block_fills(std::span<const platform::graph::FillStyle> fills) = 0;
    virtual void bar_blocks(const platform::graph::BlockColumn& column) = 0;
    virtual void line(int x1, int y1, int x2, int y2) = 0;
    virtual void lines(std::span<const platform::graph::LineSegment> segments) = 0;
    virtual void polyline(std::span<const int> xs, std::span<const int> ys) = 0;
    // Code page 437 text in the 8 x 8 font at size 1, its first character's bottom left at (x, y).
    virtual void text(int x, int y, std::string_view cp437_text) = 0;

    // The world window and the colour last chosen.
    virtual WorldState& world() = 0;

    // The device pixels that stand for one pixel of the lengths a picture gives in pixels (the
    // relief's oblique shift): 1 on a screen, more on a canvas drawn finer than its page.
    virtual int pixel_detail() const { return 1; }
};

// The stand-in PC's graphics library on its open screen, with the program's world window.
Canvas& pc_canvas();

// The world-coordinate operations of world.h on a canvas.
void set_world_window(Canvas& canvas, double bx0, double bx1, double by0, double by1, double wx0,
                      double wx1, double wy0, double wy1);
void reset_world_window(Canvas& canvas);
platform::graph::FillStyle colour_fill(const Canvas& canvas, std::uint16_t n);
void set_colour(Canvas& canvas, std::uint16_t n);
void draw_line(Canvas& canvas, double x1, double y1, double x2, double y2, std::int16_t colour);
void draw_rectangle(Canvas& canvas, double x1, double y1, double x2, double y2,
                    std::int16_t colour);
void fill_bar(Canvas& canvas, double x1, double y1, double x2, double y2, std::int16_t colour);
void draw_text(Canvas& canvas, double x, double y, std::string_view cp437_text,
               std::int16_t colour);

}  // namespace graphics
