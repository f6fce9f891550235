// The mesh files read back by parsers of their own (PLY, OBJ, STL) and by tinygltf (glTF), the STL
// of closed meshes watertight, simplification that keeps every shell closed, and refusals and
// failed writes that leave no file behind.
#include "solids/mesh_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <numbers>
#include <numeric>
#include <sstream>
#include <thread>
#include <tuple>

#include "tests/solids/test_meshes.h"
#include "tests/support/pc_fixture.h"

namespace solids {
namespace {

using test_meshes::joined;
using test_meshes::sphere;
using test_meshes::three_shells;
using test_meshes::torus;

// The triangles as corner positions, welded where positions are equal, as a slicer reads an
// STL: how many separate shells they make, whether each is closed (every edge in exactly two
// triangles, once each way round), and their Euler characteristic (2 a sphere, 0 a torus).
struct Shells {
    std::size_t count = 0;
    bool all_closed = false;
    long characteristic = 0;
};

Shells shells_of(const std::vector<std::array<Point3, 3>>& triangles) {
    // Corners are welded by exact equality of the float coordinates. emplace leaves an existing
    // entry alone and hands back its number, and otherwise stores the size before the insertion,
    // so the numbers run 0, 1, 2 without gaps.
    std::map<Point3, std::uint32_t> welded;
    std::vector<std::uint32_t> corners;
    for (const auto& triangle : triangles)
        for (const Point3& p : triangle)
            corners.push_back(welded.emplace(p, std::uint32_t(welded.size())).first->second);
    // A union-find forest over the welded corners: each corner points at a parent, a root at
    // itself. Joining the ends of an edge merges their trees, so corners connected by triangles
    // end up under one root.
    std::vector<std::uint32_t> parent(welded.size());
    std::iota(parent.begin(), parent.end(), 0u);
    auto root = [&](std::uint32_t v) {
        while (parent[v] != v) v = parent[v];
        return v;
    };
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    bool degenerate = false;
    for (std::size_t t = 0; t < corners.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = corners[t + k], b = corners[t + (k + 1) % 3];
            // An edge from a corner to itself is its own reverse and would pass the pairing check
            // below, so it has to be remembered separately.
            degenerate = degenerate || a == b;
            ++edges[{a, b}];
            parent[root(a)] = root(b);
        }
    Shells shells;
    // Each directed edge must occur once and its reverse once. An edge shared by four triangles,
    // two each way, gives a count of 2 and fails, as does a triangle turned the wrong way.
    shells.all_closed = !degenerate && std::all_of(edges.begin(), edges.end(), [&](const auto& e) {
        const auto back = edges.find({e.first.second, e.first.first});
        return e.second == 1 && back != edges.end() && back->second == 1;
    });
    for (std::uint32_t v = 0; v < parent.size(); ++v) shells.count += root(v) == v;
    // Vertices minus edges plus faces. The map holds both directions of an edge, hence the
    // halving: a tetrahedron has 4 − 12 / 2 + 4 = 2. Separate shells add up, so two spheres and a
    // torus give 4. The number means something when all_closed holds.
    shells.characteristic = long(welded.size()) - long(edges.size() / 2) + long(triangles.size());
    return shells;
}

// Giving up the indices lets shells_of weld the vertices a seam repeats, which have different
// indices at the same place.
std::vector<std::array<Point3, 3>> corner_positions(const Mesh& mesh) {
    std::vector<std::array<Point3, 3>> triangles;
    for (std::size_t t = 0; t < mesh.triangle_count(); ++t)
        triangles.push_back({mesh.positions[mesh.indices[3 * t]],
                             mesh.positions[mesh.indices[3 * t + 1]],
                             mesh.positions[mesh.indices[3 * t + 2]]});
    return triangles;
}

template <typename T>
T read_binary(const std::string& bytes, std::size_t& at) {
    // Copied with memcpy because a value may start at any byte offset, and in the byte order of
    // the host, which therefore has to be little-endian like the files. The offset moves on after
    // a successful read; a read past the end throws, which GoogleTest reports as a failure.
    T value{};
    if (at + sizeof(T) > bytes.size()) throw std::runtime_error("the file ends early");
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    at += sizeof(T);
    return value;
}

std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test a directory of its own, with the means to write a mesh there, read it back and
// list what is left, temporary files included.
class MeshFilesTest : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return directory_.file(name); }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory_.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string written(const Mesh& mesh, const std::string& name, MeshFileChoices choices = {}) {
        // The name must end in a known extension, since mesh_format_of yields no value otherwise.
        const std::string error = write_mesh_file(mesh, path(name), *mesh_format_of(name), choices);
        EXPECT_EQ(error, "");
        return contents(path(name));
    }

