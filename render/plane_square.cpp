// The plane's square: ψ row by row on the pictures' threads, coloured by class, palette or phase.
#include "render/plane_square.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "numerics/kernels/darstellung.h"
#include "pictures/colour_classes.h"
#include "pictures/density_grid.h"
#include "pictures/worker_pool.h"

namespace render {

namespace {

constexpr int range_grid_steps = 30;
constexpr std::size_t range_grid_points = 2 * range_grid_steps + 1;
// Im ψ below this share of the largest |ψ| is rounding, not a phase.
constexpr double complex_share = 1e-9;

using pictures::grid_coordinate;

double length(const numerics::Vector3& p) {
    return std::sqrt((p.x * p.x + p.y * p.y) + p.z * p.z);
}

// ψ and r at the pixels of each row, handed over row by row on any thread.
void plane_rows(
    const PlaneView& view, double radius, bool z_up, int columns, int rows,
    const std::function<void(int row, const std::complex<double>* psi, const double* r)>& done) {
    const numerics::PreparedState state = numerics::prepare_state(view.state);
    pictures::parallel_for(
        pictures::picture_cores(), static_cast<std::size_t>(rows), [&](std::size_t row) {
            const int r = static_cast<int>(row);
            thread_local std::vector<double> xs, ys, zs, distances;
            thread_local std::vector<std::complex<double>> values;
            const auto count = static_cast<std::size_t>(columns);
            xs.resize(count), ys.resize(count), zs.resize(count), distances.resize(count);
            values.resize(count);
            for (int column = 0; column < columns; ++column) {
                const double across = grid_coordinate(radius, column, columns);
                const double down = z_up ? grid_coordinate(radius, rows - 1 - r, rows)
                                         : grid_coordinate(radius, r, rows);
                const numerics::Vector3 p = z_up ? numerics::square_point(view.frame, down, across)
                                                 : numerics::square_point(view.frame, across, down);
                const auto k = static_cast<std::size_t>(column);
                xs[k] = p.x, ys[k] = p.y, zs[k] = p.z, distances[k] = length(p);
            }
            numerics::state_values(state, xs, ys, zs, values);
            done(r, values.data(), distances.data());
        });
}

}  // namespace

double plane_quantity(PlaneShown shown, std::complex<double> psi, double r) {
    const double abs2 = std::norm(psi);
    switch (shown) {
        case PlaneShown::psi:
        case PlaneShown::re:
            return psi.real();
        case PlaneShown::im:
            return psi.imag();
        case PlaneShown::psi2:
        case PlaneShown::phase:
            return abs2;
        case PlaneShown::rpsi2:
            return r * abs2;
        case PlaneShown::rpsi_2:
            return (r * std::abs(psi)) * (r * std::abs(psi));
    }
    return 0;
}

PlaneRange plane_range(const numerics::PreparedState& state, const numerics::PlaneFrame& frame,
                       double radius, PlaneShown shown) {
    const double extent = std::isfinite(radius) ? std::abs(radius) : 0;
    const double step = extent / range_grid_steps;
    std::vector<double> as;
    double a = -extent;
    do {
        as.push_back(a);
        a += step;
    } while (a <= extent && as.size() < range_grid_points);
    numerics::Wertebereich scanned;
    double largest = 0, largest_imaginary = 0;
    for (double b : as)
        for (double s : as) {
            const numerics::Vector3 p = numerics::square_point(frame, s, b);
            const std::complex<double> psi = numerics::state_value(state, p.x, p.y, p.z);
            const double value = plane_quantity(shown, psi, length(p));
            scanned.fmin = std::min(scanned.fmin, value);
            scanned.fmax = std::max(scanned.fmax, value);
            largest = std::max(largest, std::abs(psi));
            largest_imaginary = std::max(largest_imaginary, std::abs(psi.imag()));
        }
    return {numerics::widen_wertebereich(scanned), largest_imaginary > complex_share * largest};
}

std::uint32_t hue_rgb(double angle, double brightness) {
    const double turn = 2 * std::numbers::pi;
    double h = std::fmod(angle, turn);
    if (h < 0) h += turn;
    const double sector = h / (turn / 6);
    const int i = std::min(5, static_cast<int>(sector));
    const double f = sector - i;
    std::array<double, 3> rgb{};
    switch (i) {
        case 0:
            rgb = {1, f, 0};
            break;
        case 1:
            rgb = {1 - f, 1, 0};
            break;
        case 2:
            rgb = {0, 1, f};
            break;
        case 3:
            rgb = {0, 1 - f, 1};
            break;
        case 4:
            rgb = {f, 0, 1};
            break;
        default:
            rgb = {1, 0, 1 - f};
            break;
    }
    const double v = std::clamp(brightness, 0.0, 1.0);
    auto channel = [v](double c) { return static_cast<std::uint32_t>(std::lround(255 * c * v)); };
    return channel(rgb[0]) << 16 | channel(rgb[1]) << 8 | channel(rgb[2]);
}

Image plane_class_square(const PlaneView& view, double radius, numerics::Wertebereich range,
                         bool z_up, int columns, int rows) {
    if (columns < 1 || rows < 1) return {};
    Image image = sized_image<Image>(columns, rows);
    plane_rows(view, radius, z_up, columns, rows,
               [&](int row, const std::complex<double>* psi, const double* r) {
                   thread_local std::vector<double> values;
                   thread_local std::vector<std::int16_t> classes;
                   values.resize(static_cast<std::size_t>(columns));
                   classes.resize(values.size());
                   for (std::size_t k = 0; k < values.size(); ++k)
                       values[k] = plane_quantity(view.shown, psi[k], r[k]);
                   pictures::value_classes(values.data(), values.size(), range.fmin, range.fmax,
                                           classes.data());
                   std::copy(classes.begin(), classes.end(),
                             image.colours.begin() + static_cast<std::ptrdiff_t>(row) * columns);
               });
    return image;
}

RgbImage plane_rgb_square(const PlaneView& view, double radius, numerics::Wertebereich range,
                          Palette palette, bool z_up, int columns, int rows) {
    if (columns < 1 || rows < 1) return {};
    RgbImage image = sized_image<RgbImage>(columns, rows);
    const double span = range.fmax - range.fmin;
    plane_rows(
        view, radius, z_up, columns, rows,
        [&](int row, const std::complex<double>* psi, const double* r) {
            std::uint32_t* out =
                &image.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns)];
            for (int x = 0; x < columns; ++x) {
                const double value = plane_quantity(view.shown, psi[x], r[x]);
                out[x] = view.shown == PlaneShown::phase
                             ? hue_rgb(std::arg(psi[x]), span > 0 ? (value - range.fmin) / span : 0)
                             : palette_rgb(palette, palette_position(palette, value, range));
            }
        });
    return image;
}

std::string plane_quantity_name(PlaneShown shown, bool complex) {
    switch (shown) {
        case PlaneShown::psi:
            return complex ? "Re Psi" : "Psi";
        case PlaneShown::psi2:
            return "|Psi|\xFD";
        case PlaneShown::rpsi2:
            return "r\xF9|Psi|\xFD";
        case PlaneShown::rpsi_2:
            return "r\xFD\xF9|Psi|\xFD";
        case PlaneShown::re:
            return "Re Psi";
        case PlaneShown::im:
            return "Im Psi";
        case PlaneShown::phase:
            return "arg Psi";
    }
    return {};
}

}  // namespace render
