// ψ from plane tables at points of space, a group of lanes at a time: plane_tables.cpp includes
// this once for one and two lanes and once, in a namespace of its own between
// ORBITA_FOUR_LANES_BEGIN and END, for four. It has no include guard for that reason and includes
// nothing itself; lane_steps.h comes first. Every lane takes the same operations as a lone double,
// so that every width gives the same values.

// The table indices and e^(iφ) of the points of a group; a point whose distance is not finite
// gets the indices of the nucleus and is marked.
template <typename Doubles>
struct PlanePoints {
    Doubles r{}, unit_re{}, unit_im{};
    MaskOf<Doubles> finite{};
};

template <typename Doubles>
[[gnu::always_inline]] inline PlanePoints<Doubles> plane_points(const PlaneTables& tables,
                                                                Doubles x, Doubles y, Doubles z,
                                                                int* i, int* j) {
    PlanePoints<Doubles> p;
    const Doubles axis_squared = x * x + y * y;
    const Doubles r_squared = axis_squared + z * z;
    p.finite = r_squared < splat<Doubles>(std::numeric_limits<double>::infinity());
    const Doubles zero = splat<Doubles>(0.0);
    x = blend<Doubles>(p.finite, x, zero);
    y = blend<Doubles>(p.finite, y, zero);
    z = blend<Doubles>(p.finite, z, zero);
    const Doubles rho = square_root(blend<Doubles>(p.finite, axis_squared, zero));
    p.r = square_root(blend<Doubles>(p.finite, r_squared, zero));
    const Doubles last = splat<Doubles>(tables.radial_last);
    store_integers(nearest_integers(smaller(p.r * tables.radial_per_a0, last)), i);
    // θ = atan2(ρ, z) in program entries of π/1440, by the kernels' fit of the arc tangent.
    const Doubles height = magnitude(z);
    const Doubles low = smaller(rho, height), high = larger(rho, height);
    const MaskOf<Doubles> off_origin = high > 0.0;
    const Doubles t = blend<Doubles>(
        off_origin, low / blend<Doubles>(off_origin, high, splat<Doubles>(1.0)), zero);
    constexpr double half_turn = angular_steps_per_pi, quarter_turn = angular_steps_per_pi / 2;
    const Doubles arctangent = arctangent_position(t);
    Doubles theta = blend<Doubles>(rho > height, quarter_turn - arctangent, arctangent);
    theta = blend<Doubles>(z < 0.0, half_turn - theta, theta);
    theta = blend<Doubles>(off_origin, theta, splat<Doubles>(quarter_turn));
    const double per_entry = double(tables.angular_steps) / angular_steps_per_pi;
    store_integers(nearest_integers(theta * per_entry), j);
    const MaskOf<Doubles> off_axis = rho > 0.0;
    const Doubles inverse =
        splat<Doubles>(1.0) / blend<Doubles>(off_axis, rho, splat<Doubles>(1.0));
    p.unit_re = blend<Doubles>(off_axis, x * inverse, splat<Doubles>(1.0));
    p.unit_im = blend<Doubles>(off_axis, y * inverse, zero);
    return p;
}

