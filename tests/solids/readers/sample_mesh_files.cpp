// Writes the mesh files the readers' tests read: binary glTF of the test meshes in a0, scaled to
// a printable size, simplified, and of a sphere without normals or colours of its own; STL of
// the three shells, scaled and simplified; and both of the surface of the real 3d_z² (its two
// lobes and ring, three shells), whole in phase colour and simplified for printing.
//
//   sample_mesh_files DIRECTORY
#include <cstdio>
#include <string>

#include "solids/isosurface.h"
#include "solids/mesh_files.h"
#include "tests/solids/test_meshes.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample_mesh_files DIRECTORY\n");
        return 2;
    }
    using namespace solids;
    const std::string directory = argv[1];
    const Mesh shells = test_meshes::three_shells();
    std::string error;
    const Mesh simplified = simplified_mesh(shells, 300, error);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const numerics::ComplexState d_z2{{{1.0, 3, 2, 0}}, numerics::Basis::real, 1};
    const Surface surface =
        isosurface(d_z2, {.probability = 0.9, .colour = SurfaceColour::phase}, error);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const Mesh printable = simplified_mesh(surface.mesh, 20000, error);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Mesh bare = test_meshes::sphere(2, 12, 24, 0);
    bare.normals.clear();
    bare.colours.clear();
    const struct {
        const char* name;
        const Mesh& mesh;
        MeshFileChoices choices;
    } samples[] = {
        {"shells.glb", shells, {}},
        {"shells_100mm.glb", shells, {.size_mm = 100}},
        {"simplified.glb", simplified, {}},
        {"bare.glb", bare, {}},
        {"shells_80mm.stl", shells, {.size_mm = 80}},
        {"simplified.stl", simplified, {}},
        {"3dz2.glb", surface.mesh, {}},
        {"3dz2_60mm.stl", printable, {.size_mm = 60}},
    };
    for (const auto& sample : samples) {
        const std::string path = directory + "/" + sample.name;
        error = write_mesh_file(sample.mesh, path, *mesh_format_of(path), sample.choices);
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
