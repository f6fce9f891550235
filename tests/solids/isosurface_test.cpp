// The surfaces of constant |ψ|²: the marching table, the threshold against closed forms, closed and
// outward meshes, every radial node kept, the enclosed probability, the refusals.
#include "solids/isosurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <set>

#include "numerics/radial.h"
#include "solids/detail/marching.h"
#include "solids/detail/profiles.h"

namespace {

using solids::Mesh;

numerics::ComplexState eigenstate(int n, int l, int m,
                                  numerics::Basis basis = numerics::Basis::complex, int z = 1) {
    numerics::ComplexState s;
    s.terms = {numerics::ComplexTerm{1.0, static_cast<std::int16_t>(n),
                                     static_cast<std::int16_t>(l), static_cast<std::int16_t>(m)}};
    s.basis = basis;
    s.nuclear_charge = z;
    return s;
}

solids::Surface surface_of(const numerics::ComplexState& state, double probability,
                           solids::SurfaceColour colour = solids::SurfaceColour::sign) {
    solids::SurfaceChoices choices;
    choices.probability = probability;
    choices.colour = colour;
    std::string error;
    solids::Surface s = solids::isosurface(state, choices, error);
    EXPECT_EQ(error, "");
    return s;
}

// What is wrong with the mesh as a closed, consistently turned surface: each edge in exactly two
// triangles, once in each direction; empty when nothing is.
std::string closure_fault(const Mesh& mesh) {
    // Each directed edge is packed into one number, the start in the high 32 bits and the end in
    // the low 32, so sorting groups equal edges and a search finds an edge by value.
    std::vector<std::uint64_t> directed;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3)
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint64_t a = mesh.indices[t + k], b = mesh.indices[t + (k + 1) % 3];
            if (a == b) return "a degenerate triangle";
            directed.push_back(a << 32 | b);
        }
    std::sort(directed.begin(), directed.end());
    if (std::adjacent_find(directed.begin(), directed.end()) != directed.end())
        return "an edge twice in the same direction";
    // Swapping the two halves turns an edge round, so 5 to 9 looks for 9 to 5. As no directed edge
    // repeats by this point, finding the reverse means exactly two triangles share the edge, and
    // they run along it in opposite directions.
    for (std::uint64_t e : directed)
        if (!std::binary_search(directed.begin(), directed.end(), e << 32 | e >> 32))
            return "an edge in one triangle only";
    return {};
}

// The volume the triangles enclose, counted positive when they turn counter-clockwise seen from
// outside, and how many of them turn against the normals at their corners.
struct Winding {
    double volume = 0;
    std::size_t against_normals = 0;
};
Winding winding(const Mesh& mesh) {
    Winding w;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const solids::Point3 &a = mesh.positions[mesh.indices[t]],
                             &b = mesh.positions[mesh.indices[t + 1]],
                             &c = mesh.positions[mesh.indices[t + 2]];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                             u[0] * v[1] - u[1] * v[0]};
        // Adds the signed volume of the tetrahedron from the origin to the triangle, a · n / 6.
        // For a = (1, 0, 0), b = (0, 1, 0), c = (0, 0, 1), n is (1, 1, 1) and the share is 1/6.
        // Over a closed mesh the parts outside cancel, wherever the origin lies.
        w.volume += (a[0] * n[0] + a[1] * n[1] + a[2] * n[2]) / 6;
        // The three corner normals are taken together: a triangle counts as turned against them
        // when their sum points the other way, not when one corner leans over. A triangle without
        // area gives 0 and is not counted.
        double along = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            const solids::Point3& m = mesh.normals[mesh.indices[t + k]];
            along += m[0] * n[0] + m[1] * n[1] + m[2] * n[2];
        }
        if (along < 0) ++w.against_normals;
    }
    return w;
}

