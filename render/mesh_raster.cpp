// The mesh pictures' rasteriser: vertices projected once, triangles sorted into bands of rows in
// chunks, and each band drawn into a z-buffer of its own samples, shaded and averaged into its
// rows of the image.
#include "render/mesh_raster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "pictures/worker_pool.h"

namespace render {

namespace {

// The perspective eye stands this many mesh radii from the nucleus: a view about 30 degrees wide,
// deep enough for the shells' order to read without bending their shapes much.
constexpr double eye_distance_radii = 3.5;

// Positions in 1/256 of a sample, so that edges are exact: a sample centre on the edge two
// triangles share is drawn by one of them, never by none or both.
constexpr int fixed_bits = 8;
constexpr std::int64_t fixed_one = std::int64_t{1} << fixed_bits;
constexpr std::int64_t fixed_half = fixed_one / 2;
// Projected positions are kept within this many samples of the picture, so that the edge
// products stay far inside 64 bits even for a point far outside it.
constexpr double farthest_samples = 1 << 20;

// Output rows a band: a band's samples fit in a core's cache.
constexpr int band_rows = 8;
// The triangles are sorted into bands in chunks of this many. The chunks, not the threads, order
// the work, and each band draws its triangles in their order, so the picture is the same at any
// thread count.
constexpr std::size_t chunk_triangles = 16384;
constexpr std::size_t chunk_vertices = 65536;

// The shading: a little ambient light, Lambert's diffuse light and a highlight.
// The highlight's power is 32, five squarings.
constexpr double ambient = 0.18, diffuse = 0.82, specular = 0.3;
// The inside of a surface, seen through the cut, is darker and has no highlight.
constexpr double back_shade = 0.5;
// A mesh without colours is drawn in a light grey.
constexpr std::uint32_t plain_colour = 0xB4B4B4;

constexpr std::uint32_t no_triangle = std::numeric_limits<std::uint32_t>::max();

double dot(const Vector3& a, const Vector3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vector3 normalised(const Vector3& v) {
    const double length = std::sqrt(dot(v, v));
    if (!(length > 0)) return {0, 0, 0};
    return {v[0] / length, v[1] / length, v[2] / length};
}

Vector3 vector_of(const solids::Point3& p) {
    return {p[0], p[1], p[2]};
}

// The light from the upper left and in front, in the eye's frame (right, up, towards the eye),
// and the half-way vector of the highlight.
const Vector3 light = normalised({-0.45, 0.6, 0.66});
const Vector3 half_way = normalised({light[0], light[1], light[2] + 1});

// A vertex on the screen; one that is not finite is not valid, nor its triangles.
struct ScreenVertex {
    std::int64_t x = 0, y = 0;  // in fixed-point samples
    double key = 0, inverse_w = 1;
    bool valid = false;
};

// A triangle's samples, top to bottom inclusive; a top below the bottom draws nothing.
struct TriangleBox {
    int left = 0, right = -1, top = 0, bottom = -1;
    bool straddles_cut = false;  // partly in the cut octant: its samples are tested one by one
};

// One chunk's triangles band by band: those of band b at offsets[b] to offsets[b + 1].
struct ChunkBands {
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint32_t> triangles;
};

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// What the stages of one picture share: the mesh, the camera, the sampling, and the vertices and
// triangles as the screen sees them.
struct Setting {
    const solids::Mesh& mesh;
    const MeshCamera& camera;
    bool cut = false;
    int side_px = 1;
    int samples = 2;      // a pixel's samples along each side
    int sample_side = 2;  // the picture's samples along each side
    std::vector<ScreenVertex> vertices{};
    std::vector<TriangleBox> boxes{};
};

bool names_vertices(const solids::Mesh& mesh, std::size_t triangle) {
    const std::size_t count = mesh.positions.size();
    const std::uint32_t* v = &mesh.indices[3 * triangle];
    return v[0] < count && v[1] < count && v[2] < count;
}

void project_vertices(Setting& s, std::size_t chunk) {
    const std::size_t end = std::min(s.vertices.size(), (chunk + 1) * chunk_vertices);
    for (std::size_t i = chunk * chunk_vertices; i < end; ++i) {
        const Vector3 p = vector_of(s.mesh.positions[i]);
        ScreenVertex& v = s.vertices[i];
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
        const ViewPoint seen = s.camera.project(p);
        const double x = std::clamp(seen.x * s.samples, -farthest_samples, farthest_samples);
        const double y = std::clamp(seen.y * s.samples, -farthest_samples, farthest_samples);
        v.x = std::llround(x * fixed_one);
        v.y = std::llround(y * fixed_one);
        v.key = seen.key;
        v.inverse_w = seen.inverse_w;
        v.valid = true;
    }
}

// The samples a triangle covers at most, or none for one left out: not naming vertices, edge-on,
// off the picture, or wholly inside the cut octant.
TriangleBox triangle_box(const Setting& s, std::size_t triangle) {
    TriangleBox box;
    if (!names_vertices(s.mesh, triangle)) return box;
    const std::uint32_t* index = &s.mesh.indices[3 * triangle];
    const ScreenVertex& a = s.vertices[index[0]];
    const ScreenVertex& b = s.vertices[index[1]];
    const ScreenVertex& c = s.vertices[index[2]];
    if (!a.valid || !b.valid || !c.valid) return box;
    if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) == 0) return box;
    if (s.cut) {
        // The octant is convex: a triangle with every corner inside is gone, one with every
        // corner outside one of its faces is whole, any other is cut sample by sample.
        int inside = 0;
        bool outside_a_face = false;
        for (int k = 0; k < 3; ++k) {
            int beyond = 0;
            for (int corner = 0; corner < 3; ++corner)
                if (s.camera.cut_signs()[k] * s.mesh.positions[index[corner]][k] <= 0) ++beyond;
            outside_a_face = outside_a_face || beyond == 3;
        }
        for (int corner = 0; corner < 3; ++corner)
            if (s.camera.in_cut_octant(vector_of(s.mesh.positions[index[corner]]))) ++inside;
        if (inside == 3) return box;
        box.straddles_cut = !outside_a_face;
    }
    const std::int64_t low_x = std::min({a.x, b.x, c.x}), high_x = std::max({a.x, b.x, c.x});
    const std::int64_t low_y = std::min({a.y, b.y, c.y}), high_y = std::max({a.y, b.y, c.y});
    // Sample n's centre lies at n + 1/2.
    const std::int64_t last = s.sample_side - 1;
    const std::int64_t left =
        std::max<std::int64_t>(0, floor_div(low_x - fixed_half - 1, fixed_one) + 1);
    const std::int64_t top =
        std::max<std::int64_t>(0, floor_div(low_y - fixed_half - 1, fixed_one) + 1);
    const std::int64_t right = std::min(last, floor_div(high_x - fixed_half, fixed_one));
    const std::int64_t bottom = std::min(last, floor_div(high_y - fixed_half, fixed_one));
    if (left > right || top > bottom) return box;
    box.left = static_cast<int>(left);
    box.right = static_cast<int>(right);
    box.top = static_cast<int>(top);
    box.bottom = static_cast<int>(bottom);
    return box;
}

void sort_chunk(Setting& s, std::size_t chunk, int bands, ChunkBands& out) {
    const std::size_t first = chunk * chunk_triangles;
    const std::size_t end = std::min(s.boxes.size(), first + chunk_triangles);
    const int band_samples = band_rows * s.samples;
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(bands) + 1, 0);
    for (std::size_t t = first; t < end; ++t) {
        s.boxes[t] = triangle_box(s, t);
        const TriangleBox& box = s.boxes[t];
        for (int b = box.top / band_samples;
             box.top <= box.bottom && b <= box.bottom / band_samples; ++b)
            ++counts[static_cast<std::size_t>(b) + 1];
    }
    for (std::size_t b = 1; b < counts.size(); ++b) counts[b] += counts[b - 1];
    out.offsets = counts;
    out.triangles.resize(counts.back());
    for (std::size_t t = first; t < end; ++t) {
        const TriangleBox& box = s.boxes[t];
        for (int b = box.top / band_samples;
             box.top <= box.bottom && b <= box.bottom / band_samples; ++b)
            out.triangles[counts[static_cast<std::size_t>(b)]++] = static_cast<std::uint32_t>(t);
    }
}