// ψ at count points into values, and their distances from the nucleus into distances unless that
// is null.
template <typename Doubles>
[[gnu::always_inline]] inline void plane_values_in_lanes(const PlaneTables& tables, const double* x,
                                                         const double* y, const double* z,
                                                         std::size_t count,
                                                         std::complex<double>* values,
                                                         double* distances) {
    constexpr std::size_t width = sizeof(Doubles) / sizeof(double);
    const std::size_t term_count = tables.terms.size();
    for (std::size_t first = 0; first < count; first += width) {
        const std::size_t size = std::min(width, count - first);
        alignas(32) double px[width] = {}, py[width] = {}, pz[width] = {};
        std::copy(x + first, x + first + size, px);
        std::copy(y + first, y + first + size, py);
        std::copy(z + first, z + first + size, pz);
        alignas(32) int i[width], j[width];
        const PlanePoints<Doubles> p = plane_points<Doubles>(
            tables, load<Doubles>(px), load<Doubles>(py), load<Doubles>(pz), i, j);
        // e^(ikφ) for each distinct order, by squaring.
        Doubles power_re[max_complex_terms], power_im[max_complex_terms];
        for (std::size_t o = 0; o < tables.orders.size(); ++o) {
            Doubles re = splat<Doubles>(1.0), im = splat<Doubles>(0.0);
            Doubles base_re = p.unit_re, base_im = p.unit_im;
            for (int k = tables.orders[o]; k > 0; k >>= 1) {
                if (k & 1) {
                    const Doubles next_re = re * base_re - im * base_im;
                    im = re * base_im + im * base_re;
                    re = next_re;
                }
                if (k > 1) {
                    const Doubles next_re = base_re * base_re - base_im * base_im;
                    base_im = 2.0 * (base_re * base_im);
                    base_re = next_re;
                }
            }
            power_re[o] = re, power_im[o] = im;
        }
        Doubles sum_re = splat<Doubles>(0.0), sum_im = splat<Doubles>(0.0);
        for (std::size_t t = 0; t < term_count; ++t) {
            const PlaneTables::Term& term = tables.terms[t];
            const Doubles magnitude_of = gather<Doubles>(tables.radial[term.radial].data(), i) *
                                         gather<Doubles>(tables.angular[term.angular].data(), j);
            Doubles phase_re = power_re[term.power], phase_im = power_im[term.power];
            switch (term.phase) {
                case PlaneTables::Phase::turn:
                    break;
                case PlaneTables::Phase::turn_back:
                    phase_im = -phase_im;
                    break;
                case PlaneTables::Phase::cosine:
                    phase_im = splat<Doubles>(0.0);
                    break;
                case PlaneTables::Phase::sine:
                    phase_re = phase_im;
                    phase_im = splat<Doubles>(0.0);
                    break;
            }
            const Doubles psi_re = magnitude_of * phase_re, psi_im = magnitude_of * phase_im;
            const double c_re = term.coefficient.real(), c_im = term.coefficient.imag();
            sum_re = sum_re + (c_re * psi_re - c_im * psi_im);
            sum_im = sum_im + (c_re * psi_im + c_im * psi_re);
        }
        sum_re = blend<Doubles>(p.finite, sum_re, splat<Doubles>(0.0));
        sum_im = blend<Doubles>(p.finite, sum_im, splat<Doubles>(0.0));
        alignas(32) double re[width], im[width];
        store(sum_re, re);
        store(sum_im, im);
        for (std::size_t k = 0; k < size; ++k) values[first + k] = {re[k], im[k]};
        if (distances) {
            store(p.r, re);
            std::copy(re, re + size, distances + first);
        }
    }
}

// The hue positions of count values: arg ψ in sixths of the turn, 0 to 6 (0 where ψ is 0), from
// the kernels' arc tangent fit.
template <typename Doubles>
[[gnu::always_inline]] inline void phase_sectors_in_lanes(const std::complex<double>* values,
                                                          std::size_t count, double* sectors) {
    constexpr std::size_t width = sizeof(Doubles) / sizeof(double);
    // The fit gives 1440·atan(t)/π; a sixth of the turn is 480 of those.
    constexpr double per_sector = 1.0 / 480, quarter = 720, half = 1440, turn = 2880;
    for (std::size_t first = 0; first < count; first += width) {
        const std::size_t size = std::min(width, count - first);
        alignas(32) double re[width] = {}, im[width] = {};
        for (std::size_t k = 0; k < size; ++k)
            re[k] = values[first + k].real(), im[k] = values[first + k].imag();
        const Doubles x = load<Doubles>(re), y = load<Doubles>(im);
        const Doubles ax = magnitude(x), ay = magnitude(y);
        const Doubles low = smaller(ax, ay), high = larger(ax, ay);
        const MaskOf<Doubles> off_origin = high > 0.0;
        const Doubles t =
            blend<Doubles>(off_origin, low / blend<Doubles>(off_origin, high, splat<Doubles>(1.0)),
                           splat<Doubles>(0.0));
        const Doubles arctangent = arctangent_position(t);
        // From the positive real axis, 0 to 1440 over the upper half, then on to 2880.
        Doubles angle = blend<Doubles>(ay > ax, quarter - arctangent, arctangent);
        angle = blend<Doubles>(x < 0.0, half - angle, angle);
        angle = blend<Doubles>(y < 0.0, turn - angle, angle);
        angle = blend<Doubles>(angle >= turn, angle - turn, angle);
        alignas(32) double out[width];
        store(angle * per_sector, out);
        std::copy(out, out + size, sectors + first);
    }
}