// The separate stretches inside the mesh along the ray from the nucleus in the direction.
int stretches_inside(const Mesh& mesh, const std::array<double, 3>& u) {
    // The distances at which the ray crosses a triangle. The crossing is solved for as a mix of
    // the corners: b1 and b2 are the weights of the second and third, d the distance in lengths of
    // u.
    std::vector<double> hits;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        std::array<std::array<double, 3>, 3> p;
        for (std::size_t k = 0; k < 3; ++k)
            for (std::size_t a = 0; a < 3; ++a) p[k][a] = mesh.positions[mesh.indices[t + k]][a];
        const std::array<double, 3> e1{p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]},
            e2{p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const std::array<double, 3> q{u[1] * e2[2] - u[2] * e2[1], u[2] * e2[0] - u[0] * e2[2],
                                      u[0] * e2[1] - u[1] * e2[0]};
        const double det = e1[0] * q[0] + e1[1] * q[1] + e1[2] * q[2];
        if (det == 0) continue;
        const std::array<double, 3> s{-p[0][0], -p[0][1], -p[0][2]};
        const double b1 = (s[0] * q[0] + s[1] * q[1] + s[2] * q[2]) / det;
        const std::array<double, 3> sq{s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                                       s[0] * e1[1] - s[1] * e1[0]};
        const double b2 = (u[0] * sq[0] + u[1] * sq[1] + u[2] * sq[2]) / det;
        const double d = (e2[0] * sq[0] + e2[1] * sq[1] + e2[2] * sq[2]) / det;
        // The bounds include the triangle's edges, so a ray through a shared edge would be counted
        // for both neighbours; the directions passed in must avoid edges. Crossings behind the
        // origin have d < 0 and are dropped.
        if (b1 >= 0 && b2 >= 0 && b1 + b2 <= 1 && d > 0) hits.push_back(d);
    }
    // Far out the ray is outside, so an odd number of crossings means it began inside and its
    // first stretch has just one crossing. Nine crossings give (9 + 1) / 2 = 5 stretches, and ten,
    // from a start outside, give 11 / 2 = 5 as well.
    return static_cast<int>((hits.size() + 1) / 2);
}

TEST(TetrahedronTable, EachCaseCutsExactlyTheEdgesWhoseEndsDiffer) {
    const solids::detail::TetrahedronTable table = solids::detail::derive_tetrahedron_table();
    for (unsigned c = 0; c < 16; ++c) {
        std::set<std::pair<int, int>> cut, crossing;
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b)
                if ((c >> a & 1) != (c >> b & 1)) crossing.insert({a, b});
        for (const auto& triangle : table[c])
            for (const auto& edge : triangle) {
                EXPECT_TRUE(c >> edge[0] & 1) << "case " << c << ": the inside corner first";
                EXPECT_FALSE(c >> edge[1] & 1) << "case " << c;
                cut.insert({std::min(edge[0], edge[1]), std::max(edge[0], edge[1])});
            }
        EXPECT_EQ(cut, crossing) << "case " << c;
        // Cases 0 and 15 cut nothing. One corner parted from three cuts three edges, one triangle;
        // two from two cut four, a quadrilateral made of two triangles. Case 3 has corners 0 and 1
        // inside and cuts 0-2, 0-3, 1-2 and 1-3.
        EXPECT_EQ(table[c].size(), crossing.empty()       ? 0u
                                   : crossing.size() == 4 ? 2u
                                                          : 1u)
            << "case " << c;
    }
}

