// The density picture's coarse-to-fine refinement, its colour classes and its legend.
#include "pictures/density_picture.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "graphics/world.h"
#include "input/taste.h"
#include "numerics/kernels/lane_width.h"
#include "numerics/tables.h"
#include "pictures/detail/number_text.h"
#include "pictures/detail/worker_pool.h"
#include "platform/graphics_library.h"
#include "platform/pace.h"
#include "platform/texts.h"

namespace pictures {

DensityStatistics density_statistics;

namespace {

namespace graph = platform::graph;

constexpr std::int16_t legend_colour = 15;
// The block whose value is being computed, when the picture is slow enough to see it.
constexpr std::uint16_t busy_colour = 15;
// The first refinement level; every level halves it down to single pixels.
constexpr int largest_block_px = 512;
// A text on the old screen holds at most 255 characters (a length byte and the characters).
constexpr std::size_t longest_text = 255;

// Picture square and legend places, in base coordinates.
constexpr double square_left = 0, square_right = 420, square_top = 20, square_bottom = 329;
constexpr double scale_x = 425, scale_y = 341, scale_mark_top = 336, scale_mark_bottom = 346;
constexpr double scale_text_y = 340;
// The square maps 2·radius onto 420 units, so one Bohr radius is 210 / radius units.
constexpr double units_per_radius = 210;
constexpr double range_text_x = 504, fmin_text_y = 28, fmax_text_y = 196;
constexpr double darstellung_x = 450, darstellung_y = 60, darstellung_name_y = 75;
constexpr double box_left = 600, box_right = 625, box_height = 14;
constexpr double quantum_x = 560, quantum_y[3] = {280, 294, 308};

void legend_text(double x, double y, const std::string& text) {
    graphics::draw_text(x, y, text.substr(0, longest_text), legend_colour);
}

// The nearest integer, ties to even, held to a range where the arithmetic on it stays exact; a
// tiny or zero radius gives a scale step far longer than the screen, and NaN gives 0.
long nearest_length(double value) {
    constexpr double limit = 1e6;
    if (std::isnan(value)) return 0;
    return static_cast<long>(std::nearbyint(std::clamp(value, -limit, limit)));
}

// The device rectangle of the picture square; empty when the world window has no usable extent.
struct Square {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool usable = false;
};

Square picture_square(double radius) {
    double x0 = -radius, y0 = -radius, x1 = radius, y1 = radius;
    graphics::world_to_pixel(x0, y0);
    graphics::world_to_pixel(x1, y1);
    Square square;
    // A zero, subnormal or infinite radius turns the mapped corners into infinities or NaN.
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)))
        return square;
    square.x0 = graphics::round_to_pixel(x0);
    square.y0 = graphics::round_to_pixel(y0);
    square.x1 = graphics::round_to_pixel(x1);
    square.y1 = graphics::round_to_pixel(y1);
    square.usable = square.x0 <= square.x1 && square.y0 <= square.y1;
    return square;
}

void set_class_colour(std::int16_t colour_class) {
    graphics::set_colour(static_cast<std::uint16_t>(colour_class));
}

// How long a thread waits for a column that another thread claimed before it computes the column
// itself: many times a column's work, so that it happens only when that thread lost its core.
std::atomic<std::chrono::microseconds::rep> column_patience_us{20};

// A column computed twice gives the same bytes, so its results are written and read as relaxed
// atomics: a late second computation may still be writing them after the first is published.
template <typename T>
void put(T& place, T value) {
    __atomic_store_n(&place, value, __ATOMIC_RELAXED);
}
template <typename T>
T got(const T& place) {
    return __atomic_load_n(&place, __ATOMIC_RELAXED);
}

