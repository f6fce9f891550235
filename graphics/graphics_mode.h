// Switching between the text screen and the graphics screen: the adapter and mode chosen once,
// the picture palette, and the number of colours the pictures may use.
#pragma once

#include <cstdint>

#include "platform/graphics_library.h"

namespace graphics {

// The colours of every picture, as hardware colour values: black, then from greyish cyan through
// the blues and cyans to yellow, orange, the reds and white.
constexpr platform::graph::PaletteType picture_palette{
    16,
    {0x00, 0x23, 0x08, 0x01, 0x09, 0x19, 0x0B, 0x1B, 0x13, 0x37, 0x2E, 0x34, 0x04, 0x20, 0x3E,
     0x3F}};

struct GraphicsState {
    bool text_mode = true;          // true while the text screen is showing
    std::int16_t graph_driver = 0;  // 0: the next start detects the adapter
    std::int16_t graph_mode = 0;
    platform::graph::PaletteType screen_palette{
        16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
};

extern GraphicsState graphics_state;

void reset_graphics_state();

// Starts the graphics screen, or clears it when it is showing already. A VGA runs at 640 x 480 only
// when vga is set (the program's VGA argument), else at 640 x 350. Gives the library's result:
// gr_ok, or the error of a failed start, which leaves the text screen showing.
int open_graphics(bool vga);
void close_graphics();
// Clears whichever screen is showing: in text mode the current text window.
void clear_screen();
void load_picture_palette();
// The number of colours the colour choice cycles through: 16, or 1 on a two-colour screen.
int colour_count();

}  // namespace graphics
