// A triangle mesh in space, as the 3-D views build, draw and write it: positions in a0 around the
// nucleus, a unit normal and a colour at each vertex, and three vertex indices a triangle.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace solids {

using Point3 = std::array<float, 3>;

struct Mesh {
    std::vector<Point3> positions{};
    // Unit normals pointing outward, the way the surface's value falls.
    std::vector<Point3> normals{};
    // 0xRRGGBB of each vertex.
    std::vector<std::uint32_t> colours{};
    // Counter-clockwise seen from outside.
    std::vector<std::uint32_t> indices{};

    std::size_t triangle_count() const { return indices.size() / 3; }
};

}  // namespace solids
