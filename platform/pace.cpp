// The drawing's pace: work spent against a rate, waits when the drawing runs ahead.
#include "platform/pace.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <string>

#include "platform/frontend.h"
#include "platform/number_chars.h"

namespace platform {

namespace {

// The drawing may run this far ahead of its rate before it waits: fewer, longer waits, each still
// far shorter than a frame of the window's blink.
constexpr double ahead_before_waiting_us = 5000;
// Work that falls behind its rate by more than this is not made up for by running ahead later.
constexpr double behind_forgiven_us = 20000;

}  // namespace

std::optional<double> parse_pace(std::string_view text) {
    if (text == "fast") return 0.0;
    if (text == "1990") return pace_1990_values_per_s;
    double rate = 0;
    const auto [end, error] = double_from_chars(text.data(), text.data() + text.size(), rate);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(rate) ||
        rate <= 0)
        return std::nullopt;
    return rate;
}

Pace::Pace(Clock clock_us, Wait wait) : clock_us_(std::move(clock_us)), wait_(std::move(wait)) {}

void Pace::set_values_per_s(double values_per_s) {
    values_per_s_ = values_per_s > 0 ? values_per_s : 0;
    if (values_per_s_ > 0) slow_values_per_s_ = values_per_s_;
    due_us_ = static_cast<double>(clock_us_());
}

void Pace::toggle() {
    set_values_per_s(values_per_s_ > 0 ? 0 : slow_values_per_s_);
}

void Pace::spend(double function_values) {
    if (values_per_s_ <= 0 || !(function_values > 0)) return;
    const auto now_us = static_cast<double>(clock_us_());
    due_us_ =
        std::max(due_us_, now_us - behind_forgiven_us) + function_values / values_per_s_ * 1e6;
    if (due_us_ - now_us >= ahead_before_waiting_us)
        wait_(static_cast<std::uint64_t>(due_us_ - now_us));
}

Pace& pace() {
    static Pace program_pace(
        [] {
            return static_cast<std::uint64_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count());
        },
        [](std::uint64_t wait_us) {
            constexpr std::uint64_t longest_wait_ms = 60'000;
            frontend().delay(static_cast<int>(std::min((wait_us + 500) / 1000, longest_wait_ms)));
        });
    return program_pace;
}

}  // namespace platform