    test_support::TempDirectory directory_;
};

TEST(MeshFormatTest, KnowsTheFourExtensionsInAnyCase) {
    // The last extension of the file name decides: in a.stl/b the dot belongs to the directory,
    // a.stl.bak ends in bak, and a bare stl has no extension at all. The text form .gltf is not
    // among the formats.
    const std::vector<std::pair<std::string, std::optional<MeshFormat>>> cases = {
        {"a.glb", MeshFormat::glb}, {"dir/B.PLY", MeshFormat::ply}, {"x.y.Obj", MeshFormat::obj},
        {"s.stl", MeshFormat::stl}, {"a.gltf", std::nullopt},       {"a.png", std::nullopt},
        {"stl", std::nullopt},      {"a.stl/b", std::nullopt},      {"a.stl.bak", std::nullopt},
    };
    for (const auto& [name, format] : cases) EXPECT_EQ(mesh_format_of(name), format) << name;
}

TEST_F(MeshFilesTest, PlyHoldsEveryVertexWithItsNormalAndColourAndEveryTriangle) {
    const Mesh mesh = three_shells();
    const std::string bytes = written(mesh, "shells.ply");
    const std::size_t end = bytes.find("end_header\n");
    ASSERT_NE(end, std::string::npos);
    const std::string header = bytes.substr(0, end);
    const std::string expected_header =
        "ply\nformat binary_little_endian 1.0\nelement vertex " +
        std::to_string(mesh.positions.size()) +
        "\nproperty float x\nproperty float y\nproperty float z\n"
        "property float nx\nproperty float ny\nproperty float nz\n"
        "property uchar red\nproperty uchar green\nproperty uchar blue\n"
        "element face " +
        std::to_string(mesh.triangle_count()) + "\nproperty list uchar int vertex_indices\n";
    EXPECT_EQ(header, expected_header);
    // One offset runs through all the records from here, so a field of the wrong size puts
    // everything after it out of step.
    std::size_t at = end + std::strlen("end_header\n");
    for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
        Point3 p, n;
        for (float& x : p) x = read_binary<float>(bytes, at);
        for (float& x : n) x = read_binary<float>(bytes, at);
        std::uint32_t colour = 0;
        // Red comes first in the file, so shifting each byte in rebuilds 0xRRGGBB: 0x10, 0x20,
        // 0x30 become 0x102030.
        for (int channel = 0; channel < 3; ++channel)
            colour = colour << 8 | read_binary<std::uint8_t>(bytes, at);
        ASSERT_EQ(p, mesh.positions[v]) << "vertex " << v;
        ASSERT_NEAR(n[0], mesh.normals[v][0], 1e-6) << "vertex " << v;
        ASSERT_EQ(colour, mesh.colours[v]) << "vertex " << v;
    }
    for (std::size_t t = 0; t < mesh.triangle_count(); ++t) {
        ASSERT_EQ(read_binary<std::uint8_t>(bytes, at), 3);
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(read_binary<std::int32_t>(bytes, at), std::int32_t(mesh.indices[3 * t + k]));
    }
    EXPECT_EQ(at, bytes.size());
}

TEST_F(MeshFilesTest, PlyOfAMeshWithoutNormalsOrColoursHasUnitNormalsFromItsTriangles) {
    Mesh bare = sphere(2, 6, 8, 0);
    bare.normals.clear();
    bare.colours.clear();
    const std::string bytes = written(bare, "bare.ply");
    std::size_t at = bytes.find("end_header\n");
    ASSERT_NE(at, std::string::npos);
    // Without colours the header must not declare them, and each vertex is then six floats, 24
    // bytes.
    EXPECT_EQ(bytes.substr(0, at).find("red"), std::string::npos);
    at += std::strlen("end_header\n");
    for (std::size_t v = 0; v < bare.positions.size(); ++v) {
        std::array<float, 6> values;
        for (float& x : values) x = read_binary<float>(bytes, at);
        // On a sphere about the centre the mean of the faces around a vertex points outward.
        const double r = std::hypot(values[0], values[1], values[2]);
        EXPECT_NEAR(std::hypot(values[3], values[4], values[5]), 1, 1e-6) << "vertex " << v;
        // The stored normal has length 1, so dividing by r gives the cosine of the angle to the
        // radius; 0.95 allows about 18 degrees.
        EXPECT_GT((values[0] * values[3] + values[1] * values[4] + values[2] * values[5]) / r, 0.95)
            << "vertex " << v;
    }
    // What remains must be the faces alone: a count byte and three 4-byte indices, 1 + 3 * 4 = 13
    // bytes each.
    EXPECT_EQ(bytes.size() - at, bare.triangle_count() * 13);
}

