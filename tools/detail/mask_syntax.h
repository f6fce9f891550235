// Words of the readable mask source that both the compiler and the printer know: the field kind
// names, the colour names and the spelling of reals.
#pragma once

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace tools::detail {

struct KindName {
    std::string_view name;
    int kind = 0;
};

// The first kind of each pair; the second kind of a pair is written as its number.
constexpr std::array<KindName, 8> kind_names = {{
    {"plain", 0},
    {"text", 1},
    {"int", 3},
    {"real", 5},
    {"bool", 7},
    {"select", 9},
    {"date", 11},
    {"keyed", 13},
}};

// The sixteen text colours by number.
constexpr std::array<std::string_view, 16> colour_names = {
    "black",    "blue",         "green",    "cyan",      "red",        "magenta",
    "brown",    "lightgrey",    "darkgrey", "lightblue", "lightgreen", "lightcyan",
    "lightred", "lightmagenta", "yellow",   "white",
};

inline std::optional<int> kind_by_name(std::string_view name) {
    for (const KindName& k : kind_names) {
        if (k.name == name) return k.kind;
    }
    return std::nullopt;
}

inline std::optional<std::string_view> kind_name(int kind) {
    for (const KindName& k : kind_names) {
        if (k.kind == kind) return k.name;
    }
    return std::nullopt;
}

// The shortest text that reads back as the same double.
inline std::string format_real(double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("0");
}

// Date and keyed text fields take a fixed number of cells when they are shown.
inline int shown_width(int kind, int width) {
    if (kind == 11 || kind == 12) return 8;
    if (kind == 13 || kind == 14) return 20;
    return width;
}

}  // namespace tools::detail