TEST(MarchingTetrahedra, ARandomFieldGivesAClosedSurfaceThroughThePolesAndTheSeam) {
    // A field with no structure at all: any inconsistency between neighbouring cells, at the
    // merged points or across the seam, leaves an open edge.
    solids::detail::SphericalGrid grid;
    // The radii include the nucleus and the polar angles both poles, where many grid points fall
    // on one place. The azimuths stop at 12π/7, one step short of a full turn, so the cells from k
    // = 6 back to k = 0 form the seam.
    for (int i = 0; i < 6; ++i) grid.radii.push_back(i);
    for (int j = 0; j < 6; ++j) grid.polar.push_back(std::numbers::pi * j / 5);
    for (int k = 0; k < 7; ++k) grid.azimuth.push_back(2 * std::numbers::pi * k / 7);
    std::mt19937 random(23);
    for (int trial = 0; trial < 20; ++trial) {
        // Indexed as (i * 6 + j) * 7 + k, radius slowest and azimuth fastest: i = 2, j = 3, k = 4
        // is entry 109.
        std::vector<std::uint8_t> inside(6 * 6 * 7);
        // The merged points share one value; the outermost sphere is outside.
        std::vector<std::uint8_t> north(6), south(6);
        const bool nucleus = random() % 2;
        for (int i = 0; i < 6; ++i) {
            north[i] = random() % 2;
            south[i] = random() % 2;
        }
        // Keeping the sphere i = 5 outside stops the surface from running off the grid, where it
        // would end in open edges.
        for (std::size_t i = 0; i < 6; ++i)
            for (std::size_t j = 0; j < 6; ++j)
                for (std::size_t k = 0; k < 7; ++k)
                    inside[(i * 6 + j) * 7 + k] = i == 5   ? 0
                                                  : i == 0 ? nucleus
                                                  : j == 0 ? north[i]
                                                  : j == 5 ? south[i]
                                                           : random() % 2;
        auto excess = [&](double r, double theta, double phi) {
            // Inside near the points marked inside: the value of the nearest grid point.
            const auto i = static_cast<std::size_t>(std::lround(r));
            // Undoes the spacing of the grid. An azimuth just below a full turn rounds to 7, which
            // the remainder below brings back to 0, the same half-plane.
            const auto j = static_cast<std::size_t>(std::lround(theta / std::numbers::pi * 5));
            const auto k =
                static_cast<std::size_t>(std::lround(phi / (2 * std::numbers::pi) * 7)) % 7;
            return inside[(i * 6 + j) * 7 + k] ? 1.0 : -1.0;
        };
        const solids::detail::GridSurface surface =
            solids::detail::march_tetrahedra(grid, inside, excess, {});
        Mesh mesh;
        for (const auto& v : surface.vertices)
            mesh.positions.push_back(
                {static_cast<float>(v.r), static_cast<float>(v.theta), static_cast<float>(v.phi)});
        mesh.indices = surface.indices;
        EXPECT_EQ(closure_fault(mesh), "") << "trial " << trial;
    }
}

TEST(RadialFactor, AgreesWithTheNumericsAndHoldsItsNodes) {
    // (50, 49) underflows to 0 near the nucleus, which is no node.
    for (auto [n, l] :
         std::vector<std::pair<int, int>>{{1, 0}, {3, 2}, {10, 3}, {50, 0}, {50, 25}, {50, 49}}) {
        const solids::detail::RadialFactor radial(n, l);
        // R has n − l − 1 nodes away from the origin, so n − l lobes between and beyond them: 7
        // for (10, 3), 1 for (50, 49).
        EXPECT_EQ(radial.lobes().size(), static_cast<std::size_t>(n - l)) << n << "," << l;
        EXPECT_NEAR(radial.cumulative(1e9), 1.0, 1e-9) << n << "," << l;
        for (double r : {0.3, 2.0, 7.5, 40.0, 600.0, 3000.0}) {
            const double expected = numerics::radial_value(static_cast<std::int16_t>(n),
                                                           static_cast<std::int16_t>(l), r);
            // The numerics' R is 0 where its polynomial part falls below 1e-32.
            EXPECT_NEAR(radial.value(r), expected, 1e-10 * std::fabs(expected) + 1e-30)
                << "R(" << n << "," << l << ") at " << r;
        }
    }
}

TEST(AngularFactor, HasALobeBetweenEachPairOfNodes) {
    for (auto [l, m] :
         std::vector<std::pair<int, int>>{{0, 0}, {2, 0}, {3, -1}, {49, 0}, {49, 49}, {49, -3}})
        for (numerics::Basis basis : {numerics::Basis::complex, numerics::Basis::real}) {
            const solids::detail::AngularFactor angular(l, m, basis);
            // The polar part has l − |m| nodes between the poles and one lobe more than that: 3
            // for (3, −1), 1 for (49, 49), in either basis.
            EXPECT_EQ(angular.lobes().size(), static_cast<std::size_t>(l - std::abs(m) + 1))
                << l << "," << m;
        }
}

