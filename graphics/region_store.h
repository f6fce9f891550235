// Screen rectangles kept in memory as up to three image strips, put back later: under the
// question boxes, and to carry a picture across a visit to the text screen.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace graphics {

struct RegionStrip {
    std::uint16_t rows = 0;  // 0: no strip
    std::uint16_t size = 0;  // bytes of the image
    std::vector<std::uint8_t> image;
};

using RegionStore = std::unique_ptr<std::array<RegionStrip, 3>>;

// Strips of at most 180 rows, so that each image stays under 64 KB: a rest of up to 180 rows
// whole, otherwise 175 rows.
void store_region(RegionStore& store, double x1, double y1, double x2, double y2);
// Puts the strips back with their lower left corner at the world point.
void restore_region(const RegionStore& store, double x, double y);
void free_region(RegionStore& store);

}  // namespace graphics
