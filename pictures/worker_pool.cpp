// The worker pool: the workers spin a little after a round, as pictures come in quick succession
// (tables, range, levels), and then sleep on a condition variable.
#include "pictures/worker_pool.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <utility>

#if defined(__linux__)
#include <sched.h>
#endif

namespace pictures {

namespace {

// How long a worker looks for the next round before it sleeps: longer than the gaps between the
// rounds of one picture, short enough to cost nothing noticeable once the picture is done.
constexpr auto spin_time = std::chrono::milliseconds(2);

// The calling thread's PictureThreadLimit, 0 for none.
thread_local unsigned thread_limit = 0;

// The count set_process_threads asked for, 0 for none.
std::atomic<unsigned> asked_threads{0};

// ORBITA_THREADS's count, 0 when it names none.
unsigned environment_threads() {
    static const unsigned threads = [] {
        const char* text = std::getenv("ORBITA_THREADS");
        const std::optional<unsigned> count = text ? thread_count_named(text) : std::nullopt;
        return count.value_or(0u);
    }();
    return threads;
}

}  // namespace

unsigned usable_cores() {
#if defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

std::optional<unsigned> thread_count_named(std::string_view text) {
    unsigned count = 0;
    const char* end = text.data() + text.size();
    const auto [rest, problem] = std::from_chars(text.data(), end, count);
    if (problem != std::errc() || rest != end || count < 1 || count > most_process_threads)
        return std::nullopt;
    return count;
}

unsigned process_threads() {
    if (const unsigned asked = asked_threads.load(std::memory_order_relaxed); asked != 0)
        return asked;
    if (const unsigned environment = environment_threads(); environment != 0) return environment;
    return usable_cores();
}

void set_process_threads(unsigned threads) {
    asked_threads.store(std::min(threads, most_process_threads), std::memory_order_relaxed);
}

unsigned picture_cores() {
    return thread_limit != 0 ? thread_limit : process_threads();
}

PictureThreadLimit::PictureThreadLimit(unsigned threads) : before_(thread_limit) {
    thread_limit = std::max(1u, threads);
}

PictureThreadLimit::~PictureThreadLimit() {
    thread_limit = before_;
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
        error_ = nullptr;
        round_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
}

std::exception_ptr WorkerPool::finish() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return running_ == 0; });
    return std::exchange(error_, nullptr);
}

void WorkerPool::work() {
    std::uint64_t done_round = 0;
    for (;;) {
        const auto until = std::chrono::steady_clock::now() + spin_time;
        while (round_.load(std::memory_order_acquire) == done_round &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return quit_ || round_.load() != done_round; });
        if (quit_) return;
        done_round = round_.load();
        const std::function<void()>* task = task_;
        lock.unlock();
        // What a task throws goes to the round's caller; the worker stays for the next round.
        std::exception_ptr error;
        try {
            (*task)();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (error && !error_) error_ = std::move(error);
        if (--running_ == 0) finished_.notify_all();
    }
}

WorkerRound::WorkerRound(WorkerPool& pool, const std::function<void()>& task) : pool_(&pool) {
    pool.start(task);
}

WorkerRound::~WorkerRound() {
    if (pool_ != nullptr) pool_->finish();
}

void WorkerRound::wait() {
    if (pool_ == nullptr) return;
    const std::exception_ptr error = std::exchange(pool_, nullptr)->finish();
    if (error) std::rethrow_exception(error);
}

WorkerPool& shared_worker_pool(unsigned workers) {
    thread_local std::unique_ptr<WorkerPool> pool;
    if (!pool || pool->size() != workers) {
        pool.reset();
        pool = std::make_unique<WorkerPool>(workers);
    }
    return *pool;
}

void parallel_for(unsigned threads, std::size_t count,
                  const std::function<void(std::size_t)>& task) {
    std::atomic<std::size_t> next{0};
    const std::function<void()> work = [&] {
        try {
            for (std::size_t n = next.fetch_add(1); n < count; n = next.fetch_add(1)) task(n);
        } catch (...) {
            next.store(count);
            throw;
        }
    };
    // The pool keeps its size whatever the count: workers without an index simply finish.
    if (threads <= 1 || count <= 1) {
        work();
        return;
    }
    WorkerRound round(shared_worker_pool(threads - 1), work);
    work();
    round.wait();
}

numerics::ParallelFor picture_threads(unsigned threads) {
    if (threads == 0) threads = picture_cores();
    return [threads](std::size_t count, const std::function<void(std::size_t)>& task) {
        parallel_for(threads, count, task);
    };
}

}  // namespace pictures
