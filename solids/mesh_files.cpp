// The mesh files: binary glTF through tinygltf, PLY, OBJ and STL written here, each through one
// output file that gets its name only when whole.
#include "solids/mesh_files.h"

#include <meshoptimizer.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>

#include "platform/output_file.h"
#include "solids/detail/mesh_checks.h"

namespace solids {

namespace detail {

std::string mesh_problem(const Mesh& mesh) {
    if (mesh.indices.empty()) return "the mesh has no triangles";
    if (mesh.indices.size() % 3 != 0) return "the mesh's indices are not whole triangles";
    const std::size_t vertices = mesh.positions.size();
    if (vertices > std::numeric_limits<std::int32_t>::max())
        return "the mesh has more vertices than a file can number";
    if (!mesh.normals.empty() && mesh.normals.size() != vertices)
        return "the mesh has " + std::to_string(mesh.normals.size()) + " normals for " +
               std::to_string(vertices) + " vertices";
    if (!mesh.colours.empty() && mesh.colours.size() != vertices)
        return "the mesh has " + std::to_string(mesh.colours.size()) + " colours for " +
               std::to_string(vertices) + " vertices";
    for (std::uint32_t index : mesh.indices)
        if (index >= vertices)
            return "a triangle names vertex " + std::to_string(index) + " of " +
                   std::to_string(vertices);
    for (const Point3& p : mesh.positions)
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
            return "a vertex's position is not a number";
    return {};
}

}  // namespace detail

namespace {

using detail::cross;
using detail::mesh_problem;
using detail::minus;
using detail::Vector;

// The unit vector along v; nothing when v has no direction.
std::optional<Point3> unit(const Vector& v) {
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
    return Point3{float(v[0] / length), float(v[1] / length), float(v[2] / length)};
}

// A triangle's normal by the right hand over its corners (its area's direction), not normalised.
Vector area_vector(const Mesh& mesh, std::size_t triangle) {
    const Point3& a = mesh.positions[mesh.indices[3 * triangle]];
    return cross(minus(mesh.positions[mesh.indices[3 * triangle + 1]], a),
                 minus(mesh.positions[mesh.indices[3 * triangle + 2]], a));
}

// A unit normal at every vertex, as the files need them: the mesh's own, normalised again; where
// it has none (or a zero one), the area-weighted mean of the triangles around the vertex.
std::vector<Point3> unit_normals(const Mesh& mesh) {
    std::vector<Point3> normals(mesh.positions.size());
    std::vector<bool> have(mesh.positions.size(), false);
    bool missing = false;
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        const std::optional<Point3> own =
            mesh.normals.empty()
                ? std::nullopt
                : unit({mesh.normals[v][0], mesh.normals[v][1], mesh.normals[v][2]});
        if (own) normals[v] = *own, have[v] = true;
        missing = missing || !own;
    }
    if (!missing) return normals;
    // Summed over the vertices at one place, so that a seam's repeated vertices agree.
    std::vector<std::uint32_t> place(mesh.positions.size());
    meshopt_generateVertexRemap(place.data(), nullptr, mesh.positions.size(), mesh.positions.data(),
                                mesh.positions.size(), sizeof(Point3));
    std::vector<Vector> sums(mesh.positions.size(), Vector{0, 0, 0});
    for (std::size_t t = 0; t < mesh.triangle_count(); ++t) {
        const Vector area = area_vector(mesh, t);
        for (int corner = 0; corner < 3; ++corner)
            for (int axis = 0; axis < 3; ++axis)
                sums[place[mesh.indices[3 * t + corner]]][axis] += area[axis];
    }
    for (std::size_t v = 0; v < mesh.positions.size(); ++v)
        if (!have[v]) normals[v] = unit(sums[place[v]]).value_or(Point3{0, 0, 1});
    return normals;
}

// The factor from a0 to the file's unit: 1, or what makes the largest extent the size asked for
// (in millimetres, or in metres for glTF).
double file_scale(const Mesh& mesh, MeshFormat format, const MeshFileChoices& choices,
                  std::string& problem) {
    if (!choices.size_mm) return 1;
    const double size_mm = *choices.size_mm;
    char text[32];
    const std::string size_text(text, std::to_chars(text, text + sizeof text, size_mm).ptr);
    if (!(size_mm > 0) || !std::isfinite(size_mm)) {
        problem = "the size of " + size_text + " mm is not a positive number";
        return 0;
    }
    Point3 low = mesh.positions[0], high = mesh.positions[0];
    for (const Point3& p : mesh.positions)
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], p[axis]);
            high[axis] = std::max(high[axis], p[axis]);
        }
    double extent = 0;
    for (int axis = 0; axis < 3; ++axis) extent = std::max(extent, double(high[axis]) - low[axis]);
    // A triangle with an area spans some extent.
    return (format == MeshFormat::glb ? size_mm / 1000 : size_mm) / extent;
}

