// The animation of the speed goal: a 120-frame loop of 640 x 480 of the four terms of the peers'
// pictures (up to n = 50) on the xy plane, radius 50, over its slowest beat, written as a GIF;
// every frame a new picture. bench/compare-animate runs it on 4 cores beside bench/peer_animate.py.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "numerics/plane.h"
#include "render/animate.h"

namespace {

render::PictureChoices four_terms_on_xy() {
    render::PictureChoices choices;
    choices.radius = 50;
    render::PlaneView view;
    view.state.terms = {{0.5, 50, 0, 0}, {0.5, 4, 2, 0}, {0.5, 3, 1, 1}, {0.5, 2, 1, -1}};
    view.shown = render::PlaneShown::psi2;
    numerics::parse_plane("xy", view.plane);
    numerics::plane_frame_of(view.plane, std::nullopt, choices.radius, view.frame);
    choices.plane_view = view;
    return choices;
}

void animation_into(benchmark::State& state, const char* name, render::Layout layout) {
    const render::PictureChoices choices = four_terms_on_xy();
    render::AnimationChoices animation;
    animation.frames = 120;
    render::OutputChoices output;
    output.width_px = 640;
    output.height_px = 480;
    output.figure.layout = layout;
    output.path = (std::filesystem::temp_directory_path() /
                   ("orbita-bench-" + std::to_string(getpid()) + "-" + name))
                      .string();
    for (auto _ : state)
        if (render::render_animation(choices, animation, output) != 0)
            state.SkipWithError("failed");
    std::filesystem::remove(output.path);
}

void BM_AnimateGif120(benchmark::State& state) {
    animation_into(state, "loop.gif", render::Layout::figure);
}
BENCHMARK(BM_AnimateGif120)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AnimateGif120Picture(benchmark::State& state) {
    animation_into(state, "bare.gif", render::Layout::picture);
}
BENCHMARK(BM_AnimateGif120Picture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
