// Doubles side by side in one register, for the loops that select between doubles, which the
// compiler will not run several points at a time on its own under strict IEEE arithmetic. Every
// lane goes through the same IEEE operations as a lone double would, so its results are the same.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace numerics::lanes {

// One point alone, as the loops take the points left over.
inline double magnitude(double x) {
    return std::fabs(x);
}
inline bool both(bool a, bool b) {
    return a && b;
}
// a where the mask holds, b elsewhere.
inline double select(bool mask, double a, double b) {
    return mask ? a : b;
}
inline double lane(double d, std::size_t) {
    return d;
}
inline bool lane(bool m, std::size_t) {
    return m;
}

#if defined(__GNUC__)
// Two doubles, one SSE2 register; wider vectors would change the calling convention without AVX.
using Doubles = double __attribute__((vector_size(16)));
using Mask = decltype(Doubles{} < Doubles{});

inline Doubles magnitude(Doubles x) {
    return reinterpret_cast<Doubles>(reinterpret_cast<Mask>(x) & 0x7FFF'FFFF'FFFF'FFFF);
}
inline Mask both(Mask a, Mask b) {
    return a & b;
}
inline Doubles select(Mask mask, Doubles a, Doubles b) {
    return reinterpret_cast<Doubles>((mask & reinterpret_cast<Mask>(a)) |
                                     (~mask & reinterpret_cast<Mask>(b)));
}
inline double lane(Doubles d, std::size_t at) {
    return d[at];
}
inline bool lane(Mask m, std::size_t at) {
    return m[at] != 0;
}
#else
// Without vector types a lane is a lone double.
using Doubles = double;
using Mask = bool;
#endif

constexpr std::size_t width = sizeof(Doubles) / sizeof(double);

#if defined(__GNUC__) && defined(__x86_64__)
// Four doubles, one AVX register, for the loops compiled for AVX2 alone and chosen at run time.
// Their helpers are always inlined into those loops, so no call ever passes the vectors between
// code with AVX and code without it, where the calling convention differs.
#define ORBITA_LANES4 1
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
using Doubles4 = double __attribute__((vector_size(32)));
using Mask4 = decltype(Doubles4{} < Doubles4{});
constexpr std::size_t width4 = sizeof(Doubles4) / sizeof(double);

[[gnu::always_inline]] inline Doubles4 magnitude(Doubles4 x) {
    return reinterpret_cast<Doubles4>(reinterpret_cast<Mask4>(x) & 0x7FFF'FFFF'FFFF'FFFF);
}
[[gnu::always_inline]] inline Mask4 both(Mask4 a, Mask4 b) {
    return a & b;
}
[[gnu::always_inline]] inline Doubles4 select(Mask4 mask, Doubles4 a, Doubles4 b) {
    return reinterpret_cast<Doubles4>((mask & reinterpret_cast<Mask4>(a)) |
                                      (~mask & reinterpret_cast<Mask4>(b)));
}
[[gnu::always_inline]] inline double lane(Doubles4 d, std::size_t at) {
    return d[at];
}
[[gnu::always_inline]] inline bool lane(Mask4 m, std::size_t at) {
    return m[at] != 0;
}
#pragma GCC diagnostic pop

#endif

// What the kernels need beyond plain vector arithmetic, for one double, two lanes and four: the
// only place that names processor instructions. The four-lane forms are compiled for AVX2 and
// serve the kernels built inside ORBITA_FOUR_LANES_BEGIN ... END.

// The templates take four lanes too, always inlined into code built for AVX2, so the warning
// about passing those without AVX does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
[[gnu::always_inline]] inline double square_root(double x) {
    return std::sqrt(x);
}
// a < b ? a : b and a > b ? a : b, lane by lane, as the minimum and maximum instructions answer.
[[gnu::always_inline]] inline double smaller(double a, double b) {
    return a < b ? a : b;
}
[[gnu::always_inline]] inline double larger(double a, double b) {
    return a > b ? a : b;
}
// The nearest integer, ties to even, for |x| below 2^51: adding 1.5·2^52 leaves no bits below the
// units, so the sum is rounded there.
[[gnu::always_inline]] inline double nearest_integers(double x) {
    constexpr double shift = 6755399441055744.0;
    return (x + shift) - shift;
}
// A bit for each lane whose mask holds, the first the lowest.
[[gnu::always_inline]] inline unsigned lane_bits(bool m) {
    return m ? 1u : 0u;
}
// The whole numbers of the lanes as ints side by side.
[[gnu::always_inline]] inline void store_integers(double x, int* at) {
    *at = static_cast<int>(x);
}
// The whole numbers of the lanes, which lie within the range of int16_t, as int16_ts side by side.
[[gnu::always_inline]] inline void store_shorts(double x, std::int16_t* at) {
    *at = static_cast<std::int16_t>(static_cast<int>(x));
}
// The entries of a table at the lanes' indices.
template <typename Number, typename Entry>
[[gnu::always_inline]] inline Number gather(const Entry* from, const int* at) {
    if constexpr (sizeof(Number) == sizeof(double)) {
        return static_cast<double>(from[*at]);
    } else {
        Number entries{};
        for (std::size_t lane = 0; lane < sizeof(Number) / sizeof(double); ++lane)
            entries[lane] = static_cast<double>(from[at[lane]]);
        return entries;
    }
}
#pragma GCC diagnostic pop

#if defined(__GNUC__)
[[gnu::always_inline]] inline Doubles square_root(Doubles x) {
#if defined(__x86_64__)
    return _mm_sqrt_pd(x);
#elif defined(__wasm_simd128__)
    return reinterpret_cast<Doubles>(wasm_f64x2_sqrt(reinterpret_cast<v128_t>(x)));
#else
    return Doubles{std::sqrt(x[0]), std::sqrt(x[1])};
#endif
}
[[gnu::always_inline]] inline Doubles smaller(Doubles a, Doubles b) {
    return select(a < b, a, b);
}
[[gnu::always_inline]] inline Doubles larger(Doubles a, Doubles b) {
    return select(a > b, a, b);
}
[[gnu::always_inline]] inline Doubles nearest_integers(Doubles x) {
    constexpr double shift = 6755399441055744.0;
    return (x + shift) - shift;
}
[[gnu::always_inline]] inline unsigned lane_bits(Mask m) {
    return (m[0] != 0 ? 1u : 0u) | (m[1] != 0 ? 2u : 0u);
}
// The conversion instructions, which give some integer for NaN too, as the lanes of a group that
// is not sure may hold.
[[gnu::always_inline]] inline void store_integers(Doubles x, int* at) {
#if defined(__x86_64__)
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_cvttpd_epi32(x));
#elif defined(__wasm_simd128__)
    wasm_v128_store64_lane(at, wasm_i32x4_trunc_sat_f64x2_zero(reinterpret_cast<v128_t>(x)), 0);
#else
    using Ints = int __attribute__((vector_size(2 * sizeof(int))));
    const Ints ints = __builtin_convertvector(x, Ints);
    std::memcpy(at, &ints, sizeof ints);
#endif
}
// Converted as whole vectors, which is one instruction each.
[[gnu::always_inline]] inline void store_shorts(Doubles x, std::int16_t* at) {
    using Ints = int __attribute__((vector_size(2 * sizeof(int))));
    using Shorts = std::int16_t __attribute__((vector_size(2 * sizeof(std::int16_t))));
    const Shorts shorts = __builtin_convertvector(__builtin_convertvector(x, Ints), Shorts);
    std::memcpy(at, &shorts, sizeof shorts);
}
#endif

#if defined(ORBITA_LANES4)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#define ORBITA_AVX2 [[gnu::always_inline]] __attribute__((target("avx2"))) inline
ORBITA_AVX2 Doubles4 square_root(Doubles4 x) {
    return _mm256_sqrt_pd(x);
}
ORBITA_AVX2 Doubles4 smaller(Doubles4 a, Doubles4 b) {
    return _mm256_min_pd(a, b);
}
ORBITA_AVX2 Doubles4 larger(Doubles4 a, Doubles4 b) {
    return _mm256_max_pd(a, b);
}
// The rounding instruction, which gives nearest_integers' integers for |x| below 2^51 in one step.
ORBITA_AVX2 Doubles4 nearest_integers(Doubles4 x) {
    return _mm256_round_pd(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}
ORBITA_AVX2 unsigned lane_bits(Mask4 m) {
    return static_cast<unsigned>(_mm256_movemask_pd(reinterpret_cast<__m256d>(m)));
}
ORBITA_AVX2 void store_integers(Doubles4 x, int* at) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm256_cvttpd_epi32(x));
}
ORBITA_AVX2 void store_shorts(Doubles4 x, std::int16_t* at) {
    const __m128i ints = _mm256_cvttpd_epi32(x);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_packs_epi32(ints, ints));
}
// Single loads, which this processor family runs faster than a gather instruction.
template <>
ORBITA_AVX2 Doubles4 gather<Doubles4, float>(const float* from, const int* at) {
    return _mm256_cvtps_pd(_mm_set_ps(from[at[3]], from[at[2]], from[at[1]], from[at[0]]));
}
template <>
ORBITA_AVX2 Doubles4 gather<Doubles4, double>(const double* from, const int* at) {
    return _mm256_set_pd(from[at[3]], from[at[2]], from[at[1]], from[at[0]]);
}
#undef ORBITA_AVX2
#pragma GCC diagnostic pop

// The kernels between these two are built for AVX2; a file includes a kernel's header once
// outside them for one and two lanes and once inside, in a namespace of its own, for four.
#if defined(__clang__)
#define ORBITA_FOUR_LANES_BEGIN \
    _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define ORBITA_FOUR_LANES_END _Pragma("clang attribute pop")
#else
#define ORBITA_FOUR_LANES_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define ORBITA_FOUR_LANES_END _Pragma("GCC pop_options")
#endif
#endif

}  // namespace numerics::lanes
