// The probability cloud: its points' distributions of r, cos θ and φ against the exact densities by
// a Kolmogorov–Smirnov bound (which the wrong density fails), a superposition's interference, the
// phase against ψ itself, the same points on any threads, refusals and the PLY file.
#include "solids/cloud.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "numerics/angular.h"
#include "numerics/complex_psi.h"
#include "numerics/radial.h"

namespace {

using numerics::Basis;
using numerics::ComplexState;
using numerics::ComplexTerm;

constexpr double pi = std::numbers::pi;
// The bound below is 2.15/√20000, about 0.0152, and fits samples of this size only. Tests that
// draw another number of points compare in other ways.
constexpr std::size_t sample_count = 20000;
// The Kolmogorov–Smirnov distance that a sample of sample_count points from the right
// distribution exceeds with a probability of 1e-4.
const double ks_bound = 2.15 / std::sqrt(double(sample_count));

// The coefficient is 1 and the term stands alone. The casts are needed because braces do not allow
// an int variable to narrow to 16 bits.
ComplexState one_state(int n, int l, int m, Basis basis = Basis::complex, int charge = 1) {
    return {{ComplexTerm{1.0, static_cast<std::int16_t>(n), static_cast<std::int16_t>(l),
                         static_cast<std::int16_t>(m)}},
            basis,
            charge};
}

// The seed is fixed, so a statistical check gives the same result on each run instead of failing
// now and then by chance. An error is reported here, but the cloud is still returned to the
// caller.
solids::Cloud cloud_of(const ComplexState& state, std::size_t points = sample_count,
                       std::uint64_t seed = 7) {
    std::string error;
    solids::CloudChoices choices;
    choices.points = points;
    choices.seed = seed;
    solids::Cloud cloud = solids::sample_cloud(state, choices, error);
    EXPECT_EQ(error, "");
    return cloud;
}

// A distribution function from a density by Simpson's rule on an even grid over [low, high].
struct Distribution {
    // cumulative holds one value per grid point, from 0 at low to 1 at high, and the call
    // interpolates linearly between them. With 20001 values over [-1, 1], x = 0.5 lands at index
    // 15000. Arguments outside the range give 0 or 1, and the upper guard also keeps k + 1 inside
    // the vector.
    double low = 0, high = 1;
    std::vector<double> cumulative;
    double operator()(double x) const {
        const double at = (x - low) / (high - low) * double(cumulative.size() - 1);
        if (at <= 0) return 0;
        if (at >= double(cumulative.size() - 1)) return 1;
        const auto k = static_cast<std::size_t>(at);
        return cumulative[k] + (at - double(k)) * (cumulative[k + 1] - cumulative[k]);
    }
};

Distribution distribution(const std::function<double(double)>& density, double low, double high,
                          int steps = 200000) {
    // The leading 0 makes entry k the integral from low to low + k·h, so steps intervals give
    // steps + 1 entries.
    Distribution d{low, high, {0.0}};
    const double h = (high - low) / steps;
    double sum = 0;
    for (int k = 0; k < steps; ++k) {
        const double a = low + k * h;
        sum += h / 6 * (density(a) + 4 * density(a + h / 2) + density(a + h));
        d.cumulative.push_back(sum);
    }
    // Dividing by the total means a density need not be normalised, and constant factors drop out.
    // It also sets the value at high to 1, so the range must hold practically all of the
    // probability.
    for (double& c : d.cumulative) c /= sum;
    return d;
}

// The largest distance between the sample's distribution and the given one.
double ks_distance(std::vector<double> sample, const std::function<double(double)>& cdf) {
    // The sample is taken by value, so sorting it leaves the caller's order alone.
    std::sort(sample.begin(), sample.end());
    const double count = double(sample.size());
    double largest = 0;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const double f = cdf(sample[i]);
        // The sample's distribution jumps from i/count to (i + 1)/count at each point, so both
        // sides of the jump are measured. For the points 0.2 and 0.9 against a uniform
        // distribution on [0, 1], the distances are 0.3 and 0.2, then 0.1 and 0.4, which gives
        // 0.4.
        largest = std::max({largest, (double(i) + 1) / count - f, f - double(i) / count});
    }
    return largest;
}

// The radii keep the order of the positions; the polar angle test relies on this when it divides
// by r[k].
std::vector<double> radii(const solids::Cloud& cloud) {
    std::vector<double> r;
    for (const solids::Point3& p : cloud.positions)
        r.push_back(std::sqrt(double(p[0]) * p[0] + double(p[1]) * p[1] + double(p[2]) * p[2]));
    return r;
}

