// The plane's square: ψ row by row on the pictures' threads, coloured by class, palette or phase.
#include "render/plane_square.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "numerics/kernels/darstellung.h"
#include "pictures/colour_classes.h"
#include "pictures/density_grid.h"
#include "pictures/worker_pool.h"
#include "render/palette_square.h"

namespace render {

namespace {

constexpr int range_grid_steps = 30;
constexpr std::size_t range_grid_points = 2 * range_grid_steps + 1;
// Im ψ below this share of the largest |ψ| is rounding, not a phase.
constexpr double complex_share = 1e-9;

// ψ and r at the pixels of each row, handed over row by row on any thread.
void plane_rows(
    const PlaneSource& source, bool z_up, int columns, int rows,
    const std::function<void(int row, const std::complex<double>* psi, const double* r)>& done) {
    square_rows(source.radius, columns, rows, z_up,
                [&](int row, std::span<const double> a, std::span<const double> b) {
                    thread_local std::vector<double> distances;
                    thread_local std::vector<std::complex<double>> values;
                    distances.resize(a.size());
                    values.resize(a.size());
                    if (source.rows)
                        (*source.rows)(row, values, distances);
                    else
                        plane_psi(source, a, b, values, distances);
                    done(row, values.data(), distances.data());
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

PlaneSource plane_source(const PlaneView& view, double radius, int pixels_across) {
    PlaneSource source{&view, radius, {}};
    const numerics::Vector3& centre = view.frame.centre;
    const double reach = std::sqrt(2 * radius * radius + centre.x * centre.x + centre.y * centre.y +
                                   centre.z * centre.z);
    source.tables = numerics::plane_tables(numerics::prepare_state(view.state),
                                           {radius, numerics::plane_table_detail(pixels_across)},
                                           reach, pictures::picture_threads());
    return source;
}

void plane_psi(const PlaneSource& source, std::span<const double> a, std::span<const double> b,
               std::span<std::complex<double>> psi, std::span<double> r) {
    // The points a group at a time, their coordinates in space kept on the stack.
    constexpr std::size_t group = 64;
    const numerics::PlaneFrame& frame = source.view->frame;
    const std::size_t count = std::min({a.size(), b.size(), psi.size(), r.size()});
    double xs[group], ys[group], zs[group];
    for (std::size_t first = 0; first < count; first += group) {
        const std::size_t size = std::min(group, count - first);
        for (std::size_t k = 0; k < size; ++k) {
            const numerics::Vector3 p = numerics::square_point(frame, a[first + k], b[first + k]);
            xs[k] = p.x, ys[k] = p.y, zs[k] = p.z;
        }
        numerics::plane_table_values(source.tables, {xs, size}, {ys, size}, {zs, size},
                                     psi.subspan(first, size), r.subspan(first, size));
    }
}

PlaneRange plane_range(const PlaneSource& source, PlaneShown shown) {
    const PlaneScan scan = plane_scan(source, shown);
    return {numerics::widen_wertebereich(scan.scanned), scan.complex};
}

PlaneScan plane_scan(const PlaneSource& source, PlaneShown shown) {
    const double extent = std::isfinite(source.radius) ? std::abs(source.radius) : 0;
    const double step = extent / range_grid_steps;
    std::vector<double> as;
    double a = -extent;
    do {
        as.push_back(a);
        a += step;
    } while (a <= extent && as.size() < range_grid_points);
    numerics::Wertebereich scanned;
    double largest = 0, largest_imaginary = 0;
    std::vector<double> bs(as.size()), distances(as.size());
    std::vector<std::complex<double>> psi(as.size());
    for (double b : as) {
        std::fill(bs.begin(), bs.end(), b);
        plane_psi(source, as, bs, psi, distances);
        for (std::size_t k = 0; k < as.size(); ++k) {
            const double value = plane_quantity(shown, psi[k], distances[k]);
            scanned.fmin = std::min(scanned.fmin, value);
            scanned.fmax = std::max(scanned.fmax, value);
            largest = std::max(largest, std::abs(psi[k]));
            largest_imaginary = std::max(largest_imaginary, std::abs(psi[k].imag()));
        }
    }
    return {scanned, largest_imaginary > complex_share * largest};
}

void plane_square_values(
    const PlaneSource& source, bool z_up, int columns, int rows,
    const std::function<void(int row, const std::complex<double>* psi, const double* r)>& done) {
    plane_rows(source, z_up, columns, rows, done);
}

Image plane_class_square(const PlaneSource& source, numerics::Wertebereich range, bool z_up,
                         int columns, int rows) {
    if (columns < 1 || rows < 1) return {};
    const PlaneShown shown = source.view->shown;
    Image image = sized_image<Image>(columns, rows);
    plane_rows(source, z_up, columns, rows,
               [&](int row, const std::complex<double>* psi, const double* r) {
                   thread_local std::vector<double> values;
                   thread_local std::vector<std::int16_t> classes;
                   values.resize(static_cast<std::size_t>(columns));
                   classes.resize(values.size());
                   for (std::size_t k = 0; k < values.size(); ++k)
                       values[k] = plane_quantity(shown, psi[k], r[k]);
                   pictures::value_classes(values.data(), values.size(), range.fmin, range.fmax,
                                           classes.data());
                   std::copy(classes.begin(), classes.end(),
                             image.colours.begin() + static_cast<std::ptrdiff_t>(row) * columns);
               });
    return image;
}

RgbImage plane_rgb_square(const PlaneSource& source, numerics::Wertebereich range, Palette palette,
                          bool z_up, int columns, int rows) {
    if (columns < 1 || rows < 1) return {};
    const PlaneShown shown = source.view->shown;
    RgbImage image = sized_image<RgbImage>(columns, rows);
    const double span = range.fmax - range.fmin;
    plane_rows(
        source, z_up, columns, rows,
        [&](int row, const std::complex<double>* psi, const double* r) {
            std::uint32_t* out =
                &image.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns)];
            const auto count = static_cast<std::size_t>(columns);
            if (shown == PlaneShown::phase) {
                thread_local std::vector<double> sectors;
                sectors.resize(count);
                numerics::phase_sectors({psi, count}, sectors);
                const double scale = span > 0 ? 1 / span : 0;
                for (std::size_t x = 0; x < count; ++x)
                    out[x] =
                        numerics::sector_rgb(sectors[x], (std::norm(psi[x]) - range.fmin) * scale);
                return;
            }
            for (std::size_t x = 0; x < count; ++x)
                out[x] = palette_rgb(
                    palette, palette_position(palette, plane_quantity(shown, psi[x], r[x]), range));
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
