// Timing of the surfaces of constant |ψ|²: (50, 25, 10) and (50, 0, 0) at P = 0.9, threshold, mesh,
// normals, colours, shells and the enclosed probability, on the pictures' threads (4, or 1). The
// counters say what was built: triangles, shells, the stretches inside along a ray through the
// largest angular lobe (n - l when every radial lobe is there), the enclosed probability.
#include <benchmark/benchmark.h>

#include <cmath>

#include "numerics/angular.h"
#include "pictures/worker_pool.h"
#include "solids/isosurface.h"

namespace {

// The separate stretches inside the mesh along the ray from the nucleus: half its crossings.
int stretches_along(const solids::Mesh& mesh, double theta, double phi) {
    const double u[3] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                         std::cos(theta)};
    int crossings = 0;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        const solids::Point3& a = mesh.positions[mesh.indices[t]];
        const solids::Point3& b = mesh.positions[mesh.indices[t + 1]];
        const solids::Point3& c = mesh.positions[mesh.indices[t + 2]];
        const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double q[3] = {u[1] * e2[2] - u[2] * e2[1], u[2] * e2[0] - u[0] * e2[2],
                             u[0] * e2[1] - u[1] * e2[0]};
        const double det = e1[0] * q[0] + e1[1] * q[1] + e1[2] * q[2];
        if (det == 0) continue;
        const double s[3] = {-a[0], -a[1], -a[2]};
        const double v1 = (s[0] * q[0] + s[1] * q[1] + s[2] * q[2]) / det;
        const double sq[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                              s[0] * e1[1] - s[1] * e1[0]};
        const double v2 = (u[0] * sq[0] + u[1] * sq[1] + u[2] * sq[2]) / det;
        const double d = (e2[0] * sq[0] + e2[1] * sq[1] + e2[2] * sq[2]) / det;
        if (v1 >= 0 && v2 >= 0 && v1 + v2 <= 1 && d > 0) ++crossings;
    }
    return (crossings + 1) / 2;
}

void BM_Isosurface(benchmark::State& state) {
    const auto n = static_cast<std::int16_t>(state.range(0)),
               l = static_cast<std::int16_t>(state.range(1)),
               m = static_cast<std::int16_t>(state.range(2));
    numerics::ComplexState s;
    s.terms = {numerics::ComplexTerm{1.0, n, l, m}};
    solids::SurfaceChoices choices;
    choices.probability = 0.9;
    choices.parallel_for = pictures::picture_threads(static_cast<unsigned>(state.range(3)));
    solids::Surface surface;
    for (auto _ : state) {
        std::string error;
        surface = solids::isosurface(s, choices, error);
        benchmark::DoNotOptimize(surface.mesh.positions.data());
    }
    // Through the peak of the largest lobe of Θ (found on a fine scan), off the grid's azimuths.
    double theta = 0, largest = 0;
    for (int k = 1; k < 20000; ++k) {
        const double t = 3.141592653589793 * k / 20000, v = numerics::angular_value(l, m, t);
        if (v * v > largest) {
            largest = v * v;
            theta = t;
        }
    }
    state.counters["triangles"] = static_cast<double>(surface.mesh.triangle_count());
    state.counters["shells"] = surface.shells;
    state.counters["radial_shells"] = stretches_along(surface.mesh, theta, 0.0123);
    state.counters["enclosed"] = surface.enclosed;
}
BENCHMARK(BM_Isosurface)
    ->Args({50, 25, 10, 4})
    ->Args({50, 0, 0, 4})
    ->Args({50, 25, 10, 1})
    ->Args({50, 0, 0, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
