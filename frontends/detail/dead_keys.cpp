// The accented letters of code page 437 and what a dead key does to the next typed character.
#include "frontends/detail/dead_keys.h"

namespace platform::detail {

namespace {

struct Composition {
    Accent accent;
    char32_t letter;
    char32_t composed;
};

// Every accented letter of code page 437 that a dead key and a letter can give.
constexpr Composition compositions[] = {
    {Accent::grave, U'a', U'à'},      {Accent::grave, U'e', U'è'},
    {Accent::grave, U'i', U'ì'},      {Accent::grave, U'o', U'ò'},
    {Accent::grave, U'u', U'ù'},      {Accent::acute, U'a', U'á'},
    {Accent::acute, U'e', U'é'},      {Accent::acute, U'i', U'í'},
    {Accent::acute, U'o', U'ó'},      {Accent::acute, U'u', U'ú'},
    {Accent::acute, U'E', U'É'},      {Accent::circumflex, U'a', U'â'},
    {Accent::circumflex, U'e', U'ê'}, {Accent::circumflex, U'i', U'î'},
    {Accent::circumflex, U'o', U'ô'}, {Accent::circumflex, U'u', U'û'},
    {Accent::diaeresis, U'a', U'ä'},  {Accent::diaeresis, U'e', U'ë'},
    {Accent::diaeresis, U'i', U'ï'},  {Accent::diaeresis, U'o', U'ö'},
    {Accent::diaeresis, U'u', U'ü'},  {Accent::diaeresis, U'y', U'ÿ'},
    {Accent::diaeresis, U'A', U'Ä'},  {Accent::diaeresis, U'O', U'Ö'},
    {Accent::diaeresis, U'U', U'Ü'},
};

// The accent on its own, as the dead key followed by a space types it; 0 where code page 437
// lacks it (´ and ¨).
char32_t spacing_accent(Accent accent) {
    switch (accent) {
        case Accent::grave:
            return U'`';
        case Accent::circumflex:
            return U'^';
        default:
            return 0;
    }
}

// The accented letter, or 0 where code page 437 has none.
char32_t compose_accent(Accent accent, char32_t letter) {
    for (const Composition& c : compositions)
        if (c.accent == accent && c.letter == letter) return c.composed;
    return 0;
}

}  // namespace

Accent dead_key_accent(char32_t key_code) {
    switch (key_code) {
        case U'\u0300':
            return Accent::grave;
        case U'\u0301':
            return Accent::acute;
        case U'\u0302':
            return Accent::circumflex;
        case U'\u0308':
            return Accent::diaeresis;
        default:
            return Accent::none;
    }
}

std::u32string DeadKeys::type(char32_t typed) {
    const Accent accent = pending_;
    pending_ = Accent::none;
    // Nothing waits, or the input method has composed already: a finished letter, the accent
    // itself, anything beyond plain ASCII.
    if (accent == Accent::none || typed >= 0x80 || typed == spacing_accent(accent))
        return std::u32string(1, typed);
    if (typed == U' ') {
        const char32_t alone = spacing_accent(accent);
        return alone != 0 ? std::u32string(1, alone) : std::u32string();
    }
    const char32_t composed = compose_accent(accent, typed);
    return std::u32string(1, composed != 0 ? composed : typed);
}

}  // namespace platform::detail
