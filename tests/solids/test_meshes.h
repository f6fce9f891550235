// Closed test meshes of the 3-D views' tests: spheres and tori as a revolved surface gives them
// (seam vertices repeated at equal positions), and three shells of both kinds in one mesh.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "solids/mesh.h"

namespace solids::test_meshes {

// A sphere of rings x segments quads, its seam's vertices repeated (as a revolved surface has
// them), its poles single; counter-clockwise from outside.
inline Mesh sphere(float radius, int rings, int segments, std::uint32_t colour,
                   Point3 centre = {}) {
    Mesh mesh;
    auto add = [&](double theta, double phi) {
        const Point3 n{float(std::sin(theta) * std::cos(phi)),
                       float(std::sin(theta) * std::sin(phi)), float(std::cos(theta))};
        mesh.positions.push_back(
            {centre[0] + radius * n[0], centre[1] + radius * n[1], centre[2] + radius * n[2]});
        mesh.normals.push_back(n);
        // A colour that changes over the sphere, so that the test sees which vertex kept which.
        mesh.colours.push_back(colour ^ std::uint32_t(mesh.positions.size() & 0xFF));
        return std::uint32_t(mesh.positions.size() - 1);
    };
    const std::uint32_t north = add(0, 0);
    std::vector<std::vector<std::uint32_t>> ring(rings - 1);
    for (int i = 1; i < rings; ++i)
        for (int j = 0; j <= segments; ++j)
            ring[i - 1].push_back(add(std::numbers::pi * i / rings,
                                      2 * std::numbers::pi * (j % segments) / segments));
    const std::uint32_t south = add(std::numbers::pi, 0);
    auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    };
    for (int j = 0; j < segments; ++j) {
        triangle(north, ring[0][j], ring[0][j + 1]);
        triangle(south, ring[rings - 2][j + 1], ring[rings - 2][j]);
        for (int i = 0; i + 1 < rings - 1; ++i) {
            triangle(ring[i][j], ring[i + 1][j], ring[i + 1][j + 1]);
            triangle(ring[i][j], ring[i + 1][j + 1], ring[i][j + 1]);
        }
    }
    return mesh;
}

// A torus about z, both of its seams' vertices repeated.
inline Mesh torus(float major, float minor, int around, int across, std::uint32_t colour) {
    Mesh mesh;
    for (int i = 0; i <= around; ++i)
        for (int j = 0; j <= across; ++j) {
            const double u = 2 * std::numbers::pi * (i % around) / around,
                         v = 2 * std::numbers::pi * (j % across) / across;
            const Point3 n{float(std::cos(v) * std::cos(u)), float(std::cos(v) * std::sin(u)),
                           float(std::sin(v))};
            mesh.positions.push_back({float((major + minor * std::cos(v)) * std::cos(u)),
                                      float((major + minor * std::cos(v)) * std::sin(u)),
                                      float(minor * std::sin(v))});
            mesh.normals.push_back(n);
            mesh.colours.push_back(colour);
        }
    auto at = [across](int i, int j) { return std::uint32_t(i * (across + 1) + j); };
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j)
            mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1),
                                                     at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    return mesh;
}

inline Mesh joined(const std::vector<Mesh>& parts) {
    Mesh mesh;
    for (const Mesh& part : parts) {
        const auto base = std::uint32_t(mesh.positions.size());
        mesh.positions.insert(mesh.positions.end(), part.positions.begin(), part.positions.end());
        mesh.normals.insert(mesh.normals.end(), part.normals.begin(), part.normals.end());
        mesh.colours.insert(mesh.colours.end(), part.colours.begin(), part.colours.end());
        for (std::uint32_t index : part.indices) mesh.indices.push_back(base + index);
    }
    return mesh;
}

// Two nested spheres (the shells of a radial node) and a torus beside them: three closed pieces.
inline Mesh three_shells() {
    return joined({sphere(3, 24, 48, 0xD04020), sphere(2, 16, 32, 0x2040D0),
                   torus(8, 1.5f, 40, 16, 0x20A040)});
}

}  // namespace solids::test_meshes