// A band's z-buffer: the depth key and the triangle nearest the eye at each of its samples.
struct BandBuffer {
    int first_row = 0, rows = 0, columns = 0;
    std::vector<float> depth;
    std::vector<std::uint32_t> owner;
};

// The weights of the corners at a point inside, from their plain weights on the screen: corrected
// for perspective and summing to 1.
std::array<double, 3> perspective_weights(const std::array<double, 3>& screen,
                                          const std::array<const ScreenVertex*, 3>& v) {
    std::array<double, 3> w{};
    double sum = 0;
    for (int k = 0; k < 3; ++k) sum += w[k] = std::max(0.0, screen[k]) * v[k]->inverse_w;
    if (!(sum > 0)) return {1.0 / 3, 1.0 / 3, 1.0 / 3};
    for (double& weight : w) weight /= sum;
    return w;
}

Vector3 point_at(const solids::Mesh& mesh, const std::uint32_t* index,
                 const std::array<double, 3>& w) {
    Vector3 p{};
    for (int corner = 0; corner < 3; ++corner)
        for (int k = 0; k < 3; ++k) p[k] += w[corner] * mesh.positions[index[corner]][k];
    return p;
}

void draw_triangle(const Setting& s, std::uint32_t triangle, BandBuffer& band) {
    const TriangleBox& box = s.boxes[triangle];
    const std::uint32_t* index = &s.mesh.indices[3 * static_cast<std::size_t>(triangle)];
    std::array<const ScreenVertex*, 3> v = {&s.vertices[index[0]], &s.vertices[index[1]],
                                            &s.vertices[index[2]]};
    std::array<std::uint32_t, 3> corner = {index[0], index[1], index[2]};
    std::int64_t area =
        (v[1]->x - v[0]->x) * (v[2]->y - v[0]->y) - (v[1]->y - v[0]->y) * (v[2]->x - v[0]->x);
    if (area < 0) {
        std::swap(v[1], v[2]);
        std::swap(corner[1], corner[2]);
        area = -area;
    }
    // Edge k runs from corner k + 1 to corner k + 2; its function, positive inside, is the
    // weight of corner k times the area. Samples on an edge belong to it if it is a top or a left
    // one.
    std::array<std::int64_t, 3> step_x{}, step_y{}, bias{};
    for (int k = 0; k < 3; ++k) {
        const ScreenVertex& p = *v[(k + 1) % 3];
        const ScreenVertex& q = *v[(k + 2) % 3];
        const std::int64_t dx = q.x - p.x, dy = q.y - p.y;
        step_x[k] = -dy * fixed_one;
        step_y[k] = dx * fixed_one;
        bias[k] = dy < 0 || (dy == 0 && dx > 0) ? 0 : -1;
    }
    auto edge = [&](int k, std::int64_t x, std::int64_t y) {
        const ScreenVertex& p = *v[(k + 1) % 3];
        const ScreenVertex& q = *v[(k + 2) % 3];
        return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x) + bias[k];
    };
    const double inverse_area = 1.0 / static_cast<double>(area);
    const int top = std::max(box.top, band.first_row);
    const int bottom = std::min(box.bottom, band.first_row + band.rows - 1);
    const std::int64_t x0 = box.left * fixed_one + fixed_half;
    for (int row = top; row <= bottom; ++row) {
        const std::int64_t y = row * fixed_one + fixed_half;
        std::int64_t e0 = edge(0, x0, y), e1 = edge(1, x0, y), e2 = edge(2, x0, y);
        const std::size_t row_start =
            static_cast<std::size_t>(row - band.first_row) * static_cast<std::size_t>(band.columns);
        for (int column = box.left; column <= box.right;
             ++column, e0 += step_x[0], e1 += step_x[1], e2 += step_x[2]) {
            if ((e0 | e1 | e2) < 0) continue;
            const std::array<double, 3> screen = {static_cast<double>(e0) * inverse_area,
                                                  static_cast<double>(e1) * inverse_area,
                                                  static_cast<double>(e2) * inverse_area};
            const float key = static_cast<float>(screen[0] * v[0]->key + screen[1] * v[1]->key +
                                                 screen[2] * v[2]->key);
            const std::size_t at = row_start + static_cast<std::size_t>(column);
            if (!(key > band.depth[at])) continue;
            if (box.straddles_cut && s.camera.in_cut_octant(point_at(
                                         s.mesh, corner.data(), perspective_weights(screen, v))))
                continue;
            band.depth[at] = key;
            band.owner[at] = triangle;
        }
    }
}

