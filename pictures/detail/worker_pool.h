// A small pool of threads that each run one task when asked, so that a picture can compute values
// on all cores without starting threads for every refinement level.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pictures::detail {

// The cores this process may run on (its affinity where the system tells it), at least 1.
unsigned usable_cores();

class WorkerPool {
  public:
    explicit WorkerPool(unsigned workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned size() const { return static_cast<unsigned>(threads_.size()); }
    // Every worker runs the task once; the task must stay alive until wait returns.
    void start(const std::function<void()>& task);
    // Returns once every worker has finished the task of the last start.
    void wait();

  private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    const std::function<void()>* task_ = nullptr;
    // Read without the lock by workers that spin for a while before they sleep.
    std::atomic<std::uint64_t> round_{0};
    unsigned running_ = 0;
    bool quit_ = false;
    std::vector<std::thread> threads_;
};

// The pool of the pictures' workers, kept between pictures and remade when the count changes; one
// thread at a time uses it.
WorkerPool& shared_worker_pool(unsigned workers);

// Runs task(0) to task(count - 1) on the calling thread and threads - 1 workers of the shared
// pool, each index once, and returns when all have run.
void parallel_for(unsigned threads, std::size_t count,
                  const std::function<void(std::size_t)>& task);

}  // namespace pictures::detail
