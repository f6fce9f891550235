// Recording the graphics library's operations into a scene.
#include "render/scene.h"

#include <algorithm>

namespace render {

namespace graph = platform::graph;

SceneRecorder::SceneRecorder(double text_scale_x, double text_scale_y,
                             std::optional<graphics::PixelRectangle> square)
    : text_scale_x_(text_scale_x), text_scale_y_(text_scale_y), square_(square) {
    graph::set_drawing_sink(this);
}

SceneRecorder::~SceneRecorder() {
    if (recording_) graph::set_drawing_sink(nullptr);
}

void SceneRecorder::line(int x1, int y1, int x2, int y2, int colour) {
    const Point from{x1 + 0.5, y1 + 0.5}, to{x2 + 0.5, y2 + 0.5};
    // A relief's profile comes as pieces that each start where the last one ended.
    if (!scene_.items.empty()) {
        if (auto* last = std::get_if<Polyline>(&scene_.items.back());
            last && last->colour == colour && last->points.back().x == from.x &&
            last->points.back().y == from.y) {
            // A piece that goes on in the same direction only moves the end.
            const Point& before = last->points[last->points.size() - 2];
            const double dx1 = from.x - before.x, dy1 = from.y - before.y;
            const double dx2 = to.x - from.x, dy2 = to.y - from.y;
            if (dx1 * dy2 == dy1 * dx2 && dx1 * dx2 + dy1 * dy2 > 0)
                last->points.back() = to;
            else
                last->points.push_back(to);
            return;
        }
    }
    scene_.items.emplace_back(Polyline{{from, to}, colour});
}

void SceneRecorder::bar(int left, int top, int right, int bottom, int pattern, int colour) {
    if (square_ && left >= square_->left && right <= square_->right && top >= square_->top &&
        bottom <= square_->bottom) {
        if (!square_item_) {
            square_item_ = scene_.items.size();
            scene_.items.emplace_back(Image{});
        }
        return;
    }
    const int shown = pattern == graph::empty_fill ? 0 : colour;
    scene_.items.emplace_back(
        FilledBox{double(left), double(top), right + 1.0, bottom + 1.0, shown});
}

void SceneRecorder::text(int left, int top, int size, std::string_view cp437_text, int colour) {
    constexpr double cell_px = 8;
    scene_.items.emplace_back(Text{double(left), double(top), cell_px * size * text_scale_x_,
                                   cell_px * size * text_scale_y_, std::string(cp437_text),
                                   colour});
}

Scene SceneRecorder::finish() {
    graph::set_drawing_sink(nullptr);
    recording_ = false;
    scene_.width = graph::screen_width_px();
    scene_.height = graph::screen_height_px();
    scene_.palette = graph::display_palette();
    scene_.background = scene_.palette[0];
    if (square_item_) scene_.items[*square_item_] = screen_image(*square_);
    return std::move(scene_);
}

Image screen_image(const graphics::PixelRectangle& r) {
    Image image;
    image.left = r.left;
    image.top = r.top;
    image.columns = r.right - r.left + 1;
    image.rows = r.bottom - r.top + 1;
    image.width = image.columns;
    image.height = image.rows;
    image.colours.reserve(static_cast<std::size_t>(image.columns) *
                          static_cast<std::size_t>(image.rows));
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x)
            image.colours.push_back(static_cast<std::uint8_t>(graph::get_pixel(x, y)));
    return image;
}

}  // namespace render
