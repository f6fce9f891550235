// The relief of profile lines with its floating horizon, and the legend above it.
#include "pictures/surface_picture.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "graphics/canvas.h"
#include "numerics/kernels/lane_width.h"
#include "numerics/kernels/lanes.h"
#include "numerics/kernels/line_values.h"
#include "numerics/tables.h"
#include "pictures/detail/number_text.h"
#include "pictures/stop_test.h"
#include "pictures/worker_pool.h"
#include "platform/graphics_library.h"
#include "platform/pace.h"
#include "platform/texts.h"

#if defined(ORBITA_LANES4)
// The heights take four lanes too, always inlined into code built for AVX2, so the warning about
// passing those without AVX (given at the end of the file) does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace pictures {

namespace {

namespace graph = platform::graph;

// The oblique view: the back line lies this many pixels left of and above the front line.
constexpr int oblique_shift_px = 150;
// Enough horizon columns for every 640-column mode; a wider screen gets one per column.
constexpr int horizon_columns = 800;
// The horizons start beyond every height, and heights stay one short of those start values, so
// that the front line is always drawn whole.
constexpr std::int16_t upper_start = -32767;
constexpr std::int16_t lower_start = 32767;
constexpr int height_limit = 32766;
constexpr std::uint16_t relief_colour = 8;  // aquamarine in the picture palette

// The nearest integer, ties to even; far-off and undefined values are held inside the int range
// first, where a plain conversion would be undefined.
long nearest(double value) {
    constexpr double limit = 1e9;
    if (std::isnan(value)) return 0;
    return static_cast<long>(numerics::nearest_integer(std::clamp(value, -limit, limit)));
}

}  // namespace

// The heights of one and two lanes.
namespace narrow {
namespace {
#include "pictures/detail/relief_heights_in_lanes.h"
}  // namespace
}  // namespace narrow

#if defined(ORBITA_LANES4)
// Four points at a time, compiled for AVX2 and chosen only where the processor has it.
ORBITA_FOUR_LANES_BEGIN
namespace four_lanes {
namespace {
#include "pictures/detail/relief_heights_in_lanes.h"
}  // namespace

std::size_t heights_of_groups(std::span<const double> values, double offset_px, double fz,
                              std::int16_t* heights) {
    return heights_in_lanes<numerics::lanes::Doubles4>(values, offset_px, fz, heights);
}
}  // namespace four_lanes
ORBITA_FOUR_LANES_END
#endif

