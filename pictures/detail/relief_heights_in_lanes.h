// The relief's heights, one, two or four points at a time; surface_picture.cpp includes this once
// for one and two lanes and once, built for AVX2, for four. Needs height_limit.

// A point's height: the line's offset plus the nearest integer to value·fz, held to ±height_limit,
// with nearest's answer for NaN and far-off values. The steps are in double so that several points
// go side by side; the integers stay far below 2^53, so that every sum is exact. The clamps answer
// as selections would, and the rounding is ties to even, for every width.
template <typename Number>
[[gnu::always_inline]] inline Number height_in_lanes(Number value, double fz, double offset_px) {
    using numerics::lanes::larger;
    using numerics::lanes::smaller;
    constexpr double limit = 1e9;
    constexpr double highest = height_limit;
    const Number zero{};
    Number scaled = value * fz;
    scaled = scaled == scaled ? scaled : zero;
    scaled = smaller(larger(scaled, zero - limit), zero + limit);
    const Number height = offset_px + numerics::lanes::nearest_integers(scaled);
    return smaller(larger(height, zero - highest), zero + highest);
}

// The heights of the whole groups of Number's points from the start; returns where the groups end.
template <typename Number>
[[gnu::always_inline]] inline std::size_t heights_in_lanes(std::span<const double> values,
                                                           double offset_px, double fz,
                                                           std::int16_t* heights) {
    constexpr std::size_t width = sizeof(Number) / sizeof(double);
    std::size_t k = 0;
    for (; k + width <= values.size(); k += width) {
        Number value;
        std::memcpy(&value, &values[k], sizeof value);
        numerics::lanes::store_shorts(height_in_lanes(value, fz, offset_px), &heights[k]);
    }
    return k;
}
