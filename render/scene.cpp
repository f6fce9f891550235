// Recording the graphics library's operations into a scene.
#include "render/scene.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace render {

namespace graph = platform::graph;

// The library holds this object's address from here until finish() or the destructor takes it
// back.
SceneRecorder::SceneRecorder(double text_scale_x, double text_scale_y,
                             std::optional<graphics::PixelRectangle> square)
    : text_scale_x_(text_scale_x), text_scale_y_(text_scale_y), square_(square) {
    graph::set_drawing_sink(this);
}

// With recording_ false the destructor leaves the library's sink alone, as this recorder never set
// it.
SceneRecorder::SceneRecorder(Unattached, double text_scale_x, double text_scale_y,
                             std::optional<graphics::PixelRectangle> square)
    : text_scale_x_(text_scale_x),
      text_scale_y_(text_scale_y),
      square_(square),
      recording_(false) {}

// After finish() recording_ is false, so a sink that another recorder has set since stays in
// place.
SceneRecorder::~SceneRecorder() {
    if (recording_) graph::set_drawing_sink(nullptr);
}

namespace {

std::uint64_t pixel_key(int x, int y) {
    // The cast to 32 bits keeps a negative y from spreading its sign over x's half: (3, -1) gives
    // 0x00000003FFFFFFFF.
    return std::uint64_t{static_cast<std::uint32_t>(x)} << 32 | static_cast<std::uint32_t>(y);
}

Point centre(int x, int y) {
    return {x + 0.5, y + 0.5};
}

// True when the step from b to c goes on in the direction from a to b.
bool goes_on(const Point& a, const Point& b, const Point& c) {
    const double dx1 = b.x - a.x, dy1 = b.y - a.y, dx2 = c.x - b.x, dy2 = c.y - b.y;
    // The cross product is zero for parallel steps and the dot product positive for the same
    // sense, so a line that doubles back, or a step of no length, keeps its bend point.
    return dx1 * dy2 == dy1 * dx2 && dx1 * dx2 + dy1 * dy2 > 0;
}

}  // namespace

// The items stay in the scene; they only stop growing, since later pieces find them through these
// two maps.
void SceneRecorder::close_lines() {
    line_ends_.clear();
    line_starts_.clear();
    open_colour_ = -1;
}

// Pieces join only where one's end is another's start; two that share a start, or share an end,
// stay apart.
void SceneRecorder::line(int x1, int y1, int x2, int y2, int colour) {
    if (colour != open_colour_) {
        close_lines();
        open_colour_ = colour;
    }
    const std::uint64_t from = pixel_key(x1, y1), to = pixel_key(x2, y2);
    // A relief's profile comes as pieces that start where another ended, though not always in
    // order: a level run is drawn once it is over, after the piece that follows it.
    if (auto end = line_ends_.find(from); end != line_ends_.end()) {
        // The maps hold indices, not pointers, because items may move as it grows. An open line
        // has at least two points, which the size() - 2 below relies on.
        const std::size_t index = end->second;
        std::vector<Point>& points = std::get<Polyline>(scene_.items[index]).points;
        if (goes_on(points[points.size() - 2], points.back(), centre(x2, y2)))
            points.back() = centre(x2, y2);
        else
            points.push_back(centre(x2, y2));
        line_ends_.erase(end);
        // When that joins this line to one drawn before from its end on, as a level run drawn
        // after the piece that follows it does, the two become one.
        if (auto next = line_starts_.find(to);
            next != line_starts_.end() && next->second != index) {
            // The index test above keeps a line that closes on its own start from being appended
            // to itself.
            std::vector<Point>& rest = std::get<Polyline>(scene_.items[next->second]).points;
            const Point rest_end = rest.back();
            auto from_here = rest.begin() + 1;
            // The rest's first point equals points.back(), so copying begins at its second; on a
            // straight run the shared point goes too.
            if (goes_on(points[points.size() - 2], points.back(), *from_here)) points.pop_back();
            points.insert(points.end(), from_here, rest.end());
            // Taking off the half that centre() added gives the pixel back: 7.5 becomes 7.
            const std::uint64_t rest_end_key =
                pixel_key(static_cast<int>(rest_end.x - 0.5), static_cast<int>(rest_end.y - 0.5));
            // A later line may have ended at the same pixel and taken over the key, which then
            // stays with it.
            if (auto e = line_ends_.find(rest_end_key);
                e != line_ends_.end() && e->second == next->second)
                e->second = index;
            // Emptied rather than erased, since erasing would shift the indices held in the maps
            // and in square_item_.
            rest.clear();
            line_starts_.erase(next);
            return;
        }
        line_ends_[to] = index;
        return;
    }
    if (auto start = line_starts_.find(to); start != line_starts_.end()) {
        const std::size_t index = start->second;
        std::vector<Point>& points = std::get<Polyline>(scene_.items[index]).points;
        // A piece from 0,0 to 2,0 before a line from 2,0 to 5,0 only moves the line's start back
        // to 0.5, 0.5; at a bend a point is added.
        if (goes_on(centre(x1, y1), points.front(), points[1]))
            points.front() = centre(x1, y1);
        else
            points.insert(points.begin(), centre(x1, y1));
        line_starts_.erase(start);
        line_starts_[from] = index;
        return;
    }
    // size() is read before the item is added, so it is the new item's index.
    line_ends_[to] = scene_.items.size();
    line_starts_[from] = scene_.items.size();
    scene_.items.emplace_back(Polyline{{centre(x1, y1), centre(x2, y2)}, colour});
}

