// The cloud's pictures: the view's projection, the points splatted and blended, the rays of the
// volume rendering, and the legend column beside the square.
#include "render/cloud_figure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <string_view>

#include "numerics/orbital_names.h"
#include "numerics/plane_tables.h"
#include "pictures/worker_pool.h"
#include "platform/graphics_library.h"
#include "render/plane_square.h"

namespace render {

namespace {

constexpr double pi = std::numbers::pi;
// The colour number of the legend's texts and the axis cross: white, black on white.
constexpr int ink = 15;
// Texts are a 36th of the output's height; the legend's column is this many text heights wide.
constexpr double texts_per_height = 36, legend_texts = 16;
// The colour key's height in text heights, its gap above included.
constexpr double key_texts = 5.2;
constexpr double char_width = 0.6;
constexpr double smallest_text_points = 7;
// The points' opacity: a pixel whose weight is that of the densest 0.5 % of the covered pixels is
// this many times e-folded towards the points' colour.
constexpr double dense_share = 0.95, dense_depth = 2.5;
// The volume rendering: the densest ray's optical depth, and the rays' transmission below which
// what lies behind no longer shows.
constexpr double densest_depth = 4, opaque_transmission = 1e-3;
// Rays across the coarse square that finds the densest ray.
constexpr int probe_rays = 48;

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// The view's directions: towards the viewer, to the right and upward on the picture.
struct ViewAxes {
    std::array<double, 3> toward{}, right{}, up{};
};

ViewAxes view_axes(const MeshView& view) {
    const double az = view.azimuth_degrees * pi / 180, el = view.elevation_degrees * pi / 180;
    ViewAxes v;
    v.toward = {std::cos(el) * std::cos(az), std::cos(el) * std::sin(az), std::sin(el)};
    v.right = {-std::sin(az), std::cos(az), 0};
    v.up = {-std::sin(el) * std::cos(az), -std::sin(el) * std::sin(az), std::cos(el)};
    return v;
}

double dot(const std::array<double, 3>& a, double x, double y, double z) {
    return a[0] * x + a[1] * y + a[2] * z;
}

// Whether the point lies in the octant facing the viewer, which --cut removes: on the viewer's
// side of each axis plane (the positive side of a plane the view lies in).
bool facing_viewer(const ViewAxes& v, double x, double y, double z) {
    auto facing = [](double toward, double p) { return toward >= 0 ? p > 0 : p < 0; };
    return facing(v.toward[0], x) && facing(v.toward[1], y) && facing(v.toward[2], z);
}

// Where the square and the legend lie: the square as large as the height allows beside a legend
// column (or alone in the picture layout), the whole centred.
struct CloudFrame {
    double left = 0, top = 0, side = 1;
    double legend_left = 0, text = 1;
    int side_px = 1;
};

CloudFrame cloud_frame(const FigureChoices& figure, const std::vector<std::string>& lines,
                       int width, int height) {
    CloudFrame f;
    const bool legend = figure.layout == Layout::figure;
    f.text = std::max(height / texts_per_height, smallest_text_points * figure.px_per_point);
    // The column widens for a long line (a superposition's complex coefficients), a text height
    // clear on either side.
    std::size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    const double legend_width =
        legend ? std::max(legend_texts, char_width * double(longest) + 2) * f.text : 0;
    f.side = std::max(1.0, std::min(double(height), width - legend_width));
    f.side_px = std::max(1, static_cast<int>(std::lround(f.side)));
    f.side = f.side_px;
    f.left = std::max(0.0, (width - f.side - legend_width) / 2);
    f.top = std::max(0.0, (height - f.side) / 2);
    f.legend_left = f.left + f.side;
    return f;
}

Scene cloud_canvas(int width, int height, const CloudFrame& f) {
    Frame frame;
    frame.text = f.text;
    return figure_canvas(width, height, frame);
}

void add_line(Scene& scene, double x1, double y1, double x2, double y2) {
    scene.items.emplace_back(Polyline{{{x1, y1}, {x2, y2}}, ink});
}

// The page's colour under the square: black, or white for a white or transparent background.
std::array<double, 3> background_rgb(const FigureChoices& figure) {
    return figure.background == Background::black ? std::array<double, 3>{0, 0, 0}
                                                  : std::array<double, 3>{1, 1, 1};
}

std::array<double, 3> channels(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

std::uint32_t packed(const std::array<double, 3>& c) {
    auto channel = [](double v) {
        return static_cast<std::uint32_t>(std::lround(255 * std::clamp(v, 0.0, 1.0)));
    };
    return channel(c[0]) << 16 | channel(c[1]) << 8 | channel(c[2]);
}

std::uint32_t colour_of(CloudColour colour, std::complex<double> psi) {
    if (colour == CloudColour::phase) return hue_rgb(std::arg(psi));
    return psi.real() > 0 ? positive_colour : negative_colour;
}

// The axes x, y and z as seen from the view, short lines from the square's lower left corner.
void add_axis_cross(Scene& scene, const CloudFrame& f, const ViewAxes& v) {
    const double length = 0.07 * f.side, t = f.text;
    const double ox = f.left + 0.1 * f.side, oy = f.top + 0.9 * f.side;
    const char* names[] = {"x", "y", "z"};
    for (int axis = 0; axis < 3; ++axis) {
        const auto k = static_cast<std::size_t>(axis);
        const double dx = v.right[k] * length, dy = -v.up[k] * length;
        add_line(scene, ox, oy, ox + dx, oy + dy);
        scene.items.emplace_back(
            text_at(ox + 1.35 * dx - char_width * t / 2, oy + 1.35 * dy - t / 2, t, names[axis]));
    }
}

// The legend column: the lines, the colour key and the readouts under them.
void add_legend(Scene& scene, const CloudFrame& f, const CloudPicture& picture,
                const FigureChoices& figure, const std::vector<std::string>& lines, int height) {
    const double t = f.text, x = f.legend_left + t;
    double y = f.top + t;
    // Many lines (a superposition's terms) close up so that the colour key stays below them.
    const double room = height - y - (key_texts + 0.5) * t;
    const double spacing =
        std::clamp(room / std::max<double>(1, double(lines.size())), 1.15 * t, 1.5 * t);
    for (const std::string& line : lines) {
        scene.items.emplace_back(text_at(x, y, t, line));
        y += spacing;
    }
    y += 0.5 * t;
    if (y + key_texts * t > height) return;
    if (picture.colour == CloudColour::phase) {
        scene.items.emplace_back(
            text_at(x, y, t, legend_word("Farbe: Phase arg Psi", figure.language)));
        y += 1.5 * t;
        const double bar_width = 10 * t;
        const int steps = std::max(2, static_cast<int>(std::ceil(bar_width)));
        RgbImage bar{x, y, bar_width, 1.2 * t, steps, 1, {}};
        for (int i = 0; i < steps; ++i) bar.pixels.push_back(hue_rgb(2 * pi * (i + 0.5) / steps));
        scene.items.emplace_back(std::move(bar));
        const char* labels[] = {"0", "\xE3", "2\xE3"};
        for (int k = 0; k < 3; ++k) {
            const double at = x + bar_width * k / 2;
            add_line(scene, at, y + 1.2 * t, at, y + 1.6 * t);
            const double label_width = char_width * t * (k == 2 ? 2 : 1);
            scene.items.emplace_back(text_at(at - label_width / 2, y + 1.8 * t, t, labels[k]));
        }
        y += 3.2 * t;
    } else {
        scene.items.emplace_back(
            text_at(x, y, t, legend_word("Farbe: Vorzeichen", figure.language)));
        y += 1.5 * t;
        for (const auto& [colour, label] :
             {std::pair{positive_colour, "Re Psi > 0"}, std::pair{negative_colour, "Re Psi < 0"}}) {
            scene.items.emplace_back(RgbImage{x, y, 1.2 * t, t, 1, 1, {colour}});
            scene.items.emplace_back(text_at(x + 2 * t, y, t, label));
            y += 1.5 * t;
        }
    }
    if (!figure.readouts) return;
    y += t;
    for (const std::string& line : readout_lines_of(
             picture.state.terms, picture.state.nuclear_charge, picture.radius, figure.language)) {
        if (y + t > height) break;
        scene.items.emplace_back(text_at(x, y, t, line));
        y += 1.3 * t;
    }
}

// The square's image with the cross and, in the figure layout, the legend; the background set.
Scene framed(RgbImage image, const CloudFrame& f, const CloudPicture& picture,
             const FigureChoices& figure, const std::vector<std::string>& lines, int width,
             int height) {
    Scene scene = cloud_canvas(width, height, f);
    image.left = f.left, image.top = f.top, image.width = f.side, image.height = f.side;
    scene.items.emplace_back(std::move(image));
    add_axis_cross(scene, f, view_axes(picture.view));
    if (figure.layout == Layout::figure) add_legend(scene, f, picture, figure, lines, height);
    set_background(scene, figure.background);
    return scene;
}

}  // namespace

std::vector<std::uint32_t> cloud_colours(const solids::Cloud& cloud, CloudColour colour) {
    std::vector<std::uint32_t> colours;
    colours.reserve(cloud.phases.size());
    for (float phase : cloud.phases)
        colours.push_back(colour_of(colour, std::polar(1.0, double(phase))));
    return colours;
}

std::vector<std::string> cloud_legend_lines(const CloudPicture& picture, std::size_t points,
                                            bool volume, platform::Language language) {
    std::vector<std::string> lines;
    lines.push_back(legend_word(volume ? "Volumenbild" : "Wahrscheinlichkeitswolke", language));
    lines.push_back("|Psi|\xFD");
    const numerics::ComplexState& state = picture.state;
    const bool real = state.basis == numerics::Basis::real;
    if (state.terms.size() == 1) {
        const numerics::ComplexTerm& t = state.terms.front();
        lines.push_back("n = " + std::to_string(t.n) + "  l = " + std::to_string(t.l) +
                        "  m = " + std::to_string(t.m));
        if (real)
            lines.push_back(
                numerics::real_orbital_name(t.n, t.l, t.m, numerics::TextEncoding::cp437) + " (" +
                legend_word("reell", language) + ")");
    } else {
        lines.push_back(legend_word("Terme", language) +
                        (real ? " (" + legend_word("reell", language) + ")" : ""));
        for (const numerics::ComplexTerm& t : state.terms) {
            const std::complex<double> c = t.coefficient;
            const std::string re = (c.real() >= 0 ? "+" : "") + legend_number(c.real());
            const std::string im = (c.imag() >= 0 ? "+" : "") + legend_number(c.imag()) + "i";
            const std::string coefficient = c.imag() == 0 ? re : c.real() == 0 ? im : re + im;
            lines.push_back(coefficient + " (" + std::to_string(t.n) + ", " + std::to_string(t.l) +
                            ", " + std::to_string(t.m) + ")");
        }
    }
    if (state.nuclear_charge != 1) lines.push_back("Z = " + std::to_string(state.nuclear_charge));
    if (!volume) lines.push_back(std::to_string(points) + " " + legend_word("Punkte", language));
    lines.push_back(legend_word("Ansicht", language) + " " + number(picture.view.azimuth_degrees) +
                    "\xF8, " + number(picture.view.elevation_degrees) + "\xF8");
    if (picture.view.cut) lines.push_back(legend_word("Vorderoktant entfernt", language));
    lines.push_back(legend_word("Radius", language) + " " + number(picture.radius) + " a0");
    return lines;
}

Scene cloud_figure(const solids::Cloud& cloud, const std::vector<std::uint32_t>& colours,
                   const CloudPicture& picture, const FigureChoices& figure,
                   const std::vector<std::string>& legend_lines, int width, int height) {
    const CloudFrame f = cloud_frame(figure, legend_lines, width, height);
    const int side = f.side_px;
    const auto cells = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    // Each point's weight split between the four pixels around it, its colour weighted alike.
    std::vector<float> weight(cells), red(cells), green(cells), blue(cells);
    const ViewAxes v = view_axes(picture.view);
    const double scale = side / (2 * picture.radius);
    const std::size_t count = std::min(cloud.positions.size(), colours.size());
    for (std::size_t i = 0; i < count; ++i) {
        const solids::Point3& p = cloud.positions[i];
        if (picture.view.cut && facing_viewer(v, p[0], p[1], p[2])) continue;
        const double across = (dot(v.right, p[0], p[1], p[2]) + picture.radius) * scale - 0.5;
        const double down = (picture.radius - dot(v.up, p[0], p[1], p[2])) * scale - 0.5;
        if (!(across > -1 && across < side && down > -1 && down < side)) continue;
        const double column = std::floor(across), row = std::floor(down);
        const double fx = across - column, fy = down - row;
        const std::array<double, 3> c = channels(colours[i]);
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) {
                const int x = static_cast<int>(column) + dx, y = static_cast<int>(row) + dy;
                if (x < 0 || y < 0 || x >= side || y >= side) continue;
                const double w = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
                const std::size_t k = static_cast<std::size_t>(y) * side + x;
                weight[k] += static_cast<float>(w);
                red[k] += static_cast<float>(w * c[0]);
                green[k] += static_cast<float>(w * c[1]);
                blue[k] += static_cast<float>(w * c[2]);
            }
    }
    std::vector<float> covered;
    for (float w : weight)
        if (w > 0) covered.push_back(w);
    double dense = 1;
    if (!covered.empty()) {
        const auto at = static_cast<std::ptrdiff_t>(dense_share * double(covered.size() - 1));
        std::nth_element(covered.begin(), covered.begin() + at, covered.end());
        dense = std::max(1e-6, double(covered[static_cast<std::size_t>(at)]));
    }
    const std::array<double, 3> background = background_rgb(figure);
    RgbImage image = sized_image<RgbImage>(side, side);
    for (std::size_t k = 0; k < cells; ++k) {
        if (weight[k] <= 0) {
            image.pixels[k] = packed(background);
            continue;
        }
        const double opacity = 1 - std::exp(-dense_depth * weight[k] / dense);
        const std::array<double, 3> mean = {red[k] / weight[k], green[k] / weight[k],
                                            blue[k] / weight[k]};
        std::array<double, 3> out{};
        for (std::size_t c = 0; c < 3; ++c)
            out[c] = background[c] * (1 - opacity) + mean[c] * opacity;
        image.pixels[k] = packed(out);
    }
    return framed(std::move(image), f, picture, figure, legend_lines, width, height);
}

Scene volume_figure(const CloudPicture& picture, const FigureChoices& figure,
                    const std::vector<std::string>& legend_lines, int width, int height) {
    const CloudFrame f = cloud_frame(figure, legend_lines, width, height);
    const int side = f.side_px;
    const ViewAxes v = view_axes(picture.view);
    const double radius = picture.radius, sphere = radius * std::numbers::sqrt2;
    const numerics::PlaneTables tables =
        numerics::plane_tables(numerics::prepare_state(picture.state),
                               {radius, std::min(64, 4 * numerics::plane_table_detail(side))},
                               sphere, pictures::picture_threads());
    // Steps along a ray half as many as pixels across the square: |ψ|² changes little within two
    // pixels' depth where the picture can show it.
    const int steps = std::clamp(side / 2, 96, 1024);
    const double step = 2 * sphere / steps;

    // |ψ|² and its colour at the steps through the square's point (a, b), front to back; the
    // optical depth's sum of |ψ|²·step handed to each step with the colour.
    struct Ray {
        std::vector<double> x, y, z;
        std::vector<std::complex<double>> psi;
    };
    auto trace = [&](Ray& ray, double a, double b, const auto& each) {
        const double chord2 = sphere * sphere - a * a - b * b;
        if (chord2 <= 0) return;
        const int half = static_cast<int>(std::ceil(std::sqrt(chord2) / step));
        const auto count = static_cast<std::size_t>(2 * half);
        ray.x.resize(count), ray.y.resize(count), ray.z.resize(count), ray.psi.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            const double s = (half - 0.5 - double(k)) * step;
            ray.x[k] = v.right[0] * a + v.up[0] * b + v.toward[0] * s;
            ray.y[k] = v.right[1] * a + v.up[1] * b + v.toward[1] * s;
            ray.z[k] = v.right[2] * a + v.up[2] * b + v.toward[2] * s;
        }
        numerics::plane_table_values(tables, ray.x, ray.y, ray.z, ray.psi);
        if (picture.view.cut)
            for (std::size_t k = 0; k < count; ++k)
                if (facing_viewer(v, ray.x[k], ray.y[k], ray.z[k])) ray.psi[k] = 0;
        for (std::size_t k = 0; k < count; ++k)
            if (!each(ray.psi[k])) break;
    };
    auto coordinate = [&](int pixel, int pixels) {
        return radius * (2 * (pixel + 0.5) / pixels - 1);
    };

