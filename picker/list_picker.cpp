// The list picker's window, its pages of 4 x 7 names, the keys that move, page, change drive or
// directory and choose, and the directory checks that leave the process where it was.
#include "picker/list_picker.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "input/taste.h"
#include "masks/fields.h"
#include "masks/screen.h"
#include "platform/dos_files.h"
#include "platform/text_screen.h"

namespace picker {

PickerState picker_state;

namespace {

namespace dos = platform::dos;

// The window spans screen columns 8 to 72 and rows 8 to 21; window (x, y) is screen (x + 7, y + 7).
constexpr int window_left = 8;
constexpr int window_top = 8;
constexpr int window_right = 72;
constexpr int window_bottom = 21;
constexpr int window_offset = 7;
constexpr int inner_width = 63;  // between the two frame columns

constexpr int slot_rows = 7;
constexpr int slot_count = 28;
constexpr int slot_width = 14;  // a blank and a name of at most 13 characters
constexpr int slot_spacing = 15;
constexpr int first_slot_column = 6;
constexpr int first_slot_row = 4;

constexpr int path_column = 11;
constexpr int path_row = 12;
constexpr int path_width = 50;
constexpr int hint_column = 17;

constexpr std::size_t text_limit = 79;
constexpr std::size_t name_limit = 13;
constexpr std::size_t result_limit = 255;
constexpr std::size_t entry_limit = 32767;  // the entry count is a signed 16-bit number

constexpr std::uint8_t frame_attribute = 0x47;      // light grey on red
constexpr std::uint8_t title_attribute = 0x4F;      // white on red
constexpr std::uint8_t highlight_attribute = 0x70;  // black on light grey, also the hint
constexpr std::uint8_t marker_attribute = 0xCE;     // blinking yellow on red
constexpr std::uint8_t path_attribute = 0x4E;       // yellow on red

// Code page 437 box-drawing characters of the frame.
constexpr char double_horizontal = '\xCD';
constexpr char double_vertical = '\xBA';
constexpr char double_top_left = '\xC9';
constexpr char double_top_right = '\xBB';
constexpr char double_bottom_left = '\xC8';
constexpr char double_bottom_right = '\xBC';
constexpr char single_horizontal = '\xC4';
constexpr char single_vertical = '\xB3';
constexpr char tee_from_double_left = '\xC7';   // double vertical with a single line to the right
constexpr char tee_from_double_right = '\xB6';  // double vertical with a single line to the left
constexpr char tee_down = '\xC2';
constexpr char tee_up = '\xC1';

// The state of one call: the directory shown, its list and the page.
struct Picker {
    std::string title;
    std::string pattern;
    std::string directory;  // drive letter, ":", path, and "\" unless a root
    int drive = 3;          // A = 1
    std::vector<std::string> entries;
    int top = 0;
    int selected = 0;
    int last_usable = -1;
};

std::string first(const std::string& text, std::size_t limit) {
    return text.substr(0, std::min(text.size(), limit));
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

int drive_number(char letter) {
    return upper(letter) - 'A' + 1;
}

char drive_letter(int number) {
    return static_cast<char>('A' + number - 1);
}

void put(int x, int y, const std::string& text, std::uint8_t attribute) {
    masks::write_cells(x + window_offset, y + window_offset, text, attribute);
}

int slot_column(int slot) {
    return (slot / slot_rows) * slot_spacing + first_slot_column;
}

int slot_row(int slot) {
    return slot % slot_rows + first_slot_row;
}

const std::string* slot_entry(const Picker& p, int slot) {
    const auto index = static_cast<std::size_t>(p.top + slot);
    return slot >= 0 && slot < slot_count && index < p.entries.size() ? &p.entries[index] : nullptr;
}

void write_slot(const Picker& p, int slot, bool highlighted) {
    const std::uint8_t attribute = highlighted ? highlight_attribute : frame_attribute;
    if (const std::string* entry = slot_entry(p, slot)) {
        put(slot_column(slot), slot_row(slot), " " + *entry, attribute);
    } else {
        put(slot_column(slot), slot_row(slot), std::string(slot_width, ' '), attribute);
    }
}

// A separator row of the frame: the drive column, then four name columns joined by joint.
std::string separator_row(char joint) {
    std::string row = std::string(1, tee_from_double_left) + std::string(3, single_horizontal);
    for (int column = 0; column < 4; ++column) {
        row += joint;
        row += std::string(slot_width, single_horizontal);
    }
    row += tee_from_double_right;
    return row;
}

void draw_window(const Picker& p) {
    const std::string blanks(slot_width, ' ');
    std::string column_row = std::string(1, double_vertical) + "   ";
    for (int column = 0; column < 4; ++column) column_row += single_vertical + blanks;
    column_row += double_vertical;

    put(1, 1, double_top_left + std::string(inner_width, double_horizontal) + double_top_right,
        frame_attribute);
    put(1, 2, double_vertical + std::string(inner_width, ' ') + double_vertical, frame_attribute);
    put(3, 2, p.title, title_attribute);
    put(1, 3, separator_row(tee_down), frame_attribute);
    for (int y = 4; y <= 10; ++y) put(1, y, column_row, frame_attribute);
    put(1, 11, separator_row(tee_up), frame_attribute);
    put(1, 12, double_vertical + std::string(" FILE  ") + std::string(56, ' ') + double_vertical,
        frame_attribute);
    put(1, 13,
        double_bottom_left + std::string(inner_width, double_horizontal) + double_bottom_right,
        frame_attribute);
    put(hint_column, 13, " PgUp, PgDn, A..G, N(New), Esc ", highlight_attribute);

    for (int d = 1; d <= dos::drive_count; ++d) {
        put(2, 3 + d, std::string(" ") + drive_letter(d) + " ", frame_attribute);
    }
    put(2, 3 + p.drive, std::string("<") + drive_letter(p.drive) + ">", marker_attribute);

    for (int slot = 0; slot < slot_count; ++slot) {
        if (slot_entry(p, slot)) write_slot(p, slot, false);
    }
}

// Near the end of the list the page moves back so that it shows the last 28 entries.
void draw_page(Picker& p, int wished_top) {
    const int count = static_cast<int>(p.entries.size());
    int top = wished_top;
    if (top + slot_count > count) top = count - slot_count;
    if (top < 0) top = 0;
    p.top = top;
    p.selected = 0;
    p.last_usable = std::min(slot_count - 1, count - top - 1);
    draw_window(p);
}

// Subdirectories first, each with a trailing "\", then the files that match the pattern, both in
// the order of the directory search.
void build_list(Picker& p) {
    p.entries.clear();
    dos::SearchRec search;
    for (dos::DosError error = dos::find_first(p.directory + "*.*", dos::attribute_any, search);
         error == dos::DosError::none && p.entries.size() < entry_limit;
         error = dos::find_next(search)) {
        if (search.attributes & dos::attribute_directory)
            p.entries.push_back(first(search.name + "\\", name_limit));
    }
    for (dos::DosError error = dos::find_first(p.directory + p.pattern, dos::attribute_any, search);
         error == dos::DosError::none && p.entries.size() < entry_limit;
         error = dos::find_next(search)) {
        if ((search.attributes & dos::attribute_directory) == 0)
            p.entries.push_back(first(search.name, name_limit));
    }
}

// Changes to the requested directory only to learn whether it exists and what the system calls
// it; the current drive and the directories of both drives involved are put back afterwards.
bool check_directory(const std::string& request, std::string& entered) {
    std::string path = request;
    if (path.size() > 3 && path.back() == '\\') path.pop_back();

    const char home_drive = dos::current_drive();
    std::string home_directory;
    dos::get_dir(0, home_directory);
    std::string target_directory;
    const bool has_drive = path.size() >= 2 && path[1] == ':';
    const bool restore_target =
        has_drive && dos::get_dir(path[0], target_directory) == dos::DosError::none;

    bool entered_ok = dos::change_dir(path) == dos::DosError::none &&
                      dos::get_dir(0, entered) == dos::DosError::none;

    if (restore_target) dos::change_dir(target_directory);
    dos::change_dir(home_directory);
    // set_current_drive refuses a drive whose disk has gone, but the process may still be on it.
    if (dos::set_current_drive(home_drive) != dos::DosError::none)
        dos::dos_file_system.current_drive = home_drive;

    if (!entered_ok) return false;
    if (entered.size() > 3) entered += '\\';
    entered = first(entered, text_limit);
    return true;
}

void enter_directory(Picker& p) {
    std::string request = p.directory;
    if (request.empty()) dos::get_dir(drive_letter(p.drive), request);
    if (request.find(':') == std::string::npos) request = drive_letter(p.drive) + (":" + request);

    std::string entered;
    if (check_directory(request, entered)) {
        p.directory = entered;
        p.drive = drive_number(entered.front());
    } else {
        // Back to the last good directory, checked once; a drive that has gone since gives an
        // empty page rather than a further fallback.
        std::string fallback = picker_state.last_good_directory;
        if (fallback.empty()) dos::get_dir(drive_letter(p.drive), fallback);
        if (check_directory(fallback, entered)) {
            p.directory = entered;
            p.drive = drive_number(entered.front());
        } else {
            p.directory = first(fallback, text_limit);
        }
    }
    picker_state.last_good_directory = p.directory;
    build_list(p);
    draw_page(p, 0);
}

void show_path_line(const Picker& p) {
    const std::string* entry = slot_entry(p, p.selected);
    if (!entry) return;
    put(path_column, path_row, std::string(path_width, ' '), frame_attribute);
    // A long path runs over the frame; the screen's edge cuts it.
    put(path_column, path_row, p.directory + *entry, path_attribute);
}

// N: the directory text as the start of a new name, edited in the path line.
void type_new_name(const Picker& p, std::string& chosen) {
    chosen = p.directory;
    // The editor starts with the last Taste; a special key without a code is no input.
    input::last_taste().character = input::special_character;
    masks::set_colours(15, 0);
    auto position = static_cast<std::int16_t>(chosen.size());
    masks::edit_line('_', path_column + window_offset, path_row + window_offset, path_width, chosen,
                     masks::text_characters, position);
}

}  // namespace

void pick_file(const std::string& title, const std::string& start_directory,
               const std::string& pattern, std::string& result) {
    Picker p;
    p.title = first(title, text_limit);
    p.directory = first(start_directory, text_limit);
    p.pattern = first(pattern, text_limit);
    p.drive = drive_number(dos::current_drive());

    masks::init_screen();
    const platform::TextScreen& screen = platform::text_screen;
    const std::uint8_t saved_attribute = screen.text_attribute;
    masks::push_screen();
    const int saved_window[4] = {screen.window_left, screen.window_top, screen.window_right,
                                 screen.window_bottom};
    const int saved_cursor_column = screen.cursor_column;
    const int saved_cursor_row = screen.cursor_row;
    platform::console_set_window(window_left, window_top, window_right, window_bottom);

    enter_directory(p);

    std::string chosen;
    for (bool done = false; !done;) {
        write_slot(p, p.selected, true);
        show_path_line(p);
        masks::set_cursor_shape(masks::Cursor::hidden);
        masks::wait_taste_at(slot_column(p.selected) + window_offset,
                             slot_row(p.selected) + window_offset);
        write_slot(p, p.selected, false);

        const input::Taste taste = input::last_taste();
        switch (taste.code) {
            case input::code::esc:
                chosen.clear();
                done = true;
                break;
            case input::code::up:
                --p.selected;
                break;
            case input::code::down:
                ++p.selected;
                break;
            case input::code::left:
                p.selected -= slot_rows;
                break;
            case input::code::right:
                p.selected += slot_rows;
                break;
            case input::code::page_down:
                draw_page(p, p.top + slot_count);
                break;
            case input::code::page_up:
                draw_page(p, p.top - slot_count);
                break;
            case input::code::enter:
                if (const std::string* entry = slot_entry(p, p.selected)) {
                    if (entry->find('\\') != std::string::npos) {
                        p.directory = first(p.directory + *entry, text_limit);
                        enter_directory(p);
                    } else {
                        chosen = p.directory + *entry;
                        done = true;
                    }
                }
                break;
            case input::code::character: {
                const char key = upper(static_cast<char>(taste.character));
                if (key >= 'A' && key <= 'G') {
                    p.directory = std::string(1, key) + ":";
                    enter_directory(p);
                } else if (key == 'N') {
                    type_new_name(p, chosen);
                    done = true;
                }
                break;
            }
            default:
                break;
        }
        p.selected = std::max(std::min(p.selected, p.last_usable), 0);
    }

    // The caller must not act on the key that ended the picker.
    input::last_taste() = input::Taste{input::special_character, 0};
    p.entries.clear();
    platform::console_set_window(saved_window[0], saved_window[1], saved_window[2],
                                 saved_window[3]);
    platform::set_cursor_position(saved_cursor_column, saved_cursor_row);
    masks::pop_screen();
    masks::set_cursor_shape(masks::Cursor::underline);
    // Only the attribute comes back: after a typed name the current colours stay white on black.
    platform::console_set_attribute(saved_attribute);

    std::transform(chosen.begin(), chosen.end(), chosen.begin(), upper);
    result = first(chosen, result_limit);
}

void split_extension(std::string& name, std::string& extension) {
    const std::size_t at = name.find_last_of(".\\:");
    if (at == std::string::npos || name[at] != '.') {
        extension.clear();
        return;
    }
    extension = name.substr(at + 1, 3);
    name.erase(at);
}

}  // namespace picker