struct Colour {
    double r = 0, g = 0, b = 0;
};

Colour colour_of(std::uint32_t rgb) {
    return {double(rgb >> 16 & 0xFF), double(rgb >> 8 & 0xFF), double(rgb & 0xFF)};
}

// The shaded colour of a triangle at the centre of a sample it owns.
Colour shade(const Setting& s, std::uint32_t triangle, double x, double y) {
    const solids::Mesh& mesh = s.mesh;
    const std::uint32_t* index = &mesh.indices[3 * static_cast<std::size_t>(triangle)];
    const std::array<const ScreenVertex*, 3> v = {&s.vertices[index[0]], &s.vertices[index[1]],
                                                  &s.vertices[index[2]]};
    std::array<double, 2> p[3];
    for (int k = 0; k < 3; ++k)
        p[k] = {double(v[k]->x) / fixed_one - x, double(v[k]->y) / fixed_one - y};
    auto cross2 = [](const std::array<double, 2>& a, const std::array<double, 2>& b) {
        return a[0] * b[1] - a[1] * b[0];
    };
    const double area = cross2(p[0], p[1]) + cross2(p[1], p[2]) + cross2(p[2], p[0]);
    const std::array<double, 3> screen = {cross2(p[1], p[2]) / area, cross2(p[2], p[0]) / area,
                                          cross2(p[0], p[1]) / area};
    const std::array<double, 3> w = perspective_weights(screen, v);
    // Counter-clockwise from outside in space is clockwise on the screen, whose y runs down.
    const bool front = area < 0;

    const Vector3 a = vector_of(mesh.positions[index[0]]);
    const Vector3 face =
        normalised(cross({mesh.positions[index[1]][0] - a[0], mesh.positions[index[1]][1] - a[1],
                          mesh.positions[index[1]][2] - a[2]},
                         {mesh.positions[index[2]][0] - a[0], mesh.positions[index[2]][1] - a[1],
                          mesh.positions[index[2]][2] - a[2]}));
    Vector3 normal = face;
    if (mesh.normals.size() == mesh.positions.size()) {
        Vector3 n{};
        for (int corner = 0; corner < 3; ++corner)
            for (int k = 0; k < 3; ++k) n[k] += w[corner] * mesh.normals[index[corner]][k];
        n = normalised(n);
        if (dot(n, n) > 0) normal = n;
    }
    Vector3 seen = {dot(normal, s.camera.right()), dot(normal, s.camera.up()),
                    dot(normal, s.camera.toward_eye())};
    if (!front) seen = {-seen[0], -seen[1], -seen[2]};

    Colour base = colour_of(plain_colour);
    if (mesh.colours.size() == mesh.positions.size()) {
        base = {};
        for (int corner = 0; corner < 3; ++corner) {
            const Colour c = colour_of(mesh.colours[index[corner]]);
            base.r += w[corner] * c.r;
            base.g += w[corner] * c.g;
            base.b += w[corner] * c.b;
        }
    }
    const double lit =
        (ambient + diffuse * std::max(0.0, dot(seen, light))) * (front ? 1 : back_shade);
    double highlight = front ? std::max(0.0, dot(seen, half_way)) : 0;
    for (int k = 0; k < 5; ++k) highlight *= highlight;
    highlight *= 255 * specular;
    return {base.r * lit + highlight, base.g * lit + highlight, base.b * lit + highlight};
}