    // The densest column ∫|ψ|² ds over a coarse square of rays sets the opacity.
    std::vector<double> columns(probe_rays * probe_rays);
    pictures::parallel_for(pictures::picture_cores(), probe_rays, [&](std::size_t row) {
        thread_local Ray ray;
        for (int column = 0; column < probe_rays; ++column) {
            double sum = 0;
            trace(ray, coordinate(column, probe_rays),
                  -coordinate(static_cast<int>(row), probe_rays), [&](std::complex<double> psi) {
                      sum += std::norm(psi) * step;
                      return true;
                  });
            columns[row * probe_rays + static_cast<std::size_t>(column)] = sum;
        }
    });
    const double densest = *std::max_element(columns.begin(), columns.end());
    const double opacity = densest > 0 ? densest_depth / densest : 0;

    const std::array<double, 3> background = background_rgb(figure);
    RgbImage image = sized_image<RgbImage>(side, side);
    pictures::parallel_for(
        pictures::picture_cores(), static_cast<std::size_t>(side), [&](std::size_t row) {
            thread_local Ray ray;
            const double b = -coordinate(static_cast<int>(row), side);
            for (int column = 0; column < side; ++column) {
                std::array<double, 3> light{};
                double transmission = 1;
                trace(ray, coordinate(column, side), b, [&](std::complex<double> psi) {
                    const double absorbed = 1 - std::exp(-opacity * std::norm(psi) * step);
                    if (absorbed < 1e-9) return true;
                    const std::array<double, 3> c = channels(colour_of(picture.colour, psi));
                    for (std::size_t k = 0; k < 3; ++k) light[k] += transmission * absorbed * c[k];
                    transmission *= 1 - absorbed;
                    return transmission > opaque_transmission;
                });
                for (std::size_t k = 0; k < 3; ++k) light[k] += transmission * background[k];
                image.pixels[row * static_cast<std::size_t>(side) +
                             static_cast<std::size_t>(column)] = packed(light);
            }
        });
    return framed(std::move(image), f, picture, figure, legend_lines, width, height);
}

}  // namespace render
