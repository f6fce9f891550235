// The complex and real wave functions at points of space: the picture plane as the program has it,
// the phase convention, the real orbitals' nodal planes and names, hydrogen-like ions and
// superpositions.
#include "numerics/complex_psi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "numerics/angular.h"
#include "numerics/orbital_names.h"
#include "numerics/radial.h"
#include "numerics/tables.h"
#include "numerics/zustand.h"

namespace {

using numerics::Basis;
using numerics::complex_psi;
using numerics::ComplexState;
using numerics::ComplexTerm;

constexpr double pi = std::numbers::pi;
using std::int16_t;

std::complex<double> psi(int n, int l, int m, double x, double y, double z,
                         Basis basis = Basis::complex) {
    return complex_psi(static_cast<int16_t>(n), static_cast<int16_t>(l), static_cast<int16_t>(m), x,
                       y, z, basis);
}

struct Quantum {
    int n, l, m;
};

// Terms of every kind: the ground state, odd and even m of both signs, the largest n, l and |m|.
const std::vector<Quantum> sample_terms = {{1, 0, 0},   {2, 1, 1},    {2, 1, -1},
                                           {3, 2, -1},  {3, 2, 2},    {7, 5, 3},
                                           {20, 3, -2}, {50, 25, 10}, {50, 49, -49}};

// The picture plane is (a, b) = (z, x) at y = 0: a along the polar axis, b across it, the half
// b < 0 being φ = π. There the real part is the program's own R_nl·Θ_lm bit for bit, in both
// halves and on the axes, and the imaginary part is 0.
TEST(ComplexPsi, InThePicturePlaneIsTheProgramsRealValueBitForBit) {
    const std::vector<double> coordinates = {-37.5, -3.0, -0.25, 0.0, 1e-3, 0.5, 4.0, 60.0, 1234.5};
    for (const Quantum& q : sample_terms)
        for (const double a : coordinates)
            for (const double b : coordinates) {
                const double expected =
                    numerics::radial_value(static_cast<int16_t>(q.n), static_cast<int16_t>(q.l),
                                           std::sqrt(a * a + b * b)) *
                    numerics::angular_value(static_cast<int16_t>(q.l), static_cast<int16_t>(q.m),
                                            numerics::polar_angle(a, b));
                const std::complex<double> value = psi(q.n, q.l, q.m, b, 0.0, a);
                EXPECT_EQ(value.real(), expected)
                    << "(" << q.n << "," << q.l << "," << q.m << ") at a=" << a << " b=" << b;
                EXPECT_EQ(value.imag(), 0.0)
                    << "(" << q.n << "," << q.l << "," << q.m << ") at a=" << a << " b=" << b;
            }
}

// function_value reads the same plane from its tables of single-precision entries: at the points
// of the tables' grid (r = i·radius/1000, θ = j·π/1440) a superposition agrees within the entries'
// rounding.
TEST(ComplexPsi, InThePicturePlaneAgreesWithTheTablesOfFunctionValue) {
    const std::vector<numerics::Zustand> terms = {
        {0.5, 4, 2, 0}, {-0.5, 3, 1, 1}, {0.5, 2, 1, -1}, {0.5, 5, 3, -3}};
    const double radius = 30.0;
    const numerics::FunctionTables tables = numerics::compute_tables(
        numerics::zustandsliste_of(terms), radius, numerics::Darstellung::psi);
    int compared = 0;
    for (int i = 3; i <= 1400; i += 97)
        for (int j = -1439; j <= 1440; j += 131) {
            const double r = i * radius / 1000, theta = j * numerics::angular_step;
            const double a = r * std::cos(theta), b = r * std::sin(theta);
            double sum = 0.0, magnitudes = 0.0;
            for (const numerics::Zustand& t : terms) {
                const double value = t.coefficient * psi(t.n, t.l, t.m, b, 0.0, a).real();
                sum += value;
                magnitudes += std::fabs(value);
            }
            EXPECT_NEAR(numerics::function_value(tables, a, b), sum, 2e-7 * magnitudes + 1e-300)
                << "a=" << a << " b=" << b;
            ++compared;
        }
    EXPECT_GT(compared, 300);
}

// The closed forms of n = 2, l = 1 fix the convention: ψ_211 = -(x + iy)·e^(-r/2)/(8√π), ψ_21-1 =
// (x - iy)·e^(-r/2)/(8√π), ψ_210 = z·e^(-r/2)/(4√(2π)); the real 2p_x and 2p_y are x and y times
// the factor of ψ_210.
TEST(ComplexPsi, FollowsTheCondonShortleyPhaseOfTheClosedForms) {
    for (const auto& [x, y, z] : std::vector<std::array<double, 3>>{
             {0.3, -1.2, 2.0}, {-2.5, 0.7, -0.4}, {0.0, 3.0, 0.0}, {1.0, 1.0, 1.0}}) {
        const double decay = std::exp(-std::sqrt(x * x + y * y + z * z) / 2);
        const double across = decay / (8 * std::sqrt(pi)), along = decay / (4 * std::sqrt(2 * pi));
        const auto near = [](std::complex<double> value, std::complex<double> expected) {
            return std::abs(value - expected) <= 1e-15 * (1 + std::abs(expected));
        };
        EXPECT_TRUE(near(psi(2, 1, 1, x, y, z), -std::complex<double>(x, y) * across));
        EXPECT_TRUE(near(psi(2, 1, -1, x, y, z), std::complex<double>(x, -y) * across));
        EXPECT_TRUE(near(psi(2, 1, 0, x, y, z), z * along));
        EXPECT_TRUE(near(psi(2, 1, 1, x, y, z, Basis::real), x * along));
        EXPECT_TRUE(near(psi(2, 1, -1, x, y, z, Basis::real), y * along));
        EXPECT_TRUE(near(psi(2, 1, 0, x, y, z, Basis::real), z * along));
    }
}

// Turning a point by an angle about the z axis multiplies ψ_nlm by e^(imα), and ψ_n,l,-m is
// (-1)^m·conj(ψ_nlm), for every n, l and m, large ones too.
TEST(ComplexPsi, TurnsWithTheAzimuthAndMirrorsInM) {
    std::mt19937 random(22);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (const Quantum& q : sample_terms) {
        const double size = q.n * q.n;
        for (int k = 0; k < 20; ++k) {
            const double x = size * unit(random), y = size * unit(random), z = size * unit(random);
            const double alpha = pi * unit(random);
            const double c = std::cos(alpha), s = std::sin(alpha);
            const std::complex<double> here = psi(q.n, q.l, q.m, x, y, z);
            const std::complex<double> turned = psi(q.n, q.l, q.m, c * x - s * y, s * x + c * y, z);
            const double scale = std::abs(here) + 1e-300;
            EXPECT_LE(std::abs(turned - here * std::polar(1.0, q.m * alpha)), 1e-12 * scale)
                << q.n << "," << q.l << "," << q.m << " at " << x << " " << y << " " << z;
            const std::complex<double> mirrored = psi(q.n, q.l, -q.m, x, y, z);
            const double sign = q.m % 2 == 0 ? 1.0 : -1.0;
            EXPECT_EQ(mirrored, sign * std::conj(here));
        }
    }
}

TEST(ComplexPsi, OriginAxisAndBadInput) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_DOUBLE_EQ(psi(1, 0, 0, 0, 0, 0).real(), 1 / std::sqrt(pi));
    EXPECT_EQ(psi(3, 1, 0, 0, 0, 0), 0.0);
    // On the z axis every m other than 0 vanishes, in both directions.
    for (const double z : {2.0, -2.0}) {
        EXPECT_LE(std::abs(psi(3, 2, 1, 0, 0, z)), 1e-16);
        EXPECT_LE(std::abs(psi(3, 2, -2, 0, 0, z, Basis::real)), 1e-16);
        EXPECT_NE(psi(3, 2, 0, 0, 0, z), 0.0);
    }
    EXPECT_TRUE(std::isnan(psi(2, 1, 1, nan, 1, 1).real()));
    EXPECT_EQ(psi(2, 2, 0, 1, 1, 1), 0.0);   // l >= n
    EXPECT_EQ(psi(2, 1, -2, 1, 1, 1), 0.0);  // |m| > l
    EXPECT_EQ(psi(51, 0, 0, 1, 1, 1), 0.0);
    EXPECT_EQ(psi(2, 1, 1, 1e300, 1e300, 0), 0.0);
}