// One level's classes, computed column by column ahead of painting by the workers and the painting
// thread alike, with the blocks whose class differs from the one they show when their turn comes:
// that of the block of twice the size around them, painted by the level before.
struct LevelValues {
    const numerics::FunctionTables* tables = nullptr;
    numerics::Wertebereich range{};
    const std::vector<double>* column_a = nullptr;  // a of every pixel column of the square
    const std::vector<double>* row_b = nullptr;     // b of every pixel row of the square
    LevelValues* coarser = nullptr;                 // the level before, or none for the first
    std::uint8_t first_fill_class = 0;              // what the first level's blocks show
    int s = 1;                                      // the block size of the level
    int columns = 0;
    int rows = 0;
    // The class of every block of the level, [column · rows + row], a byte each: the computed
    // ones, and in the coarse columns' even rows those of the level before. Only the next level
    // reads them, so the last level keeps none.
    bool keeps_classes = true;
    std::unique_ptr<std::uint8_t[]> classes;
    // The blocks of a column that change, row · 256 + class at [column · rows + n] for n below the
    // column's count.
    std::unique_ptr<std::uint32_t[]> changes;
    // What the painting thread reads of a finished column besides its changes, a cache line each,
    // so that a worker finishing its column does not take the line of another's.
    struct alignas(64) Finished {
        std::atomic<bool> ready{false};
        std::uint32_t changing = 0;
        std::uint8_t last_class = 0;  // the class of its last computed block
    };
    std::unique_ptr<Finished[]> finished;

    bool coarse(int column) const { return column % 2 == 0; }
    int first_row(int column) const { return coarse(column) ? 1 : 0; }
    int row_step(int column) const { return coarse(column) ? 2 : 1; }
    bool is_ready(int column) const {
        return finished[static_cast<std::size_t>(column)].ready.load(std::memory_order_acquire);
    }

    void compute(int column) {
        // The classes shown now are those of the level before's column, which was claimed before
        // this one and is finished or nearly so. It is awaited first, as computing it here would
        // take the room below.
        if (coarser) coarser->finish(column / 2);
        // The points of the column that this level computes, then their classes; each thread keeps
        // its own room for them.
        thread_local std::vector<double> a, b, values;
        a.resize(static_cast<std::size_t>(rows));
        b.resize(static_cast<std::size_t>(rows));
        values.resize(static_cast<std::size_t>(rows));
        int count = 0;
        const double column_a_value = (*column_a)[static_cast<std::size_t>(column * s)];
        const int first = first_row(column), step = row_step(column);
        for (int row = first; row < rows; row += step) {
            a[static_cast<std::size_t>(count)] = column_a_value;
            b[static_cast<std::size_t>(count++)] = (*row_b)[static_cast<std::size_t>(row * s)];
        }
        numerics::function_values(*tables, a.data(), b.data(), static_cast<std::size_t>(count),
                                  values.data());
        thread_local std::vector<std::int16_t> computed;
        computed.resize(static_cast<std::size_t>(rows));
        value_classes(values.data(), static_cast<std::size_t>(count), range.fmin, range.fmax,
                      computed.data());
        const std::uint8_t* shown = nullptr;
        if (coarser)
            shown = &coarser->classes[static_cast<std::size_t>(column / 2 * coarser->rows)];
        const auto shown_at = [&](int row) {
            return shown ? got(shown[row / 2]) : first_fill_class;
        };
        // Each place gets its final value only, as a second computation may be reading along.
        std::uint32_t* changed = &changes[static_cast<std::size_t>(column * rows)];
        std::uint32_t changed_count = 0;
        for (int n = 0, row = first; n < count; ++n, row += step) {
            const auto c = static_cast<std::uint8_t>(computed[static_cast<std::size_t>(n)]);
            if (c != shown_at(row))
                put(changed[changed_count++], static_cast<std::uint32_t>(row) << 8 | c);
        }
        if (keeps_classes) {
            std::uint8_t* out = &classes[static_cast<std::size_t>(column * rows)];
            for (int n = 0, row = first; n < count; ++n, row += step)
                put(out[row], static_cast<std::uint8_t>(computed[static_cast<std::size_t>(n)]));
            if (coarse(column))
                for (int row = 0; row < rows; row += 2) put(out[row], shown_at(row));
        }
        Finished& done = finished[static_cast<std::size_t>(column)];
        put(done.changing, changed_count);
        put(done.last_class,
            count > 0 ? static_cast<std::uint8_t>(computed[static_cast<std::size_t>(count - 1)])
                      : std::uint8_t{0});
        done.ready.store(true, std::memory_order_release);
    }

