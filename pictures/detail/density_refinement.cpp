// The refinement levels' lock-free computation: columns claimed in painting order, a column's
// classes published once they are all written, and a thread that waits too long computes the
// column itself.
#include "pictures/detail/density_refinement.h"

#include <algorithm>
#include <thread>

#include "pictures/colour_classes.h"

namespace pictures::detail {

namespace {

// How long a thread waits for a column that another thread claimed before it computes the column
// itself: many times a column's work, so that it happens only when that thread lost its core.
std::atomic<std::chrono::microseconds::rep> column_patience_us{20};

}  // namespace

void LevelValues::compute(int column) {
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
    if (coarser) shown = &coarser->classes[static_cast<std::size_t>(column / 2 * coarser->rows)];
    const auto shown_at = [&](int row) { return shown ? got(shown[row / 2]) : first_fill_class; };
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

void LevelValues::finish(int column) {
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

std::uint8_t LevelValues::class_at(int column, int row) const {
    if (keeps_classes) return got(classes[static_cast<std::size_t>(column * rows + row)]);
    return static_cast<std::uint8_t>(value_class(
        numerics::function_value(*tables, (*column_a)[static_cast<std::size_t>(column * s)],
                                 (*row_b)[static_cast<std::size_t>(row * s)]),
        range.fmin, range.fmax));
}

Refinement::Refinement(const numerics::FunctionTables& tables, numerics::Wertebereich range,
                       const std::vector<double>& column_a, const std::vector<double>& row_b,
                       std::uint8_t first_fill_class) {
    const int width_px = static_cast<int>(column_a.size()) - 1;
    const int height_px = static_cast<int>(row_b.size()) - 1;
    for (int s = largest_block_px; s > 0; s /= 2) {
        auto level = std::make_unique<LevelValues>();
        level->tables = &tables;
        level->range = range;
        level->column_a = &column_a;
        level->row_b = &row_b;
        level->s = s;
        level->columns = width_px / s + 1;
        level->rows = height_px / s + 1;
        // Left unset: every class and change is written before it is read.
        const auto blocks = static_cast<std::size_t>(level->columns * level->rows);
        level->keeps_classes = s > 1;
        if (level->keeps_classes)
            level->classes = std::unique_ptr<std::uint8_t[]>(new std::uint8_t[blocks]);
        level->changes = std::unique_ptr<std::uint32_t[]>(new std::uint32_t[blocks]);
        level->coarser = levels.empty() ? nullptr : levels.back().get();
        level->first_fill_class = first_fill_class;
        level->finished =
            std::make_unique<LevelValues::Finished[]>(static_cast<std::size_t>(level->columns));
        first_item.push_back(items);
        items += level->columns;
        levels.push_back(std::move(level));
    }
}

void Refinement::compute(int item) {
    const auto level = static_cast<std::size_t>(
        std::upper_bound(first_item.begin(), first_item.end(), item) - first_item.begin() - 1);
    levels[level]->compute(item - first_item[level]);
}

void Refinement::work() {
    for (int item = next_item.fetch_add(1); item < items; item = next_item.fetch_add(1))
        compute(item);
}

void Refinement::await(std::size_t level, int column) {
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

RefinementWorkers::RefinementWorkers(Refinement& refinement, unsigned threads)
    : refinement_(refinement), task_([&refinement] { refinement.work(); }) {
    if (threads > 1) round_.emplace(shared_worker_pool(threads - 1), task_);
}

RefinementWorkers::~RefinementWorkers() {
    // Before the round waits: otherwise the workers would compute every level to the end.
    refinement_.stop();
}

void RefinementWorkers::finish() {
    refinement_.stop();
    if (round_) round_->wait();
}

std::chrono::microseconds set_column_patience(std::chrono::microseconds patience) {
    return std::chrono::microseconds(column_patience_us.exchange(patience.count()));
}

}  // namespace pictures::detail