namespace {

// The heights of a line's values.
void heights_of_line(std::span<const double> values, double offset_px, double fz,
                     std::int16_t* heights) {
    std::size_t k = 0;
    switch (numerics::kernels::lane_width()) {
        case numerics::kernels::LaneWidth::four:
#if defined(ORBITA_LANES4)
            k = four_lanes::heights_of_groups(values, offset_px, fz, heights);
            break;
#endif
        case numerics::kernels::LaneWidth::two:
            k = narrow::heights_in_lanes<numerics::lanes::Doubles>(values, offset_px, fz, heights);
            break;
        case numerics::kernels::LaneWidth::one:
            // The loop below takes every point alone.
            break;
    }
    for (; k < values.size(); ++k)
        heights[k] = static_cast<std::int16_t>(
            static_cast<int>(narrow::height_in_lanes(values[k], fz, offset_px)));
}

// Marks the pieces 1 to steps of a line, from point k - 1 to point k, as visible or hidden and,
// with join 1, as level or not; then the horizons from the line's first column on take in its
// points. Both ends of a piece must lie on the same side of the horizon, above the upper or below
// the lower. The horizon at the piece's left end has taken in that end by then, which only leaves
// the test as it was against the horizon before this line; so the whole line is tested first, and
// the horizons take in its points after, each in a loop the compiler runs several columns at a
// time.
[[gnu::always_inline]] inline void mark_pieces_in_lanes(const std::int16_t* heights,
                                                        std::int16_t* upper, std::int16_t* lower,
                                                        std::size_t steps, std::uint8_t join,
                                                        std::uint8_t* visible,
                                                        std::uint8_t* level) {
    for (std::size_t k = 1; k <= steps; ++k)
        visible[k] = static_cast<std::uint8_t>(
            ((heights[k] >= upper[k]) & (heights[k - 1] >= upper[k - 1])) |
            ((heights[k] <= lower[k]) & (heights[k - 1] <= lower[k - 1])));
    for (std::size_t k = 1; k <= steps; ++k)
        level[k] = static_cast<std::uint8_t>(join & (heights[k] == heights[k - 1]));
    for (std::size_t k = 1; k <= steps; ++k) {
        upper[k] = std::max(upper[k], heights[k]);
        lower[k] = std::min(lower[k], heights[k]);
    }
}

#if defined(ORBITA_LANES4)
// The same loops compiled for AVX2, twice as many columns at a time.
__attribute__((target("avx2"))) void mark_pieces_in_four_lanes(
    const std::int16_t* heights, std::int16_t* upper, std::int16_t* lower, std::size_t steps,
    std::uint8_t join, std::uint8_t* visible, std::uint8_t* level) {
    mark_pieces_in_lanes(heights, upper, lower, steps, join, visible, level);
}
#endif

void mark_pieces(const std::int16_t* heights, std::int16_t* upper, std::int16_t* lower,
                 std::size_t steps, std::uint8_t join, std::uint8_t* visible, std::uint8_t* level) {
#if defined(ORBITA_LANES4)
    if (numerics::kernels::lane_width() == numerics::kernels::LaneWidth::four)
        return mark_pieces_in_four_lanes(heights, upper, lower, steps, join, visible, level);
#endif
    mark_pieces_in_lanes(heights, upper, lower, steps, join, visible, level);
}

// Pieces are marked by bits, a word for 64 of them.
constexpr std::size_t word_bits = 64;

// The marks of 0 or 1 in 64 bytes as the bits of a word, the first the lowest: multiplied by the
// constant, the marks of eight bytes gather in the top byte of the product.
std::uint64_t marks_of(const std::uint8_t* bytes) {
    std::uint64_t marks = 0;
    for (std::size_t byte = 0; byte < word_bits / 8; ++byte) {
        std::uint64_t eight;
        std::memcpy(&eight, bytes + 8 * byte, sizeof eight);
        marks |= ((eight * 0x0102040810204080) >> 56) << (8 * byte);
    }
    return marks;
}

// The heights of every point of the relief's lines, computed by the pictures' workers while the
// caller draws: the workers take the lines in order and mark each one ready, and the caller helps
// when its line is not ready yet. The lines are independent of each other and of the screen, so
// the heights are the same however they are shared out; no thread but the caller's touches the
// screen.
class ReliefHeights {
  public:
    ReliefHeights(const ReliefLineValues& line_values, const std::vector<double>& xs,
                  const std::vector<double>& ys, const std::vector<long>& offsets_px, double fz)
        : line_values_(line_values),
          xs_(xs),
          ys_(ys),
          offsets_px_(offsets_px),
          fz_(fz),
          heights_(new std::int16_t[ys.size() * xs.size()]),
          caller_values_(xs.size()),
          ready_(ys.size()),
          work_([this] {
              std::vector<double> values(xs_.size());
              while (!stopped_.load(std::memory_order_relaxed) && compute_next(values)) {
              }
          }) {
        // Below a dozen or so lines the workers' round costs more than it saves. The caller counts
        // as one of the cores; on a single core a worker would only take turns with it. The pool
        // is the one the tables were computed on, so that no thread is started here.
        constexpr std::size_t fewest_lines = 16;
        const unsigned workers = picture_cores() - 1;
        if (workers == 0 || ys.size() < fewest_lines) return;
        round_.emplace(shared_worker_pool(workers), work_);
    }
    // The round then waits for the workers. A worker can fail only before it takes a line (its
    // room for the values), and the caller computes the lines it leaves, so nothing is lost.
    ~ReliefHeights() { stopped_.store(true, std::memory_order_relaxed); }
    ReliefHeights(const ReliefHeights&) = delete;
    ReliefHeights& operator=(const ReliefHeights&) = delete;

    // The heights of a line's points, waiting for them or computing further lines until they are
    // there.
    const std::int16_t* line(std::size_t line) {
        while (!ready_[line].load(std::memory_order_acquire))
            if (!compute_next(caller_values_)) ready_[line].wait(false, std::memory_order_acquire);
        return &heights_[line * xs_.size()];
    }

  private:
    // Computes the next line nobody has taken, its function values in the given buffer; false
    // when all are taken.
    bool compute_next(std::vector<double>& values) {
        const std::size_t line = next_line_.fetch_add(1, std::memory_order_relaxed);
        if (line >= ys_.size()) return false;
        line_values_(xs_, ys_[line], values);
        heights_of_line(values, static_cast<double>(offsets_px_[line]), fz_,
                        &heights_[line * xs_.size()]);
        ready_[line].store(true, std::memory_order_release);
        ready_[line].notify_all();
        return true;
    }

