// The cloud's points: tables of each term's radial and angular amplitudes, the separable draw of
// one term, the rejection of a superposition's proposals, and the PLY file.
#include "solids/cloud.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstring>
#include <map>
#include <numbers>
#include <utility>

#include "numerics/angular.h"
#include "numerics/radial.h"
#include "platform/output_file.h"

namespace solids {

namespace {

constexpr double pi = std::numbers::pi;
// Cells of the radial table, evenly spaced in √r: the nodes of R_nl lie closer together near the
// nucleus, about as √r grows, so that each gap between nodes of (50, 0, 0) spans dozens of cells.
constexpr int radial_cells = 16384;
// Cells of the angular table, evenly spaced in θ: more than 80 between neighbouring nodes of l
// = 49.
constexpr int angular_cells = 4096;
// The points of one task of the parallel loop.
constexpr std::size_t block_points = 8192;

// Beyond this radius in a0 the radial density of any term of shell n holds less than 1e-20 of the
// probability: r²R² falls as r^(2n)·e^(-2r/n), a gamma density of mean about n² and spread
// n^(3/2)/√2.
double radial_extent(int n) {
    return n * (2.0 * n + 25);
}

// A density f² over cells between edges (rising or falling), f linear in the variable across each
// cell, as the square of the amplitude f tabulated at the edges.
struct AmplitudeTable {
    std::vector<double> edges{};
    std::vector<double> amplitudes{};  // f at the edges, divided by scale
    std::vector<double> cumulative{};  // the share of the mass below each edge, 0 to 1
    // guide[j]: the first cell whose upper share exceeds j / guide.size(), where a search starts.
    std::vector<std::uint32_t> guide{};
    double mass = 0;   // ∫ f² of the amplitudes as given
    double scale = 1;  // the largest |f| as given
};

AmplitudeTable amplitude_table(std::vector<double> edges, std::vector<double> amplitudes) {
    AmplitudeTable t;
    t.edges = std::move(edges);
    t.amplitudes = std::move(amplitudes);
    double largest = 0;
    for (double f : t.amplitudes) largest = std::max(largest, std::abs(f));
    t.scale = largest > 0 ? largest : 1;
    for (double& f : t.amplitudes) f /= t.scale;
    const std::size_t cells = t.edges.size() - 1;
    t.cumulative.assign(t.edges.size(), 0.0);
    for (std::size_t k = 0; k < cells; ++k) {
        const double f0 = t.amplitudes[k], f1 = t.amplitudes[k + 1];
        const double width = std::abs(t.edges[k + 1] - t.edges[k]);
        t.cumulative[k + 1] = t.cumulative[k] + width * (f0 * f0 + f0 * f1 + f1 * f1) / 3;
    }
    const double total = t.cumulative.back();
    t.mass = total * t.scale * t.scale;
    if (total > 0)
        for (double& c : t.cumulative) c /= total;
    t.cumulative.back() = 1;
    t.guide.resize(cells);
    std::size_t k = 0;
    for (std::size_t j = 0; j < cells; ++j) {
        const double share = double(j) / double(cells);
        while (k + 1 < cells && t.cumulative[k + 1] <= share) ++k;
        t.guide[j] = static_cast<std::uint32_t>(k);
    }
    return t;
}

// The real cube root for the inversion inside a cell, cheaper than the library's (the draw takes a
// fifth less time): a first guess from the exponent's bits, within 6 %, then three of Halley's
// steps, each tripling the digits, to within a few units of the last place. The bits guess badly
// below the normal numbers, where the library's root takes over.
double cube_root(double x) {
    const double a = std::abs(x);
    if (!(a >= 0x1p-1000) || !std::isfinite(x)) return std::cbrt(x);
    double y = std::bit_cast<double>(std::bit_cast<std::uint64_t>(a) / 3 + 0x2A9F7893782DA1CEULL);
    for (int step = 0; step < 3; ++step) {
        const double y3 = y * y * y;
        y *= (y3 + 2 * a) / (2 * y3 + a);
    }
    return std::copysign(y, x);
}

// A value drawn from the table's density and the amplitude f there (as given, not scaled).
struct Drawn {
    double value = 0;
    double amplitude = 0;
};

// The value at which the share u (0 to 1) of the mass lies below: the cell by the guide, then
// inside it the inverse of the cubic ∫(f0 + d·t)² dt.
Drawn draw(const AmplitudeTable& t, double u) {
    const std::size_t cells = t.guide.size();
    std::size_t k = t.guide[std::min(cells - 1, static_cast<std::size_t>(u * double(cells)))];
    while (k + 1 < cells && t.cumulative[k + 1] <= u) ++k;
    const double low = t.cumulative[k], high = t.cumulative[k + 1];
    const double w = high > low ? std::clamp((u - low) / (high - low), 0.0, 1.0) : 0.5;
    const double f0 = t.amplitudes[k], f1 = t.amplitudes[k + 1], d = f1 - f0;
    double s = w;
    // A nearly constant amplitude is uniform within rounding; the cubic's roots lose digits there.
    if (std::abs(d) > 1e-7 * (std::abs(f0) + std::abs(f1)))
        s = std::clamp((cube_root(f0 * f0 * f0 + w * (f1 * f1 * f1 - f0 * f0 * f0)) - f0) / d, 0.0,
                       1.0);
    return {t.edges[k] + s * (t.edges[k + 1] - t.edges[k]), (f0 + s * d) * t.scale};
}

// The amplitude f at a value inside the cell, as given.
double amplitude_in(const AmplitudeTable& t, std::size_t cell, double value) {
    const double e0 = t.edges[cell], e1 = t.edges[cell + 1];
    const double s = std::clamp((value - e0) / (e1 - e0), 0.0, 1.0);
    return (t.amplitudes[cell] + s * (t.amplitudes[cell + 1] - t.amplitudes[cell])) * t.scale;
}

// r·R_nl(r) of hydrogen at radii evenly spaced in √r up to the extent.
AmplitudeTable radial_table(std::int16_t n, std::int16_t l) {
    const numerics::RadialPreparation preparation = numerics::radial_preparation_of(n, l);
    const double extent = radial_extent(n);
    std::vector<double> edges(radial_cells + 1), amplitudes(radial_cells + 1);
    for (int k = 0; k <= radial_cells; ++k) {
        const double root = double(k) / radial_cells;
        const double r = extent * root * root;
        edges[static_cast<std::size_t>(k)] = r;
        amplitudes[static_cast<std::size_t>(k)] =
            r * numerics::prepared_radial_value(preparation, r);
    }
    return amplitude_table(std::move(edges), std::move(amplitudes));
}

// Θ_lm as a function of cos θ at angles evenly spaced in θ from 0 to π.
AmplitudeTable angular_table(std::int16_t l, std::int16_t m) {
    const numerics::AngularPreparation preparation = numerics::angular_preparation_of(l, m);
    std::vector<double> edges(angular_cells + 1), amplitudes(angular_cells + 1);
    for (int j = 0; j <= angular_cells; ++j) {
        const double theta = pi * j / angular_cells;
        const double c = j == angular_cells ? -1.0 : std::cos(theta);
        const double s = j == 0 || j == angular_cells ? 0.0 : std::sin(theta);
        edges[static_cast<std::size_t>(j)] = c;
        amplitudes[static_cast<std::size_t>(j)] = numerics::prepared_angular_value(
            preparation, numerics::detail::wide(c), numerics::detail::wide(s));
    }
    return amplitude_table(std::move(edges), std::move(amplitudes));
}

// How φ enters a term: e^(imφ) (uniform density), cos |m|φ or sin |m|φ.
enum class Turn { complex, cosine, sine };

// What the draw and the value of one term need, its tables shared with others of the same (n, l)
// and the same angular function.
struct TermSampler {
    const AmplitudeTable* radial = nullptr;
    const AmplitudeTable* angular = nullptr;
    double extent = 0;  // the radial table's last radius
    std::complex<double> coefficient = 1.0;
    int m = 0;
    int order = 0;  // |m|
    Turn turn = Turn::complex;
    // 1/√ of the three masses: the term's values then square to the density it is drawn from.
    double norm = 0;
};

// A stream of uniform numbers in [0, 1): splitmix64, started at the seed and the point's number.
class PointRandom {
  public:
    PointRandom(std::uint64_t seed, std::uint64_t point) : state_(mixed(seed) ^ mixed(~point)) {}
    double next() {
        state_ += 0x9E3779B97F4A7C15ULL;
        return static_cast<double>(mixed(state_) >> 11) * 0x1.0p-53;
    }

