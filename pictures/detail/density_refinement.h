// The density picture's refinement levels: the classes of every level's blocks, computed column by
// column ahead of the painting by the pictures' workers and the painting thread alike, without
// locks; and what of a column the painting reads.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "numerics/tables.h"
#include "pictures/worker_pool.h"

namespace pictures::detail {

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

    void compute(int column);
    // Waits for a column claimed before; see set_column_patience.
    void finish(int column);
    // The class of a block of the column that this level computes.
    std::uint8_t class_at(int column, int row) const;
};

// Every level's columns, numbered in the order they are painted and claimed in that order by the
// workers and the painting thread, so that the painter's next column is always claimed already or
// the next one to claim, and the workers run ahead across levels. A column claimed waits at most
// for the level before's column, claimed before it.
struct Refinement {
    // The levels of the square whose pixel columns and rows lie at column_a and row_b (kept by
    // the caller), from blocks of largest_block_px pixels down to single pixels; the first
    // level's blocks show the first fill class.
    Refinement(const numerics::FunctionTables& tables, numerics::Wertebereich range,
               const std::vector<double>& column_a, const std::vector<double>& row_b,
               std::uint8_t first_fill_class);

    static constexpr int largest_block_px = 512;

    std::vector<std::unique_ptr<LevelValues>> levels;
    std::vector<int> first_item;  // the number of each level's column 0
    int items = 0;
    // On a cache line of its own, so that a claim does not take the others' lines away from them.
    alignas(64) std::atomic<int> next_item{0};

    void compute(int item);
    // Computes unclaimed columns until there are none left or the picture stops.
    void work();
    // Waits for a column of a level, computing unclaimed ones meanwhile, and the column itself
    // when the one computing it takes too long (see set_column_patience).
    void await(std::size_t level, int column);
    // No column is claimed any more.
    void stop() { next_item.store(items); }
};

// threads - 1 workers of the shared pool computing the refinement's columns from construction
// on; at the end, by finish or by an exception of the caller, no column is claimed any more and
// the workers are awaited.
class RefinementWorkers {
  public:
    RefinementWorkers(Refinement& refinement, unsigned threads);
    ~RefinementWorkers();
    RefinementWorkers(const RefinementWorkers&) = delete;
    RefinementWorkers& operator=(const RefinementWorkers&) = delete;

    // Stops the claims, waits for the workers and rethrows what one of them threw.
    void finish();

  private:
    Refinement& refinement_;
    const std::function<void()> task_;
    std::optional<WorkerRound> round_;
};

// How long a thread waits for a column another thread claimed before it computes that column as
// well, which gives the same classes; 0 makes every wait compute. It returns the time it replaces.
std::chrono::microseconds set_column_patience(std::chrono::microseconds patience);

}  // namespace pictures::detail
