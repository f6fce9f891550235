// Code page 437, the PC's character set, and conversion to and from UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Unicode code point of each code page 437 character; 00h is shown as a blank.
char32_t cp437_to_unicode(std::uint8_t character);
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);

std::string cp437_to_utf8(std::string_view cp437_text);
// Characters without a code page 437 form become '?'.
std::string utf8_to_cp437(std::string_view utf8_text);
// Decodes one UTF-8 sequence at position, moving position past it; invalid bytes give U+FFFD.
char32_t decode_utf8(std::string_view text, std::size_t& position);
void append_utf8(std::string& out, char32_t code_point);

}  // namespace platform