  private:
    static std::uint64_t mixed(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::uint64_t state_;
};

// The w in [0, π] with w - sin w = c, for c in [0, π]: Newton's steps from ∛(6c), which lies below
// the root since w - sin w < w³/6; the function is convex there, so the steps close in from above.
double solve_cycloid(double c) {
    if (c <= 0) return 0;
    double w = std::cbrt(6 * c);
    for (int step = 0; step < 12; ++step) {
        // Near 0 the series, where w - sin w and 1 - cos w would cancel.
        const double w2 = w * w;
        const double value = w < 0.2 ? w * w2 * (1.0 / 6 - w2 * (1.0 / 120 - w2 * (1.0 / 5040))) - c
                                     : w - std::sin(w) - c;
        const double half = std::sin(w / 2);
        const double slope = 2 * half * half;
        if (!(slope > 0)) break;
        const double next = std::clamp(w - value / slope, 0.0, pi);
        if (std::abs(next - w) <= 1e-15 * (1 + w)) return next;
        w = next;
    }
    return w;
}

// φ of a real orbital: a half-period a in [0, π) with density cos² a, by inverting its
// distribution a + sin a·cos a, moved by a quarter period for sin², then one of the 2|m| periods.
double real_turn_angle(Turn turn, int order, double u, double v) {
    const double c = pi * (2 * u - 1);
    const double w = std::copysign(solve_cycloid(std::abs(c)), c);
    double a = pi / 2 + w / 2;
    if (turn == Turn::sine) a += pi / 2;
    const double period = std::min(std::floor(v * 2 * order), 2.0 * order - 1);
    return std::fmod(a + period * pi, 2 * pi * order) / order;
}

// The angle in [0, 2π).
double turned(double angle) {
    double a = std::fmod(angle, 2 * pi);
    if (a < 0) a += 2 * pi;
    return a >= 2 * pi ? 0 : a;
}

// A point of one term in hydrogen's lengths: r, cos θ, φ, and the sign of the term's real
// amplitude R·Θ (·cos, sin |m|φ) there.
struct TermPoint {
    double r = 0, cos_theta = 1, phi = 0;
    bool negative = false;
};

TermPoint draw_term(const TermSampler& t, PointRandom& random) {
    TermPoint p;
    const Drawn radial = draw(*t.radial, random.next());
    const Drawn angular = draw(*t.angular, random.next());
    p.r = radial.value;
    p.cos_theta = std::clamp(angular.value, -1.0, 1.0);
    double sign = radial.amplitude * angular.amplitude;
    if (t.turn == Turn::complex || t.order == 0) {
        p.phi = 2 * pi * random.next();
    } else {
        const double u = random.next();
        p.phi = real_turn_angle(t.turn, t.order, u, random.next());
        sign *= t.turn == Turn::cosine ? std::cos(t.order * p.phi) : std::sin(t.order * p.phi);
    }
    p.negative = sign < 0;
    return p;
}

// The term's value at a point of hydrogen's lengths from its tables, without the coefficient; its
// square is the density draw_term draws from.
std::complex<double> term_value(const TermSampler& t, double r, double cos_theta,
                                std::size_t angular_cell, double phi) {
    if (!(r < t.extent)) return 0;
    const auto radial_cell = std::min<std::size_t>(
        radial_cells - 1, static_cast<std::size_t>(std::sqrt(r / t.extent) * radial_cells));
    const double radial = amplitude_in(*t.radial, radial_cell, r);
    const double angular = amplitude_in(*t.angular, angular_cell, cos_theta);
    const double real = t.norm * (r > 0 ? radial / r : 0) * angular;
    switch (t.turn) {
        case Turn::complex:
            return std::polar(real, t.m * phi);
        case Turn::cosine:
            return real * std::cos(t.order * phi);
        case Turn::sine:
            return real * std::sin(t.order * phi);
    }
    return 0;
}

Point3 position(double r, double cos_theta, double phi, double inverse_charge) {
    const double sin_theta = std::sqrt(std::max(0.0, 1 - cos_theta * cos_theta));
    const double s = r * inverse_charge;
    return {static_cast<float>(s * sin_theta * std::cos(phi)),
            static_cast<float>(s * sin_theta * std::sin(phi)), static_cast<float>(s * cos_theta)};
}

// The tables and samplers of a state's terms, each distinct table built once.
struct StateSamplers {
    std::map<std::pair<int, int>, AmplitudeTable> radial{}, angular{};
    std::vector<TermSampler> terms{};
};

// The terms with the same (n, l, m) as one, their coefficients summed: the terms left are
// orthonormal, so that a superposition's proposals are kept at least once in as many tries as it
// has terms; terms that cancel leave nothing.
std::vector<numerics::ComplexTerm> merged_terms(const std::vector<numerics::ComplexTerm>& terms) {
    std::vector<numerics::ComplexTerm> merged;
    for (const numerics::ComplexTerm& term : terms) {
        auto same = std::find_if(merged.begin(), merged.end(), [&](const numerics::ComplexTerm& t) {
            return t.n == term.n && t.l == term.l && t.m == term.m;
        });
        if (same == merged.end())
            merged.push_back(term);
        else
            same->coefficient += term.coefficient;
    }
    std::erase_if(merged, [](const numerics::ComplexTerm& t) { return t.coefficient == 0.0; });
    return merged;
}

StateSamplers state_samplers(const numerics::ComplexState& state) {
    StateSamplers s;
    for (const numerics::ComplexTerm& term : merged_terms(state.terms)) {
        TermSampler t;
        t.coefficient = term.coefficient;
        t.m = term.m;
        t.order = std::abs(term.m);
        const bool real = state.basis == numerics::Basis::real && term.m != 0;
        t.turn = !real ? Turn::complex : term.m > 0 ? Turn::cosine : Turn::sine;
        // The real orbitals take Θ of -|m|, without the sign that +|m| carries.
        const int angular_m = real ? -t.order : term.m;
        auto radial = s.radial.find({term.n, term.l});
        if (radial == s.radial.end())
            radial =
                s.radial.emplace(std::pair<int, int>{term.n, term.l}, radial_table(term.n, term.l))
                    .first;
        auto angular = s.angular.find({term.l, angular_m});
        if (angular == s.angular.end())
            angular = s.angular
                          .emplace(std::pair<int, int>{term.l, angular_m},
                                   angular_table(term.l, static_cast<std::int16_t>(angular_m)))
                          .first;
        t.radial = &radial->second;
        t.angular = &angular->second;
        t.extent = radial_extent(term.n);
        const double turn_mass = t.turn == Turn::complex ? 2 * pi : pi;
        t.norm = 1 / std::sqrt(t.radial->mass * t.angular->mass * turn_mass);
        s.terms.push_back(t);
    }
    return s;
}

// The points first to first + count of one term, drawn directly.
void draw_single(const TermSampler& t, const CloudChoices& choices, double inverse_charge,
                 std::size_t first, std::size_t count, Cloud& cloud) {
    const double offset = std::arg(t.coefficient);
    for (std::size_t i = first; i < first + count; ++i) {
        PointRandom random(choices.seed, i);
        const TermPoint p = draw_term(t, random);
        cloud.positions[i] = position(p.r, p.cos_theta, p.phi, inverse_charge);
        const double turn = t.turn == Turn::complex ? t.m * p.phi : 0;
        cloud.phases[i] = static_cast<float>(turned(offset + turn + (p.negative ? pi : 0)));
    }
}

// The points of a superposition: a proposal from term k with the probability |c_k|/S (S the sum
// of the |c|), kept with the probability |ψ|²/(S·Σ|c_k|·|ψ_k|²), which is at most 1 by the
// Cauchy–Schwarz inequality, so that the kept points have the density |ψ|².
void draw_superposition(const StateSamplers& s, const CloudChoices& choices, double inverse_charge,
                        std::size_t first, std::size_t count, Cloud& cloud) {
    double sum = 0;
    for (const TermSampler& t : s.terms) sum += std::abs(t.coefficient);
    std::vector<double> shares;
    double running = 0;
    for (const TermSampler& t : s.terms) shares.push_back(running += std::abs(t.coefficient) / sum);
    shares.back() = 1;
    for (std::size_t i = first; i < first + count; ++i) {
        PointRandom random(choices.seed, i);
        for (;;) {
            const double pick = random.next();
            const std::size_t k = static_cast<std::size_t>(
                std::upper_bound(shares.begin(), shares.end() - 1, pick) - shares.begin());
            const TermPoint p = draw_term(s.terms[k], random);
            const auto angular_cell = std::min<std::size_t>(
                angular_cells - 1,
                static_cast<std::size_t>(std::acos(p.cos_theta) / pi * angular_cells));
            std::complex<double> psi = 0;
            double bound = 0;
            for (const TermSampler& t : s.terms) {
                const std::complex<double> value =
                    term_value(t, p.r, p.cos_theta, angular_cell, p.phi);
                psi += t.coefficient * value;
                bound += std::abs(t.coefficient) * std::norm(value);
            }
            if (random.next() * sum * bound > std::norm(psi)) continue;
            cloud.positions[i] = position(p.r, p.cos_theta, p.phi, inverse_charge);
            cloud.phases[i] = static_cast<float>(turned(std::arg(psi)));
            break;
        }
    }
}

void put_float(unsigned char* out, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (int b = 0; b < 4; ++b) out[b] = static_cast<unsigned char>(bits >> (8 * b));
}

}  // namespace

Cloud sample_cloud(const numerics::ComplexState& state, const CloudChoices& choices,
                   std::string& error) {
    error.clear();
    if (choices.points == 0) {
        error = "a cloud needs at least one point";
        return {};
    }
    if (choices.points > most_cloud_points) {
        error = "a cloud has at most " + std::to_string(most_cloud_points) + " points";
        return {};
    }
    numerics::ComplexState normalised = state;
    numerics::normalise_complex_coefficients(normalised.terms);
    const StateSamplers samplers = state_samplers(normalised);
    if (samplers.terms.empty()) {
        error = "the terms cancel: \u03c8 is 0 everywhere";
        return {};
    }
    Cloud cloud;
    cloud.positions.resize(choices.points);
    cloud.phases.resize(choices.points);
    const double inverse_charge = 1.0 / std::max(1, state.nuclear_charge);
    const std::size_t blocks = (choices.points + block_points - 1) / block_points;
    auto block = [&](std::size_t b) {
        const std::size_t first = b * block_points;
        const std::size_t count = std::min(block_points, choices.points - first);
        if (samplers.terms.size() == 1)
            draw_single(samplers.terms.front(), choices, inverse_charge, first, count, cloud);
        else
            draw_superposition(samplers, choices, inverse_charge, first, count, cloud);
    };
    if (choices.parallel_for)
        choices.parallel_for(blocks, block);
    else
        for (std::size_t b = 0; b < blocks; ++b) block(b);
    return cloud;
}

double cloud_radius(const numerics::ComplexState& state, double probability) {
    double radius = 0;
    for (const numerics::ComplexTerm& term : state.terms) {
        if (term.coefficient == 0.0 ||
            numerics::term_fault(numerics::Zustand{1.0, term.n, term.l, term.m}) !=
                numerics::TermFault::none)
            continue;
        const AmplitudeTable t = radial_table(term.n, term.l);
        const auto above = std::lower_bound(t.cumulative.begin(), t.cumulative.end(), probability);
        const auto k = static_cast<std::size_t>(
            std::clamp<std::ptrdiff_t>(above - t.cumulative.begin(), 1, radial_cells));
        radius = std::max(radius, t.edges[k]);
    }
    return radius / std::max(1, state.nuclear_charge);
}

std::string write_cloud_ply(const Cloud& cloud, std::span<const std::uint32_t> colours,
                            const std::string& path) {
    const std::size_t count = std::min(cloud.positions.size(), colours.size());
    platform::OutputFile file;
    std::string error;
    if (!file.open(path, error)) return error;
    const std::string header =
        "ply\nformat binary_little_endian 1.0\ncomment orbita cloud in a0\n"
        "element vertex " +
        std::to_string(count) +
        "\nproperty float x\nproperty float y\nproperty float z\n"
        "property uchar red\nproperty uchar green\nproperty uchar blue\n"
        "end_header\n";
    bool written = file.write(header);
    constexpr std::size_t vertex_bytes = 15, chunk = 1 << 16;
    std::vector<unsigned char> bytes;
    for (std::size_t first = 0; first < count && written; first += chunk) {
        const std::size_t size = std::min(chunk, count - first);
        bytes.resize(size * vertex_bytes);
        for (std::size_t k = 0; k < size; ++k) {
            unsigned char* out = &bytes[k * vertex_bytes];
            const Point3& p = cloud.positions[first + k];
            for (int c = 0; c < 3; ++c) put_float(out + 4 * c, p[static_cast<std::size_t>(c)]);
            const std::uint32_t rgb = colours[first + k];
            out[12] = static_cast<unsigned char>(rgb >> 16);
            out[13] = static_cast<unsigned char>(rgb >> 8);
            out[14] = static_cast<unsigned char>(rgb);
        }
        written = file.write(bytes.data(), bytes.size());
    }
    if (!written) {
        const int reason = file.write_error();
        file.discard();
        return "cannot write " + path + ": " + std::strerror(reason);
    }
    if (!file.commit(error)) return error;
    return {};
}

}  // namespace solids
