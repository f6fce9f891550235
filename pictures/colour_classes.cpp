// The colour classes: value_class's division, and value_classes's multiplication wherever it
// provably gives the same class, portably or four values at a time.
#include "pictures/colour_classes.h"

#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "numerics/kernels/lane_width.h"
#include "numerics/tables.h"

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

#if defined(__x86_64__)
// ClassScale::class_of four values at a time, by the same IEEE operations lane by lane; a group
// of four in which any value lies near a limit or a half-integer, or is NaN, goes value by value.
__attribute__((target("avx2"))) void classes_four_at_a_time(const ClassScale& scale,
                                                            const double* values, std::size_t count,
                                                            std::int16_t* classes) {
    const __m256d fmin = _mm256_set1_pd(scale.fmin), per_width = _mm256_set1_pd(scale.per_width);
    const __m256d shift = _mm256_set1_pd(6755399441055744.0);  // nearest_integer's
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d low_inside = _mm256_set1_pd(ClassScale::low + ClassScale::margin);
    const __m256d high_inside = _mm256_set1_pd(ClassScale::high - ClassScale::margin);
    const __m256d low_outside = _mm256_set1_pd(ClassScale::low - ClassScale::margin);
    const __m256d high_outside = _mm256_set1_pd(ClassScale::high + ClassScale::margin);
    const __m256d inside_half = _mm256_set1_pd(0.5 - ClassScale::margin);
    const __m256d one = _mm256_set1_pd(1.0), none = _mm256_setzero_pd();
    const __m256d last_class = _mm256_set1_pd(colour_class_count);
    std::size_t n = 0;
    for (; scale.quick && n + 4 <= count; n += 4) {
        const __m256d position =
            _mm256_mul_pd(_mm256_sub_pd(_mm256_loadu_pd(values + n), fmin), per_width);
        const __m256d nearest = _mm256_sub_pd(_mm256_add_pd(position, shift), shift);
        __m256d rounded = _mm256_and_pd(_mm256_cmp_pd(position, low_inside, _CMP_GT_OQ),
                                        _mm256_cmp_pd(position, high_inside, _CMP_LT_OQ));
        rounded = _mm256_and_pd(
            rounded, _mm256_cmp_pd(_mm256_andnot_pd(sign, _mm256_sub_pd(position, nearest)),
                                   inside_half, _CMP_LT_OQ));
        const __m256d outside = _mm256_or_pd(_mm256_cmp_pd(position, low_outside, _CMP_LT_OQ),
                                             _mm256_cmp_pd(position, high_outside, _CMP_GT_OQ));
        if (_mm256_movemask_pd(_mm256_or_pd(rounded, outside)) != 0xF) {
            for (std::size_t lane = 0; lane < 4; ++lane)
                classes[n + lane] = scale.class_of(values[n + lane]);
            continue;
        }
        const __m256d c = _mm256_add_pd(nearest, one);
        const __m256d shown =
            _mm256_and_pd(rounded, _mm256_and_pd(_mm256_cmp_pd(c, none, _CMP_GE_OQ),
                                                 _mm256_cmp_pd(c, last_class, _CMP_LE_OQ)));
        const __m128i c32 = _mm256_cvttpd_epi32(_mm256_and_pd(shown, c));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(classes + n), _mm_packs_epi32(c32, c32));
    }
    for (; n < count; ++n) classes[n] = scale.class_of(values[n]);
}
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
#if defined(__x86_64__)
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