// The density is (r·R)², with the charge entering only by scaling the length; its constant factor
// goes in the normalisation. The upper limit grows with n² as the orbitals do and shrinks with the
// charge: 27 for n = 1 and 6250 for n = 50 at charge 1, and 23.25 for n = 3 at charge 4.
Distribution radial_distribution(int n, int l, int charge = 1) {
    const double z = charge;
    return distribution(
        [=](double r) {
            const double f = r * numerics::radial_value(static_cast<std::int16_t>(n),
                                                        static_cast<std::int16_t>(l), z * r);
            return f * f;
        },
        0, n * (2.0 * n + 25) / z);
}

TEST(CloudTest, RadiiFollowRSquaredRSquaredAndLongerLengthsFail) {
    struct Case {
        int n, l, m, charge;
    };
    // Each case is checked twice: the right distribution must stay below the bound, and one
    // stretched by 3 % must exceed it. The second check shows that the sample is large enough for
    // the first to mean something. The last case tests the scaling with the charge.
    for (const Case c : {Case{1, 0, 0, 1}, Case{3, 2, 0, 1}, Case{4, 2, 1, 1}, Case{20, 5, 3, 1},
                         Case{50, 0, 0, 1}, Case{3, 1, -1, 4}}) {
        const std::vector<double> r =
            radii(cloud_of(one_state(c.n, c.l, c.m, Basis::complex, c.charge)));
        const Distribution exact = radial_distribution(c.n, c.l, c.charge);
        EXPECT_LT(ks_distance(r, exact), ks_bound)
            << c.n << " " << c.l << " " << c.m << " Z " << c.charge;
        // The same density at lengths 3 % longer is told apart.
        EXPECT_GT(ks_distance(r, [&](double x) { return exact(x / 1.03); }), ks_bound)
            << c.n << " " << c.l << " " << c.m;
    }
}

TEST(CloudTest, PolarAnglesFollowThetaSquaredInBothBases) {
    struct Case {
        int l, m;
        Basis basis;
    };
    for (const Case c :
         {Case{0, 0, Basis::complex}, Case{1, 0, Basis::complex}, Case{2, 1, Basis::complex},
          Case{3, -2, Basis::real}, Case{5, 5, Basis::real}, Case{49, 3, Basis::complex}}) {
        // n = l + 1 is the smallest n that allows this l. The distribution of the angle does not
        // depend on n.
        const solids::Cloud cloud = cloud_of(one_state(c.l + 1, c.l, c.m, c.basis));
        std::vector<double> cosines;
        const std::vector<double> r = radii(cloud);
        for (std::size_t k = 0; k < r.size(); ++k) cosines.push_back(cloud.positions[k][2] / r[k]);
        auto theta_density = [&](int l, int m) {
            return distribution(
                [=](double x) {
                    // In the variable x = cos θ the density is Θ² alone, since the sin θ of the
                    // volume element goes into dx. The clamp is there because the grid's last
                    // point can round to just beyond 1, where acos gives NaN.
                    const double t = numerics::angular_value(static_cast<std::int16_t>(l),
                                                             static_cast<std::int16_t>(m),
                                                             std::acos(std::clamp(x, -1.0, 1.0)));
                    return t * t;
                },
                -1, 1, 20000);
        };
        EXPECT_LT(ks_distance(cosines, theta_density(c.l, c.m)), ks_bound) << c.l << " " << c.m;
        // The neighbouring |m| is told apart where its nodes are few enough to show.
        if (c.l > 0 && c.l < 10) {
            // This picks an |m| that exists for the same l: one more where l allows it, otherwise
            // one less. (2, 1) is compared with 2, and (5, 5) with 4.
            const int other = std::abs(c.m) + 1 <= c.l ? std::abs(c.m) + 1 : std::abs(c.m) - 1;
            EXPECT_GT(ks_distance(cosines, theta_density(c.l, other)), ks_bound)
                << c.l << " " << c.m;
        }
    }
}

