// Recording a picture without a screen.
#include "render/recording_canvas.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/font.h"

namespace render {

namespace graph = platform::graph;

RecordingCanvas::RecordingCanvas(int width_px, int height_px,
                                 const std::array<std::uint8_t, 16>& palette, double text_scale_x,
                                 double text_scale_y)
    : width_(width_px),
      height_(height_px),
      palette_(palette),
      text_scale_x_(text_scale_x),
      text_scale_y_(text_scale_y) {
    graphics::refresh_mappings(world_, max_x(), max_y());
    recorder_.emplace(SceneRecorder::Unattached{}, text_scale_x_, text_scale_y_, std::nullopt);
}

RecordingCanvas::RecordingCanvas(int width_px, int height_px,
                                 const std::array<std::uint8_t, 16>& palette, double text_scale_x,
                                 double text_scale_y, int detail)
    : RecordingCanvas(width_px, height_px, palette, text_scale_x, text_scale_y) {
    detail_ = std::max(1, detail);
}

void RecordingCanvas::record_square(const graphics::PixelRectangle& square) {
    square_ = square;
    square_pixels_.assign(static_cast<std::size_t>(square.right - square.left + 1) *
                              static_cast<std::size_t>(square.bottom - square.top + 1),
                          0);
    recorder_.emplace(SceneRecorder::Unattached{}, text_scale_x_, text_scale_y_, square);
}

void RecordingCanvas::paint(int x, int y, int colour) {
    if (!square_ || x < square_->left || x > square_->right || y < square_->top ||
        y > square_->bottom)
        return;
    const auto row = static_cast<std::size_t>(y - square_->top);
    const auto columns = static_cast<std::size_t>(square_->right - square_->left + 1);
    square_pixels_[row * columns + static_cast<std::size_t>(x - square_->left)] =
        static_cast<std::uint8_t>(colour);
}

void RecordingCanvas::paint_row(int y, int x1, int x2, int colour) {
    if (!square_ || y < square_->top || y > square_->bottom) return;
    const int left = std::max(x1, square_->left), right = std::min(x2, square_->right);
    if (left > right) return;
    const auto columns = static_cast<std::size_t>(square_->right - square_->left + 1);
    const auto row = static_cast<std::size_t>(y - square_->top);
    std::uint8_t* start =
        &square_pixels_[row * columns + static_cast<std::size_t>(left - square_->left)];
    std::fill(start, start + (right - left + 1), static_cast<std::uint8_t>(colour));
}

void RecordingCanvas::set_fill(graph::FillStyle fill) {
    colour_ = fill.colour & 15;
    if (fill.pattern < graph::empty_fill || fill.pattern > graph::close_dot_fill) return;
    fill_pattern_ = fill.pattern;
    fill_colour_ = fill.colour & 15;
}

void RecordingCanvas::bar(int x1, int y1, int x2, int y2) {
    const int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), max_x());
    const int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), max_y());
    if (left > right || top > bottom) return;
    const int shown = fill_pattern_ == graph::empty_fill ? 0 : fill_colour_;
    for (int y = top; y <= bottom; ++y) paint_row(y, left, right, shown);
    recorder_->bar(left, top, right, bottom, fill_pattern_, fill_colour_);
}

void RecordingCanvas::rectangle(int x1, int y1, int x2, int y2) {
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    paint_line(left, top, right, top, colour_);
    paint_line(left, bottom, right, bottom, colour_);
    paint_line(left, top, left, bottom, colour_);
    paint_line(right, top, right, bottom, colour_);
    recorder_->line(left, top, right, top, colour_);
    recorder_->line(right, top, right, bottom, colour_);
    recorder_->line(right, bottom, left, bottom, colour_);
    recorder_->line(left, bottom, left, top, colour_);
}

void RecordingCanvas::set_block_fills(std::span<const graph::FillStyle> fills) {
    constexpr std::size_t most_fills = 32;
    block_colours_.assign(std::min(fills.size(), most_fills), -1);
    for (std::size_t k = 0; k < block_colours_.size(); ++k) {
        const graph::FillStyle& fill = fills[k];
        if (fill.pattern < graph::empty_fill || fill.pattern > graph::close_dot_fill) continue;
        block_colours_[k] = fill.pattern == graph::empty_fill ? 0 : fill.colour & 15;
    }
}

