// A picture as a list of drawing operations in the pixels of its screen: lines, bars, texts and
// images of colour numbers, with the palette; recorded from the graphics library or built by hand,
// and written as PNG, SVG or PDF.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "graphics/world.h"
#include "platform/graphics_library.h"

namespace render {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// Lines joined end to start, through pixel centres.
struct Polyline {
    std::vector<Point> points;
    int colour = 0;
    bool operator==(const Polyline&) const = default;
};

// Pixels left to right + 1 and top to bottom + 1, so that a one-pixel bar has an extent.
struct FilledBox {
    double left = 0, top = 0, right = 0, bottom = 0;
    int colour = 0;
    bool operator==(const FilledBox&) const = default;
};

// Code page 437 text in character cells of the given size, the first cell's top left corner.
struct Text {
    double left = 0, top = 0;
    double cell_width = 8, cell_height = 8;
    std::string cp437;
    int colour = 0;
    bool operator==(const Text&) const = default;
};

// Colour numbers, row by row, drawn over a box of the scene.
struct Image {
    double left = 0, top = 0, width = 0, height = 0;
    int columns = 0, rows = 0;
    std::vector<std::uint8_t> colours;
    bool operator==(const Image&) const = default;
};

// Colours 0xRRGGBB, row by row, drawn over a box of the scene: a density square coloured value by
// value, or a colour bar. With alpha, the pixels are 0xAARRGGBB with the colour premultiplied by
// the alpha, so that a shaded mesh's edges blend into a transparent background.
struct RgbImage {
    double left = 0, top = 0, width = 0, height = 0;
    int columns = 0, rows = 0;
    std::vector<std::uint32_t> pixels;
    bool alpha = false;
    bool operator==(const RgbImage&) const = default;
};

using SceneItem = std::variant<Polyline, FilledBox, Text, Image, RgbImage>;

// An image (Image or RgbImage) of columns x rows pixels over a box of that size at the origin, its
// pixels zero.
template <typename Pixels>
Pixels sized_image(int columns, int rows) {
    Pixels image;
    image.width = image.columns = columns;
    image.height = image.rows = rows;
    const std::size_t count = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    if constexpr (requires { image.pixels; })
        image.pixels.resize(count);
    else
        image.colours.resize(count);
    return image;
}

struct Scene {
    double width = 0;  // the screen's size in its pixels
    double height = 0;
    std::array<std::uint32_t, 16> palette{};  // colour number to 0xRRGGBB
    std::uint32_t background = 0;             // 0xRRGGBB
    bool transparent = false;  // no background: a PNG with alpha, a page without its rectangle
    double line_width = 1;
    std::vector<SceneItem> items;
    bool operator==(const Scene&) const = default;
};

// Records what the library draws while it lives. Texts take cells scaled by text_scale (on a screen
// larger than the base grid, to the size the text has on the program's screen). Bars inside the
// square, if one is given, are replaced by one image of the square taken at finish, so that a
// picture painted pixel by pixel becomes one image.
class SceneRecorder : public platform::graph::DrawingSink {
  public:
    SceneRecorder(double text_scale_x, double text_scale_y,
                  std::optional<graphics::PixelRectangle> square = std::nullopt);
    // A recorder fed by hand (by a recording canvas) rather than by the library.
    struct Unattached {};
    SceneRecorder(Unattached, double text_scale_x, double text_scale_y,
                  std::optional<graphics::PixelRectangle> square);
    ~SceneRecorder() override;
    SceneRecorder(const SceneRecorder&) = delete;
    SceneRecorder& operator=(const SceneRecorder&) = delete;

    void line(int x1, int y1, int x2, int y2, int colour) override;
    void bar(int left, int top, int right, int bottom, int pattern, int colour) override;
    void text(int left, int top, int size, std::string_view cp437_text, int colour) override;

    // Stops recording and gives the scene, with the screen's size, palette and the square's image.
    Scene finish();
    // The same for an unattached recorder, with the size, palette and square's image given.
    Scene finish(double width, double height, const std::array<std::uint32_t, 16>& palette,
                 Image square_image);

  private:
    // Lines join only lines of one colour that follow each other, so that nothing drawn between
    // them changes its place in the order.
    void close_lines();

    Scene scene_;
    // The pixels where the open lines end and start, and the items they are.
    std::unordered_map<std::uint64_t, std::size_t> line_ends_;
    std::unordered_map<std::uint64_t, std::size_t> line_starts_;
    int open_colour_ = -1;
    double text_scale_x_ = 1;
    double text_scale_y_ = 1;
    std::optional<graphics::PixelRectangle> square_;
    std::optional<std::size_t> square_item_;
    bool recording_ = true;
};

// The points of a line that matter at the tolerance: those whose leaving-out would move the line
// by more than it (the first and last always stay).
std::vector<Point> simplified(const std::vector<Point>& points, double tolerance);

// The colour numbers of a rectangle of the screen, row by row.
Image screen_image(const graphics::PixelRectangle& r);

}  // namespace render
