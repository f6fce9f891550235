// The mesh's figure: the shaded square from the rasteriser as an image, the axes over it where
// the mesh does not hide them, and the legend's column beside it.
#include "render/mesh_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "render/mesh_raster.h"

namespace render {

namespace {

// The legend's column is as wide as the other figures' unless a line needs more.
constexpr double legend_texts = 14;
// The rows of the legend's lines in text heights.
constexpr double legend_row_texts = 1.5;
// The axes reach this far beyond the mesh at least, so that their ends and labels stand clear.
constexpr double axis_reach = 1.1;
// Probes along an axis a pixel.
constexpr double probes_per_px = 2;
// How far, in a0 over the mesh's radius, an axis may lie behind the surface and still show: a
// line on the surface is not hidden by it.
constexpr double axis_slack_radii = 2e-3;

// The farthest a finite vertex lies from the nucleus; 0 for none.
double mesh_radius(const solids::Mesh& mesh) {
    double most = 0;
    for (const solids::Point3& p : mesh.positions) {
        const double r2 = double(p[0]) * p[0] + double(p[1]) * p[1] + double(p[2]) * p[2];
        if (std::isfinite(r2)) most = std::max(most, r2);
    }
    return std::sqrt(most);
}

// A round length at least the reach: a multiple of half a power of ten.
double axis_length(double reach) {
    const double half_power = std::pow(10, std::floor(std::log10(reach))) / 2;
    return std::ceil(reach / half_power * (1 - 1e-6)) * half_power;
}

std::string length_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// The square's side in whole pixels, the rasteriser's image.
int lround_side(const Frame& f) {
    return std::max(1, static_cast<int>(std::lround(f.width)));
}

struct Axis {
    Vector3 end{};
    const char* name = "";
};

std::array<Axis, 3> axes_of(double length) {
    return {Axis{{length, 0, 0}, "x"}, Axis{{0, length, 0}, "y"}, Axis{{0, 0, length}, "z"}};
}

// The camera fitted so that the mesh and the axes fill the square, the margin left for the
// axes' labels.
MeshCamera fitted_camera(const solids::Mesh& mesh, const MeshView& view, double radius,
                         double length, double side_px, double margin_px) {
    MeshCamera camera(view, std::max(radius, view.axes ? length : 0.0));
    Point low{1e300, 1e300}, high{-1e300, -1e300};
    auto take = [&](const Vector3& p) {
        const ViewPoint seen = camera.project(p);
        low = {std::min(low.x, seen.x), std::min(low.y, seen.y)};
        high = {std::max(high.x, seen.x), std::max(high.y, seen.y)};
    };
    for (const solids::Point3& p : mesh.positions)
        if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]))
            take({p[0], p[1], p[2]});
    if (view.axes || low.x > high.x)
        for (const Axis& axis : axes_of(length)) {
            take(axis.end);
            take({-axis.end[0], -axis.end[1], -axis.end[2]});
        }
    camera.fit(low, high, side_px, margin_px);
    return camera;
}

// The probes along each axis from its negative end to its positive one, their first indices.
std::vector<Probe> axis_probes(const MeshCamera& camera, const std::array<Axis, 3>& axes,
                               double slack_key, std::array<std::size_t, 4>& starts) {
    std::vector<Probe> probes;
    for (std::size_t k = 0; k < axes.size(); ++k) {
        starts[k] = probes.size();
        const Vector3& e = axes[k].end;
        const ViewPoint a = camera.project({-e[0], -e[1], -e[2]}), b = camera.project(e);
        const double length_px = std::hypot(b.x - a.x, b.y - a.y);
        const int steps = std::max(1, static_cast<int>(std::ceil(length_px * probes_per_px)));
        // The key is linear across the screen, so along the projected line too.
        for (int i = 0; i <= steps; ++i) {
            const double t = double(i) / steps;
            probes.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y),
                              a.key + t * (b.key - a.key) + slack_key});
        }
    }
    starts[3] = probes.size();
    return probes;
}

