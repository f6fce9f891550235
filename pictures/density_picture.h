// The two-dimensional density picture: the shown quantity over the picture square as colour
// classes, drawn coarse to fine, with its legend and the quantum numbers of term 1.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "graphics/world.h"
#include "numerics/tables.h"
#include "numerics/zustand.h"

namespace pictures {

// Classes 1 to 13 run from fmin to fmax; class 0 (black) is for values outside that range.
constexpr int colour_class_count = 13;

// Counts the points whose class the picture has computed, so that tests can see that the
// refinement evaluates every pixel once; nothing else reads it.
struct DensityStatistics {
    std::uint64_t evaluations = 0;
};

extern DensityStatistics density_statistics;

// Draws the legend with the tables' Darstellung, then the picture square of the radius block by
// block from the tables under the range, from blocks of 512 pixels down to single pixels, and the
// axes. A waiting key stops the refinement at the start of a level or of a column and is
// discarded at the end; the world window is the identity again afterwards. A radius that gives the
// square no extent on the screen (0, or too small or large to map) leaves the square black and
// draws no axes; fmin equal to fmax shows the values equal to fmin in class 1 and all others black.
// Threads (0 for one per core it may use) compute the levels' classes ahead of the painting; the
// picture and where a key stops it do not depend on their number.
void draw_density_picture(const numerics::FunctionTables& tables, double radius,
                          numerics::Wertebereich range, unsigned threads = 0);

// The device pixels of the open screen that draw_density_picture paints as the square of the
// radius; nothing when the radius gives the square no extent. The world window is the identity
// afterwards.
std::optional<graphics::PixelRectangle> density_square_pixels(double radius);

// The pictures' threads (0 for one per core it may use) as a ParallelFor, for compute_tables.
numerics::ParallelFor picture_threads(unsigned threads = 0);

// The scale bar of one scale_tick_step, fmin and fmax, the name of the Darstellung and the 13
// colour boxes, in base coordinates (the world window must be the identity).
void draw_density_legend(double radius, numerics::Wertebereich range,
                         numerics::Darstellung darstellung);

// The class of function_value(tables, a, b) under the range.
std::int16_t colour_class(const numerics::FunctionTables& tables, numerics::Wertebereich range,
                          double a, double b);

// The class of a value: the nearest integer (ties to even) to (value - fmin) / W plus 1, with
// W = (fmax - fmin) / 12, or 0 when that lies outside 0 to 13 or is undefined. With fmin equal to
// fmax (W = 0) a value equal to fmin is class 1 and every other value class 0.
std::int16_t value_class(double value, double fmin, double fmax);

// value_class of each of count values, into classes: the same classes, with a multiplication in
// place of the division wherever that provably changes none.
void value_classes(const double* values, std::size_t count, double fmin, double fmax,
                   std::int16_t* classes);

namespace detail {
// The two ways value_classes takes, which give the same classes: a portable loop, and four values
// at a time in 256-bit vectors, which computes nothing and returns false where the processor or
// the build has no AVX2.
void value_classes_portable(const double* values, std::size_t count, double fmin, double fmax,
                            std::int16_t* classes);
bool value_classes_avx2(const double* values, std::size_t count, double fmin, double fmax,
                        std::int16_t* classes);

// How long a thread waits for a column another thread claimed before it computes that column as
// well, which gives the same classes; 0 makes every wait compute. It returns the time it replaces.
std::chrono::microseconds set_column_patience(std::chrono::microseconds patience);
}  // namespace detail

// "n =", "l =" and "m =" with the quantum numbers of the term (term 1 of the list), beside the
// legend.
void draw_quantum_numbers(const numerics::Zustand& term);

}  // namespace pictures
