// A progress bar on standard error, shown only when that is a terminal and the work has taken
// more than half a second.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace render {

class ProgressBar {
  public:
    explicit ProgressBar(std::string what);
    // Clears the bar's line.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Done of total parts; without a call the bar shows the time that has passed.
    void set(int done, int total);

  private:
    void watch();

    std::string what_;
    std::atomic<int> done_{0};
    std::atomic<int> total_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool shown_ = false;
    std::thread watcher_;
};

}  // namespace render
