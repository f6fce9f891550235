// The mesh files of the 3-D views: binary glTF, PLY, OBJ and STL, scaled and simplified on request.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "numerics/tables.h"
#include "solids/mesh.h"

namespace solids {

enum class MeshFormat { glb, ply, obj, stl };

// The format a file name's extension names (.glb, .ply, .obj, .stl, any case); nothing else.
std::optional<MeshFormat> mesh_format_of(const std::string& path);

struct MeshFileChoices {
    // The mesh scaled so that its largest extent is this many millimetres (units of mm in the
    // file); a0 as they are otherwise.
    std::optional<double> size_mm{};
};

// Writes the mesh to the path in the format, through a temporary name that gets the path only
// when everything was written; the reason, naming the path, when it could not be, else empty.
std::string write_mesh_file(const Mesh& mesh, const std::string& path, MeshFormat format,
                            const MeshFileChoices& choices);

// The separate pieces of the mesh (vertices at one place joined, as a slicer reads an STL), and
// how many of them are closed shells: every edge in two triangles, once each way round.
struct MeshPieces {
    std::size_t pieces = 0;
    std::size_t closed = 0;
};
MeshPieces mesh_pieces(const Mesh& mesh);

// The mesh simplified to at most max_triangles triangles, keeping every separate closed piece
// present, closed and of its kind (a torus stays a torus), and the pieces apart (no triangle
// passes through another piece's), each kept vertex with its normal and colour, the triangles in
// the vertex cache's order; error is set, and the mesh returned unchanged, when the budget is
// below what the pieces need. Within a piece the simplifier may leave small folds.
Mesh simplified_mesh(const Mesh& mesh, std::size_t max_triangles, std::string& error);
// The same, the pieces simplified side by side through parallel_for.
Mesh simplified_mesh(const Mesh& mesh, std::size_t max_triangles, std::string& error,
                     const numerics::ParallelFor& parallel_for);

}  // namespace solids
