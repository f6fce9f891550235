// The animation: its span, its frames drawn on all cores from one set of tables, and the frames
// handed in order to the file's writer on a thread of its own while the next ones are drawn.
#include "render/animate.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "pictures/worker_pool.h"
#include "platform/graphics_library.h"
#include "platform/output_file.h"
#include "render/animation_files.h"
#include "render/mesh_figure.h"
#include "render/messages.h"
#include "render/progress.h"
#include "render/scene_output.h"
#include "solids/isosurface.h"

namespace render {

namespace {

// Frames drawn ahead of the one the writer waits for, on each core: enough to keep every core busy
// while the writer takes one, few enough to hold the memory of a few frames only; large frames
// are held to about this many bytes in all, though never to fewer than one a core.
constexpr int frames_ahead_per_core = 2;
constexpr double frames_ahead_bytes = 512.0 * (1 << 20);
// A frame's buffers up to this size are kept by the allocator for the next frame rather than
// given back and faulted in afresh, which threads side by side would wait for each other to do.
constexpr int kept_buffer_bytes = 64 << 20;
// The terms' values at the pixels are kept up to this many bytes.
constexpr double pixel_terms_bytes = 512.0 * (1 << 20);

// These pictures turn with each term's own energy, so even a single term moves in them. For the
// rest, picture_periods is told that just differences between energies count.
bool shows_phase(PlaneShown shown) {
    return shown == PlaneShown::re || shown == PlaneShown::im || shown == PlaneShown::phase ||
           shown == PlaneShown::psi;
}

// A thread's copy of an animation's plane tables, kept from frame to frame.
struct HeldSource {
    // Owners are numbered from 1, so 0 matches no animation and a thread's first frame copies the
    // tables.
    std::uint64_t owner = 0;
    PlaneSource source{};
};
// Setting the time rewrites the tables, so each thread needs a copy of its own. The copy outlives
// the frame and is replaced when the thread meets an animation with another owner number.
thread_local HeldSource held_source;
std::atomic<std::uint64_t> next_owner{1};

// A number in at most six significant digits, without trailing zeros.
std::string short_number(double value) {
    // A stream's default precision is six digits: 2.5 gives "2.5" and 3.0 gives "3".
    std::ostringstream text;
    text << value;
    return text.str();
}

// The 16 colours of a figure on the background.
std::array<std::uint32_t, 16> figure_palette(Background background) {
    // The scene serves just to carry a palette through set_background, the same call that frame()
    // makes on its scenes. The writer needs these colours before the first frame is drawn.
    Scene scene;
    const std::array<std::uint8_t, 16> registers = palette_registers(true);
    for (std::size_t i = 0; i < scene.palette.size(); ++i)
        scene.palette[i] = platform::graph::ega_colour_rgb(registers[i]);
    set_background(scene, background);
    return scene.palette;
}

}  // namespace

// Returns an empty string on success and otherwise the message to show; au is written on success
// alone. The number may be negative, but "inf", "nan" and an overflowing number are refused.
std::string parse_time(const std::string& text, double& au) {
    const char* start = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    if (end == start || !std::isfinite(value))
        return "\"" + text + "\" is not a time (such as 2.5fs, 300as, 1.2ps or 100 in au)";
    // What strtod left over is the unit. Spaces before it are dropped, so "100 " counts as au, but
    // a space after it stays and "2.5fs " is refused.
    std::string unit(end);
    unit.erase(0, unit.find_first_not_of(' '));
    constexpr double fs = numerics::femtoseconds_per_atomic_time;
    // Units in one atomic time, about 0.02419 fs, so the value is divided by it: 2.5fs becomes 2.5
    // / 0.02419, about 103.4 au. The 0.0 at the end marks an unknown unit.
    const double per_au = unit.empty() || unit == "au" ? 1.0
                          : unit == "as"               ? fs * 1000
                          : unit == "fs"               ? fs
                          : unit == "ps"               ? fs / 1000
                                                       : 0.0;
    if (per_au == 0)
        return "\"" + text + "\": the unit is au, as, fs or ps (such as 2.5fs, or 100 in au)";
    au = value / per_au;
    return {};
}

// Settles which stretch of time is shown: a count of slowest periods, the times given, or else one
// whole loop of the state. Returns an empty string when span is filled in, otherwise the message
// for the user.
std::string animation_span(const PlaneView& view, const AnimationChoices& choices,
                           AnimationSpan& span) {
    const numerics::PicturePeriods periods =
        numerics::picture_periods(view.state, shows_phase(view.shown));
    if (periods.slowest_au == 0)
        return "--terms: every term has the same n, so the density stands still in time (draw it "
               "once with density; --show re, im or phase turn with the energy)";
    const bool given_times = choices.t0_au || choices.t1_au;
    if (given_times && choices.periods) return "--periods: give either --periods or --t0, --t1";
    span = {};
    if (choices.periods) {
        if (!(*choices.periods > 0) || !std::isfinite(*choices.periods))
            return "--periods: the span must be more than 0 periods";
        span.kind = AnimationSpan::Kind::slowest_period;
        span.periods = *choices.periods;
        span.t1_au = span.periods * periods.slowest_au;
        return {};
    }
    double whole = periods.slowest_au;
    span.kind = AnimationSpan::Kind::slowest_period;
    // The common period brings the picture back to its start, but it can be very long. Past
    // longest_common_periods of the slowest period the loop is one slowest period instead, which
    // need not close exactly.
    if (periods.common_au && *periods.common_au <= longest_common_periods * periods.slowest_au) {
        whole = *periods.common_au;
        span.kind = AnimationSpan::Kind::common_period;
    }
    if (!given_times) {
        span.t1_au = whole;
        return {};
    }
    span.kind = AnimationSpan::Kind::given;
    span.t0_au = choices.t0_au.value_or(0);
    // A missing --t0 is 0, and a missing --t1 is one loop after the start: with --t0 at 50 au and
    // a loop of 100 au the span is 50 to 150.
    span.t1_au = choices.t1_au ? *choices.t1_au : span.t0_au + whole;
    // Just an empty span is refused. With --t1 before --t0 the step in time_au is negative and the
    // animation runs backwards.
    if (span.t1_au == span.t0_au) return "--t1: the span from --t0 to --t1 is zero";
    return {};
}

// Picks the unit by the largest time, so that one unit serves the whole animation: 0.4053 fs is
// shown as 405.3 as, 2.5 fs stays in fs, and 1000 fs or more goes to ps. The sign does not matter.
TimeUnit time_unit_for(double largest_au) {
    constexpr double fs = numerics::femtoseconds_per_atomic_time;
    const double largest_fs = std::abs(largest_au) * fs;
    if (largest_fs < 1) return {"as", fs * 1000};
    if (largest_fs < 1000) return {"fs", fs};
    return {"ps", fs / 1000};
}

Animation::Animation(const PictureChoices& choices, const FigureChoices& figure,
                     const AnimationSpan& span, const AnimationChoices& animation, int width,
                     int height)
    : choices_(choices),
      figure_(figure),
      span_(span),
      frames_(std::max(1, animation.frames)),
      width_(width),
      height_(height),
      surface_(animation.surface),
      probability_(animation.probability),
      owner_(next_owner.fetch_add(1)) {
    // The caller must have set plane_view; it is dereferenced unchecked here and in frame().
    const PlaneView& view = *choices_.plane_view;
    base_ = plane_source(view, choices_.radius, plane_figure_side_px(figure_, width_, height_));
    // The coefficients at time zero are kept apart because each frame's time is set from them, not
    // from the frame before. Frames can therefore be drawn in any order and rounding does not
    // build up.
    for (const numerics::PlaneTables::Term& term : base_.tables.terms)
        at_zero_.push_back(term.coefficient);
    energies_ = numerics::term_energies(view.state);
    moments_ = numerics::time_moments(view.state);
    side_px_ = plane_figure_side_px(figure_, width_, height_);
    const std::size_t pixels = std::size_t(side_px_) * std::size_t(side_px_);
    // Eight bytes are two floats, real and imaginary, for each term and pixel; the extra one
    // covers the distances. A side of 1000 pixels with 3 terms takes 32 MB, and up to 66 terms fit
    // at that size. Surfaces do not use these values, and above the limit the vectors stay empty,
    // which frame() checks.
    if (!surface_ && 8.0 * double(pixels) * double(at_zero_.size() + 1) <= pixel_terms_bytes) {
        distances_.resize(pixels);
        for (std::size_t k = 0; k < base_.tables.terms.size(); ++k) {
            PlaneSource one = base_;
            // Each term is evaluated alone with its coefficient at time zero included, so a frame
            // has just to turn the values by the term's phase and add them up.
            one.tables.terms = {base_.tables.terms[k]};
            std::vector<float>& re = term_re_.emplace_back(pixels);
            std::vector<float>& im = term_im_.emplace_back(pixels);
            plane_square_values(one, choices_.z_up, side_px_, side_px_,
                                [&](int row, const std::complex<double>* psi, const double* r) {
                                    const std::size_t first =
                                        std::size_t(row) * std::size_t(side_px_);
                                    for (std::size_t x = 0; x < std::size_t(side_px_); ++x) {
                                        re[first + x] = static_cast<float>(psi[x].real());
                                        im[first + x] = static_cast<float>(psi[x].imag());
                                        distances_[first + x] = static_cast<float>(r[x]);
                                    }
                                });
        }
    }
    unit_ = time_unit_for(std::max(std::abs(span_.t0_au), std::abs(span_.t1_au)));
    // A range given by the user saves the scan of all frames.
    if (choices_.range) {
        range_ = *choices_.range;
        return;
    }
    // Every frame's scan, joined and widened once.
    std::vector<PlaneScan> scans(static_cast<std::size_t>(frames_));
    // Each scan goes to the slot of its frame, so the threads need no lock. One range for all
    // frames keeps a colour at the same value throughout the animation.
    pictures::parallel_for(pictures::picture_cores(), scans.size(), [&](std::size_t k) {
        HeldSource& held = held_source;
        if (held.owner != owner_) held = {owner_, base_};
        numerics::set_plane_tables_time(held.source.tables, at_zero_, energies_,
                                        time_au(static_cast<int>(k)));
        scans[k] = plane_scan(held.source, view.shown);
    });
    numerics::Wertebereich joined;
    for (const PlaneScan& scan : scans) {
        joined.fmin = std::min(joined.fmin, scan.scanned.fmin);
        joined.fmax = std::max(joined.fmax, scan.scanned.fmax);
    }
    range_ = numerics::widen_wertebereich(joined).range;
}

// Divides by the number of frames, not one less: 4 frames over 0 to 100 au stand at 0, 25, 50 and
// 75. The end is left out because in a closed loop it equals the first frame, which would then
// show twice. The constructor keeps frames_ at 1 or more.
double Animation::time_au(int frame) const {
    return span_.t0_au + frame * ((span_.t1_au - span_.t0_au) / frames_);
}

std::vector<std::string> Animation::legend_lines(int k) const {
    const double t = time_au(k);
    const bool german = figure_.language == platform::Language::german;
    std::vector<std::string> lines = {"t = " + legend_number(t * unit_.per_au) + " " + unit_.name};
    if (figure_.readouts) {
        // The means come from the moments prepared in the constructor, so they need no sum over
        // the frame's pixels.
        const numerics::TimeReadouts readouts = numerics::time_readouts(moments_, t);
        lines.push_back("<z> " + legend_number(readouts.mean_z_a0) + " a0");
        lines.push_back("<r> " + legend_number(readouts.mean_r_a0) + " a0");
    }
    // The span in one line: "Periode 405.3 as" for the common period, "2 x Per. 810.6 as" for
    // that many of the slowest, "Schleife 2.500 fs" for times given.
    const std::string whole =
        legend_number((span_.t1_au - span_.t0_au) * unit_.per_au) + " " + unit_.name;
    const std::string period = german ? "Periode " : "period ";
    switch (span_.kind) {
        case AnimationSpan::Kind::common_period:
            lines.push_back(period + whole);
            break;
        case AnimationSpan::Kind::slowest_period:
            // Abridged, so that "2.5 x Per. 1.013 fs" fits the column of a small output.
            lines.push_back(short_number(span_.periods) + (german ? " x Per. " : " x per. ") +
                            whole);
            break;
        case AnimationSpan::Kind::given:
            lines.push_back((german ? "Schleife " : "loop ") + whole);
            break;
    }
    return lines;
}

namespace {

// The surface of the state at time t; what keeps it from being built in error.
solids::Surface surface_at(const PlaneView& view, double t, double probability,
                           std::string& error) {
    solids::SurfaceChoices choices;
    choices.probability = probability;
    // Every choice but phase colours the surface by sign.
    choices.colour = view.shown == PlaneShown::phase ? solids::SurfaceColour::phase
                                                     : solids::SurfaceColour::sign;
    // The frames already run side by side on all cores, so each surface is built on one thread.
    choices.threads = 1;
    return solids::isosurface(numerics::state_at(view.state, t), choices, error);
}

}  // namespace

// Runs on several threads at once for the same Animation: the members are just read, and what
// changes lies in locals or in the thread's own held_source. Throws when the surface cannot be
// built, which render_animation turns into its error message.
Scene Animation::frame(int k) const {
    const double t = time_au(k);
    const std::vector<std::string> lines =
        figure_.layout == Layout::figure ? legend_lines(k) : std::vector<std::string>{};
    if (surface_) {
        std::string error;
        const solids::Surface surface = surface_at(*choices_.plane_view, t, probability_, error);
        if (!error.empty()) throw std::runtime_error("--surface: " + error);
        Scene scene = mesh_figure(surface.mesh, MeshView{}, figure_, lines, width_, height_);
        set_background(scene, figure_.background);
        return scene;
    }
    HeldSource& held = held_source;
    if (held.owner != owner_) held = {owner_, base_};
    numerics::set_plane_tables_time(held.source.tables, at_zero_, energies_, t);
    // ψ = Σ e^(-i E_k t)·ψ_k at each pixel, from the terms' values kept.
    std::vector<std::complex<double>> turns;
    // One factor e^(-iEt) for each term, the same for all pixels. For E = -0.5 and t = π the angle
    // is π/2, so c = 0 and s = 1.
    for (double energy : energies_) turns.push_back(std::polar(1.0, -energy * t));
    const PlaneRows rows = [&](int row, std::span<std::complex<double>> psi, std::span<double> r) {
        const std::size_t first = std::size_t(row) * std::size_t(side_px_);
        const std::size_t count = std::min(psi.size(), std::size_t(side_px_));
        // Kept from row to row so that the sums need no new allocation; assign clears them for
        // each row.
        thread_local std::vector<double> re, im;
        re.assign(count, 0.0);
        im.assign(count, 0.0);
        for (std::size_t k = 0; k < turns.size(); ++k) {
            const double c = turns[k].real(), s = turns[k].imag();
            const float* a = &term_re_[k][first];
            const float* b = &term_im_[k][first];
            for (std::size_t x = 0; x < count; ++x) {
                // The complex product (c + is)(a + ib), summed in double although the kept values
                // are floats. With c = 0 and s = 1 it adds -b to the real part and a to the
                // imaginary part.
                re[x] += c * a[x] - s * b[x];
                im[x] += c * b[x] + s * a[x];
            }
        }
        for (std::size_t x = 0; x < count; ++x) {
            psi[x] = {re[x], im[x]};
            r[x] = distances_[first + x];
        }
    };
    // Points at a local of this call, while held lasts as long as the thread; hence the reset
    // after drawing. Null when no values were kept, leaving the tables set above as the source.
    held.source.rows = term_re_.empty() ? nullptr : &rows;
    Scene scene =
        plane_figure_of(choices_, figure_, held.source, range_, true, lines, width_, height_);
    held.source.rows = nullptr;
    set_background(scene, figure_.background);
    return scene;
}

// Returns 0 when the file is written, 2 for choices that cannot be met and 1 for a failure while
// making it. Drawing threads fill the slots in ready, one writer thread empties them in order, and
// both sides wait on the same condition variable.
int render_animation(const PictureChoices& choices, const AnimationChoices& animation,
                     const OutputChoices& output) {
    AnimationSpan span;
    if (std::string e = animation_span(*choices.plane_view, animation, span); !e.empty()) {
        complain(e);
        return 2;
    }
    const std::optional<AnimationFormat> format = animation_format_of(output.path);
    if (!format) {
        complain("-o " + output.path +
                 ": an animation is .gif, .webp, .png (APNG) or a series "
                 "name.png with %d or %04d in it");
        return 2;
    }
    const Animation frames(choices, output.figure, span, animation, output.width_px,
                           output.height_px);
    AnimationShape shape;
    shape.width = output.width_px;
    shape.height = output.height_px;
    shape.frames = animation.frames;
    shape.frames_per_second = animation.frames_per_second;
    shape.palette = figure_palette(output.figure.background);
    std::string error;
    std::unique_ptr<AnimationWriter> writer = open_animation(*format, output.path, shape, error);
    if (!writer) {
        complain(error);
        return 1;
    }

    mallopt(M_MMAP_THRESHOLD, kept_buffer_bytes);
    mallopt(M_TRIM_THRESHOLD, 2 * kept_buffer_bytes);
    // The frames drawn side by side, each on one thread, and added in order by the writer's
    // thread as they come; the drawing stays a few frames ahead of it.
    const unsigned cores = pictures::picture_cores();
    const double frame_bytes = 5.0 * shape.width * shape.height;  // its pixels and indices
    // With 8 cores, frames of 1000 x 1000 take 5 MB and 107 would fit, so the limit is 2 x 8 = 16.
    // At 4000 x 4000 they take 80 MB and 6 fit, so the floor of one a core gives 8.
    const int ahead = std::max(static_cast<int>(cores),
                               std::min(frames_ahead_per_core * static_cast<int>(cores),
                                        static_cast<int>(frames_ahead_bytes / frame_bytes)));
    const int count = animation.frames;
    // Guards ready, next, failed and error for as long as the threads run.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<PreparedFrame>> ready(static_cast<std::size_t>(count));
    // The first frame not yet added to the file.
    int next = 0;
    bool failed = false;
    // Keeps the first reason and wakes both sides so that they can stop. It takes the mutex
    // itself, so a caller must not hold it.
    auto fail = [&](const std::string& why) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!failed) error = why;
            failed = true;
            changed.notify_all();
        }
        writer->abandon();
    };
    ProgressBar bar("frames");
    std::thread adding([&] {
        for (int k = 0; k < count; ++k) {
            std::unique_lock<std::mutex> lock(mutex);
            // Frames may be finished out of order, but the writer waits for exactly number k.
            changed.wait(lock, [&] { return failed || ready[std::size_t(k)].has_value(); });
            if (failed) return;
            PreparedFrame frame = std::move(*ready[std::size_t(k)]);
            ready[std::size_t(k)].reset();
            // Adding can be slow, so it runs without the lock and the drawing threads can hand in
            // frames meanwhile.
            lock.unlock();
            std::string why;
            if (!writer->add(std::move(frame), why)) return fail(why);
            lock.lock();
            // Moves on after the frame is added, so the one being written still counts towards the
            // limit on frames ahead.
            next = k + 1;
            changed.notify_all();
            lock.unlock();
            bar.set(k + 1, count);
        }
    });
    try {
        pictures::parallel_for(cores, static_cast<std::size_t>(count), [&](std::size_t index) {
            const int k = static_cast<int>(index);
            {
                std::unique_lock<std::mutex> lock(mutex);
                // With next at 3 and ahead at 16, frames up to 18 may start. The frame the writer
                // is waiting for is always within the limit, so its thread is not held back.
                changed.wait(lock, [&] { return failed || k < next + ahead; });
                if (failed) return;
            }
            try {
                // The cores are already shared out among the frames, so work inside one must not
                // start more threads.
                const pictures::PictureThreadLimit one_thread(1);
                PreparedFrame frame;
                std::string why;
                // prepare runs on the drawing thread, which spreads that work over the cores and
                // leaves the writer's thread the adding in order.
                if (!scene_pixels(frames.frame(k), shape.width, shape.height, frame.pixels, why) ||
                    !writer->prepare(k, frame, why))
                    return fail(why);
                std::lock_guard<std::mutex> lock(mutex);
                ready[index] = std::move(frame);
                changed.notify_all();
            } catch (const std::exception& e) {
                // Without this the slot would stay empty and the writer's thread would wait for it
                // forever.
                fail(e.what());
            }
        });
    } catch (const std::exception& e) {
        // An exception from parallel_for itself must also wake the writer's thread; leaving with
        // it unjoined would end the program.
        fail(e.what());
    }
    // After the join no other thread touches failed or error, so they are read without the lock.
    // finish is called just when every frame was added.
    adding.join();
    if (failed || !writer->finish(error)) {
        complain(error);
        return 1;
    }
    return 0;
}

}  // namespace render