void RecordingCanvas::bar_blocks(const graph::BlockColumn& column) {
    const int left = std::max(std::min(column.x1, column.x2), 0);
    const int right = std::min(std::max(column.x1, column.x2), max_x());
    const int last_row = std::min(column.bottom, max_y());
    if (left > right) return;
    for (std::size_t n = 0; n < column.count; ++n) {
        const auto k = static_cast<std::size_t>(
            static_cast<std::uint16_t>(column.kinds[n * column.kind_step]));
        if (k >= block_colours_.size() || block_colours_[k] < 0) continue;
        const int start = column.top + static_cast<int>(n) * column.pitch;
        if (start > last_row && column.pitch > 0) break;
        for (int y = std::max(start, 0); y <= std::min(start + column.height - 1, last_row); ++y)
            paint_row(y, left, right, block_colours_[k]);
    }
}

void RecordingCanvas::paint_line(int x1, int y1, int x2, int y2, int colour) {
    if (!square_) return;
    // A line at most a column wide with both ends on the screen: the upper end's column for the
    // first half of the rows, the lower end's from the middle on.
    const bool on_screen = x1 >= 0 && x1 <= max_x() && x2 >= 0 && x2 <= max_x() && y1 >= 0 &&
                           y1 <= max_y() && y2 >= 0 && y2 <= max_y();
    if (y1 != y2 && on_screen && std::abs(x2 - x1) <= 1) {
        if (y1 > y2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int dy = y2 - y1;
        if (dy <= 1) {
            paint(x1, y1, colour);
            paint(x2, y2, colour);
            return;
        }
        const int middle = (dy + 1) / 2;
        for (int i = 0; i <= dy; ++i) paint(i < middle ? x1 : x2, y1 + i, colour);
        return;
    }
    // Else one pixel a step along the longer axis, the shorter following the exact line rounded
    // half away from the start, the ends put in order first.
    const long long dx = std::llabs(static_cast<long long>(x2) - x1);
    const long long dy = std::llabs(static_cast<long long>(y2) - y1);
    const bool x_major = dx >= dy;
    if (x_major ? x1 > x2 : y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const long long major = x_major ? dx : dy, minor = x_major ? dy : dx;
    const int minor_step = (x_major ? y2 >= y1 : x2 >= x1) ? 1 : -1;
    const long long major_start = x_major ? x1 : y1, minor_start = x_major ? y1 : x1;
    const long long from = x_major ? square_->left : square_->top;
    const long long to = x_major ? square_->right : square_->bottom;
    for (long long i = std::max(0LL, from - major_start); i <= major && major_start + i <= to;
         ++i) {
        const long long offset = static_cast<long long>(
            (static_cast<__int128>(2) * i * minor + major) / (2 * std::max(major, 1LL)));
        const long long m = minor_start + minor_step * offset;
        if (x_major)
            paint(static_cast<int>(major_start + i), static_cast<int>(m), colour);
        else
            paint(static_cast<int>(m), static_cast<int>(major_start + i), colour);
    }
}

void RecordingCanvas::line(int x1, int y1, int x2, int y2) {
    paint_line(x1, y1, x2, y2, colour_);
    recorder_->line(x1, y1, x2, y2, colour_);
}

void RecordingCanvas::lines(std::span<const graph::LineSegment> segments) {
    for (const graph::LineSegment& s : segments) line(s.x1, s.y1, s.x2, s.y2);
}

void RecordingCanvas::polyline(std::span<const int> xs, std::span<const int> ys) {
    const std::size_t points = std::min(xs.size(), ys.size());
    for (std::size_t k = 1; k < points; ++k) line(xs[k - 1], ys[k - 1], xs[k], ys[k]);
}

void RecordingCanvas::text(int x, int y, std::string_view cp437_text) {
    const platform::BitmapFont& font = platform::graphics_font();
    const int top = y - font.height_px + 1;
    for (std::size_t index = 0; index < cp437_text.size(); ++index) {
        const auto glyph = font.glyph(static_cast<std::uint8_t>(cp437_text[index]));
        const int cell_left = x + static_cast<int>(index) * font.width_px;
        for (int row = 0; row < font.height_px; ++row)
            for (int column = 0; column < font.width_px; ++column)
                if (glyph[static_cast<std::size_t>(row)] & (0x80 >> column))
                    paint(cell_left + column, top + row, colour_);
    }
    recorder_->text(x, top, 1, cp437_text, colour_);
}

Scene RecordingCanvas::finish() {
    std::array<std::uint32_t, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = graph::ega_colour_rgb(palette_[i]);
    Image image;
    if (square_) {
        image.left = square_->left;
        image.top = square_->top;
        image.columns = square_->right - square_->left + 1;
        image.rows = square_->bottom - square_->top + 1;
        image.width = image.columns;
        image.height = image.rows;
        image.colours = std::move(square_pixels_);
    }
    return recorder_->finish(width_, height_, colours, std::move(image));
}

}  // namespace render
