// A small pool of threads that each run one task when asked, so that a picture can compute values
// on all cores without starting threads for every refinement level; a round hands the workers a
// task and brings back what it threw.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "numerics/tables.h"

namespace pictures {

// The cores this process may run on (its affinity where the system tells it), at least 1.
unsigned usable_cores();

// The threads a picture takes at most in this process: the count set_process_threads asked for,
// else ORBITA_THREADS's (read once), else usable_cores().
unsigned process_threads();
// Asks for that many threads for the whole process, before its pictures start; 0 gives the
// choice back to ORBITA_THREADS.
void set_process_threads(unsigned threads);
// The most threads that can be asked for.
constexpr unsigned most_process_threads = 1024;
// The count a text names: a whole number from 1 to most_process_threads, nothing else.
std::optional<unsigned> thread_count_named(std::string_view text);

// The threads a picture drawn on the calling thread takes when it is not told: process_threads(),
// or the limit of a PictureThreadLimit alive on this thread.
unsigned picture_cores();

// While one lives, the pictures drawn on the constructing thread take at most that many threads
// (at least 1); one thread leaves the shared pool alone, so that jobs can draw side by side.
class PictureThreadLimit {
  public:
    explicit PictureThreadLimit(unsigned threads);
    ~PictureThreadLimit();
    PictureThreadLimit(const PictureThreadLimit&) = delete;
    PictureThreadLimit& operator=(const PictureThreadLimit&) = delete;

  private:
    unsigned before_;
};

class WorkerRound;

class WorkerPool {
  public:
    explicit WorkerPool(unsigned workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned size() const { return static_cast<unsigned>(threads_.size()); }

  private:
    friend class WorkerRound;

    // Every worker runs the task once; the task must stay alive until finish returns.
    void start(const std::function<void()>& task);
    // Returns once every worker has finished the task of the last start, with the first exception
    // a worker's task threw in that round, if any.
    std::exception_ptr finish();
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    const std::function<void()>* task_ = nullptr;
    // Read without the lock by workers that spin for a while before they sleep.
    std::atomic<std::uint64_t> round_{0};
    unsigned running_ = 0;
    std::exception_ptr error_;
    bool quit_ = false;
    std::vector<std::thread> threads_;
};

// One round of a pool: every worker runs the task once, from construction on. The round waits for
// the workers before it is gone, so that the task and what it uses can live on the caller's stack
// beside it, declared before the round; a caller that ends by an exception leaves no worker
// behind on them.
class WorkerRound {
  public:
    WorkerRound(WorkerPool& pool, const std::function<void()>& task);
    // The workers keep the task itself: a temporary one would be gone while they run it.
    WorkerRound(WorkerPool& pool, std::function<void()>&& task) = delete;
    // Waits for the workers unless wait did; a task's exception is then dropped, as the caller is
    // already leaving by its own or has given up on the result.
    ~WorkerRound();
    WorkerRound(const WorkerRound&) = delete;
    WorkerRound& operator=(const WorkerRound&) = delete;

    // Returns once every worker has finished the task, and rethrows the first exception a
    // worker's task threw.
    void wait();

  private:
    WorkerPool* pool_;
};

// The pool of the pictures' workers of the calling thread, kept between its pictures and remade
// when the count changes; threads drawing pictures side by side each get their own.
WorkerPool& shared_worker_pool(unsigned workers);

// Runs task(0) to task(count - 1) on the calling thread and threads - 1 workers of the shared
// pool, each index once, and returns when all have run. A task that throws ends the handing out
// of indices, and the first exception comes back from here once every thread has stopped.
void parallel_for(unsigned threads, std::size_t count,
                  const std::function<void(std::size_t)>& task);

// The pictures' threads (0 for picture_cores()) as a ParallelFor, for compute_tables.
numerics::ParallelFor picture_threads(unsigned threads = 0);

}  // namespace pictures