    // Waits for a column claimed before; see column_patience_us.
    void finish(int column) {
        if (is_ready(column)) return;
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::microseconds(column_patience_us.load());
        while (!is_ready(column)) {
            if (std::chrono::steady_clock::now() >= until) {
                compute(column);
                return;
            }
            std::this_thread::yield();
        }
    }

    // The class of a block of the column that this level computes.
    std::uint8_t class_at(int column, int row) const {
        if (keeps_classes) return got(classes[static_cast<std::size_t>(column * rows + row)]);
        return static_cast<std::uint8_t>(value_class(
            numerics::function_value(*tables, (*column_a)[static_cast<std::size_t>(column * s)],
                                     (*row_b)[static_cast<std::size_t>(row * s)]),
            range.fmin, range.fmax));
    }
};

// Every level's columns, numbered in the order they are painted and claimed in that order by the
// workers and the painting thread, so that the painter's next column is always claimed already or
// the next one to claim, and the workers run ahead across levels. A column claimed waits at most
// for the level before's column, claimed before it.
struct Refinement {
    std::vector<std::unique_ptr<LevelValues>> levels;
    std::vector<int> first_item;  // the number of each level's column 0
    int items = 0;
    // On a cache line of its own, so that a claim does not take the others' lines away from them.
    alignas(64) std::atomic<int> next_item{0};

    void compute(int item) {
        const auto level = static_cast<std::size_t>(
            std::upper_bound(first_item.begin(), first_item.end(), item) - first_item.begin() - 1);
        levels[level]->compute(item - first_item[level]);
    }

    // Computes unclaimed columns until there are none left or the picture stops.
    void work() {
        for (int item = next_item.fetch_add(1); item < items; item = next_item.fetch_add(1))
            compute(item);
    }

    // Waits for a column of a level, computing unclaimed ones meanwhile, and the column itself
    // when the one computing it takes too long (see column_patience_us).
    void await(std::size_t level, int column) {
        while (!levels[level]->is_ready(column)) {
            // Claims only while there is something to claim: an idle claim would still take the
            // counter's cache line away from the workers.
            const int claimed =
                next_item.load(std::memory_order_relaxed) < items ? next_item.fetch_add(1) : items;
            if (claimed < items) {
                compute(claimed);
                continue;
            }
            levels[level]->finish(column);
        }
    }

    // No column is claimed any more.
    void stop() { next_item.store(items); }
};

// The fill of each class, as set_colour chooses it on this screen.
graph::BlockFills class_fills() {
    std::array<graph::FillStyle, colour_class_count + 1> fills;
    for (std::size_t c = 0; c < fills.size(); ++c)
        fills[c] = graphics::colour_fill(static_cast<std::uint16_t>(c));
    return graph::BlockFills(fills);
}

