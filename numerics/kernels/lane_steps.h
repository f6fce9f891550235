// The steps the kernels are made of, for one double or a vector of them: plain arithmetic and
// selections, the arc-tangent polynomial and the Darstellung formula. A kernel file includes this
// before each kernel body, once for one and two lanes and once between ORBITA_FOUR_LANES_BEGIN and
// END, so that the four-lane steps are built for AVX2 like the kernels that call them. It has no
// include guard for that reason and includes nothing itself; numerics/kernels/lanes.h, <cstring>
// and <type_traits> come first.

using lanes::gather;
using lanes::lane_bits;
using lanes::larger;
using lanes::nearest_integers;
using lanes::smaller;
using lanes::square_root;
using lanes::store_integers;

// The lanes' true and false: bool for one double.
template <typename Number>
using MaskOf = decltype(Number{} < Number{});

// Count doubles from at, and back.
template <typename Number>
[[gnu::always_inline]] inline Number load(const double* at) {
    Number x;
    std::memcpy(&x, at, sizeof x);
    return x;
}
template <typename Number>
[[gnu::always_inline]] inline void store(Number x, double* at) {
    std::memcpy(at, &x, sizeof x);
}
// x in every lane.
template <typename Number>
[[gnu::always_inline]] inline Number splat(double x) {
    if constexpr (std::is_same_v<Number, double>) {
        return x;
    } else {
        Number all{};
        for (std::size_t at = 0; at < sizeof(Number) / sizeof(double); ++at) all[at] = x;
        return all;
    }
}
template <typename Number>
[[gnu::always_inline]] inline Number magnitude(Number x) {
    if constexpr (std::is_same_v<Number, double>) {
        return std::fabs(x);
    } else {
        using Mask = MaskOf<Number>;
        return reinterpret_cast<Number>(reinterpret_cast<Mask>(x) & 0x7FFF'FFFF'FFFF'FFFF);
    }
}
template <typename Mask>
[[gnu::always_inline]] inline Mask both(Mask a, Mask b) {
    if constexpr (std::is_same_v<Mask, bool>)
        return a && b;
    else
        return a & b;
}
template <typename Mask>
[[gnu::always_inline]] inline Mask either(Mask a, Mask b) {
    if constexpr (std::is_same_v<Mask, bool>)
        return a || b;
    else
        return a | b;
}
// yes where the mask holds, no elsewhere: as a choice of vectors, which with AVX is one blend
// instruction.
template <typename Number>
[[gnu::always_inline]] inline Number blend(MaskOf<Number> mask, Number yes, Number no) {
    return mask ? yes : no;
}

// The angular position 1440·atan(t)/π for 0 <= t <= 1, by the fit of arctangent_coefficients as
// t·P(t²), its terms paired as c0 + c1·u + (c2 + c3·u)·u² + (c4 + c5·u + c6·u²)·u⁴ in u = t², which
// needs fewer steps one after the other than Horner's rule.
template <typename Number>
[[gnu::always_inline]] inline Number arctangent_position(Number t) {
    constexpr auto& c = kernels::arctangent_coefficients;
    const Number u = t * t;
    const Number u2 = u * u;
    const Number u4 = u2 * u2;
    const Number low = (c[0] + c[1] * u) + (c[2] + c[3] * u) * u2;
    const Number high = (c[4] + c[5] * u) + c[6] * u2;
    return t * (low + high * u4);
}

// The angular position of the point (a, b) off both axes, from arctangent = arctangent_position(t)
// with t the smaller of |a| and |b| over the larger; near_a_axis holds where |b| <= |a|.
// b_positive is a mask, or one bool for a line of points that share b.
template <typename Number, typename BPositive>
[[gnu::always_inline]] inline Number angular_position(Number a, BPositive b_positive,
                                                      Number arctangent,
                                                      MaskOf<Number> near_a_axis) {
    constexpr double half_turn = angular_steps_per_pi, quarter_turn = angular_steps_per_pi / 2;
    const Number phi = blend<Number>(near_a_axis, arctangent, quarter_turn - arctangent);
    const MaskOf<Number> a_positive = a > 0.0;
    const Number upper = blend<Number>(a_positive, phi, half_turn - phi);
    const Number lower = blend<Number>(a_positive, -phi, phi - half_turn);
    if constexpr (std::is_same_v<BPositive, bool>)
        return b_positive ? upper : lower;
    else
        return blend<Number>(b_positive, upper, lower);
}

// The shown quantity from ψ, the sum over the terms, and the distance r: ψ, ψ², r·ψ² or (r·ψ)²,
// in these operations.
template <Darstellung darstellung, typename Number>
[[gnu::always_inline]] inline Number shown_value(Number psi, Number r) {
    if constexpr (darstellung == Darstellung::psi_squared) return psi * psi;
    if constexpr (darstellung == Darstellung::r_psi_squared) return r * (psi * psi);
    if constexpr (darstellung == Darstellung::r_squared_psi_squared) return (r * psi) * (r * psi);
    (void)r;
    return psi;
}
