// The colour classes: value_class's division, and value_classes's multiplication wherever it
// provably gives the same class, portably or four values at a time.
#include "pictures/colour_classes.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "numerics/kernels/arctangent.h"
#include "numerics/kernels/lane_width.h"
#include "numerics/kernels/lanes.h"
#include "numerics/tables.h"

#if defined(ORBITA_LANES4)
// The kernel takes four lanes, always inlined into code built for AVX2, so the warning about
// passing those without AVX (given at the end of the file) does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

// The kernels' steps, built for AVX2 like the loop below that takes them.
ORBITA_FOUR_LANES_BEGIN
namespace numerics::kernels::four_lanes_for_classes {
namespace {
#include "numerics/kernels/lane_steps.h"
}  // namespace
}  // namespace numerics::kernels::four_lanes_for_classes
ORBITA_FOUR_LANES_END
#endif

namespace pictures {

std::int16_t value_class(double value, double fmin, double fmax) {
    const double width = (fmax - fmin) / 12;
    if (width == 0) return value == fmin ? 1 : 0;
    const double position = (value - fmin) / width;
    // Rounded positions from -1 to 12 give the classes 0 to 13; the test before rounding also keeps
    // huge values and NaN away from the integer conversion.
    if (!(position > -2 && position < colour_class_count + 1)) return 0;
    const int c = static_cast<int>(numerics::nearest_integer(position)) + 1;
    return c < 0 || c > colour_class_count ? std::int16_t{0} : static_cast<std::int16_t>(c);
}

namespace {

// What value_classes needs of a range. The position from the reciprocal of W lies within 5e-16
// (relative) of value_class's, so that outside 1e-9 of a half-integer and of its limits -2 and 14
// it gives the same class.
struct ClassScale {
    static constexpr double margin = 1e-9;
    static constexpr double low = -2, high = colour_class_count + 1;
    double fmin = 0.0, fmax = 0.0, per_width = 0.0;
    bool quick = false;

    ClassScale(double range_fmin, double range_fmax) : fmin(range_fmin), fmax(range_fmax) {
        const double width = (fmax - fmin) / 12;
        per_width = 1 / width;
        quick = std::isnormal(width) && std::isnormal(per_width);
    }

    std::int16_t class_of(double value) const {
        if (quick) {
            const double position = (value - fmin) * per_width;
            if (position > low + margin && position < high - margin) {
                const double nearest = numerics::nearest_integer(position);
                if (std::fabs(position - nearest) < 0.5 - margin) {
                    const int c = static_cast<int>(nearest) + 1;
                    return c < 0 || c > colour_class_count ? std::int16_t{0}
                                                           : static_cast<std::int16_t>(c);
                }
            } else if (position < low - margin || position > high + margin) {
                return 0;
            }
        }
        return value_class(value, fmin, fmax);
    }
};

#if defined(ORBITA_LANES4)
// Built for AVX2 and taken only where the processor has it.
ORBITA_FOUR_LANES_BEGIN
// ClassScale::class_of a group of Number's values at a time, by the same IEEE operations lane by
// lane; a group in which any value lies near a limit or a half-integer, or is NaN, goes value by
// value. Returns where the groups end.
template <typename Number>
[[gnu::always_inline]] inline std::size_t classes_in_lanes(const ClassScale& scale,
                                                           const double* values, std::size_t count,
                                                           std::int16_t* classes) {
    using numerics::kernels::four_lanes_for_classes::both;
    using numerics::kernels::four_lanes_for_classes::magnitude;
    using numerics::lanes::lane_bits;
    constexpr std::size_t width = sizeof(Number) / sizeof(double);
    constexpr unsigned all_lanes = (1u << width) - 1;
    const Number zero{};
    std::size_t n = 0;
    for (; scale.quick && n + width <= count; n += width) {
        Number value;
        std::memcpy(&value, values + n, sizeof value);
        const Number position = (value - scale.fmin) * scale.per_width;
        const Number nearest = numerics::lanes::nearest_integers(position);
        const auto rounded = both(both(position > ClassScale::low + ClassScale::margin,
                                       position < ClassScale::high - ClassScale::margin),
                                  magnitude(position - nearest) < 0.5 - ClassScale::margin);
        const auto outside_low = position < ClassScale::low - ClassScale::margin;
        const auto outside_high = position > ClassScale::high + ClassScale::margin;
        if ((lane_bits(rounded) | lane_bits(outside_low) | lane_bits(outside_high)) != all_lanes) {
            for (std::size_t lane = 0; lane < width; ++lane)
                classes[n + lane] = scale.class_of(values[n + lane]);
            continue;
        }
        const Number c = nearest + 1.0;
        const auto shown = both(rounded, both(c >= 0.0, c <= double{colour_class_count}));
        numerics::lanes::store_shorts(shown ? c : zero, classes + n);
    }
    return n;
}

void classes_four_at_a_time(const ClassScale& scale, const double* values, std::size_t count,
                            std::int16_t* classes) {
    std::size_t n = classes_in_lanes<numerics::lanes::Doubles4>(scale, values, count, classes);
    for (; n < count; ++n) classes[n] = scale.class_of(values[n]);
}
ORBITA_FOUR_LANES_END
#endif

}  // namespace

namespace detail {

void value_classes_portable(const double* values, std::size_t count, double fmin, double fmax,
                            std::int16_t* classes) {
    const ClassScale scale(fmin, fmax);
    for (std::size_t n = 0; n < count; ++n) classes[n] = scale.class_of(values[n]);
}

bool value_classes_avx2(const double* values, std::size_t count, double fmin, double fmax,
                        std::int16_t* classes) {
#if defined(ORBITA_LANES4)
    if (numerics::kernels::widest_lane_width() != numerics::kernels::LaneWidth::four) return false;
    classes_four_at_a_time(ClassScale(fmin, fmax), values, count, classes);
    return true;
#else
    (void)values, (void)count, (void)fmin, (void)fmax, (void)classes;
    return false;
#endif
}

}  // namespace detail

void value_classes(const double* values, std::size_t count, double fmin, double fmax,
                   std::int16_t* classes) {
    if (numerics::kernels::lane_width() != numerics::kernels::LaneWidth::four ||
        !detail::value_classes_avx2(values, count, fmin, fmax, classes))
        detail::value_classes_portable(values, count, fmin, fmax, classes);
}

}  // namespace pictures
