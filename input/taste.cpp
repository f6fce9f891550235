// read_taste and its helpers over the keyboard service and the mouse driver.
#include "input/taste.h"

#include <cstdlib>
#include <ostream>

#include "platform/frontend.h"
#include "platform/graphics_library.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/process.h"

namespace input {

// Holds what must outlast a call: the last Taste, which the field editors read as their current
// key, and mouse motion still short of the threshold.
InputState input_state;

namespace {

CloseQuestion close_question = nullptr;

// A remembered click of the close button is asked about where the program waits in text mode; a
// graphics screen keeps it for the next wait in text mode. True when the question was asked.
bool ask_about_close_click() {
    using platform::CloseRequest;
    if (platform::close_request != CloseRequest::pending || close_question == nullptr ||
        platform::graph::graphics_open())
        return false;
    platform::close_request = CloseRequest::asking;
    close_question();
    platform::close_request = CloseRequest::none;
    return true;
}

// Adds in int and clips, so that long motion in one direction cannot wrap round and change its
// sign: 32700 + 100 gives 32767.
std::int16_t add_clipped(std::int16_t sum, std::int16_t delta) {
    int total = sum + delta;
    return static_cast<std::int16_t>(total > 32767 ? 32767 : total < -32768 ? -32768 : total);
}

// One poll of the mouse: an arrow for enough motion, else a button press.
bool poll_mouse(Taste& taste) {
    std::int16_t dx = 0, dy = 0;
    platform::mouse_read_motion(dx, dy);
    InputState& s = input_state;
    s.motion_x = add_clipped(s.motion_x, dx);
    s.motion_y = add_clipped(s.motion_y, dy);
    int ax = std::abs(s.motion_x), ay = std::abs(s.motion_y);
    // Motion must exceed the threshold, so at 60 it takes 61. The larger axis wins, a tie counts
    // as vertical, and only the axis used is cleared: motion of 70 right and 65 down gives Right
    // now and Down on the next poll.
    if (ax > s.mouse_threshold || ay > s.mouse_threshold) {
        taste.character = special_character;
        if (ax > ay) {
            taste.code = s.motion_x > 0 ? code::right : code::left;
            s.motion_x = 0;
        } else {
            taste.code = s.motion_y > 0 ? code::down : code::up;
            s.motion_y = 0;
        }
        return true;
    }
    if (platform::mouse_button_presses(0) > 0) {
        taste = Taste{special_character, code::enter};
        return true;
    }
    if (platform::mouse_button_presses(1) > 0) {
        taste = Taste{special_character, code::esc};
        return true;
    }
    return false;
}

void read_key(Taste& taste) {
    taste.code = 0;
    taste.character = platform::keyboard_read_key();
    // An extended key arrives as two reads, a 0 and then its scan code, so the second read must
    // follow at once or the scan code would later pass for a typed character.
    if (taste.character == 0) {
        taste.code = platform::keyboard_read_key();
        taste.character = special_character;
    } else if (platform::find_named_key(platform::KeyForm::character, taste.character)) {
        // A character with a key name moves into code, so that callers can test the special keys
        // by code alone.
        taste.code = taste.character;
        taste.character = special_character;
    }
}

}  // namespace

void detect_mouse() {
    input_state.mouse_present = platform::mouse_reset();
}

void read_taste() {
    Taste taste;
    for (;;) {
        if (input_state.mouse_present && poll_mouse(taste)) break;
        if (platform::keyboard_key_waiting()) {
            read_key(taste);
            break;
        }
        if (ask_about_close_click()) continue;
        platform::frontend().wait_for_input();
    }
    input_state.last_taste = taste;
}

void set_close_question(CloseQuestion question) {
    close_question = question;
}

bool key_waiting() {
    platform::frontend().key_test();
    return platform::keyboard_key_waiting();
}

// Reads through read_taste, so last_taste is overwritten. A mouse event may be taken in place of a
// key; the loop then simply goes round again.
void discard_waiting_keys() {
    while (key_waiting()) read_taste();
}

void PrintTo(const Taste& taste, std::ostream* out) {
    using platform::KeyForm;
    const platform::NamedKey* key = nullptr;
    // The range is checked before the cast, since a code such as 269 would otherwise shrink to 13
    // and be shown under another key's name.
    if (taste.character == special_character && taste.code > 0 && taste.code <= 255) {
        // The named ordinary and extended keys share no code, so the code alone names the key.
        auto key_code = static_cast<std::uint8_t>(taste.code);
        key = platform::find_named_key(KeyForm::extended, key_code);
        if (!key) key = platform::find_named_key(KeyForm::character, key_code);
    }
    if (key)
        *out << key->name;
    else if (taste.code == code::character && taste.character != special_character)
        *out << platform::key_names(std::span(&taste.character, 1));
    else
        *out << "{character " << int{taste.character} << ", code " << taste.code << '}';
}

void mouse_set_x_range(std::int16_t minimum, std::int16_t maximum) {
    if (0 <= minimum && minimum <= maximum) platform::mouse_set_horizontal_range(minimum, maximum);
}

void mouse_set_y_range(std::int16_t minimum, std::int16_t maximum) {
    if (0 <= minimum && minimum <= maximum) platform::mouse_set_vertical_range(minimum, maximum);
}

}  // namespace input
