// Keyboard and mouse merged into one stream of Taste values: mouse motion becomes the arrow keys,
// the left button Enter and the right button Esc.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "platform/keyboard.h"

namespace input {

struct Taste {
    std::uint8_t character = 0;  // the typed character, or 27 for every special key and mouse event
    std::int16_t code = 0;       // 0 for an ordinary key, otherwise the special key's code
    bool operator==(const Taste&) const = default;
};

// Codes of the special keys the program acts on: an ordinary special key carries its character,
// an extended key its scan code.
namespace code {
constexpr std::int16_t character = 0;
constexpr std::int16_t backspace = platform::control::backspace;
constexpr std::int16_t tab = platform::control::tab;
constexpr std::int16_t enter = platform::control::enter;
constexpr std::int16_t esc = platform::control::esc;
constexpr std::int16_t home = platform::scan::home;
constexpr std::int16_t up = platform::scan::up;
constexpr std::int16_t page_up = platform::scan::page_up;
constexpr std::int16_t left = platform::scan::left;
constexpr std::int16_t right = platform::scan::right;
constexpr std::int16_t end = platform::scan::end;
constexpr std::int16_t down = platform::scan::down;
constexpr std::int16_t page_down = platform::scan::page_down;
constexpr std::int16_t insert = platform::scan::insert;
constexpr std::int16_t del = platform::scan::del;
constexpr std::int16_t ctrl_left = platform::scan::ctrl_left;
constexpr std::int16_t ctrl_right = platform::scan::ctrl_right;
constexpr std::int16_t ctrl_page_down = platform::scan::ctrl_page_down;
constexpr std::int16_t ctrl_page_up = platform::scan::ctrl_page_up;
}  // namespace code

constexpr std::uint8_t special_character = 27;

// Shows a Taste by its key's name ("F10", "\"a\""), so that a failing comparison reads.
void PrintTo(const Taste& taste, std::ostream* out);

struct InputState {
    Taste last_taste{};
    bool mouse_present = false;
    std::int16_t mouse_threshold = 60;  // mickeys one arrow key needs
    std::int16_t motion_x = 0;          // gathered, not yet turned into a Taste
    std::int16_t motion_y = 0;
};

extern InputState input_state;
inline Taste& last_taste() {
    return input_state.last_taste;
}

void detect_mouse();
// Waits for the next Taste and leaves it in last_taste. When the window's close button was clicked
// and the screen is in text mode, the close question is asked before the wait.
void read_taste();
// The quit question for the close button, which the shell installs; it returns only when the
// answer is no. Without one a click is only remembered.
using CloseQuestion = void (*)();
void set_close_question(CloseQuestion question);
// The keyboard's key-waiting test; the mouse is not looked at.
bool key_waiting();
void discard_waiting_keys();
void mouse_set_x_range(std::int16_t minimum, std::int16_t maximum);
void mouse_set_y_range(std::int16_t minimum, std::int16_t maximum);

}  // namespace input