// Each real orbital up to l = 3: its name in both encodings, a point where it is positive, and
// planes on which it vanishes, given by a point of the plane from two free parameters.
struct RealOrbital {
    int n, l, m;
    const char* utf8;
    const char* cp437;
    std::array<double, 3> positive_at;
    std::vector<std::array<double, 3> (*)(double, double)> nodal_planes;
};

std::array<double, 3> plane_x0(double u, double v) {
    return {0, u, v};
}
std::array<double, 3> plane_y0(double u, double v) {
    return {u, 0, v};
}
std::array<double, 3> plane_z0(double u, double v) {
    return {u, v, 0};
}
std::array<double, 3> plane_x_y(double u, double v) {
    return {u, u, v};
}
std::array<double, 3> plane_x_minus_y(double u, double v) {
    return {u, -u, v};
}
// y = ±√3·x and x = ±√3·y, the other nodal planes of the two f orbitals with |m| = 3.
std::array<double, 3> plane_y_root3_x(double u, double v) {
    return {u, std::sqrt(3.0) * u, v};
}
std::array<double, 3> plane_x_root3_y(double u, double v) {
    return {std::sqrt(3.0) * u, -u, v};
}

const std::vector<RealOrbital> real_orbitals = {
    {1, 0, 0, "1s", "1s", {0, 0, 1}, {}},
    {2, 1, 1, "2p_x", "2p_x", {1, 0, 0}, {plane_x0}},
    {2, 1, -1, "2p_y", "2p_y", {0, 1, 0}, {plane_y0}},
    {2, 1, 0, "2p_z", "2p_z", {0, 0, 1}, {plane_z0}},
    {3, 2, -2, "3d_xy", "3d_xy", {1, 1, 0}, {plane_x0, plane_y0}},
    {3, 2, 1, "3d_xz", "3d_xz", {1, 0, 1}, {plane_x0, plane_z0}},
    {3, 2, -1, "3d_yz", "3d_yz", {0, 1, 1}, {plane_y0, plane_z0}},
    {3, 2, 0, "3d_z\u00B2", "3d_z\xFD", {0, 0, 1}, {}},
    {3, 2, 2, "3d_x\u00B2\u2212y\u00B2", "3d_x\xFD-y\xFD", {1, 0, 0}, {plane_x_y, plane_x_minus_y}},
    {4, 3, 0, "4f_z\u00B3", "4f_z3", {0, 0, 1}, {plane_z0}},
    {4, 3, 1, "4f_xz\u00B2", "4f_xz\xFD", {1, 0, 1}, {plane_x0}},
    {4, 3, -1, "4f_yz\u00B2", "4f_yz\xFD", {0, 1, 1}, {plane_y0}},
    {4, 3, -2, "4f_xyz", "4f_xyz", {1, 1, 1}, {plane_x0, plane_y0, plane_z0}},
    {4,
     3,
     2,
     "4f_z(x\u00B2\u2212y\u00B2)",
     "4f_z(x\xFD-y\xFD)",
     {1, 0, 1},
     {plane_z0, plane_x_y, plane_x_minus_y}},
    {4,
     3,
     3,
     "4f_x(x\u00B2\u22123y\u00B2)",
     "4f_x(x\xFD-3y\xFD)",
     {1, 0, 0},
     {plane_x0, plane_x_root3_y}},
    {4,
     3,
     -3,
     "4f_y(3x\u00B2\u2212y\u00B2)",
     "4f_y(3x\xFD-y\xFD)",
     {1, 0.1, 0},
     {plane_y0, plane_y_root3_x}},
};

