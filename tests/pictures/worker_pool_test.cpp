// The worker pool: a task's exception comes back to the caller, and no worker is left on a
// caller's stack once the round is gone.
#include "pictures/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr unsigned workers = 3;

TEST(WorkerRound, ATasksExceptionComesBackAndThePoolStillWorks) {
    pictures::WorkerPool pool(workers);
    std::atomic<unsigned> ran{0};
    {
        // One worker throws; the others finish their task all the same.
        const std::function<void()> task = [&] {
            if (ran.fetch_add(1) == 1) throw std::runtime_error("worker failed");
        };
        pictures::WorkerRound round(pool, task);
        try {
            round.wait();
            ADD_FAILURE() << "the task's exception did not come back";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "worker failed");
        }
        EXPECT_EQ(ran.load(), workers);
    }
    // The next round runs on every worker again and brings back no exception of the last.
    ran = 0;
    const std::function<void()> count = [&] { ran.fetch_add(1); };
    pictures::WorkerRound round(pool, count);
    EXPECT_NO_THROW(round.wait());
    EXPECT_EQ(ran.load(), workers);
}

TEST(WorkerRound, ACallerThatThrowsLeavesNoWorkerOnItsStack) {
    pictures::WorkerPool pool(workers);
    std::atomic<unsigned> finished{0};
    try {
        // The workers write into the caller's stack until well after it has thrown.
        std::vector<int> on_stack(workers, 0);
        std::atomic<unsigned> slot{0};
        const std::function<void()> task = [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            on_stack[slot.fetch_add(1)] = 1;
            finished.fetch_add(1);
        };
        pictures::WorkerRound round(pool, task);
        throw std::runtime_error("caller failed");
    } catch (const std::runtime_error&) {
        EXPECT_EQ(finished.load(), workers);
    }
}

TEST(ParallelFor, AnIndexThatThrowsComesBackToTheCaller) {
    // Whichever thread takes index 37 throws; with one thread the caller does.
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        EXPECT_THROW(pictures::parallel_for(threads, 100,
                                            [](std::size_t n) {
                                                if (n == 37) throw std::out_of_range("index 37");
                                            }),
                     std::out_of_range);
        std::vector<std::atomic<int>> runs(100);
        pictures::parallel_for(threads, runs.size(), [&](std::size_t n) { runs[n].fetch_add(1); });
        for (std::size_t n = 0; n < runs.size(); ++n) EXPECT_EQ(runs[n].load(), 1) << n;
    }
}

TEST(ProcessThreads, CountsAreWholeNumbersInRangeAndAskedForTheWholeProcess) {
    const struct {
        const char* text;
        std::optional<unsigned> count;
    } cases[] = {{"1", 1u},
                 {"15", 15u},
                 {"1024", 1024u},
                 {"0", std::nullopt},
                 {"1025", std::nullopt},
                 {"-2", std::nullopt},
                 {"2x", std::nullopt},
                 {" 3", std::nullopt},
                 {"", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(pictures::thread_count_named(c.text), c.count) << '"' << c.text << '"';
    pictures::set_process_threads(3);
    EXPECT_EQ(pictures::picture_cores(), 3u);
    {
        const pictures::PictureThreadLimit limit(1);
        EXPECT_EQ(pictures::picture_cores(), 1u);
    }
    pictures::set_process_threads(0);
    EXPECT_EQ(pictures::process_threads(), pictures::usable_cores());
}

}  // namespace