TEST_F(MeshFilesTest, ObjHoldsColouredVerticesNormalsAndFacesCountedFromOne) {
    const Mesh mesh = three_shells();
    std::istringstream lines(written(mesh, "shells.obj"));
    std::vector<std::array<float, 6>> vertices;
    std::vector<Point3> normals;
    std::vector<std::uint32_t> indices;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "v") {
            std::array<float, 6> v{};
            for (float& x : v) fields >> x;
            // Reaching the end of the line along with the sixth number proves there are exactly
            // six: position, then colour.
            ASSERT_TRUE(fields && fields.eof()) << line;
            vertices.push_back(v);
        } else if (kind == "vn") {
            Point3 n{};
            for (float& x : n) fields >> x;
            normals.push_back(n);
        } else if (kind == "f") {
            for (std::string corner; fields >> corner;) {
                const std::size_t slashes = corner.find("//");
                ASSERT_NE(slashes, std::string::npos) << line;
                // A corner reads 7//7, the vertex and its normal, with nothing between the slashes
                // for a texture. Both lists run in step, so the two numbers agree.
                ASSERT_EQ(corner.substr(0, slashes), corner.substr(slashes + 2)) << line;
                // stoul stops at the slash, and subtracting 1 turns the count from one into an
                // index: 7//7 gives 6.
                indices.push_back(std::uint32_t(std::stoul(corner)) - 1);
            }
        } else {
            ASSERT_EQ(kind, "#") << line;
        }
    }
    ASSERT_EQ(vertices.size(), mesh.positions.size());
    ASSERT_EQ(normals.size(), mesh.positions.size());
    EXPECT_EQ(indices, mesh.indices);
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        // The shortest text of each float reads back as that float.
        ASSERT_EQ((Point3{vertices[v][0], vertices[v][1], vertices[v][2]}), mesh.positions[v]);
        // The colours are written as fractions of 1: 0xD0 is 208, 208 / 255 is about 0.8157, and
        // rounding 255 times that gives 208 again.
        ASSERT_EQ(std::lround(vertices[v][3] * 255), mesh.colours[v] >> 16) << "vertex " << v;
        ASSERT_EQ(std::lround(vertices[v][5] * 255), mesh.colours[v] & 0xFF) << "vertex " << v;
    }
}

// The STL as a slicer reads it: its triangles' corners, each facet normal checked against the
// right-hand rule over its corners.
std::vector<std::array<Point3, 3>> stl_triangles(const std::string& bytes) {
    // A text STL begins with the word solid, and readers use that to tell the two kinds apart, so
    // the binary header must begin otherwise.
    EXPECT_NE(bytes.substr(0, 5), "solid");
    std::size_t at = 80;
    const auto count = read_binary<std::uint32_t>(bytes, at);
    // 80 header bytes and the 4-byte count make 84; a triangle takes 50, twelve floats and a
    // 2-byte attribute.
    EXPECT_EQ(bytes.size(), 84 + 50 * std::size_t(count));
    std::vector<std::array<Point3, 3>> triangles(count);
    for (auto& triangle : triangles) {
        Point3 normal;
        for (float& x : normal) x = read_binary<float>(bytes, at);
        for (Point3& corner : triangle)
            for (float& x : corner) x = read_binary<float>(bytes, at);
        read_binary<std::uint16_t>(bytes, at);
        std::array<double, 3> u, v;
        for (int axis = 0; axis < 3; ++axis) {
            u[axis] = triangle[1][axis] - triangle[0][axis];
            v[axis] = triangle[2][axis] - triangle[0][axis];
        }
        const std::array<double, 3> c{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                      u[0] * v[1] - u[1] * v[0]};
        const double length = std::hypot(c[0], c[1], c[2]);
        // For a triangle without area the length is 0 and the quotient not a number, which fails
        // the comparison; so the file may hold no such triangle.
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(normal[axis], c[axis] / length, 1e-5);
    }
    return triangles;
}