    const ReliefLineValues& line_values_;
    const std::vector<double>& xs_;
    const std::vector<double>& ys_;
    const std::vector<long>& offsets_px_;
    double fz_ = 0;
    // Heights stay within ±32766, so that 16 bits hold them. They are left unset until their line
    // is computed, which saves clearing them first.
    std::unique_ptr<std::int16_t[]> heights_;
    std::vector<double> caller_values_;
    std::vector<std::atomic<bool>> ready_;
    std::atomic<std::size_t> next_line_{0};
    std::atomic<bool> stopped_{false};
    const std::function<void()> work_;
    std::optional<WorkerRound> round_;
};

// The relief from the line values that values_for gives for the steps' xs, whatever they come
// from.
void draw_relief(graphics::Canvas& canvas,
                 const std::function<ReliefLineValues(std::span<const double> xs)>& values_for,
                 double radius, numerics::Wertebereich range, std::int16_t lines,
                 const StopTest& stop, platform::Pace& pace) {
    const int max_x = canvas.max_x();
    const int max_y = canvas.max_y();
    const double width = 2 * radius;
    const int shift_px = oblique_shift_px * std::max(1, canvas.pixel_detail());
    if (lines < 1 || !(radius > 0) || !std::isfinite(width) || max_x <= shift_px) return;

    const auto columns = static_cast<std::size_t>(std::max(horizon_columns, max_x + 1));
    std::vector<std::int16_t> upper(columns, upper_start);
    std::vector<std::int16_t> lower(columns, lower_start);

    // A single line is the front line alone; its step to the next line leaves the square at once.
    const double dx = width / (max_x - shift_px);
    const double dy = lines > 1 ? width / (lines - 1) : width;
    if (!(dx > 0) || !(dy > 0)) return;
    // fmin equal to fmax leaves no height per value: the relief becomes the flat base plane.
    double fz = (max_y - shift_px) / (range.fmax - range.fmin);
    if (!std::isfinite(fz)) fz = 0;
    const double fmin_px = fz == 0 ? 0 : range.fmin * fz;

    // The x of each step, the same on every line; a line ends where the next step would pass the
    // radius or the horizon's last column.
    std::vector<double> xs{-radius};
    for (double x = -radius; xs.size() < columns;) {
        x += dx;
        xs.push_back(x);
        if (!(x + dx <= radius)) break;
    }
    // The y of each line, accumulated; the count guards the loop only, the y ends it first.
    std::vector<double> ys;
    std::vector<long> offsets_px;
    std::vector<long> first_columns;
    double y = radius;
    for (int line = 0; line < lines && y >= -radius; ++line) {
        ys.push_back(y);
        offsets_px.push_back(-nearest(fmin_px + shift_px * (y - radius) / width));
        first_columns.push_back(
            std::clamp(nearest(shift_px * (y + radius) / width), 0L, long{shift_px}));
        y -= dy;
    }
    const ReliefLineValues line_values = values_for(xs);
    ReliefHeights heights(line_values, xs, ys, offsets_px, fz);

    graphics::set_colour(canvas, relief_colour);
    // In copy mode the level pieces that follow each other on one row are drawn as one line, which
    // sets the same pixels; in XOR mode their shared ends must be toggled twice, piece by piece.
    const bool join_level_pieces = canvas.copy_mode();
    // A byte for each piece, whether it is drawn and whether it is level (in copy mode only), with
    // room for a word more past the last; and the pieces' bits, a word for 64.
    std::vector<std::uint8_t> visible(columns + word_bits), level(columns + word_bits);
    const std::uint8_t join = join_level_pieces ? 1 : 0;
    std::vector<std::uint64_t> breaks(columns / word_bits + 2), events(columns / word_bits + 2);
    // A line's segments, drawn together once the line is through: at most one for each piece and
    // the last run.
    std::vector<graph::LineSegment> segments(columns + 1);
    for (std::size_t line = 0; line < ys.size(); ++line) {
        const std::int16_t* line_heights = heights.line(line);
        long col = first_columns[line];
        const auto steps =
            std::min<std::size_t>(xs.size() - 1, columns - 1 - static_cast<std::size_t>(col));
        mark_pieces(line_heights, &upper[static_cast<std::size_t>(col)],
                    &lower[static_cast<std::size_t>(col)], steps, join, visible.data(),
                    level.data());
        std::fill_n(&visible[steps + 1], word_bits, std::uint8_t{0});
        std::fill_n(&level[steps + 1], word_bits, std::uint8_t{0});
        // The pieces as bits, piece k at bit k - 1: a visible level piece whose piece before is
        // visible and level too only lengthens the run that one belongs to, since both lie at
        // the same height. The others are the events: sloping pieces, and level pieces that start
        // a run. breaks marks every piece that lengthens no run; the last word has all its bits.
        const std::size_t words = steps / word_bits + 1;
        std::uint64_t carry = 0;
        for (std::size_t w = 0; w < words; ++w) {
            const std::uint64_t shown = marks_of(&visible[1 + w * word_bits]);
            const std::uint64_t flat = shown & marks_of(&level[1 + w * word_bits]);
            const std::uint64_t lengthens = flat & ((flat << 1) | carry);
            carry = flat >> (word_bits - 1);
            breaks[w] = ~lengthens;
            events[w] = shown & ~lengthens;
        }
        breaks[words] = ~std::uint64_t{0};
        // The piece after p where the run through p ends, from the breaks.
        auto next_break = [&](std::size_t p) {
            std::size_t w = (p + 1) / word_bits;
            std::uint64_t rest = breaks[w] & (~std::uint64_t{0} << ((p + 1) % word_bits));
            while (rest == 0) rest = breaks[++w];
            return w * word_bits + static_cast<std::size_t>(std::countr_zero(rest));
        };
        // The segments in the order line() took them piece by piece: a sloping piece at once, a
        // level run (in copy mode) when the next run starts or the line ends. A segment slot is
        // written for every event and kept only where a segment goes out, so that no branch
        // depends on the heights.
        int run_from = 0, run_to = 0, run_h = 0;
        bool run_waiting = false;
        std::size_t count = 0;
        for (std::size_t w = 0; w < words; ++w) {
            for (std::uint64_t marks = events[w]; marks != 0; marks &= marks - 1) {
                const std::size_t p =
                    w * word_bits + static_cast<std::size_t>(std::countr_zero(marks));
                const std::size_t k = p + 1;
                const int to = static_cast<int>(col) + static_cast<int>(k);
                const int h_prev = line_heights[k - 1];
                const int h = line_heights[k];
                const bool starts = level[k] != 0;
                graph::LineSegment& out = segments[count];
                out.x1 = starts ? run_from : to - 1;
                out.y1 = max_y - (starts ? run_h : h_prev);
                out.x2 = starts ? run_to : to;
                out.y2 = max_y - (starts ? run_h : h);
                count += static_cast<std::size_t>((!starts) | run_waiting);
                run_waiting |= starts;
                run_from = starts ? to - 1 : run_from;
                run_to = starts ? static_cast<int>(col) + static_cast<int>(next_break(p)) : run_to;
                run_h = starts ? h : run_h;
            }
        }
        if (run_waiting) segments[count++] = {run_from, max_y - run_h, run_to, max_y - run_h};
        canvas.lines(std::span(segments.data(), count));
        platform::pace_spend(pace,
                             {.function_values = double(xs.size()), .line_pieces = double(steps)});
        if (stop.requested()) {
            stop.forget();
            return;
        }
    }
}

}  // namespace

