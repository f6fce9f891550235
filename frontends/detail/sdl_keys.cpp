// SDL's key codes named as PC keys, the keypad's with Num Lock off; the codes come from pc_keys.
#include "frontends/detail/sdl_keys.h"

namespace platform::detail {

namespace {

// Each key and, for the cursor block, the keypad key printed with it.
struct SdlKey {
    SDL_Keycode key;
    SDL_Keycode keypad;  // SDLK_UNKNOWN: none
    PcKey pc_key;
};

constexpr SdlKey sdl_keys[] = {
    {SDLK_RETURN, SDLK_KP_ENTER, PcKey::enter},
    {SDLK_ESCAPE, SDLK_UNKNOWN, PcKey::esc},
    {SDLK_TAB, SDLK_UNKNOWN, PcKey::tab},
    {SDLK_BACKSPACE, SDLK_UNKNOWN, PcKey::backspace},
    {SDLK_PRINTSCREEN, SDLK_UNKNOWN, PcKey::print_screen},
    {SDLK_F11, SDLK_UNKNOWN, PcKey::f11},
    {SDLK_UP, SDLK_KP_8, PcKey::up},
    {SDLK_DOWN, SDLK_KP_2, PcKey::down},
    {SDLK_LEFT, SDLK_KP_4, PcKey::left},
    {SDLK_RIGHT, SDLK_KP_6, PcKey::right},
    {SDLK_HOME, SDLK_KP_7, PcKey::home},
    {SDLK_END, SDLK_KP_1, PcKey::end},
    {SDLK_PAGEUP, SDLK_KP_9, PcKey::page_up},
    {SDLK_PAGEDOWN, SDLK_KP_3, PcKey::page_down},
    {SDLK_INSERT, SDLK_KP_0, PcKey::insert},
    {SDLK_DELETE, SDLK_KP_PERIOD, PcKey::del},
};

}  // namespace

KeyAction translate_key(SDL_Keycode key, std::uint16_t modifiers) {
    Modifiers held{(modifiers & KMOD_SHIFT) != 0, (modifiers & KMOD_CTRL) != 0,
                   (modifiers & KMOD_ALT) != 0};
    bool num_lock = (modifiers & KMOD_NUM) != 0;
    if (key >= SDLK_F1 && key <= SDLK_F10)
        return translate_pc_key(static_cast<PcKey>(static_cast<int>(PcKey::f1) + (key - SDLK_F1)),
                                held);
    if (key >= SDLK_a && key <= SDLK_z)
        return translate_pc_key(PcKey::letter, held, static_cast<char>('a' + (key - SDLK_a)));
    for (const SdlKey& entry : sdl_keys) {
        // The Enter of the keypad is Enter whatever Num Lock says.
        bool keypad = key == entry.keypad && (!num_lock || entry.pc_key == PcKey::enter);
        if (key == entry.key || (entry.keypad != SDLK_UNKNOWN && keypad))
            return translate_pc_key(entry.pc_key, held);
    }
    return {};
}

}  // namespace platform::detail
