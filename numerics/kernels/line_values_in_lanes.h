// The values of a line's points, a group of lanes at a time: line_values.cpp includes this once
// for one and two lanes and once, in a namespace of its own between ORBITA_FOUR_LANES_BEGIN and
// END, for four. It has no include guard for that reason and includes nothing itself; lane_steps.h
// comes first.

// The estimates of the points from k on, one per lane: the distance, both table indices and
// whether the indices are sure.
template <typename Doubles>
struct Estimates {
    Doubles r{}, i{}, j{};
    MaskOf<Doubles> decided{};
};

// The radial position from a product for the division, held at the last entry's, which any
// larger one gives too and which rounds to itself; the angular one from the polynomial, with the
// reciprocals of |a| shared by all lines for its division. An index is sure when its estimate
// lies farther than the estimate's error from a rounding boundary; a NaN coordinate is never sure.
template <typename Doubles>
[[gnu::always_inline]] inline Estimates<Doubles> estimates_at(const Line& line, std::size_t k) {
    Estimates<Doubles> e;
    const Doubles a = load<Doubles>(line.xs + k);
    const Doubles inverse_x = load<Doubles>(line.inverse_abs_xs + k);
    const Doubles y = splat<Doubles>(line.y);
    e.r = square_root(a * a + line.b_squared);
    const Doubles radial = smaller(e.r * line.radial_scale, splat<Doubles>(radial_last_index));
    e.i = nearest_integers(radial);
    // The angle to the nearer axis, then to the positive a axis, in angular positions.
    const Doubles x = magnitude(a);
    const auto near_a_axis = y <= x;
    // Beyond 1 only by rounding, or NaN for points that take the exact way anyway.
    const Doubles ratio = blend(near_a_axis, y * inverse_x, x * line.inverse_y);
    const Doubles t = smaller(ratio, splat<Doubles>(1.0));
    const Doubles angular = angular_position(a, line.b > 0, arctangent_position(t), near_a_axis);
    e.j = nearest_integers(angular);
    e.decided = both(magnitude(angular - e.j) < 0.5 - angular_margin,
                     magnitude(radial - e.i) < 0.5 - radial_margin);
    return e;
}

// The shown value from the indices of the lanes, the sum over the terms as function_value forms
// it.
template <Darstellung darstellung, typename Doubles>
[[gnu::always_inline]] inline Doubles value_of(const Line& line, const int* i, const int* j,
                                               Doubles r) {
    Doubles psi{};
    for (std::size_t t = 0; t < line.terms; ++t)
        psi = psi + gather<Doubles>(line.radial[t], i) *
                        gather<Doubles>(line.angular[t] + angular_steps_per_pi, j);
    return shown_value<darstellung>(psi, r);
}

// The value at the line's point k alone.
template <Darstellung darstellung>
[[gnu::always_inline]] inline double value_at(const Line& line, std::size_t k) {
    if (line.quick && line.inverse_abs_xs[k] > 0) {
        const Estimates<double> e = estimates_at<double>(line, k);
        if (e.decided) {
            const int i = static_cast<int>(e.i), j = static_cast<int>(e.j);
            return value_of<darstellung>(line, &i, &j, e.r);
        }
    }
    return function_value(*line.tables, line.xs[k], line.b);
}

// The values of count points. The points go in chunks, first their indices for the whole chunk,
// then its values: two short chains of dependent steps in place of one long one, which lets the
// processor work on more points at once. A group in which any point is not sure goes point by
// point.
template <Darstellung darstellung, typename Doubles>
[[gnu::always_inline]] inline void values_in_lanes(const Line& line, std::size_t count,
                                                   double* values) {
    constexpr std::size_t width = sizeof(Doubles) / sizeof(double);
    constexpr unsigned all_lanes = (1u << width) - 1;
    constexpr std::size_t chunk = 128;
    constexpr bool needs_r = darstellung == Darstellung::r_psi_squared ||
                             darstellung == Darstellung::r_squared_psi_squared;
    std::size_t k = 0;
    if (width > 1 && line.quick) {
        // The radial indices, and the angular ones counted from the middle entry, angle 0.
        alignas(32) int is[chunk], js[chunk];
        alignas(32) double rs[needs_r ? chunk : 1];
        bool undecided[chunk / width];
        for (; k + width <= count;) {
            const std::size_t start = k;
            const std::size_t groups = std::min(chunk, count - start) / width;
            for (std::size_t g = 0; g < groups; ++g, k += width) {
                const Estimates<Doubles> e = estimates_at<Doubles>(line, k);
                // The lanes whose a has a reciprocal: from the constructor in groups of four.
                unsigned quick_lanes;
                if constexpr (width == 4)
                    quick_lanes = line.quick_groups[k / 4];
                else
                    quick_lanes = lane_bits(load<Doubles>(line.inverse_abs_xs + k) > 0.0);
                undecided[g] = (lane_bits(e.decided) & quick_lanes) != all_lanes;
                // The indices of an undecided group are never read.
                store_integers(e.i, is + width * g);
                store_integers(e.j, js + width * g);
                if constexpr (needs_r) store(e.r, rs + width * g);
            }
            for (std::size_t g = 0; g < groups; ++g) {
                const std::size_t at = start + width * g;
                if (undecided[g]) {
                    for (std::size_t lane = at; lane < at + width; ++lane)
                        values[lane] = value_at<darstellung>(line, lane);
                    continue;
                }
                Doubles r{};
                if constexpr (needs_r) r = load<Doubles>(rs + width * g);
                store(value_of<darstellung, Doubles>(line, is + width * g, js + width * g, r),
                      values + at);
            }
        }
    }
    for (; k < count; ++k) values[k] = value_at<darstellung>(line, k);
}
