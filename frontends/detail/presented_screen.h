// What a front-end shows, and what it showed last, so that it presents again only when the screen
// has changed: the mode, the graphics pixels, the text screen, or the phase of blinking cells or of
// the cursor.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graphics_library.h"
#include "platform/render.h"
#include "platform/text_screen.h"

namespace platform::detail {

// What the screen shows, in its own pixels (0xRRGGBB): the text screen drawn as a VGA draws it, or
// the graphics framebuffer's colour numbers through the palette while a graphics mode is open. Both
// are shown at 4:3, the aspect of the monitors they were made for.
struct Picture {
    int width_px = 0;
    int height_px = 0;
    std::vector<std::uint32_t> pixels;
};

// The picture now, with blinking cells and the cursor in the given phases.
inline Picture shown_picture(bool blink_phase, bool cursor_phase) {
    Picture picture;
    if (graph::graphics_open()) {
        picture.width_px = graph::screen_width_px();
        picture.height_px = graph::screen_height_px();
        const std::array<std::uint32_t, 16> palette = graph::display_palette();
        const std::vector<std::uint8_t>& colours = graph::framebuffer();
        picture.pixels.resize(colours.size());
        for (std::size_t i = 0; i < colours.size(); ++i)
            picture.pixels[i] = palette[colours[i] & 0x0F];
        return picture;
    }
    picture.width_px = text_width_px;
    picture.height_px = text_height_px;
    picture.pixels = render_text_screen(text_screen, blink_phase, cursor_phase);
    return picture;
}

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