Point3 scaled(const Point3& p, double scale) {
    return {float(p[0] * scale), float(p[1] * scale), float(p[2] * scale)};
}

// The bytes of a file in pieces of about a megabyte, so that a mesh of millions of triangles
// never stands in memory twice.
class Chunks {
  public:
    explicit Chunks(platform::OutputFile& file) : file_(file) { bytes_.reserve(limit + 256); }
    void add(std::string_view text) {
        bytes_.append(text);
        if (bytes_.size() >= limit) flush();
    }
    template <typename T>
    void add_binary(T value) {
        static_assert(std::endian::native == std::endian::little, "the files are little endian");
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        add({raw, sizeof(T)});
    }
    // A number in the shortest text that reads back as the same float.
    void add_number(float value) {
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        add({text, std::size_t(end - text)});
    }
    void add_number(std::uint64_t value) {
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        add({text, std::size_t(end - text)});
    }
    void flush() {
        file_.write(bytes_);
        bytes_.clear();
    }

  private:
    static constexpr std::size_t limit = 1 << 20;
    platform::OutputFile& file_;
    std::string bytes_;
};

std::array<std::uint8_t, 3> rgb(std::uint32_t colour) {
    return {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8), std::uint8_t(colour)};
}

void write_ply(const Mesh& mesh, double scale, platform::OutputFile& file) {
    const std::vector<Point3> normals = unit_normals(mesh);
    const bool coloured = !mesh.colours.empty();
    Chunks out(file);
    out.add("ply\nformat binary_little_endian 1.0\nelement vertex ");
    out.add_number(std::uint64_t(mesh.positions.size()));
    out.add(
        "\nproperty float x\nproperty float y\nproperty float z\n"
        "property float nx\nproperty float ny\nproperty float nz\n");
    if (coloured) out.add("property uchar red\nproperty uchar green\nproperty uchar blue\n");
    out.add("element face ");
    out.add_number(std::uint64_t(mesh.triangle_count()));
    out.add("\nproperty list uchar int vertex_indices\nend_header\n");
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        for (float x : scaled(mesh.positions[v], scale)) out.add_binary(x);
        for (float x : normals[v]) out.add_binary(x);
        if (coloured)
            for (std::uint8_t channel : rgb(mesh.colours[v])) out.add_binary(channel);
    }
    for (std::size_t t = 0; t < mesh.triangle_count(); ++t) {
        out.add_binary(std::uint8_t(3));
        for (int corner = 0; corner < 3; ++corner)
            out.add_binary(std::int32_t(mesh.indices[3 * t + corner]));
    }
    out.flush();
}

void write_obj(const Mesh& mesh, double scale, platform::OutputFile& file) {
    const std::vector<Point3> normals = unit_normals(mesh);
    Chunks out(file);
    out.add("# ");
    out.add_number(std::uint64_t(mesh.positions.size()));
    out.add(" vertices, ");
    out.add_number(std::uint64_t(mesh.triangle_count()));
    out.add(" triangles\n");
    // The colour after the position, in 0 to 1, as most readers of OBJ take it.
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        out.add("v");
        for (float x : scaled(mesh.positions[v], scale)) out.add(" "), out.add_number(x);
        if (!mesh.colours.empty())
            for (std::uint8_t channel : rgb(mesh.colours[v]))
                out.add(" "), out.add_number(float(channel) / 255.0f);
        out.add("\n");
    }
    for (const Point3& n : normals) {
        out.add("vn");
        for (float x : n) out.add(" "), out.add_number(x);
        out.add("\n");
    }
    for (std::size_t t = 0; t < mesh.triangle_count(); ++t) {
        out.add("f");
        for (int corner = 0; corner < 3; ++corner) {
            const std::uint64_t number = std::uint64_t(mesh.indices[3 * t + corner]) + 1;
            out.add(" "), out.add_number(number), out.add("//"), out.add_number(number);
        }
        out.add("\n");
    }
    out.flush();
}

