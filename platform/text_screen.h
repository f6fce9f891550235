// The PC's 80 x 25 colour text screen: cells of character and attribute, the cursor, and the
// console output that writes in the current colours inside a text window.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace platform {

constexpr int screen_columns = 80;
constexpr int screen_rows = 25;

struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;  // background * 16 + foreground, bit 7 blinks
    bool operator==(const Cell&) const = default;
};

enum class CursorShape { hidden, underline, block };

struct CursorShapeEntry {
    CursorShape shape = CursorShape::hidden;
    std::string_view name;  // in text snapshots
    // The scan lines of a 16-line VGA cell the cursor covers; none when first is past last.
    int first_scan_line = 0;
    int last_scan_line = 0;
};

// The cursor shapes. The VGA BIOS turns the normal cursor (lines 6 to 7 of an 8-line cell) into
// lines 13 to 14 of its 16-line cell.
constexpr CursorShapeEntry cursor_shapes[] = {
    {CursorShape::hidden, "hidden", 16, 15},
    {CursorShape::underline, "underline", 13, 14},
    {CursorShape::block, "block", 0, 15},
};

constexpr const CursorShapeEntry& cursor_shape_entry(CursorShape shape) {
    for (const CursorShapeEntry& entry : cursor_shapes)
        if (entry.shape == shape) return entry;
    return cursor_shapes[0];
}

// Shows a shape by its name, so that a failing comparison reads.
void PrintTo(CursorShape shape, std::ostream* out);

// Colour text mode 3; mode 7 would be a monochrome adapter.
constexpr int colour_text_mode = 3;

struct TextScreen {
    std::array<Cell, screen_columns * screen_rows> cells{};
    // Cursor in screen columns and rows counted from 1.
    int cursor_column = 1;
    int cursor_row = 1;
    CursorShape cursor_shape = CursorShape::underline;
    // Console text window, inclusive, in screen columns and rows.
    int window_left = 1;
    int window_top = 1;
    int window_right = screen_columns;
    int window_bottom = screen_rows;
    std::uint8_t text_attribute = 0x07;
    int video_mode = colour_text_mode;
    // Counts every change, so that a front-end presents only when something happened.
    std::uint64_t generation = 0;
};

extern TextScreen text_screen;

// Resets the screen to blank light grey on black with the full window.
void reset_text_screen();

// Direct cell access, columns and rows counted from 1; out-of-screen positions are ignored on write
// and read as a blank.
Cell read_cell(int column, int row);
void write_cell(int column, int row, Cell cell);
void touch_screen();

// Console output in the current text attribute, as a DOS console does it: the cursor is kept inside
// the window, writing wraps at the window's right edge and scrolls the window at its bottom;
// character 7 sounds the bell, 13 and 10 move the cursor, 8 moves it back.
void console_write(std::string_view cp437_text);
void console_write_char(std::uint8_t character);
// Window-relative cursor position, from 1; positions outside the window are ignored.
void console_goto(int column, int row);
int console_column();  // window-relative
int console_row();
void console_set_colours(int foreground, int background);
void console_set_attribute(std::uint8_t attribute);
// Changes only the background (three bits), keeping the foreground and the blink bit.
void console_set_background(int background);
void console_set_window(int left, int top, int right, int bottom);
void console_clear();
void console_clear_to_end_of_line();
void console_insert_line();  // at the cursor row: rows below move down, the bottom one is lost
void console_delete_line();  // at the cursor row: rows below move up, a blank row enters at the
                             // bottom
void set_cursor_position(int column, int row);  // absolute screen position
void set_cursor_shape(CursorShape shape);

}  // namespace platform