// Paints the blocks of a column whose class changes; the others keep their pixels, which are those
// they would get. The colour ends as the last block's, as if each block had been painted on its own
// with its colour set.
void paint_column(const LevelValues& level, int column, const Square& square,
                  const graph::BlockFills& fills, int& painted_class) {
    const int s = level.s;
    const int first = level.first_row(column), step = level.row_step(column);
    if (first >= level.rows) return;
    const std::uint32_t* changes = &level.changes[static_cast<std::size_t>(column * level.rows)];
    const LevelValues::Finished& finished = level.finished[static_cast<std::size_t>(column)];
    const std::uint32_t changing = got(finished.changing);
    // The changing blocks in runs of neighbours, each run in one call.
    thread_local std::vector<std::int16_t> kinds;
    kinds.resize(static_cast<std::size_t>(level.rows));
    graph::BlockColumn run;
    run.x1 = square.x0 + column * s;
    run.x2 = std::min(run.x1 + s - 1, square.x1);
    run.pitch = step * s;
    run.height = s;
    run.bottom = square.y1;
    run.kinds = kinds.data();
    for (std::uint32_t n = 0; n < changing;) {
        const std::uint32_t start_row = got(changes[n]) >> 8;
        std::size_t length = 0;
        for (std::uint32_t change = 0;
             n < changing && ((change = got(changes[n])) >> 8) ==
                                 start_row + length * static_cast<std::uint32_t>(step);
             ++n, ++length)
            kinds[length] = static_cast<std::int16_t>(change & 0xFF);
        run.top = square.y0 + static_cast<int>(start_row) * s;
        run.count = length;
        graph::bar_blocks(run, fills);
    }
    const int computed = (level.rows - first + step - 1) / step;
    density_statistics.evaluations += static_cast<std::uint64_t>(computed);
    const int last_class = got(finished.last_class);
    if (last_class != painted_class) {
        painted_class = last_class;
        set_class_colour(static_cast<std::int16_t>(last_class));
    }
}

// The same blocks one at a time, for a picture held to the pace of a PC of its time: the block in
// progress shows white while its value is computed, then takes its class.
void paint_column_paced(const LevelValues& level, int column, const Square& square,
                        int& painted_class) {
    const int s = level.s;
    const int x1 = square.x0 + column * s, x2 = std::min(x1 + s - 1, square.x1);
    for (int row = level.first_row(column); row < level.rows; row += level.row_step(column)) {
        const int y1 = square.y0 + row * s, y2 = std::min(y1 + s - 1, square.y1);
        graphics::set_colour(busy_colour);
        graph::bar(x1, y1, x2, y2);
        platform::pace_spend({.function_values = 1});
        painted_class = level.class_at(column, row);
        set_class_colour(static_cast<std::int16_t>(painted_class));
        graph::bar(x1, y1, x2, y2);
        ++density_statistics.evaluations;
    }
}

// Level by level, the blocks at multiples of s that were not at multiples of 2s, each painted from
// its top-left pixel; a key stops it at the start of a level or of a column. The classes of all
// levels are computed ahead of painting by the workers; only this thread paints and tests for keys.
void refine(const numerics::FunctionTables& tables, numerics::Wertebereich range,
            const Square& square, std::int16_t first_fill_class, unsigned threads) {
    std::vector<double> column_a(static_cast<std::size_t>(square.x1 - square.x0 + 1));
    std::vector<double> row_b(static_cast<std::size_t>(square.y1 - square.y0 + 1));
    for (std::size_t i = 0; i < column_a.size(); ++i) {
        double b = 0;
        graphics::pixel_to_world(square.x0 + static_cast<int>(i), square.y0, column_a[i], b);
    }
    for (std::size_t i = 0; i < row_b.size(); ++i) {
        double a = 0;
        graphics::pixel_to_world(square.x0, square.y0 + static_cast<int>(i), a, row_b[i]);
    }
    Refinement refinement;
    for (int s = largest_block_px; s > 0; s /= 2) {
        auto level = std::make_unique<LevelValues>();
        level->tables = &tables;
        level->range = range;
        level->column_a = &column_a;
        level->row_b = &row_b;
        level->s = s;
        level->columns = (square.x1 - square.x0) / s + 1;
        level->rows = (square.y1 - square.y0) / s + 1;
        // Left unset: every class and change is written before it is read.
        const auto blocks = static_cast<std::size_t>(level->columns * level->rows);
        level->keeps_classes = s > 1;
        if (level->keeps_classes)
            level->classes = std::unique_ptr<std::uint8_t[]>(new std::uint8_t[blocks]);
        level->changes = std::unique_ptr<std::uint32_t[]>(new std::uint32_t[blocks]);
        level->coarser = refinement.levels.empty() ? nullptr : refinement.levels.back().get();
        level->first_fill_class = static_cast<std::uint8_t>(first_fill_class);
        level->finished =
            std::make_unique<LevelValues::Finished[]>(static_cast<std::size_t>(level->columns));
        refinement.first_item.push_back(refinement.items);
        refinement.items += level->columns;
        refinement.levels.push_back(std::move(level));
    }
    detail::WorkerPool* pool = threads > 1 ? &detail::shared_worker_pool(threads - 1) : nullptr;
    const std::function<void()> task = [&refinement] { refinement.work(); };
    if (pool) pool->start(task);
    int painted_class = -1;
    const graph::BlockFills fills = class_fills();
    for (std::size_t l = 0; l < refinement.levels.size(); ++l) {
        if (input::key_waiting()) break;
        const LevelValues& level = *refinement.levels[l];
        for (int column = 0; column < level.columns; ++column) {
            if (input::key_waiting()) break;
            refinement.await(l, column);
            if (platform::pace().values_per_s() > 0)
                paint_column_paced(level, column, square, painted_class);
            else
                paint_column(level, column, square, fills, painted_class);
        }
    }
    refinement.stop();
    if (pool) pool->wait();
}

}  // namespace