TEST_F(MeshFilesTest, StlOfClosedShellsIsWatertightAndScaledToTheSizeInMillimetres) {
    const Mesh mesh = three_shells();
    // Triangles with two corners at one place, by index or by position, are left out.
    Mesh pinched = mesh;
    const std::uint32_t a = mesh.indices[0], b = mesh.indices[1];
    pinched.positions.push_back(mesh.positions[a]);
    pinched.normals.push_back(mesh.normals[a]);
    pinched.colours.push_back(mesh.colours[a]);
    // The first triangle repeats an index; the second uses the copy appended above, whose index is
    // the old vertex count and whose place is that of a.
    pinched.indices.insert(pinched.indices.end(),
                           {a, a, b, a, b, std::uint32_t(mesh.positions.size())});
    const auto triangles = stl_triangles(written(pinched, "shells.stl", {.size_mm = 80}));
    ASSERT_EQ(triangles.size(), mesh.triangle_count());
    const Shells shells = shells_of(triangles);
    EXPECT_EQ(shells.count, 3u);
    EXPECT_TRUE(shells.all_closed);
    EXPECT_EQ(shells.characteristic, 2 + 2 + 0);

    // The torus spans x and y from -9.5 to 9.5 a0: the largest extent, 19 a0, is 80 mm.
    float low = 0, high = 0;
    for (const auto& triangle : triangles)
        for (const Point3& p : triangle)
            for (float x : p) low = std::min(low, x), high = std::max(high, x);
    EXPECT_NEAR(high - low, 80, 1e-3);
    EXPECT_NEAR(high, 40, 1e-3);
}

TEST_F(MeshFilesTest, GlbHoldsPositionsWithBoundsNormalsColoursAndIndicesInMetres) {
    const Mesh mesh = three_shells();
    const std::string bytes = written(mesh, "shells.glb", {.size_mm = 190});
    std::size_t at = 0;
    EXPECT_EQ(read_binary<std::uint32_t>(bytes, at), 0x46546C67u);  // "glTF"
    EXPECT_EQ(read_binary<std::uint32_t>(bytes, at), 2u);
    EXPECT_EQ(read_binary<std::uint32_t>(bytes, at), bytes.size());

    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string error, warning;
    ASSERT_TRUE(loader.LoadBinaryFromMemory(&model, &error, &warning,
                                            reinterpret_cast<const unsigned char*>(bytes.data()),
                                            unsigned(bytes.size())))
        << error;
    ASSERT_EQ(model.meshes.size(), 1u);
    ASSERT_EQ(model.meshes[0].primitives.size(), 1u);
    const tinygltf::Primitive& primitive = model.meshes[0].primitives[0];
    // Follows an accessor to its view and then to the buffer, adding both offsets. The single copy
    // relies on the vectors lying 12 bytes apart, with no other data between them.
    auto floats = [&model](int accessor_number) {
        const tinygltf::Accessor& accessor = model.accessors[std::size_t(accessor_number)];
        EXPECT_EQ(accessor.componentType, TINYGLTF_COMPONENT_TYPE_FLOAT);
        const tinygltf::BufferView& view = model.bufferViews[std::size_t(accessor.bufferView)];
        std::vector<Point3> values(accessor.count);
        std::memcpy(values.data(),
                    model.buffers[0].data.data() + view.byteOffset + accessor.byteOffset,
                    values.size() * sizeof(Point3));
        return values;
    };
    const std::vector<Point3> positions = floats(primitive.attributes.at("POSITION"));
    const std::vector<Point3> normals = floats(primitive.attributes.at("NORMAL"));
    const std::vector<Point3> colours = floats(primitive.attributes.at("COLOR_0"));
    ASSERT_EQ(positions.size(), mesh.positions.size());
    // 19 a0 across are 0.19 m.
    const double scale = 0.19 / 19;
    for (std::size_t v = 0; v < positions.size(); ++v)
        for (int axis = 0; axis < 3; ++axis) {
            ASSERT_NEAR(positions[v][axis], mesh.positions[v][axis] * scale, 1e-7);
            ASSERT_NEAR(normals[v][axis], mesh.normals[v][axis], 1e-6);
        }
    const tinygltf::Accessor& bounds =
        model.accessors[std::size_t(primitive.attributes.at("POSITION"))];
    // The mesh reaches 9.5 a0 along x, 9.5 * 0.01 = 0.095 m, and its lowest point is 3 a0 below
    // the xy plane.
    EXPECT_NEAR(bounds.maxValues[0], 0.095, 1e-6);
    EXPECT_NEAR(bounds.minValues[2], -0.03, 1e-6);
    // Red 0xD0 ^ the vertex's low byte, linear: the first vertex is 0xD0, 0x40, 0x20 ^ 1.
    EXPECT_NEAR(colours[0][0], 0.6308, 1e-3);
    // glTF keeps vertex colours linear, so the sRGB curve is undone: 0x40 / 255 is 0.251, and
    // ((0.251 + 0.055) / 1.055)^2.4 is about 0.0513.
    EXPECT_NEAR(colours[0][1], 0.0513, 1e-3);

    const tinygltf::Accessor& indices = model.accessors[std::size_t(primitive.indices)];
    ASSERT_EQ(indices.count, mesh.indices.size());
    const tinygltf::BufferView& view = model.bufferViews[std::size_t(indices.bufferView)];
    EXPECT_EQ(0, std::memcmp(model.buffers[0].data.data() + view.byteOffset, mesh.indices.data(),
                             mesh.indices.size() * 4));
    // z, the axis of m, is glTF's up.
    ASSERT_EQ(model.nodes.size(), 1u);
    // A quaternion's x part is the sine of half the angle: −√0.5 is a turn of −90 degrees about x,
    // which takes (0, 0, 1) to (0, 1, 0).
    EXPECT_NEAR(model.nodes[0].rotation[0], -std::sqrt(0.5), 1e-12);
}