TEST(CloudTest, AzimuthsAreUniformForTheComplexBasisAndCosOrSinSquaredForTheReal) {
    struct Case {
        int m;
        Basis basis;
    };
    for (const Case c : {Case{2, Basis::complex}, Case{-3, Basis::complex}, Case{1, Basis::real},
                         Case{-1, Basis::real}, Case{3, Basis::real}, Case{-4, Basis::real},
                         Case{0, Basis::real}}) {
        const solids::Cloud cloud = cloud_of(one_state(6, 5, c.m, c.basis));
        std::vector<double> phis;
        for (const solids::Point3& p : cloud.positions) {
            const double phi = std::atan2(double(p[1]), double(p[0]));
            // atan2 gives angles from -π to π, while the distribution functions below start with 0
            // at φ = 0, so negative angles move up by a full turn.
            phis.push_back(phi < 0 ? phi + 2 * pi : phi);
        }
        const double order = std::abs(c.m);
        const double sign = c.m > 0 ? 1 : -1;
        auto uniform = [](double phi) { return phi / (2 * pi); };
        // This is the integral of cos²(mφ) for m > 0 and of sin²(|m|φ) for m < 0, scaled to reach
        // 1 at 2π. At φ = π/4 and |m| = 1 it gives about 0.205 and 0.045, where the uniform one
        // gives 0.125.
        auto real = [&](double phi) {
            return (phi + sign * std::sin(2 * order * phi) / (2 * order)) / (2 * pi);
        };
        // m = 0 has no azimuthal shape in the real basis either, and real would divide by an order
        // of 0, so it is compared with the uniform distribution.
        const bool shaped = c.basis == Basis::real && c.m != 0;
        EXPECT_LT(ks_distance(phis, shaped ? std::function<double(double)>(real) : uniform),
                  ks_bound)
            << c.m;
        if (shaped) {
            EXPECT_GT(ks_distance(phis, uniform), ks_bound) << c.m;
        }
    }
}

// The mean of a quantity of the points, and its standard error.
struct Mean {
    double value = 0, error = 0;
};
Mean mean_of(const solids::Cloud& cloud, const std::function<double(const solids::Point3&)>& f) {
    double sum = 0, squares = 0;
    for (const solids::Point3& p : cloud.positions) {
        const double v = f(p);
        sum += v;
        squares += v * v;
    }
    const double n = double(cloud.positions.size());
    const double mean = sum / n;
    // The standard error is the root of the sample variance divided by the count. The tests allow
    // four of these, so their tolerance narrows as the cloud grows.
    return {mean, std::sqrt((squares / n - mean * mean) / n)};
}

TEST(CloudTest, SuperpositionsInterfereAsTheirPsiSquaredSays) {
    // (2s + 2p_z)/√2 leans to -z: <z> = <200|z|210> = -3 a0, which a mixture of the two clouds
    // (without their interference) would put at 0.
    const solids::Cloud hybrid = cloud_of(
        {{ComplexTerm{1.0, 2, 0, 0}, ComplexTerm{1.0, 2, 1, 0}}, Basis::complex, 1}, 50000);
    const Mean z = mean_of(hybrid, [](const solids::Point3& p) { return p[2]; });
    EXPECT_NEAR(z.value, -3, 4 * z.error);
    // (ψ_211 + ψ_21-1)/√2 is i·2p_y in the Condon–Shortley phase: <y²> = 18, <x²> = 6 a0², where
    // the mixture would give 12 each.
    const solids::Cloud py = cloud_of(
        {{ComplexTerm{1.0, 2, 1, 1}, ComplexTerm{1.0, 2, 1, -1}}, Basis::complex, 1}, 50000);
    // <r²> is 30 a0² for n = 2, l = 1. An orbital along y has 3/5 of it in y² and 1/5 in x², which
    // gives the 18 and 6 expected below.
    const Mean x2 = mean_of(py, [](const solids::Point3& p) { return double(p[0]) * p[0]; });
    const Mean y2 = mean_of(py, [](const solids::Point3& p) { return double(p[1]) * p[1]; });
    EXPECT_NEAR(x2.value, 6, 4 * x2.error);
    EXPECT_NEAR(y2.value, 18, 4 * y2.error);
}

