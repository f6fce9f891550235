// from_chars and to_chars for doubles: the C++ library's own, except in the browser build, whose
// libc++ has them for integers only and where the C library reads and writes the doubles.
#pragma once

#include <charconv>

#ifdef __EMSCRIPTEN__
#include <cstdio>
#include <cstdlib>
#include <string>
#endif

namespace platform {

#ifndef __EMSCRIPTEN__

inline std::from_chars_result double_from_chars(const char* first, const char* last,
                                                double& value) {
    return std::from_chars(first, last, value);
}

inline std::to_chars_result double_to_chars(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}

#else

// strtod takes a little more than from_chars does (leading blanks, a sign of +, hexadecimal
// digits); the callers check the syntax first.
inline std::from_chars_result double_from_chars(const char* first, const char* last,
                                                double& value) {
    const std::string text(first, last);
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    return {first + (end - text.c_str()), std::errc{}};
}

// The shortest %g text that reads back as the same double.
inline std::to_chars_result double_to_chars(char* first, char* last, double value) {
    for (int digits = 1; digits <= 17; ++digits) {
        const int length =
            std::snprintf(first, static_cast<std::size_t>(last - first), "%.*g", digits, value);
        if (length < 0 || length >= last - first) return {last, std::errc::value_too_large};
        if (digits == 17 || std::strtod(first, nullptr) == value)
            return {first + length, std::errc{}};
    }
    return {last, std::errc::value_too_large};
}

#endif

}  // namespace platform