std::uint32_t channel(double value) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

// A band drawn: its triangles into its z-buffer, chunk by chunk, then each of its pixels the mean
// of its samples, and the probes over it looked at.
void draw_band(const Setting& s, int band_index, const std::vector<ChunkBands>& chunks,
               std::uint32_t background, bool transparent, RgbImage& image,
               std::span<const Probe> probes, const std::vector<std::size_t>& band_probes,
               const std::vector<std::size_t>& band_probe_offsets, std::vector<char>& seen) {
    const int first_pixel_row = band_index * band_rows;
    const int pixel_rows = std::min(band_rows, s.side_px - first_pixel_row);
    BandBuffer band;
    band.first_row = first_pixel_row * s.samples;
    band.rows = pixel_rows * s.samples;
    band.columns = s.sample_side;
    const std::size_t count =
        static_cast<std::size_t>(band.rows) * static_cast<std::size_t>(band.columns);
    band.depth.assign(count, -std::numeric_limits<float>::infinity());
    band.owner.assign(count, no_triangle);
    const std::size_t b = static_cast<std::size_t>(band_index);
    for (const ChunkBands& chunk : chunks)
        for (std::uint32_t k = chunk.offsets[b]; k < chunk.offsets[b + 1]; ++k)
            draw_triangle(s, chunk.triangles[k], band);

    const Colour back = colour_of(background);
    const double per_sample = 1.0 / (s.samples * s.samples);
    for (int row = 0; row < pixel_rows; ++row)
        for (int column = 0; column < s.side_px; ++column) {
            Colour sum;
            int covered = 0;
            // A triangle's samples in the pixel take the shade of its first one.
            std::uint32_t shaded = no_triangle;
            Colour shade_of_shaded;
            for (int sy = 0; sy < s.samples; ++sy)
                for (int sx = 0; sx < s.samples; ++sx) {
                    const int sample_row = row * s.samples + sy;
                    const int sample_column = column * s.samples + sx;
                    const std::uint32_t owner =
                        band.owner[static_cast<std::size_t>(sample_row) *
                                       static_cast<std::size_t>(band.columns) +
                                   static_cast<std::size_t>(sample_column)];
                    Colour c = back;
                    if (owner != no_triangle) {
                        if (owner != shaded)
                            shade_of_shaded = shade(s, owner, sample_column + 0.5,
                                                    band.first_row + sample_row + 0.5);
                        shaded = owner;
                        c = shade_of_shaded;
                        ++covered;
                    } else if (transparent) {
                        continue;
                    }
                    sum.r += std::clamp(c.r, 0.0, 255.0);
                    sum.g += std::clamp(c.g, 0.0, 255.0);
                    sum.b += std::clamp(c.b, 0.0, 255.0);
                }
            std::uint32_t alpha = 0xFF;
            if (transparent) alpha = channel(255.0 * covered * per_sample);
            auto premultiplied = [&](double value) {
                return std::min(channel(value * per_sample), alpha);
            };
            image.pixels[static_cast<std::size_t>(first_pixel_row + row) *
                             static_cast<std::size_t>(s.side_px) +
                         static_cast<std::size_t>(column)] =
                alpha << 24 | premultiplied(sum.r) << 16 | premultiplied(sum.g) << 8 |
                premultiplied(sum.b);
        }

    for (std::size_t k = band_probe_offsets[b]; k < band_probe_offsets[b + 1]; ++k) {
        const Probe& probe = probes[band_probes[k]];
        const auto row = static_cast<int>(std::floor(probe.y * s.samples)) - band.first_row;
        const auto column = static_cast<int>(std::floor(probe.x * s.samples));
        if (column < 0 || column >= band.columns) continue;
        const std::size_t at =
            static_cast<std::size_t>(row) * static_cast<std::size_t>(band.columns) +
            static_cast<std::size_t>(column);
        seen[band_probes[k]] = band.owner[at] == no_triangle || probe.key >= band.depth[at];
    }
}

}  // namespace

