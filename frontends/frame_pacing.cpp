// The window's pace on a given clock.
#include "frontends/frame_pacing.h"

namespace platform {

void FramePacing::effect_pass_begins() {
    const std::uint64_t now = clock_ms_();
    const bool follows = passes_begun_ && now - pass_end_ms_ <= effect_pass_pause_ms;
    pass_deadline_ms_ = (follows ? pass_end_ms_ : now) + effect_pass_pause_ms;
    passes_begun_ = true;
}

std::uint64_t FramePacing::effect_pass_wait_ms() {
    const std::uint64_t now = clock_ms_();
    // A pass that overran ends now; the next one does not try to catch up.
    const std::uint64_t wait_ms = now < pass_deadline_ms_ ? pass_deadline_ms_ - now : 0;
    pass_end_ms_ = now + wait_ms;
    return wait_ms;
}

bool FramePacing::pump_due() {
    const std::uint64_t now = clock_ms_();
    if (now - last_pump_ms_ < compute_pump_interval_ms) return false;
    last_pump_ms_ = now;
    return true;
}

bool FramePacing::present_due() const {
    return clock_ms_() - last_present_ms_ >= compute_present_interval_ms;
}

}  // namespace platform
