// Words of the readable mask source that both the compiler and the printer know: the field kind
// names (from the table of field kinds), the colour names and the spelling of reals.
#pragma once

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "masks/field_kinds.h"
#include "masks/poy_file.h"

namespace tools::detail {

// The sixteen text colours by number.
constexpr std::array<std::string_view, 16> colour_names = {
    "black",    "blue",         "green",    "cyan",      "red",        "magenta",
    "brown",    "lightgrey",    "darkgrey", "lightblue", "lightgreen", "lightcyan",
    "lightred", "lightmagenta", "yellow",   "white",
};

// The number of the kind of this name in the mask source.
inline std::optional<int> kind_by_name(std::string_view name) {
    for (const masks::FieldKindEntry& k : masks::field_kinds) {
        if (k.source_name == name) return k.first_number;
    }
    return std::nullopt;
}

// The name of a kind number; only the first of a pair has one.
inline std::optional<std::string_view> kind_name(int kind) {
    const masks::FieldKindEntry* entry = masks::find_field_kind(kind);
    if (entry && entry->first_number == kind) return entry->source_name;
    return std::nullopt;
}

// Why a mask name (code page 437; `written` is how the source or the message shows it) cannot be
// the name of a compiled mask; empty when it can. The compiler and the printer both ask here, so
// that every printed Maskendatei compiles again.
inline std::string mask_name_problem(std::string_view name, const std::string& written) {
    if (name.empty()) return "an empty mask name";
    if (name.size() > static_cast<std::size_t>(masks::max_mask_name_length))
        return "the mask name \"" + written + "\" is longer than 20 characters";
    if (name.back() == ' ') return "the mask name \"" + written + "\" ends in a blank";
    // In the definition file these codes would end the name line or the whole text.
    if (name.find_first_of("\n\r\x1A") != std::string_view::npos)
        return "the mask name \"" + written +
               "\" holds a character whose code ends a line or the file";
    return {};
}

// The shortest text that reads back as the same double.
inline std::string format_real(double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("0");
}

}  // namespace tools::detail