TEST(CloudTest, PhasesAreArgPsiAtThePoints) {
    const ComplexState states[] = {
        one_state(4, 2, 1),
        one_state(4, 3, -2, Basis::real),
        {{ComplexTerm{{0, -2}, 3, 2, 2}}, Basis::complex, 2},
        {{ComplexTerm{1.0, 2, 1, 1}, ComplexTerm{{0.3, 0.4}, 3, 2, -1}}, Basis::real, 1},
        {{ComplexTerm{1.0, 2, 1, 1}, ComplexTerm{{0, 1}, 2, 1, -1}, ComplexTerm{-0.5, 3, 0, 0}},
         Basis::complex,
         1},
    };
    for (const ComplexState& state : states) {
        // Only the copy used for the comparison is normalised, while the cloud gets the
        // coefficients as given. A positive scale does not change arg ψ, so the phases can still
        // be compared.
        ComplexState normalised = state;
        numerics::normalise_complex_coefficients(normalised.terms);
        const numerics::PreparedState prepared = numerics::prepare_state(normalised);
        const solids::Cloud cloud = cloud_of(state, 2000);
        double largest = 0;
        std::vector<std::complex<double>> values;
        // The values are collected first because the cut-off near nodes needs the largest |ψ| of
        // the whole cloud.
        for (const solids::Point3& p : cloud.positions) {
            values.push_back(numerics::state_value(prepared, p[0], p[1], p[2]));
            largest = std::max(largest, std::abs(values.back()));
        }
        int compared = 0;
        for (std::size_t k = 0; k < values.size(); ++k) {
            // Beside a node the position's rounding to float may turn the sign.
            if (std::abs(values[k]) < 1e-3 * largest) continue;
            // arg runs from -π to π and the stored phases from 0 to 2π, so equal angles can differ
            // by a full turn. remainder takes that out: -0.0005 against 2π - 0.0005 gives 0.
            const double difference = std::remainder(std::arg(values[k]) - cloud.phases[k], 2 * pi);
            EXPECT_LT(std::abs(difference), 1e-3) << "point " << k;
            EXPECT_GE(cloud.phases[k], 0);
            EXPECT_LT(cloud.phases[k], 2 * pi);
            ++compared;
        }
        // Of the 2000 points at most 99 may be skipped as too close to a node; otherwise the test
        // could pass with hardly anything compared.
        EXPECT_GT(compared, 1900);
    }
}

TEST(CloudTest, TheSameSeedGivesTheSamePointsOnAnyThreads) {
    const ComplexState states[] = {
        one_state(3, 2, 0),
        {{ComplexTerm{1.0, 2, 1, 1}, ComplexTerm{1.0, 3, 2, -1}}, Basis::real, 1},
    };
    for (const ComplexState& state : states) {
        solids::CloudChoices choices;
        choices.points = 30000;
        std::string error;
        // This run sets no parallel_for and is the reference for the threaded one.
        const solids::Cloud alone = solids::sample_cloud(state, choices, error);
        // Four threads taking the blocks in turn, in no fixed order.
        choices.parallel_for = [](std::size_t count, const std::function<void(std::size_t)>& task) {
            std::vector<std::thread> threads;
            for (std::size_t t = 0; t < 4; ++t)
                threads.emplace_back([&, t] {
                    // Each thread walks down from the last block and takes those with k % 4 == t,
                    // so block 7 goes to thread 3 and no block is done twice. The test in the loop
                    // head comes before the decrement, so the unsigned k ends cleanly after 0.
                    for (std::size_t k = count; k-- > 0;)
                        if (k % 4 == t) task(k);
                });
            // All threads are joined before returning, because they use count and task by
            // reference and the caller needs the finished blocks.
            for (std::thread& thread : threads) thread.join();
        };
        const solids::Cloud threaded = solids::sample_cloud(state, choices, error);
        EXPECT_EQ(alone.positions, threaded.positions);
        EXPECT_EQ(alone.phases, threaded.phases);
        choices.seed = 2;
        // The other seed must give other points; without this, a sampler that ignored its seed
        // would pass the comparisons above.
        EXPECT_NE(solids::sample_cloud(state, choices, error).positions, alone.positions);
    }
}

TEST(CloudTest, TermsOfOneStateAddUpAndTermsThatCancelAreRefused) {
    // 2p_z - 2p_z + 3s is 3s, drawn from 3s alone rather than rejected almost always.
    const ComplexState cancelling{
        {ComplexTerm{1.0, 2, 1, 0}, ComplexTerm{-1.0, 2, 1, 0}, ComplexTerm{0.5, 3, 0, 0}}};
    EXPECT_LT(ks_distance(radii(cloud_of(cancelling)), radial_distribution(3, 0)), ks_bound);
    const ComplexState nothing{{ComplexTerm{1.0, 2, 1, 0}, ComplexTerm{-1.0, 2, 1, 0}}};
    const ComplexState one_point = one_state(2, 1, 0);
    struct Case {
        const ComplexState* state;
        std::size_t points;
    };
    // No points, one point more than the limit, and a ψ that is zero everywhere must each give a
    // message and an empty cloud.
    for (const Case c : {Case{&one_point, 0}, Case{&one_point, solids::most_cloud_points + 1},
                         Case{&nothing, 10}}) {
        solids::CloudChoices choices;
        choices.points = c.points;
        std::string error;
        const solids::Cloud cloud = solids::sample_cloud(*c.state, choices, error);
        EXPECT_NE(error, "") << c.points;
        EXPECT_TRUE(cloud.positions.empty());
    }
}