TEST(Threshold, OneSOfHydrogenAndOfAnIonMatchTheClosedForm) {
    // Inside r0, 1s holds 1 - e^(-2 r0)(1 + 2 r0 + 2 r0²), at |ψ|² = e^(-2 r0)/π there.
    for (double r0 : {0.5, 1.3, 2.6610, 5.0}) {
        // For r0 = 2.6610 this is about 0.9. The test starts from a radius and works out the
        // probability, so the right answer is known exactly.
        const double p = 1 - std::exp(-2 * r0) * (1 + 2 * r0 + 2 * r0 * r0);
        for (int z : {1, 3}) {
            const solids::Surface s =
                surface_of(eigenstate(1, 0, 0, numerics::Basis::complex, z), p);
            // A charge Z shrinks the orbital by Z in each direction, so the density grows by Z³
            // while the probability inside the shrunken radius r0 / Z stays p.
            const double expected = std::exp(-2 * r0) / std::numbers::pi * z * z * z;
            EXPECT_NEAR(s.threshold / expected, 1, 1e-6) << "r0 " << r0 << " Z " << z;
            EXPECT_EQ(s.shells, 1);
            for (const solids::Point3& q : s.mesh.positions)
                ASSERT_NEAR(std::hypot(q[0], q[1], q[2]), r0 / z, 1e-5 * r0) << "r0 " << r0;
        }
    }
}

struct SurfaceCase {
    numerics::ComplexState state;
    double probability;
    const char* name;
};

std::vector<SurfaceCase> surface_cases() {
    numerics::ComplexState superposition;
    // Mixing m = 0, 1 and −1 makes the density depend on the azimuth, which a single complex
    // eigenstate's does not. The squared coefficients add up to 2.25, so the terms are not scaled
    // to 1 either.
    superposition.terms = {{1.0, 2, 1, 0}, {{0.0, 1.0}, 2, 1, 1}, {0.5, 3, 2, -1}};
    return {
        {eigenstate(2, 1, 0), 0.9, "2p0"},
        {eigenstate(3, 2, 0, numerics::Basis::real), 0.9, "3d_z2"},
        {eigenstate(4, 3, 1), 0.5, "4f complex m 1"},
        {eigenstate(4, 2, -2, numerics::Basis::real), 0.95, "4d_xy"},
        {superposition, 0.8, "superposition"},
    };
}

