// The page's dot grid and its ink: dots copied cell for cell, or stamped as round needle dots.
#include "printer_emulator/page.h"

#include <cmath>
#include <numeric>

namespace printer_emulator {

namespace {

// One row of a round dot: pixels from..to (inclusive) of the row dy below the base pixel.
struct Span {
    int dy = 0;
    // Both ends are offsets from the base pixel, not positions on the sheet, so they can be
    // negative.
    int from = 0;
    int to = 0;
};

// A dot's centre lies a fraction past its base pixel that repeats with the grid position; each
// repeat has its own spans.
struct DotShape {
    int phases_x = 1;
    int phases_y = 1;
    std::vector<std::vector<Span>> spans;  // [phase_y * phases_x + phase_x]
};

double centre_of(long long cell, int ink_dpi, int grid_dpi) {
    return (static_cast<double>(cell) + 0.5) * ink_dpi / grid_dpi;
}

// Tests the pixels around one sample dot per phase, so that ink_of only has to shift ready spans.
// It needs a round dot: ink_of returns before this call when the diameter is 0.
DotShape dot_shape(const PrinterModel& model) {
    DotShape shape;
    shape.phases_x = model.grid_dpi_x / std::gcd(model.grid_dpi_x, model.ink_dpi);
    shape.phases_y = model.grid_dpi_y / std::gcd(model.grid_dpi_y, model.ink_dpi);
    const double r = model.dot_diameter_ink / 2.0;
    for (int py = 0; py < shape.phases_y; ++py) {
        for (int px = 0; px < shape.phases_x; ++px) {
            const double cx = centre_of(px, model.ink_dpi, model.grid_dpi_x);
            const double cy = centre_of(py, model.ink_dpi, model.grid_dpi_y);
            const int bx = static_cast<int>(std::floor(cx)), by = static_cast<int>(std::floor(cy));
            std::vector<Span> spans;
            // A whole diameter each way is twice the radius, so the circle fits inside the scan
            // wherever in the base pixel its centre lies.
            const int reach = model.dot_diameter_ink;
            for (int dy = -reach; dy <= reach; ++dy) {
                // Starts inside out, from past to, so the first pixel hit sets both ends and a row
                // without a hit is dropped below.
                Span span{dy, reach + 1, -reach - 1};
                for (int dx = -reach; dx <= reach; ++dx) {
                    // Distance from the pixel's centre to the dot's centre; a pixel is inked when
                    // its centre is in or on the circle. In needle phase 1, row dy = 4 has ey =
                    // 4.5, which leaves 25 - 20.25 = 4.75 for ex squared, so dx runs from -2 to 2.
                    const double ex = bx + dx + 0.5 - cx, ey = by + dy + 0.5 - cy;
                    if (ex * ex + ey * ey > r * r) continue;
                    span.from = std::min(span.from, dx);
                    span.to = std::max(span.to, dx);
                }
                if (span.from <= span.to) spans.push_back(span);
            }
            // Pushed row by row of phases, the order that the index phase_y * phases_x + phase_x
            // expects.
            shape.spans.push_back(std::move(spans));
        }
    }
    return shape;
}

// The bounds check is needed for dots at the sheet's edge: a needle dot in column 0 reaches x =
// -3, which must not land in another row's bytes.
void set_ink(InkPage& ink, int x, int y) {
    if (x < 0 || y < 0 || x >= ink.width || y >= ink.height) return;
    const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(ink.row_bytes()) +
                    static_cast<std::size_t>(x / 8);
    ink.rows[at] = static_cast<std::uint8_t>(ink.rows[at] | (0x80 >> (x % 8)));
}

// A printer whose dot fills its cell is inked at its grid's own resolution.
static_assert(laser_model.dot_diameter_ink == 0 && laser_model.ink_dpi == laser_model.grid_dpi_x &&
              laser_model.ink_dpi == laser_model.grid_dpi_y);

}  // namespace

// The sizes build on each other in the order the members are declared: bits_ needs row_bytes_,
// which needs width_. A letter sheet at 300 dpi is 2550 dots wide and takes 319 bytes a row, the
// last two bits spare.
Page::Page(Printer printer, Paper paper)
    : printer_(printer),
      paper_(paper),
      width_(pixels_across(size_of(paper).width_tenth_mm, model_of(printer).grid_dpi_x)),
      height_(pixels_across(size_of(paper).height_tenth_mm, model_of(printer).grid_dpi_y)),
      row_bytes_((width_ + 7) / 8),
      bits_(static_cast<std::size_t>(row_bytes_) * static_cast<std::size_t>(height_)) {}

// Positions stay long long until they are checked, so a far-off one is dropped rather than wrapped
// onto the sheet.
void Page::set_dot(long long x, long long y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(row_bytes_) +
                    static_cast<std::size_t>(x / 8);
    const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
    // A dot struck twice counts once, so dot_count_ stays the number of set bits.
    if ((bits_[at] & bit) != 0) return;
    bits_[at] = static_cast<std::uint8_t>(bits_[at] | bit);
    ++dot_count_;
}

bool Page::dot(long long x, long long y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(row_bytes_) +
                    static_cast<std::size_t>(x / 8);
    return (bits_[at] >> (7 - x % 8) & 1) != 0;
}

bool InkPage::ink(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(row_bytes()) +
                    static_cast<std::size_t>(x / 8);
    return (rows[at] >> (7 - x % 8) & 1) != 0;
}

InkPage blank_ink(Printer printer, Paper paper) {
    InkPage ink;
    ink.dpi = model_of(printer).ink_dpi;
    // Measured from the paper, not scaled up from the grid: A4 at 720 dpi is 5953 pixels wide,
    // while 1984 grid columns times 3 would give 5952.
    ink.width = pixels_across(size_of(paper).width_tenth_mm, ink.dpi);
    ink.height = pixels_across(size_of(paper).height_tenth_mm, ink.dpi);
    ink.rows.assign(
        static_cast<std::size_t>(ink.row_bytes()) * static_cast<std::size_t>(ink.height), 0);
    return ink;
}

InkPage ink_of(const Page& page) {
    const PrinterModel& model = model_of(page.printer());
    InkPage ink = blank_ink(page.printer(), page.paper());
    const auto grid_row_bytes = static_cast<std::size_t>((page.width() + 7) / 8);
    if (model.dot_diameter_ink == 0) {
        // The grid is the ink raster: the same rows, byte for byte.
        ink.rows = page.bits();
        return ink;
    }
    const DotShape shape = dot_shape(model);
    for (int gy = 0; gy < page.height(); ++gy) {
        const std::uint8_t* row =
            page.bits().data() + static_cast<std::size_t>(gy) * grid_row_bytes;
        for (std::size_t k = 0; k < grid_row_bytes; ++k) {
            if (row[k] == 0) continue;
            for (int b = 0; b < 8; ++b) {
                // Padding bits are never set, as set_dot refuses x past the width, so gx is always
                // a column of the sheet.
                if ((row[k] >> (7 - b) & 1) == 0) continue;
                const int gx = static_cast<int>(8 * k) + b;
                const int bx =
                    static_cast<int>(std::floor(centre_of(gx, ink.dpi, model.grid_dpi_x)));
                const int by =
                    static_cast<int>(std::floor(centre_of(gy, ink.dpi, model.grid_dpi_y)));
                const auto phase = static_cast<std::size_t>((gy % shape.phases_y) * shape.phases_x +
                                                            gx % shape.phases_x);
                for (const Span& span : shape.spans[phase])
                    for (int dx = span.from; dx <= span.to; ++dx)
                        set_ink(ink, bx + dx, by + span.dy);
            }
        }
    }
    return ink;
}

}  // namespace printer_emulator
