// What a front-end showed last, so that it presents again only when the screen has changed: the
// mode, the graphics pixels, the text screen, or the phase of blinking cells or of the cursor.
#pragma once

#include <cstdint>

#include "platform/graphics_library.h"
#include "platform/render.h"
#include "platform/text_screen.h"

namespace platform::detail {

class PresentedScreen {
  public:
    // Whether the screen now, with the blink and cursor phases that would show, differs from the
    // one presented last.
    bool changed(bool blink_phase, bool cursor_phase) {
        if (!once_ || graph::graphics_open() != graphics_) return true;
        if (graphics_) return graph::graphics_generation() != graphics_generation_;
        if (text_screen.generation != generation_) return true;
        if (blink_checked_generation_ != text_screen.generation) {
            blink_checked_generation_ = text_screen.generation;
            screen_blinks_ = screen_has_blinking_cells(text_screen);
        }
        if (screen_blinks_ && blink_phase != blink_phase_) return true;
        return text_screen.cursor_shape != CursorShape::hidden && cursor_phase != cursor_phase_;
    }

    // The screen as it is now has been presented with these phases.
    void presented(bool blink_phase, bool cursor_phase) {
        once_ = true;
        generation_ = text_screen.generation;
        graphics_ = graph::graphics_open();
        graphics_generation_ = graph::graphics_generation();
        blink_phase_ = blink_phase;
        cursor_phase_ = cursor_phase;
    }

  private:
    bool once_ = false;
    bool graphics_ = false;
    std::uint64_t graphics_generation_ = 0;
    std::uint64_t generation_ = 0;
    bool blink_phase_ = true;
    bool cursor_phase_ = true;
    std::uint64_t blink_checked_generation_ = 0;
    bool screen_blinks_ = false;
};

}  // namespace platform::detail