std::int16_t value_class(double value, double fmin, double fmax) {
    const double width = (fmax - fmin) / 12;
    if (width == 0) return value == fmin ? 1 : 0;
    const double position = (value - fmin) / width;
    // Rounded positions from -1 to 12 give the classes 0 to 13; the test before rounding also keeps
    // huge values and NaN away from the integer conversion.
    if (!(position > -2 && position < colour_class_count + 1)) return 0;
    const int c = static_cast<int>(numerics::nearest_integer(position)) + 1;
    return c < 0 || c > colour_class_count ? std::int16_t{0} : static_cast<std::int16_t>(c);
}

namespace {

// What value_classes needs of a range. The position from the reciprocal of W lies within 5e-16
// (relative) of value_class's, so that outside 1e-9 of a half-integer and of its limits -2 and 14
// it gives the same class.
struct ClassScale {
    static constexpr double margin = 1e-9;
    static constexpr double low = -2, high = colour_class_count + 1;
    double fmin = 0.0, fmax = 0.0, per_width = 0.0;
    bool quick = false;

    ClassScale(double range_fmin, double range_fmax) : fmin(range_fmin), fmax(range_fmax) {
        const double width = (fmax - fmin) / 12;
        per_width = 1 / width;
        quick = std::isnormal(width) && std::isnormal(per_width);
    }

