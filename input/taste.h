// Keyboard and mouse merged into one stream of Taste values: mouse motion becomes the arrow keys,
// the left button Enter and the right button Esc.
#pragma once

#include <cstdint>

namespace input {

struct Taste {
    std::uint8_t character = 0;  // the typed character, or 27 for every special key and mouse event
    std::int16_t code = 0;       // 0 for an ordinary key, otherwise the special key's code
    bool operator==(const Taste&) const = default;
};

// Codes of the special keys the program acts on; extended keys carry their scan code.
namespace code {
constexpr std::int16_t character = 0;
constexpr std::int16_t backspace = 8;
constexpr std::int16_t tab = 9;
constexpr std::int16_t enter = 13;
constexpr std::int16_t esc = 27;
constexpr std::int16_t home = 71;
constexpr std::int16_t up = 72;
constexpr std::int16_t page_up = 73;
constexpr std::int16_t left = 75;
constexpr std::int16_t right = 77;
constexpr std::int16_t end = 79;
constexpr std::int16_t down = 80;
constexpr std::int16_t page_down = 81;
constexpr std::int16_t insert = 82;
constexpr std::int16_t del = 83;
constexpr std::int16_t ctrl_left = 115;
constexpr std::int16_t ctrl_right = 116;
constexpr std::int16_t ctrl_page_down = 118;
constexpr std::int16_t ctrl_page_up = 132;
}  // namespace code

constexpr std::uint8_t special_character = 27;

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
// Waits for the next Taste and leaves it in last_taste.
void read_taste();
// The keyboard's key-waiting test; the mouse is not looked at.
bool key_waiting();
void discard_waiting_keys();
void mouse_set_x_range(std::int16_t minimum, std::int16_t maximum);
void mouse_set_y_range(std::int16_t minimum, std::int16_t maximum);

}  // namespace input
