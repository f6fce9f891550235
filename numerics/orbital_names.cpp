// Textbook names of the real orbitals.
#include "numerics/orbital_names.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "numerics/zustand.h"

namespace numerics {

namespace {

// The Cartesian part of each name for l = 0 ... 3, indexed by m + l: the sin combinations (m < 0)
// first, then m = 0, then the cos ones; the superscripts and the minus are written out per
// encoding.
constexpr std::array<std::string_view, 1> s_names = {""};
constexpr std::array<std::string_view, 3> p_names = {"y", "z", "x"};
constexpr std::array<std::string_view, 5> d_names = {"xy", "yz", "z2", "xz", "x2-y2"};
constexpr std::array<std::string_view, 7> f_names = {"y(3x2-y2)", "xyz",      "yz2",      "z3",
                                                     "xz2",       "z(x2-y2)", "x(x2-3y2)"};
constexpr std::string_view shell_letters = "spdf";

std::string_view cartesian_part(int l, int m) {
    const auto at = static_cast<std::size_t>(m + l);
    switch (l) {
        case 0:
            return s_names[at];
        case 1:
            return p_names[at];
        case 2:
            return d_names[at];
        default:
            return f_names[at];
    }
}

// The part in the encoding: a 2 or 3 after a letter is a superscript, a '-' the minus sign. Code
// page 437 has no superscript three, so z³ is z3 there. The 3 of 3x² and 3y² follows no letter and
// stays a digit.
std::string encoded(std::string_view part, TextEncoding encoding) {
    std::string text;
    char previous = ' ';
    for (const char c : part) {
        if (c == '2' && previous >= 'a' && previous <= 'z')
            text += encoding == TextEncoding::utf8 ? "\u00B2" : "\xFD";
        else if (c == '3' && previous >= 'a' && previous <= 'z')
            text += encoding == TextEncoding::utf8 ? "\u00B3" : "3";
        else if (c == '-')
            text += encoding == TextEncoding::utf8 ? "\u2212" : "-";
        else
            text += c;
        previous = c;
    }
    return text;
}

}  // namespace

std::string real_orbital_name(std::int16_t n, std::int16_t l, std::int16_t m,
                              TextEncoding encoding) {
    if (term_fault(Zustand{0.0, n, l, m}) != TermFault::none) return "";
    if (l > 3) {
        std::string text =
            "(" + std::to_string(n) + ", " + std::to_string(l) + ", " + std::to_string(m);
        if (m != 0) text += m > 0 ? ", cos" : ", sin";
        return text + ")";
    }
    std::string text = std::to_string(n) + shell_letters[static_cast<std::size_t>(l)];
    if (l > 0) text += "_" + encoded(cartesian_part(l, m), encoding);
    return text;
}

}  // namespace numerics