void draw_surface_picture(graphics::Canvas& canvas, const numerics::FunctionTables& tables,
                          double radius, numerics::Wertebereich range, std::int16_t lines,
                          const StopTest& stop, platform::Pace& pace) {
    // The tables' values at the steps' xs, shared by every line.
    auto values_for = [&tables](std::span<const double> xs) -> ReliefLineValues {
        auto on_lines = std::make_shared<const numerics::kernels::LineValues>(tables, xs);
        return [on_lines](std::span<const double>, double b, std::span<double> values) {
            on_lines->on_line(b, values);
        };
    };
    draw_relief(canvas, values_for, radius, range, lines, stop, pace);
}

void draw_surface_picture(graphics::Canvas& canvas, const ReliefLineValues& line_values,
                          double radius, numerics::Wertebereich range, std::int16_t lines,
                          const StopTest& stop, platform::Pace& pace) {
    auto values_for = [&line_values](std::span<const double>) { return line_values; };
    draw_relief(canvas, values_for, radius, range, lines, stop, pace);
}

void draw_surface_legend(graphics::Canvas& canvas, const numerics::Zustand& term, double radius,
                         numerics::Wertebereich range) {
    using detail::fixed_point_text;
    using detail::integer_text;
    // Longer texts are cut as a 255-character string would cut them.
    auto legend_line = [](std::string text) { return text.substr(0, 255); };
    graphics::draw_text(canvas, 16, 8, platform::tr("Wasserstoffwellenfunktion"), 15);
    graphics::draw_text(
        canvas, 360, 14,
        legend_line(platform::tr("Werteber.: ") + fixed_point_text(range.fmin, 7, 5) + "  -  " +
                    fixed_point_text(range.fmax, 7, 5)),
        14);
    graphics::draw_text(
        canvas, 360, 28,
        legend_line("n=" + integer_text(term.n, 2) + "  l=" + integer_text(term.l, 2) + "  m=" +
                    integer_text(term.m, 2) + "  r=" + fixed_point_text(radius, 6, 1) + " a0"),
        14);
}

}  // namespace pictures
