// A small pool of threads that each run one task when asked, so that a picture can compute values
// on all cores without starting threads for every refinement level.
#pragma once

#include <condition_variable>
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
    std::uint64_t round_ = 0;
    unsigned running_ = 0;
    bool quit_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace pictures::detail
