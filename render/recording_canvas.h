// A canvas without a screen: what a picture draws becomes a scene, as SceneRecorder records it from
// the graphics library, and the density square's colour numbers are kept for its image. It has
// sixteen colours, draws in copy mode and fills solid (a pattern fills as solid would).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "graphics/canvas.h"
#include "render/scene.h"

namespace render {

class RecordingCanvas final : public graphics::Canvas {
  public:
    // A screen of the size in pixels over which the base grid is spread, with the palette's
    // hardware colour values; texts as SceneRecorder scales them.
    RecordingCanvas(int width_px, int height_px, const std::array<std::uint8_t, 16>& palette,
                    double text_scale_x, double text_scale_y);
    // The same, drawn detail times finer than the page it is for: lengths a picture gives in
    // pixels take detail pixels each.
    RecordingCanvas(int width_px, int height_px, const std::array<std::uint8_t, 16>& palette,
                    double text_scale_x, double text_scale_y, int detail);

    // Bars inside the square become one image of its pixels; set before drawing.
    void record_square(const graphics::PixelRectangle& square);

    int max_x() const override { return width_ - 1; }
    int max_y() const override { return height_ - 1; }
    int colour_count() const override { return 16; }
    bool copy_mode() const override { return true; }
    int pixel_detail() const override { return detail_; }

    void set_fill(platform::graph::FillStyle fill) override;
    void bar(int x1, int y1, int x2, int y2) override;
    void rectangle(int x1, int y1, int x2, int y2) override;
    void set_block_fills(std::span<const platform::graph::FillStyle> fills) override;
    void bar_blocks(const platform::graph::BlockColumn& column) override;
    void line(int x1, int y1, int x2, int y2) override;
    void lines(std::span<const platform::graph::LineSegment> segments) override;
    void polyline(std::span<const int> xs, std::span<const int> ys) override;
    void text(int x, int y, std::string_view cp437_text) override;

    graphics::WorldState& world() override { return world_; }

    // The scene of all that was drawn, with the square's image.
    Scene finish();

  private:
    // The pixels of a line, as the library sets them, inside the square.
    void paint_line(int x1, int y1, int x2, int y2, int colour);
    void paint(int x, int y, int colour);
    // The pixels x1 to x2 of row y, those inside the square.
    void paint_row(int y, int x1, int x2, int colour);

    int width_ = 0, height_ = 0;
    std::array<std::uint8_t, 16> palette_{};
    graphics::WorldState world_{};
    double text_scale_x_ = 1, text_scale_y_ = 1;
    int detail_ = 1;
    // As the screen opens: colour 1, filling solid.
    int colour_ = 1;
    int fill_colour_ = 1;
    int fill_pattern_ = platform::graph::solid_fill;
    std::vector<int> block_colours_;  // per kind, -1 where it paints nothing
    std::optional<SceneRecorder> recorder_;
    std::optional<graphics::PixelRectangle> square_;
    std::vector<std::uint8_t> square_pixels_;
};

}  // namespace render
