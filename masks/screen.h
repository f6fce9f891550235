// The text screen operations the mask system shares: colours, cursor shapes, waiting for a Taste at
// a cell, and the screen save stack that brings back what lay under a window.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_screen.h"

namespace masks {

struct Maske;
struct Feld;

struct ScreenSave {
    Maske* saved_mask = nullptr;
    Feld* saved_field = nullptr;
    std::array<platform::Cell, platform::screen_columns * platform::screen_rows> cells{};
};

struct ScreenState {
    bool initialised = false;
    bool colour_screen = true;
    std::int16_t text_foreground = 7;
    std::int16_t text_background = 0;
    std::vector<ScreenSave> screen_stack;  // the back is the top
};

extern ScreenState screen_state;

// The cursor shapes and their setting are the platform's; colour and monochrome adapters differ
// only in the scan lines, which the platform knows.
using Cursor = platform::CursorShape;
using platform::set_cursor_shape;

void init_screen();
void set_colours(int foreground, int background);
void wait_taste_at(int column, int row);
void reset_screen();
void push_screen();
void pop_screen();
// Writes text at a screen position directly into the cells, in one attribute.
void write_cells(int column, int row, const std::string& cp437_text, std::uint8_t attribute);

}  // namespace masks
