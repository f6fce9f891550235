// Doubles side by side in one register, for the loops that select between doubles, which the
// compiler will not run several points at a time on its own under strict IEEE arithmetic. Every
// lane goes through the same IEEE operations as a lone double would, so its results are the same.
#pragma once

#include <cmath>
#include <cstddef>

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

}  // namespace numerics::lanes