void write_stl(const Mesh& mesh, double scale, platform::OutputFile& file) {
    Chunks out(file);
    // Readers take a header that begins with "solid" for the text form of STL.
    std::string header = "binary STL of a surface of constant probability density";
    header.resize(80, ' ');
    out.add(header);
    out.add_binary(std::uint32_t(mesh.triangle_count()));
    for (std::size_t t = 0; t < mesh.triangle_count(); ++t) {
        for (float x : unit(area_vector(mesh, t)).value_or(Point3{0, 0, 0})) out.add_binary(x);
        for (int corner = 0; corner < 3; ++corner)
            for (float x : scaled(mesh.positions[mesh.indices[3 * t + corner]], scale))
                out.add_binary(x);
        out.add_binary(std::uint16_t(0));
    }
    out.flush();
}

// glTF's vertex colours are linear; the mesh's are sRGB.
float linear_channel(std::uint8_t channel) {
    const double c = channel / 255.0;
    return float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

// Appends the floats as a buffer view and an accessor of VEC3; the accessor's number.
int add_vec3_accessor(tinygltf::Model& model, const std::vector<Point3>& values, bool bounds) {
    std::vector<unsigned char>& data = model.buffers[0].data;
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = data.size();
    view.byteLength = values.size() * sizeof(Point3);
    view.target = TINYGLTF_TARGET_ARRAY_BUFFER;
    data.resize(data.size() + view.byteLength);
    std::memcpy(data.data() + view.byteOffset, values.data(), view.byteLength);
    model.bufferViews.push_back(view);

    tinygltf::Accessor accessor;
    accessor.bufferView = int(model.bufferViews.size()) - 1;
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    accessor.type = TINYGLTF_TYPE_VEC3;
    accessor.count = values.size();
    if (bounds) {
        accessor.minValues.assign(3, std::numeric_limits<double>::infinity());
        accessor.maxValues.assign(3, -std::numeric_limits<double>::infinity());
        for (const Point3& p : values)
            for (int axis = 0; axis < 3; ++axis) {
                accessor.minValues[axis] = std::min(accessor.minValues[axis], double(p[axis]));
                accessor.maxValues[axis] = std::max(accessor.maxValues[axis], double(p[axis]));
            }
    }
    model.accessors.push_back(accessor);
    return int(model.accessors.size()) - 1;
}

// The binary glTF in memory: one mesh of one primitive, its positions (with their bounds),
// normals, linear vertex colours and indices in one buffer, under a node that turns the mesh's z
// axis into glTF's up.
std::string glb_bytes(const Mesh& mesh, double scale) {
    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "orbita-render";
    model.buffers.resize(1);

    std::vector<Point3> positions(mesh.positions.size());
    std::transform(mesh.positions.begin(), mesh.positions.end(), positions.begin(),
                   [scale](const Point3& p) { return scaled(p, scale); });
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    primitive.attributes["POSITION"] = add_vec3_accessor(model, positions, true);
    primitive.attributes["NORMAL"] = add_vec3_accessor(model, unit_normals(mesh), false);
    if (!mesh.colours.empty()) {
        std::vector<Point3> colours(mesh.colours.size());
        std::transform(mesh.colours.begin(), mesh.colours.end(), colours.begin(),
                       [](std::uint32_t colour) {
                           const auto [r, g, b] = rgb(colour);
                           return Point3{linear_channel(r), linear_channel(g), linear_channel(b)};
                       });
        primitive.attributes["COLOR_0"] = add_vec3_accessor(model, colours, false);
    }

    std::vector<unsigned char>& data = model.buffers[0].data;
    tinygltf::BufferView index_view;
    index_view.buffer = 0;
    index_view.byteOffset = data.size();
    index_view.byteLength = mesh.indices.size() * sizeof(std::uint32_t);
    index_view.target = TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER;
    data.resize(data.size() + index_view.byteLength);
    std::memcpy(data.data() + index_view.byteOffset, mesh.indices.data(), index_view.byteLength);
    model.bufferViews.push_back(index_view);
    tinygltf::Accessor indices;
    indices.bufferView = int(model.bufferViews.size()) - 1;
    indices.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    indices.type = TINYGLTF_TYPE_SCALAR;
    indices.count = mesh.indices.size();
    model.accessors.push_back(indices);
    primitive.indices = int(model.accessors.size()) - 1;

    // The colours at the vertices carry the picture; the material only makes the surface matte.
    tinygltf::Material material;
    material.pbrMetallicRoughness.metallicFactor = 0;
    material.pbrMetallicRoughness.roughnessFactor = 0.6;
    model.materials.push_back(material);
    primitive.material = 0;

    tinygltf::Mesh gltf_mesh;
    gltf_mesh.primitives.push_back(primitive);
    model.meshes.push_back(gltf_mesh);
    tinygltf::Node node;
    node.mesh = 0;
    // A quarter turn about x: the mesh's z (the axis of m) becomes glTF's y, which is up.
    node.rotation = {-std::sqrt(0.5), 0, 0, std::sqrt(0.5)};
    model.nodes.push_back(node);
    tinygltf::Scene scene;
    scene.nodes.push_back(0);
    model.scenes.push_back(scene);
    model.defaultScene = 0;

    std::ostringstream stream;
    tinygltf::TinyGLTF writer;
    if (!writer.WriteGltfSceneToStream(&model, stream, false, true)) return {};
    return std::move(stream).str();
}

// The mesh, or in spare the mesh without its triangles that have two corners at one place (a
// surface through a point where grid points merge gives them): they hold no area, and readers
// for 3-D printing count them as faults.
const Mesh& without_point_triangles(const Mesh& mesh, Mesh& spare) {
    auto pinched = [&mesh](std::size_t t) {
        const Point3 &a = mesh.positions[mesh.indices[t]], &b = mesh.positions[mesh.indices[t + 1]],
                     &c = mesh.positions[mesh.indices[t + 2]];
        return a == b || b == c || c == a;
    };
    std::size_t t = 0;
    while (t < mesh.indices.size() && !pinched(t)) t += 3;
    if (t == mesh.indices.size()) return mesh;
    spare = mesh;
    spare.indices.clear();
    for (t = 0; t < mesh.indices.size(); t += 3)
        if (!pinched(t))
            spare.indices.insert(spare.indices.end(), &mesh.indices[t], &mesh.indices[t + 3]);
    return spare;
}

}  // namespace

