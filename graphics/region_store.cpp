// The region store.
#include "graphics/region_store.h"

#include "graphics/world.h"
#include "platform/graphics_library.h"

namespace graphics {

namespace graph = platform::graph;

// Cuts the pixel rectangle from the top down: 350 rows become strips of 175 and 175, 480 rows
// become 175, 175 and 130. A new array replaces whatever the store held, and strips not needed
// keep rows 0, which restore_region skips.
void store_region(RegionStore& store, double x1, double y1, double x2, double y2) {
    PixelRectangle r = pixel_rectangle(x1, y1, x2, y2);
    store = std::make_unique<std::array<RegionStrip, 3>>();
    int top = r.top;
    for (RegionStrip& strip : *store) {
        if (top > r.bottom) break;
        int rows = r.bottom - top + 1;
        if (rows > 180) rows = 175;
        strip.rows = static_cast<std::uint16_t>(rows);
        strip.size =
            static_cast<std::uint16_t>(graph::image_size(r.left, top, r.right, top + rows - 1));
        strip.image.assign(strip.size, 0);
        graph::get_image(r.left, top, r.right, top + rows - 1, strip.image);
        top += rows;
    }
}

void restore_region(const RegionStore& store, double x, double y) {
    if (!store) return;
    world_to_pixel(x, y);
    const int px = round_to_pixel(x), py = round_to_pixel(y);
    int total = 0;
    for (const RegionStrip& strip : *store) total += strip.rows;
    // The point names the lowest row, so the top is counted back over all stored rows: with py 349
    // and 350 rows the first strip starts at row 0.
    int top = py - total + 1;
    for (const RegionStrip& strip : *store) {
        if (strip.rows == 0) continue;
        graph::put_image(px, top, strip.image, graph::copy_put);
        top += strip.rows;
    }
}

void free_region(RegionStore& store) {
    store.reset();
}

}  // namespace graphics
