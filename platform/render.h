// The text screen drawn as a VGA draws colour text mode: 720 x 400 pixels, cells of 9 x 16.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/text_screen.h"

namespace platform {

// The 16 colours of the EGA/VGA standard palette as 0xRRGGBB: each gun from two bits (0, 55h,
// AAh, FFh), colour 6 brown rather than dark yellow.
constexpr std::array<std::uint32_t, 16> ega_colours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

constexpr int cell_width_px = 9;
constexpr int cell_height_px = 16;
constexpr int text_width_px = screen_columns * cell_width_px;  // 720
constexpr int text_height_px = screen_rows * cell_height_px;   // 400

// Blink runs at 16 frames of 70 Hz on and 16 off (about 457 ms a period); the cursor at twice
// that rate. Phases at a moment counted in milliseconds from any fixed start.
constexpr std::uint64_t vga_frame_at(std::uint64_t time_ms) {
    return time_ms * 70 / 1000;
}
constexpr bool blink_visible_at(std::uint64_t time_ms) {
    return (vga_frame_at(time_ms) / 16) % 2 == 0;
}
constexpr bool cursor_visible_at(std::uint64_t time_ms) {
    return (vga_frame_at(time_ms) / 8) % 2 == 0;
}

// Attribute bit 7 blinks, so the background has three bits. In the invisible blink phase a
// blinking cell's foreground is drawn in its background colour. The cursor, when its phase is
// visible, covers its shape's scan lines (see cursor_shapes) across all nine columns in the cell's
// foreground colour.
std::vector<std::uint32_t> render_text_screen(const TextScreen& screen, bool blink_visible_phase,
                                              bool cursor_visible_phase);

// True when any cell blinks, so that a change of the blink phase changes the picture.
bool screen_has_blinking_cells(const TextScreen& screen);

}  // namespace platform