// The axes' pieces the mesh does not hide, as lines of the scene, and their labels at the
// positive ends.
void add_axes(Scene& scene, const Frame& f, const MeshCamera& camera,
              const std::array<Axis, 3>& axes, const std::vector<Probe>& probes,
              const std::vector<bool>& seen, const std::array<std::size_t, 4>& starts,
              double length) {
    const double t = f.text;
    const double px = f.width / lround_side(f);
    auto at = [&](double x, double y) { return Point{f.left + x * px, f.top + y * px}; };
    for (std::size_t k = 0; k < axes.size(); ++k) {
        // Each run of probes in sight is one line.
        for (std::size_t i = starts[k]; i < starts[k + 1];) {
            if (!seen[i]) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j + 1 < starts[k + 1] && seen[j + 1]) ++j;
            if (j > i)
                scene.items.emplace_back(Polyline{
                    {at(probes[i].x, probes[i].y), at(probes[j].x, probes[j].y)}, figure_ink});
            i = j + 1;
        }
        // The label beyond the positive end, away from the nucleus on the screen.
        const ViewPoint origin = camera.project({0, 0, 0}), end = camera.project(axes[k].end);
        double dx = end.x - origin.x, dy = end.y - origin.y;
        const double d = std::hypot(dx, dy);
        if (d < t) {
            dx = 0.7, dy = -0.7;  // an axis pointing at the eye: its label up and to the right
        } else {
            dx /= d, dy /= d;
        }
        const Point tip = at(end.x, end.y);
        const double centre_x = tip.x + dx * 0.9 * t, centre_y = tip.y + dy * 0.9 * t;
        scene.items.emplace_back(
            text_at(centre_x - text_width(axes[k].name, t) / 2, centre_y - t / 2, t, axes[k].name));
    }
    // The axes' length in the square's lower left corner.
    scene.items.emplace_back(text_at(f.left + 0.4 * t, f.top + f.height - 1.4 * t, t,
                                     "x, y, z \xF1" + length_text(length) + " a0"));
}

}  // namespace

std::optional<MeshView> mesh_view_of_text(const std::string& text) {
    std::istringstream in(text);
    MeshView view;
    char comma = 0;
    if (!(in >> view.azimuth_degrees >> comma >> view.elevation_degrees) || comma != ',')
        return std::nullopt;
    in >> std::ws;
    if (!in.eof() || !std::isfinite(view.azimuth_degrees) ||
        !(std::fabs(view.elevation_degrees) <= 90))
        return std::nullopt;
    return view;
}

Scene mesh_figure(const solids::Mesh& mesh, const MeshView& view, const FigureChoices& figure,
                  const std::vector<std::string>& legend_lines, int width, int height) {
    const bool legend = figure.layout != Layout::picture;
    double beside = 0;
    if (legend) {
        beside = legend_texts;
        for (const std::string& line : legend_lines)
            beside = std::max(beside, text_width(line, 1) + 2);
    }
    Frame f = frame_of(1, beside, 0, false, width, height, smallest_text(figure));
    // The legend's lines under the square instead where that leaves the square more room (in an
    // output about as tall as wide or taller), if they fit across.
    if (legend && !legend_lines.empty()) {
        const double rows = legend_row_texts * static_cast<double>(legend_lines.size()) + 0.5;
        const Frame below = frame_of(1, 0, rows, false, width, height, smallest_text(figure));
        if (below.width > f.width + 0.5 && (beside - 2) * below.text <= width - below.left)
            f = below;
    }
    Scene scene = figure_canvas(width, height, f);
    set_background(scene, figure.background);
    const double t = f.text;

    const int side_px = lround_side(f);
    const double radius = mesh_radius(mesh);
    const double length = axis_length(axis_reach * (radius > 0 ? radius : 1.0));
    const std::array<Axis, 3> axes = axes_of(length);
    const MeshCamera camera =
        fitted_camera(mesh, view, radius, length, side_px, view.axes ? 1.8 * t : 0.02 * side_px);
    std::array<std::size_t, 4> starts{};
    const std::vector<Probe> probes =
        view.axes
            ? axis_probes(camera, axes,
                          axis_slack_radii * std::max(radius, length) * camera.key_per_a0(), starts)
            : std::vector<Probe>{};
    MeshRaster raster = rasterise_mesh(mesh, camera, view.cut, side_px, scene.background,
                                       scene.transparent, probes);
    raster.image.left = f.left, raster.image.top = f.top;
    raster.image.width = f.width, raster.image.height = f.height;
    scene.items.emplace_back(std::move(raster.image));
    if (view.axes) add_axes(scene, f, camera, axes, probes, raster.probe_seen, starts, length);
    if (!legend) return scene;

    const double x = f.legend_below ? f.legend_left : f.legend_left + t;
    const double bottom = std::min(double(height), f.legend_top + f.legend_height);
    double y = f.legend_top + (f.legend_below ? 0.5 : 1) * t;
    for (const std::string& line : legend_lines) {
        if (y + t > bottom) break;
        scene.items.emplace_back(text_at(x, y, t, line));
        y += legend_row_texts * t;
    }
    return scene;
}

}  // namespace render