std::optional<MeshFormat> mesh_format_of(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::nullopt;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "glb") return MeshFormat::glb;
    if (extension == "ply") return MeshFormat::ply;
    if (extension == "obj") return MeshFormat::obj;
    if (extension == "stl") return MeshFormat::stl;
    return std::nullopt;
}

std::string write_mesh_file(const Mesh& given, const std::string& path, MeshFormat format,
                            const MeshFileChoices& choices) {
    std::string problem = mesh_problem(given);
    Mesh spare;
    const Mesh& mesh = problem.empty() ? without_point_triangles(given, spare) : given;
    if (problem.empty() && mesh.indices.empty()) problem = "the mesh's triangles have no area";
    const double scale = problem.empty() ? file_scale(mesh, format, choices, problem) : 0;
    if (!problem.empty()) return "cannot write " + path + ": " + problem;
    std::string glb;
    if (format == MeshFormat::glb) {
        // A binary glTF counts its length in 32 bits; its JSON takes a few kilobytes.
        const std::size_t data_bytes = mesh.positions.size() * 3 * sizeof(Point3) +
                                       mesh.indices.size() * sizeof(std::uint32_t);
        if (data_bytes > std::numeric_limits<std::uint32_t>::max() - (1u << 20))
            return "cannot write " + path + ": the mesh is too large for a binary glTF (4 GB)";
        glb = glb_bytes(mesh, scale);
        if (glb.empty()) return "cannot write " + path + ": the glTF could not be put together";
    }
    platform::OutputFile file;
    std::string error;
    if (!file.open(path, error)) return error;
    switch (format) {
        case MeshFormat::glb:
            file.write(glb);
            break;
        case MeshFormat::ply:
            write_ply(mesh, scale, file);
            break;
        case MeshFormat::obj:
            write_obj(mesh, scale, file);
            break;
        case MeshFormat::stl:
            write_stl(mesh, scale, file);
            break;
    }
    if (!file.commit(error)) return error;
    return {};
}

}  // namespace solids
