// Dead keys as a German keyboard has them (^, ´, ` and, on some layouts, ¨): the accent waits for
// the next letter and becomes one character with it where code page 437 has that character.
#pragma once

#include <string>

namespace platform::detail {

enum class Accent { none, grave, acute, circumflex, diaeresis };

// The accent of a dead key, which window systems report as the combining mark (U+0300 ...);
// none for every other key.
Accent dead_key_accent(char32_t key_code);

// Between a dead key and the text that follows it. An input method that composes by itself
// sends the finished character (or the accent) as text, and that goes through unchanged.
class DeadKeys {
  public:
    void press(Accent accent) { pending_ = accent; }
    // A key that types no text (Enter, a cursor key) forgets the accent.
    void forget() { pending_ = Accent::none; }
    // The characters that one typed character becomes: the composed letter; the accent alone
    // after a space (where code page 437 has it); the bare letter where no composition exists.
    std::u32string type(char32_t typed);

  private:
    Accent pending_ = Accent::none;
};

}  // namespace platform::detail