TEST_F(MeshFilesTest, BadMeshesAndSizesAreRefusedNamingTheFile) {
    Mesh outside = sphere(1, 4, 6, 0);
    // The sphere has 23 vertices, numbered 0 to 22, so 23 is the first index out of range.
    outside.indices.back() = std::uint32_t(outside.positions.size());
    Mesh uneven = sphere(1, 4, 6, 0);
    uneven.colours.pop_back();
    Mesh not_a_number = sphere(1, 4, 6, 0);
    not_a_number.positions[3][1] = std::nanf("");
    Mesh point;
    point.positions = {{1, 1, 1}};
    // One triangle with all corners at one point: its extent is 0, and no factor can scale that to
    // 10 mm.
    point.indices = {0, 0, 0};
    const struct {
        const char* what;
        Mesh mesh;
        MeshFileChoices choices;
        const char* reason;
    } cases[] = {
        {"a vertex that is not there", outside, {}, "names vertex 23 of 23"},
        {"fewer colours than vertices", uneven, {}, "22 colours for 23 vertices"},
        {"a position not a number", not_a_number, {}, "not a number"},
        {"no triangles", Mesh{}, {}, "no triangles"},
        {"a size of none",
         sphere(1, 4, 6, 0),
         {.size_mm = 0},
         "the size of 0 mm is not a positive"},
        {"a size below none",
         sphere(1, 4, 6, 0),
         {.size_mm = -2.5},
         "of -2.5 mm is not a positive"},
        {"a size not a number", sphere(1, 4, 6, 0), {.size_mm = std::nan("")}, "not a positive"},
        {"triangles without an area", point, {.size_mm = 10}, "triangles have no area"},
    };
    for (const auto& c : cases)
        for (const char* name : {"bad.glb", "bad.stl"}) {
            const std::string error =
                write_mesh_file(c.mesh, path(name), *mesh_format_of(name), c.choices);
            EXPECT_NE(error.find("cannot write " + path(name)), std::string::npos) << c.what;
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        }
    // The directory is shared by all the cases, so a single file left by any refusal, temporary or
    // not, shows up here.
    EXPECT_EQ(files(), std::vector<std::string>{});
}

