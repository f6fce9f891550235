// Colours, cursor shapes, waiting at a cell, and the screen save stack with its closing effect.
#include "masks/screen.h"

#include "input/taste.h"
#include "masks/registry.h"
#include "platform/sound.h"

namespace masks {

ScreenState screen_state;

// Only the first call has an effect, so later loads keep the colour setting found then.
void init_screen() {
    if (screen_state.initialised) return;
    screen_state.initialised = true;
    screen_state.colour_screen = platform::text_screen.video_mode < 7;
    screen_state.screen_stack.clear();
}

// Keeps the console and the remembered colours in step. A direct call of console_set_colours would
// leave screen_state out of date.
void set_colours(int foreground, int background) {
    platform::console_set_colours(foreground, background);
    screen_state.text_foreground = static_cast<std::int16_t>(foreground);
    screen_state.text_background = static_cast<std::int16_t>(background);
}

void wait_taste_at(int column, int row) {
    platform::set_cursor_position(column, row);
    input::read_taste();
}

void reset_screen() {
    set_colours(7, 0);
    platform::console_clear();
    input::last_taste() = input::Taste{input::special_character, 0};
}

// Writes one cell per byte, so the text must already be in code page 437. The row never changes,
// as there is no line wrap.
void write_cells(int column, int row, const std::string& cp437_text, std::uint8_t attribute) {
    for (std::size_t i = 0; i < cp437_text.size(); ++i) {
        platform::write_cell(column + static_cast<int>(i), row,
                             platform::Cell{static_cast<std::uint8_t>(cp437_text[i]), attribute});
    }
}

// Copies the cells but only points to the mask and field, so the registry must not be reloaded
// between push and pop. The text colours are not saved.
void push_screen() {
    ScreenSave save;
    save.saved_mask = mask_registry.current_mask;
    save.saved_field = mask_registry.current_field;
    save.cells = platform::text_screen.cells;
    screen_state.screen_stack.push_back(save);
}

void pop_screen() {
    if (screen_state.screen_stack.empty()) return;
    const ScreenSave& save = screen_state.screen_stack.back();
    auto put = [&](int column, int row) {
        // Columns and rows count from 1: column 3 of row 2 is cell 82.
        platform::write_cell(column, row,
                             save.cells[static_cast<std::size_t>((row - 1) * 80 + column - 1)]);
    };

    constexpr int R = platform::screen_rows;
    int cx = 41, cy = R / 2;
    if (const Maske* m = mask_registry.current_mask) {
        // The centre of the mask being closed: column 10 and width 20 give 21.
        cx = m->column + m->width / 2 + 1;
        cy = m->row + m->height / 2 + 1;
    }
    // Starting distances from the centre to each edge, relative to the screen's height or width.
    // An edge moves in when its distance reaches this share of the current size, so all four close
    // in evenly.
    double a = cx / double(R), b = (80 - cx) / double(R), c = cy / 80.0, d = (R - cy) / 80.0;
    int left = 1, right = 80, top = 1, bottom = R;
    bool left_new = true, right_new = true, top_new = true, bottom_new = true;
    for (;;) {
        if (left_new)
            for (int row = top; row <= bottom; ++row) put(left, row);
        if (right_new)
            for (int row = top; row <= bottom; ++row) put(right, row);
        if (top_new)
            for (int column = left; column <= right; ++column) put(column, top);
        if (bottom_new)
            for (int column = left; column <= right; ++column) put(column, bottom);
        left_new = right_new = top_new = bottom_new = false;
        platform::effect_pass();
        // Taken before the edges move: a rectangle of one row or column has just been drawn
        // completely, so nothing is left to restore.
        bool shrunk = left == right || top == bottom;
        if (left != right && cx - left + 1 >= (bottom - top + 1) * a) {
            ++left;
            left_new = true;
        }
        if (left != right && right - cx + 1 >= (bottom - top + 1) * b) {
            --right;
            right_new = true;
        }
        if (top != bottom && cy - top + 1 >= (right - left + 1) * c) {
            ++top;
            top_new = true;
        }
        if (top != bottom && bottom - cy + 1 >= (right - left + 1) * d) {
            --bottom;
            bottom_new = true;
        }
        if (shrunk) break;
    }
    // Restored only now, since the effect needed the closing mask. save refers into the stack, so
    // pop_back comes last.
    mask_registry.current_mask = save.saved_mask;
    mask_registry.current_field = save.saved_field;
    screen_state.screen_stack.pop_back();
}

}  // namespace masks
