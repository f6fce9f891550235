// Animations of a superposition in time: the density (or ψ's real part or phase) of any plane at
// frames spread over a span of time, each from the same plane tables with the terms turned by
// e^(-i E_k t), in one range over all frames, written as GIF, WebP, APNG or a series of PNGs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "numerics/tables.h"
#include "numerics/time_evolution.h"
#include "render/choices.h"
#include "render/commands.h"
#include "render/figure.h"
#include "render/plane_square.h"
#include "render/scene.h"

namespace render {

constexpr int most_animation_frames = 10000;
// Frames are drawn side by side, each whole in memory; their sides stay below this.
constexpr int largest_animation_side_px = 4096;
// The least common period is taken for the default span up to this many of the slowest periods.
constexpr double longest_common_periods = 100;

struct AnimationChoices {
    int frames = 60;
    std::optional<double> periods{};  // --periods K: K of the slowest period
    std::optional<double> t0_au{};    // --t0, --t1
    std::optional<double> t1_au{};
    int frames_per_second = 20;
    bool surface = false;  // the 3-D surface enclosing the probability, one view a frame
    double probability = 0.5;
};

// A time: a number of atomic units, or with au, as, fs or ps after it ("2.5fs", "300 as"); what
// is wrong, else empty.
std::string parse_time(const std::string& text, double& au);

// The span of time the frames cover, and what it is: the picture's common period, the slowest
// period (or a number of them), or the times given.
struct AnimationSpan {
    enum class Kind { common_period, slowest_period, given };
    double t0_au = 0, t1_au = 0;
    Kind kind = Kind::given;
    double periods = 1;  // of the slowest period, for slowest_period
};

// The span for the state and what the square shows; what is wrong, naming the option: a span of
// zero, --periods with --t0/--t1, and a state whose density stands still (every term of one n).
std::string animation_span(const PlaneView& view, const AnimationChoices& choices,
                           AnimationSpan& span);

// The unit a legend writes times of up to that many atomic units in: as, fs or ps.
struct TimeUnit {
    const char* name = "fs";
    double per_au = numerics::femtoseconds_per_atomic_time;
};
TimeUnit time_unit_for(double largest_au);

// The frames of an animation: frame k at t0 + k·(t1 - t0)/frames, so that a span of a whole
// period loops without a frame twice. The tables are made once; the range is the largest of the
// 61 x 61 scans at every frame's time, widened once, unless the choices give one.
class Animation {
  public:
    Animation(const PictureChoices& choices, const FigureChoices& figure, const AnimationSpan& span,
              const AnimationChoices& animation, int width, int height);

    double time_au(int frame) const;
    numerics::Wertebereich range() const { return range_; }
    // The figure of frame k (k = frames gives t1), on any thread and side by side; each thread
    // keeps its own copy of the tables, whose terms it turns. With the surface, the view of the
    // surface at that time; what keeps the surface from being built is thrown.
    Scene frame(int k) const;
    // The legend's lines of frame k: the time, <z> and <r> (with the readouts) and the span.
    std::vector<std::string> legend_lines(int k) const;

  private:
    PictureChoices choices_;
    FigureChoices figure_;
    AnimationSpan span_;
    int frames_ = 0, width_ = 0, height_ = 0;
    bool surface_ = false;
    double probability_ = 0.5;
    PlaneSource base_{};
    std::vector<std::complex<double>> at_zero_{};
    std::vector<double> energies_{};
    numerics::TimeMoments moments_{};
    // Each term's ψ at every pixel of the square, and the pixels' distances, row by row: a frame
    // then only turns and adds them. In single precision, as the tables they come from, which
    // halves what each frame reads from memory. Empty where they would take too much memory; the
    // frames then read the tables.
    int side_px_ = 0;
    std::vector<std::vector<float>> term_re_{}, term_im_{};
    std::vector<float> distances_{};
    TimeUnit unit_{};
    numerics::Wertebereich range_{};
    std::uint64_t owner_ = 0;
};

// The animation of the choices (with a plane view) written to the output as its name asks; the exit
// status, the reason on standard error.
int render_animation(const PictureChoices& choices, const AnimationChoices& animation,
                     const OutputChoices& output);

}  // namespace render