TEST_F(MeshFilesTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
    const Mesh mesh = three_shells();
    for (const char* name : {"shells.glb", "shells.ply", "shells.obj", "shells.stl"}) {
        const Mesh small = sphere(1, 4, 6, 0);
        const std::string before = written(small, name);
        rlimit old_limit{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        rlimit small_limit = old_limit;
        // Lowers the soft limit alone; the hard limit stays, so the old value can be put back. The
        // large mesh must exceed 16384 bytes in each format for its write to fail part-way.
        small_limit.rlim_cur = 16384;
        // The limit's signal at its default would end the process; the write must fail instead.
        auto old_handler = std::signal(SIGXFSZ, SIG_DFL);
        // With the signal at its default, write_mesh_file has to deal with it itself, whatever
        // handler the test runner had installed.
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small_limit), 0);
        const std::string error = write_mesh_file(mesh, path(name), *mesh_format_of(name), {});
        // Put back before any expectation, so that the limit does not touch what the test or its
        // framework writes next.
        setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
        EXPECT_NE(error.find("cannot write " + path(name)), std::string::npos) << error;
        EXPECT_EQ(contents(path(name)), before) << name;
        // Removing the mesh file leaves the directory empty unless a temporary was forgotten,
        // which the check after the loop would find.
        std::filesystem::remove(path(name));
    }
    EXPECT_EQ(files(), std::vector<std::string>{});

    const std::string nowhere = path("missing/shells.stl");
    EXPECT_NE(write_mesh_file(mesh, nowhere, MeshFormat::stl, {}).find("cannot write " + nowhere),
              std::string::npos);
    EXPECT_EQ(files(), std::vector<std::string>{});
}

// Every vertex of the simplified mesh is one of the original's with its normal and colour (one
// of those at its place, where a seam repeats it).
void expect_vertices_kept(const Mesh& simplified, const Mesh& original) {
    // A multimap because a seam puts several vertices at one place, with normals or colours that
    // may differ; matching any one of them is enough.
    std::multimap<Point3, std::pair<Point3, std::uint32_t>> at;
    for (std::size_t v = 0; v < original.positions.size(); ++v)
        at.emplace(original.positions[v], std::pair{original.normals[v], original.colours[v]});
    ASSERT_EQ(simplified.normals.size(), simplified.positions.size());
    ASSERT_EQ(simplified.colours.size(), simplified.positions.size());
    for (std::size_t v = 0; v < simplified.positions.size(); ++v) {
        const auto [first, last] = at.equal_range(simplified.positions[v]);
        const std::pair kept{simplified.normals[v], simplified.colours[v]};
        EXPECT_TRUE(
            std::any_of(first, last, [&](const auto& entry) { return entry.second == kept; }))
            << "vertex " << v;
    }
}

// Forty thin nested shells and a large sphere, as the radial nodes of a high state give them.
Mesh nested_shells() {
    std::vector<Mesh> parts;
    // Radii 1, 1.05 and so on to 2.95, coarse meshes 0.05 apart; the sphere of radius 20 is
    // divided far more finely.
    for (int k = 0; k < 40; ++k) parts.push_back(sphere(1 + 0.05f * k, 8, 12, 0x102030));
    parts.push_back(sphere(20, 60, 120, 0x405060));
    return joined(parts);
}

TEST(MeshPiecesTest, CountsThePiecesAcrossSeamsAndWhichAreClosed) {
    EXPECT_EQ(mesh_pieces(three_shells()).pieces, 3u);
    EXPECT_EQ(mesh_pieces(three_shells()).closed, 3u);
    // The torus with a hole, and the outer sphere with a triangle turned the wrong way round.
    Mesh holed = three_shells();
    // Dropping one triangle or reversing one leaves the corners joined, so there are still three
    // pieces, but the one concerned is no longer closed.
    holed.indices.resize(holed.indices.size() - 3);
    Mesh turned = three_shells();
    std::swap(turned.indices[0], turned.indices[1]);
    for (const Mesh& mesh : {holed, turned}) {
        EXPECT_EQ(mesh_pieces(mesh).pieces, 3u);
        EXPECT_EQ(mesh_pieces(mesh).closed, 2u);
    }
    // A triangle with two corners at one place (as a surface through a grid point gives) holds
    // nothing open.
    Mesh flat = three_shells();
    flat.indices.insert(flat.indices.end(), {flat.indices[0], flat.indices[0], flat.indices[1]});
    EXPECT_EQ(mesh_pieces(flat).closed, 3u);
    std::string error;
    // shells_of calls a mesh with a repeated corner not closed, so the flat triangle must also be
    // gone after simplification.
    const Mesh simplified = simplified_mesh(flat, 450, error);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(shells_of(corner_positions(simplified)).all_closed);
}

struct SimplifyCase {
    const char* what;
    Mesh mesh;
    std::size_t budget;
    std::size_t shells;
    // The sum over all shells, 2 for each sphere and 0 for a torus.
    long characteristic;
};

