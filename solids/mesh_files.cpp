// Stands in until the mesh files are built: every request is refused.
#include "solids/mesh_files.h"

namespace solids {

std::optional<MeshFormat> mesh_format_of(const std::string&) {
    return std::nullopt;
}

std::string write_mesh_file(const Mesh&, const std::string& path, MeshFormat,
                            const MeshFileChoices&) {
    return path + ": mesh files are not built yet";
}

Mesh simplified_mesh(const Mesh& mesh, std::size_t, std::string& error) {
    error = "simplification is not built yet";
    return mesh;
}

}  // namespace solids
