// The window's pace, on a clock it is given: effect passes that start a fixed time apart with the
// present included, and frames and event looks at fixed intervals while the program computes.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace platform {

// One pass of an opening or closing effect, from its start to the next one's.
constexpr std::uint64_t effect_pass_pause_ms = 8;
// While the program computes: look at events every 5 ms, show the screen at least every 20 ms.
constexpr std::uint64_t compute_pump_interval_ms = 5;
constexpr std::uint64_t compute_present_interval_ms = 20;

class FramePacing {
  public:
    // The clock gives milliseconds from any fixed start.
    explicit FramePacing(std::function<std::uint64_t()> clock_ms)
        : clock_ms_(std::move(clock_ms)) {}

    // At the start of an effect pass, before it presents. A pass that follows the previous one
    // within a pause began when the previous one ended, so that its drawing counts too.
    void effect_pass_begins();
    // After the pass has presented: what is left of its pause (0 once the pause is used up).
    std::uint64_t effect_pass_wait_ms();

    // Whether it is time to look at events while computing; a true answer counts as the look.
    bool pump_due();
    // Whether the last frame was shown so long ago that the next one is due.
    bool present_due() const;
    // A frame was shown; the time is when its presenting began.
    void frame_presented(std::uint64_t started_ms) { last_present_ms_ = started_ms; }

  private:
    std::function<std::uint64_t()> clock_ms_;
    bool passes_begun_ = false;
    std::uint64_t pass_deadline_ms_ = 0;
    std::uint64_t pass_end_ms_ = 0;
    std::uint64_t last_pump_ms_ = 0;
    std::uint64_t last_present_ms_ = 0;
};

}  // namespace platform