    std::int16_t class_of(double value) const {
        if (quick) {
            const double position = (value - fmin) * per_width;
            if (position > low + margin && position < high - margin) {
                const double nearest = numerics::nearest_integer(position);
                if (std::fabs(position - nearest) < 0.5 - margin) {
                    const int c = static_cast<int>(nearest) + 1;
                    return c < 0 || c > colour_class_count ? std::int16_t{0}
                                                           : static_cast<std::int16_t>(c);
                }
            } else if (position < low - margin || position > high + margin) {
                return 0;
            }
        }
        return value_class(value, fmin, fmax);
    }
};

#if defined(__x86_64__)
// ClassScale::class_of four values at a time, by the same IEEE operations lane by lane; a group
// of four in which any value lies near a limit or a half-integer, or is NaN, goes value by value.
__attribute__((target("avx2"))) void classes_four_at_a_time(const ClassScale& scale,
                                                            const double* values, std::size_t count,
                                                            std::int16_t* classes) {
    const __m256d fmin = _mm256_set1_pd(scale.fmin), per_width = _mm256_set1_pd(scale.per_width);
    const __m256d shift = _mm256_set1_pd(6755399441055744.0);  // nearest_integer's
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d low_inside = _mm256_set1_pd(ClassScale::low + ClassScale::margin);
    const __m256d high_inside = _mm256_set1_pd(ClassScale::high - ClassScale::margin);
    const __m256d low_outside = _mm256_set1_pd(ClassScale::low - ClassScale::margin);
    const __m256d high_outside = _mm256_set1_pd(ClassScale::high + ClassScale::margin);
    const __m256d inside_half = _mm256_set1_pd(0.5 - ClassScale::margin);
    const __m256d one = _mm256_set1_pd(1.0), none = _mm256_setzero_pd();
    const __m256d last_class = _mm256_set1_pd(colour_class_count);
    std::size_t n = 0;
    for (; scale.quick && n + 4 <= count; n += 4) {
        const __m256d position =
            _mm256_mul_pd(_mm256_sub_pd(_mm256_loadu_pd(values + n), fmin), per_width);
        const __m256d nearest = _mm256_sub_pd(_mm256_add_pd(position, shift), shift);
        __m256d rounded = _mm256_and_pd(_mm256_cmp_pd(position, low_inside, _CMP_GT_OQ),
                                        _mm256_cmp_pd(position, high_inside, _CMP_LT_OQ));
        rounded = _mm256_and_pd(
            rounded, _mm256_cmp_pd(_mm256_andnot_pd(sign, _mm256_sub_pd(position, nearest)),
                                   inside_half, _CMP_LT_OQ));
        const __m256d outside = _mm256_or_pd(_mm256_cmp_pd(position, low_outside, _CMP_LT_OQ),
                                             _mm256_cmp_pd(position, high_outside, _CMP_GT_OQ));
        if (_mm256_movemask_pd(_mm256_or_pd(rounded, outside)) != 0xF) {
            for (std::size_t lane = 0; lane < 4; ++lane)
                classes[n + lane] = scale.class_of(values[n + lane]);
            continue;
        }
        const __m256d c = _mm256_add_pd(nearest, one);
        const __m256d shown =
            _mm256_and_pd(rounded, _mm256_and_pd(_mm256_cmp_pd(c, none, _CMP_GE_OQ),
                                                 _mm256_cmp_pd(c, last_class, _CMP_LE_OQ)));
        const __m128i c32 = _mm256_cvttpd_epi32(_mm256_and_pd(shown, c));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(classes + n), _mm_packs_epi32(c32, c32));
    }
    for (; n < count; ++n) classes[n] = scale.class_of(values[n]);
}
#endif

}  // namespace

namespace detail {

std::chrono::microseconds set_column_patience(std::chrono::microseconds patience) {
    return std::chrono::microseconds(column_patience_us.exchange(patience.count()));
}

void value_classes_portable(const double* values, std::size_t count, double fmin, double fmax,
                            std::int16_t* classes) {
    const ClassScale scale(fmin, fmax);
    for (std::size_t n = 0; n < count; ++n) classes[n] = scale.class_of(values[n]);
}

bool value_classes_avx2(const double* values, std::size_t count, double fmin, double fmax,
                        std::int16_t* classes) {
#if defined(__x86_64__)
    if (numerics::kernels::widest_lane_width() != numerics::kernels::LaneWidth::four) return false;
    classes_four_at_a_time(ClassScale(fmin, fmax), values, count, classes);
    return true;
#else
    (void)values, (void)count, (void)fmin, (void)fmax, (void)classes;
    return false;
#endif
}

}  // namespace detail

void value_classes(const double* values, std::size_t count, double fmin, double fmax,
                   std::int16_t* classes) {
    if (numerics::kernels::lane_width() != numerics::kernels::LaneWidth::four ||
        !detail::value_classes_avx2(values, count, fmin, fmax, classes))
        detail::value_classes_portable(values, count, fmin, fmax, classes);
}

