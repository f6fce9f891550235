// What the mesh files and their simplification share: the check of a mesh before either, and
// vectors in double between its float positions.
#pragma once

#include <array>
#include <string>

#include "solids/mesh.h"

namespace solids::detail {

// Why the mesh cannot be written or simplified (triangles over vertices it does not have, other
// counts of normals or colours than of positions, a position that is not a number); empty if fine.
std::string mesh_problem(const Mesh& mesh);

using Vector = std::array<double, 3>;

inline Vector minus(const Point3& a, const Point3& b) {
    return {double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]};
}

inline Vector cross(const Vector& a, const Vector& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

}  // namespace solids::detail
