// DOS 8.3 names without the file system: the characters DOS allows, upper case, wildcard patterns
// in the 11-character form DOS matches them in, and short aliases for host names that do not fit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dos::detail {

// Upper case as DOS gives it for names in code page 437: a to z, and the eight accented letters
// that have an upper-case form in the code page (ü to Ü and so on); every other byte is kept.
std::uint8_t dos_upper(std::uint8_t character);
std::string dos_upper(std::string_view cp437_text);

// Letters, digits, !#$%&'()-@^_`{}~ and 128 to 255.
bool is_name_character(std::uint8_t character);

// NAME or NAME.EXT with 1 to 8 and 1 to 3 name characters, in any case; not "." or "..".
bool fits_8_3(std::string_view cp437_name);

// A name or pattern as DOS compares them: 8 characters of name and 3 of extension, padded with
// blanks; "*" fills the rest of its part with "?". "." and ".." are themselves with a blank
// extension.
using FcbName = std::array<char, 11>;

// Nothing for a pattern that no name can match: a part too long, a second ".", a character DOS does
// not allow in names.
std::optional<FcbName> parse_pattern(std::string_view cp437_pattern);
// The name must be a DOS name as listed (upper case 8.3, or "." or "..").
bool matches(const FcbName& pattern, std::string_view dos_name);

// DOS names for the entries of one host directory. Names that fit 8.3 keep their own upper-case
// form; the others, and any that would repeat a name already given, get NAME~N.EXT with the lowest
// free N, in the order of the host names given (the caller sorts them, so the result is stable).
std::vector<std::string> assign_dos_names(const std::vector<std::string>& utf8_host_names);

}  // namespace platform::dos::detail