// Simplified within the budget and near it, every shell there, closed and of its kind, each
// vertex one of the original's, and none that no triangle uses.
void expect_simplified_well(const SimplifyCase& c) {
    std::string error;
    const Mesh simplified = simplified_mesh(c.mesh, c.budget, error);
    EXPECT_EQ(error, "") << c.what;
    EXPECT_LE(simplified.triangle_count(), c.budget) << c.what;
    // A lower bound as well, so that throwing away far more than asked fails: for a budget of 450
    // at least 360 triangles must stay.
    EXPECT_GE(simplified.triangle_count(), c.budget * 8 / 10) << c.what;
    const Shells shells = shells_of(corner_positions(simplified));
    EXPECT_EQ(shells.count, c.shells) << c.what;
    EXPECT_TRUE(shells.all_closed) << c.what;
    EXPECT_EQ(shells.characteristic, c.characteristic) << c.what;
    expect_vertices_kept(simplified, c.mesh);
    std::vector<bool> used(simplified.positions.size(), false);
    for (std::uint32_t index : simplified.indices) used[index] = true;
    EXPECT_EQ(std::count(used.begin(), used.end(), false), 0) << c.what;
}

TEST(SimplifiedMeshTest, KeepsEveryShellClosedAndOfItsKindWithinTheBudget) {
    // Each sphere adds 2, so the 41 nested shells come to 82; a sphere lost or a hole torn through
    // one changes the sum.
    const SimplifyCase cases[] = {
        {"two spheres and a torus to a tenth", three_shells(), 450, 3, 2 + 2 + 0},
        // The torus then needs more than its share to stay a torus apart from itself.
        {"two spheres and a torus to a fifteenth", three_shells(), 300, 3, 2 + 2 + 0},
        {"forty small shells beside a large one", nested_shells(), 6000, 41, 41 * 2},
    };
    for (const SimplifyCase& c : cases) expect_simplified_well(c);
}

TEST(SimplifiedMeshTest, AFineSphereStaysClosedWhereTheSimplifierFoldsIt) {
    // Part-way down, the simplifier folds a fine sphere onto itself in places (pairs of
    // triangles back to back, edges of four): those are mended or kept as they were.
    const SimplifyCase cases[] = {
        {"a fine sphere to less than a half", sphere(100, 90, 180, 0x808080), 14000, 1, 2},
        {"a fine sphere to a tenth", sphere(100, 90, 180, 0x808080), 3200, 1, 2},
    };
    for (const SimplifyCase& c : cases) expect_simplified_well(c);
}

// How far out from the centre along the unit direction the triangles are first met (Möller and
// Trumbore's ray test); infinity where they are not.
double reach_along(const std::array<double, 3>& d,
                   const std::vector<std::array<Point3, 3>>& triangles, const Point3& centre) {
    double nearest = std::numeric_limits<double>::infinity();
    for (const auto& t : triangles) {
        std::array<double, 3> o, e1, e2;
        for (int k = 0; k < 3; ++k) {
            o[k] = double(centre[k]) - t[0][k];
            e1[k] = double(t[1][k]) - t[0][k];
            e2[k] = double(t[2][k]) - t[0][k];
        }
        auto cross = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
            return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                         a[0] * b[1] - a[1] * b[0]};
        };
        auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
            return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        };
        const auto p = cross(d, e2);
        const double det = dot(e1, p);
        if (std::abs(det) < 1e-300) continue;
        const double u = dot(o, p) / det;
        const auto q = cross(o, e1);
        const double v = dot(d, q) / det, along = dot(e2, q) / det;
        // u and v are the weights of two corners; the point is in the triangle when both are at
        // least 0 and their sum at most 1. The smallest positive distance wins, and since d has
        // length 1 it is a length in the mesh's units.
        if (u >= 0 && v >= 0 && u + v <= 1 && along > 0) nearest = std::min(nearest, along);
    }
    return nearest;
}

