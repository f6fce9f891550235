// The colour classes of the density pictures: which of the 13 classes a value falls in under the
// range, one value at a time or many.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pictures {

// Classes 1 to 13 run from fmin to fmax; class 0 (black) is for values outside that range.
constexpr int colour_class_count = 13;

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
}  // namespace detail

}  // namespace pictures
