// The drawing's pace: as fast as this machine goes, or held back to the rate of a PC of its time,
// so that a picture can be watched while it refines and stopped by hand. It holds back only the
// drawing: its waits go through the front-end, which keeps keys, blink and the window alive.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace platform {

// A 386 with a 387 at 25 MHz: a function value from the tables (a square root, an arc tangent,
// two index conversions, a product and a sum a term, the colour class) is about 2000 clocks, 80 µs,
// and painting its block through the graphics library into the EGA's planes over the ISA bus a
// little more: some 200 µs, 5000 function values a second.
constexpr double pace_1990_values_per_s = 5000;
// What the other kinds of work cost, in function values: a piece of a relief line or a curve
// (a line of a few pixels through the graphics library), and a byte to the printer through the
// BIOS printer service, which a printer of the time took at about 10 KB/s.
constexpr double pace_values_per_line_piece = 0.5;
constexpr double pace_values_per_printer_byte = 0.5;

// ORBITA_PACE: "fast" (no holding back, 0), "1990", or a positive number of function values a
// second; nullopt for anything else.
std::optional<double> parse_pace(std::string_view text);

class Pace {
  public:
    // The clock gives microseconds from any fixed start; wait_us waits for about that long.
    using Clock = std::function<std::uint64_t()>;
    using Wait = std::function<void(std::uint64_t wait_us)>;
    Pace(Clock clock_us, Wait wait);

    // 0: fast. Setting a rate starts it afresh, with no work owed.
    void set_values_per_s(double values_per_s);
    double values_per_s() const { return values_per_s_; }
    // Fast, or back to the last rate that was set (the 1990 rate if none was).
    void toggle();

    // Work done: waits once the drawing is ahead of the rate by a few milliseconds. Time spent
    // elsewhere (waiting for a key between pictures) is no credit for a later burst, and work
    // that took longer than its rate allows is not made up for.
    void spend(double function_values);

  private:
    Clock clock_us_;
    Wait wait_;
    double values_per_s_ = 0;
    double slow_values_per_s_ = pace_1990_values_per_s;
    // When the work spent so far is due at the rate.
    double due_us_ = 0;
};

// The program's pace, on the steady clock, waiting through the front-end's delay. Starts fast;
// tests put a Pace on a stand-in clock in its place.
Pace& pace();

// Work that the drawing has done since it last said so.
struct PaceWork {
    double function_values = 0;
    double line_pieces = 0;
    double printer_bytes = 0;
};

// One line at each place where the drawing has done some work; nothing to do when fast.
inline void pace_spend(Pace& pace, const PaceWork& work) {
    if (pace.values_per_s() <= 0) return;
    pace.spend(work.function_values + work.line_pieces * pace_values_per_line_piece +
               work.printer_bytes * pace_values_per_printer_byte);
}
inline void pace_spend(const PaceWork& work) {
    pace_spend(pace(), work);
}

}  // namespace platform
