// The browser's names of the keys without text; KeyboardEvent.key already names the keypad's
// keys by what Num Lock makes of them.
#include "frontends/detail/dom_keys.h"

#include "platform/cp437.h"

namespace platform::detail {

namespace {

struct DomKey {
    std::string_view name;
    PcKey pc_key;
};

constexpr DomKey dom_keys[] = {
    {"Enter", PcKey::enter},
    {"Escape", PcKey::esc},
    {"Tab", PcKey::tab},
    {"Backspace", PcKey::backspace},
    {"PrintScreen", PcKey::print_screen},
    {"F1", PcKey::f1},
    {"F2", PcKey::f2},
    {"F3", PcKey::f3},
    {"F4", PcKey::f4},
    {"F5", PcKey::f5},
    {"F6", PcKey::f6},
    {"F7", PcKey::f7},
    {"F8", PcKey::f8},
    {"F9", PcKey::f9},
    {"F10", PcKey::f10},
    {"F11", PcKey::f11},
    {"ArrowUp", PcKey::up},
    {"ArrowDown", PcKey::down},
    {"ArrowLeft", PcKey::left},
    {"ArrowRight", PcKey::right},
    {"Home", PcKey::home},
    {"End", PcKey::end},
    {"PageUp", PcKey::page_up},
    {"PageDown", PcKey::page_down},
    {"Insert", PcKey::insert},
    {"Delete", PcKey::del},
};

}  // namespace

KeyAction translate_dom_key(std::string_view key, Modifiers modifiers) {
    for (const DomKey& entry : dom_keys)
        if (key == entry.name) return translate_pc_key(entry.pc_key, modifiers);
    std::size_t position = 0;
    char32_t code_point = decode_utf8(key, position);
    // Anything longer than one character is a key name without a PC counterpart ("Shift").
    if (key.empty() || position != key.size()) return {};
    if (code_point < 0x80 &&
        ((code_point >= 'a' && code_point <= 'z') || (code_point >= 'A' && code_point <= 'Z'))) {
        auto lower = static_cast<char>(code_point | 0x20);
        KeyAction control = translate_pc_key(PcKey::letter, modifiers, lower);
        if (control.kind != KeyAction::Kind::none) return control;
    }
    // Ctrl alone with a key types nothing; Ctrl with Alt is AltGr, which types the key's text.
    if (modifiers.ctrl && !modifiers.alt) return {};
    if (modifiers.alt && !modifiers.ctrl) return {};
    if (auto character = unicode_to_cp437(code_point))
        return {KeyAction::Kind::character, *character};
    return {};
}

}  // namespace platform::detail