TEST(RealOrbitals, AreNamedPositiveWhereTheirNameIsAndZeroOnTheirNodalPlanes) {
    const std::vector<double> parameters = {-7.0, -1.5, -0.2, 0.3, 2.0, 9.0};
    for (const RealOrbital& o : real_orbitals) {
        const auto n = static_cast<int16_t>(o.n), l = static_cast<int16_t>(o.l),
                   m = static_cast<int16_t>(o.m);
        EXPECT_EQ(numerics::real_orbital_name(n, l, m), o.utf8);
        EXPECT_EQ(numerics::real_orbital_name(n, l, m, numerics::TextEncoding::cp437), o.cp437);
        const auto [px, py, pz] = o.positive_at;
        const std::complex<double> inside =
            psi(o.n, o.l, o.m, 0.5 * px, 0.5 * py, 0.5 * pz, Basis::real);
        EXPECT_GT(inside.real(), 0.0) << o.utf8;
        EXPECT_EQ(inside.imag(), 0.0) << o.utf8;
        // The largest |ψ| of the orbital over the same points, off the planes.
        double largest = 0.0;
        for (const double u : parameters)
            for (const double v : parameters)
                largest = std::max(
                    largest, std::abs(psi(o.n, o.l, o.m, u, v, 0.7 * u - 0.3 * v, Basis::real)));
        for (const auto plane : o.nodal_planes)
            for (const double u : parameters)
                for (const double v : parameters) {
                    const auto [x, y, z] = plane(u, v);
                    EXPECT_LE(std::abs(psi(o.n, o.l, o.m, x, y, z, Basis::real)), 1e-15 * largest)
                        << o.utf8 << " at " << x << " " << y << " " << z;
                }
    }
}