void SceneRecorder::bar(int left, int top, int right, int bottom, int pattern, int colour) {
    close_lines();
    // Edges count as inside; a bar that reaches beyond the square is recorded as a box.
    if (square_ && left >= square_->left && right <= square_->right && top >= square_->top &&
        bottom <= square_->bottom) {
        if (!square_item_) {
            // The empty image holds the place of the first bar in the square, so that items
            // recorded later are drawn over it.
            square_item_ = scene_.items.size();
            scene_.items.emplace_back(Image{});
        }
        return;
    }
    // An empty fill paints in colour 0; other patterns are recorded as solid.
    const int shown = pattern == graph::empty_fill ? 0 : colour;
    scene_.items.emplace_back(
        FilledBox{double(left), double(top), right + 1.0, bottom + 1.0, shown});
}

void SceneRecorder::text(int left, int top, int size, std::string_view cp437_text, int colour) {
    close_lines();
    constexpr double cell_px = 8;
    scene_.items.emplace_back(Text{double(left), double(top), cell_px * size * text_scale_x_,
                                   cell_px * size * text_scale_y_, std::string(cp437_text),
                                   colour});
}

Scene SceneRecorder::finish() {
    graph::set_drawing_sink(nullptr);
    recording_ = false;
    // The square is read from the screen now, so the picture must still be there.
    return finish(graph::screen_width_px(), graph::screen_height_px(), graph::display_palette(),
                  square_item_ ? screen_image(*square_) : Image{});
}

Scene SceneRecorder::finish(double width, double height,
                            const std::array<std::uint32_t, 16>& palette, Image square_image) {
    scene_.width = width;
    scene_.height = height;
    scene_.palette = palette;
    scene_.background = scene_.palette[0];
    // This must come before the erasing below, which shifts the items behind each emptied line.
    if (square_item_) scene_.items[*square_item_] = std::move(square_image);
    // The lines that became part of others are left empty.
    std::erase_if(scene_.items, [](const SceneItem& item) {
        const auto* line = std::get_if<Polyline>(&item);
        return line && line->points.empty();
    });
    // The scene is moved out, so a recorder is finished once.
    return std::move(scene_);
}

std::vector<Point> simplified(const std::vector<Point>& points, double tolerance) {
    if (points.size() < 3) return points;
    // Ramer, Douglas and Peucker's way: keep the point farthest from the chord of each stretch
    // while it lies beyond the tolerance, and split the stretch there.
    std::vector<bool> keep(points.size(), false);
    keep.front() = keep.back() = true;
    std::vector<std::pair<std::size_t, std::size_t>> stretches{{0, points.size() - 1}};
    while (!stretches.empty()) {
        const auto [first, last] = stretches.back();
        stretches.pop_back();
        const Point& a = points[first];
        const Point& b = points[last];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double chord = std::hypot(dx, dy);
        double farthest = 0;
        std::size_t at = first;
        for (std::size_t i = first + 1; i < last; ++i) {
            // This is the distance to the line through a and b: for a (0,0), b (4,0) and a point
            // (2,1) it is 4 / 4 = 1. Where a closed line makes the chord a single point, the
            // distance to that point serves.
            const double distance =
                chord > 0 ? std::abs(dy * (points[i].x - a.x) - dx * (points[i].y - a.y)) / chord
                          : std::hypot(points[i].x - a.x, points[i].y - a.y);
            if (distance > farthest) {
                farthest = distance;
                at = i;
            }
        }
        // Neighbouring points have none between them and end here with farthest 0, which needs a
        // tolerance of zero or more.
        if (farthest <= tolerance) continue;
        keep[at] = true;
        stretches.emplace_back(first, at);
        stretches.emplace_back(at, last);
    }
    std::vector<Point> kept;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (keep[i]) kept.push_back(points[i]);
    return kept;
}

Image screen_image(const graphics::PixelRectangle& r) {
    Image image;
    image.left = r.left;
    image.top = r.top;
    // Both edges belong to the rectangle: left 10 and right 19 make 10 columns.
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
