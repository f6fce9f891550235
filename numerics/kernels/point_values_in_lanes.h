// The function values of points (a, b), a group of lanes at a time: tables.cpp includes this once
// for one and two lanes and once, in a namespace of its own between ORBITA_FOUR_LANES_BEGIN and
// END, for four. It has no include guard for that reason and includes nothing itself; lane_steps.h
// comes first.

// The distances and table indices of the points, one per lane, and where both indices are sure.
template <typename Doubles>
struct PointEstimates {
    Doubles r{}, i{}, j{};
    MaskOf<Doubles> known{};
};

// The radial index from the reciprocal of the extent: within 5e-16 (relative) of radial_index's
// position, two roundings against two, so outside 1e-9 of a half-integer and of the last entry it
// rounds to the same index. The angular entry nearest the polynomial's guess: sure when the point
// lies inside its two boundaries by a margin of 1e-8 entries, which is far more than polar_angle
// and the scaling can be off (a few 1e-16 in the angle); the point's side of a boundary is the
// sign of b·cos φ - a·sin φ = r·sin(θ - φ), computed within 5e-16·(|a| + |b|). Points near a
// boundary, on an axis, or too small or large for that bound are not sure. The guessed entry has
// the sign of b, which keeps the half-width end entries ±1440 apart.
template <typename Doubles>
[[gnu::always_inline]] inline PointEstimates<Doubles> point_estimates(const TableReader& reader,
                                                                      Doubles a, Doubles b) {
    constexpr std::size_t width = sizeof(Doubles) / sizeof(double);
    PointEstimates<Doubles> e;
    e.r = square_root(a * a + b * b);
    const Doubles x = magnitude(a), y = magnitude(b);
    const Doubles t = smaller(x, y) / larger(x, y);
    const Doubles guess = angular_position(a, b > 0.0, arctangent_position(t), y <= x);
    // The radial index's two quick answers.
    constexpr double margin = quick_radial_margin;
    const Doubles position = e.r * reader.per_extent;
    const Doubles nearest = nearest_integers(position);
    const auto at_last = position > radial_last_index + margin;
    const auto rounded =
        both(position < radial_last_index - margin, magnitude(position - nearest) < 0.5 - margin);
    e.i = blend(at_last, splat<Doubles>(radial_last_index), nearest);
    // The clamp keeps every lane's entries inside the table.
    const Doubles size = x + y;
    e.j = smaller(larger(nearest_integers(guess), splat<Doubles>(-1.0 * angular_steps_per_pi)),
                  splat<Doubles>(1.0 * angular_steps_per_pi)) +
          1.0 * angular_steps_per_pi;
    alignas(32) int j[width], j_next[width];
    store_integers(e.j, j);
    for (std::size_t lane = 0; lane < width; ++lane) j_next[lane] = j[lane] + 1;
    const double* cos_phi = reader.boundaries.cos_phi.data();
    const double* sin_phi = reader.boundaries.sin_phi.data();
    const Doubles bound = angular_side_margin * size;
    const Doubles below = b * gather<Doubles>(cos_phi, j) - a * gather<Doubles>(sin_phi, j);
    const Doubles above =
        b * gather<Doubles>(cos_phi, j_next) - a * gather<Doubles>(sin_phi, j_next);
    auto known = both(a != 0.0, b != 0.0);
    known = both(known, both(size > smallest_side_size, size < largest_side_size));
    known = both(known, both(below > bound, above < -bound));
    e.known = both(known, either(at_last, rounded));
    return e;
}

// The shown value from the indices of the lanes, the sum over the terms as function_value forms
// it.
template <Darstellung darstellung, typename Doubles>
[[gnu::always_inline]] inline Doubles point_value_of(const TableReader& reader, const int* i,
                                                     const int* j, Doubles r) {
    Doubles psi{};
    for (std::size_t k = 0; k < reader.count; ++k)
        psi = psi + gather<Doubles>(reader.radial[k], i) * gather<Doubles>(reader.angular[k], j);
    return shown_value<darstellung>(psi, r);
}

// The value at one point: by the quick indices where both are sure, else by the exact ones; 0
// for a point with a NaN coordinate.
template <Darstellung darstellung>
[[gnu::always_inline]] inline double point_value_at(const TableReader& reader, double a, double b) {
    const PointEstimates<double> e = point_estimates<double>(reader, a, b);
    if (reader.per_extent > 0.0 && e.known) {
        const int i = static_cast<int>(e.i), j = static_cast<int>(e.j);
        return point_value_of<darstellung>(reader, &i, &j, e.r);
    }
    if (std::isnan(a) || std::isnan(b)) return 0.0;
    return shown_value<darstellung>(reader.exact_psi(a, b, e.r), e.r);
}

// The values of count points; a group in which any point is not sure goes point by point.
template <Darstellung darstellung, typename Doubles>
[[gnu::always_inline]] inline void point_values_in_lanes(const TableReader& reader, const double* a,
                                                         const double* b, std::size_t count,
                                                         double* values) {
    constexpr std::size_t width = sizeof(Doubles) / sizeof(double);
    constexpr unsigned all_lanes = (1u << width) - 1;
    std::size_t n = 0;
    if (width > 1 && reader.per_extent > 0.0) {
        for (; n + width <= count; n += width) {
            const PointEstimates<Doubles> e =
                point_estimates<Doubles>(reader, load<Doubles>(a + n), load<Doubles>(b + n));
            if (lane_bits(e.known) != all_lanes) {
                for (std::size_t lane = n; lane < n + width; ++lane)
                    values[lane] = point_value_at<darstellung>(reader, a[lane], b[lane]);
                continue;
            }
            alignas(32) int i[width], j[width];
            store_integers(e.i, i);
            store_integers(e.j, j);
            store(point_value_of<darstellung, Doubles>(reader, i, j, e.r), values + n);
        }
    }
    for (; n < count; ++n) values[n] = point_value_at<darstellung>(reader, a[n], b[n]);
}
