// The density square of any plane: ψ of a state of complex_psi.h at each pixel's point, shown as
// one of the real quantities in classes or a palette, or in phase colour.
#pragma once

#include <complex>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "numerics/complex_psi.h"
#include "numerics/plane.h"
#include "numerics/plane_tables.h"
#include "numerics/tables.h"
#include "render/palette.h"
#include "render/scene.h"

namespace render {

// What the square shows of ψ: the four quantities of the program (psi is Re ψ), Re ψ, Im ψ, or
// the phase (hue from arg ψ, brightness from |ψ|² under the range).
enum class PlaneShown : std::int8_t { psi, psi2, rpsi2, rpsi_2, re, im, phase };

// A picture of any plane: the state with its basis and charge, the plane's frame and what it shows.
struct PlaneView {
    numerics::ComplexState state;
    numerics::PlaneChoice plane;
    numerics::PlaneFrame frame;
    PlaneShown shown = PlaneShown::psi;
};

// The quantity of ψ at distance r: Re ψ for psi and re, Im ψ, |ψ|², r·|ψ|², r²·|ψ|²; |ψ|² for the
// phase, whose range is that of |ψ|².
double plane_quantity(PlaneShown shown, std::complex<double> psi, double r);

// What the pictures of one plane read ψ from: the view, the radius of its square and the plane
// tables at the detail of that many pixels across, reaching the square's corners.
// A source may give the square's ψ and r itself, row by row (each span a row's pixels), rather
// than from its tables: an animation's frames, whose pixels keep their points.
using PlaneRows =
    std::function<void(int row, std::span<std::complex<double>> psi, std::span<double> r)>;
struct PlaneSource {
    const PlaneView* view = nullptr;
    double radius = 0;
    numerics::PlaneTables tables{};
    const PlaneRows* rows = nullptr;  // none: the squares read the tables
};
PlaneSource plane_source(const PlaneView& view, double radius, int pixels_across);

// ψ from the tables at the square's points square_point(frame, a[k], b[k]), into psi[k], and the
// distances of the points from the nucleus into r[k]; all spans hold as many entries.
void plane_psi(const PlaneSource& source, std::span<const double> a, std::span<const double> b,
               std::span<std::complex<double>> psi, std::span<double> r);

// The automatic range as the menus compute it: the quantity on the 61 x 61 grid over the square
// (the pixels' coordinates a, b by repeated steps of radius/30), from 0, widened by 2 %. complex is
// set when Im ψ is not 0 there (beyond 1e-9 of the largest |ψ|), so that psi shows Re ψ only.
struct PlaneRange {
    numerics::WidenedWertebereich widened;
    bool complex = false;
};
PlaneRange plane_range(const PlaneSource& source, PlaneShown shown);
// The same scan before the widening: the smallest and largest quantity on the grid, from 0, so
// that the scans of several pictures can be joined and widened once.
struct PlaneScan {
    numerics::Wertebereich scanned;
    bool complex = false;
};
PlaneScan plane_scan(const PlaneSource& source, PlaneShown shown);

// ψ and r at the pixels of the square as plane_class_square lays it out, handed over row by row
// on the pictures' threads.
void plane_square_values(
    const PlaneSource& source, bool z_up, int columns, int rows,
    const std::function<void(int row, const std::complex<double>* psi, const double* r)>& done);

// The phase pictures' colour wheel (numerics/plane_tables.h).
using numerics::hue_rgb;

// The square of columns x rows pixels over -radius to radius, as the class grid spaces them (a
// to the right, b downward, or with z_up turned a quarter to the left), each pixel's point
// square_point(frame, a, b): in colour classes, a palette under the range, or phase colour.
Image plane_class_square(const PlaneSource& source, numerics::Wertebereich range, bool z_up,
                         int columns, int rows);
RgbImage plane_rgb_square(const PlaneSource& source, numerics::Wertebereich range, Palette palette,
                          bool z_up, int columns, int rows);

// The legend's name of the quantity in code page 437: "Psi", "Psi\xFD", ..., "Re Psi", "Im Psi",
// "arg Psi"; psi of a complex state is "Re Psi".
std::string plane_quantity_name(PlaneShown shown, bool complex);

}  // namespace render
