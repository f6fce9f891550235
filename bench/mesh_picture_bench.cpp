// The mesh picture's rasteriser: a 1200 x 1200 figure of two nested shells of 10^6 triangles in
// all, the cut open, on one core and on four.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "pictures/worker_pool.h"
#include "render/mesh_figure.h"

namespace {

// A shell of radius r about the nucleus with a wave of a tenth of it along the polar angle, so
// that its shading varies as a surface of an orbital does, in a grid of rows x 2 rows cells.
void add_shell(solids::Mesh& mesh, double r, int rows, std::uint32_t colour) {
    const auto first = static_cast<std::uint32_t>(mesh.positions.size());
    const int columns = 2 * rows;
    for (int i = 0; i <= rows; ++i)
        for (int j = 0; j <= columns; ++j) {
            const double theta = std::numbers::pi * i / rows,
                         phi = 2 * std::numbers::pi * j / columns;
            const double radius = r * (1 + 0.1 * std::cos(6 * theta));
            const double s = std::sin(theta), c = std::cos(theta);
            mesh.positions.push_back({float(radius * s * std::cos(phi)),
                                      float(radius * s * std::sin(phi)), float(radius * c)});
            mesh.normals.push_back({float(s * std::cos(phi)), float(s * std::sin(phi)), float(c)});
            mesh.colours.push_back(colour);
        }
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const std::uint32_t a = first + static_cast<std::uint32_t>(i * (columns + 1) + j);
            const std::uint32_t below = a + static_cast<std::uint32_t>(columns + 1);
            mesh.indices.insert(mesh.indices.end(), {a, below, a + 1, a + 1, below, below + 1});
        }
}

const solids::Mesh& two_shells() {
    static const solids::Mesh mesh = [] {
        solids::Mesh m;
        add_shell(m, 40, 500, 0xD03020);  // 10^6 triangles
        add_shell(m, 20, 100, 0x2080E0);
        return m;
    }();
    return mesh;
}

void BM_MeshPicture(benchmark::State& state) {
    const pictures::PictureThreadLimit limit(static_cast<unsigned>(state.range(0)));
    render::MeshView view;
    view.cut = true;
    render::FigureChoices figure;
    figure.layout = render::Layout::picture;
    const solids::Mesh& mesh = two_shells();
    for (auto _ : state) {
        render::Scene scene = render::mesh_figure(mesh, view, figure, {}, 1200, 1200);
        benchmark::DoNotOptimize(scene.items.data());
    }
    state.counters["triangles"] = static_cast<double>(mesh.triangle_count());
}
BENCHMARK(BM_MeshPicture)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
