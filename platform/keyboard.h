// The PC keyboard service: a buffer of bytes as the BIOS delivers them. An ordinary key is its
// character; an extended key is a 0 followed by its scan code.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>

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

// How the keyboard service delivers a key: an ordinary key as its character, an extended key as
// a 0 followed by its scan code.
enum class KeyForm { character, extended };

struct NamedKey {
    std::string_view name;  // as key scripts and test failures write it
    KeyForm form = KeyForm::character;
    std::uint8_t code = 0;   // the character or the scan code
    bool in_scripts = true;  // false: only a window delivers it, a key script cannot name it
};

// The BIOS codes of the keys that produce no text and have a name.
constexpr NamedKey named_keys[] = {
    {"Enter", KeyForm::character, 13},
    {"Esc", KeyForm::character, 27},
    {"Tab", KeyForm::character, 9},
    {"Backspace", KeyForm::character, 8},
    {"F1", KeyForm::extended, 59},
    {"F2", KeyForm::extended, 60},
    {"F3", KeyForm::extended, 61},
    {"F4", KeyForm::extended, 62},
    {"F5", KeyForm::extended, 63},
    {"F6", KeyForm::extended, 64},
    {"F7", KeyForm::extended, 65},
    {"F8", KeyForm::extended, 66},
    {"F9", KeyForm::extended, 67},
    {"F10", KeyForm::extended, 68},
    {"Home", KeyForm::extended, 71},
    {"Up", KeyForm::extended, 72},
    {"PgUp", KeyForm::extended, 73},
    {"Left", KeyForm::extended, 75},
    {"Right", KeyForm::extended, 77},
    {"End", KeyForm::extended, 79},
    {"Down", KeyForm::extended, 80},
    {"PgDn", KeyForm::extended, 81},
    {"Ins", KeyForm::extended, 82},
    {"Del", KeyForm::extended, 83},
    {"Ctrl+Left", KeyForm::extended, 115},
    {"Ctrl+Right", KeyForm::extended, 116},
    {"Ctrl+PgDn", KeyForm::extended, 118},
    {"Ctrl+PgUp", KeyForm::extended, 132},
    {"Shift+Tab", KeyForm::extended, 15, false},
    {"Shift+F1", KeyForm::extended, 84, false},
    {"Shift+F2", KeyForm::extended, 85, false},
    {"Shift+F3", KeyForm::extended, 86, false},
    {"Shift+F4", KeyForm::extended, 87, false},
    {"Shift+F5", KeyForm::extended, 88, false},
    {"Shift+F6", KeyForm::extended, 89, false},
    {"Shift+F7", KeyForm::extended, 90, false},
    {"Shift+F8", KeyForm::extended, 91, false},
    {"Shift+F9", KeyForm::extended, 92, false},
    {"Shift+F10", KeyForm::extended, 93, false},
    {"Ctrl+F1", KeyForm::extended, 94, false},
    {"Ctrl+F2", KeyForm::extended, 95, false},
    {"Ctrl+F3", KeyForm::extended, 96, false},
    {"Ctrl+F4", KeyForm::extended, 97, false},
    {"Ctrl+F5", KeyForm::extended, 98, false},
    {"Ctrl+F6", KeyForm::extended, 99, false},
    {"Ctrl+F7", KeyForm::extended, 100, false},
    {"Ctrl+F8", KeyForm::extended, 101, false},
    {"Ctrl+F9", KeyForm::extended, 102, false},
    {"Ctrl+F10", KeyForm::extended, 103, false},
    {"Alt+F1", KeyForm::extended, 104, false},
    {"Alt+F2", KeyForm::extended, 105, false},
    {"Alt+F3", KeyForm::extended, 106, false},
    {"Alt+F4", KeyForm::extended, 107, false},
    {"Alt+F5", KeyForm::extended, 108, false},
    {"Alt+F6", KeyForm::extended, 109, false},
    {"Alt+F7", KeyForm::extended, 110, false},
    {"Alt+F8", KeyForm::extended, 111, false},
    {"Alt+F9", KeyForm::extended, 112, false},
    {"Alt+F10", KeyForm::extended, 113, false},
    {"Ctrl+End", KeyForm::extended, 117, false},
    {"Ctrl+Home", KeyForm::extended, 119, false},
};

// The code of a named key; a name the table lacks does not compile.
consteval std::uint8_t key_code(std::string_view name) {
    for (const NamedKey& key : named_keys)
        if (key.name == name) return key.code;
    throw "no key of that name";
}

// The table entry of a key as it is delivered, or null for a key without a name.
const NamedKey* find_named_key(KeyForm form, std::uint8_t code);
// The keys in a run of keyboard bytes, written as a key script writes them: F10 Enter "a".
// Extended keys without a name show as "scan N", other characters as "character N".
std::string key_names(std::span<const std::uint8_t> bytes);

// The characters of the ordinary keys the program knows by name.
namespace control {
constexpr std::uint8_t backspace = key_code("Backspace");
constexpr std::uint8_t tab = key_code("Tab");
constexpr std::uint8_t enter = key_code("Enter");
constexpr std::uint8_t esc = key_code("Esc");
}  // namespace control

// Scan codes of the extended keys the program knows by name; F1 to F10 are consecutive.
namespace scan {
constexpr std::uint8_t f1 = key_code("F1");
constexpr std::uint8_t f10 = key_code("F10");
constexpr std::uint8_t home = key_code("Home");
constexpr std::uint8_t up = key_code("Up");
constexpr std::uint8_t page_up = key_code("PgUp");
constexpr std::uint8_t left = key_code("Left");
constexpr std::uint8_t right = key_code("Right");
constexpr std::uint8_t end = key_code("End");
constexpr std::uint8_t down = key_code("Down");
constexpr std::uint8_t page_down = key_code("PgDn");
constexpr std::uint8_t insert = key_code("Ins");
constexpr std::uint8_t del = key_code("Del");
constexpr std::uint8_t ctrl_left = key_code("Ctrl+Left");
constexpr std::uint8_t ctrl_right = key_code("Ctrl+Right");
constexpr std::uint8_t ctrl_page_down = key_code("Ctrl+PgDn");
constexpr std::uint8_t ctrl_page_up = key_code("Ctrl+PgUp");
}  // namespace scan
static_assert(scan::f10 - scan::f1 == 9);

}  // namespace platform