TEST(Isosurface, MeshesAreClosedTurnedOutwardAndEncloseTheirProbability) {
    for (const SurfaceCase& c : surface_cases()) {
        const solids::Surface s = surface_of(c.state, c.probability);
        // An empty mesh would pass the closure check below, so it ends the test here.
        ASSERT_GT(s.mesh.triangle_count(), 0u) << c.name;
        EXPECT_EQ(closure_fault(s.mesh), "") << c.name;
        const Winding w = winding(s.mesh);
        EXPECT_GT(w.volume, 0) << c.name;
        // Fewer than one triangle in a thousand may turn against its normals. The integer division
        // also demands at least 1000 triangles, since below that the bound is 0.
        EXPECT_LT(w.against_normals, s.mesh.triangle_count() / 1000) << c.name;
        EXPECT_NEAR(s.enclosed, c.probability, 1e-3) << c.name;
        EXPECT_NEAR(solids::probability_above(c.state, s.threshold), c.probability, 1e-4) << c.name;
        // Outward: a step along the normal leaves the inside, a step against it stays in.
        const numerics::PreparedState prepared = numerics::prepare_state(c.state);
        int wrong = 0;
        // Each vertex costs two evaluations of the state, so one in 37 is sampled. The step h
        // grows with the distance from the nucleus: at 9 it is 0.01.
        for (std::size_t v = 0; v < s.mesh.positions.size(); v += 37) {
            const solids::Point3& p = s.mesh.positions[v];
            const solids::Point3& n = s.mesh.normals[v];
            const double h = 1e-3 * (1 + std::hypot(p[0], p[1], p[2]));
            auto density = [&](double sign) {
                return std::norm(numerics::state_value(prepared, p[0] + sign * h * n[0],
                                                       p[1] + sign * h * n[1],
                                                       p[2] + sign * h * n[2]));
            };
            EXPECT_NEAR(std::hypot(n[0], n[1], n[2]), 1, 1e-5) << c.name;
            // Written as a negation so that a density that is not a number counts as wrong too.
            if (!(density(1) < density(-1))) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(Isosurface, EveryRadialNodePartsTwoShellsAlongARay) {
    struct Case {
        numerics::ComplexState state;
        std::array<double, 3> ray;
    };
    // Near the lobes' peaks, off the grid's planes and the z axis, where rays would graze edges.
    for (const Case& c : std::vector<Case>{
             {eigenstate(5, 0, 0), {0.36, 0.48, 0.8}},
             {eigenstate(6, 1, 0), {0.0296, 0.0395, 0.9985}},
             {eigenstate(10, 2, 1, numerics::Basis::real), {0.7062, 0.0494, 0.7062}}}) {
        const numerics::ComplexTerm& t = c.state.terms.front();
        const solids::Surface s = surface_of(c.state, 0.99);
        // Every lobe along the ray rises above the threshold there.
        const solids::detail::RadialFactor radial(t.n, t.l);
        const numerics::PreparedState prepared = numerics::prepare_state(c.state);
        for (const solids::detail::Lobe& lobe : radial.lobes()) {
            const double r = lobe.peak;
            // A condition of the test, not its subject: a lobe whose peak lay below the threshold
            // would have no shell, and the count below would rightly fall short of n − l.
            ASSERT_GT(std::norm(numerics::state_value(prepared, r * c.ray[0], r * c.ray[1],
                                                      r * c.ray[2])),
                      s.threshold)
                << "the lobe at " << r << " of n " << t.n << " is below the threshold";
        }
        // The lobes are parted by n − l − 1 nodes, where the density is 0 and thus outside, so the
        // ray should meet n − l stretches: 5, 5 and 8 here.
        EXPECT_EQ(stretches_inside(s.mesh, c.ray), t.n - t.l) << "n " << t.n << " l " << t.l;
        EXPECT_EQ(closure_fault(s.mesh), "") << "n " << t.n;
    }
}

TEST(Isosurface, ThreeDZSquaredIsTwoLobesAndATorusColouredBySign) {
    const solids::Surface s = surface_of(eigenstate(3, 2, 0, numerics::Basis::real), 0.9);
    EXPECT_EQ(s.shells, 3);
    for (std::size_t v = 0; v < s.mesh.positions.size(); ++v) {
        const solids::Point3& p = s.mesh.positions[v];
        // Positive along z, negative about the xy plane.
        const bool positive = 2 * p[2] * p[2] > p[0] * p[0] + p[1] * p[1];
        // The sign of the angular part is that of 3z² − r² = 2z² − x² − y²: (0, 0, 1) gives 2 and
        // the positive colour, (1, 0, 0) gives −1 and the negative one.
        ASSERT_EQ(s.mesh.colours[v], positive ? solids::positive_colour : solids::negative_colour)
            << p[0] << "," << p[1] << "," << p[2];
    }
}

TEST(Isosurface, PhaseColoursFollowArgPsi) {
    EXPECT_EQ(solids::phase_colour(0), 0xFF0000u);
    EXPECT_EQ(solids::phase_colour(std::numbers::pi / 3), 0xFFFF00u);
    EXPECT_EQ(solids::phase_colour(2 * std::numbers::pi / 3), 0x00FF00u);
    EXPECT_EQ(solids::phase_colour(std::numbers::pi), 0x00FFFFu);
    EXPECT_EQ(solids::phase_colour(-std::numbers::pi / 3), 0xFF00FFu);
    // 2p+1 turns once about z: its phase is φ + π (the Condon–Shortley sign).
    const solids::Surface s = surface_of(eigenstate(2, 1, 1), 0.9, solids::SurfaceColour::phase);
    for (std::size_t v = 0; v < s.mesh.positions.size(); v += 11) {
        const solids::Point3& p = s.mesh.positions[v];
        const std::uint32_t expected =
            solids::phase_colour(std::atan2(p[1], p[0]) + std::numbers::pi);
        // The channels are compared one by one, as a difference of 1 in red would change the
        // packed number by 65536.
        for (int shift : {0, 8, 16})
            ASSERT_NEAR(static_cast<int>(s.mesh.colours[v] >> shift & 255),
                        static_cast<int>(expected >> shift & 255), 2)
                << p[0] << "," << p[1] << "," << p[2];
    }
}

TEST(Isosurface, RefusesAProbabilityOutsideTheOpenUnitInterval) {
    // Not a number needs its own case, as it compares false with both ends of the interval.
    for (double p : {0.0, 1.0, -0.5, 1.5, std::nan("")}) {
        solids::SurfaceChoices choices;
        choices.probability = p;
        std::string error;
        const solids::Surface s = solids::isosurface(eigenstate(2, 1, 0), choices, error);
        EXPECT_NE(error, "") << p;
        EXPECT_EQ(s.mesh.triangle_count(), 0u) << p;
    }
}

}  // namespace