MeshCamera::MeshCamera(const MeshView& view, double radius_a0) {
    const double degree = std::numbers::pi / 180;
    const double azimuth = view.azimuth_degrees * degree;
    const double elevation = std::clamp(view.elevation_degrees, -90.0, 90.0) * degree;
    toward_eye_ = {std::cos(elevation) * std::cos(azimuth), std::cos(elevation) * std::sin(azimuth),
                   std::sin(elevation)};
    // The right from the azimuth alone, so that a view straight down still has one.
    right_ = {-std::sin(azimuth), std::cos(azimuth), 0};
    up_ = cross(toward_eye_, right_);
    for (int k = 0; k < 3; ++k) cut_signs_[k] = toward_eye_[k] < -1e-9 ? -1 : 1;
    perspective_ = view.projection == Projection::perspective;
    eye_distance_a0_ =
        eye_distance_radii * (radius_a0 > 0 && std::isfinite(radius_a0) ? radius_a0 : 1.0);
}

ViewPoint MeshCamera::project(const Vector3& p) const {
    const double across = dot(p, right_), upward = dot(p, up_), toward = dot(p, toward_eye_);
    ViewPoint seen;
    if (perspective_) {
        // w is the distance from the eye over the nucleus's; nothing lies behind the eye.
        const double w = std::max(1e-6, (eye_distance_a0_ - toward) / eye_distance_a0_);
        seen.inverse_w = 1 / w;
        seen.key = seen.inverse_w;
    } else {
        seen.key = toward;
    }
    seen.x = offset_x_ + scale_ * across * seen.inverse_w;
    seen.y = offset_y_ - scale_ * upward * seen.inverse_w;
    return seen;
}

