// The worker pool: the workers sleep on a condition variable between rounds.
#include "pictures/detail/worker_pool.h"

#include <algorithm>

#if defined(__linux__)
#include <sched.h>
#endif

namespace pictures::detail {

// Lets a fixed set of threads run one shared task per round. start publishes the task and raises
// the round number under the mutex, each worker runs it once with the mutex released, and wait
// returns when the running count reaches 0. Each start needs its wait before the next, because the
// task pointer and the count are shared.
unsigned usable_cores() {
#if defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
#endif
    // hardware_concurrency may answer 0 for an unknown count, which becomes 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

WorkerPool::WorkerPool(unsigned workers) {
    threads_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::start(const std::function<void()>& task) {
    {
        std::lock_guard lock(mutex_);
        task_ = &task;
        running_ = size();
        ++round_;
    }
    wake_.notify_all();
}

void WorkerPool::wait() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return running_ == 0; });
}

void WorkerPool::work() {
    // Starting at 0 lets a worker that first locks after round 1 began still join it.
    std::uint64_t done_round = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || round_ != done_round; });
        if (quit_) return;
        done_round = round_;
        const std::function<void()>* task = task_;
        lock.unlock();
        (*task)();
        lock.lock();
        if (--running_ == 0) finished_.notify_all();
    }
}

}  // namespace pictures::detail