// The distribution for 1s is 1 - e^(-2r)(1 + 2r + 2r²), which reaches 0.5 at r = 1.337. Lengths
// scale as 1/Z, hence half of that for charge 2.
TEST(CloudTest, RadiusHoldsTheShareOfTheRadialProbability) {
    // The median of r²·4e^(-2r) is 1.3370 a0; an ion of charge 2 halves it.
    EXPECT_NEAR(solids::cloud_radius(one_state(1, 0, 0), 0.5), 1.33703, 1e-3);
    EXPECT_NEAR(solids::cloud_radius(one_state(1, 0, 0, Basis::complex, 2), 0.5), 0.66852, 1e-3);
    // The larger term decides.
    const ComplexState both{{ComplexTerm{1.0, 1, 0, 0}, ComplexTerm{1.0, 3, 0, 0}}};
    // The tolerance of 1e-12 asks for the radius of the 3s term itself; the median of the 1s and
    // 3s densities mixed would be smaller.
    EXPECT_NEAR(solids::cloud_radius(both, 0.5), solids::cloud_radius(one_state(3, 0, 0), 0.5),
                1e-12);
}

TEST(CloudTest, PlyFileHoldsThePointsAndAFailedWriteLeavesNothing) {
    // The process id keeps test runs at the same time out of each other's directory.
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("cloud_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    solids::Cloud cloud;
    cloud.positions = {{1.5f, -2.0f, 0.25f}, {0, 0, -1e-3f}, {100, 200, 300}};
    cloud.phases = {0, 1, 2};
    // One colour per point, as 0xRRGGBB: the first is written as the bytes FF, 80, 00.
    const std::vector<std::uint32_t> colours = {0xFF8000, 0x00FF01, 0x123456};
    const std::string path = (directory / "c.ply").string();
    EXPECT_EQ(solids::write_cloud_ply(cloud, colours, path), "");
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string end = "end_header\n";
    const std::size_t body = bytes.find(end) + end.size();
    const std::string header = bytes.substr(0, body);
    EXPECT_EQ(header.rfind("ply\nformat binary_little_endian 1.0\n", 0), 0u);
    EXPECT_NE(header.find("element vertex 3\n"), std::string::npos);
    // A vertex takes 15 bytes, three floats of 4 and three colour bytes, with no padding. The
    // phases are not in the file.
    ASSERT_EQ(bytes.size() - body, 3 * 15u);
    auto float_at = [&](std::size_t offset) {
        std::uint32_t bits = 0;
        // The bytes are put together from the lowest up, so the check does not depend on the byte
        // order of the machine. Going through unsigned char keeps a byte of 0x80 or more from
        // spreading its sign into the upper bits.
        for (int b = 0; b < 4; ++b)
            bits |= std::uint32_t(static_cast<unsigned char>(bytes[body + offset + b])) << (8 * b);
        return std::bit_cast<float>(bits);
    };
    EXPECT_EQ(float_at(0), 1.5f);
    EXPECT_EQ(float_at(4), -2.0f);
    // Vertex k starts at 15·k, with z at offset 8 and red, green and blue at 12, 13 and 14. The z
    // of the second point is thus at 23, and the green of the third, 0x34, at 43.
    EXPECT_EQ(float_at(15 + 8), -1e-3f);
    EXPECT_EQ(float_at(30 + 8), 300.0f);
    EXPECT_EQ(static_cast<unsigned char>(bytes[body + 12]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[body + 14]), 0x00);
    EXPECT_EQ(static_cast<unsigned char>(bytes[body + 15 + 14]), 0x01);
    EXPECT_EQ(static_cast<unsigned char>(bytes[body + 30 + 13]), 0x34);

    // The directory "no" is never created, so the file cannot be opened. The message has to name
    // the path, and the path must still not exist afterwards.
    const std::string nowhere = (directory / "no" / "c.ply").string();
    const std::string error = solids::write_cloud_ply(cloud, colours, nowhere);
    EXPECT_NE(error.find(nowhere), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    std::filesystem::remove_all(directory);
}

}  // namespace
