// The text viewer: the file is read whole into one buffer and cut into length-prefixed lines in
// place; a table of offsets finds each line.
#include "viewer/text_viewer.h"

#include <algorithm>
#include <vector>

#include "input/taste.h"
#include "masks/mask_run.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/sound.h"
#include "platform/text_screen.h"
#include "platform/texts.h"

namespace viewer {

namespace {

constexpr std::size_t max_file_bytes = 64000;
constexpr std::size_t max_table_bytes = 64000;
constexpr int max_shown_characters = 80;
constexpr std::uint8_t carriage_return = 13;

// Written at the cursor, with the bell and a pause instead of a key.
void viewer_message(const std::string& cp437_text) {
    platform::console_write(cp437_text);
    platform::console_write_char(7);
    platform::delay_ms(3000);
}

struct LoadedText {
    std::vector<std::uint8_t> buffer;    // file size + 1 bytes; byte 0 is the first line's length
    std::vector<std::uint16_t> offsets;  // per line, the offset of its length byte
    std::string line(std::uint16_t number) const {
        std::size_t at = offsets[number - 1u];
        return std::string(reinterpret_cast<const char*>(&buffer[at + 1]), buffer[at]);
    }
};

// Cuts the buffer into lines; false when the table fills up.
bool cut_into_lines(LoadedText& text, std::size_t file_size, std::size_t table_entries) {
    std::size_t start = 1;
    while (start < file_size && text.offsets.size() < table_entries) {
        std::size_t limit = std::min(start + max_shown_characters, file_size + 1);
        std::size_t end = start;
        while (end < limit && text.buffer[end] != carriage_return) ++end;
        // The byte behind a line's carriage return (its line feed) holds the next line's length.
        // A line with no carriage return within 80 bytes is cut after 79 characters, and its 80th
        // byte becomes the next line's length byte.
        std::size_t next = end + 2;
        if (end == limit) {
            end = start + max_shown_characters - 1;
            next = end + 1;
        }
        text.buffer[start - 1] = static_cast<std::uint8_t>(end - start);
        text.offsets.push_back(static_cast<std::uint16_t>(start - 1));
        start = next;
    }
    return text.offsets.size() < table_entries;
}

// One line in a window row: tabs become 8 blanks, cut to the window width, rest of the row blank.
// The cells are written directly, so that a full row never scrolls the window.
void show_line(const LoadedText& text, std::uint16_t number, int window_row) {
    std::string shown;
    for (char c : text.line(number).substr(0, max_shown_characters)) {
        if (c == '\t') {
            shown.append(8, ' ');
        } else {
            shown += c;
        }
    }
    const platform::TextScreen& s = platform::text_screen;
    const int row = s.window_top + window_row - 1;
    for (int column = s.window_left; column <= s.window_right; ++column) {
        std::size_t i = static_cast<std::size_t>(column - s.window_left);
        std::uint8_t c = i < shown.size() ? static_cast<std::uint8_t>(shown[i]) : ' ';
        platform::write_cell(column, row, platform::Cell{c, s.text_attribute});
    }
    platform::console_goto(1, 1);
}

}  // namespace

void view_text_file(std::uint16_t first_line, std::uint16_t last_line, int left, int top, int right,
                    int bottom, int text_colour, int background_colour,
                    const std::string& file_name) {
    platform::set_cursor_position(left, top);
    std::optional<std::string> path = platform::find_program_file(file_name);
    std::string bytes;
    // Nothing past the limit is read: a larger file is refused as soon as that shows.
    const platform::HostRead read = path ? platform::read_host_file(*path, max_file_bytes, bytes)
                                         : platform::HostRead::not_readable;
    if (read == platform::HostRead::not_readable) {
        viewer_message(platform::tr("Datei nicht gefunden"));
        return;
    }
    if (read == platform::HostRead::too_large || platform::largest_free_block() <= bytes.size()) {
        viewer_message(platform::tr("Datei zu gro\xE1"));
        return;
    }
    LoadedText text;
    text.buffer.reserve(bytes.size() + 1);
    text.buffer.push_back(0);
    text.buffer.insert(text.buffer.end(), bytes.begin(), bytes.end());
    std::size_t table_bytes =
        std::min(max_table_bytes, platform::largest_free_block(text.buffer.size()));
    platform::console_write(platform::tr("Informationen werden geladen..."));
    const std::size_t file_size = bytes.size();
    if (file_size > 0) text.buffer.back() = carriage_return;
    if (!cut_into_lines(text, file_size, table_bytes / 2)) {
        viewer_message(platform::tr("Datei zu gro\xE1"));
        return;
    }

    const std::uint16_t count = static_cast<std::uint16_t>(text.offsets.size());
    std::uint16_t first = std::min(first_line, count);
    std::uint16_t last = std::min(last_line, count);
    if (first < 1 && count > 0) first = 1;
    int h = bottom - top;
    if (last - first < h) h = std::max(0, last - first);
    std::uint16_t shown_first = first;
    std::uint16_t shown_last = static_cast<std::uint16_t>(first + h);
    const std::uint16_t highest_first = static_cast<std::uint16_t>(std::max(0, last - h));

    const platform::TextScreen saved = platform::text_screen;
    platform::console_set_window(left, top, right, bottom);
    platform::console_set_colours(text_colour, background_colour);
    platform::console_clear();
    input::InputState& in = input::input_state;
    const std::int16_t saved_threshold = in.mouse_threshold;
    in.mouse_threshold = 15;

    auto show_from = [&](std::uint16_t from) {
        shown_first = from;
        shown_last = static_cast<std::uint16_t>(from + h);
        for (int row = 1; row <= h + 1; ++row)
            show_line(text, static_cast<std::uint16_t>(from + row - 1), row);
    };
    auto up = [&] {
        if (shown_first <= first) return false;
        platform::console_goto(1, 1);
        platform::console_insert_line();
        --shown_first;
        --shown_last;
        show_line(text, shown_first, 1);
        return true;
    };
    auto down = [&] {
        if (shown_last >= last) return false;
        platform::console_goto(1, 1);
        platform::console_delete_line();
        ++shown_first;
        ++shown_last;
        show_line(text, shown_last, h + 1);
        return true;
    };

    if (count > 0) show_from(first);
    // The text is only read, never typed into: no cursor blinks in it.
    platform::set_cursor_shape(platform::CursorShape::hidden);
    do {
        input::read_taste();
        if (count == 0) continue;
        switch (input::last_taste().code) {
            case input::code::home:
                show_from(first);
                break;
            case input::code::end:
                show_from(highest_first);
                break;
            case input::code::up:
                up();
                break;
            case input::code::down:
                down();
                break;
            case input::code::page_up:
                for (int i = 0; i <= h && up(); ++i) {
                }
                break;
            case input::code::page_down:
                for (int i = 0; i <= h && down(); ++i) {
                }
                break;
            default:
                break;
        }
    } while (input::last_taste().code != input::code::esc);

    in.mouse_threshold = saved_threshold;
    platform::set_cursor_shape(saved.cursor_shape);
    platform::console_set_window(saved.window_left, saved.window_top, saved.window_right,
                                 saved.window_bottom);
    platform::console_set_attribute(saved.text_attribute);
}

void information_screen() {
    platform::console_set_background(0);
    masks::show_mask("info");
    view_text_file(1, 32767, 2, 2, 79, 24, 0, 7, platform::language_file("orbita.inf"));
    platform::console_clear();
}

}  // namespace viewer