TEST(SimplifiedMeshTest, ShellsANodeApartAreGivenWhatKeepsThemApart) {
    // Two spheres 0.01 apart and a large one away from them: by their sizes alone the two would
    // get so few triangles that the outer one's faces dip inside the inner one's corners.
    const Mesh mesh = joined({sphere(1, 40, 80, 0xFF0000), sphere(1.01f, 44, 88, 0x0000FF),
                              sphere(5, 70, 140, 0x00FF00, {20, 0, 0})});
    std::string error;
    // A chord of length c on a unit sphere sinks about c² / 8 below it. At 0.28 that is 0.0098,
    // about the gap between the two spheres, so much longer edges on the outer one would reach
    // through to the inner one.
    const Mesh simplified = simplified_mesh(mesh, 2500, error);
    ASSERT_EQ(error, "");
    EXPECT_LE(simplified.triangle_count(), 2500u);
    std::vector<std::array<Point3, 3>> inner, outer;
    for (const auto& t : corner_positions(simplified)) {
        // Simplification keeps original vertices, so one corner tells the sphere: radius 1, 1.01,
        // or at least 15 for the one about x = 20, which is left out.
        const double r = std::hypot(t[0][0], t[0][1], t[0][2]);
        if (r < 1.0025)
            inner.push_back(t);
        else if (r < 2)
            outer.push_back(t);
    }
    // An empty list would make the loops below pass without testing anything.
    ASSERT_FALSE(inner.empty());
    ASSERT_FALSE(outer.empty());
    // Every corner of the inner sphere inside the outer one, and every corner of the outer one
    // outside the inner one, along the ray from the centre through it.
    for (const auto& [corners, other, inside] :
         {std::tuple{&inner, &outer, true}, std::tuple{&outer, &inner, false}})
        for (const auto& t : *corners)
            for (const Point3& p : t) {
                const double r = std::hypot(p[0], p[1], p[2]);
                const double met = reach_along({p[0] / r, p[1] / r, p[2] / r}, *other, {0, 0, 0});
                // An inner corner at 1 must meet the outer sphere farther out; an outer corner at
                // 1.01 must have the inner sphere's face nearer the centre.
                ASSERT_EQ(r < met, inside) << "corner at " << r << ", the other sphere at " << met;
            }
}

TEST(SimplifiedMeshTest, FourThreadsGiveTheSameMesh) {
    const numerics::ParallelFor four_threads = [](std::size_t count,
                                                  const std::function<void(std::size_t)>& task) {
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                // The atomic increment hands out each index exactly once. A thread stops at the
                // first number not below count, so with fewer tasks than threads some do nothing.
                for (std::size_t i; (i = next++) < count;) task(i);
            });
        // Joining here means that all tasks are finished when the call returns, and that next,
        // which the threads hold by reference, outlives them.
        for (std::thread& thread : threads) thread.join();
    };
    const Mesh mesh = three_shells();
    std::string error;
    const Mesh serial = simplified_mesh(mesh, 450, error);
    const Mesh threaded = simplified_mesh(mesh, 450, error, four_threads);
    // Equality is exact, for indices and positions alike, so the result may not depend on the
    // order in which tasks finish.
    EXPECT_EQ(threaded.indices, serial.indices);
    EXPECT_EQ(threaded.positions, serial.positions);
}

TEST(SimplifiedMeshTest, ABudgetBelowWhatThePiecesNeedIsRefused) {
    const Mesh mesh = three_shells();
    std::string error;
    // Two spheres need a tetrahedron's 4 triangles each, a torus 14.
    const Mesh kept = simplified_mesh(mesh, 21, error);
    EXPECT_NE(
        error.find(
            "a budget of 21 triangles is below the 22 that the mesh's 3 separate pieces need"),
        std::string::npos)
        << error;
    // A refusal hands back the mesh as it was, not a partial result.
    EXPECT_EQ(kept.indices, mesh.indices);

    // The fewest a torus can have, which the simplifier cannot reach without closing its hole.
    const Mesh ring = torus(8, 1.5f, 40, 16, 0);
    // The smallest torus has 7 vertices, 21 edges and 14 triangles, 7 − 21 + 14 = 0, so this
    // budget passes the check on the minimum and fails in the simplifying itself.
    const Mesh still = simplified_mesh(ring, 14, error);
    EXPECT_NE(
        error.find(
            "cannot be simplified to 14 triangles with its 1 separate piece closed and apart"),
        std::string::npos)
        << error;
    EXPECT_EQ(still.indices, ring.indices);

    // Within the budget already: as it was.
    const Mesh same = simplified_mesh(mesh, mesh.triangle_count(), error);
    // The string still held the refusal above, so a call that succeeds must also clear it.
    EXPECT_EQ(error, "");
    EXPECT_EQ(same.indices, mesh.indices);
}

}  // namespace
}  // namespace solids