TEST(RealOrbitals, AboveFShellAreNamedByTheirQuantumNumbers) {
    EXPECT_EQ(numerics::real_orbital_name(5, 4, 0), "(5, 4, 0)");
    EXPECT_EQ(numerics::real_orbital_name(5, 4, 2), "(5, 4, 2, cos)");
    EXPECT_EQ(numerics::real_orbital_name(50, 49, -49, numerics::TextEncoding::cp437),
              "(50, 49, -49, sin)");
    EXPECT_EQ(numerics::real_orbital_name(7, 3, -1), "7f_yz\u00B2");
    EXPECT_EQ(numerics::real_orbital_name(2, 2, 0), "");
}

// Σ_m |ψ_nlm|² is the same in both bases (Unsöld's theorem makes it R²·(2l + 1)/(4π)), and each
// real orbital of m ≠ 0 is real.
TEST(RealOrbitals, GiveTheComplexBasisDensitySummedOverM) {
    std::mt19937 random(1990);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (const auto& [n, l] : std::vector<std::pair<int, int>>{{2, 1}, {4, 3}, {10, 7}, {50, 49}}) {
        for (int k = 0; k < 10; ++k) {
            const double size = n * n;
            const double x = size * unit(random), y = size * unit(random), z = size * unit(random);
            double complex_density = 0.0, real_density = 0.0;
            for (int m = -l; m <= l; ++m) {
                complex_density += std::norm(psi(n, l, m, x, y, z));
                const std::complex<double> real = psi(n, l, m, x, y, z, Basis::real);
                real_density += std::norm(real);
                EXPECT_EQ(real.imag(), 0.0);
            }
            const double radial = numerics::radial_value(
                static_cast<int16_t>(n), static_cast<int16_t>(l), std::sqrt(x * x + y * y + z * z));
            const double unsoeld = radial * radial * (2 * l + 1) / (4 * pi);
            EXPECT_NEAR(real_density, complex_density, 1e-13 * complex_density);
            EXPECT_NEAR(complex_density, unsoeld, 1e-13 * unsoeld) << n << " " << l;
        }
    }
}

// ψ_Z(r) = Z^(3/2)·ψ_1(Z·r): the ground state of an ion is Z^(3/2)·e^(-Z·r)/√π, and every state
// keeps its shape at 1/Z of the size.
TEST(HydrogenLikeIons, ScaleLengthsByOneOverZAndPsiByZToTheThreeHalves) {
    for (const int z : {1, 2, 26, 92}) {
        ComplexState ground{{ComplexTerm{1.0, 1, 0, 0}}, Basis::complex, z};
        const numerics::PreparedState prepared = numerics::prepare_state(ground);
        for (const double r : {0.0, 0.01, 0.3, 2.0}) {
            const double expected = z * std::sqrt(z) * std::exp(-z * r) / std::sqrt(pi);
            EXPECT_NEAR(numerics::state_value(prepared, 0.6 * r, 0.0, 0.8 * r).real(), expected,
                        1e-15 * expected)
                << "Z=" << z << " r=" << r;
        }
        const ComplexState excited{{ComplexTerm{1.0, 5, 3, -2}}, Basis::real, z};
        const std::complex<double> scaled =
            numerics::state_value(numerics::prepare_state(excited), 3.0 / z, -2.0 / z, 7.0 / z);
        const std::complex<double> hydrogen = psi(5, 3, -2, 3.0, -2.0, 7.0, Basis::real);
        EXPECT_NEAR(scaled.real(), z * std::sqrt(z) * hydrogen.real(),
                    1e-13 * z * std::sqrt(z) * std::abs(hydrogen));
    }
    const ComplexState uranium_plus_one{{ComplexTerm{1.0, 1, 0, 0}}, Basis::complex, 93};
    EXPECT_EQ(numerics::state_value(numerics::prepare_state(uranium_plus_one), 0, 0, 0), 0.0);
}

