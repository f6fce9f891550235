// The browser's key names and key texts become what the keyboard service delivers, through the
// same codes as the window's keys.
#include "frontends/detail/dom_keys.h"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/keyboard.h"
#include "tests/frontends/key_action_printer.h"

namespace platform {
namespace {

using detail::KeyAction;
using detail::Modifiers;

// Feeds translate_dom_key a table of browser key names and texts, each with the modifiers held,
// and compares the KeyAction that comes back. Named keys are expected as control characters,
// extended codes or front-end actions such as full screen, and UTF-8 texts as single code page 437
// bytes. The expected codes come from key_code and the control and scan constants, or stand in the
// table as plain bytes.
TEST(DomKeys, KeyNamesAndTextsBecomeBiosCodes) {
    struct Case {
        std::string_view key;
        Modifiers modifiers;
        KeyAction expected;
    };
    auto character = [](int code) {
        return KeyAction{KeyAction::Kind::character, static_cast<std::uint8_t>(code)};
    };
    auto extended = [](int code) {
        return KeyAction{KeyAction::Kind::extended, static_cast<std::uint8_t>(code)};
    };
    constexpr Modifiers none{};
    constexpr Modifiers shift{true, false, false};
    constexpr Modifiers ctrl{false, true, false};
    constexpr Modifiers alt{false, false, true};
    // AltGr counts as Ctrl and Alt together: the @ row keeps its character with both held, while x
    // with Alt alone and 1 with Ctrl alone expect the empty action.
    constexpr Modifiers alt_gr{false, true, true};
    // Ctrl with a letter gives the letter's place in the alphabet, so c and C both expect 3. An
    // empty expected action stands for a key that delivers nothing.
    const Case cases[] = {
        {"Enter", none, character(control::enter)},
        {"Enter", alt, {KeyAction::Kind::toggle_full_screen, 0}},
        {"Escape", none, character(control::esc)},
        {"Tab", shift, extended(key_code("Shift+Tab"))},
        {"Backspace", none, character(control::backspace)},
        {"F1", none, extended(scan::f1)},
        {"F10", none, extended(scan::f10)},
        {"F3", ctrl, extended(key_code("Ctrl+F3"))},
        {"ArrowUp", none, extended(scan::up)},
        {"ArrowLeft", ctrl, extended(scan::ctrl_left)},
        {"PageDown", ctrl, extended(scan::ctrl_page_down)},
        {"Delete", none, extended(scan::del)},
        {"PrintScreen", none, {KeyAction::Kind::screenshot, 0}},
        {"F11", none, {KeyAction::Kind::toggle_pace, 0}},
        {"a", none, character('a')},
        {"A", shift, character('A')},
        {"7", none, character('7')},
        {"c", ctrl, character(3)},
        {"C", ctrl, character(3)},
        {"\xC3\xBC", none, character(0x81)},   // ü
        {"\xC3\x9F", none, character(0xE1)},   // ß
        {"\xC3\x84", shift, character(0x8E)},  // Ä
        {"@", alt_gr, character('@')},
        {"x", alt, {}},
        {"1", ctrl, {}},
        {"\xE2\x82\xAC", none, {}},  // € has no code page 437 form
        {"Shift", shift, {}},
        {"Dead", none, {}},
        {"", none, {}},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row.
    for (const Case& c : cases)
        EXPECT_EQ(detail::translate_dom_key(c.key, c.modifiers), c.expected)
            << "key \"" << c.key << "\" shift " << c.modifiers.shift << " ctrl " << c.modifiers.ctrl
            << " alt " << c.modifiers.alt;
}

}  // namespace
}  // namespace platform