std::int16_t colour_class(const numerics::FunctionTables& tables, numerics::Wertebereich range,
                          double a, double b) {
    ++density_statistics.evaluations;
    return value_class(numerics::function_value(tables, a, b), range.fmin, range.fmax);
}

void draw_density_legend(double radius, numerics::Wertebereich range,
                         numerics::Darstellung darstellung) {
    const int step = numerics::scale_tick_step(radius);
    const long length = nearest_length(units_per_radius * step / radius);
    const double end_x = scale_x + static_cast<double>(length);
    legend_text(scale_x + static_cast<double>(length / 2), scale_text_y,
                detail::integer_text(step, 2) + " a0");
    graphics::draw_line(scale_x, scale_y, end_x, scale_y, legend_colour);
    graphics::draw_line(scale_x, scale_mark_top, scale_x, scale_mark_bottom, legend_colour);
    graphics::draw_line(end_x, scale_mark_top, end_x, scale_mark_bottom, legend_colour);
    legend_text(range_text_x, fmin_text_y, detail::fixed_point_text(range.fmin, 11, 7));
    legend_text(range_text_x, fmax_text_y, detail::fixed_point_text(range.fmax, 11, 7));
    legend_text(darstellung_x, darstellung_y, platform::tr("Darstellung:"));
    legend_text(darstellung_x, darstellung_name_y, numerics::darstellung_name(darstellung));
    for (int i = 1; i <= colour_class_count; ++i) {
        graphics::fill_bar(box_left, box_height * i, box_right, box_height * (i + 1),
                           static_cast<std::int16_t>(i));
    }
}

void draw_density_picture(const numerics::FunctionTables& tables, double radius,
                          numerics::Wertebereich range, unsigned threads) {
    if (threads == 0) threads = detail::usable_cores();
    draw_density_legend(radius, range, tables.darstellung);
    graphics::set_world_window(square_left, square_right, square_top, square_bottom, -radius,
                               radius, -radius, radius);
    const Square square = picture_square(radius);
    std::int16_t first_fill_class = 0;
    if (square.usable) {
        // The first block takes the class of the corner with both coordinates rounded.
        const double corner = std::nearbyint(-radius);
        first_fill_class = colour_class(tables, range, corner, corner);
        set_class_colour(first_fill_class);
        graph::bar(square.x0, square.y0, square.x1, square.y1);
    }
    input::discard_waiting_keys();
    if (square.usable) {
        refine(tables, range, square, first_fill_class, threads);
        graphics::draw_line(-radius, 0, radius, 0, legend_colour);
        graphics::draw_line(0, -radius, 0, radius, legend_colour);
    }
    graphics::set_world_window(0, 1, 0, 1, 0, 1, 0, 1);
    // The key that stopped the refinement must not answer the next question.
    input::discard_waiting_keys();
}

std::optional<graphics::PixelRectangle> density_square_pixels(double radius) {
    graphics::set_world_window(square_left, square_right, square_top, square_bottom, -radius,
                               radius, -radius, radius);
    const Square square = picture_square(radius);
    graphics::set_world_window(0, 1, 0, 1, 0, 1, 0, 1);
    if (!square.usable) return std::nullopt;
    return graphics::PixelRectangle{square.x0, square.y0, square.x1, square.y1};
}

numerics::ParallelFor picture_threads(unsigned threads) {
    if (threads == 0) threads = detail::usable_cores();
    return [threads](std::size_t count, const std::function<void(std::size_t)>& task) {
        detail::parallel_for(threads, count, task);
    };
}

void draw_quantum_numbers(const numerics::Zustand& term) {
    const char* labels[3] = {"n =", "l =", "m ="};
    const long numbers[3] = {term.n, term.l, term.m};
    for (int i = 0; i < 3; ++i) {
        legend_text(quantum_x, quantum_y[i], labels[i] + detail::integer_text(numbers[i], 3));
    }
}

}  // namespace pictures