// A superposition is the sum of its terms' c·ψ, terms that share (n, l) or (l, |m|) too, in both
// bases and for an ion.
TEST(Superpositions, AreTheSumOfTheirTermsWithComplexCoefficients) {
    const std::vector<ComplexTerm> terms = {{{0.5, 0.25}, 3, 2, 1},   {{0.0, -1.0}, 3, 2, -1},
                                            {{2.0, 0.0}, 4, 2, 1},    {{-0.3, 0.1}, 3, 1, 1},
                                            {{0.7, 0.7}, 50, 25, 10}, {{1.0, 0.0}, 3, 2, 1},
                                            {{0.2, -0.9}, 1, 0, 0},   {{0.1, 0.1}, 50, 25, -10}};
    for (const Basis basis : {Basis::complex, Basis::real})
        for (const int charge : {1, 3}) {
            const numerics::PreparedState prepared =
                numerics::prepare_state(ComplexState{terms, basis, charge});
            for (const auto& [x, y, z] : std::vector<std::array<double, 3>>{
                     {1.0, 2.0, -0.5}, {-4.0, 0.5, 3.0}, {300.0, -700.0, 900.0}}) {
                std::complex<double> sum = 0.0;
                double magnitudes = 0.0;
                for (const ComplexTerm& t : terms) {
                    const std::complex<double> term =
                        t.coefficient * (charge * std::sqrt(charge)) *
                        psi(t.n, t.l, t.m, charge * x, charge * y, charge * z, basis);
                    sum += term;
                    magnitudes += std::abs(term);
                }
                EXPECT_LE(std::abs(numerics::state_value(prepared, x, y, z) - sum),
                          1e-13 * magnitudes + 1e-300)
                    << "basis " << static_cast<int>(basis) << " Z=" << charge << " at " << x;
            }
        }
}

TEST(Superpositions, NormaliseAsTheProgramsListsDo) {
    std::vector<ComplexTerm> terms = {{{3.0, 0.0}, 1, 0, 0}, {{0.0, -4.0}, 2, 1, 1}};
    EXPECT_TRUE(numerics::normalise_complex_coefficients(terms));
    EXPECT_EQ(terms[0].coefficient, std::complex<double>(0.6, 0.0));
    EXPECT_EQ(terms[1].coefficient, std::complex<double>(0.0, -0.8));
    std::vector<ComplexTerm> zeros = {{0.0, 1, 0, 0}, {0.0, 2, 1, 0}};
    EXPECT_FALSE(numerics::normalise_complex_coefficients(zeros));
    EXPECT_EQ(zeros[0].coefficient, 0.0);
    EXPECT_FALSE(numerics::normalise_complex_coefficients({}));
    // Coefficients whose squares overflow or underflow a double still come out of norm 1.
    for (const double size : {1e200, 1e-200}) {
        std::vector<ComplexTerm> extreme = {{{3 * size, 0.0}, 1, 0, 0}, {{0.0, 4 * size}, 2, 1, 0}};
        EXPECT_TRUE(numerics::normalise_complex_coefficients(extreme)) << size;
        EXPECT_NEAR(extreme[0].coefficient.real(), 0.6, 1e-15) << size;
        EXPECT_NEAR(extreme[1].coefficient.imag(), 0.8, 1e-15) << size;
    }
}

TEST(Superpositions, NameTheirFirstFault) {
    using Kind = numerics::StateFault::Kind;
    const ComplexTerm good{1.0, 2, 1, 0};
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        ComplexState state;
        Kind kind;
        int term;
        numerics::TermFault quantum_number;
    };
    const std::vector<Case> cases = {
        {{{good}, Basis::real, 1}, Kind::none, 0, numerics::TermFault::none},
        {{{}, Basis::complex, 1}, Kind::no_terms, 0, numerics::TermFault::none},
        {{std::vector<ComplexTerm>(17, good), Basis::complex, 1},
         Kind::too_many_terms,
         0,
         numerics::TermFault::none},
        {{std::vector<ComplexTerm>(16, good), Basis::complex, 92},
         Kind::none,
         0,
         numerics::TermFault::none},
        {{{good}, Basis::complex, 0}, Kind::nuclear_charge, 0, numerics::TermFault::none},
        {{{good}, Basis::complex, 93}, Kind::nuclear_charge, 0, numerics::TermFault::none},
        {{{good, {1.0, 2, 2, 0}}, Basis::complex, 1},
         Kind::quantum_numbers,
         2,
         numerics::TermFault::l},
        {{{good, {1.0, 3, 1, 2}}, Basis::complex, 1},
         Kind::quantum_numbers,
         2,
         numerics::TermFault::m},
        {{{{{inf, 0.0}, 2, 1, 0}}, Basis::complex, 1},
         Kind::coefficient,
         1,
         numerics::TermFault::none},
        {{{{0.0, 2, 1, 0}, {0.0, 1, 0, 0}}, Basis::complex, 1},
         Kind::all_coefficients_zero,
         0,
         numerics::TermFault::none},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const numerics::StateFault fault = numerics::state_fault(cases[k].state);
        EXPECT_EQ(fault.kind, cases[k].kind) << "case " << k;
        EXPECT_EQ(fault.term, cases[k].term) << "case " << k;
        EXPECT_EQ(fault.quantum_number, cases[k].quantum_number) << "case " << k;
    }
}

}  // namespace
