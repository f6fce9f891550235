// The PC keyboard service: a buffer of bytes as the BIOS delivers them. An ordinary key is its
// character; an extended key is a 0 followed by its scan code.
#pragma once

#include <cstdint>
#include <deque>

namespace platform {

struct KeyboardBuffer {
    std::deque<std::uint8_t> bytes;
};

extern KeyboardBuffer keyboard_buffer;

void keyboard_push_character(std::uint8_t character);
void keyboard_push_extended(std::uint8_t scan_code);
// The service's key-waiting test; takes nothing.
bool keyboard_key_waiting();
// Takes the next byte; while none is waiting the front-end is asked for input.
std::uint8_t keyboard_read_key();

// Scan codes of the extended keys the program knows by name.
namespace scan {
constexpr std::uint8_t f1 = 59;
constexpr std::uint8_t f10 = 68;
constexpr std::uint8_t home = 71;
constexpr std::uint8_t up = 72;
constexpr std::uint8_t page_up = 73;
constexpr std::uint8_t left = 75;
constexpr std::uint8_t right = 77;
constexpr std::uint8_t end = 79;
constexpr std::uint8_t down = 80;
constexpr std::uint8_t page_down = 81;
constexpr std::uint8_t insert = 82;
constexpr std::uint8_t del = 83;
constexpr std::uint8_t ctrl_left = 115;
constexpr std::uint8_t ctrl_right = 116;
constexpr std::uint8_t ctrl_page_down = 118;
constexpr std::uint8_t ctrl_page_up = 132;
}  // namespace scan

}  // namespace platform
