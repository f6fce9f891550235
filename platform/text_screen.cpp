// The text screen and the console output that writes into it.
#include "platform/text_screen.h"

#include <ostream>

#include "platform/sound.h"

namespace platform {

// Keeps one shared screen that the console functions and the direct cell functions both change.
// Console output passes through console_write_char, which stores a cell, moves the cursor and
// scrolls through new_line and shift_rows within the window's columns. The cursor and window are
// held in screen coordinates from 1, and only the console position calls convert to
// window-relative ones. Changes to cells, cursor or window end in touch_screen, while the colour
// setters skip it because they affect only later writes.
TextScreen text_screen;

namespace {

// Row by row from 0: column 5, row 2 is index 84, and column 80, row 25 is 1999. There is no range
// check here, so callers must pass a position on the screen.
Cell& cell_at(int column, int row) {
    return text_screen.cells[static_cast<std::size_t>((row - 1) * screen_columns + (column - 1))];
}

bool on_screen(int column, int row) {
    return column >= 1 && column <= screen_columns && row >= 1 && row <= screen_rows;
}

// Takes the current attribute, so clearing and scrolling fill with the current background colour.
Cell blank_cell() {
    return Cell{' ', text_screen.text_attribute};
}

// Only the window's columns are blanked; text beside the window stays. Callers do the
// touch_screen.
void clear_rows(int first_row, int last_row) {
    for (int row = first_row; row <= last_row; ++row) {
        for (int column = text_screen.window_left; column <= text_screen.window_right; ++column) {
            cell_at(column, row) = blank_cell();
        }
    }
}

// Moves window rows [first, last] by one: up when delta is -1, down when +1.
void shift_rows(int first_row, int last_row, int delta) {
    if (delta < 0) {
        // Goes from the top so that each row is read before it is overwritten: for rows 3 to 5, 4
        // goes to 3, 5 to 4, then 5 is blanked. With a single row nothing is copied and it is just
        // blanked.
        for (int row = first_row; row < last_row; ++row) {
            for (int column = text_screen.window_left; column <= text_screen.window_right;
                 ++column) {
                cell_at(column, row) = cell_at(column, row + 1);
            }
        }
        clear_rows(last_row, last_row);
    } else {
        // Goes from the bottom for the same reason; from the top, the first row would be copied
        // into all the others.
        for (int row = last_row; row > first_row; --row) {
            for (int column = text_screen.window_left; column <= text_screen.window_right;
                 ++column) {
                cell_at(column, row) = cell_at(column, row - 1);
            }
        }
        clear_rows(first_row, first_row);
    }
}

// Keeps the column, so character 10 alone moves straight down. At the window's bottom the text
// moves and the cursor stays.
void new_line() {
    if (text_screen.cursor_row < text_screen.window_bottom) {
        ++text_screen.cursor_row;
    } else {
        shift_rows(text_screen.window_top, text_screen.window_bottom, -1);
    }
}

}  // namespace

void touch_screen() {
    ++text_screen.generation;
}

void reset_text_screen() {
    text_screen = TextScreen{};
    touch_screen();
}

Cell read_cell(int column, int row) {
    if (!on_screen(column, row)) return Cell{};
    return cell_at(column, row);
}

void write_cell(int column, int row, Cell cell) {
    if (!on_screen(column, row)) return;
    cell_at(column, row) = cell;
    touch_screen();
}

void console_write_char(std::uint8_t character) {
    TextScreen& s = text_screen;
    switch (character) {
        case 7:
            // Returns without touch_screen, since the bell changes nothing on the screen.
            sound_bell();
            return;
        case 8:
            // Moves back without erasing, and stops at the window's left edge rather than going up
            // a row.
            if (s.cursor_column > s.window_left) --s.cursor_column;
            break;
        case 10:
            new_line();
            break;
        case 13:
            s.cursor_column = s.window_left;
            break;
        default:
            cell_at(s.cursor_column, s.cursor_row) = Cell{character, s.text_attribute};
            // Wraps as soon as the last column is filled: 80 characters from column 1 of a
            // full-width window leave the cursor on the next row, and a character in the bottom
            // right corner scrolls at once.
            if (s.cursor_column < s.window_right) {
                ++s.cursor_column;
            } else {
                s.cursor_column = s.window_left;
                new_line();
            }
            break;
    }
    touch_screen();
}

void console_write(std::string_view cp437_text) {
    for (char c : cp437_text) console_write_char(static_cast<std::uint8_t>(c));
}

void console_goto(int column, int row) {
    TextScreen& s = text_screen;
    int screen_column = s.window_left + column - 1;
    int screen_row = s.window_top + row - 1;
    // A position outside is dropped whole, not clamped. With the window's left at 10, column 3
    // becomes screen column 12.
    if (column < 1 || row < 1 || screen_column > s.window_right || screen_row > s.window_bottom) {
        return;
    }
    s.cursor_column = screen_column;
    s.cursor_row = screen_row;
    touch_screen();
}

int console_column() {
    return text_screen.cursor_column - text_screen.window_left + 1;
}
int console_row() {
    return text_screen.cursor_row - text_screen.window_top + 1;
}

void console_set_colours(int foreground, int background) {
    // Foreground 16 and up sets the blink bit; the background takes three bits.
    int blink = (foreground & 0x10) ? 0x80 : 0;
    // Foreground 30 on background 1 gives 0x80 | 0x10 | 0x0E = 0x9E.
    text_screen.text_attribute =
        static_cast<std::uint8_t>(blink | ((background & 0x07) << 4) | (foreground & 0x0F));
}

void console_set_attribute(std::uint8_t attribute) {
    text_screen.text_attribute = attribute;
}

void console_set_background(int background) {
    // The mask 0x8F clears just bits 4 to 6: 0x9E with background 4 becomes 0x8E | 0x40 = 0xCE.
    text_screen.text_attribute =
        static_cast<std::uint8_t>((text_screen.text_attribute & 0x8F) | ((background & 0x07) << 4));
}

void console_set_window(int left, int top, int right, int bottom) {
    // A bad window leaves the old one in force. These limits keep the unchecked cell_at calls in
    // the clearing and shifting loops inside the array.
    if (left < 1 || top < 1 || right > screen_columns || bottom > screen_rows || left > right ||
        top > bottom) {
        return;
    }
    TextScreen& s = text_screen;
    s.window_left = left;
    s.window_top = top;
    s.window_right = right;
    s.window_bottom = bottom;
    // The old cursor could lie outside the new window, so it goes to the top left corner. The
    // cells are not cleared.
    s.cursor_column = left;
    s.cursor_row = top;
    touch_screen();
}

void console_clear() {
    clear_rows(text_screen.window_top, text_screen.window_bottom);
    text_screen.cursor_column = text_screen.window_left;
    text_screen.cursor_row = text_screen.window_top;
    touch_screen();
}

void console_clear_to_end_of_line() {
    // Includes the cursor's own cell; the cursor does not move.
    for (int column = text_screen.cursor_column; column <= text_screen.window_right; ++column) {
        cell_at(column, text_screen.cursor_row) = blank_cell();
    }
    touch_screen();
}

void console_insert_line() {
    shift_rows(text_screen.cursor_row, text_screen.window_bottom, +1);
    touch_screen();
}

void console_delete_line() {
    shift_rows(text_screen.cursor_row, text_screen.window_bottom, -1);
    touch_screen();
}

void set_cursor_position(int column, int row) {
    // Checked against the whole screen, not the text window.
    if (!on_screen(column, row)) return;
    text_screen.cursor_column = column;
    text_screen.cursor_row = row;
    touch_screen();
}

void PrintTo(CursorShape shape, std::ostream* out) {
    *out << cursor_shape_entry(shape).name;
}

void set_cursor_shape(CursorShape shape) {
    text_screen.cursor_shape = shape;
    touch_screen();
}

}  // namespace platform