void MeshCamera::fit(Point low, Point high, double side_px, double margin_px) {
    const double extent = std::max({high.x - low.x, high.y - low.y, 1e-12});
    const double room = std::max(side_px - 2 * margin_px, 0.2 * side_px);
    const double factor = room / extent;
    const double centre_x = (low.x + high.x) / 2, centre_y = (low.y + high.y) / 2;
    scale_ *= factor;
    offset_x_ = side_px / 2 + factor * (offset_x_ - centre_x);
    offset_y_ = side_px / 2 + factor * (offset_y_ - centre_y);
}

bool MeshCamera::in_cut_octant(const Vector3& p) const {
    return cut_signs_[0] * p[0] > 0 && cut_signs_[1] * p[1] > 0 && cut_signs_[2] * p[2] > 0;
}

double MeshCamera::key_per_a0() const {
    return perspective_ ? 1 / eye_distance_a0_ : 1;
}

int samples_per_side(int side_px) {
    return side_px >= 800 ? 2 : side_px >= 300 ? 3 : 4;
}

MeshRaster rasterise_mesh(const solids::Mesh& mesh, const MeshCamera& camera, bool cut, int side_px,
                          std::uint32_t background, bool transparent,
                          std::span<const Probe> probes) {
    Setting s{mesh, camera};
    s.cut = cut;
    s.side_px = std::max(1, side_px);
    s.samples = samples_per_side(s.side_px);
    s.sample_side = s.side_px * s.samples;
    MeshRaster raster;
    raster.image = sized_image<RgbImage>(s.side_px, s.side_px);
    raster.image.alpha = transparent;
    const unsigned threads = pictures::picture_cores();

    s.vertices.resize(mesh.positions.size());
    pictures::parallel_for(threads, (s.vertices.size() + chunk_vertices - 1) / chunk_vertices,
                           [&](std::size_t chunk) { project_vertices(s, chunk); });

    const int bands = (s.side_px + band_rows - 1) / band_rows;
    s.boxes.resize(mesh.triangle_count());
    std::vector<ChunkBands> chunks((s.boxes.size() + chunk_triangles - 1) / chunk_triangles);
    pictures::parallel_for(threads, chunks.size(),
                           [&](std::size_t chunk) { sort_chunk(s, chunk, bands, chunks[chunk]); });

    // The probes band by band.
    std::vector<std::size_t> probe_offsets(static_cast<std::size_t>(bands) + 1, 0);
    std::vector<std::size_t> band_of(probes.size(), 0);
    std::vector<char> seen(probes.size(), 1);
    for (std::size_t k = 0; k < probes.size(); ++k) {
        const double row = std::floor(probes[k].y);
        if (!(row >= 0 && row < s.side_px) || !(probes[k].x >= 0 && probes[k].x < s.side_px)) {
            band_of[k] = static_cast<std::size_t>(bands);
            continue;
        }
        band_of[k] = static_cast<std::size_t>(row) / band_rows;
        ++probe_offsets[band_of[k] + 1];
    }
    for (std::size_t b = 1; b < probe_offsets.size(); ++b) probe_offsets[b] += probe_offsets[b - 1];
    std::vector<std::size_t> band_probes(probe_offsets.back());
    std::vector<std::size_t> filling(probe_offsets.begin(), probe_offsets.end() - 1);
    for (std::size_t k = 0; k < probes.size(); ++k)
        if (band_of[k] < static_cast<std::size_t>(bands)) band_probes[filling[band_of[k]]++] = k;

    pictures::parallel_for(threads, static_cast<std::size_t>(bands), [&](std::size_t band) {
        draw_band(s, static_cast<int>(band), chunks, background, transparent, raster.image, probes,
                  band_probes, probe_offsets, seen);
    });
    raster.probe_seen.assign(seen.begin(), seen.end());
    return raster;
}

}  // namespace render
