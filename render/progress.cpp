// The watcher thread that draws the bar.
#include "render/progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "render/messages.h"

namespace render {

namespace {

using Clock = std::chrono::steady_clock;
// Renders shorter than this show nothing; the bar is redrawn at this pace.
constexpr auto quiet_time = std::chrono::milliseconds(500);
constexpr auto redraw_time = std::chrono::milliseconds(100);
constexpr int bar_width = 30;

std::string one_decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

ProgressBar::ProgressBar(std::string what) : what_(std::move(what)) {
    // A batch's jobs show nothing of their own: the batch shows its bar over them.
    if (isatty(STDERR_FILENO) && batch_job_line() == 0) watcher_ = std::thread([this] { watch(); });
}

ProgressBar::~ProgressBar() {
    {
        // Changed under the mutex, so that the watcher cannot find it false and then miss the
        // notification before it sleeps.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The thread uses the members, so it must have ended before they are destroyed; it also clears
    // the line before the join returns.
    if (watcher_.joinable()) watcher_.join();
}

void ProgressBar::set(int done, int total) {
    // Relaxed stores without the mutex keep this cheap for the working code; the numbers are only
    // displayed and guard no other data.
    done_.store(done, std::memory_order_relaxed);
    total_.store(total, std::memory_order_relaxed);
}

void ProgressBar::watch() {
    const Clock::time_point start = Clock::now();
    std::unique_lock lock(mutex_);
    if (wake_.wait_for(lock, quiet_time, [this] { return stopping_; })) return;
    do {
        const int total = total_.load(std::memory_order_relaxed);
        const int done = done_.load(std::memory_order_relaxed);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::string bar(bar_width, '.');
        if (total > 0) {
            bar.replace(0, static_cast<std::size_t>(bar_width * done / total),
                        static_cast<std::size_t>(bar_width * done / total), '#');
            draw_bar(what_ + " [" + bar + "] " + std::to_string(done) + "/" +
                     std::to_string(total) + "  " + one_decimal(seconds) + " s");
        } else {
            // Without parts the bar runs to and fro.
            const int at = static_cast<int>(seconds * 10) % (2 * bar_width - 2);
            bar[static_cast<std::size_t>(at < bar_width ? at : 2 * bar_width - 2 - at)] = '#';
            draw_bar(what_ + " [" + bar + "] " + one_decimal(seconds) + " s");
        }
        shown_ = true;
    } while (!wake_.wait_for(lock, redraw_time, [this] { return stopping_; }));
    if (shown_) clear_bar();
}

}  // namespace render
